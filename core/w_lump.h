// Reading lumps: a reader over one lump wherever it lives (a stretch of a disk
// file, a file held in memory, an inflated zip member, a separate file), the
// whole lump into a buffer, and the whole lump as text.
//
// Readers of one disk file share its stream; each seeks before it reads, so
// they may be used in turn, but a reader that must stay valid while other lumps
// are read comes from W_ReopenLumpNum, which gives it a stream of its own. RFF
// entries whose start is scrambled read unscrambled through every path.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/files.h"
#include "core/refstring.h"

class FWadLump : public FileReader
{
public:
	// No file, no memory, length 0.
	FWadLump();
	// Over a block of memory from position 0. An owned block comes from
	// NewBlock and is shared by reference count between copies.
	FWadLump(const void *block, int32_t length, bool owns, bool scrambled = false);
	// Over `length` bytes of the stream from its current offset; closes the
	// stream when destroyed.
	FWadLump(FILE *file, int32_t length, bool scrambled = false);
	// Over `length` bytes of the other reader's stream from its current offset;
	// the stream stays the other reader's.
	FWadLump(const FileReader &other, int32_t length, bool scrambled);
	// A copy never closes the stream and shares an owned block.
	FWadLump(const FWadLump &other);
	// A move takes everything over, the closing of the stream included.
	FWadLump(FWadLump &&other) noexcept;
	FWadLump &operator=(const FWadLump &other);
	FWadLump &operator=(FWadLump &&other) noexcept;
	~FWadLump() override;

	// Over memory the target is clamped to 0 .. length and the result is 0.
	int32_t Seek(int32_t offset, int origin) override;
	int32_t Read(void *buffer, int32_t count) override;

	// A block for an owning reader: length bytes and a zero byte after them.
	// Its share count is kept in front of the data, not in the zero byte.
	static uint8_t *NewBlock(int32_t length);
	// Frees a block that never reached a reader.
	static void FreeBlock(uint8_t *block);

private:
	const uint8_t *Memory = nullptr;
	bool OwnsMemory = false;
	bool Scrambled = false;

	void CopyFrom(const FWadLump &other);
	void TakeFrom(FWadLump &other);
	void Release();
};

// A whole lump as one string: its bytes and a NUL, all within the length.
class FLumpData
{
public:
	FLumpData() = default;
	explicit FLumpData(const FRefString &text) : Text(text) {}

	const FRefString &GetString() const { return Text; }
	const char *GetChars() const { return Text.GetChars(); }
	size_t Len() const { return Text.Len(); }

private:
	FRefString Text;
};

FWadLump W_OpenLumpNum(int lump);
// A new reader the caller deletes.
FWadLump *W_ReopenLumpNum(int lump);
// Reads the whole lump into a buffer of at least its size; a short read raises
// an error.
void W_ReadLump(int lump, void *destination);
// The lump's Size bytes and a NUL: Size + 1 characters in all.
FRefString ConstructStringFromLump(int lump);
FLumpData W_LoadWholeLump(int lump);
// Offset of the lump's data in its file, with a zip member's local header
// resolved first.
int32_t GetLumpOffset(int lump);
// True when the lump's bytes can be read as they are straight from a disk file
// at GetLumpOffset.
bool IsUncompressedFile(int lump);
