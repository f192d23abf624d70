// Zip packages (the program's own package and add-ons): the end record and
// the central directory become one record per member, folders map to
// namespaces, and WAD files in the package's root are opened as files of
// their own once the package is in the collection.
//
// Everything the central directory claims is checked against what was read:
// an entry that would run past the directory stops the walk, and a member
// whose sizes or header position cannot be right is reported and left out,
// the way unsupported members are.

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/files.h"
#include "core/m_alloc.h"
#include "core/m_error.h"
#include "core/m_misc.h"
#include "core/m_print.h"
#include "core/w_containerparts.h"
#include "core/refstring.h"
#include "core/w_containers.h"

namespace
{

constexpr uint32_t EndRecordSize = 22;
constexpr uint32_t CentralEntrySize = 46;
constexpr uint32_t LocalHeaderSize = 30;
constexpr uint32_t MaxNameLength = 255;

constexpr uint16_t MethodStored = 0;
constexpr uint16_t MethodDeflated = 8;
constexpr uint16_t FlagEncrypted = 0x0001;

// Deflate cannot expand data by more than this, so a larger stated size is a
// damaged entry rather than a member worth allocating for.
constexpr uint64_t MaxDeflateRatio = 1032;
constexpr uint64_t MaxDeflateSlack = 64;

// The end record sits within the last 65535 bytes. Blocks overlap by the
// signature's length so that one straddling two blocks is still found.
constexpr uint32_t EndSearchSpan = 65535;
constexpr uint32_t EndSearchStep = 1024;
constexpr uint32_t EndSearchBlock = EndSearchStep + 4;

struct FFolderNamespace
{
	const char *Prefix;
	int32_t Namespace;
};

// Tried in this order against the lower-cased name.
const FFolderNamespace FolderNamespaces[] = {
	{"flats/", NSP_FLATS},
	{"textures/", NSP_TEXTURES},
	{"hires/", NSP_HIRES},
	{"sprites/", NSP_SPRITES},
	{"colormaps/", NSP_COLORMAPS},
	{"acs/", NSP_SCRIPTLIBS},
	{"voices/", NSP_VOICES},
	{"patches/", NSP_PATCHES},
	{"graphics/", NSP_GRAPHICS},
	{"sounds/", NSP_SOUNDS},
	{"music/", NSP_MUSIC},
};

bool IsEndSignature(const uint8_t *p)
{
	return p[0] == 'P' && p[1] == 'K' && p[2] == 5 && p[3] == 6;
}

// The file offset of the end record, or false when there is none.
bool FindEndRecord(FResourceFile &file, uint32_t &found)
{
	const uint32_t fileSize = uint32_t(file.GetLength());
	if (fileSize <= 4)
		return false;
	const uint32_t span = std::min(EndSearchSpan, fileSize);
	uint8_t block[EndSearchBlock];
	uint32_t back = 4;
	while (back < span)
	{
		back = std::min(back + EndSearchStep, span);
		const uint32_t start = fileSize - back;
		const uint32_t length = std::min(EndSearchBlock, back);
		if (file.Seek(int32_t(start), SEEK_SET) != 0 || file.Read(block, int32_t(length)) != int32_t(length))
			return false;
		for (uint32_t i = length - 4 + 1; i-- > 0;)
		{
			if (IsEndSignature(block + i) && start + i != 0)
			{
				found = start + i;
				return true;
			}
		}
	}
	return false;
}

int32_t NamespaceOfPath(const char *name)
{
	for (const FFolderNamespace &folder : FolderNamespaces)
	{
		if (strncmp(name, folder.Prefix, strlen(folder.Prefix)) == 0)
			return folder.Namespace;
	}
	return strchr(name, '/') != nullptr ? NSP_HIDDEN : NSP_GLOBAL;
}

// The last path component up to its last dot.
void ShortNameOfPath(char *shortName, const char *name, int32_t ns)
{
	memset(shortName, 0, 9);
	if (ns == NSP_HIDDEN)
		return;
	const char *slash = strrchr(name, '/');
	const char *base = slash != nullptr ? slash + 1 : name;
	const char *dot = strrchr(base, '.');
	const size_t length = dot != nullptr ? size_t(dot - base) : strlen(base);
	char cut[9] = {};
	memcpy(cut, base, std::min<size_t>(length, 8));
	W_UpperCopy8(shortName, cut);
	if (ns != NSP_SPRITES)
		return;
	// Sprite frame names may hold a backslash, which zip tools cannot store.
	for (int i = 0; i < 8; ++i)
	{
		if (shortName[i] == '^')
			shortName[i] = '\\';
	}
}

void LowerPath(char *name)
{
	for (char *p = name; *p != '\0'; ++p)
	{
		if (*p == '\\')
			*p = '/';
		else if (*p >= 'A' && *p <= 'Z')
			*p = char(*p - 'A' + 'a');
	}
}

// A WAD in the root: ".wad" first occurs as the last four characters.
bool IsRootWad(const char *name)
{
	if (strchr(name, '/') != nullptr)
		return false;
	const char *wad = strstr(name, ".wad");
	return wad != nullptr && wad[4] == '\0';
}

struct FCentralEntry
{
	uint16_t Flags;
	uint16_t Method;
	uint32_t PackedSize;
	uint32_t Size;
	uint32_t LocalHeader;
	char Name[MaxNameLength + 1];
};

// Why a member cannot be read as its entry claims, or null when it can.
const char *EntryDamage(const FCentralEntry &entry, int32_t fileSize)
{
	if (!W_SpanFits(entry.LocalHeader, LocalHeaderSize, fileSize))
		return "its local header lies outside the package";
	if (entry.PackedSize > W_MaxFileField || entry.Size > W_MaxFileField)
		return "its size is too large";
	if (entry.Method == MethodStored && entry.PackedSize != entry.Size)
		return "its stored sizes differ";
	if (entry.Method == MethodDeflated && entry.Size > MaxDeflateRatio * entry.PackedSize + MaxDeflateSlack)
		return "its size is more than deflate can give";
	return nullptr;
}

// Records one member; false when it is left out.
bool AddMember(FResourceFile &file, FCentralEntry &entry, TArray<FZipRootWad> &rootWads)
{
	const size_t nameLength = strlen(entry.Name);
	if (nameLength > 0 && entry.Name[nameLength - 1] == '/' && entry.Size == 0)
		return false;
	if (entry.Method != MethodStored && entry.Method != MethodDeflated)
	{
		C_Print("\n: %s: '%s' uses an unsupported compression algorithm.\n", file.Path, entry.Name);
		return false;
	}
	if (entry.Flags & FlagEncrypted)
	{
		C_Print("\n%s: '%s' is encrypted. Encryption is not supported.\n", file.Path, entry.Name);
		return false;
	}
	if (const char *damage = EntryDamage(entry, file.GetLength()))
	{
		C_Print("\n%s: '%s' is damaged: %s.\n", file.Path, entry.Name, damage);
		return false;
	}

	LowerPath(entry.Name);
	if (IsRootWad(entry.Name))
	{
		FZipRootWad wad = {};
		wad.LocalHeader = entry.LocalHeader;
		wad.PackedSize = entry.PackedSize;
		wad.Size = entry.Size;
		wad.Method = entry.Method;
		memcpy(wad.Name, entry.Name, sizeof wad.Name);
		rootWads.Push(wad);
		return false;
	}

	FLumpRecord lump = {};
	lump.FullName = CopyString(entry.Name);
	lump.Namespace = NamespaceOfPath(entry.Name);
	ShortNameOfPath(lump.ShortName, entry.Name, lump.Namespace);
	lump.FileIndex = int32_t(Wads.Files.Size());
	lump.Flags = LF_INZIP | LF_HEADERPENDING;
	if (entry.Method == MethodDeflated)
		lump.Flags |= LF_DEFLATED;
	lump.Position = int32_t(entry.LocalHeader);
	lump.Size = int32_t(entry.Size);
	lump.PackedSize = int32_t(entry.PackedSize);
	W_AppendLump(lump);
	return true;
}

// Reads a root WAD into a new block; null after reporting why it cannot be.
uint8_t *ReadRootWad(FResourceFile &file, const FZipRootWad &wad)
{
	uint8_t local[LocalHeaderSize];
	if (file.Seek(int32_t(wad.LocalHeader), SEEK_SET) != 0 || file.Read(local, LocalHeaderSize) != LocalHeaderSize)
	{
		C_Print("\n%s: '%s' is damaged: its local header cannot be read.\n", file.Path, wad.Name);
		return nullptr;
	}
	const FBoundedReader localFields(local, sizeof(local));
	const uint64_t data =
		uint64_t(wad.LocalHeader) + LocalHeaderSize + localFields.LE16At(26) + localFields.LE16At(28);
	if (!W_SpanFits(data, wad.PackedSize, file.GetLength()) || file.Seek(int32_t(data), SEEK_SET) != 0)
	{
		C_Print("\n%s: '%s' is damaged: its data lies outside the package.\n", file.Path, wad.Name);
		return nullptr;
	}

	uint8_t *block = static_cast<uint8_t *>(M_AllocChecked(wad.Size));
	if (wad.Method == MethodStored)
	{
		if (file.Read(block, int32_t(wad.Size)) == int32_t(wad.Size))
			return block;
		free(block);
		C_Print("\n%s: '%s' is damaged: its data is cut short.\n", file.Path, wad.Name);
		return nullptr;
	}
	try
	{
		FileReaderZ inflater(file, true);
		inflater.Read(block, int32_t(wad.Size));
		return block;
	}
	catch (const CRecoverableError &error)
	{
		free(block);
		C_Print("\n%s: '%s' is damaged: %s\n", file.Path, wad.Name, error.GetMessage());
		return nullptr;
	}
}

}  // namespace

bool W_ReadZipDirectory(FResourceFile &file, TArray<FZipRootWad> &rootWads)
{
	uint32_t endPosition = 0;
	uint8_t end[EndRecordSize];
	if (!FindEndRecord(file, endPosition) || file.Seek(int32_t(endPosition), SEEK_SET) != 0 ||
		file.Read(end, EndRecordSize) != EndRecordSize)
	{
		C_Print("\n%s: ZIP file corrupt!\n", file.Path);
		return false;
	}
	const FBoundedReader endFields(end, sizeof(end));
	const uint16_t thisDisk = endFields.LE16At(4);
	const uint16_t directoryDisk = endFields.LE16At(6);
	const uint16_t entriesHere = endFields.LE16At(8);
	const uint16_t totalEntries = endFields.LE16At(10);
	if (entriesHere != totalEntries || thisDisk != 0 || directoryDisk != 0)
	{
		C_Print("\n%s: Multipart Zip files are not supported.\n", file.Path);
		return false;
	}
	TArray<uint8_t> directory;
	if (!W_ReadDirectoryBytes(file, endFields.LE32At(16), endFields.LE32At(12), 1, directory))
	{
		C_Print("\n%s: ZIP file corrupt!\n", file.Path);
		return false;
	}

	const uint32_t firstLump = Wads.NumLumps;
	Wads.Lumps.Grow(totalEntries);
	uint32_t position = 0;
	for (uint32_t i = 0; i < totalEntries; ++i)
	{
		const uint32_t left = directory.Size() - position;
		const FBoundedReader raw(directory.Data() + position, left);
		const uint32_t extraLengths = uint32_t(raw.LE16At(30)) + raw.LE16At(32);
		if (left < CentralEntrySize || left - CentralEntrySize < uint32_t(raw.LE16At(28)) + extraLengths)
		{
			C_Print("\n%s: the central directory ends inside entry %u of %u.\n", file.Path, i + 1, totalEntries);
			break;
		}
		const uint16_t nameLength = raw.LE16At(28);
		FCentralEntry entry = {};
		entry.Flags = raw.LE16At(8);
		entry.Method = raw.LE16At(10);
		entry.PackedSize = raw.LE32At(20);
		entry.Size = raw.LE32At(24);
		entry.LocalHeader = raw.LE32At(42);
		memcpy(entry.Name, raw.Data() + CentralEntrySize, std::min<uint32_t>(nameLength, MaxNameLength));
		position += CentralEntrySize + nameLength + extraLengths;
		AddMember(file, entry, rootWads);
	}

	// Lump numbers inside a package follow the paths, not the directory.
	std::stable_sort(Wads.Lumps.begin() + firstLump, Wads.Lumps.end(),
		[](const FLumpRecord &a, const FLumpRecord &b) { return W_CompareNoCase(a.FullName, b.FullName) < 0; });
	return true;
}

void W_AttachZipRootWads(FResourceFile &file, const TArray<FZipRootWad> &rootWads)
{
	for (const FZipRootWad &wad : rootWads)
	{
		// Cut to the bound of a member name, as a fixed buffer would, but
		// without formatting into one (a cut there is a build warning).
		FRefString name;
		name.Printf("%s:%s", file.Path, wad.Name);
		if (name.Len() > MaxNameLength)
			name.Truncate(int(MaxNameLength));
		uint8_t *image = ReadRootWad(file, wad);
		if (image != nullptr)
			W_AttachFile(name.GetChars(), image, int32_t(wad.Size));
	}
}
