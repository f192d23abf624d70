// The PNG container: opening a PNG file and listing its chunks, finding
// chunks and text chunks, decoding the image data, and writing PNG files.
//
// Savegames are PNG files that carry a picture, text chunks and the engine's
// own chunks; screenshots are written as PNG. Reading lists the chunk
// positions once and seeks to a chunk when it is wanted, so a savegame's
// chunks are never all in memory at once. Every length read from a file is
// checked against the file before anything is allocated for it or sought by it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/fcompressedfile.h"
#include "core/tarray.h"

class FileReader;

// The writer's settings. They belong to variables above core, so their owner
// registers a source that is asked at each write; without one the defaults
// below hold.
struct FPngWriteSettings
{
	int Level = 5;        // deflate level of written images, 0..9
	double Gamma = 1.0;   // gamma recorded in written images
};
using FPngSettingsSource = FPngWriteSettings (*)();
void M_SetPngSettingsSource(FPngSettingsSource source);

// Image kinds for writing.
enum EPNGImageKind
{
	PNG_Paletted = 0,  // one palette index per pixel
	PNG_RGB = 1,       // red, green, blue
	PNG_BGRX = 2,      // blue, green, red and an ignored byte
};

struct FPNGHandle
{
	struct FChunk
	{
		uint32_t ID;      // the type's four characters in file order
		uint32_t Offset;  // file offset of the chunk's data
		uint32_t Size;    // data length
	};

	// Over a reader that stays the caller's.
	explicit FPNGHandle(FileReader *file);
	// Over a stream that stays the caller's; the handle makes and owns the
	// reader over it.
	explicit FPNGHandle(FILE *file);
	~FPNGHandle();

	FPNGHandle(const FPNGHandle &) = delete;
	FPNGHandle &operator=(const FPNGHandle &) = delete;

	FileReader *File;
	bool OwnsReader;
	TArray<FChunk> ChunkList;  // in file order, without "IEND"
	// Each "tEXt" chunk's data with a terminator added: keyword, zero, text.
	TArray<char *> TextChunks;
	unsigned int ChunkPt = 0;  // the chunk after the last one found
};

// Checks the signature and the leading "IHDR", then lists every chunk up to
// "IEND". Null for anything that is not a complete PNG file, for a chunk
// length above 2^31 - 1 and for a chunk that runs past the end of the file.
// The stream must be at its start and stays the caller's.
FPNGHandle *M_PngOpenAndList(FILE *file);
// Null is accepted.
void M_FreePNGHandle(FPNGHandle *png);

// The first chunk of that type: seeks the reader to its data and returns its
// length, 0 when there is none.
uint32_t M_PngSeekChunk(FPNGHandle *png, uint32_t id);
// The same, searching on behind the chunk found last.
uint32_t M_PngSeekNextChunk(FPNGHandle *png, uint32_t id);

// A copy (delete[]) of the text of the first "tEXt" chunk with that keyword,
// or null.
char *M_PngGetTextChunk(const FPNGHandle *png, const char *keyword);
// The same text copied into the buffer, cut to size - 1 characters and always
// terminated. False when there is no such chunk.
bool M_GetPNGTextBuffer(const FPNGHandle *png, const char *keyword, char *buffer, size_t size);

// Decodes the image data that starts at the reader's position (the data of
// the first "IDAT", idatLength bytes) into width x height pixels at
// destination, pitch bytes apart. Samples below 8 bits come out one per byte
// with their raw values. False for an unsupported depth, a pitch too small for
// a row, or data zlib cannot inflate.
bool M_PngInflateImage(FileReader *file, uint8_t *destination, int width, int height, int pitch,
	int bitDepth, int colorType, int interlace, uint32_t idatLength);

// Reverses one row's filter in place against the prior row (zeros for the
// first row of a pass). bpp is the filter's byte distance, at least 1.
void M_UnfilterRow(int filter, uint8_t *row, const uint8_t *prior, size_t rowBytes, size_t bpp);

// Expands samples of 1, 2 or 4 bits (most significant first) into one byte
// each. rowOut may be rowIn: the row is expanded from its end.
void M_UnpackPixels(size_t samples, int bitDepth, const uint8_t *rowIn, uint8_t *rowOut);

// Writers: each is true when every byte was written.
// Signature, "IHDR", "gAMA", "PLTE" for paletted images (from 256 palette
// entries of blue, green, red and an ignored byte), then the image.
bool M_PngWriteHeader(FILE *file, const uint8_t *buffer, const uint8_t *palette, int kind, int width,
	int height, int pitch);
// The image data in "IDAT" chunks of at most 32768 bytes.
bool M_PngWriteImageRows(const uint8_t *buffer, int kind, int width, int height, int pitch, FILE *file);
bool M_PngWriteIDATChunk(FILE *file, const uint8_t *data, uint32_t length);
// The keyword is cut to 79 characters.
bool M_PngWriteTextChunk(FILE *file, const char *keyword, const char *text);
bool M_AppendPNGChunk(FILE *file, uint32_t id, const uint8_t *data, uint32_t length);
// A 1 x 1 black grey-scale picture: a savegame without a picture starts so.
bool M_PngWriteStub(FILE *file);
// The end chunk.
bool M_FinishPNG(FILE *file);
