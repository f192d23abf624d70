// The lump directory: start-up order, the name hashes and every lookup and
// accessor.
//
// Chains hold 32-bit lump numbers, so the directory has no 65535-lump ceiling.
// The chains are only trusted while they were built for the directory as it
// is; before start-up has built them (or when nothing was loaded) every hashed
// lookup finds nothing, so no lookup ever takes a remainder by zero or follows
// a number past the directory.
#include "core/w_wad.h"

#include <zlib.h>

#include <cstring>
#include <memory>

#include "core/m_error.h"
#include "core/m_misc.h"
#include "core/namehash.h"
#include "core/w_containers.h"
#include "core/w_markers.h"

// Turns the start-up list into one directory and answers name and number queries about it.
// W_InitMultipleFiles empties the shared Wads, attaches the listed files, merges the marker groups
// and builds the hash chains last, since the merges renumber lumps. Hashed lookups bring the name
// into the stored form, walk one bucket's chain and let a small test decide on namespace or file.
// The accessors check the number they are given before they index Wads.
FWadCollection Wads;

namespace
{
char AsciiLower(char c)
{
	return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// The cast turns a negative number into a huge one, so one comparison rejects both ends: -1
// becomes 4294967295.
bool LumpInRange(int lump)
{
	return unsigned(lump) < Wads.NumLumps && unsigned(lump) < Wads.Lumps.Size();
}

bool FileInRange(int file)
{
	return unsigned(file) < Wads.Files.Size();
}

// W_BuildHashChains sizes all four arrays alike, so one size speaks for all. Only counts are
// compared: a change that keeps the number of lumps goes unnoticed and needs a rebuild.
bool ChainsUsable()
{
	return Wads.NumLumps != 0 && Wads.FirstByName.Size() == Wads.NumLumps;
}

// Hashes up to the first NUL or 8 characters, so the key needs no terminator: "MAP01" hashes 5
// bytes whether it comes from a lookup key or a padded record.
uint32_t ShortNameHash(const char *key8)
{
	return uint32_t(crc32(0, reinterpret_cast<const Bytef *>(key8), uInt(strnlen(key8, 8))));
}

// With ns 13 (NSP_PATCHES) a global lump from a WAD also passes, but a global zip member does not;
// with ns 2 (NSP_FLATS) only flats pass. A skin file's private number above 11 gets the same
// fallback to global lumps.
bool NamespaceMatches(const FLumpRecord &lump, int ns)
{
	if (lump.Namespace == ns)
		return true;
	return ns > NSP_LASTEXACT && lump.Namespace == NSP_GLOBAL && (lump.Flags & LF_INZIP) == 0;
}

// All 8 bytes count, including those after a shorter name, so the key must be upper case and
// NUL-padded like ShortName.
bool ShortNameEquals(const FLumpRecord &lump, const char *key8)
{
	return memcmp(lump.ShortName, key8, 8) == 0;
}

// Walks the short-name chain of the key; the first lump the test accepts.
template <typename Accept>
int WalkShortChain(const char *key8, Accept accept)
{
	if (!ChainsUsable())
		return -1;
	// Different names can share a bucket, so each link is compared by name as well. Later lumps
	// come first, which makes the first accepted one the newest.
	for (uint32_t i = Wads.FirstByName[ShortNameHash(key8) % Wads.NumLumps]; i != FWadCollection::NoLump;
	     i = Wads.NextByName[i])
	{
		const FLumpRecord &lump = Wads.Lumps[i];
		if (ShortNameEquals(lump, key8) && accept(lump))
			return int(i);
	}
	return -1;
}

template <typename Accept>
int WalkFullChain(const char *fullName, Accept accept)
{
	if (fullName == nullptr || !ChainsUsable())
		return -1;
	for (uint32_t i = Wads.FirstByFullName[MakeNameHash(fullName) % Wads.NumLumps]; i != FWadCollection::NoLump;
	     i = Wads.NextByFullName[i])
	{
		const FLumpRecord &lump = Wads.Lumps[i];
		if (lump.FullName != nullptr && W_CompareNoCase(lump.FullName, fullName) == 0 && accept(lump))
			return int(i);
	}
	return -1;
}

const char *PrintableName(const char *name)
{
	// Keeps a null pointer away from the %s of the error messages.
	return name != nullptr ? name : "(null)";
}

// The marker pairs merged after the sprites, in merge order.
struct FMarkerPair
{
	const char *Start;
	const char *End;
	int Namespace;
};

constexpr FMarkerPair LaterMarkerPairs[] = {
	{"F_START", "F_END", NSP_FLATS},         {"C_START", "C_END", NSP_COLORMAPS},
	{"A_START", "A_END", NSP_SCRIPTLIBS},     {"TX_START", "TX_END", NSP_TEXTURES},
	{"V_START", "V_END", NSP_VOICES},         {"HI_START", "HI_END", NSP_HIRES},
};

// Copies the name, fixes its separators, adds ".wad" when the last component
// has no extension and attaches the file.
void AttachListedFile(const char *name)
{
	// sizeof(".wad") is 5 because it counts the NUL. For "doom2" that gives 10 bytes, just enough
	// for "doom2.wad" and its terminator; the copy below takes 6, the name with its NUL.
	const size_t size = strlen(name) + sizeof(".wad");
	std::unique_ptr<char[]> path(new char[size]);
	memcpy(path.get(), name, size - sizeof(".wad") + 1);
	FixPathSeparators(path.get());
	AddMissingExtension(path.get(), size, ".wad");
	W_AttachFile(path.get(), nullptr, -1);
}
}  // namespace

FWadCollection::~FWadCollection()
{
	Clear();
}

void FWadCollection::Clear()
{
	// The records have no destructor to free their names, so this must come before Lumps is
	// emptied.
	for (FLumpRecord &lump : Lumps)
		delete[] lump.FullName;
	Lumps.Clear();
	for (WadFileRecord *file : Files)
		delete file;
	Files.Clear();
	NumLumps = 0;
	FirstByName.Clear();
	NextByName.Clear();
	FirstByFullName.Clear();
	NextByFullName.Clear();
}

int W_CompareNoCase(const char *a, const char *b)
{
	for (;; ++a, ++b)
	{
		// Bytes are compared unsigned, so characters above 127 sort after ASCII whatever the sign
		// of char.
		const unsigned char ca = static_cast<unsigned char>(AsciiLower(*a));
		const unsigned char cb = static_cast<unsigned char>(AsciiLower(*b));
		// Equal bytes that are both NUL end the loop with 0; if only one string has ended, the
		// bytes differ and the shorter sorts first.
		if (ca != cb || ca == 0)
			return int(ca) - int(cb);
	}
}

int W_CompareNoCaseN(const char *a, const char *b, size_t count)
{
	for (size_t i = 0; i < count; ++i)
	{
		const unsigned char ca = static_cast<unsigned char>(AsciiLower(a[i]));
		const unsigned char cb = static_cast<unsigned char>(AsciiLower(b[i]));
		if (ca != cb || ca == 0)
			return int(ca) - int(cb);
	}
	return 0;
}

void W_AppendFileList(FWadListNode **list, const char *name)
{
	// Moves along the links themselves rather than the nodes, so an empty list needs no special
	// case: the assignment then fills the caller's head pointer.
	while (*list != nullptr)
		list = &(*list)->Next;
	*list = new FWadListNode{nullptr, CopyString(name)};
}

void W_InitMultipleFiles(FWadListNode **list)
{
	Wads.Clear();

	for (int fileNumber = 1; *list != nullptr; ++fileNumber)
	{
		FWadListNode *node = *list;
		*list = node->Next;
		// The node is unlinked and its name owned here before the file is attached, so an error
		// thrown while attaching leaks neither and leaves the list at the next entry.
		std::unique_ptr<char[]> name(node->Name);
		delete node;

		const int firstLump = int(Wads.NumLumps);
		AttachListedFile(name.get());
		// Counts list entries, not files that gave lumps: the first two entries are never
		// isolated, the third is the first that can be.
		if (fileNumber >= 3)
			W_IsolateSkins(firstLump);
	}

	if (Wads.NumLumps == 0)
		I_DieWithError("W_InitMultipleFiles: no files found");

	// The sprite block is renamed at once, while its start number still holds; the later merges
	// move lumps to the end and can shift it.
	const int spriteStart = W_MarkNamespaces("S_START", "S_END", NSP_SPRITES);
	if (spriteStart >= 0)
		W_RenameSprites(spriteStart);
	for (const FMarkerPair &pair : LaterMarkerPairs)
		W_MarkNamespaces(pair.Start, pair.End, pair.Namespace);

	W_BuildHashChains();
}

void W_BuildHashChains()
{
	const uint32_t count = Wads.NumLumps;
	TArray<uint32_t> *chains[] = {&Wads.FirstByName, &Wads.NextByName, &Wads.FirstByFullName, &Wads.NextByFullName};
	for (TArray<uint32_t> *chain : chains)
	{
		chain->Resize(count);
		for (uint32_t &link : *chain)
			link = FWadCollection::NoLump;
	}

	for (uint32_t i = 0; i < count; ++i)
	{
		const FLumpRecord &lump = Wads.Lumps[i];
		char key[8];
		W_UpperCopy8(key, lump.ShortName);
		const uint32_t bucket = ShortNameHash(key) % count;
		// Inserting at the head while counting up puts later lumps first. If lumps 5 and 40 share
		// a bucket, 5 is linked first, then NextByName[40] becomes 5 and the bucket points to 40.
		Wads.NextByName[i] = Wads.FirstByName[bucket];
		Wads.FirstByName[bucket] = i;

		if (lump.FullName == nullptr)
			continue;
		const uint32_t fullBucket = MakeNameHash(lump.FullName) % count;
		Wads.NextByFullName[i] = Wads.FirstByFullName[fullBucket];
		Wads.FirstByFullName[fullBucket] = i;
	}
}

int W_FindLumpNum(const char *name, int ns)
{
	if (name == nullptr)
		return -1;
	// Looks at no more than 9 characters to tell whether the name is too long. "sprites/a.png" is
	// refused, "TEXTURE12" goes on as "TEXTURE1", and a short "A.B" is looked up as it is.
	if (strnlen(name, 9) > 8 && strpbrk(name, "/.") != nullptr)
		return -1;
	char key[8];
	W_UpperCopy8(key, name);
	return WalkShortChain(key, [ns](const FLumpRecord &lump) { return NamespaceMatches(lump, ns); });
}

int W_GetNumForName(const char *name, int ns)
{
	const int lump = W_FindLumpNum(name, ns);
	if (lump < 0)
		I_RaiseError("W_GetNumForName: %s not found!", PrintableName(name));
	return lump;
}

int W_FindLumpNumInFile(const char *name, int ns, int file, bool exact)
{
	if (file < 0)
		return W_FindLumpNum(name, ns);
	if (name == nullptr)
		return -1;
	char key[8];
	W_UpperCopy8(key, name);
	return WalkShortChain(key, [=](const FLumpRecord &lump) {
		if (lump.Namespace != ns)
			return false;
		// With file 2 and exact unset, lumps of files 0 to 2 pass and the latest wins. Markers the
		// program made have index -1 and are kept out by the lower bound.
		return exact ? lump.FileIndex == file : lump.FileIndex >= 0 && lump.FileIndex <= file;
	});
}

// Scans the directory itself, because the chains run from late to early; it therefore works before
// they are built. Start with *cursor at 0 and pass it back unchanged: matches at 5 and 40 return 5
// (cursor 6), then 40 (cursor 41), then -1.
int W_NextMatch(const char *name, int *cursor, bool anyNamespace)
{
	const uint32_t count = Wads.NumLumps;
	if (name != nullptr && unsigned(*cursor) < count)
	{
		char key[8];
		W_UpperCopy8(key, name);
		for (uint32_t i = uint32_t(*cursor); i < count; ++i)
		{
			const FLumpRecord &lump = Wads.Lumps[i];
			if (ShortNameEquals(lump, key) && (anyNamespace || lump.Namespace == NSP_GLOBAL))
			{
				*cursor = int(i + 1);
				return int(i);
			}
		}
	}
	*cursor = int(count);
	return -1;
}

int W_FindFullName(const char *fullName)
{
	return WalkFullChain(fullName, [](const FLumpRecord &) { return true; });
}

int GetNumForFullName(const char *fullName)
{
	const int lump = W_FindFullName(fullName);
	if (lump < 0)
		I_RaiseError("GetNumForFullName: %s not found!", PrintableName(fullName));
	return lump;
}

int W_FindFullNameInFile(const char *fullName, int file)
{
	if (file < 0)
		return W_FindFullName(fullName);
	return WalkFullChain(fullName, [file](const FLumpRecord &lump) { return lump.FileIndex == file; });
}

int W_LumpCount()
{
	return int(Wads.NumLumps);
}

int32_t W_LumpLength(int lump)
{
	if (!LumpInRange(lump))
		I_RaiseError("W_LumpLength: %i >= NumLumps", lump);
	return Wads.Lumps[unsigned(lump)].Size;
}

void W_LumpName(char *name8, int lump)
{
	if (!LumpInRange(lump))
	{
		name8[0] = '\0';
		return;
	}
	W_UpperCopy8(name8, Wads.Lumps[unsigned(lump)].ShortName);
}

// The pointer leads into the directory's own storage, so it must not be freed or kept once the
// directory changes.
const char *W_LumpFullName(int lump)
{
	if (!LumpInRange(lump))
		return nullptr;
	const FLumpRecord &record = Wads.Lumps[unsigned(lump)];
	return record.FullName != nullptr ? record.FullName : record.ShortName;
}

// An unknown lump gives 0, which is also NSP_GLOBAL, so the result alone does not prove that the
// lump exists.
int W_LumpNamespace(int lump)
{
	return LumpInRange(lump) ? Wads.Lumps[unsigned(lump)].Namespace : 0;
}

int W_LumpFlags(int lump)
{
	return LumpInRange(lump) ? Wads.Lumps[unsigned(lump)].Flags : 0;
}

bool W_LumpIsScrambled(int lump)
{
	return (W_LumpFlags(lump) & LF_SCRAMBLED) != 0;
}

// -1 stands both for an unknown lump and for a marker the program made.
int W_LumpFile(int lump)
{
	return LumpInRange(lump) ? Wads.Lumps[unsigned(lump)].FileIndex : -1;
}

bool W_LumpNameIs(int lump, const char *name)
{
	if (!LumpInRange(lump) || name == nullptr)
		return false;
	// The NUL takes part in the comparison, so "MAP01" does not match "MAP011"; beyond 8
	// characters the name is ignored.
	return W_CompareNoCaseN(Wads.Lumps[unsigned(lump)].ShortName, name, 8) == 0;
}

int W_FileCount()
{
	return int(Wads.Files.Size());
}

const char *W_FilePath(int file)
{
	return FileInRange(file) ? Wads.Files[unsigned(file)]->Path : nullptr;
}

// Only '/' separates: "data/pack:map01.wad" gives "pack:map01.wad". The result points into the
// stored path.
const char *W_FileName(int file)
{
	const char *path = W_FilePath(file);
	if (path == nullptr)
		return nullptr;
	const char *slash = strrchr(path, '/');
	return slash != nullptr ? slash + 1 : path;
}

// Wads keeps ownership of the reader, which Clear destroys, so callers must not delete it.
FileReader *W_GetArchiveReader(int file)
{
	return FileInRange(file) ? Wads.Files[unsigned(file)] : nullptr;
}

int W_FindFile(const char *name)
{
	if (name == nullptr)
		return -1;
	const bool wholePath = strchr(name, '/') != nullptr;
	for (int file = 0; file < W_FileCount(); ++file)
	{
		const char *candidate = wholePath ? W_FilePath(file) : W_FileName(file);
		if (candidate != nullptr && W_CompareNoCase(candidate, name) == 0)
			return file;
	}
	return -1;
}
