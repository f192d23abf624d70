// Writers of the wall-texture directory: PNAMES (the patch names) and
// TEXTURE1/TEXTURE2 (walls composed of patches). The game-data generator uses
// them too, so they need nothing but the byte helpers.
#pragma once

#include <string>
#include <vector>

std::string BuildPnamesLump(const std::vector<std::string> &names);

struct FWallPatchDef
{
	int OriginX = 0;
	int OriginY = 0;
	int Patch = 0;  // PNAMES index
};

struct FWallDef
{
	std::string Name;
	int Width = 0;
	int Height = 0;
	std::vector<FWallPatchDef> Patches;
};

// TEXTURE1/TEXTURE2: the count, the offsets, then the records. The compact
// layout leaves out the 4 unused bytes and writes 6-byte patch entries.
std::string BuildTextureLump(const std::vector<FWallDef> &walls, bool compact = false);
