// Bounded readers: a stdio stream or a stretch of one, a block of memory, and a
// zlib inflater over either.
//
// A reader knows its length and its position relative to its own start and
// never reads past its end. Several readers may share one stream (a resource
// file and the lumps inside it); each keeps its own position and seeks the
// stream before every read, so interleaved use is safe on one thread.
#pragma once

#include <cstdint>
#include <cstdio>

#include <zlib.h>

class FileReader
{
public:
	// No stream, length 0.
	FileReader();
	// Covers `length` bytes from the stream's current offset; closes the stream
	// when destroyed.
	FileReader(FILE *file, int32_t length);
	// Covers `length` bytes of the other reader's stream from the stream's
	// current offset; the stream stays the other reader's.
	FileReader(const FileReader &other, int32_t length);
	// Opens the file with "rb"; when it cannot be opened, raises "Could not
	// open %s". Covers the whole file and closes it when destroyed.
	explicit FileReader(const char *filename);
	// Covers the whole stream, which stays the caller's. Leaves it at offset 0.
	explicit FileReader(FILE *file);
	virtual ~FileReader();

	FileReader(const FileReader &) = delete;
	FileReader &operator=(const FileReader &) = delete;

	// Position relative to the reader's start.
	virtual int32_t Tell() const;
	// Origin SEEK_SET (the start), SEEK_CUR or SEEK_END (the end of the
	// reader's stretch). The target may lie outside the stretch; a read there
	// returns nothing. Returns 0, or -1 with the reader unchanged when the
	// stream cannot go there.
	virtual int32_t Seek(int32_t offset, int origin);
	// Reads at most `count` bytes, never past the reader's end; returns the
	// number read.
	virtual int32_t Read(void *buffer, int32_t count);

	int32_t GetLength() const { return Length; }
	FILE *GetFile() const { return File; }

	// Takes the position from the stream after other code read it directly.
	void RestoreFilePosition();
	// Size of the stream; leaves it at offset 0. Sizes past 2^31 - 1 read as
	// that much.
	int32_t MeasureFileLength() const;

protected:
	FILE *File = nullptr;
	int32_t Length = 0;
	int32_t StartPos = 0;
	int32_t FilePos = 0;  // stream offset, not relative to StartPos
	bool CloseOnDestruct = false;
};

// The read of every reader over a block in memory: copies what is left of the
// block from position on, at most count bytes, and moves position past them.
// Returns the bytes copied; 0 for a count of 0 or less.
int32_t M_CopyFromBlock(const uint8_t *block, int32_t length, int32_t &position, void *buffer, int32_t count);
// The seek of every reader over a block in memory: the position that offset
// from origin (SEEK_SET, SEEK_CUR or SEEK_END) names, kept inside 0..length.
int32_t M_BlockSeekTarget(int32_t offset, int origin, int32_t position, int32_t length);

// The same operations over a block of memory the caller keeps alive.
class MemoryReader : public FileReader
{
public:
	MemoryReader(const void *block, int32_t length);

	// Position in the block (no start offset).
	int32_t Tell() const override;
	// The target is clamped to 0 .. length; always returns 0.
	int32_t Seek(int32_t offset, int origin) override;
	int32_t Read(void *buffer, int32_t count) override;

protected:
	const uint8_t *Block;
};

// Hands out the inflated bytes of a zlib or raw deflate stream read from
// another reader, which stays the caller's. Every read delivers the whole count
// or raises a recoverable error: "Corrupt zlib stream" for damaged data, "Ran
// out of data in zlib stream" when the input or the stream ends first.
class FileReaderZ
{
public:
	// A zip member is a raw deflate stream; anything else has a zlib header.
	FileReaderZ(FileReader &file, bool zip);
	~FileReaderZ();

	FileReaderZ(const FileReaderZ &) = delete;
	FileReaderZ &operator=(const FileReaderZ &) = delete;

	int32_t Read(void *buffer, int32_t count);

private:
	static constexpr int InputSize = 4096;

	FileReader &File;
	bool SawEOF = false;
	z_stream Stream;
	uint8_t InBuff[InputSize];

	void RefillInput();
};
