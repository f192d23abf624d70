// End sequences and the autosaver: record sharing, references that survive
// byte copies, references past the table, the default ending of each game,
// and the autosaver's single request.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/dthinker.h"
#include "core/objectclass.h"
#include "game/d_gamedata.h"
#include "game/d_gameprofile.h"
#include "game/d_net.h"
#include "game/d_netcmd.h"
#include "game/g_autosaver.h"
#include "game/g_endseq.h"
#include "tests/support/objectclasses.h"
#include "tests/support/scopedstate.h"

namespace
{
// Fixture for the table of end sequences. Registering writes an eight-byte reference into a
// map-name field, and the tests look the record up again through that field. The table is global
// and the tests expect exact indexes and counts, so it is emptied before and after each one.
class EndSequences : public testing::Test
{
protected:
	void SetUp() override
	{
		G_FreeEndSequences();
		// The fallback ending depends on both values; this pair gives END_Episode1.
		State.Hold(GameProfile.GameType, GAME_Tesk).Hold(GameMode, 0);
	}

	void TearDown() override
	{
		G_FreeEndSequences();
	}

	// A field as map definitions hold it: 8 bytes and a terminator.
	struct FField
	{
		// Zero-filled, so the ninth byte stays a terminator whatever the eight before it hold.
		char Name[9] = {};
	};

	static FField Register(int type, const char *picture = nullptr)
	{
		FField field;
		G_RegisterEndSequence(field.Name, type, picture);
		return field;
	}

	FScopedState State;
};

TEST_F(EndSequences, RecordsAreSharedByTypeAndPicture)
{
	// Equal type and picture share a record, with the case of the picture ignored. The indexes run
	// bunny 0, CREDIT 1, HELP 2 and cast 3, which gives the count of 4. The cast drops its picture
	// name.
	const FField bunny = Register(END_Bunny);
	const FField bunnyAgain = Register(END_Bunny);
	const FField pic = Register(END_Pic, "CREDIT");
	const FField picOtherCase = Register(END_Pic, "credit");
	const FField otherPic = Register(END_Pic, "HELP");
	const FField cast = Register(END_Cast, "IGNORED");

	// References are compared with memcmp because their index bytes may be zero, where a string
	// comparison would stop.
	EXPECT_EQ(memcmp(bunny.Name, bunnyAgain.Name, EndSequenceRefLength), 0);
	EXPECT_EQ(memcmp(pic.Name, picOtherCase.Name, EndSequenceRefLength), 0);
	EXPECT_NE(memcmp(pic.Name, otherPic.Name, EndSequenceRefLength), 0);
	EXPECT_EQ(G_EndSequenceCount(), 4);

	EXPECT_EQ(G_GetEndSequence(bunny.Name).Type, END_Bunny);
	EXPECT_STREQ(G_GetEndSequence(otherPic.Name).PictureName, "HELP");
	EXPECT_STREQ(G_GetEndSequence(cast.Name).PictureName, "");
	EXPECT_EQ(G_EndSequenceIndex(otherPic.Name), 2);
}

TEST_F(EndSequences, ReferenceLayout)
{
	Register(END_Episode1);
	const FField second = Register(END_Episode2);
	// Six marker letters in this exact case, then the index with its low byte first: the second
	// record has index 1, so 1, 0.
	const char expected[8] = {'e', 'n', 'D', 'S', 'e', 'Q', 1, 0};
	EXPECT_EQ(memcmp(second.Name, expected, sizeof(expected)), 0);
	EXPECT_TRUE(G_IsEndSequenceRef(second.Name));

	// Near misses: an ordinary map name, the marker in the wrong case, and a marker cut short.
	for (const char *name : {"MAP01", "ENDSEQ\x01", "endseq\x01", "enDSe"})
	{
		FField field;
		strncpy(field.Name, name, 8);
		EXPECT_FALSE(G_IsEndSequenceRef(field.Name)) << name;
		EXPECT_EQ(G_EndSequenceIndex(field.Name), -1) << name;
	}
}

TEST_F(EndSequences, IndexWithAZeroLowByteSurvivesByteCopies)
{
	// These fill indexes 0 to 255, so the next record gets 256, stored as the bytes 0, 1. A copy
	// that stopped at the first zero would lose the 1 and point to record 0.
	for (int i = 0; i < 256; ++i)
		Register(END_Pic, ("P" + std::to_string(i)).c_str());
	const FField last = Register(END_Pic, "LAST");
	ASSERT_EQ(G_EndSequenceIndex(last.Name), 256);
	// Trimming must leave indexes and records valid; the checks below run after it.
	G_TrimEndSequences();

	// Level definition to level state to level-end record to net command:
	// every hop copies all 8 bytes, unaligned at the end.
	FField state, record;
	memcpy(state.Name, last.Name, EndSequenceRefLength);
	memcpy(record.Name, state.Name, EndSequenceRefLength);
	char packet[1 + EndSequenceRefLength + 1] = {};
	memcpy(packet + 1, record.Name, EndSequenceRefLength);

	EXPECT_EQ(G_EndSequenceIndex(packet + 1), 256);
	EXPECT_STREQ(G_GetEndSequence(packet + 1).PictureName, "LAST");
	EXPECT_EQ(G_EndSequenceCount(), 257);
}

TEST_F(EndSequences, IndexPastTheTableGivesTheDefaultEnding)
{
	// With a single record, only index 0 exists; the forged references ask for 5 and 65535.
	Register(END_Bunny);
	FField forged;
	memcpy(forged.Name, "enDSeQ\x05\x00", EndSequenceRefLength);
	// The form alone decides what counts as a reference; the range is dealt with at lookup.
	EXPECT_TRUE(G_IsEndSequenceRef(forged.Name));
	EXPECT_EQ(G_GetEndSequence(forged.Name).Type, END_Episode1);
	memcpy(forged.Name, "enDSeQ\xff\xff", EndSequenceRefLength);
	EXPECT_EQ(G_GetEndSequence(forged.Name).Type, END_Episode1);

	// The fallback is chosen at each lookup, so the same field now gives another game's ending,
	// and no record is added for it.
	GameProfile.GameType = GAME_Vendil;
	EXPECT_EQ(G_GetEndSequence(forged.Name).Type, END_Vendil);
	EXPECT_EQ(G_EndSequenceCount(), 1);
}

TEST_F(EndSequences, DefaultEndingPerGame)
{
	struct FCase
	{
		uint32_t GameType;
		int GameMode;
		int Type;
	};
	const FCase cases[] = {
		{GAME_Tesk, 0, END_Episode1}, {GAME_Tesk, 2, END_Cast}, {GAME_Morvane, 2, END_Episode1},
		{GAME_Talvo, 0, END_Chess}, {GAME_Vendil, 0, END_Vendil},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.GameType * 10 + c.GameMode);
		// Each case starts from an empty table, so no record carries over from the game before.
		G_FreeEndSequences();
		GameProfile.GameType = c.GameType;
		GameMode = c.GameMode;
		FField field;
		// A plain map name is no reference, so the default ending replaces it.
		strncpy(field.Name, "MAP07", 8);
		G_SetDefaultEndSequence(field.Name);
		ASSERT_TRUE(G_IsEndSequenceRef(field.Name));
		EXPECT_EQ(G_GetEndSequence(field.Name).Type, c.Type);
	}

	// A field that already ends the game keeps its own ending.
	G_FreeEndSequences();
	const FField bunny = Register(END_Bunny);
	FField field = bunny;
	G_SetDefaultEndSequence(field.Name);
	EXPECT_EQ(memcmp(field.Name, bunny.Name, EndSequenceRefLength), 0);
	EXPECT_EQ(G_EndSequenceCount(), 1);
}

class Autosaver : public testing::Test
{
protected:
	void SetUp() override
	{
		RegisterClassesOnce();
		DThinker::ClearAllThinkers();
		// Opens a local stream to write into, as the network layer does.
		const int factor = Net.TicRepeatFactor;
		// The stream is opened with a repeat factor of 1, and the previous factor is put back at
		// once so that other tests keep theirs.
		Net.TicRepeatFactor = 1;
		D_BeginNetCmdTic();
		Net.TicRepeatFactor = factor;
		D_ClearLocalNetCmds();
	}

	void TearDown() override
	{
		DThinker::ClearAllThinkers();
		D_ClearLocalNetCmds();
	}

	static int LiveAutosavers()
	{
		int count = 0;
		// Walks the live thinkers by class, so it would also count a saver the test did not
		// create.
		FThinkerWalker walker(&DAutosaver::StaticClass, MAX_STATNUM + 1);
		while (walker.Next() != nullptr)
			++count;
		return count;
	}
};

TEST_F(Autosaver, IsARegisteredThinkerClass)
{
	const FObjectClass *type = FObjectClass::FindClassByName(FNameRef("Autosaver"));
	ASSERT_EQ(type, &DAutosaver::StaticClass);
	EXPECT_EQ(type->ParentClass, &DThinker::StaticClass);
}

TEST_F(Autosaver, AsksOnceAndIsGoneTheNextTic)
{
	DAutosaver *saver = new DAutosaver;
	EXPECT_EQ(DThinker::FirstInStatList(MAX_STATNUM), saver);
	EXPECT_EQ(LiveAutosavers(), 1);

	// Three tics, though one is enough: a saver that outlived its first tic would write its
	// request again and the length would exceed 1. Destroyed objects are cleared after each tic.
	for (int tic = 0; tic < 3; ++tic)
	{
		DThinker::TickAllThinkers();
		DObject::DestroyPendingObjects();
	}
	size_t length = 0;
	const uint8_t *bytes = D_GetLocalNetCmds(&length);
	ASSERT_EQ(length, 1u);
	EXPECT_EQ(bytes[0], NCMD_CHECKAUTOSAVE);
	// Pins the number as well as the name, so that renumbering the net commands fails here.
	EXPECT_EQ(bytes[0], 41);
	EXPECT_EQ(LiveAutosavers(), 0);
}
}  // namespace
