// Stand-ins for the OPL song and the emulated chips until they are built: no
// capture makes a song, and no chip opens.
#include "sound/opl/opl_mus.h"

#include "console/c_cvars.h"
#include "sound/opl/oplemu.h"

MusInfo *I_CreateOPLSong(const uint8_t *, size_t) { return nullptr; }  // STANDIN

CVAR(Bool, opl_onechip, false, CVF_Saved | CVF_Global)  // STANDIN

int OPLEmu_Init(int, int, int) { return -1; }  // STANDIN
void OPLEmu_Shutdown() {}  // STANDIN
int OPLEmu_PortWrite(int, int, int) { return 0; }  // STANDIN
void OPLEmu_Render(int, int32_t *, int) {}  // STANDIN
std::string OPLEmu_ChipStatusText() { return std::string(); }  // STANDIN
