// Colour translations: 256-entry palette remaps for players, corpses,
// decals, definitions and scripts.
#pragma once

#include <cstdint>

#include "core/basictypes.h"
#include "core/tarray.h"

class FArchive;

class FTranslationTable
{
public:
	FTranslationTable() = default;
	~FTranslationTable();
	// Tables are shared by pointer; a copy is made only by assignment.
	FTranslationTable(const FTranslationTable &) = delete;
	FTranslationTable &operator=(const FTranslationTable &other);
	// Same entries, remap and colours alike.
	bool operator==(const FTranslationTable &other) const;

	// A new identity table of that many entries (256 unless said otherwise).
	static FTranslationTable *Alloc(int numEntries = 256);
	// Deletes a table made by Alloc; null is fine.
	static void Free(FTranslationTable *table);
	// True when every entry maps to itself.
	bool IsIdentity() const;
	// Entry i maps to i, and its colour is the base palette's colour i.
	void SetIdentity();
	// Entries start..end map linearly onto first..last (either way round).
	void MapIndexRange(int start, int end, int first, int last);
	// Entries start..end map onto the gradient from the first colour to the
	// second, each step matched to the nearest palette colour.
	void MapColorRange(int start, int end, int r1, int g1, int b1, int r2, int g2, int b2);
	// Refreshes a platform palette object; this renderer has none.
	void UpdateNative();
	// Entry count as int32, then the remap bytes.
	void Serialize(FArchive &arc);

	uint8_t *Remap = nullptr;
	// Four bytes per entry (blue, green, red, alpha) as the game palette.
	uint8_t *Colors = nullptr;
	int NumEntries = 0;
};

// The translation lists by number; a packed translation is list x 65536 +
// index.
enum ETranslationList : uint32_t
{
	TRANSLATION_Players = 1,       // one per player, then the set-up preview
	TRANSLATION_PlayersExtra = 2,  // the second table of each player
	TRANSLATION_Standard = 3,      // index 7: frozen (ice)
	TRANSLATION_LevelScripted = 4, // R_ScriptTranslations
	TRANSLATION_PlayerCorpses = 6, // one per body-queue slot
	TRANSLATION_Definitions = 7,   // the actor definitions' own
	TRANSLATION_Blood = 8,         // one per blood colour
	NUM_TRANSLATION_LISTS = 9,
};
constexpr uint32_t PackTranslationId(uint32_t list, uint32_t index)
{
	return list << 16 | (index & 0xFFFF);
}
constexpr int StandardIceTranslation = 7;
constexpr int MaxTranslationsPerList = 65535;

// Rebuilds the player's two colour translations from colour, skin and team.
void R_MakePlayerColors(int player);
// Which of a player's two colour translations: the first draws the player
// and most pictures in the player's colour; the second is the one the status
// bars' "translatable" pictures and gems of the second and third games use.
enum class EPlayerTranslation
{
	First,
	Second,
};
// The slot after the eight players': the player-setup preview, which has a
// first translation only.
constexpr int PlayerSetupPreviewSlot = MAXPLAYERS;
// The player translations (lists 1 and 2) by player slot; null for a slot
// or a translation that does not exist.
FTranslationTable *R_PlayerTranslations(int slot, EPlayerTranslation which);
// Fills a table for a player colour (0xRRGGBB) on a skin's colour range.
void R_PlayerTranslationFromColor(uint32_t color, int skin, FTranslationTable *table);
// Translation by packed id: list 1-8 in bits 16-23, index in bits 0-15; null
// for a list or an index that does not exist.
FTranslationTable *R_GetTranslation(uint32_t translation);
// Appends a table to a growable list (definitions, blood) and gives its
// packed id, or 0 when the list is full or fixed.
uint32_t R_AppendTranslation(uint32_t list, FTranslationTable *table);
// The translations that scripts made, by script translation number - 1; a
// slot may be null. They are the level's and travel with its state.
extern TArray<FTranslationTable *> R_ScriptTranslations;
// Makes the fixed lists (players, corpses, standard) once at start-up.
void R_InitTranslationTables();
void R_DeinitTranslationTables();
