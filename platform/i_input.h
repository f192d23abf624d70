// Input from the pad and from SDL, turned into engine events: the per-tic
// mode decision and poll, and the table from SDL key codes to key numbers.
#pragma once

// Decides text-entry mode and mouse grab, then polls; the events it makes go
// to the event queue.
void I_UpdateInputMode();
// Builds the table from SDL key codes to engine key numbers once.
void I_BuildSDLKeyTable();
