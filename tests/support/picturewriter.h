// Writes pictures in the column-and-post form the games keep their graphics in
// (little-endian): width, height, left and top offset as signed 16-bit values;
// one 32-bit offset per column from the start of the lump; each column a list
// of posts {top row, length, pad byte, pixels, pad byte} ended by 0xFF.
// Transparent pixels are simply the rows no post covers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FPictureImage
{
	static constexpr int16_t Transparent = -1;

	FPictureImage(int width, int height, int16_t fill = Transparent);

	int16_t &At(int x, int y) { return Pixels[size_t(y) * size_t(Width) + size_t(x)]; }
	int16_t At(int x, int y) const { return Pixels[size_t(y) * size_t(Width) + size_t(x)]; }

	int Width;
	int Height;
	int LeftOffset = 0;
	int TopOffset = 0;
	std::vector<int16_t> Pixels;  // row by row; a palette index, or Transparent
};

// The picture lump. A post's top row is one byte and 0xFF ends a column, so a
// picture taller than 255 rows or wider than 32767 columns cannot be written;
// that, or a pixel that is neither Transparent nor 0-255: std::invalid_argument.
std::string BuildPictureLump(const FPictureImage &image);
