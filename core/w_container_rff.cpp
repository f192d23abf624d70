// RFF archives: a header with the directory offset and entry count, and a
// directory of 48-byte entries stored scrambled with RFF_XorBlock keyed by the
// directory's own offset. An entry with flag 0x10 keeps its first 256 data
// bytes scrambled on disk; the lump readers undo that.

#include <cstring>

#include "core/m_misc.h"
#include "core/m_print.h"
#include "core/w_containerparts.h"
#include "core/w_containers.h"

namespace
{

constexpr uint32_t RffEntrySize = 48;
constexpr uint8_t RffFlagScrambled = 0x10;

struct FRffNamespace
{
	char Extension[4];
	int32_t Namespace;
};

const FRffNamespace RffNamespaces[] = {
	{"RAW", NSP_RFFRAW},
	{"SFX", NSP_RFFSFX},
};

int32_t NamespaceOfExtension(const char *extension)
{
	for (const FRffNamespace &entry : RffNamespaces)
	{
		if (strcmp(entry.Extension, extension) == 0)
			return entry.Namespace;
	}
	return NSP_GLOBAL;
}

}  // namespace

void RFF_XorBlock(uint8_t *buffer, uint32_t key, size_t length)
{
	for (size_t i = 0; i < length; ++i)
		buffer[i] ^= uint8_t(key + i / 2);
}

bool W_ReadRffDirectory(FResourceFile &file, const uint8_t *header)
{
	const FBoundedReader head(header, W_HeaderSize);
	const uint32_t directory = head.LE32At(8);
	const uint32_t count = head.LE32At(12);
	TArray<uint8_t> entryBytes;
	if (!W_ReadDirectoryBytes(file, directory, count, RffEntrySize, entryBytes))
	{
		W_RefuseArchive(file.Path, nullptr);
		return false;
	}
	RFF_XorBlock(entryBytes.Data(), directory, entryBytes.Size());
	// The whole table was read, so every field below lies inside it.
	const FBoundedReader entries(entryBytes.Data(), entryBytes.Size());

	struct FRffEntry
	{
		char Name[9];
		char Extension[4];
		char FullName[13];
	};
	auto nameOf = [](const uint8_t *entry) {
		FRffEntry names = {};
		memcpy(names.Name, entry + 36, 8);
		memcpy(names.Extension, entry + 33, 3);
		snprintf(names.FullName, sizeof names.FullName, "%s.%s", names.Name, names.Extension);
		return names;
	};

	for (uint32_t i = 0; i < count; ++i)
	{
		const size_t entry = size_t(i) * RffEntrySize;
		if (!W_EntryFits(entries.LE32At(entry + 16), entries.LE32At(entry + 20), file.GetLength()))
		{
			W_RefuseArchive(file.Path, nameOf(entries.Data() + entry).FullName);
			return false;
		}
	}

	C_Print(" (%u files)", count);
	const int32_t fileIndex = int32_t(Wads.Files.Size());
	Wads.Lumps.Grow(count);
	for (uint32_t i = 0; i < count; ++i)
	{
		const size_t entry = size_t(i) * RffEntrySize;
		const FRffEntry names = nameOf(entries.Data() + entry);
		FLumpRecord lump = W_MakeLump(names.Name, fileIndex, int32_t(entries.LE32At(entry + 16)),
			int32_t(entries.LE32At(entry + 20)));
		lump.FullName = CopyString(names.FullName);
		lump.Namespace = NamespaceOfExtension(names.Extension);
		if (entries.U8At(entry + 32) & RffFlagScrambled)
			lump.Flags |= LF_SCRAMBLED;
		W_AppendLump(lump);
	}
	return true;
}
