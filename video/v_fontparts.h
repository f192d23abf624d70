// Inside the font module: the glyph font every FFont here is, the text-colour
// ramps read from TEXTCOLO, the font definitions read from FONTDEFS, and the
// makers of the three font forms. Only the font and text files include it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/refstring.h"
#include "core/tarray.h"
#include "video/v_font.h"

// A font of up to 256 glyph pictures with one remap per text colour.
class FGlyphFont : public FFont
{
public:
	FGlyphFont(const char *name, int spaceWidth);
	~FGlyphFont() override;
	FGlyphFont(const FGlyphFont &) = delete;
	FGlyphFont &operator=(const FGlyphFont &) = delete;

	FTexture *GlyphFor(int code, int *width) override;
	int GlyphWidth(int code) override;
	const uint8_t *GetColorTranslation(int color) const override;

	// Sets a character's glyph; an owned glyph is deleted with the font.
	void SetGlyph(int code, FTexture *glyph, bool owned);
	// After the last glyph: the height and the colour remaps.
	void Finish();
	int GlyphCount() const;

private:
	FTexture *Glyphs[256] = {};
	bool Owned[256] = {};
	uint8_t (*Remaps)[256] = nullptr;  // NUM_TEXT_COLORS tables
};

// The ramp of a text colour: stops 0xRRGGBB from dark to light; empty when
// no TEXTCOLO defined it.
const TArray<uint32_t> &V_TextColorRamp(int color);
// Reads every TEXTCOLO lump in load order; a later lump redefines a ramp.
void V_ReadTextColors();
// Parses one TEXTCOLO text; a bad line is a script error, raised.
void V_ParseTextColors(const char *scriptName, const char *text, size_t length);
// Forgets every ramp.
void V_ClearTextColors();

struct FFontDef
{
	FRefString Name;
	FRefString Template;  // a glyph series: the lump name with one number
	FRefString Sheet;     // or a glyph sheet's lump
	int First = 33;       // first number of the series
	int Base = 0;         // character of number 0
	int Space = -1;       // space width; -1 for the font's own
	uint32_t Games = 0;   // game type bits; 0 for every game
};

// Parses one FONTDEFS text and appends its definitions.
void V_ParseFontDefs(const char *scriptName, const char *text, size_t length, std::vector<FFontDef> &defs);
// Reads every FONTDEFS lump in load order.
void V_ReadFontDefs(std::vector<FFontDef> &defs);
// Makes the fonts of the definitions and the standard fonts from them; for
// tests, which hand in definitions of their own.
void V_MakeStdFonts(const std::vector<FFontDef> &defs);
// Deletes every font made so far and clears the standard fonts.
void V_ShutdownFonts();

// The three font forms; null when the lumps give no glyph.
FGlyphFont *V_MakeSeriesFont(const char *name, const char *nameTemplate, int first, int base, int space);
FGlyphFont *V_MakeSheetFont(const char *name, int lump, int space);
// The font of last resort: a box for every printable character.
FGlyphFont *V_MakeBoxFont(const char *name);
