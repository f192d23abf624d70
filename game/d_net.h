// The network layer, as other modules see it.
#pragma once

#include <cstdint>

#include "core/basictypes.h"
#include "game/d_ticcmd.h"

struct FByteReader;

// Leaves a network game (telling the other nodes).
void D_QuitNetGame();
// Resets the network tables and the tic-command rings.
void D_ClearNetTables();

// Set while a game over the network runs; variables that only the arbitrator
// may change check it.
extern bool G_NetworkGame;
// Set in a game of several players, over the network or not.
extern bool G_MultiplayerGame;
// 0 peer-to-peer (every node sends to every node), 1 packet server (the
// arbitrator relays everybody's commands).
extern int NetworkMode;
// The player who owns the game settings (0..7).
extern int ArbitratorPlayer;
// This machine's player, the console player (0..7).
extern int G_ConsolePlayerNumber;
// Game tics run since the game started; timed texts such as notify lines
// expire against it.
extern int GameTicCount;
// Local tic commands built so far.
extern int BuildTicCount;
// Game tics per tic command (1..5); 0 until the network layer is set up, so
// every division by it must check it first.
extern int TicRepeatFactor;

// Machines in a game, this one being node 0.
constexpr int MAXNETNODES = 8;

// Per node: the next tic number still missing from it, whether a gap was seen
// (ask it to resend), the first tic number to send it, and whether it is in
// the game.
extern int NodeNextTic[MAXNETNODES];
extern bool NodeWantsResend[MAXNETNODES];
extern int NodeSendFrom[MAXNETNODES];
extern bool NodeInGame[MAXNETNODES];
// Per node: left in a packet-server game, for the arbitrator to announce; the
// packets still to receive before another resend request is honoured.
extern bool NodeJustLeft[MAXNETNODES];
extern int NodeResendHold[MAXNETNODES];
// Which node carries which player's commands, and the player of each node
// (node 0's is always the console player).
extern int NodeOfPlayer[MAXPLAYERS];
extern int PlayerOfNode[MAXNETNODES];

// What the exchange asks of the network driver; a test drives the exchange
// with a fake one.
extern void (*D_NetDriverCommand)();

// A player left the game: announces it, hands the arbitrator's role on when
// it was theirs, and forgets the player's node.
void D_RemoveNetPlayer(int node, int player);

// The received-command ring: per player, the commands of the last 36 tic
// numbers, at tic number mod 36.
constexpr int TicRingSize = 36;
extern FTicCmd ReceivedTicCmds[MAXPLAYERS][TicRingSize];
// Every player's consistency value per tic slot, indexed like the ring above:
// what this machine computed, compared with what the player's commands carry.
extern uint16_t ConsistencyValues[MAXPLAYERS][TicRingSize];
// The local commands, built up to 16 tics ahead, at BuildTicCount mod 180.
constexpr int LocalTicRingSize = 5 * TicRingSize;
extern FTicCmd LocalTicCmds[LocalTicRingSize];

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

// The frags that count against the frag limit for a player (0..7).
int D_FragsForLimit(int player);
