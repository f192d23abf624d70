// Logs each CD song asked for and makes it as the program would.
#include "tests/sound/music/cdrecorder.h"

#include <cstdio>

class MusInfo;

std::vector<std::string> CDSongsAskedFor;

extern "C" {
MusInfo *__real__Z14I_CreateCDSongij(int track, unsigned discId);

MusInfo *__wrap__Z14I_CreateCDSongij(int track, unsigned discId)
{
	char text[32];
	snprintf(text, sizeof text, "%d %x", track, discId);
	CDSongsAskedFor.push_back(text);
	return __real__Z14I_CreateCDSongij(track, discId);
}
}
