// The recorder the linker puts in front of I_CreateCDSong in the music tests
// (tests/sound/recorders.cmake): the track and disc id of every CD song asked
// for, as "track id" with the id in hexadecimal.
#pragma once

#include <string>
#include <vector>

extern std::vector<std::string> CDSongsAskedFor;
