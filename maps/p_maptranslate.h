// The classic map formats' line and sector types as the extended specials
// that play them, read from a table of the engine's package per game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

// One classic line type: its special, the activation and flag bits it adds to
// the line's flags, and five arguments, some of which are the line's tag.
struct FLineTranslation
{
	uint8_t Special = 0;
	uint32_t Flags = 0;
	int32_t Args[5] = {};
	uint8_t TagArgs = 0;  // bit i: args[i] is the line's tag
};

struct FMapTranslation
{
	bool Loaded = false;  // false: the game has no table
	std::map<int32_t, FLineTranslation> Lines;
	std::map<int32_t, uint16_t> Sectors;
};

// Reads the table from the text; a syntax error is a script error naming it.
void P_ParseMapTranslation(FMapTranslation &table, const char *name, const char *text, size_t length);

// The running game's table, read from the package on first use.
const FMapTranslation &P_GameMapTranslation();
// Forgets the table read, so the next use reads it again.
void P_ResetMapTranslation();
