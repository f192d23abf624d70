// The fonts by name: the list of every font made, the standard fonts made at
// start-up from the font definitions, look-ups by name without case, and the
// archive form of a font reference.
//
// The standard fonts are never null once they are set up: a missing big font
// falls back to the small one, a missing small font to the console font, and
// a missing console font to the built-in box font (with a warning), so no
// caller needs a test.
#include <cstring>

#include "console/c_print.h"
#include "core/farchive.h"
#include "core/w_wad.h"
#include "game/d_gameprofile.h"
#include "video/v_fontparts.h"

FFont *SmallFont;
FFont *SmallFont2;
FFont *BigFont;
FFont *ConsoleFont;

namespace
{
FFont *FirstFont;
bool FontsReady;

void AddFont(FFont *font)
{
	font->NextFont = FirstFont;
	FirstFont = font;
}

bool DefApplies(const FFontDef &def)
{
	return def.Games == 0 || (def.Games & GameProfile.GameType) != 0;
}

FGlyphFont *MakeFromDef(const FFontDef &def)
{
	if (!def.Template.IsEmpty())
		return V_MakeSeriesFont(def.Name.GetChars(), def.Template.GetChars(), def.First, def.Base, def.Space);
	return V_MakeSheetFont(def.Name.GetChars(), W_FindLumpNum(def.Sheet.GetChars(), NSP_GRAPHICS), def.Space);
}

// The last definition of the name that applies and gives a font.
FFont *MakeNamed(const std::vector<FFontDef> &defs, const char *name)
{
	for (size_t i = defs.size(); i-- > 0;)
	{
		const FFontDef &def = defs[i];
		if (W_CompareNoCase(def.Name.GetChars(), name) != 0 || !DefApplies(def))
			continue;
		if (FGlyphFont *font = MakeFromDef(def))
		{
			AddFont(font);
			return font;
		}
	}
	return nullptr;
}
}  // namespace

FFont *V_GetExistingFont(const char *name)
{
	if (name == nullptr)
		return nullptr;
	for (FFont *font = FirstFont; font != nullptr; font = font->NextFont)
	{
		if (W_CompareNoCase(font->GetName(), name) == 0)
			return font;
	}
	return nullptr;
}

FFont *V_FindFont(const char *name)
{
	if (name == nullptr || name[0] == '\0')
		return nullptr;
	if (FFont *font = V_GetExistingFont(name))
		return font;
	FGlyphFont *font = V_MakeSheetFont(name, W_FindLumpNum(name, NSP_GRAPHICS), -1);
	if (font != nullptr)
		AddFont(font);
	return font;
}

void V_MakeStdFonts(const std::vector<FFontDef> &defs)
{
	for (const FFontDef &def : defs)
	{
		if (V_GetExistingFont(def.Name.GetChars()) == nullptr)
			MakeNamed(defs, def.Name.GetChars());
	}
	ConsoleFont = V_GetExistingFont("ConFont");
	if (ConsoleFont == nullptr)
	{
		C_PrintAtLevel(PL_WARNING, "No console font found: using built-in box glyphs\n");
		ConsoleFont = V_MakeBoxFont("ConFont");
		AddFont(ConsoleFont);
	}
	SmallFont = V_GetExistingFont("SmallFont");
	if (SmallFont == nullptr)
		SmallFont = ConsoleFont;
	SmallFont2 = V_GetExistingFont("SmallFont2");
	if (SmallFont2 == nullptr)
		SmallFont2 = SmallFont;
	BigFont = V_GetExistingFont("BigFont");
	if (BigFont == nullptr)
		BigFont = SmallFont;
	FontsReady = true;
}

void V_InitStdFonts()
{
	if (FontsReady)
		return;
	V_ReadTextColors();
	std::vector<FFontDef> defs;
	V_ReadFontDefs(defs);
	V_MakeStdFonts(defs);
}

void V_ShutdownFonts()
{
	while (FirstFont != nullptr)
	{
		FFont *next = FirstFont->NextFont;
		delete FirstFont;
		FirstFont = next;
	}
	SmallFont = SmallFont2 = BigFont = ConsoleFont = nullptr;
	FontsReady = false;
}

void V_SerializeFont(FArchive &arc, FFont *&font)
{
	if (arc.IsStoring())
	{
		arc.WriteString(font != nullptr ? font->GetName() : nullptr);
		return;
	}
	FRefString name;
	arc.SerializeString(name);
	font = V_FindFont(name.GetChars());
	if (font == nullptr)
		font = SmallFont;
}
