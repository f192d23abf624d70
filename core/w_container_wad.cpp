// WAD files: a 12-byte header (magic, lump count, directory offset) and a
// directory of 16-byte entries (data offset, size, 8-character name).
//
// The whole directory is checked before a single record is appended: an
// entry pointing outside the file refuses the file, since the same file read
// from memory would otherwise be indexed out of bounds.

#include <cstring>

#include "core/m_print.h"
#include "core/w_containerparts.h"

bool W_ReadWadDirectory(FResourceFile &file, const uint8_t *header)
{
	const uint32_t count = W_ReadLE32(header + 4);
	const uint32_t directory = W_ReadLE32(header + 8);
	TArray<uint8_t> entries;
	if (!W_ReadDirectoryBytes(file, directory, count, 16, entries))
	{
		W_RefuseArchive(file.Path, nullptr);
		return false;
	}

	for (uint32_t i = 0; i < count; ++i)
	{
		const uint8_t *entry = &entries[i * 16];
		if (!W_EntryFits(W_ReadLE32(entry), W_ReadLE32(entry + 4), file.GetLength()))
		{
			char name[9] = {};
			memcpy(name, entry + 8, 8);
			W_RefuseArchive(file.Path, name);
			return false;
		}
	}

	C_Print(" (%u lumps)", count);
	const int32_t fileIndex = int32_t(Wads.Files.Size());
	Wads.Lumps.Grow(count);
	for (uint32_t i = 0; i < count; ++i)
	{
		const uint8_t *entry = &entries[i * 16];
		char name[9] = {};
		memcpy(name, entry + 8, 8);
		W_AppendLump(W_MakeLump(name, fileIndex, int32_t(W_ReadLE32(entry)), int32_t(W_ReadLE32(entry + 4))));
	}
	return true;
}
