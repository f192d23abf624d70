// GRP archives: the 12-byte signature, an entry count, then 16-byte entries
// (12-character name, size); the data follows the directory back to back in
// directory order.

#include <cstring>

#include "core/m_misc.h"
#include "core/m_print.h"
#include "core/w_containerparts.h"

namespace
{

constexpr uint32_t GrpHeaderSize = 16;
constexpr uint32_t GrpEntrySize = 16;

}  // namespace

bool W_ReadGrpDirectory(FResourceFile &file, const uint8_t *header)
{
	const uint32_t count = FBoundedReader(header, W_HeaderSize).LE32At(12);
	TArray<uint8_t> entryBytes;
	if (!W_ReadDirectoryBytes(file, GrpHeaderSize, count, GrpEntrySize, entryBytes))
	{
		W_RefuseArchive(file.Path, nullptr);
		return false;
	}
	// The whole table was read, so every field below lies inside it.
	const FBoundedReader entries(entryBytes.Data(), entryBytes.Size());

	const uint64_t firstData = GrpHeaderSize + uint64_t(count) * GrpEntrySize;
	uint64_t position = firstData;
	for (uint32_t i = 0; i < count; ++i)
	{
		const size_t entry = size_t(i) * GrpEntrySize;
		const uint32_t size = entries.LE32At(entry + 12);
		if (!W_EntryFits(position, size, file.GetLength()))
		{
			char name[13] = {};
			memcpy(name, entries.Data() + entry, 12);
			W_RefuseArchive(file.Path, name);
			return false;
		}
		position += size;
	}

	C_Print(" (%u files)", count);
	const int32_t fileIndex = int32_t(Wads.Files.Size());
	Wads.Lumps.Grow(count);
	position = firstData;
	for (uint32_t i = 0; i < count; ++i)
	{
		const size_t entry = size_t(i) * GrpEntrySize;
		char name[13] = {};
		memcpy(name, entries.Data() + entry, 12);
		const uint32_t size = entries.LE32At(entry + 12);
		FLumpRecord lump = W_MakeLump(name, fileIndex, int32_t(position), int32_t(size));
		lump.FullName = CopyString(name);
		W_AppendLump(lump);
		position += size;
	}
	return true;
}
