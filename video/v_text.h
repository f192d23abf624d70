// Drawing and measuring text in a canvas's current font, and breaking text
// into lines that fit a width.
#pragma once

#include <cstdint>

class DCanvas;
class FFont;

// Draws a string in the text colour; colour escapes change the colour and line
// breaks start new lines. The draw tags end with DRAW_End.
void V_DrawTextLine(DCanvas *canvas, int color, int x, int y, const char *text, uint32_t tag, ...);
// Draws one character.
void V_DrawGlyph(DCanvas *canvas, int color, int x, int y, int character, uint32_t tag, ...);
// Pixel width of the widest line, colour escapes skipped.
int V_TextWidth(FFont *font, const char *text);

struct FSplitLine
{
	int Width;  // negative on the record that ends the array
	const char *Text;
};

// Breaks the text into lines no wider than width, keeping colour escapes.
// The array is released with V_FreeSplitLines.
FSplitLine *V_SplitLines(FFont *font, int width, const char *text);
void V_FreeSplitLines(FSplitLine *lines);
