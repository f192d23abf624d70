// Conversion of the paletted frame to a display that is not 8-bit paletted.
//
// The display's pixel format is given as a depth and three channel masks;
// the converter turns the palette into pixels of that format once per palette
// change, so a frame costs one table read per pixel.
#pragma once

#include <cstdint>

#include "core/basictypes.h"

class FPixelConverter
{
public:
	// Takes 256 palette entries of blue, green, red and an unused byte.
	void SetPalette(const uint8_t *palette);
	// Converts rows of paletted pixels into width x height display pixels.
	// Display pixel (x, y) shows source pixel (xOffset + (x * xStep >> 16),
	// yOffset + (y * yStep >> 16)); the steps are 16.16 fixed point.
	void ConvertRows(const uint8_t *source, int sourcePitch, void *dest, int destPitch,
		int width, int height, fixed_t xStep, fixed_t yStep, int xOffset, int yOffset);

	// Set by V_InitPixelConversion: bytes per display pixel (2, 3 or 4; 0
	// converts nothing), and each channel's shift and width in bits.
	int BytesPerPixel = 0;
	int Shift[3] = {};  // red, green, blue
	int Width[3] = {};
	uint32_t Colors[256] = {};
};

// Chooses the conversion for a display of that depth and channel masks.
void V_InitPixelConversion(FPixelConverter *converter, int bits, uint32_t redMask,
	uint32_t greenMask, uint32_t blueMask);
