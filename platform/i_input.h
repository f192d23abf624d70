// Input from the pad and from SDL, turned into engine events: the pad's
// start-up, the per-tic mode decision and poll, and the table from SDL key
// codes to key numbers.
#pragma once

// Maps the pad's registers and reads the pad once.
void GP2X_InputInit();

// Decides text-entry mode and mouse grab, then polls; the events it makes go
// to the event queue.
void I_UpdateInputMode();
// Builds the table from SDL key codes to engine key numbers once.
void I_BuildSDLKeyTable();
