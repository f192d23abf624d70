// Lump readers: the reader class, the readers of the open resource files, and
// opening, reopening and reading lumps whole.
//
// An owned block is shared by copies of a reader; its count of extra holders
// sits in a header in front of the data (32 bits, so it cannot wrap), which
// leaves the zero byte after the data free to end the text. A zip member's data
// offset is taken from its local header on first use, and only once it is
// known to lie inside the file. A separate file is only ever looked for below
// its resource file: a name that is absolute or climbs with ".." reads as
// missing.
#include "core/w_lump.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/m_alloc.h"
#include "core/m_bytereader.h"
#include "core/m_error.h"
#include "core/m_print.h"
#include "core/w_containers.h"
#include "core/w_wad.h"

namespace
{
// Only this many bytes at a lump's start are stored scrambled; later bytes are plain.
constexpr int32_t ScrambledBytes = 256;
// The fixed part of a zip local header. The member's name and extra field follow it, and their
// lengths stand at offsets 26 and 28.
constexpr int32_t LocalHeaderSize = 30;

struct FBlockHeader
{
	// Holders beyond the first: 0 means a single owner, whose release frees the block.
	uint32_t ExtraHolders;
	uint32_t Unused;  // keeps the data 8-byte aligned
};

// Valid only for data that came from NewBlock, since it steps back over the header placed there.
// The const_cast is needed because readers keep their memory as const while the count must change.
FBlockHeader *HeaderOf(const uint8_t *data)
{
	return reinterpret_cast<FBlockHeader *>(const_cast<uint8_t *>(data)) - 1;
}

// Byte p of the lump, for p below 256, was stored XORed with p / 2.
void Unscramble(uint8_t *bytes, int32_t position, int32_t count)
{
	// A failed or empty read leaves nothing to undo, and neither does one that starts at byte 256
	// or later.
	if (position < 0 || position >= ScrambledBytes || count <= 0)
		return;
	// Stops at the end of the scrambled part: 20 bytes read from position 250 leave a span of 6.
	int32_t span = ScrambledBytes - position < count ? ScrambledBytes - position : count;
	// RFF_XorBlock steps its key after every two bytes counted from the buffer's start, so it has
	// to begin at an even position. For position 5, byte 5 is XORed with 2 here, and the block
	// then starts at byte 6 with key 3.
	if (position & 1)
	{
		*bytes++ ^= uint8_t(position / 2);
		++position;
		--span;
	}
	if (span > 0)
		RFF_XorBlock(bytes, uint32_t(position / 2), size_t(span));
}

int32_t NonNegative(int32_t value)
{
	return value > 0 ? value : 0;
}

// The unsigned cast turns a negative index, such as the -1 of merged namespace markers, into a
// huge one, so such records have no file.
FWadCollection::WadFileRecord *FileOf(const FLumpRecord &lump)
{
	if (unsigned(lump.FileIndex) >= Wads.Files.Size())
		return nullptr;
	return Wads.Files[unsigned(lump.FileIndex)];
}

const char *NameOf(const FLumpRecord &lump)
{
	return lump.FullName != nullptr ? lump.FullName : lump.ShortName;
}

// Turns Position from the local header's offset into the data's offset, in the directory record
// itself. It moves the file's read position, so callers seek only afterwards.
void ResolvePendingHeader(FLumpRecord &lump, FWadCollection::WadFileRecord *file)
{
	if ((lump.Flags & LF_HEADERPENDING) == 0 || file == nullptr)
		return;
	uint8_t header[LocalHeaderSize];
	// Stays at this value when the header cannot be read, so that the range check below raises the
	// error for that case too.
	int64_t data = INT64_MAX;
	// A header at 100 with an 8-byte name and a 4-byte extra field gives 100 + 30 + 8 + 4 = 142.
	if (file->Seek(lump.Position, SEEK_SET) == 0 && file->Read(header, LocalHeaderSize) == LocalHeaderSize)
		data = int64_t(lump.Position) + LocalHeaderSize + FBoundedReader::LoadLE16(header + 26) + FBoundedReader::LoadLE16(header + 28);
	// A PackedSize of -1 means that none is recorded, and Size is used. The check subtracts from
	// the file length because adding to INT64_MAX would overflow.
	const int64_t packed = lump.PackedSize >= 0 ? lump.PackedSize : lump.Size;
	if (data > file->GetLength() - packed)
		I_RaiseError("%s: '%s' lies past the end of the file", file->Path, NameOf(lump));
	lump.Position = int32_t(data);
	// Without this the next use would take the data for another local header.
	lump.Flags &= uint16_t(~LF_HEADERPENDING);
}

// A negative number becomes a huge unsigned one and fails as well.
bool InRange(int lump)
{
	return unsigned(lump) < Wads.NumLumps && unsigned(lump) < Wads.Lumps.Size();
}

// Inflates the member at the file record's current place into an owned block.
FWadLump InflateMember(const FLumpRecord &lump, FWadCollection::WadFileRecord &file)
{
	const int32_t size = NonNegative(lump.Size);
	// No reader owns the block until the return at the end, so each way out by an exception has to
	// free it.
	uint8_t *block = FWadLump::NewBlock(size);
	try
	{
		FileReaderZ inflater(file, true);
		inflater.Read(block, size);
	}
	catch (const CRecoverableError &error)
	{
		// The stream's own message cannot say which of the loaded files and
		// members is damaged.
		FWadLump::FreeBlock(block);
		I_RaiseError("%s (%s in %s)", error.GetMessage(), lump.FullName != nullptr ? lump.FullName : lump.ShortName,
			file.Path != nullptr ? file.Path : "?");
	}
	catch (...)
	{
		// Any other exception passes on unchanged once the block is freed.
		FWadLump::FreeBlock(block);
		throw;
	}
	return FWadLump(block, size, true);
}

// A member of a resource file held in memory; an entry that does not fit in the
// image reads as empty.
FWadLump ImageMember(const FLumpRecord &lump, const FWadCollection::WadFileRecord &file)
{
	const bool scrambled = (lump.Flags & LF_SCRAMBLED) != 0;
	// Summed in 64 bits, as two large 32-bit fields could wrap to a small or negative end.
	const int64_t end = int64_t(lump.Position) + lump.Size;
	if (lump.Position < 0 || lump.Size < 0 || end > file.GetLength())
		return FWadLump(file.MemoryImage, 0, false);
	// The reader points into the image without copying it, so it must not outlive the file record,
	// whose destructor frees the image.
	return FWadLump(file.MemoryImage + lump.Position, lump.Size, false, scrambled);
}

// Checks the name one path component at a time. "a/../b" is refused, while "a..b" and "..." pass
// because only a component that is exactly ".." counts.
bool SeparateNameAllowed(const char *name)
{
	if (name == nullptr || name[0] == '\0' || name[0] == '/')
		return false;
	for (const char *part = name; part != nullptr;)
	{
		if (part[0] == '.' && part[1] == '.' && (part[2] == '/' || part[2] == '\0'))
			return false;
		part = strchr(part, '/');
		if (part != nullptr)
			++part;
	}
	return true;
}

// Static, so that readers which do not own it can point at it for as long as they live.
const uint8_t MissingSeparateFile[1] = {0};

FWadLump OpenSeparateFile(const FLumpRecord &lump, const FWadCollection::WadFileRecord *file)
{
	FRefString path;
	if (file != nullptr)
		path.Printf("%s/%s", file->Path, lump.FullName != nullptr ? lump.FullName : "");
	else
		path = lump.FullName;
	// The check is made on the lump's own name, not on the joined path, which may well begin with
	// '/'.
	FILE *stream = SeparateNameAllowed(lump.FullName) ? fopen(path.GetChars(), "rb") : nullptr;
	if (stream == nullptr)
	{
		C_Print("%s: Unable to open file\n", NameOf(lump));
		return FWadLump(MissingSeparateFile, 1, false);
	}
	// The directory's Size decides the length, not the file on disk. With Size 100, a 60-byte file
	// gets bytes 60 to 99 zeroed, and a longer file is cut off.
	const int32_t size = NonNegative(lump.Size);
	uint8_t *block = FWadLump::NewBlock(size);
	const size_t got = fread(block, 1, size_t(size), stream);
	memset(block + got, 0, size_t(size) - got);
	fclose(stream);
	return FWadLump(block, size, true);
}

// Opens the lump and reads all of it; returns the count read.
int32_t ReadWhole(int lump, void *destination, int32_t &size)
{
	// Opening comes first because it raises an error for a bad lump number, which the indexing
	// below relies on.
	FWadLump reader = W_OpenLumpNum(lump);
	size = NonNegative(Wads.Lumps[unsigned(lump)].Size);
	return reader.Read(destination, size);
}
}  // namespace

FWadLump::FWadLump() = default;

// With owns set, the block must come from NewBlock: the constructor writes the share count in
// front of the data.
FWadLump::FWadLump(const void *block, int32_t length, bool owns, bool scrambled)
	: Memory(static_cast<const uint8_t *>(block)), OwnsMemory(owns), Scrambled(scrambled)
{
	Length = NonNegative(length);
	if (owns)
		HeaderOf(Memory)->ExtraHolders = 0;
}

FWadLump::FWadLump(FILE *file, int32_t length, bool scrambled)
	: FileReader(file, length)
{
	Scrambled = scrambled;
}

FWadLump::FWadLump(const FileReader &other, int32_t length, bool scrambled)
	: FileReader(other, length)
{
	Scrambled = scrambled;
}

FWadLump::FWadLump(const FWadLump &other)
	: FileReader()
{
	CopyFrom(other);
}

FWadLump::FWadLump(FWadLump &&other) noexcept
{
	TakeFrom(other);
}

FWadLump &FWadLump::operator=(const FWadLump &other)
{
	// Releasing first on self-assignment could free the very block about to be copied.
	if (this != &other)
	{
		Release();
		CopyFrom(other);
	}
	return *this;
}

FWadLump &FWadLump::operator=(FWadLump &&other) noexcept
{
	if (this != &other)
	{
		Release();
		TakeFrom(other);
	}
	return *this;
}

FWadLump::~FWadLump()
{
	Release();
}

void FWadLump::CopyFrom(const FWadLump &other)
{
	File = other.File;
	Length = other.Length;
	StartPos = other.StartPos;
	FilePos = other.FilePos;
	// Two readers closing one stream would close it twice, so a copy depends on the original
	// keeping the stream open.
	CloseOnDestruct = false;
	Memory = other.Memory;
	OwnsMemory = other.OwnsMemory;
	Scrambled = other.Scrambled;
	if (OwnsMemory)
		HeaderOf(Memory)->ExtraHolders++;
}

void FWadLump::TakeFrom(FWadLump &other)
{
	File = other.File;
	Length = other.Length;
	StartPos = other.StartPos;
	FilePos = other.FilePos;
	CloseOnDestruct = other.CloseOnDestruct;
	Memory = other.Memory;
	OwnsMemory = other.OwnsMemory;
	Scrambled = other.Scrambled;
	// The emptied source has nothing left to close or free when its own destructor runs.
	other.File = nullptr;
	other.CloseOnDestruct = false;
	other.Memory = nullptr;
	other.OwnsMemory = false;
	other.Length = other.StartPos = other.FilePos = 0;
}

// Clears what it gives up, so a second call does nothing.
void FWadLump::Release()
{
	if (CloseOnDestruct && File != nullptr)
		fclose(File);
	File = nullptr;
	CloseOnDestruct = false;
	if (OwnsMemory)
	{
		// A reader with two copies has ExtraHolders 2: two releases count down to 0 and the third
		// frees. The allocation begins at the header, so that is the pointer to free.
		FBlockHeader *header = HeaderOf(Memory);
		if (header->ExtraHolders == 0)
			free(header);
		else
			header->ExtraHolders--;
	}
	Memory = nullptr;
	OwnsMemory = false;
}

uint8_t *FWadLump::NewBlock(int32_t length)
{
	const size_t size = size_t(NonNegative(length));
	// For length 10 this asks for 8 + 10 + 1 bytes: header, data and the closing zero.
	auto *header = static_cast<FBlockHeader *>(M_AllocChecked(sizeof(FBlockHeader) + size + 1));
	header->ExtraHolders = 0;
	uint8_t *data = reinterpret_cast<uint8_t *>(header + 1);
	data[size] = 0;
	return data;
}

void FWadLump::FreeBlock(uint8_t *block)
{
	if (block != nullptr)
		free(HeaderOf(block));
}

int32_t FWadLump::Seek(int32_t offset, int origin)
{
	if (Memory == nullptr)
		return FileReader::Seek(offset, origin);
	FilePos = M_BlockSeekTarget(offset, origin, FilePos, Length);
	return 0;
}

int32_t FWadLump::Read(void *buffer, int32_t count)
{
	// Taken before the read moves the position, because Unscramble needs the place of the first
	// byte read. It is then given the count actually read, so the rest of the buffer stays
	// untouched.
	const int32_t start = Tell();
	const int32_t got = Memory != nullptr ? M_CopyFromBlock(Memory, Length, FilePos, buffer, count) : FileReader::Read(buffer, count);
	if (Scrambled)
		Unscramble(static_cast<uint8_t *>(buffer), start, got);
	return got;
}

FWadCollection::WadFileRecord::WadFileRecord(FILE *file)
	: FileReader(file)
{
	CloseOnDestruct = true;
}

// Takes the image over; the destructor releases it with free, so it must not come from new[].
FWadCollection::WadFileRecord::WadFileRecord(uint8_t *image, int32_t length)
	: MemoryImage(image)
{
	Length = NonNegative(length);
}

FWadCollection::WadFileRecord::~WadFileRecord()
{
	delete[] Path;
	free(MemoryImage);
}

int32_t FWadCollection::WadFileRecord::Seek(int32_t offset, int origin)
{
	if (MemoryImage == nullptr)
		return FileReader::Seek(offset, origin);
	FilePos = M_BlockSeekTarget(offset, origin, FilePos, Length);
	return 0;
}

int32_t FWadCollection::WadFileRecord::Read(void *buffer, int32_t count)
{
	if (MemoryImage == nullptr)
		return FileReader::Read(buffer, count);
	return M_CopyFromBlock(MemoryImage, Length, FilePos, buffer, count);
}

FWadLump W_OpenLumpNum(int lump)
{
	if (!InRange(lump))
		I_RaiseError("W_OpenLumpNum: %u >= NumLumps", unsigned(lump));
	FLumpRecord &record = Wads.Lumps[unsigned(lump)];
	FWadCollection::WadFileRecord *file = FileOf(record);
	// Must precede the seek, which needs the data's final Position. That seek in turn sets where
	// the inflater and the shared-stream reader below begin.
	ResolvePendingHeader(record, file);
	if (file != nullptr)
		file->Seek(record.Position, SEEK_SET);

	// Tested before the missing-file case, since a separate file can be opened without a resource
	// file.
	if (record.Flags & LF_SEPARATEFILE)
		return OpenSeparateFile(record, file);
	if (file == nullptr)
		return FWadLump();
	// Tested before the memory case: the inflater reads through the file record, whether that is
	// on disk or in memory.
	if (record.Flags & LF_DEFLATED)
		return InflateMember(record, *file);
	if (file->MemoryImage != nullptr)
		return ImageMember(record, *file);
	return FWadLump(*file, NonNegative(record.Size), (record.Flags & LF_SCRAMBLED) != 0);
}

FWadLump *W_ReopenLumpNum(int lump)
{
	if (!InRange(lump))
		I_RaiseError("W_ReopenLumpNum: %u >= NumLumps", unsigned(lump));
	FLumpRecord &record = Wads.Lumps[unsigned(lump)];
	FWadCollection::WadFileRecord *file = FileOf(record);
	ResolvePendingHeader(record, file);

	if (record.Flags & LF_SEPARATEFILE)
		return new FWadLump(OpenSeparateFile(record, file));
	if (file == nullptr)
		return new FWadLump();
	if (record.Flags & LF_DEFLATED)
	{
		// Inflating moves the position other readers may share, so it is put back afterwards. The
		// result lies in its own block and needs the stream no more.
		const int32_t saved = file->Tell();
		file->Seek(record.Position, SEEK_SET);
		auto reader = std::make_unique<FWadLump>(InflateMember(record, *file));
		file->Seek(saved, SEEK_SET);
		return reader.release();
	}
	// Readers over memory keep their own position, so no second stream is needed.
	if (file->MemoryImage != nullptr)
		return new FWadLump(ImageMember(record, *file));

	FILE *stream = fopen(file->Path, "rb");
	if (stream == nullptr)
		I_RaiseError("Could not reopen %s\n", file->Path);
	// The reader takes the stream's current offset as its start, so the seek has to come before it
	// is built.
	fseek(stream, record.Position, SEEK_SET);
	return new FWadLump(stream, NonNegative(record.Size), (record.Flags & LF_SCRAMBLED) != 0);
}

void W_ReadLump(int lump, void *destination)
{
	int32_t size = 0;
	const int32_t got = ReadWhole(lump, destination, size);
	if (got != size)
		I_RaiseError("W_ReadLump: only read %ld of %ld on lump %i\n", long(got), long(size), lump);
}

FRefString ConstructStringFromLump(int lump)
{
	FWadLump reader = W_OpenLumpNum(lump);
	const int32_t size = NonNegative(Wads.Lumps[unsigned(lump)].Size);
	// The NUL counts towards the length: a 5-byte lump gives a string of length 6.
	FRefString text(size_t(size) + 1);
	char *characters = text.PinBuffer();
	const int32_t got = reader.Read(characters, size);
	characters[size] = '\0';
	// Unpinned before the short-read check, so an error does not leave the string pinned.
	text.UnpinBuffer();
	if (got != size)
	{
		I_RaiseError("ConstructStringFromLump: Only read %ld of %ld bytes on lump %i (%s)\n", long(got), long(size), lump,
		             W_LumpFullName(lump));
	}
	return text;
}

FLumpData W_LoadWholeLump(int lump)
{
	return FLumpData(ConstructStringFromLump(lump));
}

// May read the local header and update the record, and so can raise an error for a damaged member.
int32_t GetLumpOffset(int lump)
{
	if (!InRange(lump))
		I_RaiseError("GetLumpOffset: %i >= NumLumps", lump);
	FLumpRecord &record = Wads.Lumps[unsigned(lump)];
	ResolvePendingHeader(record, FileOf(record));
	return record.Position;
}

bool IsUncompressedFile(int lump)
{
	if (!InRange(lump))
		I_RaiseError("IsUncompressedFile: %u >= NumLumps", unsigned(lump));
	const FLumpRecord &record = Wads.Lumps[unsigned(lump)];
	const FWadCollection::WadFileRecord *file = FileOf(record);
	// These need inflating, another file or unscrambling, so their bytes cannot be used directly.
	if (record.Flags & (LF_DEFLATED | LF_SEPARATEFILE | LF_SCRAMBLED))
		return false;
	return file != nullptr && file->MemoryImage == nullptr;
}
