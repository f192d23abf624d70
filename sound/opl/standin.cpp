// Stand-ins for the OPL song until it is built: no capture makes a song, and
// the song's chip-count setting holds its default.
#include "sound/opl/opl_mus.h"

#include "console/c_cvars.h"

MusInfo *I_CreateOPLSong(const uint8_t *, size_t) { return nullptr; }  // STANDIN

CVAR(Bool, opl_onechip, false, CVF_Saved | CVF_Global)  // STANDIN
