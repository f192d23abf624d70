// Reverb environments from SNDEAX lumps: clamped values, defaults from the
// preset of the environment number, the script errors, id collisions and
// the lookups and archive of environment pointers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/farchive.h"
#include "core/fcompressedfile.h"
#include "core/m_error.h"
#include "core/w_wad.h"
#include "sound/s_environment.h"
#include "tests/support/capture.h"
#include "tests/support/scopedstate.h"
#include "tests/support/tempdir.h"
#include "tests/support/wadwriter.h"

namespace
{
class ReverbTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		State.OnExit([] { Wads.Clear(); });
		State.Hold(ReverbEnvironments);
	}

	// Reads a PWAD of the SNDEAX lumps in order; the recoverable error's
	// message comes back, empty when there is none.
	std::string Read(const std::vector<std::string> &lumps)
	{
		FWadWriter wad;
		for (const std::string &text : lumps)
			wad.Lump("SNDEAX", text);
		FOutputCapture loading(1);
		FWadListNode *list = nullptr;
		W_AppendFileList(&list, Dir.Write("q.wad", wad.Build()).c_str());
		W_InitMultipleFiles(&list);
		loading.Finish();
		try
		{
			S_ReadSndEax();
		}
		catch (const CRecoverableError &error)
		{
			return error.GetMessage();
		}
		return "";
	}

	FTempDir Dir;
	FScopedState State;
};

const FReverbEnvironment &Found(int id)
{
	static const FReverbEnvironment none;
	const FReverbEnvironment *record = S_FindEnvironment(id);
	return record ? *record : none;
}

TEST_F(ReverbTest, DefinitionsBecomeClampedRecords)
{
	struct FCase
	{
		const char *Text;
		int Id;
		const char *Name;
		int Room;
		float DecayTime;
		float EchoDepth;
		uint32_t Flags;
	};
	const FCase cases[] = {
		// Out-of-range values clamp; unset values come from "Padded Cell".
		{"loud 30 1 { Environment 1 Room 500 DecayTime 0 }", 30 * 256 + 1, "loud", 0, 0.1f, 0.0f, 0x3F},
		// Only the number 0 copies "Off", flags and all.
		{"quiet 30 2 { environment 0 }", 30 * 256 + 2, "quiet", -10000, 1.0f, 0.0f, 0x33F},
		// A flag given False clears the preset's bit, True sets one it lacks.
		{"flags 31 0 { Environment 8 bReverbScale False bEchoTimeScale true EchoDepth 7 }", 31 * 256, "flags", -1000,
		 2.91f, 1.0f, 0x57},
		// Ids 0 0 and 0 1 are built in and stay.
		{"mine 0 0 { Environment 3 }", 0, "Off", -10000, 1.0f, 0.0f, 0x33F},
		{"mine 0 1 { Environment 3 }", 1, "Generic", -1000, 1.49f, 0.0f, 0x3F},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Text);
		ReverbEnvironments.Reset();
		ASSERT_EQ(Read({c.Text}), "");
		const FReverbEnvironment &record = Found(c.Id);
		EXPECT_EQ(record.Name, c.Name);
		EXPECT_EQ(record.Properties.Room, c.Room);
		EXPECT_FLOAT_EQ(record.Properties.DecayTime, c.DecayTime);
		EXPECT_FLOAT_EQ(record.Properties.EchoDepth, c.EchoDepth);
		EXPECT_EQ(record.Properties.Flags, c.Flags);
	}
}

TEST_F(ReverbTest, ScriptErrorsNameTheLumpAndLine)
{
	struct FCase
	{
		const char *Text;
		const char *Message;
	};
	const FCase cases[] = {
		{"a 30 1 {\nEnvironment 30 }", "The Environment field is out of range."},
		{"a 30 1 {\nRoom 1 }", "Sound a is missing an Environment field."},
		{"a 30 1 {\nLoudness 1 }", "Bad syntax."},
		{"a 30 1 {\nbReverbScale maybe }", "Bad syntax."},
		{"a 30 1\n( Environment 1 }", "Expected '{', got '('."},
		// 1 256 would otherwise be the id of 2 0.
		{"a 1\n256 { Environment 1 }", "Bad environment id"},
		{"a\n-1 0 { Environment 1 }", "Bad environment id"},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Text);
		const std::string message = Read({c.Text});
		EXPECT_NE(message.find("\"SNDEAX\" line 2"), std::string::npos) << message;
		EXPECT_NE(message.find(c.Message), std::string::npos) << message;
	}
}

TEST_F(ReverbTest, AnErrorKeepsTheRecordsAlreadyRead)
{
	EXPECT_NE(Read({"good 40 0 { Environment 2 }", "bad 40 1 { Environment 30 }"}), "");
	EXPECT_EQ(Found(40 * 256).Name, "good");
	EXPECT_EQ(S_FindEnvironment(40 * 256 + 1), nullptr);
}

TEST_F(ReverbTest, LaterDefinitionsReplaceAndLookupsFindByIdAndName)
{
	ASSERT_EQ(Read({"first 2 1 { Environment 1 }", "second 2 1 { Environment 2 } low 0 2 { Environment 0 }"}), "");
	EXPECT_EQ(Found(0x201).Name, "second");
	EXPECT_EQ(S_FindEnvironmentByName("FIRST"), nullptr);
	EXPECT_EQ(S_FindEnvironmentByName("Second"), S_FindEnvironment(0x201));
	EXPECT_EQ(S_FindEnvironmentByName("padded cell"), S_PresetEnvironment(1));
	EXPECT_EQ(S_FindEnvironmentByName(nullptr), nullptr);
	// Between listed ids and past the end there is nothing.
	EXPECT_EQ(S_FindEnvironment(0x202), nullptr);
	EXPECT_EQ(S_FindEnvironment(0xFFFF), nullptr);
	// The list stays in id order with the loaded records among the presets.
	uint16_t last = 0;
	for (size_t i = 1; i < ReverbEnvironments.List.size(); ++i)
	{
		EXPECT_LT(last, ReverbEnvironments.List[i]->Id);
		last = ReverbEnvironments.List[i]->Id;
	}
	S_UnloadSndEax();
	EXPECT_EQ(S_FindEnvironment(0x201), nullptr);
	EXPECT_EQ(Found(0x200).Name, "Room");
}

TEST_F(ReverbTest, PresetsFollowTheEnvironmentNumbers)
{
	const std::pair<int, const char *> cases[] = {{0, "Off"}, {1, "Padded Cell"}, {25, "Psychotic"}};
	for (const auto &[number, name] : cases)
	{
		ASSERT_NE(S_PresetEnvironment(number), nullptr);
		EXPECT_EQ(S_PresetEnvironment(number)->Name, name);
		EXPECT_EQ(S_PresetEnvironment(number)->Properties.Environment, uint32_t(number));
	}
	EXPECT_EQ(S_PresetEnvironment(-1), nullptr);
	EXPECT_EQ(S_PresetEnvironment(26), nullptr);
}

TEST_F(ReverbTest, ArchivesStoreIdsAndForgetUnknownOnes)
{
	ASSERT_EQ(Read({"kept 50 0 { Environment 1 } gone 50 1 { Environment 1 }"}), "");
	FReverbEnvironment *stored[] = {S_FindEnvironment(50 * 256), S_FindEnvironment(50 * 256 + 1), nullptr,
	                                S_PresetEnvironment(5)};
	FCompressedMemFile file;
	file.Open(nullptr, FFile::EWriting);
	{
		FArchive arc(file);
		for (FReverbEnvironment *&environment : stored)
			S_SerializeEnvironment(arc, environment);
		arc.Close();
	}
	// The savegame is loaded where only "kept" is defined.
	ReverbEnvironments.Reset();
	ASSERT_EQ(Read({"kept 50 0 { Environment 1 }"}), "");
	ASSERT_TRUE(file.ReopenToRead());
	FReverbEnvironment *loaded[4] = {};
	{
		FArchive arc(file);
		for (FReverbEnvironment *&environment : loaded)
			S_SerializeEnvironment(arc, environment);
	}
	EXPECT_EQ(loaded[0], S_FindEnvironment(50 * 256));
	EXPECT_EQ(loaded[1], nullptr);
	// A null pointer is stored as id 0, which is "Off".
	EXPECT_EQ(loaded[2], S_PresetEnvironment(0));
	EXPECT_EQ(loaded[3], S_PresetEnvironment(5));
}
}  // namespace
