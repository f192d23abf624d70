// Map names built from an episode and a map number, as the warp switch and
// the level-change cheat give them.
#include "game/d_gameprofile.h"
#include "game/g_mapinfo.h"

FRefString G_BuildMapName(int episode, int map)
{
	FRefString name;
	if (GameProfile.Flags & GPF_NumberedMaps)
		name.Printf("MAP%02d", map);
	else
		name.Printf("E%dM%d", episode, map);
	return name;
}
