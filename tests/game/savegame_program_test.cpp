// Loading a savegame from the command line as a user does: a savegame written
// here against the generated game data, and copies of it edited the way a
// different engine or version would write them, each given to the program
// with -loadgame. Refusals name their reason; the good savegame loads and the
// program keeps running.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/dthinker.h"
#include "core/objectclass.h"
#include "core/w_wad.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "game/g_mapinfo.h"
#include "game/g_save.h"
#include "play/actors/p_player.h"
#include "tests/support/capture.h"
#include "tests/support/objectclasses.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempdir.h"

namespace
{
// Writes a savegame of MAP01 of the generated game data to the path.
void WriteSavegame(const std::string &path)
{
	RegisterClassesOnce();
	DThinker::ClearAllThinkers();
	G_PlayerInGame[0] = 1;
	FWadListNode *files = nullptr;
	W_AppendFileList(&files, QUORL_PACKAGE_PATH);
	W_AppendFileList(&files, QUORL_GAMEDATA_PATH);
	W_InitMultipleFiles(&files);
	G_ReadMapInfoText(W_FindFullName("mapinfo/tesk2.txt"));
	G_ReadMapInfoText(W_FindLumpNum("MAPINFO"));
	{
		FOutputCapture capture(1);
		G_BeginNewGame("MAP01", false);
		G_WriteSaveGame(false, path.c_str(), "program test");
	}
	G_ClearLevelSnapshots();
	DThinker::ClearAllThinkers();
	G_UnloadMapInfo();
	Wads.Clear();
	Game.GameState = GS_Startup;
	Game.PendingAction = GA_Nothing;
	G_PlayerInGame[0] = 0;
}

uint32_t Be32(const std::string &bytes, size_t at)
{
	return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
	       uint32_t(uint8_t(bytes[at + 2])) << 8 | uint8_t(bytes[at + 3]);
}

void PutBe32(std::string &out, uint32_t value)
{
	for (int shift = 24; shift >= 0; shift -= 8)
		out += char(value >> shift);
}

// A copy whose text chunk of that keyword holds the value, its CRC recomputed.
std::string WithText(const std::string &file, const std::string &keyword, const std::string &value)
{
	std::string out = file.substr(0, 8);
	for (size_t at = 8; at + 12 <= file.size();)
	{
		const uint32_t length = Be32(file, at);
		const std::string type = file.substr(at + 4, 4);
		std::string data = file.substr(at + 8, length);
		if (type == "tEXt" && data.compare(0, keyword.size() + 1, keyword + std::string(1, '\0')) == 0)
			data = keyword + std::string(1, '\0') + value;
		const std::string both = type + data;
		PutBe32(out, uint32_t(data.size()));
		out += both;
		PutBe32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef *>(both.data()), uInt(both.size()))));
		at += 12 + length;
	}
	return out;
}

const char *const LoadErrors[] = {
	"Savegame is from another Quorl-based engine",
	"Savegame is from an incompatible version",
	"is not a valid (PNG) savegame",
	"Could not read savegame",
	"Savegame is missing the current map",
	"This savegame needs these wads",
};

// The level line the good savegame shows when it has been loaded.
const char *const LoadedLevel = "\034+MAP01 - Octagon Hall\n\n";

// Runs the program on the savegame until it has printed what the test waits
// for, and runOnSeconds more.
FProgramResult RunWithSavegame(const FTempDir &dir, const std::string &file, const std::string &printed,
	double runOnSeconds)
{
	FProgramRun run;
	run.Args = {"-iwad", QUORL_GAMEDATA_PATH, "-loadgame", file};
	run.StopWhen = OutputHas(printed);
	run.RunOnSeconds = runOnSeconds;
	return RunQuorl(dir, run);
}
}  // namespace

TEST(SavegameProgram, LoadgameRefusesEditedCopiesAndLoadsTheOriginal)
{
	FTempDir dir;
	const std::string good = dir.File("good.qls");
	WriteSavegame(good);
	std::ifstream in(good, std::ios::binary);
	const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	ASSERT_GT(file.size(), 8u);

	const struct
	{
		const char *Name;
		std::string Bytes;
		std::string Printed;
	} cases[] = {
		{"other.qls", WithText(file, "Engine", "OTHER"), "Savegame is from another Quorl-based engine: OTHER\n"},
		{"old.qls", WithText(file, "Quorl Save Version", "QUORLSAVE713"),
			"Savegame is from an incompatible version\n"},
		{"text.qls", "a text file\n", "'" + dir.File("text.qls") + "' is not a valid (PNG) savegame\n"},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.Name);
		std::ofstream(dir.File(c.Name), std::ios::binary) << c.Bytes;
		const FProgramResult result = RunWithSavegame(dir, dir.File(c.Name), c.Printed, 0);
		EXPECT_NE(result.Out.find(c.Printed), std::string::npos) << result.Out << result.Err;
	}

	const FProgramResult result = RunWithSavegame(dir, good, LoadedLevel, KeepsRunningSeconds);
	EXPECT_TRUE(result.Stopped) << result.Out << result.Err;
	for (const char *error : LoadErrors)
	{
		EXPECT_EQ(result.Out.find(error), std::string::npos) << result.Out;
	}
	EXPECT_NE(result.Out.find(LoadedLevel), std::string::npos) << result.Out;
}
