// The palette-to-pixel conversion for displays of 15, 16, 24 and 32 bits.
//
// Channel positions come from the display's masks, so any channel order the
// display reports works; a channel narrower than 8 bits keeps its top bits.
#include "video/v_pixelformat.h"

#include <cstring>

namespace
{
// Finds the position of a mask's lowest set bit and the length of the run above it: 0xF800 gives
// shift 11 and width 5.
void MaskShape(uint32_t mask, int &shift, int &width)
{
	shift = 0;
	width = 0;
	// Zero has no set bit, so the loop below would never end; width 0 makes SetPalette leave the
	// channel out.
	if (mask == 0)
		return;
	while ((mask & 1) == 0)
		mask >>= 1, ++shift;
	while ((mask & 1) != 0 && width < 8)
		mask >>= 1, ++width;
}

int BytesForDepth(int bits)
{
	if (bits == 15 || bits == 16)
		return 2;
	if (bits == 24)
		return 3;
	if (bits == 32)
		return 4;
	return 0;
}
}  // namespace

void V_InitPixelConversion(FPixelConverter *converter, int bits, uint32_t redMask, uint32_t greenMask,
	uint32_t blueMask)
{
	// An unlisted depth stores 0, which makes ConvertRows return at once.
	converter->BytesPerPixel = BytesForDepth(bits);
	const uint32_t masks[3] = {redMask, greenMask, blueMask};
	for (int c = 0; c < 3; ++c)
		MaskShape(masks[c], converter->Shift[c], converter->Width[c]);
	// The old pixels fit the old format, so SetPalette has to run again after each call of this
	// function.
	memset(converter->Colors, 0, sizeof(converter->Colors));
}

void FPixelConverter::SetPalette(const uint8_t *palette)
{
	for (int i = 0; i < 256; ++i)
	{
		const uint8_t *entry = palette + i * 4;
		const int channels[3] = {entry[2], entry[1], entry[0]};
		uint32_t pixel = 0;
		// With width 5 and shift 11, red 200 becomes 200 >> 3 = 25, stored as 25 << 11 = 0xC800.
		for (int c = 0; c < 3; ++c)
			if (Width[c] > 0)
				pixel |= uint32_t(channels[c] >> (8 - Width[c])) << Shift[c];
		Colors[i] = pixel;
	}
}

void FPixelConverter::ConvertRows(const uint8_t *source, int sourcePitch, void *dest, int destPitch, int width,
	int height, fixed_t xStep, fixed_t yStep, int xOffset, int yOffset)
{
	if (BytesPerPixel == 0 || source == nullptr || dest == nullptr || width <= 0 || height <= 0)
		return;
	uint8_t *out = static_cast<uint8_t *>(dest);
	for (int y = 0; y < height; ++y, out += destPitch)
	{
		// The product is taken in 64 bits because a 16.16 step outgrows 32 bits on large frames. A
		// step of 0x8000 doubles rows: y = 3 reads source row 1.
		const uint8_t *row =
			source + (int64_t(yOffset) + (int64_t(y) * yStep >> 16)) * sourcePitch + xOffset;
		uint8_t *pixel = out;
		for (int x = 0; x < width; ++x, pixel += BytesPerPixel)
		{
			const uint32_t color = Colors[row[int64_t(x) * xStep >> 16]];
			if (BytesPerPixel == 2)
			{
				const uint16_t value = uint16_t(color);
				memcpy(pixel, &value, 2);
			}
			else if (BytesPerPixel == 4)
				memcpy(pixel, &color, 4);
			else
			{
				// Three single bytes, lowest first; a 4-byte copy would run past the last pixel of
				// the row.
				pixel[0] = uint8_t(color);
				pixel[1] = uint8_t(color >> 8);
				pixel[2] = uint8_t(color >> 16);
			}
		}
	}
}
