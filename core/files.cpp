// Bounded readers over streams, memory and zlib streams.
//
// Positions are 32-bit as on the device; every sum of an offset and a position
// is done in 64 bits first, so a seek far out of range fails instead of
// wrapping around to some other place in the file.
#include "core/files.h"

#include <climits>
#include <cstring>

#include "core/m_error.h"
#include "core/m_misc.h"

namespace
{
int32_t CurrentOffset(FILE *file)
{
	return ClampToInt32(ftell(file));
}

// The end origin adds the offset, so going back from the end takes a negative one, unlike
// FCompressedFile::Seek. An origin that is neither SEEK_CUR nor SEEK_END counts from the start.
int64_t SeekTarget(int32_t offset, int origin, int64_t start, int64_t position, int64_t end)
{
	if (origin == SEEK_CUR)
		return position + offset;
	if (origin == SEEK_END)
		return end + offset;
	return start + offset;
}
}  // namespace

FileReader::FileReader() = default;

FileReader::FileReader(FILE *file, int32_t length)
	: File(file), Length(length), CloseOnDestruct(true)
{
	StartPos = FilePos = CurrentOffset(file);
}

// Shares the other reader's stream and covers `length` bytes from the stream's present offset,
// which need not be the other reader's own FilePos.
FileReader::FileReader(const FileReader &other, int32_t length)
	: File(other.File), Length(length)
{
	StartPos = FilePos = File != nullptr ? CurrentOffset(File) : 0;
}

FileReader::FileReader(const char *filename)
{
	File = fopen(filename, "rb");
	if (File == nullptr)
		I_RaiseError("Could not open %s", filename);
	CloseOnDestruct = true;
	Length = MeasureFileLength();
}

FileReader::FileReader(FILE *file)
	: File(file)
{
	Length = MeasureFileLength();
}

FileReader::~FileReader()
{
	if (CloseOnDestruct && File != nullptr)
		fclose(File);
}

int32_t FileReader::Tell() const
{
	return FilePos - StartPos;
}

// Positions are absolute in the stream: with StartPos 100 and Length 50, an offset of -10 from the
// end gives 140, which Tell reports as 40. A target outside the reader's own range is accepted as
// long as it fits 0 to INT32_MAX; Read then returns 0. A failed seek leaves FilePos unchanged.
int32_t FileReader::Seek(int32_t offset, int origin)
{
	if (File == nullptr)
		return -1;
	const int64_t target = SeekTarget(offset, origin, StartPos, FilePos, int64_t(StartPos) + Length);
	if (target < 0 || target > INT32_MAX)
		return -1;
	if (fseek(File, long(target), SEEK_SET) != 0)
		return -1;
	FilePos = int32_t(target);
	return 0;
}

int32_t FileReader::Read(void *buffer, int32_t count)
{
	if (File == nullptr || count <= 0 || FilePos < StartPos)
		return 0;
	const int64_t left = int64_t(StartPos) + Length - FilePos;
	if (left <= 0)
		return 0;
	// Cut to the reader's range even if the stream goes on: with StartPos 100, Length 50 and
	// FilePos 140, a request for 20 bytes gets 10.
	const int32_t wanted = count < left ? count : int32_t(left);
	// The stream is shared with other readers of the same file, so its offset
	// is whatever the last of them left behind.
	if (fseek(File, FilePos, SEEK_SET) != 0)
		return 0;
	const int32_t got = int32_t(fread(buffer, 1, size_t(wanted), File));
	FilePos += got;
	return got;
}

// Adopts the stream's real offset, for use after other code has moved the shared stream.
void FileReader::RestoreFilePosition()
{
	if (File != nullptr)
		FilePos = CurrentOffset(File);
}

// Leaves the stream at offset 0, not where it was before, so the constructors that call it begin
// at the start of the file.
int32_t FileReader::MeasureFileLength() const
{
	if (File == nullptr || fseek(File, 0, SEEK_END) != 0)
		return 0;
	const long size = ftell(File);
	fseek(File, 0, SEEK_SET);
	if (size < 0)
		return 0;
	return ClampToInt32(size);
}

MemoryReader::MemoryReader(const void *block, int32_t length)
	: Block(static_cast<const uint8_t *>(block))
{
	Length = length > 0 ? length : 0;
}

int32_t MemoryReader::Tell() const
{
	return FilePos;
}

// Clamps instead of failing: from position 90 in a block of 100, 20 forward gives 100. This keeps
// the position within 0 to length, which M_CopyFromBlock needs for its subtraction and its
// pointer.
int32_t M_BlockSeekTarget(int32_t offset, int origin, int32_t position, int32_t length)
{
	int64_t target = SeekTarget(offset, origin, 0, position, length);
	if (target < 0)
		target = 0;
	if (target > length)
		target = length;
	return int32_t(target);
}

int32_t MemoryReader::Seek(int32_t offset, int origin)
{
	FilePos = M_BlockSeekTarget(offset, origin, FilePos, Length);
	return 0;
}

int32_t M_CopyFromBlock(const uint8_t *block, int32_t length, int32_t &position, void *buffer, int32_t count)
{
	const int32_t left = length - position;
	if (count <= 0 || left <= 0)
		return 0;
	const int32_t wanted = count < left ? count : left;
	memcpy(buffer, block + position, size_t(wanted));
	position += wanted;
	return wanted;
}

int32_t MemoryReader::Read(void *buffer, int32_t count)
{
	return M_CopyFromBlock(Block, Length, FilePos, buffer, count);
}

FileReaderZ::FileReaderZ(FileReader &file, bool zip)
	: File(file)
{
	// Zeroed allocator fields make zlib use its own default allocation functions.
	memset(&Stream, 0, sizeof(Stream));
	RefillInput();
	// Negative window bits select raw deflate data without the zlib header and checksum, the form
	// in which zip archives store their entries.
	const int err = zip ? inflateInit2(&Stream, -MAX_WBITS) : inflateInit(&Stream);
	if (err != Z_OK)
		I_RaiseError("FileReaderZ: inflateInit failed: %d\n", err);
}

FileReaderZ::~FileReaderZ()
{
	inflateEnd(&Stream);
}

void FileReaderZ::RefillInput()
{
	// A short read is taken as the end of the source. If the data ends exactly on a full buffer,
	// the next refill gets 0 bytes and sets SawEOF then.
	const int32_t got = File.Read(InBuff, InputSize);
	if (got < InputSize)
		SawEOF = true;
	Stream.next_in = InBuff;
	Stream.avail_in = uInt(got > 0 ? got : 0);
}

// Delivers exactly `count` bytes or raises, so there is no short result to check for. The inflate
// state stays in Stream between calls, and each call continues where the last one stopped.
int32_t FileReaderZ::Read(void *buffer, int32_t count)
{
	if (count <= 0)
		return 0;
	Stream.next_out = static_cast<Bytef *>(buffer);
	Stream.avail_out = uInt(count);

	int err;
	for (;;)
	{
		err = inflate(&Stream, Z_SYNC_FLUSH);
		// Refilled as soon as the input runs dry, so that the next inflate call, in this Read or a
		// later one, has bytes to work on.
		if (Stream.avail_in == 0 && !SawEOF)
			RefillInput();
		if (err != Z_OK)
			break;
		if (Stream.avail_out == 0)
			return count;
	}

	// The stream may end on the very byte that fills the request, which is a success. If 100 bytes
	// are asked for and the stream ends after 60, avail_out is still 40 and the call ends in the
	// error for missing data.
	if (err == Z_STREAM_END && Stream.avail_out == 0)
		return count;
	// No progress with every input byte used up: the stream was cut short.
	const bool starved = err == Z_BUF_ERROR && SawEOF && Stream.avail_in == 0;
	if (err != Z_STREAM_END && !starved)
		I_RaiseError("Corrupt zlib stream");
	I_RaiseError("Ran out of data in zlib stream");
}
