// The wall-texture directory writers; see texturewriter.h.
#include "tests/support/texturewriter.h"

#include <cstdint>

#include "tests/support/bytewriter.h"

// Turns wall descriptions into the little-endian bytes of two lumps. BuildPnamesLump writes the
// name list, and each patch written by BuildTextureLump refers to it by position, so the patch
// numbers hold only for the same name order.
std::string BuildPnamesLump(const std::vector<std::string> &names)
{
	std::string out;
	AppendLE32(out, uint32_t(names.size()));
	for (const std::string &name : names)
		out += FixedField(name, 8);
	return out;
}

std::string BuildTextureLump(const std::vector<FWallDef> &walls, bool compact)
{
	std::string records;
	std::vector<uint32_t> offsets;
	const size_t tableSize = 4 + 4 * walls.size();
	for (const FWallDef &wall : walls)
	{
		// Offsets count from the start of the lump, table included. With two walls the table takes
		// 4 + 8 = 12 bytes; a first record of one patch takes 22 + 10, so the second begins at 44.
		offsets.push_back(uint32_t(tableSize + records.size()));
		records += FixedField(wall.Name, 8);
		AppendLE32(records, 0);  // masked
		AppendLE16(records, uint16_t(wall.Width));
		AppendLE16(records, uint16_t(wall.Height));
		if (!compact)
			AppendLE32(records, 0);  // unused
		AppendLE16(records, uint16_t(wall.Patches.size()));
		for (const FWallPatchDef &patch : wall.Patches)
		{
			AppendLE16(records, uint16_t(int16_t(patch.OriginX)));
			AppendLE16(records, uint16_t(int16_t(patch.OriginY)));
			AppendLE16(records, uint16_t(patch.Patch));
			if (!compact)
			{
				AppendLE16(records, 1);  // step direction
				AppendLE16(records, 0);  // colour map
			}
		}
	}
	std::string out;
	AppendLE32(out, uint32_t(walls.size()));
	for (uint32_t offset : offsets)
		AppendLE32(out, offset);
	return out + records;
}
