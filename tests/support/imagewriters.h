// Writers of the picture formats the engine reads, besides the patch, PNG and
// wall-directory writers: flats, JPEG (through libjpeg's
// compressor), PCX, TGA, DDS (masked pixels, or hand-made DXT1 blocks) and
// IMGZ. Each writes exactly what a test gives it, so damaged files are made by
// changing the returned bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/texturewriter.h"

struct FTestPixel
{
	uint8_t R = 0, G = 0, B = 0, A = 255;
};

// A true-colour picture, row by row.
struct FRgbaPicture
{
	int Width = 0;
	int Height = 0;
	std::vector<FTestPixel> Pixels;

	const FTestPixel &At(int x, int y) const { return Pixels[size_t(y) * size_t(Width) + size_t(x)]; }
};

// A flat: the indexes row by row, as they are.
std::string BuildFlatLump(const std::vector<uint8_t> &indexes);

// Baseline JPEG at the quality given, without chroma subsampling; alpha is
// dropped. Grey pictures are written with one component.
std::string BuildJpeg(const FRgbaPicture &picture, int quality = 100, bool grey = false);

// PCX with 8 bits per plane, run-length encoded: one plane with the palette
// (256 red, green, blue triples) after 0x0C, or three planes when palette is
// empty.
std::string BuildPcx(const FRgbaPicture &picture, const std::vector<uint8_t> &indexes,
	const std::vector<uint8_t> &paletteRgb);

struct FTgaOptions
{
	int Type = 2;    // 1-3 plain, 9-11 run-length encoded
	int Depth = 32;  // 8 (types 1, 3, 9, 11), 15, 16, 24 or 32
	bool TopDown = false;
	int AlphaBits = 8;  // descriptor's attribute bits
};

// indexes and paletteRgb are used by the colour-mapped types (24-bit map).
std::string BuildTga(const FRgbaPicture &picture, const FTgaOptions &options,
	const std::vector<uint8_t> &indexes = {}, const std::vector<uint8_t> &paletteRgb = {});

// A DDS header for the size followed by the data as given. fourCC is "DXT1",
// "DXT3" or "DXT5"; an empty one writes 32-bit A8R8G8B8 masks.
std::string BuildDdsHeader(int width, int height, const std::string &fourCC);
// 32-bit masked pixels after the header.
std::string BuildDdsArgb(const FRgbaPicture &picture);
// One DXT1 block: two 5-6-5 colours and sixteen 2-bit indexes, row by row.
std::string Dxt1Block(uint16_t color0, uint16_t color1, const int indexes[16]);

// IMGZ: header, then the indexes row by row (255 transparent), stored or
// deflated.
std::string BuildImgz(int width, int height, int left, int top, const std::vector<uint8_t> &indexes,
	bool deflate = false);
