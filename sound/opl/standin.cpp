// Stand-ins for the OPL music player until it is built: no capture makes a
// song.
#include "sound/opl/opl_mus.h"

MusInfo *I_CreateOPLSong(const uint8_t *, size_t) { return nullptr; }  // STANDIN
