// Reading the classic-type translation tables. A table is a list of entries
//   line 1 = 12 use repeat monsters (0, 16, 150, 0, 0)
//   sector 9 = secret
// so that the types of each game live in data, beside the other package
// texts, and the loader only applies them.
#include "maps/p_maptranslate.h"

#include <cstring>

#include "core/sc_man.h"
#include "core/w_lump.h"
#include "core/w_wad.h"
#include "game/d_gameprofile.h"
#include "maps/r_defs.h"

namespace
{
struct FLineWord
{
	const char *Word;
	uint32_t Flags;
};

// Activation kinds go into the activation bits; the others are flags.
constexpr FLineWord LineWords[] = {
	{"cross", 0u << LF_ActivationShift},
	{"use", 1u << LF_ActivationShift},
	{"monstercross", 2u << LF_ActivationShift},
	{"impact", 3u << LF_ActivationShift},
	{"push", 4u << LF_ActivationShift},
	{"projectilecross", 5u << LF_ActivationShift},
	{"repeat", LF_Repeatable},
	{"monsters", LF_MonstersActivate},
};

struct FGameTable
{
	uint32_t GameType;
	const char *Lump;
};

constexpr FGameTable GameTables[] = {
	{GAME_Tesk, "maptranslate/tesk.txt"},
};

FMapTranslation GameTable;
bool GameTableRead = false;

int32_t RequireByte(FScriptScanner &sc, const char *what)
{
	sc.SC_RequireToken(TK_IntConst);
	if (sc.IntValue < 0 || sc.IntValue > 255)
		sc.SC_RaiseScriptError("%s %d is out of range.", what, int(sc.IntValue));
	return sc.IntValue;
}

void ParseLine(FScriptScanner &sc, FMapTranslation &table)
{
	sc.SC_RequireToken(TK_IntConst);
	const int32_t type = sc.IntValue;
	sc.SC_RequireToken('=');
	FLineTranslation entry;
	entry.Special = uint8_t(RequireByte(sc, "Special"));
	// Words up to the argument list; "cross" is a keyword of the C-like
	// tokens, so words are matched by their text whatever their kind.
	for (sc.SC_RequireAnyToken(); sc.TokenKind != '('; sc.SC_RequireAnyToken())
	{
		const FLineWord *word = nullptr;
		for (const FLineWord &candidate : LineWords)
		{
			if (sc.SC_TokenIs(candidate.Word))
				word = &candidate;
		}
		if (word == nullptr)
			sc.SC_RaiseScriptError("Unknown line flag \"%s\".", sc.TokenText);
		entry.Flags |= word->Flags;
	}
	for (int i = 0; i < 5; ++i)
	{
		if (i > 0)
			sc.SC_RequireToken(',');
		sc.SC_RequireAnyToken();
		if (sc.SC_TokenIs("tag"))
		{
			entry.TagArgs |= uint8_t(1 << i);
			continue;
		}
		const bool negative = sc.TokenKind == '-';
		if (negative)
			sc.SC_RequireAnyToken();
		if (sc.TokenKind != TK_IntConst)
			sc.SC_RaiseScriptError("Unknown argument \"%s\".", sc.TokenText);
		entry.Args[i] = negative ? -sc.IntValue : sc.IntValue;
	}
	sc.SC_RequireToken(')');
	table.Lines[type] = entry;
}

void ParseSector(FScriptScanner &sc, FMapTranslation &table)
{
	sc.SC_RequireToken(TK_IntConst);
	const int32_t type = sc.IntValue;
	sc.SC_RequireToken('=');
	sc.SC_RequireAnyToken();
	if (sc.SC_TokenIs("secret"))
	{
		table.Sectors[type] = SECRET_MASK;
		return;
	}
	sc.SC_PushBack();
	table.Sectors[type] = uint16_t(RequireByte(sc, "Sector special"));
}
}  // namespace

void P_ParseMapTranslation(FMapTranslation &table, const char *name, const char *text, size_t length)
{
	FScriptScanner sc;
	sc.SC_OpenFromMemory(name, text, length);
	table.Loaded = true;
	while (sc.SC_NextToken())
	{
		if (sc.SC_TokenIs("line"))
		{
			ParseLine(sc, table);
			continue;
		}
		if (sc.SC_TokenIs("sector"))
		{
			ParseSector(sc, table);
			continue;
		}
		sc.SC_RaiseScriptError("Unknown entry \"%s\".", sc.TokenText);
	}
}

const FMapTranslation &P_GameMapTranslation()
{
	if (GameTableRead)
		return GameTable;
	GameTableRead = true;
	GameTable = FMapTranslation();
	for (const FGameTable &game : GameTables)
	{
		if (game.GameType != GameProfile.GameType)
			continue;
		const int lump = W_FindFullName(game.Lump);
		if (lump < 0)
			break;
		const FRefString text = ConstructStringFromLump(lump);
		P_ParseMapTranslation(GameTable, game.Lump, text.GetChars(), text.Len());
	}
	return GameTable;
}

void P_ResetMapTranslation()
{
	GameTableRead = false;
	GameTable = FMapTranslation();
}
