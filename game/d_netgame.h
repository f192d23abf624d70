// Network game set-up: deciding at start-up whether this is a network game,
// the block the tic exchange and the network driver share, the driver's
// start, and the exchange of players and settings before the first tic.
#pragma once

#include <cstdint>
#include <cstdio>

#include "game/d_net.h"

// The interface between the tic exchange and the network driver.
struct FNetBlock
{
	static constexpr uint32_t ValidMarker = 0x12345678;

	uint32_t Marker;        // ValidMarker once the driver is set up
	int16_t Request;        // 1 send, 2 receive
	int16_t PeerNode;       // node of the packet; -1 when nothing was received
	int16_t Length;         // bytes in Bytes
	int16_t Nodes;          // nodes in the game (1 without network)
	int16_t TicRepeat;      // game tics per tic command, 1..5
	int16_t ExtraTicFlag;   // 1: every packet repeats the previous tic
	int16_t LocalPlayer;    // this machine's player number
	int16_t Players;        // players in the game
	uint8_t Bytes[MaxNetPacketBytes];
};

extern FNetBlock NetBlock;

// The UDP port of network games.
constexpr int DefaultNetPort = 5029;
extern int NetPort;

// The tic exchange's log, opened by "-debugfile"; null otherwise.
extern FILE *NetDebugFile;

// Sets up the network driver, the player and node tables and the tic repeat
// factor; in a network game, gathers the other nodes and the game settings.
void D_CheckNetGame();
// Reads the network switches and sets up a single-player game, or hosts or
// joins a network game.
void I_StartNetworkDriver();

// Sets the block up for a game of this machine alone: single player, or a
// multi-player game of one (for "-host 1").
void D_SetUpOneNodeGame(bool multiplayer);

// Performs the block's Request (1 send the packet to PeerNode, 2 receive one
// into the block, PeerNode -1 when none waits) through the UDP socket.
void I_PerformNetCommand();

// The two ways of starting a network game; false when none was set up.
bool I_HostNetGame();
bool I_JoinNetGame();
// Exchanges player information and game settings until every node knows
// every player.
void D_ExchangeNetSetup();

// What the set-up exchange knows about each node: the players it knows (a
// bit per player), whether it has the game settings, whether it was heard
// from; the arbitrator's player mask on another machine; and whether the
// arbitrator said set-up is over.
struct FNetSetupState
{
	uint32_t NodeMask[MAXNETNODES];
	bool NodeHasSettings[MAXNETNODES];
	bool NodeSeen[MAXNETNODES];
	// Joiners that left the set-up or were refused; the rest go on without them.
	bool NodeDropped[MAXNETNODES];
	uint32_t ArbitratorMask;
	// The players the game starts with, as the arbitrator's done packet says.
	uint32_t GamePlayers;
	bool Finished;
};
extern FNetSetupState NetSetup;

// Node 0 is this machine; on the arbitrator node i plays player i, elsewhere
// node 1 is the arbitrator and the players below this machine's own sit one
// node higher.
void D_SetUpNodeTables();
// Takes one set-up packet from a node; false when it was dropped.
bool D_HandleSetupPacket(int node, const uint8_t *bytes, int length);
