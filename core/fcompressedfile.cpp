// Compressed files, compressed memory files and PNG chunk files.
//
// A file collects its whole content in memory; the disk or the PNG stream sees
// it once, when the file is closed. A file written by name reaches its target
// through the safe writer: a temporary file beside it, renamed over the target
// only after every byte is synced, so a failed save keeps the old file. Image
// and chunk lengths come from outside: they are checked against the bytes
// that follow them before anything is allocated.
#include "core/fcompressedfile.h"

#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <exception>
#include <zlib.h>

#include "core/farchive.h"
#include "core/m_alloc.h"
#include "core/m_bytereader.h"
#include "core/m_error.h"
#include "core/m_files.h"
#include "core/m_print.h"

namespace
{
// Initialised at compile time, so a source registered by another file's static initialiser cannot
// be overwritten by a later one here. Null means that no source is registered, and PackImage then
// goes by NoCompression alone.
constinit FStorePlainSource StorePlainSource = nullptr;
}  // namespace

void M_SetStorePlainSource(FStorePlainSource source)
{
	StorePlainSource = source;
}

namespace
{
constexpr uint32_t FirstCapacity = 16384;
constexpr uint32_t ImageHeaderSize = 8;
const char CompressedMagic[4] = {'F', 'L', 'Z', 'L'};
const char OldCompressedMagic[4] = {'F', 'L', 'Z', 'O'};

uint32_t ReadBigLong(const uint8_t *bytes)
{
	return FBoundedReader::LoadBE32(bytes);
}

// Most significant byte first whatever the host's order: 0x00000102 becomes 00 00 01 02. Image
// headers and PNG chunks both rely on this, and ReadBigLong is the inverse.
void WriteBigLong(uint8_t *bytes, uint32_t value)
{
	bytes[0] = uint8_t(value >> 24);
	bytes[1] = uint8_t(value >> 16);
	bytes[2] = uint8_t(value >> 8);
	bytes[3] = uint8_t(value);
}

[[noreturn]] void RaiseReadPastEnd()
{
	I_RaiseError("Attempt to read past end of cfile");
}

// A zero length writes nothing and never looks at the data pointer, so an empty chunk can pass its
// null Buffer. A short write raises an error that names the target through `what`.
void WriteChecked(FILE *file, const void *data, size_t length, const char *what)
{
	if (length != 0 && fwrite(data, 1, length, file) != length)
		I_RaiseError("Could not write %s: %s", what, strerror(errno));
}

// The bytes from the stream's position to its end; 0 when it cannot be told.
uint32_t StreamBytesLeft(FILE *file)
{
	const long here = ftell(file);
	if (here < 0 || fseek(file, 0, SEEK_END) != 0)
		return 0;
	const long end = ftell(file);
	// Measuring must not move the stream: the callers go on reading from where they stood.
	fseek(file, here, SEEK_SET);
	if (end < here)
		return 0;
	const unsigned long left = (unsigned long)(end - here);
	// A long may be wider than 32 bits, so a larger remainder is capped instead of losing its
	// upper bits.
	return left > 0xFFFFFFFFul ? 0xFFFFFFFFu : uint32_t(left);
}
}  // namespace

// ---------------------------------------------------------------------------
// FCompressedFile

FCompressedFile::FCompressedFile() = default;

FCompressedFile::FCompressedFile(FILE *file, EOpenMode mode, bool dontCompress, bool postOpen)
{
	Mode = mode;
	File = file;
	NoCompression = dontCompress;
	if (mode == EReading && postOpen)
		Load();
}

FCompressedFile::FCompressedFile(const char *name, EOpenMode mode, bool dontCompress)
{
	Open(name, mode);
	// Set only after Open, because Open begins with Close, whose ReleaseBuffer resets the flag to
	// false.
	NoCompression = dontCompress;
}

FCompressedFile::~FCompressedFile()
{
	// A file destroyed while an error unwinds the save holds a partial
	// content: it must not replace what is on disk.
	if (std::uncaught_exceptions() > 0 && Mode == EWriting)
		Mode = ENotOpen;
	// An exception that leaves a destructor ends the program, so a commit that fails here is
	// swallowed. Callers that need to know whether the save succeeded must call Close themselves
	// first.
	try
	{
		FCompressedFile::Close();
	}
	catch (const CRecoverableError &)
	{
		// Nothing can be reported from here; the old file stays on disk.
	}
}

bool FCompressedFile::Open(const char *name, EOpenMode mode)
{
	// Whatever was open before is finished first, so earlier written content is committed here and
	// its failure raises before the new name is touched.
	Close();
	if (name == nullptr)
		return false;
	Mode = mode;
	if (mode == EWriting)
	{
		SafeWriter = new FSafeFileWriter(name);
		File = SafeWriter->File();
		if (File == nullptr)
		{
			delete SafeWriter;
			SafeWriter = nullptr;
			Mode = ENotOpen;
			return false;
		}
		TargetName = name;
		return true;
	}
	File = fopen(name, "rb");
	if (File == nullptr)
	{
		Mode = ENotOpen;
		return false;
	}
	TargetName = name;
	Load();
	// Load closes the stream and nulls File when the magic does not match, so File tells whether
	// the open succeeded. Errors behind the magic raise instead of returning false.
	return File != nullptr;
}

bool FCompressedFile::IsOpen() const
{
	return File != nullptr;
}

// Errors are collected in `failure` rather than raised at once, so the stream, the safe writer and
// the buffer are all released before the raise at the end. By then the object is reset to not
// open, and a second Close finds nothing to commit. The first failure is the one reported.
void FCompressedFile::Close()
{
	// Both conditions matter: a file being read must not be packed and written back, and the
	// destructor cancels a commit by changing Mode alone.
	const bool commit = File != nullptr && Mode == EWriting;
	FRefString failure;
	if (commit)
	{
		try
		{
			PackImage();
			WriteImageToDisk();
		}
		catch (const CRecoverableError &error)
		{
			failure = error.GetMessage();
		}
	}
	if (SafeWriter != nullptr)
	{
		if (commit && failure.IsEmpty())
		{
			if (!SafeWriter->Commit())
				failure.Printf("Could not write %s: %s", TargetName.GetChars(), strerror(errno));
		}
		else
		{
			SafeWriter->Abort();
		}
		delete SafeWriter;
		SafeWriter = nullptr;
	}
	else if (File != nullptr)
	{
		// fclose flushes what stdio still buffers, so a full disk may show only here. The result
		// counts only for a written file that has not failed already.
		if (fclose(File) != 0 && commit && failure.IsEmpty())
			failure.Printf("Could not write %s: %s", TargetName.IsEmpty() ? "cfile" : TargetName.GetChars(),
			               strerror(errno));
	}
	File = nullptr;
	TargetName = "";
	ReleaseBuffer();
	if (!failure.IsEmpty())
		I_RaiseError("%s", failure.GetChars());
}

void FCompressedFile::ReleaseBuffer()
{
	free(Buffer);
	Buffer = nullptr;
	Mode = ENotOpen;
	NoCompression = false;
	Position = Length = Capacity = 0;
}

// Doubling keeps many small writes cheap: from an empty buffer, 20000 needed bytes give 16384,
// then 32768. The arithmetic is 64-bit because doubling can reach 2^32, which is then cut to
// 0xFFFFFFFF, still enough for every 32-bit `needed`.
void FCompressedFile::Reserve(uint32_t needed)
{
	if (needed <= Capacity)
		return;
	uint64_t capacity = Capacity == 0 ? FirstCapacity : Capacity;
	while (capacity < needed)
		capacity *= 2;
	if (capacity > 0xFFFFFFFFu)
		capacity = 0xFFFFFFFFu;
	Buffer = static_cast<uint8_t *>(M_ReallocChecked(Buffer, size_t(capacity)));
	Capacity = uint32_t(capacity);
}

void FCompressedFile::Write(const void *memory, uint32_t length)
{
	if (Mode != EWriting)
		I_RaiseError("Tried to write to reading cfile");
	if (length == 0)
		return;
	// Summed in 64 bits, since a 32-bit sum could wrap to a small end that passes Reserve while
	// memcpy runs past the buffer.
	const uint64_t end = uint64_t(Position) + length;
	if (end > 0xFFFFFFFFu)
		I_RaiseError("Tried to write past the largest cfile");
	Reserve(uint32_t(end));
	memcpy(Buffer + Position, memory, length);
	Position = uint32_t(end);
	// Writing after a seek back overwrites in place and keeps the tail: with 100 bytes of content,
	// 4 bytes written at 10 move Position to 14 and leave Length at 100.
	if (Position > Length)
		Length = Position;
}

void FCompressedFile::Read(void *memory, uint32_t length)
{
	if (Mode != EReading)
		I_RaiseError("Tried to read from writing cfile");
	// A read is all or nothing: a request beyond the content raises and leaves Position where it
	// was, with no partial copy.
	if (uint64_t(Position) + length > Length)
		RaiseReadPastEnd();
	if (length == 0)
		return;
	memcpy(memory, Buffer + Position, length);
	Position += length;
}

// With origin 2 the offset is subtracted, so a positive offset counts back from the end: 10 in a
// content of 100 bytes gives 90. Clamping to Length means that a later Write can never leave a gap
// of unset bytes.
void FCompressedFile::Seek(int32_t offset, int origin)
{
	int64_t target = offset;
	if (origin == 1)
		target = int64_t(Position) + offset;
	else if (origin == 2)
		target = int64_t(Length) - offset;
	if (target < 0)
		target = 0;
	if (target > int64_t(Length))
		target = Length;
	Position = uint32_t(target);
}

// A packedLength of 0 marks data stored plainly, so unpackedLength is then the number of bytes
// that must follow. For packed data the expansion limit applies as well: 10 packed bytes may claim
// up to 10 * 1032 + 64 = 10384 bytes.
void FCompressedFile::CheckImageLengths(uint32_t packedLength, uint32_t unpackedLength, uint32_t bytesFollowing)
{
	const uint32_t dataLength = packedLength != 0 ? packedLength : unpackedLength;
	if (dataLength > bytesFollowing)
		RaiseReadPastEnd();
	// zlib expands at most 1032 to 1; anything claiming more is forged and
	// must not size the allocation.
	if (packedLength != 0 && uint64_t(unpackedLength) > uint64_t(packedLength) * 1032 + 64)
		I_RaiseError("Could not decompress cfile");
}

// The image is a big-endian packed length, or 0 when stored plainly, then the content length and
// the data. Afterwards Buffer, Length and Capacity describe the image and no longer the content,
// so this must run just once per commit, right before the image is written or kept.
void FCompressedFile::PackImage()
{
	uint8_t *packed = nullptr;
	uLongf packedLength = 0;
	bool store = (StorePlainSource != nullptr && StorePlainSource()) || NoCompression;
	if (!store)
	{
		// A first guess with some headroom: 100000 bytes of content get 100000 + 100 + 12 =
		// 100112. If zlib still finds the buffer too small, the loop frees it and tries again with
		// 1024 more.
		uLong size = uLong(Length) + Length / 1000 + 12;
		for (;;)
		{
			packed = static_cast<uint8_t *>(M_AllocChecked(size));
			packedLength = size;
			const int result = compress(packed, &packedLength, Buffer, Length);
			if (result != Z_BUF_ERROR)
			{
				// Compression that gains nothing is dropped in favour of plain storage. Empty
				// content ends here too, because even an empty zlib stream has a length above 0.
				if (result != Z_OK || packedLength >= Length)
				{
					C_DebugPrint("cfile could not be compressed\n");
					store = true;
				}
				else
				{
					C_DebugPrint("cfile shrank from %lu to %lu bytes\n", (unsigned long)Length,
					             (unsigned long)packedLength);
				}
				break;
			}
			free(packed);
			packed = nullptr;
			size += 1024;
		}
	}
	const uint32_t dataLength = store ? Length : uint32_t(packedLength);
	uint8_t *image = static_cast<uint8_t *>(M_AllocChecked(size_t(ImageHeaderSize) + dataLength));
	WriteBigLong(image, store ? 0 : dataLength);
	WriteBigLong(image + 4, Length);
	if (dataLength != 0)
		memcpy(image + ImageHeaderSize, store ? Buffer : packed, dataLength);
	// `packed` is null when compression was skipped, and free accepts that. The content may go
	// only now, since a plainly stored image was copied from it.
	free(packed);
	free(Buffer);
	Buffer = image;
	Length = Capacity = ImageHeaderSize + dataLength;
	Position = 0;
}

void FCompressedFile::WriteImageToDisk()
{
	const char *what = TargetName.IsEmpty() ? "cfile" : TargetName.GetChars();
	WriteChecked(File, CompressedMagic, sizeof(CompressedMagic), what);
	WriteChecked(File, Buffer, Length, what);
}

// A missing magic is an ordinary false, while damage behind it raises. Either way the stream is
// closed and File is null, so a caller must not close it again.
bool FCompressedFile::Load()
{
	char magic[4];
	if (fread(magic, 1, 4, File) != 4 || memcmp(magic, CompressedMagic, 4) != 0)
	{
		fclose(File);
		File = nullptr;
		Mode = ENotOpen;
		if (memcmp(magic, OldCompressedMagic, 4) == 0)
			C_Print("Compressed files from older Quorls are not supported.\n");
		return false;
	}
	try
	{
		uint8_t header[ImageHeaderSize];
		if (fread(header, 1, ImageHeaderSize, File) != ImageHeaderSize)
			RaiseReadPastEnd();
		const uint32_t packedLength = ReadBigLong(header);
		const uint32_t unpackedLength = ReadBigLong(header + 4);
		// The header has been read by now, so the count covers only the data behind it. This check
		// has to come before dataLength sizes the allocation.
		CheckImageLengths(packedLength, unpackedLength, StreamBytesLeft(File));
		const uint32_t dataLength = packedLength != 0 ? packedLength : unpackedLength;
		free(Buffer);
		Buffer = static_cast<uint8_t *>(M_AllocChecked(size_t(ImageHeaderSize) + dataLength));
		Capacity = ImageHeaderSize + dataLength;
		memcpy(Buffer, header, ImageHeaderSize);
		if (dataLength != 0 && fread(Buffer + ImageHeaderSize, 1, dataLength, File) != dataLength)
			RaiseReadPastEnd();
		UnpackImage();
	}
	catch (const CRecoverableError &)
	{
		fclose(File);
		File = nullptr;
		ReleaseBuffer();
		throw;
	}
	return true;
}

// Expects header and data in Buffer, with lengths that CheckImageLengths has accepted. On failure
// only the new content block is freed; Buffer still points to the image, and the caller decides
// what happens to it.
void FCompressedFile::UnpackImage()
{
	const uint32_t packedLength = ReadBigLong(Buffer);
	const uint32_t unpackedLength = ReadBigLong(Buffer + 4);
	uint8_t *content = static_cast<uint8_t *>(M_AllocChecked(unpackedLength != 0 ? unpackedLength : 1));
	if (packedLength != 0)
	{
		uLongf resultLength = unpackedLength;
		const int result = uncompress(content, &resultLength, Buffer + ImageHeaderSize, packedLength);
		// A stream that ends cleanly but yields fewer bytes than the header claims is refused too,
		// as the rest of the content would be unset memory.
		if (result != Z_OK || resultLength != unpackedLength)
		{
			free(content);
			I_RaiseError("Could not decompress cfile");
		}
	}
	else if (unpackedLength != 0)
	{
		memcpy(content, Buffer + ImageHeaderSize, unpackedLength);
	}
	// While a memory file is reopening, Buffer is the kept image itself, which must outlive the
	// expansion. The pointer is then simply replaced by the content.
	if (ReleaseAfterUnpack())
		free(Buffer);
	Buffer = content;
	Length = Capacity = unpackedLength;
	Position = 0;
}

// ---------------------------------------------------------------------------
// FCompressedMemFile

FCompressedMemFile::FCompressedMemFile() = default;

FCompressedMemFile::~FCompressedMemFile()
{
	FreeImage();
	ReleaseBuffer();
}

void FCompressedMemFile::FreeImage()
{
	free(ImplodedBuffer);
	ImplodedBuffer = nullptr;
}

bool FCompressedMemFile::Open(const char *name, EOpenMode mode)
{
	if (mode == EWriting)
	{
		if (name != nullptr)
			I_RaiseError("FCompressedMemFile cannot write to disk");
		return ReopenToWrite();
	}
	Close();
	ReleaseBuffer();
	if (name == nullptr)
		return false;
	File = fopen(name, "rb");
	if (File == nullptr)
		return false;
	Mode = EReading;
	// Load closes the stream itself when it fails, so only a successful load leaves File to be
	// closed here. The expanded content is all that is needed from then on.
	const bool loaded = Load();
	if (File != nullptr)
		fclose(File);
	File = nullptr;
	return loaded;
}

void FCompressedMemFile::Close()
{
	if (Mode == EReading)
	{
		// The expanded copy goes; the kept image stays for the next reading.
		ReleaseBuffer();
		return;
	}
	if (Mode != EWriting)
		return;
	PackImage();
	// The old image is freed only after the new one has been packed. Ownership then moves from
	// Buffer to ImplodedBuffer, and Buffer is nulled so that ReleaseBuffer does not free the image
	// just kept.
	FreeImage();
	ImplodedBuffer = Buffer;
	Buffer = nullptr;
	ReleaseBuffer();
}

bool FCompressedMemFile::ReopenToWrite()
{
	Close();
	ReleaseBuffer();
	Buffer = static_cast<uint8_t *>(M_AllocChecked(FirstCapacity));
	Capacity = FirstCapacity;
	Mode = EWriting;
	return true;
}

bool FCompressedMemFile::ReopenToRead()
{
	if (Buffer != nullptr || ImplodedBuffer == nullptr)
		return false;
	// Buffer borrows the kept image just for the expansion, and Reopening makes ReleaseAfterUnpack
	// answer false so that UnpackImage does not free it.
	Buffer = ImplodedBuffer;
	Mode = EReading;
	Reopening = true;
	try
	{
		UnpackImage();
	}
	catch (const CRecoverableError &)
	{
		Reopening = false;
		// Buffer still aliases the kept image after a failure; without this line ReleaseBuffer
		// would free it and leave ImplodedBuffer dangling.
		Buffer = nullptr;
		ReleaseBuffer();
		throw;
	}
	Reopening = false;
	return true;
}

void FCompressedMemFile::Serialize(FArchive &arc)
{
	if (arc.IsStoring())
	{
		if (ImplodedBuffer == nullptr)
			I_RaiseError("FCompressedMemFile must be compressed before storing");
		const uint32_t packedLength = ReadBigLong(ImplodedBuffer);
		const uint32_t unpackedLength = ReadBigLong(ImplodedBuffer + 4);
		arc.Write(CompressedMagic, sizeof(CompressedMagic));
		arc.Write(ImplodedBuffer, ImageHeaderSize + (packedLength != 0 ? packedLength : unpackedLength));
		return;
	}
	// Close turns content still being written into an image, so FreeImage has to come after it to
	// drop that one as well.
	Close();
	ReleaseBuffer();
	FreeImage();
	char magic[4];
	arc.Read(magic, 4);
	if (memcmp(magic, CompressedMagic, 4) != 0)
		I_RaiseError("Expected to extract a compressed file");
	uint32_t packedLength = 0, unpackedLength = 0;
	arc.SerializeInt32(packedLength).SerializeInt32(unpackedLength);
	CheckImageLengths(packedLength, unpackedLength, arc.BytesLeft());
	const uint32_t dataLength = packedLength != 0 ? packedLength : unpackedLength;
	uint8_t *image = static_cast<uint8_t *>(M_AllocChecked(size_t(ImageHeaderSize) + dataLength));
	// The header is rebuilt in big-endian form because UnpackImage and the storing branch read the
	// lengths back with ReadBigLong.
	WriteBigLong(image, packedLength);
	WriteBigLong(image + 4, unpackedLength);
	try
	{
		arc.Read(image + ImageHeaderSize, dataLength);
	}
	catch (const CRecoverableError &)
	{
		free(image);
		throw;
	}
	// Handed over only once the data has been read completely; until then the local pointer owns
	// the block and the handler above frees it.
	ImplodedBuffer = image;
}

// ---------------------------------------------------------------------------
// FPNGChunkFile

FPNGChunkFile::FPNGChunkFile(FILE *file, uint32_t id) : ChunkId(id)
{
	Mode = EWriting;
	NoCompression = true;
	Stream = file;
}

FPNGChunkFile::FPNGChunkFile(FILE *file, uint32_t id, uint32_t chunkLength) : ChunkId(id)
{
	Mode = EReading;
	Stream = file;
	// The length comes from the stream, so it is compared with the bytes left before it sizes the
	// buffer.
	if (chunkLength > StreamBytesLeft(file))
		RaiseReadPastEnd();
	Buffer = static_cast<uint8_t *>(M_AllocChecked(chunkLength != 0 ? chunkLength : 1));
	Capacity = Length = chunkLength;
	if (chunkLength != 0 && fread(Buffer, 1, chunkLength, file) != chunkLength)
	{
		ReleaseBuffer();
		RaiseReadPastEnd();
	}
	fseek(file, 4, SEEK_CUR);
}

FPNGChunkFile::~FPNGChunkFile()
{
	// Resets Mode as well, so the base destructor that runs next has nothing to commit. A chunk is
	// written by an explicit Close or not at all.
	ReleaseBuffer();
}

void FPNGChunkFile::Close()
{
	if (Mode != EWriting || Stream == nullptr)
	{
		ReleaseBuffer();
		return;
	}
	uint8_t header[8];
	WriteBigLong(header, Length);
	// MakeChunkId keeps the first character in the lowest byte, so the type goes out low byte
	// first, unlike the big-endian length before it.
	for (int i = 0; i < 4; ++i)
		header[4 + i] = uint8_t(ChunkId >> (8 * i));
	// A PNG chunk's CRC covers the type and the data but not the length, hence the start at header
	// + 4.
	uLong crc = crc32(0, header + 4, 4);
	if (Length != 0)
		crc = crc32(crc, Buffer, Length);
	uint8_t crcBytes[4];
	WriteBigLong(crcBytes, uint32_t(crc));
	try
	{
		WriteChecked(Stream, header, sizeof(header), "a savegame chunk");
		WriteChecked(Stream, Buffer, Length, "a savegame chunk");
		WriteChecked(Stream, crcBytes, sizeof(crcBytes), "a savegame chunk");
	}
	catch (const CRecoverableError &)
	{
		ReleaseBuffer();
		throw;
	}
	ReleaseBuffer();
}
