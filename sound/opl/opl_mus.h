// The OPL song: raw OPL captures (RAWADATA and ADLIB data) played through
// the OPL music player on a renderer stream.
#pragma once

#include <cstddef>
#include <cstdint>

class MusInfo;

// The song of the capture, or null when it cannot play.
MusInfo *I_CreateOPLSong(const uint8_t *data, size_t size);
