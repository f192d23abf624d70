// The tic exchange of a game of one machine: local commands built ahead of the
// game and grouped under "-dup", packets that come back through the loop-back
// slot and are checked, read and logged, the tics run per frame, and the reset
// after an error. Time comes from a fake clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/c_cvars.h"
#include "game/d_bytestream.h"
#include "game/d_net.h"
#include "game/d_netcmd.h"
#include "game/d_netgame.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "platform/i_error.h"
#include "platform/i_system.h"
#include "tests/support/fakeclock.h"
#include "tests/support/scopedstate.h"

// Drives the exchange with one node that is its own peer: a packet sent to node 0 waits in a
// single slot until it is received. Tests either move the fake clock and let NetUpdate and
// TryRunTics build and run tics, or write packet bytes by hand with Deliver, and then read the
// tables in Net. These tables and the clocks of the exchange are shared by the tests, so SetUp has
// to bring the clocks up to date before it clears the tables.
EXTERN_CVAR(Bool, cl_capfps)

namespace
{

using FBytes = std::vector<uint8_t>;

// Tic t moves forward by 100 x (t + 1) and carries the consistency value
// 0x100 + t, so every tic differs from the one before it.
FBytes TicPacket(int first, int count)
{
	// A count of 3 or more is sent as 3 plus a further byte with the rest: four tics from tic 3
	// start with 3, 3, 1, while two tics from 0 start with 2, 0.
	FBytes bytes = {uint8_t(count < 3 ? count : 3), uint8_t(first)};
	if (count >= 3)
		bytes.push_back(uint8_t(count - 3));
	for (int tic = first; tic < first + count; ++tic)
	{
		const int forward = 100 * (tic + 1);
		// Six bytes a tic, high bytes first: the consistency value, the command id, a mask whose
		// 0x08 announces the forward speed, and that speed. Tic 2 moves by 300, sent as 0x01,
		// 0x2c.
		bytes.insert(bytes.end(), {0x01, uint8_t(tic), NCMD_USERCMD, 0x08, uint8_t(forward >> 8), uint8_t(forward)});
	}
	return bytes;
}

// Copies all the bytes but sends the given length, so a test can claim a byte more or less than
// the packet holds. Sending to node 0 puts it into the loop-back slot.
void Deliver(const FBytes &bytes, size_t length)
{
	memcpy(NetBlock.Bytes, bytes.data(), bytes.size());
	D_SendPacket(0, int(length));
}

void Deliver(const FBytes &bytes) { Deliver(bytes, bytes.size()); }

class NetLoop : public ::testing::Test
{
protected:
	FFakeClock Clock;
	// The exchange keeps its clocks from test to test: time never runs back.
	static inline int Now = 0;

	FScopedState State;

	void SetTics(int tics)
	{
		Now = tics;
		// Rounded up, as a time rounded down would still lie in the tic before: at 35 tics a
		// second tic 1 starts at 28.57 ms, so 28 ms is too early and 29 is right. The 64-bit
		// product keeps large tic numbers from overflowing.
		Clock.Set(uint32_t((int64_t(tics) * 1000 + TICRATE - 1) / TICRATE));
	}
	void AdvanceTics(int tics) { SetTics(Now + tics); }

	void SetUp() override
	{
		Net.ClearTables();
		State.Hold(I_GetTimeTics, I_GetTimeTicsSDL).Keep(I_WaitForTicTime).Hold(Net.TicRepeatFactor, 1);
		State.Hold(NetBlock.Nodes, int16_t(1)).Hold(Game.GameState, GS_FullConsole).Hold(Game.PendingAction, GA_Nothing);
		NetBlock.ExtraTicFlag = 0;
		AdvanceTics(1000);
		// Both clocks of the exchange start at the fake time, with nothing built.
		NetUpdate();
		TryRunTics();
		// Drops the tics that the two calls above built and ran; the clocks keep their time, so a
		// test counts from 0 with no time owed.
		Net.ClearTables();
	}

	void TearDown() override
	{
		Net.ClearTables();
	}
};

} // namespace

TEST_F(NetLoop, BuildsAtMostSeventeenTicNumbersAheadAndEveryTicComesBack)
{
	for (int factor : {1, 3})
	{
		SCOPED_TRACE(factor);
		Net.TicRepeatFactor = factor;
		Net.ClearTables();
		// Whatever the builder leaves in the ring must come back unchanged.
		for (int i = 0; i < LocalTicRingSize; ++i)
			Net.LocalTicCmds[i].UserCmd = FUserCmd{uint8_t(i & 0x3f), int16_t(i * 3), int16_t(-i), 0, int16_t(i * 256), 0, 0};

		// 100 tics of time are more than the 51 that a factor of 3 can build, so the limit stops
		// the building and not the clock.
		AdvanceTics(100);
		NetUpdate();
		EXPECT_EQ(Net.BuildTicCount, 17 * factor);
		EXPECT_EQ(Net.NodeNextTic[0], 17);

		// Moves the game on by hand: with a factor of 3 it stands at tic 15, which is number 5, so
		// building may go on to number 22, or tic 66.
		Net.GameTicCount = 5 * factor;
		AdvanceTics(100);
		NetUpdate();
		EXPECT_EQ(Net.BuildTicCount, 22 * factor);
		EXPECT_EQ(Net.NodeNextTic[0], 22);

		for (int tic = 0; tic < Net.NodeNextTic[0]; ++tic)
		{
			SCOPED_TRACE(tic);
			// Under a factor of 3 number t stands for the group that starts at local tic 3t. The
			// local index is not wrapped, so the ring must hold at least 64 entries.
			EXPECT_EQ(Net.ReceivedTicCmds[0][tic % TicRingSize].UserCmd, Net.LocalTicCmds[tic * factor].UserCmd);
		}
	}
}

TEST_F(NetLoop, DupGroupsCarryEveryButtonAndTheMeanMovement)
{
	Net.TicRepeatFactor = 3;
	struct FGroup
	{
		const char *Name;
		FUserCmd Built[3];
		uint8_t FirstButtons;
		int16_t Forward, Yaw, Side;
	};
	// Movement is the sum divided by 3, cut towards zero: forward (100 + 200 + 301) / 3 gives 200,
	// yaw 29 / 3 gives 9, and -2 / 3 gives 0. Buttons are joined: 0x02 and 0x20 give 0x22.
	const FGroup groups[] = {
		{"button in the second tic", {{0, 0, 10, 0, 100, -7, 0}, {0x01, 0, 20, 0, 200, -8, 0}, {0, 0, -1, 0, 301, 0, 0}},
			0x01, 200, 9, -5},
		{"button in the last tic", {{0x02, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}, {0x20, 0, 0, 0, -2, 0, 0}},
			0x22, 0, 0, 0},
	};
	for (const FGroup &group : groups)
	{
		SCOPED_TRACE(group.Name);
		const int start = Net.BuildTicCount;
		for (const FUserCmd &cmd : group.Built)
		{
			Net.LocalTicCmds[Net.BuildTicCount % LocalTicRingSize].UserCmd = cmd;
			// Counted before D_CloseLocalTic, so the third call of a group finds all three tics
			// built.
			++Net.BuildTicCount;
			D_CloseLocalTic();
		}
		EXPECT_EQ(Net.LocalTicCmds[start].UserCmd.ButtonBits, group.FirstButtons);
		for (int tic = start; tic < start + 3; ++tic)
		{
			EXPECT_EQ(Net.LocalTicCmds[tic].UserCmd.ForwardSpeed, group.Forward);
			EXPECT_EQ(Net.LocalTicCmds[tic].UserCmd.YawDelta, group.Yaw);
			EXPECT_EQ(Net.LocalTicCmds[tic].UserCmd.SideSpeed, group.Side);
		}
	}
}

TEST_F(NetLoop, OnlyPacketsOfExactlyTheImpliedLengthAreTaken)
{
	const FBytes good = TicPacket(0, 2);
	struct FCase
	{
		const char *Name;
		FBytes Bytes;
		size_t Length;
		bool Taken;
	};
	// Two tics need at least 2 + 2 x 3 = 8 bytes, as each has a two-byte consistency value and a
	// command id; five are refused. A bare header is complete when it carries no tics or has 0x80
	// set.
	const FCase cases[] = {
		{"exact", good, good.size(), true},
		{"one byte short", good, good.size() - 1, false},
		{"one byte long", good, good.size() + 1, false},
		{"fewer than three bytes per tic", {0x02, 0x00, 0x01, 0x00, NCMD_EMPTYUSERCMD}, 5, false},
		{"header cut off", {0x03}, 1, false},
		{"no tics", {0x00, 0x00}, 2, true},
		{"exit", {0x80, 0x00}, 2, true},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		Deliver(c.Bytes, c.Length);
		EXPECT_EQ(D_ReceivePacket(), c.Taken);
		EXPECT_EQ(NetBlock.PeerNode, c.Taken ? 0 : -1);
		// The slot holds one packet only once.
		EXPECT_FALSE(D_ReceivePacket());
	}
	// D_ReceivePacket checks a packet but stores none of its tics; that happens in NetUpdate.
	EXPECT_EQ(Net.NodeNextTic[0], 0);
}

TEST_F(NetLoop, ReceivedTicsFollowTheNodesNextTic)
{
	struct FStep
	{
		const char *Name;
		int First, Count;
		int NextTic;
		bool WantsResend;
	};
	// Each step builds on the one before. Tics 1 and 2 after 0 and 1 add just tic 2. Tic 5 while 3
	// is due is not counted and asks for a resend, which an old tic does not cancel but tics 3 to
	// 6 do.
	const FStep steps[] = {
		{"the first two", 0, 2, 2, false},
		{"a repeat", 0, 2, 2, false},
		{"overlapping", 1, 2, 3, false},
		{"after a gap", 5, 1, 3, true},
		{"out of order", 0, 1, 3, true},
		{"the missing ones", 3, 4, 7, false},
	};
	for (const FStep &step : steps)
	{
		SCOPED_TRACE(step.Name);
		Deliver(TicPacket(step.First, step.Count));
		NetUpdate();
		EXPECT_EQ(Net.NodeNextTic[0], step.NextTic);
		EXPECT_EQ(Net.NodeWantsResend[0], step.WantsResend);
	}
	for (int tic = 0; tic < 7; ++tic)
	{
		SCOPED_TRACE(tic);
		EXPECT_EQ(Net.ReceivedTicCmds[0][tic].UserCmd.ForwardSpeed, 100 * (tic + 1));
		EXPECT_EQ(Net.ReceivedTicCmds[0][tic].Consistency, 0x100 + tic);
	}
}

TEST_F(NetLoop, TicDataDecodesAgainstThePreviousTicAndKeepsItsNetCommands)
{
	// Tic 36 falls into slot 0 of the ring, so its predecessor, tic 35, is in the last slot.
	Net.ReceivedTicCmds[2][TicRingSize - 1].UserCmd = FUserCmd{0x04, 7, 8, 9, 10, 11, 12};
	const FBytes stream = {
		0xab, 0xcd, NCMD_PAUSE, NCMD_EMPTYUSERCMD,  // tic 36: a copy of tic 35
		0x00, 0x01, NCMD_USERCMD, 0x21, 0x05, 0x00, 0x40,  // tic 37: buttons and up changed
		0x00, 0x02, NCMD_EMPTYUSERCMD,  // tic 0: nothing to copy from
	};
	// One reader serves all three calls, so each must use up exactly its own bytes, 4, 7 and 3, or
	// the next would start at the wrong place.
	FByteReader reader(stream.data(), stream.size());

	D_ReadTicData(reader, 2, 36);
	EXPECT_EQ(Net.ReceivedTicCmds[2][0].UserCmd, (FUserCmd{0x04, 7, 8, 9, 10, 11, 12}));
	EXPECT_EQ(Net.ReceivedTicCmds[2][0].Consistency, 0xabcd);
	uint32_t length = 0;
	const uint8_t *netCmds = ReceivedNetCmds[2][0].Read(&length);
	EXPECT_EQ(length, 1u);
	if (length == 1)
	{
		EXPECT_EQ(netCmds[0], NCMD_PAUSE);
	}

	D_ReadTicData(reader, 2, 37);
	EXPECT_EQ(Net.ReceivedTicCmds[2][1].UserCmd, (FUserCmd{0x05, 7, 8, 9, 10, 11, 0x40}));

	D_ReadTicData(reader, 2, 0);
	// The last slot still holds the command set above, so zeros here show that tic 0 does not take
	// it for a predecessor.
	EXPECT_EQ(Net.ReceivedTicCmds[2][0].UserCmd, (FUserCmd{}));
	EXPECT_EQ(Net.ReceivedTicCmds[2][0].Consistency, 0x0002);
	EXPECT_EQ(reader.Remaining(), 0u);
}

TEST_F(NetLoop, TicBytesExpandToTheNearestWindowOfTheReference)
{
	struct FCase
	{
		int Reference;
		uint8_t Value;
		int Expanded;
	};
	// A number up to 64 away from the reference stays in the reference's block of 256; beyond that
	// it moves one block. From 256, byte 64 gives 320, but 65 gives 65 instead of 321. From 321,
	// byte 0 gives 512, since 256 would be 65 behind.
	const FCase cases[] = {
		{300, 10, 266}, {300, 50, 306}, {259, 250, 250}, {256, 64, 320}, {256, 65, 65}, {320, 0, 256},
		{321, 0, 512}, {0, 0, 0},
	};
	for (const FCase &c : cases)
		EXPECT_EQ(D_ExpandTicByte(c.Value, c.Reference), c.Expanded) << c.Reference << " " << int(c.Value);
}

TEST_F(NetLoop, PacketsForOtherNodes)
{
	EXPECT_THROW(D_SendPacket(1, 2), CRecoverableError);
	Game.DemoPlayback = true;
	EXPECT_NO_THROW(D_SendPacket(1, 2));
	Game.DemoPlayback = false;
	// The packet for node 1, dropped during demo playback, must not turn up in the loop-back slot.
	EXPECT_FALSE(D_ReceivePacket());
}

TEST_F(NetLoop, ClearingTheTablesStartsTheExchangeAgain)
{
	AdvanceTics(5);
	NetUpdate();
	memset(Net.LocalTicCmds, 0x11, sizeof(Net.LocalTicCmds));
	memset(Net.ReceivedTicCmds, 0x22, sizeof(Net.ReceivedTicCmds));
	memset(Net.ConsistencyValues, 0x33, sizeof(Net.ConsistencyValues));
	Net.NodeInGame[3] = true;
	Net.NodeNextTic[3] = 9;
	Net.NodeWantsResend[3] = true;
	Net.NodeSendFrom[3] = 4;
	Net.GameTicCount = 3;
	// Left waiting on purpose: clearing must also empty the slot, as the last check shows.
	Deliver(TicPacket(0, 1));

	Net.ClearTables();

	EXPECT_EQ(Net.BuildTicCount, 0);
	EXPECT_EQ(Net.GameTicCount, 0);
	const auto allZero = [](const void *bytes, size_t size) {
		const uint8_t *p = static_cast<const uint8_t *>(bytes);
		for (size_t i = 0; i < size; ++i)
		{
			if (p[i] != 0)
				return false;
		}
		return true;
	};
	EXPECT_TRUE(allZero(Net.LocalTicCmds, sizeof(Net.LocalTicCmds)));
	EXPECT_TRUE(allZero(Net.ReceivedTicCmds, sizeof(Net.ReceivedTicCmds)));
	EXPECT_TRUE(allZero(Net.ConsistencyValues, sizeof(Net.ConsistencyValues)));
	for (int node = 0; node < MAXNETNODES; ++node)
	{
		// Node 0 stays in the game after clearing, because the machine exchanges packets with
		// itself.
		EXPECT_EQ(Net.NodeInGame[node], node == 0);
		EXPECT_EQ(Net.NodeNextTic[node], 0);
		EXPECT_FALSE(Net.NodeWantsResend[node]);
		EXPECT_EQ(Net.NodeSendFrom[node], 0);
	}
	EXPECT_FALSE(D_ReceivePacket());
}

TEST_F(NetLoop, EachFrameRunsTheTicsThatTimeAndCommandsAllow)
{
	struct FFrame
	{
		const char *Name;
		int Elapsed;
		int GameTics;
	};
	// Frames add up. The stall starts at tic 6, so 17 commands take it to 23 and not 46, and the
	// next frame does not catch up.
	const FFrame frames[] = {
		{"five tics", 5, 5},
		{"no time", 0, 5},
		{"one tic", 1, 6},
		// Only 17 commands are built ahead; the rest of the time is lost.
		{"a long stall", 40, 23},
		{"then one tic a tic", 1, 24},
	};
	for (const FFrame &frame : frames)
	{
		SCOPED_TRACE(frame.Name);
		AdvanceTics(frame.Elapsed);
		TryRunTics();
		EXPECT_EQ(Net.GameTicCount, frame.GameTics);
		EXPECT_LE(Net.GameTicCount, Net.BuildTicCount);
	}
}

TEST_F(NetLoop, LateCommandsDoNotStopTheFrame)
{
	// Static, so that the lambdas can use it without a capture and still convert to plain function
	// pointers.
	static int TicsRead;
	TicsRead = Now;
	// Time moves on with each reading, so a wait for the missing commands can run out.
	I_GetTimeTics = [](bool) { return ++TicsRead; };
	// Another node in the game that never sends.
	Net.NodeInGame[1] = true;
	I_WaitForTicTime = [](int tics) { return TicsRead = tics + 1; };
	cl_capfps = true;
	TryRunTics();
	cl_capfps = false;
	EXPECT_EQ(Net.GameTicCount, 0);

	// The game now stands at tic 5 while node 1 has delivered only tics 0 and 1, a state that must
	// raise an error.
	Net.GameTicCount = 5;
	Net.NodeNextTic[1] = 2;
	EXPECT_THROW(TryRunTics(), CRecoverableError);
}

TEST_F(NetLoop, DebugFileLogsEveryPacket)
{
	FILE *saved = NetDebugFile;
	NetDebugFile = tmpfile();
	ASSERT_NE(NetDebugFile, nullptr);
	const FBytes packet = {0x02, 0x00, 0x12, 0x34, NCMD_USERCMD, 0x09, 0x01, 0x19, 0x00, 0x56, 0x78, NCMD_EMPTYUSERCMD};
	Deliver(packet);
	NetUpdate();
	// One byte short: the send is still logged, but the receiver reports a bad length instead of
	// the packet.
	Deliver(packet, packet.size() - 1);
	NetUpdate();

	std::string text(4096, '\0');
	rewind(NetDebugFile);
	text.resize(fread(text.data(), 1, text.size(), NetDebugFile));
	fclose(NetDebugFile);
	// Put back before the comparison, so the global no longer points to the closed file.
	NetDebugFile = saved;

	EXPECT_EQ(text,
		"0/0 send 0 = (0 + 2, R -1) [ 12]  2  0|12 34  1  9  1 19  0 56 78  2 [[ 0 ]]\n"
		"0/0  get 0 = (0 + 2, R -1) [ 12]  2  0|12 34  1  9  1 19  0 56 78  2 <<   0>>\n"
		"0/0 send 0 = (0 + 2, R -1) [ 11]  2  0|12 34  1  9  1 19  0 56 78 [[ 2 ]]\n"
		"---bad packet length 11 (calculated -1)\n");
}
