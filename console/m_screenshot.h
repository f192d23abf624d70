// Screenshots: choosing the file name, encoding the screen's pixels and
// writing the file.
//
// The encoder works on any pixel block, so it runs without a screen.
#pragma once

#include <cstdint>
#include <ctime>

#include "core/refstring.h"
#include "core/tarray.h"

// Pixel kinds of a screenshot buffer.
enum EScreenshotPixels
{
	SSP_Paletted = 0,  // one palette index per pixel
	SSP_RGB = 1,       // red, green, blue
	SSP_BGRX = 2,      // blue, green, red and an unused byte
};

// Encodes a PCX picture of the pixels into out. palette (paletted pixels
// only) is 256 entries of blue, green, red and an unused byte, as the screen
// gives it. False for a size the format cannot hold or an unknown kind.
bool M_EncodePCX(TArray<uint8_t> &out, const uint8_t *pixels, int width, int height, int pitch, int kind,
	const uint8_t *palette);

// The file a screenshot goes to: the given name (with the format's extension
// added when it has none), or else the first free numbered name in the
// screenshot directory for the local time "when" (null when the time is not
// known). Empty when every numbered name is taken.
FRefString M_ScreenshotPath(const char *name, const struct tm *when);

// Writes the pixels to the path in the configured format, never over an
// existing file, and reports the outcome on the console.
void M_WriteScreenshot(const char *path, const uint8_t *pixels, int width, int height, int pitch, int kind,
	const uint8_t *palette);

// Takes a screenshot of the screen; run by the game tic for the screenshot
// action. A null or empty name picks a numbered one.
void M_ScreenShot(const char *name);
