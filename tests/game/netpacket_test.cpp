// Game packets between machines: the header forms and the exact-length walk,
// the checks that keep a node from speaking for others, tic numbers carried
// in one byte, out-of-order packets, gaps and resend requests, exit and
// set-up packets, and the writer's bound on a packet's size. A fake network
// driver hands the exchange literal datagrams and keeps what it sends.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <deque>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "game/d_net.h"
#include "game/d_netcmd.h"
#include "game/d_netgame.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/i_net.h"
#include "platform/i_system.h"
#include "play/actors/p_player.h"
#include "tests/support/capture.h"
#include "tests/support/scopedstate.h"

namespace
{

using FBytes = std::vector<uint8_t>;

struct FDatagram
{
	int Node;
	FBytes Bytes;
	int Length = -1; // the length the driver reports; -1 the bytes' own
};

std::deque<FDatagram> Incoming;
std::vector<FDatagram> Outgoing;

void FakeDriver()
{
	if (NetBlock.Request == 1)
	{
		Outgoing.push_back({NetBlock.PeerNode, FBytes(NetBlock.Bytes, NetBlock.Bytes + NetBlock.Length)});
		return;
	}
	if (Incoming.empty())
	{
		NetBlock.PeerNode = -1;
		return;
	}
	const FDatagram datagram = Incoming.front();
	Incoming.pop_front();
	const size_t size = std::min(datagram.Bytes.size(), sizeof(NetBlock.Bytes));
	if (size > 0)
		memcpy(NetBlock.Bytes, datagram.Bytes.data(), size);
	NetBlock.PeerNode = int16_t(datagram.Node);
	NetBlock.Length = int16_t(datagram.Length >= 0 ? datagram.Length : int(size));
}

int Now = 1000;
int FakeTime(bool) { return Now; }

// One tic: its consistency value and a user command moving forward.
FBytes Tic(int consistency, int forward = 0x100)
{
	return {uint8_t(consistency >> 8), uint8_t(consistency), 0x01, 0x08, uint8_t(forward >> 8), uint8_t(forward)};
}

FBytes operator+(FBytes a, const FBytes &b)
{
	a.insert(a.end(), b.begin(), b.end());
	return a;
}

const FDatagram *LastSentTo(int node)
{
	for (auto it = Outgoing.rbegin(); it != Outgoing.rend(); ++it)
	{
		if (it->Node == node)
			return &*it;
	}
	return nullptr;
}

// This machine is player 1 on node 0; the arbitrator, player 0, is node 1,
// and runs the bot player 3; player 2 is node 2.
class NetPacket : public ::testing::Test
{
protected:
	FScopedState State;

	void SetUp() override
	{
		State.Hold(I_GetTimeTics, FakeTime).Hold(D_NetDriverCommand, FakeDriver);
		State.Hold(Game.GameState, GS_FullConsole).Keep(NetBlock.Nodes);
		Net.TicRepeatFactor = 1;
		NetBlock.ExtraTicFlag = 0;
		// The layer's clock starts at the fake time with nothing built.
		Now += 1000;
		NetUpdate();
		StartGame(0);
	}

	void TearDown() override
	{
		Net.ClearTables();
		for (int p = 0; p < MAXPLAYERS; ++p)
		{
			G_Players[p] = {};
			G_PlayerInGame[p] = 0;
		}
		Incoming.clear();
		Outgoing.clear();
		Game.NetworkGame = false;
		Game.MultiplayerGame = false;
		Net.NetworkMode = NET_PeerToPeer;
		Net.ArbitratorPlayer = 0;
		Game.ConsolePlayerNumber = 0;
		Net.TicRepeatFactor = 0;
	}

	static void StartGame(int mode)
	{
		Net.ClearTables();
		Incoming.clear();
		Outgoing.clear();
		Game.NetworkGame = true;
		Game.MultiplayerGame = true;
		Net.NetworkMode = ENetworkMode(mode);
		NetBlock.Nodes = 3;
		Game.ConsolePlayerNumber = 1;
		Net.ArbitratorPlayer = 0;
		for (int p = 0; p < MAXPLAYERS; ++p)
		{
			G_Players[p] = {};
			G_PlayerInGame[p] = p < 3;
			snprintf(G_Players[p].playerInfo.Name, sizeof(G_Players[p].playerInfo.Name), "P%d", p);
		}
		// Bots belong to peer-to-peer games.
		G_PlayerInGame[3] = mode == 0;
		G_Players[3].botDriven = 1;
		const int playerOfNode[] = {1, 0, 2};
		for (int node = 0; node < 3; ++node)
		{
			Net.NodeInGame[node] = true;
			Net.PlayerOfNode[node] = playerOfNode[node];
			Net.NodeOfPlayer[playerOfNode[node]] = node;
		}
		Net.NodeOfPlayer[3] = 1;
	}

	// Hands the packet to the exchange as a datagram from the node.
	static void Receive(int node, const FBytes &bytes)
	{
		Incoming.push_back({node, bytes});
		NetUpdate();
	}
};

TEST_F(NetPacket, OnlyPacketsOfTheLengthTheirHeaderImpliesAreTaken)
{
	struct FCase
	{
		const char *Name;
		int Mode, Node;
		FBytes Bytes;
		int Length;
		bool Taken;
	};
	const FBytes t = Tic(0x0101);
	const FCase cases[] = {
		{"no tics", 0, 2, {0x00, 0x00}, -1, true},
		{"one tic", 0, 2, FBytes{0x01, 0x00} + t, -1, true},
		{"two tics", 0, 2, FBytes{0x02, 0x00} + t + t, -1, true},
		{"three tics", 0, 2, FBytes{0x03, 0x00, 0x00} + t + t + t, -1, true},
		{"five tics", 0, 2, FBytes{0x03, 0x00, 0x02} + t + t + t + t + t, -1, true},
		{"resend request", 0, 2, FBytes{0x41, 0x00, 0x05} + t, -1, true},
		{"quitters", 0, 1, FBytes{0x09, 0x00, 0x01, 0x02} + t, -1, true},
		{"several players", 0, 1, FBytes{0x11, 0x00, 0x02, 0x03} + t + t, -1, true},
		{"net command and empty user command", 0, 2, {0x01, 0x00, 0x00, 0x01, NCMD_PAUSE, NCMD_EMPTYUSERCMD}, -1,
		 true},
		{"arbitrator's tic byte", 1, 1, FBytes{0x01, 0x00, 0x00} + t, -1, true},
		{"tic byte from a non-arbitrator", 1, 2, FBytes{0x01, 0x00, 0x00} + t, -1, false},
		{"one byte short", 0, 2, FBytes{0x01, 0x00} + FBytes(t.begin(), t.end() - 1), -1, false},
		{"one byte over", 0, 2, FBytes{0x01, 0x00} + t + FBytes{0x00}, -1, false},
		{"header cut short", 0, 2, {0x03, 0x00}, -1, false},
		{"unknown net command", 0, 2, {0x01, 0x00, 0x00, 0x01, 0x03, NCMD_EMPTYUSERCMD}, -1, false},
		{"string without its end", 0, 2, {0x01, 0x00, 0x00, 0x01, NCMD_SAY, 0x00, 'h', 'i'}, -1, false},
		{"packed command past the end", 0, 2, {0x01, 0x00, 0x00, 0x01, 0x01, 0xff, 0x00}, -1, false},
		{"nine quitters", 0, 1, FBytes{0x08, 0x00, 0x09, 0, 1, 2, 3, 4, 5, 6, 7, 0}, -1, false},
		{"no players", 0, 1, {0x10, 0x00, 0x00}, -1, false},
		{"over 1400 bytes", 0, 2, FBytes{0x01, 0x00} + t, 1401, false},
		{"empty datagram", 0, 2, {}, 0, false},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		StartGame(c.Mode);
		Incoming.push_back({c.Node, c.Bytes, c.Length});
		EXPECT_EQ(D_ReceivePacket(), c.Taken);
		EXPECT_EQ(NetBlock.PeerNode, c.Taken ? c.Node : -1);
		EXPECT_TRUE(Incoming.empty());
	}
}

TEST_F(NetPacket, OnlyTheArbitratorSpeaksForOtherPlayers)
{
	struct FCase
	{
		const char *Name;
		int Mode, Node;
		FBytes Bytes;
		bool Taken;
		bool Player2Gone;
	};
	const FBytes t = Tic(0x0101);
	const FCase cases[] = {
		{"a player's own tics", 0, 2, FBytes{0x01, 0x00} + t, true, false},
		{"a player speaking for another", 0, 2, FBytes{0x11, 0x00, 0x02, 0x03} + t + t, false, false},
		{"the arbitrator's bot", 0, 1, FBytes{0x11, 0x00, 0x02, 0x03} + t + t, true, false},
		{"a player through a peer", 0, 1, FBytes{0x11, 0x00, 0x02, 0x02} + t + t, false, false},
		{"a player through the packet server", 1, 1, FBytes{0x11, 0x00, 0x00, 0x02, 0x02} + t + t, true, false},
		{"the receiver through the packet server", 1, 1, FBytes{0x11, 0x00, 0x00, 0x02, 0x01} + t + t, false,
		 false},
		{"a player not in the game", 1, 1, FBytes{0x11, 0x00, 0x00, 0x02, 0x05} + t + t, false, false},
		{"a player twice", 1, 1, FBytes{0x11, 0x00, 0x00, 0x03, 0x02, 0x02} + t + t + t, false, false},
		{"the sender listed again", 1, 1, FBytes{0x11, 0x00, 0x00, 0x02, 0x00} + t + t, false, false},
		{"quitter from the packet server", 1, 1, FBytes{0x09, 0x00, 0x00, 0x01, 0x02} + t, true, true},
		{"quitter from a player", 1, 2, FBytes{0x09, 0x00, 0x01, 0x00} + t, false, false},
		{"quitter from a peer arbitrator", 0, 1, FBytes{0x09, 0x00, 0x01, 0x02} + t, false, false},
		{"the receiver as a quitter", 1, 1, FBytes{0x09, 0x00, 0x00, 0x01, 0x01} + t, false, false},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		StartGame(c.Mode);
		const int sender = Net.PlayerOfNode[c.Node];
		Receive(c.Node, c.Bytes);
		EXPECT_EQ(Net.NodeNextTic[c.Node], c.Taken ? 1 : 0);
		EXPECT_EQ(Net.ReceivedTicCmds[sender][0].Consistency, c.Taken ? 0x0101 : 0);
		EXPECT_EQ(G_PlayerInGame[2] == 0, c.Player2Gone);
		EXPECT_TRUE(G_PlayerInGame[0]);
	}

	// Relayed players' nodes move on with the packet; a relayed bot's tics
	// are stored under the bot.
	StartGame(1);
	Receive(1, FBytes{0x11, 0x00, 0x00, 0x02, 0x02} + t + Tic(0x0202));
	EXPECT_EQ(Net.NodeNextTic[2], 1);
	EXPECT_EQ(Net.ReceivedTicCmds[2][0].Consistency, 0x0202);
	StartGame(0);
	Receive(1, FBytes{0x11, 0x00, 0x02, 0x03} + t + Tic(0x0303));
	EXPECT_EQ(Net.ReceivedTicCmds[3][0].Consistency, 0x0303);
}

TEST_F(NetPacket, TicBytesExpandAroundTheBuildCount)
{
	struct FCase
	{
		int Built, Known;
		uint8_t Byte;
	};
	// The plain case, then the low byte wrapping up and down.
	const FCase cases[] = {{300, 266, 10}, {250, 261, 5}, {260, 250, 250}};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Built);
		StartGame(0);
		Net.BuildTicCount = c.Built;
		Net.NodeNextTic[2] = c.Known;
		Receive(2, FBytes{0x01, c.Byte} + Tic(0x0404));
		EXPECT_EQ(Net.NodeNextTic[2], c.Known + 1);
		EXPECT_EQ(Net.ReceivedTicCmds[2][c.Known % TicRingSize].Consistency, 0x0404);
	}
}

TEST_F(NetPacket, StaleTicsAreIgnoredAndAGapAsksForAResend)
{
	Net.BuildTicCount = 10;
	Net.NodeNextTic[2] = 5;
	Receive(2, FBytes{0x01, 0x03} + Tic(0x0505));
	EXPECT_EQ(Net.NodeNextTic[2], 5);
	EXPECT_EQ(Net.ReceivedTicCmds[2][3].Consistency, 0);
	EXPECT_FALSE(Net.NodeWantsResend[2]);

	Receive(2, FBytes{0x01, 0x07} + Tic(0x0707));
	EXPECT_EQ(Net.NodeNextTic[2], 5);
	EXPECT_TRUE(Net.NodeWantsResend[2]);
	EXPECT_EQ(Net.ReceivedTicCmds[2][7].Consistency, 0);

	// The next packet to that node asks for the first missing tic.
	++Now;
	NetUpdate();
	const FDatagram *request = LastSentTo(2);
	ASSERT_NE(request, nullptr);
	ASSERT_GE(request->Bytes.size(), 3u);
	EXPECT_EQ(request->Bytes[0] & 0x40, 0x40);
	EXPECT_EQ(request->Bytes[2], 5);

	Receive(2, FBytes{0x02, 0x05} + Tic(0x0505) + Tic(0x0606));
	EXPECT_EQ(Net.NodeNextTic[2], 7);
	EXPECT_FALSE(Net.NodeWantsResend[2]);
	EXPECT_EQ(Net.ReceivedTicCmds[2][6].Consistency, 0x0606);
}

TEST_F(NetPacket, ResendRequestsAreHeldAndBoundedToTheRing)
{
	Net.BuildTicCount = 100;
	Net.NodeNextTic[2] = 95;
	auto request = [](uint8_t from) {
		Net.NodeSendFrom[2] = 0;
		Receive(2, {0x40, 95, from});
		return Net.NodeSendFrom[2];
	};
	// Too old for the rings, then a byte that expands below zero: refused
	// without starting the hold.
	EXPECT_EQ(request(40), 0);
	EXPECT_EQ(request(200), 0);
	EXPECT_EQ(request(64), 64);
	for (int i = 0; i < 10; ++i)
		EXPECT_EQ(request(90), 0) << i;
	EXPECT_EQ(request(91), 91);
}

TEST_F(NetPacket, ExitAndSetUpPackets)
{
	// Only the arbitrator tells a late node that the set-up is over.
	Receive(2, {0x20, 0x00});
	EXPECT_EQ(LastSentTo(2), nullptr);
	Net.ArbitratorPlayer = 1;
	Receive(2, {0x20, 0x00});
	const FDatagram *answer = LastSentTo(2);
	ASSERT_NE(answer, nullptr);
	EXPECT_EQ(answer->Bytes, FBytes{0x23});

	// A player leaving a packet-server game waits for the arbitrator to
	// announce it.
	StartGame(1);
	Receive(2, {0x80, 0x00});
	EXPECT_TRUE(Net.NodeJustLeft[2]);
	EXPECT_FALSE(Net.NodeInGame[2]);
	EXPECT_FALSE(G_PlayerInGame[2]);

	// The packet-server arbitrator leaves with the send points of players 1
	// and 2; this machine takes over.
	struct FCase
	{
		const char *Name;
		FBytes Bytes;
		int SendFrom;
	};
	const FCase cases[] = {
		{"both points", {0x80, 0x00, 0, 0, 0, 45, 0, 0, 0, 48}, 48},
		{"a point too far ahead", {0x80, 0x00, 0, 0, 0, 45, 0, 0, 0, 100}, 7},
		{"a point far behind", {0x80, 0x00, 0, 0, 0, 45, 0xff, 0xff, 0xff, 0xff}, 7},
		{"one point short", {0x80, 0x00, 0, 0, 0, 45, 0, 0, 0}, 7},
		{"no points", {0x80, 0x00}, 7},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		StartGame(1);
		Net.BuildTicCount = 50;
		Net.NodeSendFrom[2] = 7;
		Receive(1, c.Bytes);
		EXPECT_EQ(Net.NodeSendFrom[2], c.SendFrom);
		EXPECT_FALSE(Net.NodeInGame[1]);
		EXPECT_EQ(Net.ArbitratorPlayer, 1);
	}
}

TEST_F(NetPacket, OneTicsOwnCommandsFitEightPlayersInAPacket)
{
	// Chat lines of ten bytes each: fifteen fit under the cap, whole.
	auto closeTicOfChat = [](int lines) {
		D_BeginNetCmdTic();
		for (int i = 0; i < lines; ++i)
		{
			D_WriteNetCmdByte(NCMD_SAY);
			D_WriteNetCmdByte(0);
			D_WriteNetCmdString("0123456");
		}
		const int slot = (Net.BuildTicCount / Net.TicRepeatFactor) % TicRingSize;
		++Net.BuildTicCount;
		D_BeginNetCmdTic();
		size_t length = 0;
		D_GetNetCmdSlot(slot, &length);
		return length;
	};
	FOutputCapture out(1);
	EXPECT_EQ(closeTicOfChat(15), 150u);
	EXPECT_EQ(out.Finish(), "");
	FOutputCapture refused(1);
	EXPECT_EQ(closeTicOfChat(20), 150u);
	EXPECT_NE(refused.Finish(), "");
	Game.NetworkGame = false;
	EXPECT_EQ(closeTicOfChat(20), 200u);
}

TEST_F(NetPacket, ANodeBehindTheArbitratorBuildsOneTicMore)
{
	for (int node = 0; node < 3; ++node)
		Net.NodeNextTic[node] = 5;
	Net.GameTicCount = 4;
	Net.BuildTicCount = 5;
	TryRunTics();
	EXPECT_EQ(Net.GameTicCount, 5);
	EXPECT_EQ(Net.BuildTicCount, 6);

	// The arbitrator itself never adjusts.
	StartGame(0);
	Net.ArbitratorPlayer = 1;
	for (int node = 0; node < 3; ++node)
		Net.NodeNextTic[node] = 5;
	Net.GameTicCount = 4;
	Net.BuildTicCount = 5;
	TryRunTics();
	EXPECT_EQ(Net.BuildTicCount, 5);
}

TEST_F(NetPacket, TheArbitratorLeavingHandsItsRoleToTheLowestPlayer)
{
	// This machine is player 2 here; player 1 is a bot, which never takes
	// the role. Node 2 left earlier.
	Game.ConsolePlayerNumber = 2;
	G_Players[1].botDriven = 1;
	Net.NodeInGame[2] = false;
	deathmatch.SetValueImmediate(UCVarValue::FromInt(1), CVAR_Int);
	G_Players[0].fragScore = 3;
	FOutputCapture out(1);
	D_RemoveNetPlayer(1, 0);
	const std::string text = out.Finish();
	deathmatch.SetValueImmediate(UCVarValue::FromInt(0), CVAR_Int);
	EXPECT_EQ(text, "P0 left the game with 3 frags\nRemoved all bots\nP2 is the new arbitrator\n");
	EXPECT_EQ(Net.ArbitratorPlayer, 2);
	EXPECT_FALSE(Net.NodeInGame[1]);
	EXPECT_FALSE(G_PlayerInGame[0]);
	// No node above it is left, so the game shrinks to node 0.
	EXPECT_EQ(NetBlock.Nodes, 1);
}

struct FRingCopy
{
	FTicCmd Cmds[MAXPLAYERS][TicRingSize];
};

TEST_F(NetPacket, ABusyPacketServerSendsWholeTicsWithinTheDatagram)
{
	// The arbitrator of eight players, 36 tics ahead of node 1, every command
	// different from the one before it so that no packed item is small.
	StartGame(1);
	Game.ConsolePlayerNumber = 0;
	Net.ArbitratorPlayer = 0;
	NetBlock.Nodes = 8;
	for (int p = 0; p < MAXPLAYERS; ++p)
	{
		G_PlayerInGame[p] = 1;
		G_Players[p].botDriven = 0;
		Net.NodeOfPlayer[p] = p;
		Net.PlayerOfNode[p] = p;
		Net.NodeInGame[p] = true;
		Net.NodeNextTic[p] = TicRingSize;
		for (int tic = 0; tic < TicRingSize; ++tic)
		{
			FTicCmd &cmd = p == 0 ? Net.LocalTicCmds[tic] : Net.ReceivedTicCmds[p][tic];
			cmd.Consistency = uint16_t(p * 0x100 + tic);
			cmd.UserCmd.ButtonBits = uint8_t(tic + 1);
			cmd.UserCmd.PitchDelta = int16_t(1000 + tic * 7 + p);
			cmd.UserCmd.YawDelta = int16_t(-2000 - tic * 3 - p);
			cmd.UserCmd.RollDelta = int16_t(300 + tic);
			cmd.UserCmd.ForwardSpeed = int16_t(tic % 2 ? 6400 : -6400);
			cmd.UserCmd.SideSpeed = int16_t(tic % 2 ? -5000 : 5000);
			cmd.UserCmd.UpSpeed = int16_t(tic * 11 - p);
		}
	}
	Net.GameTicCount = TicRingSize - 1;
	Net.BuildTicCount = TicRingSize - 1;

	std::vector<FBytes> packets;
	for (int round = 0; round < 12 && Net.NodeSendFrom[1] < TicRingSize; ++round)
	{
		Outgoing.clear();
		++Now;
		NetUpdate();
		const FDatagram *packet = LastSentTo(1);
		ASSERT_NE(packet, nullptr);
		EXPECT_LE(packet->Bytes.size(), size_t(MaxNetPacketBytes));
		packets.push_back(packet->Bytes);
	}
	EXPECT_GT(packets.size(), 1u);
	EXPECT_EQ(Net.NodeSendFrom[1], TicRingSize);

	FRingCopy sent;
	for (int p = 0; p < MAXPLAYERS; ++p)
	{
		for (int tic = 0; tic < TicRingSize; ++tic)
			sent.Cmds[p][tic] = p == 0 ? Net.LocalTicCmds[tic] : Net.ReceivedTicCmds[p][tic];
	}

	// The same packets, received by player 1 of the same game.
	StartGame(1);
	NetBlock.Nodes = 8;
	for (int p = 0; p < MAXPLAYERS; ++p)
	{
		G_PlayerInGame[p] = 1;
		G_Players[p].botDriven = 0;
		Net.NodeOfPlayer[p] = p;
		Net.PlayerOfNode[p] = p;
		Net.NodeInGame[p] = true;
	}
	Net.PlayerOfNode[0] = 1;
	Net.PlayerOfNode[1] = 0;
	Net.NodeOfPlayer[1] = 0;
	Net.NodeOfPlayer[0] = 1;
	Net.BuildTicCount = TicRingSize;
	for (const FBytes &packet : packets)
		Receive(1, packet);
	for (int node = 1; node < MAXNETNODES; ++node)
		EXPECT_EQ(Net.NodeNextTic[node], TicRingSize) << node;
	for (int p = 0; p < MAXPLAYERS; ++p)
	{
		if (p == 1)
			continue;
		for (int tic = 0; tic < TicRingSize; ++tic)
		{
			SCOPED_TRACE(p * 100 + tic);
			EXPECT_EQ(Net.ReceivedTicCmds[p][tic].Consistency, sent.Cmds[p][tic].Consistency);
			EXPECT_EQ(Net.ReceivedTicCmds[p][tic].UserCmd, sent.Cmds[p][tic].UserCmd);
		}
	}
}

// The driver reports a datagram's real size, so one longer than the block is
// not taken as the packet its first 1400 bytes would make.
TEST(NetDriver, ReceiveKeepsTheLengthOfALongDatagram)
{
	const int receiver = socket(AF_INET, SOCK_DGRAM, 0);
	const int sender = socket(AF_INET, SOCK_DGRAM, 0);
	ASSERT_GE(receiver, 0);
	ASSERT_GE(sender, 0);
	sockaddr_in address = {};
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	ASSERT_EQ(bind(receiver, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
	socklen_t size = sizeof(address);
	ASSERT_EQ(getsockname(receiver, reinterpret_cast<sockaddr *>(&address), &size), 0);

	for (const size_t length : {size_t(20), size_t(MaxNetPacketBytes), size_t(1500)})
	{
		SCOPED_TRACE(length);
		const FBytes datagram(length, 0x02);
		ASSERT_EQ(sendto(sender, datagram.data(), length, 0, reinterpret_cast<sockaddr *>(&address), sizeof(address)),
			ssize_t(length));
		sockaddr_in from = {};
		EXPECT_EQ(I_ReceiveDatagram(receiver, from), long(length));
		EXPECT_EQ(NetBlock.Length, int(length));
	}
	close(sender);
	close(receiver);
}

} // namespace
