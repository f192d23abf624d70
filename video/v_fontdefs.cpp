// The two text lumps behind the fonts.
//
// TEXTCOLO gives each text colour its ramp, stops from dark to light:
//   Brick { #400000 #FF7060 }
// A later block (in the same or a later lump) redefines a colour; a name that
// is not one of the 21 text colours is refused, since colour numbers are
// fixed.
//
// FONTDEFS defines fonts by name, from a glyph series or a glyph sheet:
//   SmallFont { template "STCFN%03d" first 33; game Tesk }
//   SmallFont { template "FONTA%02d" first 1 base 32; space 4; game Morvane Talvo }
//   ConFont { sheet "CONFONT" }
// "first" is the first number of the series and "base" the character of
// number 0, so character = base + number. "game" limits a definition to those
// games. Of the definitions of one name the last one that applies and whose
// lumps exist makes the font.
#include "video/v_fontparts.h"

#include <cstdlib>
#include <cstring>

#include "console/c_print.h"
#include "core/sc_man.h"
#include "core/w_lump.h"
#include "core/w_wad.h"
#include "game/d_gameprofile.h"
#include "platform/i_error.h"

namespace
{
TArray<uint32_t> Ramps[NUM_TEXT_COLORS];

struct FGameName
{
	const char *Name;
	uint32_t Bit;
};
constexpr FGameName GameNames[] = {
	{"Tesk", GAME_Tesk}, {"Morvane", GAME_Morvane}, {"Talvo", GAME_Talvo}, {"Vendil", GAME_Vendil},
};

bool ReadHexColor(const char *text, uint32_t &color)
{
	if (text[0] != '#' || strlen(text) != 7)
		return false;
	char *end = nullptr;
	const unsigned long value = strtoul(text + 1, &end, 16);
	if (end == nullptr || *end != '\0')
		return false;
	color = uint32_t(value);
	return true;
}

void ParseRamp(FScriptScanner &sc)
{
	sc.SC_RequireString();
	FRefString name(sc.TokenText);
	const int color = V_TextColorByName(name.GetChars());
	const bool known = color != CR_Untranslated || W_CompareNoCase(name.GetChars(), "default") == 0;
	sc.SC_ExpectString("{");
	TArray<uint32_t> stops;
	while (!sc.SC_TryString("}"))
	{
		sc.SC_RequireString();
		uint32_t stop = 0;
		if (!ReadHexColor(sc.TokenText, stop))
			sc.SC_RaiseScriptError("Bad colour '%s' in the ramp of %s (want #RRGGBB)", sc.TokenText, name.GetChars());
		stops.Push(stop);
	}
	if (!known)
	{
		C_Print("%s: '%s' is not a text colour; its ramp is ignored\n", sc.SourceName.GetChars(), name.GetChars());
		return;
	}
	if (color == CR_Untranslated || stops.Size() == 0)
		return;
	Ramps[color] = stops;
}

// A font or lump name: a word (keywords of the C-like mode included) or a
// quoted string.
void DemandName(FScriptScanner &sc)
{
	const int kind = sc.TokenKind;
	const bool keyword = kind > TK_Neq && kind < TK_Include;
	if (kind != TK_Identifier && kind != TK_StringConst && !keyword)
		sc.SC_DemandTokenKind(TK_Identifier);
}

void RequireName(FScriptScanner &sc)
{
	sc.SC_RequireAnyToken();
	DemandName(sc);
}

int RequireInt(FScriptScanner &sc)
{
	sc.SC_RequireToken(TK_IntConst);
	return sc.IntValue;
}

uint32_t ReadGames(FScriptScanner &sc)
{
	uint32_t games = 0;
	while (sc.SC_TryToken(TK_Identifier))
	{
		bool matched = false;
		for (const FGameName &game : GameNames)
		{
			if (W_CompareNoCase(sc.TokenText, game.Name) == 0)
			{
				games |= game.Bit;
				matched = true;
			}
		}
		if (!matched)
			sc.SC_RaiseScriptError("Unknown game '%s'", sc.TokenText);
	}
	if (games == 0)
		sc.SC_RaiseScriptError("A game name must follow 'game'");
	return games;
}

// Definitions are read as C-like tokens, since ';' separates their parts.
void ParseFontDef(FScriptScanner &sc, std::vector<FFontDef> &defs)
{
	static const char *const Keywords[] = {"template", "sheet", "first", "base", "space", "game", nullptr};
	enum { K_Template, K_Sheet, K_First, K_Base, K_Space, K_Game };

	FFontDef def;
	def.Name = sc.TokenText;
	sc.SC_RequireToken('{');
	while (!sc.SC_TryToken('}'))
	{
		if (sc.SC_TryToken(';'))
			continue;
		sc.SC_RequireToken(TK_Identifier);
		switch (sc.SC_RequireMatch(Keywords))
		{
		case K_Template:
			sc.SC_RequireToken(TK_StringConst);
			def.Template = sc.TokenText;
			break;
		case K_Sheet:
			RequireName(sc);
			def.Sheet = sc.TokenText;
			break;
		case K_First: def.First = RequireInt(sc); break;
		case K_Base: def.Base = RequireInt(sc); break;
		case K_Space: def.Space = RequireInt(sc); break;
		case K_Game: def.Games = ReadGames(sc); break;
		default: break;
		}
	}
	if (def.Template.IsEmpty() == def.Sheet.IsEmpty())
		sc.SC_RaiseScriptError("Font %s needs either a template or a sheet", def.Name.GetChars());
	defs.push_back(def);
}

// Runs a parser over every lump of that name; a script error in one lump is
// reported and the rest of that lump skipped.
template <typename Parse>
void ForEachLump(const char *lumpName, Parse parse)
{
	int cursor = 0;
	for (int lump; (lump = W_NextMatch(lumpName, &cursor, false)) >= 0;)
	{
		const FRefString text = ConstructStringFromLump(lump);
		const char *fullName = W_LumpFullName(lump);
		try
		{
			parse(fullName != nullptr ? fullName : lumpName, text.GetChars(), text.Len());
		}
		catch (const CRecoverableError &error)
		{
			C_Print("%s", error.GetMessage());
		}
	}
}
}  // namespace

const TArray<uint32_t> &V_TextColorRamp(int color)
{
	static const TArray<uint32_t> None;
	return color >= 0 && color < NUM_TEXT_COLORS ? Ramps[color] : None;
}

void V_ClearTextColors()
{
	for (TArray<uint32_t> &ramp : Ramps)
		ramp.Clear();
}

void V_ParseTextColors(const char *scriptName, const char *text, size_t length)
{
	FScriptScanner sc;
	sc.SC_OpenFromMemory(scriptName, text, length);
	while (sc.SC_NextString())
	{
		sc.SC_PushBack();
		ParseRamp(sc);
	}
}

void V_ReadTextColors()
{
	ForEachLump("TEXTCOLO", V_ParseTextColors);
}

void V_ParseFontDefs(const char *scriptName, const char *text, size_t length, std::vector<FFontDef> &defs)
{
	FScriptScanner sc;
	sc.SC_OpenFromMemory(scriptName, text, length);
	while (sc.SC_NextToken())
	{
		DemandName(sc);
		ParseFontDef(sc, defs);
	}
}

void V_ReadFontDefs(std::vector<FFontDef> &defs)
{
	ForEachLump("FONTDEFS", [&defs](const char *name, const char *text, size_t length) {
		V_ParseFontDefs(name, text, length, defs);
	});
}
