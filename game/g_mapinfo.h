// Map definitions (MAPINFO): the episode list, the reading of the built-in and
// loaded map definitions, warp references and map names built from numbers.
#pragma once

#include "core/refstring.h"

// Builds the game's default episode list when no episode exists.
void G_SetDefaultEpisodes();
// Reads the built-in map definitions of the game, then every MAPINFO lump.
void G_ParseMapInfo();

// A name of the form "&wt@NN" names the level with that warp number: the
// 8-character map name is written over it (the buffer holds at least 9
// characters) and the result is true. Otherwise false; with convert an
// unresolved warp reference becomes "MAP" and its two digits.
bool G_ResolveWarpName(char *name, bool convert);

// "MAP" and the two-digit map number in games that number their maps, else
// "E", the episode, "M" and the map.
FRefString G_BuildMapName(int episode, int map);
