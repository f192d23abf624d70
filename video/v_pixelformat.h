// Conversion of the paletted frame to a display that is not 8-bit paletted.
#pragma once

#include <cstdint>

#include "core/basictypes.h"

class FPixelConverter
{
public:
	// Takes 256 palette entries of blue, green, red and an unused byte.
	void SetPalette(const uint8_t *palette);
	// Converts rows of paletted pixels; the steps are 16.16 fixed point.
	void ConvertRows(const uint8_t *source, int sourcePitch, void *dest, int destPitch,
		int width, int height, fixed_t xStep, fixed_t yStep, int xOffset, int yOffset);
};

// Chooses the conversion for a display of that depth and channel masks.
void V_InitPixelConversion(FPixelConverter *converter, int bits, uint32_t redMask,
	uint32_t greenMask, uint32_t blueMask);
