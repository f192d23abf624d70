// Network game set-up: the handshake handlers fed tables of messages through a
// fake transport, the set-up packets given as literal bytes, and the switches
// read at the driver's start.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "core/m_argv.h"
#include "core/m_random.h"
#include "game/d_net.h"
#include "game/d_netgame.h"
#include "game/d_startup.h"
#include "game/i_net.h"
#include "platform/i_error.h"
#include "play/actors/p_player.h"
#include "tests/support/capture.h"
#include "tests/support/scopedstate.h"

namespace
{

using FBytes = std::vector<uint8_t>;

// Messages wait here in the order they were queued; a handler takes them from the front through
// FakeReceive, while Sent keeps its answers in sending order.
std::deque<FHandshakeMessage> Incoming;
std::vector<FHandshakeMessage> Sent;

// An empty queue returns false, as a socket with nothing to read would, so a handler that reads
// until there is nothing left comes to an end.
bool FakeReceive(FHandshakeMessage &message, bool)
{
	if (Incoming.empty())
		return false;
	message = Incoming.front();
	Incoming.pop_front();
	return true;
}

void FakeSend(const FHandshakeMessage &message) { Sent.push_back(message); }

sockaddr_in Peer(int port)
{
	sockaddr_in address = {};
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	address.sin_port = htons(uint16_t(port));
	return address;
}

// All fake peers share the loopback address, so the port alone tells one sender from another. The
// bytes must fit in message.Bytes, since they are copied without a check.
void Queue(int port, const FBytes &bytes)
{
	FHandshakeMessage message = {};
	message.Address = Peer(port);
	memcpy(message.Bytes, bytes.data(), bytes.size());
	message.Length = int(bytes.size());
	Incoming.push_back(message);
}

FBytes BytesOf(const FHandshakeMessage &message) { return FBytes(message.Bytes, message.Bytes + message.Length); }

int PortOf(const FHandshakeMessage &message) { return ntohs(message.Address.sin_port); }

class NetSetup : public ::testing::Test
{
protected:
	// Some tests also call this by hand between table cases, to empty both queues and zero the
	// node tables without leaving the test.
	void SetUp() override
	{
		Incoming.clear();
		Sent.clear();
		State.Hold(I_HandshakeReceive, FakeReceive).Hold(I_HandshakeSend, FakeSend);
		memset(&NetBlock, 0, sizeof(NetBlock));
		memset(&Handshake, 0, sizeof(Handshake));
		memset(NetNodeAddress, 0, sizeof(NetNodeAddress));
		memset(G_PlayerInGame, 0, sizeof(G_PlayerInGame));
	}
	void TearDown() override
	{
		// Switches given through StartWith would otherwise still be set when the next test runs.
		ProgramArgs.ClearArgs();
	}

	// The host itself is node 0 and counts towards the wanted number, so Host(3) is full after two
	// joiners.
	void Host(int wanted)
	{
		Handshake.Hosting = true;
		Handshake.PlayersWanted = wanted;
		NetBlock.Nodes = 1;
	}

	// A joiner is its own node 0 and knows only the host, at node 1. Call it after SetUp, which
	// zeroes both the block and the addresses.
	void Joiner()
	{
		NetBlock.Nodes = 2;
		NetNodeAddress[1] = Peer(HostPort);
	}

	static constexpr int HostPort = 5029;
	FScopedState State;
};

TEST_F(NetSetup, HostGathersJoinersAndRenumbersAfterAnAbort)
{
	Host(3);
	// A message too short, one of another prefix, then the first connect and
	// a repeat of it.
	Queue(7001, {0x30});
	// Neither this message nor the one-byte one before it may add a node or draw an answer. The
	// two connects that follow add one node between them, yet each gets its own acknowledgement.
	Queue(7001, {0x31, 0x00});
	Queue(7001, {0x30, 0x00});
	Queue(7001, {0x30, 0x00});
	EXPECT_FALSE(I_HostCheckForConnects(nullptr));
	EXPECT_EQ(NetBlock.Nodes, 2);
	ASSERT_EQ(Sent.size(), 2u);
	for (const FHandshakeMessage &ack : Sent)
	{
		// The third byte is the number of players wanted and the fourth the number present, host
		// included: 3 wanted, 2 here.
		EXPECT_EQ(BytesOf(ack), (FBytes{0x30, 0x03, 3, 2}));
		EXPECT_EQ(PortOf(ack), 7001);
	}

	Sent.clear();
	Queue(7002, {0x30, 0x00});
	// The second joiner fills the game, and the new count goes to both joiners, not just to the
	// one that connected.
	EXPECT_TRUE(I_HostCheckForConnects(nullptr));
	ASSERT_EQ(Sent.size(), 2u);
	EXPECT_EQ(BytesOf(Sent[0]), (FBytes{0x30, 0x03, 3, 3}));
	EXPECT_EQ(PortOf(Sent[1]), 7002);

	// Full: a stranger is told so, a known joiner is ignored.
	Sent.clear();
	Queue(7003, {0x30, 0x00});
	Queue(7001, {0x30, 0x00});
	// The result is still true because the turned-away stranger changes nothing: three of three
	// are present.
	EXPECT_TRUE(I_HostCheckForConnects(nullptr));
	ASSERT_EQ(Sent.size(), 1u);
	EXPECT_EQ(BytesOf(Sent[0]), (FBytes{0x30, 0x04}));
	EXPECT_EQ(PortOf(Sent[0]), 7003);
	EXPECT_EQ(NetBlock.Nodes, 3);

	// The first joiner leaves: the second moves down to node 1.
	Sent.clear();
	Queue(7001, {0x30, 0x01});
	// Two of three remain, so the host is waiting again, and the joiner that stayed is told the
	// lower count.
	EXPECT_FALSE(I_HostCheckForConnects(nullptr));
	EXPECT_EQ(NetBlock.Nodes, 2);
	EXPECT_EQ(ntohs(NetNodeAddress[1].sin_port), 7002);
	ASSERT_EQ(Sent.size(), 1u);
	EXPECT_EQ(BytesOf(Sent[0]), (FBytes{0x30, 0x03, 3, 2}));
	EXPECT_EQ(PortOf(Sent[0]), 7002);
}

TEST_F(NetSetup, HostAllHereListsTheOtherJoinersUntilEachAcknowledges)
{
	Host(3);
	Queue(7001, {0x30, 0x00});
	Queue(7002, {0x30, 0x00});
	ASSERT_TRUE(I_HostCheckForConnects(nullptr));
	Sent.clear();

	// The same joiner acknowledges twice. Both are echoed, giving four messages with the two
	// tables, but AcknowledgedCount rises only to 1, so a repeat can't stand in for the other
	// joiner.
	Queue(7001, {0x30, 0x05});
	Queue(7001, {0x30, 0x05});
	EXPECT_FALSE(I_HostSendAllHere(nullptr));
	ASSERT_EQ(Sent.size(), 4u);
	// After the two id bytes come the number of records and the receiver's own player number. A
	// record is four address bytes, the port with its high byte first (7002 is 27, 90), the player
	// number and a zero. The host isn't listed, as a joiner already has its address.
	EXPECT_EQ(BytesOf(Sent[0]), (FBytes{0x30, 0x02, 1, 1, 127, 0, 0, 1, 7002 >> 8, 7002 & 0xFF, 2, 0}));
	EXPECT_EQ(BytesOf(Sent[1]), (FBytes{0x30, 0x02, 1, 2, 127, 0, 0, 1, 7001 >> 8, 7001 & 0xFF, 1, 0}));
	EXPECT_EQ(BytesOf(Sent[2]), (FBytes{0x30, 0x05}));  // each acknowledgement is echoed
	EXPECT_EQ(Handshake.AcknowledgedCount, 1);

	Sent.clear();
	Queue(7002, {0x30, 0x05});
	EXPECT_TRUE(I_HostSendAllHere(nullptr));
	// A joiner that has acknowledged still gets the message, but with a record count of 0.
	EXPECT_EQ(BytesOf(Sent[0]), (FBytes{0x30, 0x02, 0, 1}));  // node 1 already has its table
}

TEST_F(NetSetup, JoinerKeepsItsFirstAllHereAndAcknowledgesEveryOne)
{
	Joiner();
	Queue(9999, {0x30, 0x02, 1, 2, 10, 0, 0, 9, 0x1F, 0x40, 1, 0});  // not from the host
	Queue(HostPort, {0x30, 0x02, 1, 2, 10, 0, 0, 7, 0x1F, 0x41, 1, 0});
	Queue(HostPort, {0x30, 0x02, 1, 1, 10, 0, 0, 8, 0x1F, 0x42, 2, 0});
	EXPECT_FALSE(I_JoinWaitForGo(nullptr));
	EXPECT_EQ(NetBlock.LocalPlayer, 2);
	EXPECT_EQ(NetBlock.Nodes, 3);
	// The other joiner goes to node 2, after this machine at 0 and the host at 1.
	EXPECT_EQ(NetNodeAddress[2].sin_addr.s_addr, htonl(0x0A000007));
	EXPECT_EQ(ntohs(NetNodeAddress[2].sin_port), 0x1F41);
	EXPECT_EQ(NetNodePlayer[2], 1);
	ASSERT_EQ(Sent.size(), 2u);
	EXPECT_EQ(BytesOf(Sent[1]), (FBytes{0x30, 0x05}));

	Queue(HostPort, {0x30, 0x06});
	EXPECT_TRUE(I_JoinWaitForGo(nullptr));
}

TEST_F(NetSetup, JoinerIgnoresAllHereAndAcknowledgementsOutOfRange)
{
	// A full record is eight bytes, and the first case has only six of them. In the third, the
	// record names player 2, which is also the number given to the receiver. None of these may be
	// acknowledged, or the host would count this joiner as ready.
	const FBytes bad[] = {
		{0x30, 0x02, 1, 2, 10, 0, 0, 7, 0x1F, 0x41},              // records cut short
		{0x30, 0x02, 7, 2},                                         // more joiners than nodes
		{0x30, 0x02, 1, 2, 10, 0, 0, 7, 0x1F, 0x41, 2, 0},          // a player twice
		{0x30, 0x02, 0, 0},                                         // the arbitrator's number
		{0x30, 0x02, 0, 8},                                         // no such player
		{0x30, 0x02},
	};
	for (const FBytes &bytes : bad)
	{
		SetUp();
		Joiner();
		Queue(HostPort, bytes);
		EXPECT_FALSE(I_JoinWaitForGo(nullptr));
		EXPECT_EQ(NetBlock.Nodes, 2) << int(bytes.size());
		EXPECT_TRUE(Sent.empty()) << int(bytes.size());
	}

	for (uint8_t wanted : {uint8_t(1), uint8_t(9)})
	{
		SetUp();
		Joiner();
		Queue(HostPort, {0x30, 0x03, wanted, 2});
		EXPECT_FALSE(I_JoinContactHost(nullptr)) << int(wanted);
	}
	// There is no SetUp before this one, so a refused acknowledgement must leave the joiner able
	// to accept a good one.
	Queue(HostPort, {0x30, 0x03, 2, 2});
	EXPECT_TRUE(I_JoinContactHost(nullptr));
}

// ---- Set-up packets ----------------------------------------------------------

class NetSetupPackets : public NetSetup
{
protected:
	void SetUp() override
	{
		NetSetup::SetUp();
		State.Keep(Game.ConsolePlayerNumber);
		// A marker name: if a refused packet wrote to the player, it would no longer read
		// "Before".
		strcpy(G_Players[1].playerInfo.Name, "Before");
	}

	// The console number and node count must be set before D_SetUpNodeTables, which works out the
	// node order from them.
	void Machine(int console, int nodes)
	{
		Game.ConsolePlayerNumber = console;
		NetBlock.Nodes = int16_t(nodes);
		NetBlock.Players = int16_t(nodes);
		// The leading :: is needed because the fixture class NetSetup hides the global variable of
		// the same name.
		memset(&::NetSetup, 0, sizeof(::NetSetup));
		D_SetUpNodeTables();
	}

	bool Take(int node, const FBytes &bytes) { return D_HandleSetupPacket(node, bytes.data(), int(bytes.size())); }
};

// Byte 1 is the player, byte 4 the one the version tests alter, byte 8 the low end of the node
// mask and byte 9 holds the settings flag. The player's text follows, ending in a zero.
const FBytes FullPlayerPacket = {0x20, 1, 0xFF, 0x00, 0xD6, 0, 0, 0, 0x02, 0x00, '\\', '\\', 'J', 'o', 'e', 0};

TEST_F(NetSetupPackets, NodeTablesOfAJoinerShiftLowerPlayersUp)
{
	// Player 2 takes node 0 on its own machine, so players 0 and 1 move up to nodes 1 and 2, while
	// player 3 keeps node 3.
	Machine(2, 4);
	EXPECT_EQ(Net.PlayerOfNode[0], 2);
	EXPECT_EQ(Net.PlayerOfNode[1], 0);
	EXPECT_EQ(Net.PlayerOfNode[2], 1);
	EXPECT_EQ(Net.PlayerOfNode[3], 3);
	EXPECT_EQ(Net.NodeOfPlayer[1], 2);
	EXPECT_EQ(Net.NodeOfPlayer[2], 0);
}

TEST_F(NetSetupPackets, ArbitratorLearnsAJoinerThenShortPacketsChangeOnlyMasks)
{
	Machine(0, 2);
	ASSERT_TRUE(Take(1, FullPlayerPacket));
	EXPECT_STREQ(G_Players[1].playerInfo.Name, "Joe");
	EXPECT_TRUE(G_PlayerInGame[1]);
	EXPECT_EQ(::NetSetup.NodeMask[1], 2u);
	EXPECT_FALSE(::NetSetup.NodeHasSettings[1]);

	strcpy(G_Players[1].playerInfo.Name, "Kept");
	// This packet stops before the text, so the name stays. The mask becomes 3, and the 0x80 bit
	// in the last byte marks the node as having the settings.
	ASSERT_TRUE(Take(1, {0x20, 1, 0xFF, 0x00, 0xD6, 0, 0, 0, 0x03, 0x80}));
	EXPECT_STREQ(G_Players[1].playerInfo.Name, "Kept");
	EXPECT_EQ(::NetSetup.NodeMask[1], 3u);
	EXPECT_TRUE(::NetSetup.NodeHasSettings[1]);
}

TEST_F(NetSetupPackets, AJoinerOfAnotherVersionOrThatLeavesIsDroppedAlone)
{
	FBytes otherVersion = FullPlayerPacket;
	otherVersion[4] = 0xD5;
	FBytes secondJoiner = FullPlayerPacket;
	// The player number must match the sending node, so the copy sent from node 2 has to name
	// player 2.
	secondJoiner[1] = 2;
	const struct
	{
		FBytes Bytes;
		const char *Reason;
	} cases[] = {
		{otherVersion, "Different Quorl versions cannot play a net game"},
		{{0x80, 0}, "it left"},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(int(c.Bytes[0]));
		Machine(0, 3);
		G_PlayerInGame[0] = 1;
		std::string printed;
		{
			FOutputCapture capture(1);
			EXPECT_FALSE(Take(1, c.Bytes));
			printed = capture.Finish();
		}
		// The printed player number counts from one, so player 1 appears as "player 2".
		EXPECT_EQ(printed, std::string("Node 1 (player 2) left the set-up: ") + c.Reason + "\n");
		EXPECT_TRUE(::NetSetup.NodeDropped[1]);
		EXPECT_FALSE(G_PlayerInGame[1]);
		// Later packets of the dropped node count for nothing; the other
		// joiner goes on.
		EXPECT_FALSE(Take(1, FullPlayerPacket));
		EXPECT_FALSE(G_PlayerInGame[1]);
		ASSERT_TRUE(Take(2, secondJoiner));
		EXPECT_TRUE(G_PlayerInGame[2]);
		EXPECT_FALSE(::NetSetup.Finished);
	}

	// An arbitrator of another version ends this joiner's set-up.
	Machine(1, 2);
	FBytes info = {0x21, 0, 0xFF, 0x00, 0xD5, 0, 0, 0, 0x03, 0};
	// A joiner can't go on without its arbitrator, so the mismatch that merely drops a node on the
	// host's side throws here.
	EXPECT_THROW(Take(1, info), CRecoverableError);
}

TEST_F(NetSetupPackets, TheDonePacketNamesThePlayersTheGameStartsWith)
{
	// With three nodes the full mask is 0x7. A bare 0x23 means all of them, 0x05 leaves out player
	// 1, and 0xFF is cut down to the players that exist.
	const struct
	{
		FBytes Bytes;
		uint32_t Players;
	} cases[] = {
		{{0x23}, 0x7},
		{{0x23, 0, 0, 0, 0x05}, 0x5},
		{{0x23, 0, 0, 0, 0xFF}, 0x7},
	};
	for (const auto &c : cases)
	{
		Machine(2, 3);
		ASSERT_TRUE(Take(1, c.Bytes));
		EXPECT_TRUE(::NetSetup.Finished);
		EXPECT_EQ(::NetSetup.GamePlayers, c.Players) << c.Bytes.size();
	}
}

TEST_F(NetSetupPackets, PacketsFromTheWrongNodeOrOutOfRangeAreDropped)
{
	struct FCase
	{
		int Console;
		int Node;
		FBytes Bytes;
	};
	// In the 0x22 packets, byte 1 is the tic repeat, where 0 and 6 are refused, and bytes 2 and 3
	// are the extra-tic flag and network mode, where 2 is refused. The map name may not have nine
	// letters or a colon.
	const FCase cases[] = {
		{0, 1, {0x20, 2, 0xFF, 0x00, 0xD6, 0, 0, 0, 0x02, 0x00}},    // player not of that node
		{0, 1, {0x20, 1, 0xFF, 0x00, 0xD6, 0, 0, 0}},                // cut short
		{1, 1, FullPlayerPacket},                                     // not the arbitrator
		{0, 1, {0x21, 1, 0xFF, 0x00, 0xD6, 0, 0, 0, 3, 0}},          // player info to the arbitrator
		{1, 2, {0x21, 2, 0xFF, 0x00, 0xD6, 0, 0, 0, 7, 0}},          // not from the arbitrator's node
		{1, 1, {0x21, 9, 0xFF, 0x00, 0xD6, 0, 0, 0, 7, 0}},          // no such player
		{1, 2, {0x22, 1, 0, 0, 'M', 'A', 'P', '0', '2', 0, 0, 0, 0, 1, 0}},
		{1, 1, {0x22, 0, 0, 0, 'M', 'A', 'P', '0', '2', 0, 0, 0, 0, 1, 0}},
		{1, 1, {0x22, 6, 0, 0, 'M', 'A', 'P', '0', '2', 0, 0, 0, 0, 1, 0}},
		{1, 1, {0x22, 1, 2, 0, 'M', 'A', 'P', '0', '2', 0, 0, 0, 0, 1, 0}},
		{1, 1, {0x22, 1, 0, 2, 'M', 'A', 'P', '0', '2', 0, 0, 0, 0, 1, 0}},
		{1, 1, {0x22, 1, 0, 0, 'L', 'O', 'N', 'G', 'N', 'A', 'M', 'E', 'S', 0, 0, 0, 0, 1, 0}},
		{1, 1, {0x22, 1, 0, 0, 'f', 'i', 'l', 'e', ':', 'x', 0, 0, 0, 0, 1, 0}},
		{1, 1, {0x22, 1, 0, 0, 'M', 'A', 'P', '0', '2', 0, 0, 0}},   // seed cut short
		{1, 2, {0x23}},
		{0, 1, {0x23}},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(testing::Message() << "console " << c.Console << " node " << c.Node << " id " << int(c.Bytes[0]));
		Machine(c.Console, 3);
		// Machine doesn't touch the name, the map or the tic repeat, so they are set again for
		// each case, to show that a refused packet changed none of them.
		strcpy(G_Players[1].playerInfo.Name, "Before");
		strcpy(D_StartMap, "MAP01");
		Net.TicRepeatFactor = 1;
		EXPECT_FALSE(Take(c.Node, c.Bytes));
		EXPECT_STREQ(G_Players[1].playerInfo.Name, "Before");
		EXPECT_STREQ(D_StartMap, "MAP01");
		EXPECT_EQ(Net.TicRepeatFactor, 1);
		EXPECT_FALSE(::NetSetup.Finished);
	}
}

TEST_F(NetSetupPackets, JoinerTakesTheSettingsFromTheArbitrator)
{
	Machine(1, 2);
	ASSERT_TRUE(Take(1, {0x22, 3, 1, 1, 'M', 'A', 'P', '0', '2', 0, 0x12, 0x34, 0x56, 0x78, 0}));
	EXPECT_EQ(Net.TicRepeatFactor, 3);
	EXPECT_EQ(NetBlock.TicRepeat, 3);
	EXPECT_EQ(NetBlock.ExtraTicFlag, 1);
	EXPECT_EQ(Net.NetworkMode, NET_PacketServer);
	EXPECT_STREQ(D_StartMap, "MAP02");
	// The seed travels with its high byte first: 0x12, 0x34, 0x56, 0x78.
	EXPECT_EQ(RandomGlobalSeed, 0x12345678u);
	EXPECT_TRUE(::NetSetup.NodeHasSettings[0]);
	// The fixture doesn't restore these two, so they are put back by hand for later tests.
	Net.NetworkMode = NET_PeerToPeer;
	Net.TicRepeatFactor = 1;

	ASSERT_TRUE(Take(1, {0x23}));
	EXPECT_TRUE(::NetSetup.Finished);
}

// ---- Switches ------------------------------------------------------------------

void StartWith(std::vector<const char *> argv)
{
	// Argument 0 is the program's name, so the switches must start at index 1.
	argv.insert(argv.begin(), "quorl");
	ProgramArgs.SetFromArgv(int(argv.size()), argv.data());
	I_StartNetworkDriver();
}

TEST_F(NetSetup, SwitchesShapeTheBlock)
{
	const struct
	{
		// The repeat is held between 1 and 5: "0" is raised to 1, "9" is lowered to 5 and "3"
		// passes unchanged.
		const char *Dup;
		int TicRepeat;
	} dups[] = {{"0", 1}, {"1", 1}, {"9", 5}, {"3", 3}};
	for (const auto &dup : dups)
	{
		StartWith({"-dup", dup.Dup});
		EXPECT_EQ(NetBlock.TicRepeat, dup.TicRepeat) << dup.Dup;
	}

	FScopedState state;
	state.Hold(NetPort, 6000);
	// 70000 doesn't fit a 16-bit port, so the held 6000 stays, whereas 0 is accepted.
	StartWith({"-port", "70000"});
	EXPECT_EQ(NetPort, 6000);
	StartWith({"-port", "0"});
	EXPECT_EQ(NetPort, 0);
}

TEST_F(NetSetup, HostOfOnePlayerOpensNoSocket)
{
	StartWith({"-host", "1"});
	// With nobody to wait for, the game keeps multiplayer rules without a network, and the block
	// is still filled in as a valid game of one node.
	EXPECT_FALSE(I_NetSocketOpen());
	EXPECT_FALSE(Game.NetworkGame);
	EXPECT_TRUE(Game.MultiplayerGame);
	EXPECT_EQ(NetBlock.Nodes, 1);
	EXPECT_EQ(NetBlock.Players, 1);
	EXPECT_EQ(NetBlock.Marker, FNetBlock::ValidMarker);
	Game.MultiplayerGame = false;
}

}  // namespace
