// The translation lists and the tables the renderer makes itself: the
// players' colours, the corpses that keep them, and the standard tables
// (the frozen look among them). Lists 7 and 8 grow as the definitions and
// the blood colours add theirs; list 4 is the level's script translations.
#include <algorithm>
#include <cmath>

#include "core/tarray.h"
#include "game/d_userinfotext.h"
#include "play/actors/p_player.h"
#include "render/r_sprites.h"
#include "render/r_translate.h"
#include "video/v_palette.h"

TArray<FTranslationTable *> R_ScriptTranslations;

namespace
{
constexpr int BodyQueueSlots = 32;
constexpr int StandardTranslations = 8;

TArray<FTranslationTable *> Lists[NUM_TRANSLATION_LISTS];

// The lists own their tables; what is left at program end goes with them
// (declared after them, so it runs before they are destroyed).
struct FListTables
{
	~FListTables() { R_DeinitTranslationTables(); }
} ListTables;

// How many tables each fixed list holds; the others grow.
struct FFixedList
{
	uint32_t List;
	int Count;
};
constexpr FFixedList FixedLists[] = {
	{TRANSLATION_Players, MAXPLAYERS + 1},
	{TRANSLATION_PlayersExtra, MAXPLAYERS},
	{TRANSLATION_Standard, StandardTranslations},
	{TRANSLATION_PlayerCorpses, BodyQueueSlots},
};

bool IsFixed(uint32_t list)
{
	for (const FFixedList &fixed : FixedLists)
		if (fixed.List == list)
			return true;
	return false;
}

// Frozen: every colour's brightness on a pale blue ramp.
void BuildIceTable(FTranslationTable &table)
{
	for (int i = 0; i < 256; ++i)
	{
		const uint8_t *entry = GamePalette.BaseColors + i * 4;
		const int level = (entry[2] * 77 + entry[1] * 143 + entry[0] * 36) >> 8;
		const int red = 64 + level * 128 / 255;
		const int green = 96 + level * 144 / 255;
		const int blue = 160 + level * 95 / 255;
		table.Remap[i] = uint8_t(V_NearestColorIndex(GamePalette.BaseColors, red, green, blue, 0, 256));
		uint8_t *color = table.Colors + i * 4;
		color[0] = uint8_t(blue);
		color[1] = uint8_t(green);
		color[2] = uint8_t(red);
		color[3] = 255;
	}
	// The empty colour stays empty.
	table.Remap[0] = 0;
}

uint32_t PlayerColor(int player)
{
	float hue, saturation, value, red, green, blue;
	D_GetPlayerColorHSV(player, &hue, &saturation, &value);
	V_HSVtoRGB(&red, &green, &blue, hue, saturation, value);
	auto byte = [](float c) { return uint32_t(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); };
	return byte(red) << 16 | byte(green) << 8 | byte(blue);
}
}  // namespace

void R_InitTranslationTables()
{
	for (const auto &fixed : FixedLists)
	{
		TArray<FTranslationTable *> &list = Lists[fixed.List];
		while (int(list.Size()) < fixed.Count)
			list.Push(FTranslationTable::Alloc(256));
	}
	BuildIceTable(*Lists[TRANSLATION_Standard][StandardIceTranslation]);
}

void R_DeinitTranslationTables()
{
	for (TArray<FTranslationTable *> &list : Lists)
	{
		for (unsigned i = 0; i < list.Size(); ++i)
			FTranslationTable::Free(list[i]);
		list.Clear();
	}
}

FTranslationTable *R_GetTranslation(uint32_t translation)
{
	const uint32_t list = translation >> 16 & 0xFF;
	const uint32_t index = translation & 0xFFFF;
	if (list == 0 || list >= NUM_TRANSLATION_LISTS || (translation >> 24) != 0)
		return nullptr;
	const TArray<FTranslationTable *> &tables = list == TRANSLATION_LevelScripted ? R_ScriptTranslations : Lists[list];
	return index < tables.Size() ? tables[index] : nullptr;
}

uint32_t R_AppendTranslation(uint32_t list, FTranslationTable *table)
{
	if (table == nullptr || list == 0 || list >= NUM_TRANSLATION_LISTS || list == TRANSLATION_LevelScripted ||
		IsFixed(list) || Lists[list].Size() >= unsigned(MaxTranslationsPerList))
		return 0;
	Lists[list].Push(table);
	return PackTranslationId(list, Lists[list].Size() - 1);
}

void R_PlayerTranslationFromColor(uint32_t color, int skin, FTranslationTable *table)
{
	if (table == nullptr || table->NumEntries < 256)
		return;
	table->SetIdentity();
	uint8_t start = 0x70;
	uint8_t end = 0x7F;
	if (skin >= 0 && unsigned(skin) < Skins.Size())
	{
		start = Skins[unsigned(skin)].RangeStart;
		end = Skins[unsigned(skin)].RangeEnd;
	}
	const int red = int(color >> 16 & 0xFF);
	const int green = int(color >> 8 & 0xFF);
	const int blue = int(color & 0xFF);
	// The range runs from the colour itself down to a quarter of it, as the
	// games' player ramps run from light to dark.
	table->MapColorRange(start, end, red, green, blue, red / 4, green / 4, blue / 4);
	table->UpdateNative();
}

FTranslationTable *R_PlayerTranslations(int slot, EPlayerTranslation which)
{
	const uint32_t list = which == EPlayerTranslation::Second ? TRANSLATION_PlayersExtra : TRANSLATION_Players;
	if (slot < 0 || slot > PlayerSetupPreviewSlot)
		return nullptr;
	return R_GetTranslation(PackTranslationId(list, uint32_t(slot)));
}

void R_MakePlayerColors(int player)
{
	if (player < 0 || player >= MAXPLAYERS)
		return;
	if (Lists[TRANSLATION_Players].Size() == 0)
		R_InitTranslationTables();
	const uint32_t color = PlayerColor(player);
	const int skin = G_Players[player].playerInfo.Skin;
	R_PlayerTranslationFromColor(color, skin, Lists[TRANSLATION_Players][unsigned(player)]);
	R_PlayerTranslationFromColor(color, skin, Lists[TRANSLATION_PlayersExtra][unsigned(player)]);
}
