// The resource collection: every open resource file, one flat directory of
// their lumps, namespaces and the two name hashes over the directory.
//
// Everything else addresses game data by lump number. Names are looked up with
// the lump of the latest file winning; lump numbers and file indexes passed in
// are checked, and an unknown one gives the quiet defaults documented below
// (the get forms raise a recoverable error instead). Containers (w_containers)
// append records while files are attached, the marker merges (w_markers)
// regroup them; this module owns the directory, its start-up order and every
// lookup. Reading lump contents lives in w_lump.
#pragma once

#include <cstdint>

#include "core/files.h"
#include "core/tarray.h"
#include "core/w_lumpname.h"

enum ELumpNamespace : int32_t
{
	NSP_HIDDEN = -1,  // zip members outside the known folders: full name only
	NSP_GLOBAL = 0,
	NSP_SPRITES = 1,
	NSP_FLATS = 2,
	NSP_COLORMAPS = 3,
	NSP_SCRIPTLIBS = 4,
	NSP_TEXTURES = 5,
	NSP_RFFRAW = 6,
	NSP_RFFSFX = 7,
	NSP_VOICES = 9,
	NSP_HIRES = 10,
	NSP_SOUNDS = 12,
	NSP_PATCHES = 13,
	NSP_GRAPHICS = 14,
	NSP_MUSIC = 15,
};

// Namespaces above this one also accept a global lump that is not a zip member.
constexpr int32_t NSP_LASTEXACT = 11;

enum ELumpFlags : uint16_t
{
	LF_SCRAMBLED = 0x01,      // first 256 bytes of an RFF entry are scrambled
	LF_DEFLATED = 0x02,       // zip member stored with deflate
	LF_INZIP = 0x04,          // comes from a zip package
	LF_HEADERPENDING = 0x08,  // Position is still the zip member's local header
	LF_SEPARATEFILE = 0x10,   // the data is a file of its own, read whole on open
};

// One directory entry. Lives in a TArray, so it stays trivially copyable; the
// collection frees FullName.
struct FLumpRecord
{
	char *FullName;       // owned (new[]), or null for WAD lumps, single files and made markers
	char ShortName[9];    // upper case, NUL-padded; [8] is always 0
	int32_t FileIndex;    // index in Files; -1 for markers the program made
	uint16_t Flags;       // ELumpFlags
	int32_t Position;     // data offset in the file
	int32_t Size;         // bytes (uncompressed for zip members)
	int32_t Namespace;    // ELumpNamespace, or a skin file's private number
	int32_t PackedSize;   // compressed size of a zip member, else -1
};

class FWadCollection
{
public:
	// One open resource file, read from disk or from a memory image.
	class WadFileRecord : public FileReader
	{
	public:
		// Covers the whole stream and closes it when destroyed.
		explicit WadFileRecord(FILE *file);
		// Takes over the image, an M_AllocChecked block freed with free().
		WadFileRecord(uint8_t *image, int32_t length);
		~WadFileRecord() override;

		// Over a memory image these behave as a memory reader: the target is
		// clamped to the image.
		int32_t Seek(int32_t offset, int origin) override;
		int32_t Read(void *buffer, int32_t count) override;

		uint8_t *MemoryImage = nullptr;
		char *Path = nullptr;  // owned (new[]); "package:member" for a WAD from a zip
		int32_t FirstLump = 0;
		int32_t LastLump = -1;
	};

	FWadCollection() = default;
	~FWadCollection();
	FWadCollection(const FWadCollection &) = delete;
	FWadCollection &operator=(const FWadCollection &) = delete;

	// Closes every file and empties the directory and the hashes.
	void Clear();

	// Whoever changes Lumps keeps NumLumps equal to Lumps.Size().
	TArray<FLumpRecord> Lumps;
	TArray<WadFileRecord *> Files;  // owned
	uint32_t NumLumps = 0;

	// Hash chains of lump numbers, NumLumps buckets each, built last at
	// start-up; NoLump ends a chain. Later lumps come first in every chain.
	static constexpr uint32_t NoLump = 0xFFFFFFFFu;
	TArray<uint32_t> FirstByName;
	TArray<uint32_t> NextByName;
	TArray<uint32_t> FirstByFullName;
	TArray<uint32_t> NextByFullName;
};

extern FWadCollection Wads;

// The start-up list of files to load, in load order.
struct FWadListNode
{
	FWadListNode *Next;
	char *Name;  // owned (new[])
};

// Appends a copy of the name at the end of the list.
void W_AppendFileList(FWadListNode **list, const char *name);

// Builds the whole collection from the list (the previous contents are
// dropped), consuming every node and leaving the list empty. Ends the program
// with a fatal error when no file gave a single lump.
void W_InitMultipleFiles(FWadListNode **list);

// Rebuilds the hash chains over the current directory.
void W_BuildHashChains();

// Lookups by short name. A name longer than 8 characters that holds '/' or '.'
// is a full name and is never found here; longer names otherwise count by their
// first 8 characters.
int W_FindLumpNum(const char *name, int ns = NSP_GLOBAL);
int W_GetNumForName(const char *name, int ns = NSP_GLOBAL);
// A negative file is W_FindLumpNum; otherwise the namespace must be exact, and
// the lump must come from that file (exact) or that file or an earlier one.
int W_FindLumpNumInFile(const char *name, int ns, int file, bool exact);
// The next lump of that short name at or after *cursor, in directory order;
// *cursor moves past it. -1 (and *cursor = NumLumps) when none is left. Only
// global lumps count unless anyNamespace is set.
int W_NextMatch(const char *name, int *cursor, bool anyNamespace);

// Lookups by full name, case-insensitive.
int W_FindFullName(const char *fullName);
int GetNumForFullName(const char *fullName);
int W_FindFullNameInFile(const char *fullName, int file);

// Accessors of one lump.
int W_LumpCount();
int32_t W_LumpLength(int lump);
// Fills 8 bytes: no terminator when the name has 8 characters (print with
// "%.8s" or copy into 9 bytes). An unknown lump gets a single zero byte.
void W_LumpName(char *name8, int lump);
// The full name, else the short name; null for an unknown lump.
const char *W_LumpFullName(int lump);
int W_LumpNamespace(int lump);
int W_LumpFlags(int lump);
bool W_LumpIsScrambled(int lump);
int W_LumpFile(int lump);
bool W_LumpNameIs(int lump, const char *name);

// Accessors of one file.
int W_FileCount();
const char *W_FilePath(int file);
// The path after its last '/'.
const char *W_FileName(int file);
FileReader *W_GetArchiveReader(int file);
// A name with '/' is compared with whole paths, any other with file names;
// case-insensitive; the earliest file matching, or -1.
int W_FindFile(const char *name);

// ASCII comparisons without regard to case, as every name lookup here makes
// them (the locale plays no part).
int W_CompareNoCase(const char *a, const char *b);
int W_CompareNoCaseN(const char *a, const char *b, size_t count);
