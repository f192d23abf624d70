// The network layer, as other modules see it: the network state `Net` and
// the lock-step tic exchange.
#pragma once

#include <cstdint>

#include "core/basictypes.h"
#include "game/d_ticcmd.h"
#include "game/g_gamestate.h"

struct FByteReader;

// Leaves a network game (telling the other nodes).
void D_QuitNetGame();

// Machines in a game, this one being node 0.
constexpr int MAXNETNODES = 8;
// The received-command ring holds, per player, the commands of the last 36
// tic numbers, at tic number mod 36; the local ring holds the local commands,
// built up to 16 tics ahead, at BuildTicCount mod 180.
constexpr int TicRingSize = 36;
constexpr int LocalTicRingSize = 5 * TicRingSize;
// The largest game packet, the datagram size every network driver carries.
constexpr int MaxNetPacketBytes = 1400;

// How tic commands travel between the nodes (its value is what the settings
// packet carries).
enum ENetworkMode : uint8_t
{
	// Every node sends its commands to every node.
	NET_PeerToPeer = 0,
	// The arbitrator relays everybody's commands.
	NET_PacketServer = 1,
};

// Everything the lock-step exchange knows: the session's setup, the counters,
// the per-node and per-player tables and the command rings. A new program or
// a test resets it with `Net = FNetworkState{}`; ClearTables() empties the
// exchange between games and keeps the setup.
struct FNetworkState
{
	// ---- The session's setup ----
	ENetworkMode NetworkMode = NET_PeerToPeer;
	// The player who owns the game settings (0..7).
	int ArbitratorPlayer = 0;
	// Game tics per tic command (1..5); 0 until the network layer is set up,
	// so every division by it must check it first.
	int TicRepeatFactor = 0;
	// Which node carries which player's commands, and the player of each node
	// (node 0's is always the console player).
	int NodeOfPlayer[MAXPLAYERS] = {};
	int PlayerOfNode[MAXNETNODES] = {};

	// ---- Counters ----
	// Game tics run since the game started; timed texts such as notify lines
	// expire against it.
	int GameTicCount = 0;
	// Local tic commands built so far.
	int BuildTicCount = 0;

	// ---- Per node ----
	// The next tic number still missing from it, whether a gap was seen (ask
	// it to resend), the first tic number to send it, and whether it is in the
	// game.
	int NodeNextTic[MAXNETNODES] = {};
	bool NodeWantsResend[MAXNETNODES] = {};
	int NodeSendFrom[MAXNETNODES] = {};
	bool NodeInGame[MAXNETNODES] = {};
	// Left in a packet-server game, for the arbitrator to announce; the
	// packets still to receive before another resend request is honoured.
	bool NodeJustLeft[MAXNETNODES] = {};
	int NodeResendHold[MAXNETNODES] = {};
	// Whether anything came from the node yet: until then it gets a packet on
	// every update, even one without tics.
	bool NodeHeardFrom[MAXNETNODES] = {};

	// ---- The command rings ----
	FTicCmd ReceivedTicCmds[MAXPLAYERS][TicRingSize] = {};
	// Every player's consistency value per tic slot, indexed like the ring
	// above: what this machine computed, compared with what the player's
	// commands carry.
	uint16_t ConsistencyValues[MAXPLAYERS][TicRingSize] = {};
	FTicCmd LocalTicCmds[LocalTicRingSize] = {};

	// ---- The exchange's own timing ----
	// Tics to drop from the next build; the lag detection of network games
	// asks for it.
	int SkipTicsPending = 0;
	// The time in tics at the last NetUpdate, and at this and the previous
	// TryRunTics entry.
	int NetLayerTime = 0;
	int RunEntryTime = 0;
	int PrevRunEntryTime = 0;
	// Per player: the times in milliseconds of the last two packets from it.
	uint32_t LastReceiveTime[MAXPLAYERS] = {};
	uint32_t PrevReceiveTime[MAXPLAYERS] = {};
	// The last packet sent to node 0 (this machine), until it is received.
	uint8_t LoopbackBytes[MaxNetPacketBytes] = {};
	int LoopbackLength = 0;
	// Lag detection: the packet-server arbitrator's lowest acknowledged tic,
	// node 0's next tic at the previous frame, and whether this node ran ahead
	// of the arbitrator in each of the last four frames.
	int ArbitratorTic = 0;
	int LagPrevLocalTic = 0;
	int LagFrame = 0;
	bool LagAhead[4] = {};

	// Empties the tables, the rings and the counters for a new exchange; the
	// setup stays, node 0 (this machine) is in the game.
	void ClearTables();
};
// The one network state.
extern FNetworkState Net;

// What the exchange asks of the network driver; a test drives the exchange
// with a fake one.
extern void (*D_NetDriverCommand)();

// A player left the game: announces it, hands the arbitrator's role on when
// it was theirs, and forgets the player's node.
void D_RemoveNetPlayer(int node, int player);

// Polls and dispatches input, builds the local commands that are due and
// exchanges them with the other nodes.
void NetUpdate();
// Runs the game tics that are due, waiting for missing commands.
void TryRunTics();

// Sends the first length bytes of NetBlock's packet to a node. Node 0 is this
// machine: its packet waits in the loop-back slot until it is received.
void D_SendPacket(int node, int length);
// Takes the next packet into NetBlock (its node in PeerNode); false when none
// waits. Packets whose length is not the one their contents imply are dropped.
bool D_ReceivePacket();
// Stores one tic of one player from a packet: its consistency value, its net
// commands and its user command, which is a delta against the player's
// command of the previous tic number.
void D_ReadTicData(FByteReader &stream, int player, int tic);
// Packets carry the low 8 bits of a tic number; the rest comes from the
// reference tic number, one window of 256 lower or higher when the bits lie
// more than 64 above or below the reference's own.
int D_ExpandTicByte(uint8_t value, int reference);
// Ends the build of the local command just made (BuildTicCount already counts
// it). Under "-dup" the game tics of one tic number form a group whose first
// command gets every button held in the group, and each its mean movement; a
// finished tic number opens the next net-command slot.
void D_CloseLocalTic();
// The body views of the bots, kept in their player records while the bot
// controller thinks.
void D_SaveBotViews();
void D_RestoreBotViews();

