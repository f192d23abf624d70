// Fonts: glyph pictures with one translation per text colour, the standard
// fonts, the text colours, and the escape that changes the text colour inside
// a string.
#pragma once

#include <cstdint>

class FArchive;
class FTexture;

// Text colours 0..20; 11 draws the glyphs untranslated.
enum ETextColor
{
	CR_Brick, CR_Tan, CR_Gray, CR_Green, CR_Brown, CR_Gold, CR_Red, CR_Blue, CR_Orange,
	CR_White, CR_Yellow, CR_Untranslated, CR_Black, CR_LightBlue, CR_Cream, CR_Olive,
	CR_DarkGreen, CR_DarkRed, CR_DarkBrown, CR_Purple, CR_DarkGray,
	NUM_TEXT_COLORS
};

class FFont
{
public:
	virtual ~FFont() = default;

	const char *GetName() const { return Name; }
	int GetHeight() const { return FontHeight; }
	int GetSpaceWidth() const { return SpaceWidth; }
	// The glyph picture of a character, or null; width receives its advance.
	virtual FTexture *GlyphFor(int code, int *width);
	// Advance width of a character in pixels.
	virtual int GlyphWidth(int code);
	// The 256-byte remap of a text colour; null for colour 11 and bad numbers.
	virtual const uint8_t *GetColorTranslation(int color) const;

	FFont *NextFont = nullptr;

protected:
	char Name[32] = {};
	int FontHeight = 0;
	int SpaceWidth = 0;
};

// The standard fonts; never null once V_InitStdFonts ran.
extern FFont *SmallFont;
extern FFont *SmallFont2;
extern FFont *BigFont;
extern FFont *ConsoleFont;

// Reads TEXTCOLO and FONTDEFS and makes the standard fonts.
void V_InitStdFonts();
// A font by name (without case): an existing one, else one made from a font
// lump or picture of that name; null when there is none.
FFont *V_FindFont(const char *name);
// An already made font by name, or null; loads nothing.
FFont *V_GetExistingFont(const char *name);
// Writes a font by name; reads it back by name (the small font when missing).
void V_SerializeFont(FArchive &arc, FFont *&font);

// The colour number of a text colour name (without case and spaces); 11 when
// there is none.
int V_TextColorByName(const char *name);

// Followed by a colour letter or a bracketed colour name, changes the colour
// of the text after it.
constexpr char TextColorEscapeByte = '\x1C';

// Reads the selector after an escape byte and moves the cursor past it: a
// letter gives the colour at its place in the alphabet (defaultColor for the
// letters past the last colour), "[name]" a colour by name (11 when unknown),
// "-" dashColor. Anything else gives -1, which means no change; a zero byte
// is not passed, and an unclosed "[" ends at the end of the text.
int V_ParseColorEscape(const char *&cursor, int dashColor, int defaultColor);
