// Drawing and measuring text in a canvas's current font, and breaking text
// into lines that fit a width. The draw tags are written as for V_DrawTagged
// (video/v_draw.h) and end with DRAW_End.
#pragma once

#include <cstdint>

#include "video/v_draw.h"

class DCanvas;
class FFont;

// Draws a string in the text colour; colour escapes change the colour and line
// breaks start new lines.
void V_DrawTextList(DCanvas *canvas, int color, int x, int y, const char *text, const FDrawTagItem *tags);
// Draws one character.
void V_DrawGlyphList(DCanvas *canvas, int color, int x, int y, int character, const FDrawTagItem *tags);

template <typename... Tags>
void V_DrawTextLine(DCanvas *canvas, int color, int x, int y, const char *text, Tags... tags)
{
	static_assert(sizeof...(Tags) % 2 == 1, "draw tags are tag and value pairs ended by DRAW_End");
	FDrawTagItem items[sizeof...(Tags) / 2 + 1];
	DrawTagDetail::Fill(items, tags...);
	V_DrawTextList(canvas, color, x, y, text, items);
}

template <typename... Tags>
void V_DrawGlyph(DCanvas *canvas, int color, int x, int y, int character, Tags... tags)
{
	static_assert(sizeof...(Tags) % 2 == 1, "draw tags are tag and value pairs ended by DRAW_End");
	FDrawTagItem items[sizeof...(Tags) / 2 + 1];
	DrawTagDetail::Fill(items, tags...);
	V_DrawGlyphList(canvas, color, x, y, character, items);
}

// Pixel width of the widest line, colour escapes skipped.
int V_TextWidth(FFont *font, const char *text);

struct FSplitLine
{
	int Width;  // negative on the record that ends the array
	const char *Text;
};

// Breaks the text into at most 128 lines no wider than width, at spaces,
// keeping colour escapes. The array is released with V_FreeSplitLines.
FSplitLine *V_SplitLines(FFont *font, int width, const char *text);
void V_FreeSplitLines(FSplitLine *lines);
