// Demo files: the header reader against damaged files, the body reader's
// bounds, a recording played back command for command, and the end of a
// timed run.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/c_cvars.h"
#include "console/c_infostrings.h"
#include "game/d_net.h"
#include "game/d_netcmd.h"
#include "game/d_ticcmd.h"
#include "game/d_title.h"
#include "game/g_demo.h"
#include "play/actors/p_player.h"
#include "tests/support/capture.h"
#include "tests/support/demowriter.h"
#include "tests/support/scopedstate.h"
#include "tests/support/fakeclock.h"

// The demo tests need one variable a demo may change and one it may not: teamplay follows the VARS
// chunk, defaultiwad must ignore it.
EXTERN_CVAR(Bool, teamplay)
EXTERN_CVAR(String, defaultiwad)

namespace
{
std::string ZlibOf(const std::string &bytes)
{
	// compressBound gives the worst-case size, so the buffer always has room. compress2 reads
	// length as the capacity and overwrites it with the bytes really written, which is why the
	// string is cut down afterwards.
	uLongf length = compressBound(uLong(bytes.size()));
	std::string out(length, '\0');
	compress2(reinterpret_cast<Bytef *>(out.data()), &length, reinterpret_cast<const Bytef *>(bytes.data()),
		uLong(bytes.size()), 9);
	out.resize(length);
	return out;
}

// Shared fixture: the large state objects are handed to State in SetUp, while the loose demo flags
// are put back by hand in TearDown, which also runs after a failed ASSERT has left a test halfway.
class DemoTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		State.Keep(G_PlayerInGame).Keep(Net).Keep(Game);
	}

	void TearDown() override
	{
		DemoRecording = false;
		MultiplayerDemo = false;
		DemoPlayedAlone = false;
		TitleAdvancePending = false;
	}

	// Loads the bytes as the demo and reads its header; the printed text goes
	// to *printed.
	static bool ReadHeader(const std::string &file, std::string *printed = nullptr)
	{
		G_SetDemoBytesForTest(reinterpret_cast<const uint8_t *>(file.data()), file.size());
		// The capture must be open before the header is read, since the reader prints its
		// complaints while it parses.
		FOutputCapture capture(1);
		// Room for eight characters and a terminator; the map name itself is not checked by these
		// tests.
		char map[9] = {};
		const bool ok = G_ReadDemoHeader(map);
		const std::string text = capture.Finish();
		if (printed != nullptr)
			*printed = text;
		return ok;
	}

	FScopedState State;
};

std::string Body(const std::string &bytes) { return DemoChunk("BODY", bytes); }

const std::string Header = DemoHeaderChunk();
const std::string Player0 = DemoUserInfoChunk(0);
// Two commands that repeat the previous one (byte 2) and the end byte (7), so a demo with this
// body lasts two tics.
const std::string PlainBody = Body(std::string("\2\2\7", 3));

TEST_F(DemoTest, HeaderReaderRefusesDamagedFiles)
{
	// Plays and Message are independent: the version 518 case prints a complaint and still plays.
	// A null Message leaves the printed text unchecked.
	struct FCase
	{
		const char *Name;
		std::string File;
		bool Plays;
		const char *Message;
	};
	// One byte short: the header chunk the recorder writes holds 17 bytes, as the round-trip test
	// below checks.
	std::string shortHeader = DemoChunk("QLHD", std::string(16, '\0'));
	// Each file departs from a playable one in a single place. In the second, the BODY chunk is in
	// the file but lies after the length the form declares, so it counts as absent. In the third,
	// the length bytes 0 0 1 0 claim 256 bytes where none follow. The COMP value has to equal the
	// inflated size: 3 plays for this three-byte body, 4 does not.
	const FCase cases[] = {
		{"another form type", DemoForm(Header + Player0 + PlainBody, "AIFF"), false, "Not a Quorl demo file!"},
		{"chunk past the form end", DemoForm(Header + Player0) + PlainBody, false, "Demo has no BODY chunk!"},
		{"chunk length past the form", DemoForm(Header + Player0 + "BODY" + std::string("\0\0\1\0", 4)), false,
			"Demo is mangled!"},
		{"form longer than the file", DemoForm(Header + Player0 + PlainBody, "QLEM", 100), false,
			"Demo is mangled!"},
		{"header chunk too short", DemoForm(shortHeader + Player0 + PlainBody), false, "Demo is mangled!"},
		{"lowest version 522", DemoForm(DemoHeaderChunk(521, 522) + Player0 + PlainBody), false,
			"Demo requires a newer version of Quorl!"},
		{"version 518 plays", DemoForm(DemoHeaderChunk(518, 515) + Player0 + PlainBody), true,
			"Demo requires an older version of Quorl!"},
		{"user info of player 200", DemoForm(Header + DemoUserInfoChunk(200) + PlainBody), false,
			"Demo is mangled!"},
		{"console player 9", DemoForm(DemoHeaderChunk(521, 515, "MAP01", 1, 9) + Player0 + PlainBody), false,
			"Demo is mangled!"},
		{"no players", DemoForm(Header + PlainBody), false, "Demo has no players!"},
		{"no body", DemoForm(Header + Player0), false, "Demo has no BODY chunk!"},
		{"inflated length larger than the body", DemoForm(Header + Player0 + DemoCompChunk(4) +
			Body(ZlibOf(std::string("\2\2\7", 3)))), false, "Could not decompress demo!"},
		{"corrupt zlib", DemoForm(Header + Player0 + DemoCompChunk(3) + Body("garbage!")), false,
			"Could not decompress demo!"},
		{"huge inflated length", DemoForm(Header + Player0 + DemoCompChunk(0xFFFFFFF0u) + Body("xx")), false,
			"Could not decompress demo!"},
		{"compressed body", DemoForm(Header + Player0 + DemoCompChunk(3) +
			Body(ZlibOf(std::string("\2\2\7", 3)))), true, nullptr},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		std::string printed;
		EXPECT_EQ(ReadHeader(c.File, &printed), c.Plays);
		if (c.Message != nullptr)
		{
			EXPECT_NE(printed.find(c.Message), std::string::npos) << printed;
		}
		// A case that plays leaves these flags set, and the next case must not inherit them.
		Game.DemoPlayback = false;
		MultiplayerDemo = Game.NetworkGame = Game.MultiplayerGame = false;
	}
}

TEST_F(DemoTest, SamePlayerTwiceCountsOnceAndTwoPlayersMakeANetworkDemo)
{
	// The second user info chunk for player 0 must not raise the player count, or the demo would
	// be taken for a multiplayer one.
	ASSERT_TRUE(ReadHeader(DemoForm(Header + Player0 + Player0 + PlainBody)));
	EXPECT_FALSE(MultiplayerDemo);
	EXPECT_FALSE(Game.NetworkGame);
	Game.DemoPlayback = false;

	ASSERT_TRUE(ReadHeader(DemoForm(Header + Player0 + DemoUserInfoChunk(1, "\\name\\Other") + PlainBody)));
	EXPECT_TRUE(MultiplayerDemo);
	EXPECT_TRUE(Game.NetworkGame);
	EXPECT_TRUE(G_PlayerInGame[1]);
}

TEST_F(DemoTest, VariablesOnlyGameSettingsAndRestoredAtTheEnd)
{
	defaultiwad = "mine.wad";
	teamplay = false;
	// The backup has to come before the header is read, because reading applies the VARS chunk.
	// Here it saves teamplay as false, the demo sets it to true, and G_EndDemo brings false back.
	C_BackupDemoCVars();
	// The settings are backslash-separated name and value pairs closed by a zero byte. The zero is
	// added as a character because one at the end of the literal would be dropped when the string
	// is built.
	const std::string vars = DemoChunk("VARS", std::string("\\defaultiwad\\evil.wad\\teamplay\\true") + '\0');
	ASSERT_TRUE(ReadHeader(DemoForm(Header + Player0 + vars + PlainBody)));
	EXPECT_STREQ(*defaultiwad, "mine.wad");
	EXPECT_TRUE(teamplay);

	FOutputCapture capture(1);
	G_EndDemo();
	capture.Finish();
	EXPECT_FALSE(teamplay);
	EXPECT_FALSE(Game.DemoPlayback);
	// A demo of the title cycle hands back to it.
	EXPECT_TRUE(TitleAdvancePending);
	defaultiwad = "";
}

TEST_F(DemoTest, BodyReaderStopsAtItsEnd)
{
	struct FCase
	{
		const char *Name;
		std::string Body;
		bool PlayingAfterFirst;
		bool Mangled;
	};
	// The lengths are spelled out because a body may contain a zero byte, as the cut-off net
	// command does. Running out of bytes in a packed command ends the demo quietly, while an
	// unknown id or a cut-off net command is reported as mangled. In the last case the departure
	// is skipped and the byte 2 after it still supplies that tic's command.
	const FCase cases[] = {
		{"unchanged command, no end byte", std::string("\2", 1), true, false},
		{"end byte", std::string("\7", 1), false, false},
		{"truncated packed command", std::string("\1\xff", 2), false, false},
		{"unknown id", std::string("\xee\2", 2), false, true},
		{"net command cut off by the end", std::string("\x0c\x00he", 4), false, true},
		{"player 9 leaving is ignored", std::string("\x0d\x09\2", 3), true, false},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		ASSERT_TRUE(ReadHeader(DemoForm(Header + Player0 + Body(c.Body))));
		FTicCmd cmd{};
		FOutputCapture capture(1);
		G_PlayDemoTic(&cmd, 0);
		// Sampled between the two calls: a body holding one command is still playing here, and
		// only the second call runs into its end.
		const bool playing = Game.DemoPlayback;
		if (playing)
			G_PlayDemoTic(&cmd, 0);
		const std::string printed = capture.Finish();
		EXPECT_EQ(playing, c.PlayingAfterFirst);
		EXPECT_FALSE(Game.DemoPlayback) << "the body's end ends the demo";
		EXPECT_EQ(printed.find("Demo is mangled!") != std::string::npos, c.Mangled) << printed;
	}
}

std::string ReadFile(const std::string &path)
{
	// Binary mode keeps the bytes exact. A file that cannot be opened yields an empty string,
	// which the size check in the round-trip test catches.
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), {});
}

struct FChunk
{
	std::string Id;
	std::string Data;
};

// The chunks of a form, checking that every pad byte is where it belongs.
std::vector<FChunk> ChunksOf(const std::string &file)
{
	std::vector<FChunk> chunks;
	// Chunks start after the form's id, its length and its type, four bytes each.
	size_t pos = 12;
	while (pos + 8 <= file.size())
	{
		const auto *p = reinterpret_cast<const uint8_t *>(file.data() + pos + 4);
		const size_t length = size_t(p[0]) << 24 | size_t(p[1]) << 16 | size_t(p[2]) << 8 | p[3];
		chunks.push_back({file.substr(pos, 4), file.substr(pos + 8, length)});
		// Data of odd length is followed by one pad byte that the length does not count: a 17-byte
		// chunk takes 8 + 17 + 1 = 26 bytes. If the last pad were missing, pos would end one past
		// the file size and the check below would fail.
		pos += 8 + length + (length & 1);
	}
	EXPECT_EQ(pos, file.size());
	return chunks;
}

// Reads a big-endian number from the first four bytes; the caller must pass at least that many.
// The unsigned cast keeps bytes of 0x80 and above from being sign-extended.
uint32_t BE32(const std::string &data)
{
	const auto *p = reinterpret_cast<const uint8_t *>(data.data());
	return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

TEST_F(DemoTest, RecordingPlaysBackEveryCommandAndChatByte)
{
	const std::string path = ::testing::TempDir() + "demo_roundtrip.lmp";
	for (bool longRun : {true, false})
	{
		SCOPED_TRACE(longRun ? "long run with chat" : "one tic");
		// With player 0 alone in the game, the file holds exactly one UINF chunk, which the chunk
		// order below relies on.
		memset(G_PlayerInGame, 0, sizeof(G_PlayerInGame));
		G_PlayerInGame[0] = 1;
		// The starting point for the first command: in the one-tic run an idle command equals it
		// and is recorded as the single byte 2.
		G_Players[0].ticCmd = {};
		Net.TicRepeatFactor = 1;
		Net.GameTicCount = 0;
		// A file left by an earlier run must not be mistaken for this recording.
		std::remove(path.c_str());

		// Enough chat to outgrow the first buffer several times over, so
		// that every growth step is crossed in the middle of a tic.
		const int tics = longRun ? 1500 : 1;
		// 203 bytes: the command, a zero byte, 200 letters and the terminator. Over 1500 tics that
		// makes 304500 bytes of chat.
		const std::string chat = std::string(1, char(NCMD_SAY)) + '\0' + std::string(200, 'c') + '\0';
		std::vector<FUserCmd> recorded;
		G_BeginDemoRecording(path.c_str());
		G_WriteDemoHeader("MAP01");
		for (int t = 0; t < tics; ++t)
		{
			FTicCmd cmd{};
			// The speed cycles from 0 to 600 and the yaw grows by 3 each tic, reaching 4497, so
			// both fit 16 bits and no two neighbouring commands are equal.
			cmd.UserCmd.ForwardSpeed = int16_t(longRun ? (t % 7) * 100 : 0);
			cmd.UserCmd.YawDelta = int16_t(longRun ? t * 3 : 0);
			if (longRun)
				ReceivedNetCmds[0][0].Store(reinterpret_cast<const uint8_t *>(chat.data()), uint32_t(chat.size()));
			G_RecordDemoTic(&cmd, 0, 0);
			// The player's command becomes the one just recorded, so that the next tic is compared
			// with its predecessor.
			G_Players[0].ticCmd = cmd;
			recorded.push_back(cmd.UserCmd);
			++Net.GameTicCount;
		}
		FOutputCapture capture(1);
		G_EndDemo();
		EXPECT_NE(capture.Finish().find("Demo " + path + " recorded"), std::string::npos);
		EXPECT_FALSE(DemoRecording);

		const std::string file = ReadFile(path);
		ASSERT_GE(file.size(), 12u);
		EXPECT_EQ(file.substr(0, 4), "FORM");
		// The form length leaves out the id and the length field itself, hence the 8.
		EXPECT_EQ(BE32(file.substr(4, 4)), file.size() - 8);
		EXPECT_EQ(file.substr(8, 4), "QLEM");
		const std::vector<FChunk> chunks = ChunksOf(file);
		std::string order;
		for (const FChunk &c : chunks)
			order += c.Id + " ";
		EXPECT_EQ(order, "QLHD UINF VARS COMP BODY ");
		ASSERT_EQ(chunks.size(), 5u);
		ASSERT_EQ(chunks[0].Data.size(), 17u);
		// Two big-endian version numbers: 0x0209 is 521, the version, and 0x0203 is 515, the
		// lowest version able to play the demo.
		EXPECT_EQ(chunks[0].Data.substr(0, 4), std::string("\x02\x09\x02\x03", 4));
		// Chat compresses well; a two-byte body would only grow.
		EXPECT_EQ(BE32(chunks[3].Data) != 0, longRun);
		if (!longRun)
		{
			EXPECT_EQ(chunks[4].Data, std::string("\2\7", 2));
		}

		ASSERT_TRUE(ReadHeader(file));
		// Playback must start from the same empty command as the recording did, since an unchanged
		// command is stored only as a repeat of the one before.
		G_Players[0].ticCmd = {};
		Net.GameTicCount = 0;
		FOutputCapture playback(1);
		// Collected in a flag so that one early mismatch gives a single failure instead of up to
		// 1500.
		bool same = true;
		for (int t = 0; t < tics && Game.DemoPlayback; ++t)
		{
			G_PlayDemoTic(&G_Players[0].ticCmd, 0);
			same = same && G_Players[0].ticCmd.UserCmd == recorded[size_t(t)];
		}
		// Taken before the extra call, which reads the end byte and stops playback. It is also
		// false if the loop left early.
		const bool playingAtLastTic = Game.DemoPlayback;
		G_PlayDemoTic(&G_Players[0].ticCmd, 0);
		const std::string printed = playback.Finish();
		EXPECT_TRUE(same);
		EXPECT_TRUE(playingAtLastTic);
		EXPECT_FALSE(Game.DemoPlayback) << "the end byte follows the last tic";
		if (longRun)
		{
			EXPECT_NE(printed.find(std::string(200, 'c')), std::string::npos);
		}
	}
	std::remove(path.c_str());
}

// A "stop" given before the recording began (as "+stop" on the command line
// is) does not end the recording at its first tic; one given during it does.
TEST_F(DemoTest, OnlyAStopDuringTheRecordingEndsIt)
{
	const std::string path = ::testing::TempDir() + "demo_stop.lmp";
	std::remove(path.c_str());
	FScopedState state;
	// The fixture does not keep this flag, so the test keeps it itself.
	state.Keep(DemoStopRequested);
	memset(G_PlayerInGame, 0, sizeof(G_PlayerInGame));
	G_PlayerInGame[0] = 1;
	G_Players[0].ticCmd = {};
	Net.TicRepeatFactor = 1;
	Net.GameTicCount = 0;

	DemoStopRequested = true;
	G_BeginDemoRecording(path.c_str());
	G_WriteDemoHeader("MAP01");
	FOutputCapture capture(1);
	const FTicCmd idle{};
	for (int t = 0; t < 3; ++t, ++Net.GameTicCount)
		G_RecordDemoTic(&idle, 0, 0);
	EXPECT_TRUE(DemoRecording);

	// This time the recording is running, so the next call closes the file and clears the request.
	DemoStopRequested = true;
	G_RecordDemoTic(&idle, 0, 0);
	EXPECT_NE(capture.Finish().find("Demo " + path + " recorded"), std::string::npos);
	EXPECT_FALSE(DemoRecording);
	EXPECT_FALSE(DemoStopRequested);
	const std::vector<FChunk> chunks = ChunksOf(ReadFile(path));
	ASSERT_EQ(chunks.size(), 5u);
	// Three idle tics and the end byte: the call that honours the stop adds no command of its own.
	EXPECT_EQ(chunks[4].Data, std::string("\2\2\2\7", 4));
	std::remove(path.c_str());
}

TEST_F(DemoTest, TimedDemoEndReportsAndExitsCleanly)
{
	// The block runs in a child process, so its changes to the game state and its exit never reach
	// the other tests. The 70 gametics come from the counter set just before the end; realtics and
	// rate are matched only by pattern.
	EXPECT_EXIT(
		{
			FFakeClock clock;
			clock.Set(0);
			ReadHeader(DemoForm(Header + Player0 + PlainBody));
			G_RequestTimedDemo("timed");
			Net.GameTicCount = 70;
			G_EndDemo();
		},
		::testing::ExitedWithCode(0),
		"timed 70 gametics in [0-9]+ realtics \\([0-9.]+ fps\\)\n\\(This is not really an error.\\)");
}
}  // namespace
