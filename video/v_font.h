// Fonts: glyph pictures with one translation per text colour, the standard
// fonts, and the escape that changes the text colour inside a string.
#pragma once

class FFont
{
public:
	virtual ~FFont() = default;

	int GetHeight() const { return FontHeight; }
	// Advance width of a character in pixels.
	virtual int GlyphWidth(int code);

protected:
	int FontHeight = 0;
};

extern FFont *SmallFont;
extern FFont *ConsoleFont;

void V_InitStdFonts();

// Followed by a colour letter or a bracketed colour name, changes the colour
// of the text after it.
constexpr char TextColorEscapeByte = '\x1C';

// Reads the selector after an escape byte and moves the cursor past it: a
// letter gives the colour at its place in the alphabet, "[name]" a colour
// defined by name (11 when unknown), "-" dashColor; anything else -1.
int V_ParseColorEscape(const char *&cursor, int dashColor, int defaultColor);
