// Savegames against the generated game data: the file's chunk layout, loading
// it back, refusing edited copies without touching the running game, a failed
// write keeping the old file, peers' save names staying in the save
// directory, the autosave slots, and the save directory's naming.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <sys/stat.h>
#include <zlib.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "console/m_files.h"
#include "core/dthinker.h"
#include "core/m_argv.h"
#include "core/objectclass.h"
#include "core/w_wad.h"
#include "game/d_net.h"
#include "game/d_netcmd.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "game/g_mapinfo.h"
#include "game/g_save.h"
#include "game/g_ticbuild.h"
#include "play/actors/p_player.h"
#include "maps/p_setup.h"
#include "platform/i_error.h"
#include "platform/i_main.h"
#include "scripting/p_scriptvars.h"
#include "tests/support/capture.h"
#include "tests/support/objectclasses.h"
#include "tests/support/playerclasses.h"
#include "tests/support/tempdir.h"
#include "tests/support/scopedstate.h"

namespace
{
// One chunk as ListChunks read it. CrcOk records whether the stored checksum matched; BuildFile
// ignores it and computes a new one.
struct FChunk
{
	std::string Type;
	std::string Data;
	bool CrcOk;
	// The keyword of a text chunk, else the type.
	std::string Label() const { return Type == "tEXt" ? Data.substr(0, Data.find('\0')) : Type; }
};

// Reads four bytes, highest first: 00 00 01 02 gives 258. The casts to uint8_t keep a byte of 0x80
// or more from being sign-extended where char is signed. The caller makes sure that at + 3 is
// inside the string.
uint32_t Be32(const std::string &bytes, size_t at)
{
	return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
	       uint32_t(uint8_t(bytes[at + 2])) << 8 | uint8_t(bytes[at + 3]);
}

// The reverse of Be32: 258 is appended as 00 00 01 02.
void PutBe32(std::string &out, uint32_t value)
{
	for (int shift = 24; shift >= 0; shift -= 8)
		out += char(value >> shift);
}

// A PNG chunk's checksum covers its type and data but not its length field.
uint32_t ChunkCrc(const std::string &type, const std::string &data)
{
	const std::string both = type + data;
	return uint32_t(crc32(0, reinterpret_cast<const Bytef *>(both.data()), uInt(both.size())));
}

// Starts at 8 to pass the signature, then steps by 12 plus the data length: four bytes each for
// length, type and checksum around the data.
std::vector<FChunk> ListChunks(const std::string &file)
{
	std::vector<FChunk> chunks;
	for (size_t at = 8; at + 12 <= file.size();)
	{
		const uint32_t length = Be32(file, at);
		// A chunk that claims to run past the end stops the walk, so a truncated file yields its
		// whole chunks. In a 100-byte file, a chunk at 60 with length 40 would end at 112 and is
		// dropped.
		if (at + 12 + length > file.size())
			break;
		FChunk chunk{file.substr(at + 4, 4), file.substr(at + 8, length), false};
		chunk.CrcOk = ChunkCrc(chunk.Type, chunk.Data) == Be32(file, at + 8 + length);
		chunks.push_back(chunk);
		at += 12 + length;
	}
	return chunks;
}

// Lengths and checksums are worked out from the chunks as they are now, so an edited copy is well
// formed and is judged by its contents rather than by a bad checksum.
std::string BuildFile(const std::string &signature, const std::vector<FChunk> &chunks)
{
	std::string out = signature;
	for (const FChunk &chunk : chunks)
	{
		PutBe32(out, uint32_t(chunk.Data.size()));
		out += chunk.Type + chunk.Data;
		PutBe32(out, ChunkCrc(chunk.Type, chunk.Data));
	}
	return out;
}

// A copy whose text chunk has a new value (null: the chunk is left out), with
// its CRC recomputed.
std::string EditText(const std::string &file, const std::string &keyword, const char *value)
{
	std::vector<FChunk> kept;
	for (FChunk chunk : ListChunks(file))
	{
		// Label gives the plain type for other chunks, so the type is compared too; otherwise a
		// keyword spelled like a chunk type would match the wrong chunk.
		if (chunk.Label() == keyword && chunk.Type == "tEXt")
		{
			if (value == nullptr)
				continue;
			chunk.Data = keyword + std::string(1, '\0') + value;
		}
		kept.push_back(chunk);
	}
	return BuildFile(file.substr(0, 8), kept);
}

std::string TextOf(const std::string &file, const std::string &keyword)
{
	for (const FChunk &chunk : ListChunks(file))
	{
		if (chunk.Type == "tEXt" && chunk.Label() == keyword)
			return chunk.Data.substr(keyword.size() + 1);
	}
	return "<none>";
}

void WriteFile(const std::string &path, const std::string &bytes)
{
	std::ofstream(path, std::ios::binary) << bytes;
}

// Each test starts inside a new game on MAP01, with a program directory of its own under Root.
// Save and Load then call the game's own functions directly, and TearDown resets the globals that
// State does not hold.
class Savegame : public ::testing::Test
{
protected:
	void SetUp() override
	{
		RegisterClassesOnce();
		DThinker::ClearAllThinkers();
		State.Hold(G_Players).Hold(G_PlayerInGame).Keep(ProgramDirectory).Keep(Game.GameState);
		HoldOnePlayerClass(State);
		G_PlayerInGame[0] = 1;
		Root.MakeDir("prog");
		// The default save directory is looked up beneath this one, so without the change the
		// saves would land beside the real program. The closing slash is part of the value.
		snprintf(ProgramDirectory, sizeof(ProgramDirectory), "%s/", Root.File("prog").c_str());
		SetArgs({});

		G_UnloadMapInfo();
		FWadListNode *files = nullptr;
		W_AppendFileList(&files, QUORL_PACKAGE_PATH);
		W_AppendFileList(&files, QUORL_GAMEDATA_PATH);
		W_InitMultipleFiles(&files);
		G_ReadMapInfoText(W_FindFullName("mapinfo/tesk2.txt"));
		G_ReadMapInfoText(W_FindLumpNum("MAPINFO"));
		Game.GameState = GS_FullConsole;
		Game.PendingAction = GA_Nothing;
		GameFlow = FGameFlow();
		LastSaveGameName = "";
		FOutputCapture capture(1);
		G_BeginNewGame("MAP01", false);
	}

	void TearDown() override
	{
		G_ClearLevelSnapshots();
		// The level the set-up entered goes with the test.
		P_ReleaseLevelData();
		DThinker::ClearAllThinkers();
		G_UnloadMapInfo();
		Wads.Clear();
		SetArgs({});
		// The tests write these globals directly or through a load, so they are cleared here to
		// keep one test's times, flags and script variables out of the next.
		Game.PendingAction = GA_Nothing;
		GameFlow = FGameFlow();
		LevelState.Flags = 0;
		LevelState.Flags2 = 0;
		LevelState.HubTime = 0;
		LevelState.LevelTime = 0;
		LastSaveGameName = "";
		memset(ScriptWorldVars, 0, sizeof(ScriptWorldVars));
		memset(ScriptGlobalVars, 0, sizeof(ScriptGlobalVars));
		// The rotation test changes both variables. GetNativeDefault fills in the type, which
		// SetValueImmediate then needs together with the value.
		for (FBaseCVar *var : {static_cast<FBaseCVar *>(&autosavenum), static_cast<FBaseCVar *>(&autosavecount)})
		{
			ECVarType type;
			const UCVarValue value = var->GetNativeDefault(type);
			var->SetValueImmediate(value, type);
		}
	}

	// Replaces the whole command line, with "quorl" standing in the program name's place. The
	// strings live in the member Args so that the pointers handed on stay valid after the call.
	void SetArgs(std::initializer_list<std::string> args)
	{
		Args = {"quorl"};
		Args.insert(Args.end(), args.begin(), args.end());
		// The pointers are taken once Args is complete, since inserting more strings could move
		// the earlier ones.
		std::vector<const char *> argv;
		for (const std::string &arg : Args)
			argv.push_back(arg.c_str());
		ProgramArgs.SetFromArgv(int(argv.size()), argv.data());
	}

	// Writes the savegame; what it printed.
	static std::string Save(const std::string &path, const char *description = "A test save")
	{
		FOutputCapture capture(1);
		G_WriteSaveGame(false, path.c_str(), description);
		return capture.Finish();
	}

	// Loads the savegame as the game action does; what it printed.
	static std::string Load(const std::string &path)
	{
		// The request sets the pending action, and the test then calls G_ReadSaveGame itself in
		// place of the main loop. Capturing starts after the request, so the returned text is what
		// the read printed.
		G_RequestLoadGame(path.c_str());
		EXPECT_EQ(Game.PendingAction, GA_LoadGame);
		FOutputCapture capture(1);
		G_ReadSaveGame();
		return capture.Finish();
	}

	std::string SaveDir() const { return Root.File("prog/save"); }

	// Members are destroyed in reverse order, so State goes before Args and Root, while the
	// directory is still there.
	FTempDir Root;
	std::vector<std::string> Args;
	FScopedState State;
};
}  // namespace

TEST_F(Savegame, HoldsItsChunksInOrderAndLoadsBack)
{
	const FRefString path = G_MakeSaveFileName("save", 0);
	EXPECT_EQ(std::string(path.GetChars()), SaveDir() + "/save0.qls");
	const std::string printed = Save(path.GetChars());
	EXPECT_NE(printed.find(" (" + std::string(path.GetChars()) + ")\n"), std::string::npos) << printed;
	EXPECT_STREQ(LastSaveGameName.GetChars(), path.GetChars());

	const std::string file = ReadFileText(path.GetChars());
	// With QUORL_TEST_OUT set, a copy of the savegame is also written to that directory, outside
	// the test's own.
	if (const char *out = getenv("QUORL_TEST_OUT"))
		WriteFile(std::string(out) + "/save0.qls", file);

	std::vector<std::string> labels;
	for (const FChunk &chunk : ListChunks(file))
	{
		EXPECT_TRUE(chunk.CrcOk) << chunk.Type;
		labels.push_back(chunk.Label());
	}
	// Script variables, arrays and a pending skill add chunks between raNd and IEND when they are
	// set; none is set here, so the two stand side by side. The next test covers the longer tail.
	const std::vector<std::string> expected = {"IHDR", "IDAT", "Software", "Engine", "Quorl Save Version",
		"Title", "Current Map", "Game WAD", "Creation Time", "Comment", "huBs", "Important CVARs", "snAp",
		"pcLs", "raNd", "IEND"};
	EXPECT_EQ(labels, expected);
	EXPECT_EQ(file.substr(0, 8), "\x89PNG\r\n\x1a\n");
	EXPECT_EQ(TextOf(file, "Software"), "Quorl 2.2.0 (r748)");
	EXPECT_EQ(TextOf(file, "Quorl Save Version"), "QUORLSAVE748");
	EXPECT_EQ(TextOf(file, "Title"), "A test save");
	EXPECT_EQ(TextOf(file, "Current Map"), "MAP01");
	EXPECT_EQ(TextOf(file, "Game WAD"), "tesk2.wad");
	EXPECT_EQ(TextOf(file, "Comment").substr(0, 8), "MAP01 - ");
	EXPECT_NE(TextOf(file, "Comment").find("\ntime: 00:00:00"), std::string::npos);
	// "Www Mmm dd yyyy hh:mm:ss"
	const std::string created = TextOf(file, "Creation Time");
	// Asserted rather than expected, because the lines below index into the string up to position
	// 18.
	ASSERT_EQ(created.size(), 24u) << created;
	EXPECT_EQ(created[10], ' ');
	EXPECT_EQ(created[15], ' ');
	EXPECT_EQ(created[18], ':');

	// Both values are spoiled first, so the checks below show that the load put them back rather
	// than that they had stayed as they were.
	LastSaveGameName = "";
	LevelState.KilledMonsters = 99;
	const std::string loaded = Load(path.GetChars());
	EXPECT_EQ(loaded.find("Savegame"), std::string::npos) << loaded;
	EXPECT_EQ(loaded.find("not a valid"), std::string::npos) << loaded;
	EXPECT_EQ(Game.GameState, GS_Level);
	EXPECT_STREQ(LevelState.MapName, "MAP01");
	EXPECT_EQ(LevelState.KilledMonsters, 0);
	EXPECT_STREQ(LastSaveGameName.GetChars(), path.GetChars());
	// No snapshot may stay behind on the level once it has been entered from the savegame.
	EXPECT_EQ(LevelState.LevelDef->Snapshot, nullptr);
}

TEST_F(Savegame, ScriptVariablesPlayTimeAndPendingSkillTravel)
{
	ScriptWorldVars[0] = 1;
	ScriptWorldVars[10] = -3;
	ScriptGlobalVars[63] = 7;
	P_ClearWorldArrays();
	P_ClearGlobalArrays();
	ScriptWorldArrays[3][-1] = 9;
	ScriptWorldArrays[5][200] = -2;
	// 3723 seconds are 1 hour, 2 minutes and 3 seconds, and 35 tics make a second. The 5 tics of
	// level time are too few to reach another second in the comment's time.
	LevelState.HubTime = 35 * 3723;
	LevelState.LevelTime = 5;
	GameFlow.PendingSkill = 2;
	const std::string path = SaveDir() + "/vars.qls";
	Save(path);
	const std::string file = ReadFileText(path);
	EXPECT_NE(TextOf(file, "Comment").find("\ntime: 01:02:03"), std::string::npos);

	std::vector<std::string> labels;
	const std::string *worldVars = nullptr;
	const std::string *worldArrays = nullptr;
	const std::vector<FChunk> chunks = ListChunks(file);
	for (const FChunk &chunk : chunks)
	{
		labels.push_back(chunk.Label());
		if (chunk.Type == "wvAr")
			worldVars = &chunk.Data;
		if (chunk.Type == "waRr")
			worldArrays = &chunk.Data;
		if (chunk.Type == "ptIc")
		{
			// Two big-endian numbers: 0x23 is the rate of 35, and 0x0001FD01 is 130305, which is
			// 35 * 3723. The level time's 5 tics are not in it. The explicit length is needed
			// because the data holds zero bytes.
			EXPECT_EQ(chunk.Data, std::string("\0\0\0\x23\0\x01\xfd\x01", 8));
		}
		if (chunk.Type == "snXt")
		{
			EXPECT_EQ(chunk.Data, std::string(1, '\2'));
		}
	}
	// The global arrays were cleared and stay empty, so no chunk stands for them between waRr and
	// snXt.
	const std::vector<std::string> tail = {"raNd", "wvAr", "gvAr", "waRr", "snXt", "IEND"};
	ASSERT_GE(labels.size(), tail.size());
	EXPECT_EQ(std::vector<std::string>(labels.end() - long(tail.size()), labels.end()), tail);
	// Up to the last value that is set.
	ASSERT_NE(worldVars, nullptr);
	// Index 10 is the last one set, so 11 values of four bytes are stored.
	EXPECT_EQ(worldVars->size(), 11u * 4);
	// Arrays 3 to 5 as counts: a negative key or value takes five bytes.
	ASSERT_NE(worldArrays, nullptr);
	// After the range come array 3 with one entry, key -1 and value 9; array 4 with a count of 0;
	// and array 5 with one entry, key 200 and value -2. Numbers are stored seven bits at a time,
	// lowest first, with the top bit saying that more follow: 200 is 72 + 128, hence c8 01.
	EXPECT_EQ(*worldArrays, std::string("\x03\x05"
	                                    "\x01\xff\xff\xff\xff\x0f\x09"
	                                    "\x00"
	                                    "\x01\xc8\x01\xfe\xff\xff\xff\x0f",
	                                    18));

	// The load has to replace everything, not just overlay what was stored: index 11 is not in the
	// file and must become 0, and the stray entry in array 7 must go.
	memset(ScriptWorldVars, 0x11, sizeof(ScriptWorldVars));
	ScriptWorldArrays[7][1] = 1;
	LevelState.HubTime = 0;
	GameFlow.PendingSkill = -1;
	Load(path);
	EXPECT_EQ(ScriptWorldVars[0], 1);
	EXPECT_EQ(ScriptWorldVars[10], -3);
	EXPECT_EQ(ScriptWorldVars[11], 0);
	EXPECT_EQ(ScriptGlobalVars[63], 7);
	// CheckKey gives null for a missing key, so each pointer is asserted before it is read.
	ASSERT_NE(ScriptWorldArrays[3].CheckKey(-1), nullptr);
	EXPECT_EQ(*ScriptWorldArrays[3].CheckKey(-1), 9);
	ASSERT_NE(ScriptWorldArrays[5].CheckKey(200), nullptr);
	EXPECT_EQ(*ScriptWorldArrays[5].CheckKey(200), -2);
	EXPECT_EQ(ScriptWorldArrays[7].CountUsed(), 0u);
	EXPECT_EQ(ScriptGlobalArrays[0].CountUsed(), 0u);
	EXPECT_EQ(LevelState.HubTime, 35 * 3723);
	EXPECT_EQ(GameFlow.PendingSkill, 2);

	// A stored rate of 0 is no rate: the hub time starts again.
	std::vector<FChunk> edited = chunks;
	for (FChunk &chunk : edited)
	{
		// The rate becomes 0 while the time stays at 16 tics, so a result of 0 shows that the
		// stored time was dropped and not used as it stands.
		if (chunk.Type == "ptIc")
			chunk.Data = std::string("\0\0\0\0\0\0\0\x10", 8);
	}
	WriteFile(path, BuildFile(file.substr(0, 8), edited));
	Load(path);
	EXPECT_EQ(LevelState.HubTime, 0);
}

TEST_F(Savegame, EditedCopiesAreRefusedAndTheGameGoesOn)
{
	const std::string good = SaveDir() + "/good.qls";
	Save(good);
	const std::string file = ReadFileText(good);
	const std::string text = Root.Write("notes.txt", "just some text\n");
	struct FCase
	{
		const char *Name;
		std::string Bytes;
		std::string Printed;  // with the file's path after "%s" marks as given
	};
	const std::string copy = Root.File("copy.qls");
	// The copies made by EditText have correct checksums and differ from the good file in one text
	// chunk, so each refusal comes from that chunk. The last two cases are not whole PNG files and
	// are refused earlier, by the path.
	const FCase cases[] = {
		{"OtherEngine", EditText(file, "Engine", "OTHER"),
			"Savegame is from another Quorl-based engine: OTHER\n"},
		{"NoEngine", EditText(file, "Engine", nullptr), "Savegame is from an incompatible version\n"},
		{"OldVersion", EditText(file, "Quorl Save Version", "QUORLSAVE713"),
			"Savegame is from an incompatible version\n"},
		{"OtherPrefix", EditText(file, "Quorl Save Version", "OTHERSAVE748"),
			"Savegame is from an incompatible version\n"},
		// The number is read whole: nothing past its digits, nothing beyond
		// this reader's own version, however many digits it has.
		{"NewerVersion", EditText(file, "Quorl Save Version", "QUORLSAVE749"),
			"Savegame is from an incompatible version\n"},
		{"OverlongVersion", EditText(file, "Quorl Save Version", "QUORLSAVE74800000000000000"),
			"Savegame is from an incompatible version\n"},
		{"VersionWithTail", EditText(file, "Quorl Save Version", "QUORLSAVE748x"),
			"Savegame is from an incompatible version\n"},
		{"NoVersionNumber", EditText(file, "Quorl Save Version", "QUORLSAVE"),
			"Savegame is from an incompatible version\n"},
		{"MissingWad", EditText(file, "Game WAD", "nosuch.wad"), "This savegame needs these wads:\nnosuch.wad\n"},
		{"NoMap", EditText(file, "Current Map", nullptr), "Savegame is missing the current map\n"},
		{"Text", "just some text\n", "'" + copy + "' is not a valid (PNG) savegame\n"},
		{"Cut", file.substr(0, file.size() / 2), "'" + copy + "' is not a valid (PNG) savegame\n"},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		WriteFile(copy, c.Bytes);
		// These are marks of the running game. A reader that changed the level or the last
		// savegame's name before it had accepted the file would disturb them.
		LastSaveGameName = good.c_str();
		LevelState.KilledMonsters = 42;
		// The whole output is compared, so a refusal prints its one reason and nothing more.
		EXPECT_EQ(Load(copy), c.Printed);
		EXPECT_EQ(Game.GameState, GS_Level);
		EXPECT_EQ(LevelState.KilledMonsters, 42);
		// The next death still goes back to the last good savegame.
		EXPECT_STREQ(LastSaveGameName.GetChars(), good.c_str());
	}
	EXPECT_EQ(Load(Root.File("missing.qls")), "Could not read savegame '" + Root.File("missing.qls") + "'\n");
}

TEST_F(Savegame, ALastSavegameThatFailsToLoadIsNotReloadedOnTheNextDeath)
{
	const std::string path = Root.Write("broken.qls", "not a savegame");
	// Here the broken file is itself the last savegame, unlike in the test above, so the failed
	// load has to forget the name.
	LastSaveGameName = path.c_str();
	Load(path);
	ASSERT_TRUE(LastSaveGameName.IsEmpty());

	// Without the respawn flag, a death goes back to a savegame or restarts the map. With the name
	// empty it has to restart: the level time of 77 returns to 0 on the same map.
	LevelState.Flags2 &= ~LEVEL2_AllowRespawn;
	LevelState.LevelTime = 77;
	FOutputCapture capture(1);
	G_RespawnPlayer(0);
	capture.Finish();
	EXPECT_NE(Game.PendingAction, GA_LoadGame);
	EXPECT_EQ(LevelState.LevelTime, 0);
	EXPECT_STREQ(LevelState.MapName, "MAP01");
}

TEST_F(Savegame, AFailedWriteKeepsTheOldSavegame)
{
	const std::string path = SaveDir() + "/keep.qls";
	Save(path, "first");
	const std::string before = ReadFileText(path);
	ASSERT_FALSE(before.empty());
	LastSaveGameName = "elsewhere";

	// Armed directly before the save, because it is the next commit that fails. The text of the
	// new savegame has been written by then, but the old file must not have been replaced.
	FSafeFileWriter::FailNextCommit();
	const std::string printed = Save(path, "second");

	EXPECT_NE(printed.find("Save failed: " + path + ": Input/output error\n"), std::string::npos) << printed;
	EXPECT_EQ(ReadFileText(path), before);
	EXPECT_STREQ(LastSaveGameName.GetChars(), "elsewhere");
	EXPECT_FALSE(SavegameInProgress);
	EXPECT_EQ(LevelState.LevelDef->Snapshot, nullptr);
	// The directory is listed in full, so a temporary file left by the failed write would show
	// beside keep.qls.
	std::vector<std::string> left;
	for (const auto &entry : std::filesystem::directory_iterator(SaveDir()))
		left.push_back(entry.path().filename().string());
	EXPECT_EQ(left, std::vector<std::string>{"keep.qls"});

	// The parent directories do not exist, so this save fails when the file is created, with a
	// different message from a failure at commit.
	const std::string unwritable = Root.File("nodir/deeper/x.qls");
	EXPECT_EQ(Save(unwritable), "Could not create savegame '" + unwritable + "': No such file or directory\n");
}

TEST_F(Savegame, AFileSizeLimitFailsTheSaveWithItsReasonAndLeavesNoTemporaryFile)
{
	const std::string path = SaveDir() + "/limit.qls";
	const std::string printedPath = Root.File("printed.txt");
	// The size limit holds for a whole process and an ordinary process cannot raise its hard limit
	// again, so the save runs in a child and the test program keeps its own limits.
	const pid_t child = fork();
	if (child == 0)
	{
		const struct rlimit limit = {512, 512};
		if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
			_exit(3);
		// Expectations that failed in the child would not reach the parent's results, so the
		// printed text goes back through a file. That file falls under the same 512 bytes.
		const std::string printed = Save(path);
		FILE *out = fopen(printedPath.c_str(), "w");
		if (out == nullptr)
			_exit(4);
		fputs(printed.c_str(), out);
		// _exit runs no destructors or exit handlers, so the child does not tear down the fixture
		// that the parent is still using. The codes 3, 4 and 5 tell which step failed.
		_exit(fclose(out) == 0 ? 0 : 5);
	}
	int status = 0;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	// A write past the limit raises SIGXFSZ, which by default ends the process. The save can
	// report "File too large" only if the signal does not kill it first.
	ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
	EXPECT_EQ(WEXITSTATUS(status), 0);
	EXPECT_EQ(ReadFileText(printedPath), "Save failed: " + path + ": File too large\n");
	// The save may or may not have made the directory before it failed; both are accepted as long
	// as no file is left.
	EXPECT_TRUE(!std::filesystem::exists(SaveDir()) || std::filesystem::is_empty(SaveDir()));
}

TEST_F(Savegame, APeersSaveNameStaysInTheSaveDirectory)
{
	G_PlayerInGame[1] = 1;
	Game.GameState = GS_Level;
	for (const char *name : {"quorl.ini", "../x"})
	{
		SCOPED_TRACE(name);
		// The command is its code, the file name and the description, both strings ending in a
		// zero byte; the + 1 copies the name's terminator.
		std::vector<uint8_t> command = {NCMD_SAVEGAME};
		command.insert(command.end(), name, name + strlen(name) + 1);
		command.insert(command.end(), {'p', 'e', 'e', 'r', 0});
		ReceivedNetCmds[1][0].Store(command.data(), uint32_t(command.size()));
		D_RunPlayerNetCommands(1, 0);
		// Running the command merely leaves a request behind. The action is reset so that the next
		// round's assertion sees a new one, and the save is then made by hand under the name the
		// request stored.
		ASSERT_EQ(Game.PendingAction, GA_SaveGame);
		Game.PendingAction = GA_Nothing;
		Save(SaveFileName.GetChars(), SaveDescription);
		ReceivedNetCmds[1][0].Clear();
	}
	// "../x" must end up as x inside the save directory. The checks after it look in the two
	// directories above, where the name would have led if it had been used as sent.
	EXPECT_TRUE(std::filesystem::exists(SaveDir() + "/quorl.ini"));
	EXPECT_TRUE(std::filesystem::exists(SaveDir() + "/x"));
	EXPECT_FALSE(std::filesystem::exists(Root.File("prog/quorl.ini")));
	EXPECT_FALSE(std::filesystem::exists(Root.File("prog/x")));
	EXPECT_FALSE(std::filesystem::exists(Root.File("x")));
}

TEST_F(Savegame, AutosavesRotateThroughTheirSlots)
{
	autosavecount.SetValueImmediate(UCVarValue::FromInt(3), CVAR_Int);
	autosavenum.SetValueImmediate(UCVarValue::FromInt(0), CVAR_Int);
	// The number moves on before the save is written: from 0 it goes to 1 and 2, wraps to 0 at the
	// count of 3, and reaches 1 again.
	const int expected[] = {1, 2, 0, 1};
	for (int slot : expected)
	{
		FOutputCapture capture(1);
		G_PerformAutosave();
		capture.Finish();
		EXPECT_EQ(int(autosavenum), slot);
		const std::string path = SaveDir() + "/auto" + std::to_string(slot) + ".qls";
		EXPECT_STREQ(LastSaveGameName.GetChars(), path.c_str());
		const std::string title = TextOf(ReadFileText(path), "Title");
		EXPECT_EQ(title.substr(0, 9), "Autosave ");
		EXPECT_EQ(title.size(), 21u) << title;
	}
}

TEST_F(Savegame, SaveDirectoryNames)
{
	const std::string abs = Root.File("abs");
	struct FCase
	{
		std::vector<std::string> Args;
		const char *Prefix;
		int Slot;
		std::string Path;
	};
	// A slot of -1 leaves out both the number and the extension. A directory ending in a slash or
	// backslash gets no second separator, an absolute one is used as given, and a relative one
	// goes beneath the program directory.
	const FCase cases[] = {
		{{}, "x", 3, Root.File("prog/save/x3.qls")},
		{{}, "quick", -1, Root.File("prog/save/quick")},
		{{"-savedir", abs}, "x", 3, abs + "/x3.qls"},
		{{"-savedir", abs + "/"}, "x", -1, abs + "/x"},
		{{"-savedir", abs + "\\"}, "x", -1, abs + "\\x"},
		{{"-savedir", "mine"}, "x", 0, Root.File("prog/mine/x0.qls")},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Path);
		// The same steps as SetArgs, which takes an initializer list and so cannot be given the
		// case's vector.
		Args = {"quorl"};
		Args.insert(Args.end(), c.Args.begin(), c.Args.end());
		std::vector<const char *> argv;
		for (const std::string &arg : Args)
			argv.push_back(arg.c_str());
		ProgramArgs.SetFromArgv(int(argv.size()), argv.data());
		EXPECT_EQ(std::string(G_MakeSaveFileName(c.Prefix, c.Slot).GetChars()), c.Path);
	}

	// The first save into a missing absolute directory makes it, private.
	SetArgs({"-savedir", abs});
	const FRefString path = G_MakeSaveFileName("first", 0);
	EXPECT_EQ(Save(path.GetChars()).find("Could not create"), std::string::npos);
	EXPECT_TRUE(std::filesystem::exists(path.GetChars()));
	struct stat info;
	ASSERT_EQ(stat(abs.c_str(), &info), 0);
	// The mask removes the file type bits, leaving the permissions: full access for the owner and
	// none for others.
	EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(Savegame, ASecondSaveRequestWhileOneIsPendingIsRefused)
{
	// A request left pending by an earlier test would make the first one here be refused.
	SaveRequested = false;
	G_RequestSaveGame("one.qls", "a description well over its field");
	EXPECT_TRUE(SaveRequested);
	// Cut to 23 characters, which with the closing zero fill 24.
	EXPECT_STREQ(SaveDescription, "a description well over");
	FOutputCapture capture(1);
	G_RequestSaveGame("two.qls", "second");
	EXPECT_EQ(capture.Finish(), "A game save is still pending.\n");
	EXPECT_STREQ(SaveFileName.GetChars(), "one.qls");
	// The request is never carried out here, so it is withdrawn by hand to keep it from reaching
	// later tests.
	SaveRequested = false;
	SaveFileName = "";
}
