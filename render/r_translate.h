// Colour translations: 256-entry palette remaps for players, corpses,
// decals, definitions and scripts.
#pragma once

#include <cstdint>

#include "core/tarray.h"

class FArchive;

class FTranslationTable
{
public:
	FTranslationTable &operator=(const FTranslationTable &other);

	static FTranslationTable *Alloc(int numEntries);
	// True when every entry maps to itself.
	bool IsIdentity() const;
	// Entry count as int32, then the remap bytes.
	void Serialize(FArchive &arc);

	uint8_t *Remap = nullptr;
	int NumEntries = 0;
};

// Rebuilds the player's two colour translations from colour, skin and team.
void R_MakePlayerColors(int player);
// Translation by packed id: list 1-8 in bits 16-23, index in bits 0-15.
FTranslationTable *R_GetTranslation(uint32_t translation);
// The translations that scripts made, by script translation number - 1; a
// slot may be null. They are the level's and travel with its state.
extern TArray<FTranslationTable *> R_ScriptTranslations;
