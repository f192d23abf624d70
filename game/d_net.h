// The network layer, as other modules see it.
#pragma once

// Leaves a network game (telling the other nodes).
void D_QuitNetGame();
// Resets the network tables and the tic-command rings.
void D_ClearNetTables();
