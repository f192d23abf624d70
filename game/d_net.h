// The network layer, as other modules see it.
#pragma once

// Leaves a network game (telling the other nodes).
void D_QuitNetGame();
// Resets the network tables and the tic-command rings.
void D_ClearNetTables();

// Set while a game over the network runs; variables that only the arbitrator
// may change check it.
extern bool NetGame;
// The player who owns the game settings (0..7).
extern int ArbitratorPlayer;
// This machine's player, the console player (0..7).
extern int LocalPlayer;
// Game tics run since the game started; timed texts such as notify lines
// expire against it.
extern int GameTicCount;
