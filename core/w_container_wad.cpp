// WAD files: a 12-byte header (magic, lump count, directory offset) and a
// directory of 16-byte entries (data offset, size, 8-character name).
//
// The whole directory is checked before a single record is appended: an
// entry pointing outside the file refuses the file, since the same file read
// from memory would otherwise be indexed out of bounds.

#include "core/m_print.h"
#include "core/w_containerparts.h"

namespace
{
constexpr uint32_t WadEntrySize = 16;
}  // namespace

bool W_ReadWadDirectory(FResourceFile &file, const uint8_t *header)
{
	const FBoundedReader head(header, W_HeaderSize);
	const uint32_t count = head.LE32At(4);
	const uint32_t directory = head.LE32At(8);
	TArray<uint8_t> entryBytes;
	if (!W_ReadDirectoryBytes(file, directory, count, WadEntrySize, entryBytes))
	{
		W_RefuseArchive(file.Path, nullptr);
		return false;
	}
	// The whole table was read, so every field below lies inside it.
	const FBoundedReader entries(entryBytes.Data(), entryBytes.Size());

	for (uint32_t i = 0; i < count; ++i)
	{
		const size_t entry = size_t(i) * WadEntrySize;
		if (!W_EntryFits(entries.LE32At(entry), entries.LE32At(entry + 4), file.GetLength()))
		{
			char name[9];
			entries.NameAt(entry + 8, name);
			W_RefuseArchive(file.Path, name);
			return false;
		}
	}

	C_Print(" (%u lumps)", count);
	const int32_t fileIndex = int32_t(Wads.Files.Size());
	Wads.Lumps.Grow(count);
	for (uint32_t i = 0; i < count; ++i)
	{
		const size_t entry = size_t(i) * WadEntrySize;
		char name[9];
		entries.NameAt(entry + 8, name);
		W_AppendLump(W_MakeLump(name, fileIndex, int32_t(entries.LE32At(entry)), int32_t(entries.LE32At(entry + 4))));
	}
	return true;
}
