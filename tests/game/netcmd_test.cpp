// Net commands: the local streams and their growth, the received buffers, the
// payload rule against the executor for every id, short payloads from peers,
// server settings, pause, chat, autosave checks, what a network game refuses
// from a peer, and where a peer's savegame may go.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/c_cheatguard.h"
#include "console/c_cvars.h"
#include "game/d_bytestream.h"
#include "game/d_net.h"
#include "game/d_netcmd.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_gamevars.h"
#include "game/g_level.h"
#include "game/g_save.h"
#include "platform/i_error.h"
#include "play/actors/p_player.h"
#include "tests/support/capture.h"
#include "tests/support/scopedstate.h"

namespace
{
using FBytes = std::vector<uint8_t>;

// The first two are server settings, and netcmd_local is not one, so a network game has to refuse
// a peer's write to it even from the arbitrator with cheats on. TearDown puts all three back to
// their defaults.
CVAR(Int, netcmd_bits, 0, CVF_ServerInfo)
CVAR(String, netcmd_text, "", CVF_ServerInfo)
CVAR(Int, netcmd_local, 0, CVF_Saved)

FBytes Text(const std::string &text)
{
	// The zero byte belongs to the payload, so Text("hi") is three bytes long.
	FBytes bytes(text.begin(), text.end());
	bytes.push_back(0);
	return bytes;
}

// The left side comes in by value and is extended in place, so a chain of joins keeps growing one
// vector. A braced list cannot be an operand, which is why callers spell out FBytes{...}.
FBytes operator+(FBytes a, const FBytes &b)
{
	a.insert(a.end(), b.begin(), b.end());
	return a;
}

// A server-info name field: the length with the value type in the top bits.
FBytes InfoName(const std::string &name, int type)
{
	// The name has no terminator, so the reader depends on this length. It must stay below 64, or
	// it would spill into the type bits: the 11 letters of netcmd_bits give 0x0B in the low six
	// bits.
	FBytes bytes = {uint8_t(name.size() | unsigned(type) << 6)};
	for (char c : name)
		bytes.push_back(uint8_t(c));
	return bytes;
}

// Copies the bytes out. The pointer may be null when nothing was written, so the length is tested
// before a string is built from it.
std::string LocalStream()
{
	size_t length = 0;
	const uint8_t *bytes = D_GetLocalNetCmds(&length);
	return length == 0 ? std::string() : std::string(reinterpret_cast<const char *>(bytes), length);
}

// The message of the error the action raises, or "" when it raises none.
template <typename F>
std::string ErrorOf(F &&action)
{
	// Only recoverable errors become text; another kind of exception passes through and fails the
	// test. The message is copied into the returned string before the exception object goes away.
	try
	{
		action();
	}
	catch (const CRecoverableError &error)
	{
		return error.GetMessage();
	}
	return "";
}

// Runs checks in a fresh process, where no tic has begun and the local
// streams have their first size. The exit code carries the verdict and the
// failures go to standard error, which the parent's report quotes.
[[noreturn]] void RunChecksAndExit(void (*checks)())
{
	// While the reporter lives, failed expectations of the checks land in this array. Its block
	// ends before the results are read, so the usual reporter is back in place by then.
	testing::TestPartResultArray results;
	{
		testing::ScopedFakeTestPartResultReporter reporter(
			testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
		checks();
	}
	bool failed = false;
	for (int i = 0; i < results.size(); ++i)
	{
		const testing::TestPartResult &result = results.GetTestPartResult(i);
		if (!result.failed())
			continue;
		failed = true;
		fprintf(stderr, "%s:%d: %s\n", result.file_name(), result.line_number(), result.message());
	}
	// Callers expect exit code 0, so one failed expectation in the child fails the parent's test.
	std::exit(failed ? 1 : 0);
}

// Fixture with two players in the game, Alice at index 0, who is also the arbitrator, and Bob at
// index 1. Tests pass these indices, while error texts and the pause value count players from one.
// A test feeds bytes through RunStream and then checks the globals, the printed output or the
// local stream.
class NetCommands : public ::testing::Test
{
protected:
	FScopedState State;

	void SetUp() override
	{
		// A single-player game on a level: the game state of a program that
		// started, the network's setup of one machine.
		State.Hold(Game, FGameState{}).Keep(Net);
		Game.GameState = GS_Level;
		DemoRecording = false;
		Net.ArbitratorPlayer = 0;
		WipingPlayerMask = 0;
		// With factor 1 at tic 0 a stream runs as soon as RunStream is called. The pause test
		// raises the factor to show the tics on which nothing runs.
		Net.TicRepeatFactor = 1;
		Net.GameTicCount = 0;
		// Writers drop their bytes until a tic has begun, so one is begun here and then emptied.
		// Commands that append to the local stream need this.
		D_BeginNetCmdTic();
		D_ClearLocalNetCmds();
		for (int p = 0; p < MAXPLAYERS; ++p)
		{
			G_Players[p] = {};
			// 255 stands for having no team: a team message from such a player goes to everyone.
			G_Players[p].playerInfo.Team = 255;
			G_Players[p].wantedFov = 90.0f;
		}
		strcpy(G_Players[0].playerInfo.Name, "Alice");
		strcpy(G_Players[1].playerInfo.Name, "Bob");
		G_PlayerInGame[0] = G_PlayerInGame[1] = 1;
		SaveFileName = "";
		memset(SaveDescription, 0, sizeof(SaveDescription));
	}

	void TearDown() override
	{
		D_ClearLocalNetCmds();
		for (auto &player : ReceivedNetCmds)
		{
			// A stream run while a demo is recording stays in its buffer, so it is cleared here
			// and not left for the next test.
			for (FNetCmdBuffer &buffer : player)
				buffer.Clear();
		}
		for (int p = 0; p < MAXPLAYERS; ++p)
		{
			G_Players[p] = {};
			G_PlayerInGame[p] = 0;
		}
		for (FBaseCVar *var : {static_cast<FBaseCVar *>(&sv_cheats), static_cast<FBaseCVar *>(&deathmatch),
			     static_cast<FBaseCVar *>(&netcmd_bits), static_cast<FBaseCVar *>(&netcmd_text),
			     static_cast<FBaseCVar *>(&netcmd_local), static_cast<FBaseCVar *>(&disableautosave),
			     static_cast<FBaseCVar *>(&autosavecount)})
		{
			ECVarType type;
			// This call also fills in the variable's type, which the next line needs to read the
			// value correctly.
			const UCVarValue value = var->GetNativeDefault(type);
			var->SetValueImmediate(value, type);
		}
		// The change-map commands leave LEVEL_ChangedByCommand set here.
		LevelState.Flags = 0;
		DemoRecording = false;
		WipingPlayerMask = 0;
		SaveFileName = "";
	}

	// Runs every command of the stream for the player, as one tic would.
	static void RunStream(const FBytes &bytes, int player)
	{
		// Store replaces what the buffer held, so each call runs just its own bytes. The same slot
		// 0 is filled and run.
		ReceivedNetCmds[player][0].Store(bytes.data(), uint32_t(bytes.size()));
		D_RunPlayerNetCommands(player, 0);
	}

	static void SetCVar(FBaseCVar &var, int value) { var.SetValueImmediate(UCVarValue::FromInt(value), CVAR_Int); }
};

// Payloads built from the documented layout of each id; ids not listed carry
// none. Each is followed by bytes of the next command, which must stay unread.
FBytes SamplePayload(int id)
{
	switch (id)
	{
	case 4: case 5: case 6: case 8: case 14: case 26: case 37: case 38: case 43: case 44:
		return Text("nosuchthing");
	case 9:
		// The value is four bytes, high byte first. The unknown name means that there is no
		// variable to change, yet the value must still be consumed.
		return InfoName("nosuchvariable", CVAR_Int) + FBytes{0, 0, 0, 7};
	case 33:
		// One byte holds both parts: the low five bits are the bit number, here 3, and 0x20 says
		// to set the bit.
		return InfoName("nosuchvariable", CVAR_Bool) + FBytes{0x23};
	// Id 13 has a payload byte although the executor does not know it, so its length rule is
	// tested apart from its execution.
	case 10: case 13: case 27: case 28:
		return {1};
	case 11: case 47:
		return Text("item") + FBytes{0, 3};
	case 12: case 16:
		return FBytes{9} + Text("hello");
	case 19: case 34: case 35:
		return {0, 1, 0, 2};
	case 21:
		return Text("file") + Text("description");
	case 29:
		return FBytes{2} + Text("MAP02");
	case 32: case 40:
		// A two-byte script number, a count of 2 and then two four-byte arguments, 2 + 1 + 2 * 4 =
		// 11 bytes. The count decides the length, so the rule has to read into the payload.
		return {0, 5, 2, 0, 0, 0, 1, 0, 0, 0, 2};
	default:
		return {};
	}
}

// Of the 44 ids from 4 to 47, eight are left out, which leaves 36. An id added to the executor
// must be added here, and to SamplePayload if it carries a payload.
bool KnownToTheExecutor(int id)
{
	return (id >= 4 && id <= 47) && id != 7 && id != 13 && !(id >= 22 && id <= 25) && id != 30 && id != 31;
}

// Must run in a fresh process, since once any test has begun a tic the writers have a stream to
// write to.
void CheckWritersBeforeTheFirstTic()
{
	D_WriteNetCmdByte(NCMD_PAUSE);
	D_WriteNetCmdString("lost");
	// With a factor of zero, beginning a tic still opens no stream, so the long written next is
	// lost as well.
	Net.TicRepeatFactor = 0;
	D_BeginNetCmdTic();
	D_WriteNetCmdLong(5);
	// Starts at a wrong value so that the zero checked below must have been written by the call.
	size_t length = 99;
	EXPECT_EQ(D_GetLocalNetCmds(&length), nullptr);
	EXPECT_EQ(length, 0u);

	Net.TicRepeatFactor = 1;
	D_BeginNetCmdTic();
	// The writes from before the first tic were dropped and not held back: the stream opens empty.
	EXPECT_EQ(LocalStream(), "");
	D_WriteNetCmdWord(0x1234);
	EXPECT_EQ(LocalStream(), "\x12\x34");
}

TEST(NetCmdStreamDeathTest, WritersBeforeTheFirstTicWriteNothing)
{
	// The checks run in a child process, so the state they change does not reach the other tests.
	EXPECT_EXIT(RunChecksAndExit(CheckWritersBeforeTheFirstTic), testing::ExitedWithCode(0), "");
}

void CheckLongStringGrowth()
{
	developer = true;
	Net.TicRepeatFactor = 2;
	const std::string longText(1200, 'x');
	// One expected string for each of the 36 slots. The build count divided by the factor of 2
	// gives slots 0 to 35, so the tic number is also the slot number.
	std::vector<std::string> expected(36);
	FOutputCapture out(1);
	for (int tic = 0; tic < 36; ++tic)
	{
		Net.BuildTicCount = tic * 2;
		D_BeginNetCmdTic();
		// The tic number makes each slot's bytes distinct, so bytes that end up in the wrong slot
		// during growth show in the final comparison.
		const uint8_t head[3] = {uint8_t(tic), 0xA5, 0x5A};
		D_WriteNetCmdBytes(head, 3);
		expected[tic] = std::string(reinterpret_cast<const char *>(head), 3);
		// With factor 2 the second build of a tic finds its slot current.
		Net.BuildTicCount = tic * 2 + 1;
		// Beginning again within the same tic must keep the three bytes already written, or the
		// comparison at the end would miss them.
		D_BeginNetCmdTic();
		if (tic == 17)
		{
			// Slot 17 then needs 3 + 1200 + 1 = 1204 bytes, more than 1024, so the size doubles up
			// to 2048. At this point the 17 slots before it hold bytes that the growth must carry
			// over.
			D_WriteNetCmdString(longText.c_str());
			expected[tic] += longText + '\0';
		}
		// Later slots use the grown size without growing again.
		if (tic > 17)
		{
			const std::string filler(600, char('a' + tic % 26));
			// These slots take 3 + 600 + 1 = 604 bytes, more than the 512 of the first growth step
			// but well within 2048.
			D_WriteNetCmdString(filler.c_str());
			expected[tic] += filler + '\0';
		}
	}
	EXPECT_EQ(out.Finish(),
		"Expanding special size to 512\nExpanding special size to 1024\nExpanding special size to 2048\n");
	// Slots are read only after all the writing, so the early ones are checked after the move to
	// larger memory.
	for (int slot = 0; slot < 36; ++slot)
	{
		size_t length = 0;
		const uint8_t *bytes = D_GetNetCmdSlot(slot, &length);
		EXPECT_EQ(std::string(reinterpret_cast<const char *>(bytes), length), expected[slot]) << slot;
	}
}

TEST(NetCmdStreamDeathTest, LongStringGrowsEverySlotAndKeepsTheirBytes)
{
	EXPECT_EXIT(RunChecksAndExit(CheckLongStringGrowth), testing::ExitedWithCode(0), "");
}

// Walks one buffer through empty, 10 bytes, 300 bytes, 2 bytes and cleared. 10 bytes take one
// block of 256 and 300 take two, 512. Neither a smaller store nor Clear gives memory back, which
// the unchanged pointer shows.
TEST(NetCmdBuffer, GrowsInBlocksOf256AndKeepsItsMemoryWhenCleared)
{
	FNetCmdBuffer buffer;
	uint32_t length = 7;
	EXPECT_EQ(buffer.Read(&length), nullptr);
	EXPECT_EQ(length, 0u);

	const FBytes big(300, 0x42);
	buffer.Store(big.data(), 10);
	EXPECT_EQ(buffer.Capacity, 256u);
	buffer.Store(big.data(), 300);
	EXPECT_EQ(buffer.Capacity, 512u);
	const uint8_t *memory = buffer.Bytes;

	const uint8_t small[2] = {1, 2};
	buffer.Store(small, 2);
	EXPECT_EQ(buffer.Capacity, 512u);
	EXPECT_EQ(buffer.Bytes, memory);
	const uint8_t *bytes = buffer.Read(&length);
	ASSERT_EQ(length, 2u);
	EXPECT_EQ(bytes[1], 2);

	buffer.Clear();
	EXPECT_EQ(buffer.Read(&length), nullptr);
	EXPECT_EQ(buffer.Bytes, memory);
}

TEST_F(NetCommands, EveryIdConsumesExactlyItsPayloadLength)
{
	// Two commands follow the payload, so a rule that reads too far finds real bytes there and
	// shows up as a wrong length, not as an error.
	const FBytes next = {NCMD_PAUSE, NCMD_PAUSE};
	// In a network game player 1 is refused many of these commands, and a refused one must move
	// the cursor exactly as far as one that runs.
	for (bool network : {false, true})
	{
		for (int id = 0; id < 256; ++id)
		{
			SCOPED_TRACE(testing::Message() << "id " << id << (network ? " network" : ""));
			Game.NetworkGame = network;
			Game.GameState = GS_Level;
			const FBytes payload = SamplePayload(id);
			const FBytes stream = payload + next;

			EXPECT_EQ(D_NetCommandKnown(uint8_t(id)), KnownToTheExecutor(id));
			EXPECT_EQ(D_NetCommandPayloadLength(uint8_t(id), stream.data(), stream.size()), int(payload.size()));
			// The length rule, the skipper and the executor each have to agree with the sample. If
			// they differed, the rest of a stream would be read from the wrong byte.
			FByteReader skipped(stream.data(), stream.size());
			EXPECT_EQ(D_SkipNetCommand(uint8_t(id), skipped), payload.size());

			FByteReader cursor(stream.data(), stream.size());
			std::string error;
			FOutputCapture out(1);
			error = ErrorOf([&] { D_ExecuteNetCommand(uint8_t(id), cursor, 1); });
			out.Finish();
			// This holds for unknown ids too: their payload is passed before the error is raised.
			EXPECT_EQ(cursor.Pos, stream.data() + payload.size());
			EXPECT_EQ(error, KnownToTheExecutor(id) ? "" : "Unknown net command: " + std::to_string(id));
		}
	}
}

TEST_F(NetCommands, ShortPayloadsRaiseAnErrorNamingIdAndPlayer)
{
	struct FCase
	{
		int Id;
		FBytes Payload;
	};
	// Each payload stops before its layout is complete. The name field that claims 40 letters has
	// three, and the script call that announces three arguments needs 2 + 1 + 3 * 4 = 15 bytes but
	// has 7.
	const FCase cases[] = {
		{NCMD_USERINFO, {'\\', 'n', 'a', 'm', 'e'}},
		{NCMD_SERVERINFO, InfoName("netcmd_bits", CVAR_Int)},
		{NCMD_SERVERINFO, {uint8_t(40 | CVAR_Int << 6), 'n', 'e', 't'}},
		{NCMD_SERVERINFO, InfoName("netcmd_text", CVAR_String) + FBytes{'a', 'b'}},
		{NCMD_SERVERINFOBIT, InfoName("netcmd_bits", CVAR_Bool)},
		{NCMD_GIVE, Text("item") + FBytes{1}},
		{NCMD_SAY, {}},
		{NCMD_SAVEGAME, Text("file")},
		{NCMD_RUNSCRIPT, {0, 5, 3, 0, 0, 0, 1}},
		{NCMD_WARP, {0, 1, 0}},
		{NCMD_CHANGEMAPAT, {1}},
		{NCMD_DEMODROPPLAYER, {}},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Id);
		// Exactly the payload's bytes, so that a read past them shows under
		// the address sanitizer.
		const size_t size = c.Payload.size();
		std::unique_ptr<uint8_t[]> bytes(new uint8_t[size == 0 ? 1 : size]);
		std::copy(c.Payload.begin(), c.Payload.end(), bytes.get());

		EXPECT_EQ(D_NetCommandPayloadLength(uint8_t(c.Id), bytes.get(), size), -1);
		FByteReader cursor(bytes.get(), size);
		// The message counts players from one, so index 1 is named as player 2.
		EXPECT_EQ(ErrorOf([&] { D_ExecuteNetCommand(uint8_t(c.Id), cursor, 1); }),
			"Net command " + std::to_string(c.Id) + " of player 2 runs past the end of its stream");
		FByteReader skipped(bytes.get(), size);
		EXPECT_NE(ErrorOf([&] { D_SkipNetCommand(uint8_t(c.Id), skipped); }), "");
	}
	// A short command must fail before it changes anything, not set a variable from half a value
	// or ask for a savegame.
	EXPECT_EQ(*netcmd_bits, 0);
	EXPECT_STREQ(*netcmd_text, "");
	EXPECT_EQ(Game.PendingAction, GA_Nothing);
}

TEST_F(NetCommands, ServerSettingsAndTheirBits)
{
	// An unknown variable still leaves the stream at the next command.
	RunStream(FBytes{NCMD_SERVERINFOBIT} + InfoName("nosuchvariable", CVAR_Bool) + FBytes{0x23, NCMD_PAUSE}, 0);
	// The pause behind the unknown variable ran, so the name and the value byte were both
	// consumed.
	EXPECT_EQ(Game.Paused, 1);

	// 0x20 | 3 sets bit 3, which is 8, and 0x20 | 31 sets bit 31, which together give 0x80000008.
	// The second name is in capitals and must find the same variable.
	RunStream(FBytes{NCMD_SERVERINFOBIT} + InfoName("netcmd_bits", CVAR_Bool) + FBytes{0x20 | 3} +
	              FBytes{NCMD_SERVERINFOBIT} + InfoName("NETCMD_BITS", CVAR_Bool) + FBytes{0x20 | 31},
		0);
	EXPECT_EQ(uint32_t(*netcmd_bits), 0x80000008u);
	// Without 0x20 the byte clears its bit, so 3 takes the 8 away and leaves bit 31.
	RunStream(FBytes{NCMD_SERVERINFOBIT} + InfoName("netcmd_bits", CVAR_Bool) + FBytes{3}, 0);
	EXPECT_EQ(uint32_t(*netcmd_bits), 0x80000000u);

	RunStream(FBytes{NCMD_SERVERINFO} + InfoName("netcmd_bits", CVAR_Int) + FBytes{0, 0, 1, 2} +
	              FBytes{NCMD_SERVERINFO} + InfoName("netcmd_text", CVAR_String) + Text("set"),
		0);
	// The bytes 0, 0, 1, 2 are read high byte first, which gives 0x102.
	EXPECT_EQ(*netcmd_bits, 0x102);
	EXPECT_STREQ(*netcmd_text, "set");

	// A network game names the change on every node.
	Game.NetworkGame = true;
	FOutputCapture out(1);
	RunStream(FBytes{NCMD_SERVERINFO} + InfoName("netcmd_bits", CVAR_Int) + FBytes{0, 0, 0, 9}, 0);
	EXPECT_EQ(out.Finish(), "netcmd_bits changed to 9\n");
}

TEST_F(NetCommands, PauseTogglesInALevelAndTheStreamIsUsedUp)
{
	RunStream({NCMD_PAUSE}, 2);
	// The value is the index of the player who paused plus one, so index 2 gives 3 and zero means
	// running. Another player may lift the pause, as the next command shows.
	EXPECT_EQ(Game.Paused, 3);
	RunStream({NCMD_PAUSE}, 1);
	EXPECT_EQ(Game.Paused, 0);
	RunStream({NCMD_PAUSE, NCMD_PAUSE}, 1);
	EXPECT_EQ(Game.Paused, 0);
	uint32_t length;
	EXPECT_EQ(ReceivedNetCmds[1][0].Read(&length), nullptr);

	// The demo writer copies the stream first and clears it itself.
	DemoRecording = true;
	RunStream({NCMD_WIPEON}, 1);
	EXPECT_EQ(WipingPlayerMask, 0x2);
	// The bytes must still be there after the run, unlike in the case above without a recording.
	EXPECT_NE(ReceivedNetCmds[1][0].Read(&length), nullptr);
	DemoRecording = false;

	// Commands run only on tics that start a tic command.
	Net.TicRepeatFactor = 2;
	// With a factor of 2, tic 3 is not a multiple and the pause is ignored, while tic 4 is one and
	// the pause takes effect.
	Net.GameTicCount = 3;
	RunStream({NCMD_PAUSE}, 1);
	EXPECT_EQ(Game.Paused, 0);
	Net.GameTicCount = 4;
	RunStream({NCMD_PAUSE}, 1);
	EXPECT_EQ(Game.Paused, 2);

	Game.Paused = 0;
	Game.GameState = GS_Intermission;
	RunStream({NCMD_PAUSE}, 1);
	EXPECT_EQ(Game.Paused, 0);
}

TEST_F(NetCommands, ChatPrintsPeerTextOnlyAsAnArgument)
{
	struct FCase
	{
		const char *Name;
		uint8_t Flags;
		uint8_t SenderTeam;
		uint8_t ConsoleTeam;
		const char *Text;
		std::string Printed;
	};
	// Flag 1 sends to the sender's team and puts the name in brackets, flag 2 makes an action
	// without the colon, and 3 is both. Teams 3 and 4 differ, so "secret" prints nothing. The last
	// case has percent signs that must come out as typed.
	const FCase cases[] = {
		{"plain", 0, 255, 255, "hello", "Bob: hello\n"},
		{"action", 2, 255, 255, " waves", "\x1c+* Bob waves\n"},
		{"team without a team", 1, 255, 3, "hi", "Bob: hi\n"},
		{"team", 1, 3, 3, "hi", "(Bob): hi\n"},
		{"team action", 3, 3, 3, " nods", "\x1c+* (Bob) nods\n"},
		{"other team", 1, 3, 4, "secret", ""},
		{"formats stay text", 0, 255, 255, "100%s %n %d", "Bob: 100%s %n %d\n"},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		G_Players[1].playerInfo.Team = c.SenderTeam;
		G_Players[0].playerInfo.Team = c.ConsoleTeam;
		FOutputCapture out(1);
		RunStream(FBytes{NCMD_SAY, c.Flags} + Text(c.Text), 1);
		EXPECT_EQ(out.Finish(), c.Printed);
	}
}

TEST_F(NetCommands, CheckAutosaveAppendsAnAutosaveWhereOneMayHappen)
{
	struct FCase
	{
		const char *Name;
		bool Multiplayer, Demo;
		uint8_t State;
		int Disable, Count;
		bool Appends;
	};
	// A disable value of 1 still lets this check append, and 2 stops it. Each of the refusing
	// cases changes a single condition of the first one.
	const FCase cases[] = {
		{"allowed", false, false, 0, 0, 4, true},
		{"level entry saves disabled", false, false, 0, 1, 4, true},
		{"all disabled", false, false, 0, 2, 4, false},
		{"no slots", false, false, 0, 0, 0, false},
		{"dead", false, false, 1, 0, 4, false},
		{"multiplayer", true, false, 0, 0, 4, false},
		{"demo", false, true, 0, 0, 4, false},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		// The check appends to the local stream, so bytes from the previous case would otherwise
		// be counted again.
		D_ClearLocalNetCmds();
		Game.MultiplayerGame = c.Multiplayer;
		Game.DemoPlayback = c.Demo;
		G_Players[0].lifeState = c.State;
		SetCVar(disableautosave, c.Disable);
		SetCVar(autosavecount, c.Count);
		RunStream({NCMD_CHECKAUTOSAVE}, 0);
		// The check does not save by itself. It queues an autosave command in the local stream,
		// and running that command sets the pending action, as the lines after the loop show.
		EXPECT_EQ(LocalStream(), c.Appends ? std::string(1, char(NCMD_AUTOSAVE)) : "");
	}
	RunStream({NCMD_AUTOSAVE}, 0);
	EXPECT_EQ(Game.PendingAction, GA_AutoSave);
}

TEST_F(NetCommands, AutosaveCountStaysWithinItsSlots)
{
	// Callbacks are switched on before the assignments whose limits are tested: -3 becomes 0 and
	// 21 becomes 20.
	C_EnableCVarCallbacks();
	autosavecount = -3;
	EXPECT_EQ(*autosavecount, 0);
	autosavecount = 21;
	EXPECT_EQ(*autosavecount, 20);
}

TEST_F(NetCommands, NetworkGameRefusesWhatTheSenderWouldRefuseItsUser)
{
	struct FCase
	{
		const char *Name;
		int Id;
		FBytes Payload;
		int Player;
		bool Cheats;
		int Deathmatch;
		bool Refused;
	};
	// 0x21 asks to set bit 1. The same byte goes to a server setting and to a local one, so only
	// the kind of variable differs between those cases.
	const FBytes serverBit = InfoName("netcmd_bits", CVAR_Bool) + FBytes{0x21};
	const FBytes localBit = InfoName("netcmd_local", CVAR_Bool) + FBytes{0x21};
	const FBytes flagValue = InfoName("sv_nofov", CVAR_Bool) + FBytes{1};
	// Three kinds of rule are covered. Cheating commands depend on sv_cheats, even for the
	// arbitrator, except cheat 20, which needs it only in deathmatch. Map changes, the view for
	// all and server settings belong to player 0, and cheats do not help others. Music, prints and
	// local settings are refused even to player 0 with cheats on.
	const FCase cases[] = {
		{"cheat", NCMD_CHEAT, {0}, 0, false, 0, true},
		{"cheat allowed", NCMD_CHEAT, {0}, 1, true, 0, false},
		{"chase camera", NCMD_CHEAT, {20}, 1, false, 0, false},
		{"chase camera in deathmatch", NCMD_CHEAT, {20}, 1, false, 1, true},
		{"give", NCMD_GIVE, Text("all") + FBytes{0, 0}, 0, false, 0, true},
		{"take", NCMD_TAKE, Text("all") + FBytes{0, 0}, 0, false, 0, true},
		{"summon", NCMD_SUMMON, Text("Imp"), 0, false, 0, true},
		{"summon friend", NCMD_SUMMONFRIEND, Text("Imp"), 0, false, 0, true},
		{"summon foe", NCMD_SUMMONFOE, Text("Imp"), 0, false, 0, true},
		{"warp", NCMD_WARP, {0, 1, 0, 1}, 0, false, 0, true},
		{"morph", NCMD_MORPH, Text("Pig"), 0, false, 0, true},
		{"morph allowed", NCMD_MORPH, Text("Pig"), 0, true, 0, false},
		{"change map", NCMD_CHANGEMAP, Text("MAP02"), 1, true, 0, true},
		{"change map by the arbitrator", NCMD_CHANGEMAP, Text("MAP02"), 0, false, 0, false},
		{"change map at", NCMD_CHANGEMAPAT, FBytes{1} + Text("MAP02"), 1, true, 0, true},
		{"fov for all", NCMD_FOVALL, {100}, 1, true, 0, true},
		{"fov for all by the arbitrator", NCMD_FOVALL, {100}, 0, false, 0, false},
		{"server setting", NCMD_SERVERINFOBIT, serverBit, 0, false, 0, false},
		{"server setting from a player", NCMD_SERVERINFOBIT, serverBit, 1, true, 0, true},
		{"local setting", NCMD_SERVERINFOBIT, localBit, 0, true, 0, true},
		{"local setting by value", NCMD_SERVERINFO, InfoName("netcmd_local", CVAR_Int) + FBytes{0, 0, 0, 1}, 0,
		 true, 0, true},
		{"flag of a server setting", NCMD_SERVERINFO, flagValue, 0, false, 0, false},
		{"music", NCMD_MUSIC, Text("D_RUNNIN"), 0, true, 0, true},
		{"print", NCMD_PRINT, Text("hi"), 0, true, 0, true},
		{"centre print", NCMD_CENTERPRINT, Text("hi"), 0, true, 0, true},
		{"suicide kills only its sender", NCMD_SUICIDE, {}, 1, false, 0, false},
		{"chat", NCMD_SAY, FBytes{0} + Text("hi"), 1, false, 0, false},
		{"pause", NCMD_PAUSE, {}, 1, false, 0, false},
		{"fov", NCMD_FOV, {100}, 1, false, 0, false},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		sv_cheats.SetValueImmediate(UCVarValue::FromBool(c.Cheats), CVAR_Bool);
		SetCVar(deathmatch, c.Deathmatch);
		// Asks for the verdict alone: no command is executed in this loop.
		EXPECT_EQ(D_NetCommandRefused(uint8_t(c.Id), c.Payload.data(), c.Payload.size(), c.Player), c.Refused);
	}

	// The executor asks in network games only, and a refused command still
	// gives up its payload.
	sv_cheats.SetValueImmediate(UCVarValue::FromBool(false), CVAR_Bool);
	SetCVar(deathmatch, 0);
	Game.NetworkGame = true;
	FOutputCapture refused(1);
	// Four refused commands with payloads of different lengths stand before the pause. The pause
	// value of 2, index 1 plus one, shows that each payload was stepped over in full.
	RunStream(FBytes{NCMD_FOVALL, 120} + FBytes{NCMD_MORPH} + Text("Pig") + FBytes{NCMD_CHANGEMAP} + Text("MAP02") +
	              FBytes{NCMD_SERVERINFOBIT} + serverBit + FBytes{NCMD_PAUSE},
		1);
	EXPECT_EQ(refused.Finish(), "");
	EXPECT_EQ(G_Players[0].wantedFov, 90.0f);
	EXPECT_EQ(LevelState.Flags & LEVEL_ChangedByCommand, 0u);
	EXPECT_EQ(*netcmd_bits, 0);
	EXPECT_EQ(Game.Paused, 2);

	Game.NetworkGame = false;
	FOutputCapture alone(1);
	// Outside a network game the same two commands are carried out without cheats: the morph gets
	// as far as its own failure message and the map change sets its flag.
	RunStream(FBytes{NCMD_MORPH} + Text("Pig") + FBytes{NCMD_CHANGEMAP} + Text("MAP02"), 0);
	EXPECT_EQ(alone.Finish(), "Morph failed.\n");
	EXPECT_NE(LevelState.Flags & LEVEL_ChangedByCommand, 0u);
}

TEST_F(NetCommands, FieldOfViewForEveryoneNamesWhoSetIt)
{
	FOutputCapture arbitrator(1);
	RunStream({NCMD_FOVALL, 100}, 0);
	EXPECT_EQ(arbitrator.Finish(), "FOV for everyone set to 100\n");
	EXPECT_EQ(G_Players[1].wantedFov, 100.0f);
	// Player 2 is not in the game and keeps the value from SetUp.
	EXPECT_EQ(G_Players[2].wantedFov, 90.0f);

	Game.ConsolePlayerNumber = 1;
	FOutputCapture player(1);
	// The first 100 repeats the value set above and prints nothing, so only the change to 110 is
	// reported. A console that is not the arbitrator's gets the shorter text.
	RunStream({NCMD_FOVALL, 100, NCMD_FOVALL, 110}, 0);
	EXPECT_EQ(player.Finish(), "FOV set to 110\n");
}

TEST_F(NetCommands, PeerSaveNamesStayInTheSaveDirectory)
{
	struct FCase
	{
		int Player;
		const char *File;
		// The part that goes through the save directory's naming, or null
		// when the name is used as given (the local player's own) or refused.
		const char *Base;
		bool Refused;
	};
	// Player 0's path is used unchanged. For a peer only the part after the last slash or
	// backslash counts, so "../../etc/passwd" becomes "passwd". When that part is empty, "." or
	// "..", the save is refused.
	const FCase cases[] = {
		{0, "dir/../mine.qls", nullptr, false},
		{1, "quorl.ini", "quorl.ini", false},
		{1, "../../etc/passwd", "passwd", false},
		{1, "a\\b/c\\slot.qls", "slot.qls", false},
		{1, "save/", nullptr, true},
		{1, "", nullptr, true},
		{1, ".", nullptr, true},
		{1, "x/..", nullptr, true},
		{1, "C:\\..", nullptr, true},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.File);
		Game.PendingAction = GA_Nothing;
		// A marker that a refused save must leave in place.
		SaveFileName = "unchanged";
		RunStream(FBytes{NCMD_SAVEGAME} + Text(c.File) + Text("A description longer than its field") +
		              FBytes{NCMD_PAUSE},
			c.Player);
		// Every case ends with a pause command, which toggles, so the state is reset for the next
		// one.
		Game.Paused = 0;
		if (c.Refused)
		{
			EXPECT_EQ(Game.PendingAction, GA_Nothing);
			EXPECT_STREQ(SaveFileName.GetChars(), "unchanged");
			continue;
		}
		EXPECT_EQ(Game.PendingAction, GA_SaveGame);
		const FRefString expected = c.Base != nullptr ? G_MakeSaveFileName(c.Base, -1) : FRefString(c.File);
		EXPECT_STREQ(SaveFileName.GetChars(), expected.GetChars());
		// The text is cut after 23 characters, and the result still ends in a terminator.
		EXPECT_STREQ(SaveDescription, "A description longer th");
	}

	// Outside a level no savegame is asked for.
	Game.GameState = GS_Intermission;
	Game.PendingAction = GA_Nothing;
	RunStream(FBytes{NCMD_SAVEGAME} + Text("late") + Text("too late"), 0);
	EXPECT_EQ(Game.PendingAction, GA_Nothing);
}

TEST_F(NetCommands, WipeBitsFollowEachPlayer)
{
	// Each player owns the bit of its index: players 0 and 7 give 0x01 | 0x80 = 0x81, and
	// switching player 0 off leaves 0x80. Player 7 is not in the game, and its bit is kept all the
	// same.
	RunStream({NCMD_WIPEON}, 0);
	RunStream({NCMD_WIPEON}, 7);
	EXPECT_EQ(WipingPlayerMask, 0x81);
	RunStream({NCMD_WIPEOFF}, 0);
	EXPECT_EQ(WipingPlayerMask, 0x80);
}
}  // namespace
