// The files archives read and write through: a byte stream collected in memory
// and committed in one piece when closed.
//
// FCompressedFile keeps its whole content in memory and stores it on disk as a
// zlib image behind the magic "FLZL"; FCompressedMemFile keeps that image in
// memory instead (one per level of a hub entered so far); FPNGChunkFile writes
// its content as one chunk of a PNG stream (the savegame). Everything read
// back is bounded by the bytes that are really there: a length from the file
// never sizes an allocation before it has been checked against them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/refstring.h"

class FArchive;
class FSafeFileWriter;

// Whether compressed files and memory files store their images plainly. The
// switch belongs to a variable above core, whose owner registers a source
// that is asked at each pack; without one images are compressed.
using FStorePlainSource = bool (*)();
void M_SetStorePlainSource(FStorePlainSource source);

class FFile
{
public:
	enum EOpenMode
	{
		EReading = 0,
		EWriting = 1,
		ENotOpen = 2,
	};

	virtual ~FFile() = default;

	virtual bool Open(const char *name, EOpenMode mode) = 0;
	// Commits what was written; failures raise recoverable errors.
	virtual void Close() = 0;
	virtual void Flush() {}
	virtual EOpenMode OpenMode() const = 0;
	virtual bool IsDurable() const { return true; }
	virtual bool IsOpen() const = 0;
	virtual void Write(const void *memory, uint32_t length) = 0;
	virtual void Read(void *memory, uint32_t length) = 0;
	virtual uint32_t Tell() const = 0;
	// Origin 0 from the start, 1 from the position, 2 backwards from the end;
	// the result is clamped to the content.
	virtual void Seek(int32_t offset, int origin) = 0;
	// The bytes a reader may still take; what a stored length is checked
	// against before anything is allocated for it.
	virtual uint32_t BytesLeft() const = 0;
};

class FCompressedFile : public FFile
{
public:
	// Not open.
	FCompressedFile();
	// Over a stream the file takes and closes. For reading, postOpen loads the
	// image at once (the open fails, closing the stream, without the magic).
	FCompressedFile(FILE *file, EOpenMode mode, bool dontCompress = false, bool postOpen = true);
	// By name, as Open does; then sets the no-compression flag.
	FCompressedFile(const char *name, EOpenMode mode, bool dontCompress = false);
	~FCompressedFile() override;

	FCompressedFile(const FCompressedFile &) = delete;
	FCompressedFile &operator=(const FCompressedFile &) = delete;

	// Writing by name goes to a temporary file beside the target that only
	// replaces it once every byte is on disk (at Close).
	bool Open(const char *name, EOpenMode mode) override;
	void Close() override;
	EOpenMode OpenMode() const override { return Mode; }
	bool IsOpen() const override;
	void Write(const void *memory, uint32_t length) override;
	void Read(void *memory, uint32_t length) override;
	uint32_t Tell() const override { return Position; }
	void Seek(int32_t offset, int origin) override;
	uint32_t BytesLeft() const override { return Position < Length ? Length - Position : 0; }

	// The content length (after loading: the expanded length).
	uint32_t GetLength() const { return Length; }
	const uint8_t *GetBuffer() const { return Buffer; }

	// An image header's lengths, checked against the bytes that follow it:
	// the packed data must be there and the unpacked length must be one that
	// zlib can have produced from it. Raises the cfile errors otherwise.
	static void CheckImageLengths(uint32_t packedLength, uint32_t unpackedLength, uint32_t bytesFollowing);

protected:
	// Whether expanding an image frees it.
	virtual bool ReleaseAfterUnpack() { return true; }

	// Replaces the content by its image (8-byte header and data).
	void PackImage();
	// Reads the magic and the image from the disk file and expands it.
	bool Load();
	// Expands the image in Buffer into the content.
	void UnpackImage();
	// Frees the content and resets to not open. Writes nothing.
	void ReleaseBuffer();
	// Grows the buffer so that `needed` bytes fit.
	void Reserve(uint32_t needed);
	// Writes the magic and the image to the disk file (or the safe writer).
	void WriteImageToDisk();

	uint32_t Position = 0;
	uint32_t Length = 0;
	uint32_t Capacity = 0;
	uint8_t *Buffer = nullptr;  // M_AllocChecked
	bool NoCompression = false;
	EOpenMode Mode = ENotOpen;
	FILE *File = nullptr;
	// Writing by name: the temporary file's writer and the target.
	FSafeFileWriter *SafeWriter = nullptr;
	FRefString TargetName;
};

class FCompressedMemFile : public FCompressedFile
{
public:
	FCompressedMemFile();
	~FCompressedMemFile() override;

	// Writing with a name is an error (a memory file never writes to disk);
	// reading loads and expands a compressed file from disk.
	bool Open(const char *name, EOpenMode mode) override;
	// Only when writing: the content becomes the kept image.
	void Close() override;
	bool IsOpen() const override { return Buffer != nullptr; }

	bool ReopenToWrite();
	// False when a buffer exists or no image is kept. The image stays kept,
	// so it can be read back any number of times.
	bool ReopenToRead();
	// Stores the kept image inside an archive, or loads one from it.
	void Serialize(FArchive &arc);

	bool HasImage() const { return ImplodedBuffer != nullptr; }

protected:
	bool ReleaseAfterUnpack() override { return !Reopening; }

private:
	void FreeImage();

	bool Reopening = false;
	uint8_t *ImplodedBuffer = nullptr;  // the kept image, or null
};

// The four type characters of a chunk in the order the file shows them.
constexpr uint32_t MakeChunkId(char a, char b, char c, char d)
{
	return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
	       uint32_t(uint8_t(d)) << 24;
}

class FPNGChunkFile : public FCompressedFile
{
public:
	// For writing a chunk of that type to the stream, which stays the caller's.
	FPNGChunkFile(FILE *file, uint32_t id);
	// For reading chunkLength bytes from the stream's position (the chunk's
	// data), then stepping over the CRC. A length past the stream's end raises
	// "Attempt to read past end of cfile".
	FPNGChunkFile(FILE *file, uint32_t id, uint32_t chunkLength);
	// Frees the buffer and writes nothing.
	~FPNGChunkFile() override;

	// When writing, writes the chunk at the stream's position.
	void Close() override;

	uint32_t GetChunkId() const { return ChunkId; }

private:
	uint32_t ChunkId;
	FILE *Stream;  // the PNG stream; the caller's
};
