// Namespace markers and directory repairs.
//
// WAD files mark groups of lumps (sprites, flats, ...) with start and end
// marker lumps. Start-up gathers each group of every file, together with the
// zip members already in that namespace, into one block at the end of the
// directory. While files are attached, flat sections with missing or
// misplaced markers are repaired, skin files get a namespace of their own and
// the fourth game's voice lumps move into the voice namespace.
#pragma once

#include <cstddef>

struct FSpriteRename
{
	char From[5];
	char To[5];
};

// What the running game means for the directory. It belongs to the game,
// which registers a source during static initialisation; the source is asked
// each time a rule applies, so it follows the running game. Without a source
// no rule applies.
struct FLumpGameRules
{
	// The sprite renames of the game; null when its sprites keep their names.
	const FSpriteRename *SpriteRenames = nullptr;
	size_t SpriteRenameCount = 0;
	// The game's main data file carries voice lumps.
	bool MainFileHasVoices = false;
};
using FLumpGameRulesSource = FLumpGameRules (*)();
void W_SetLumpGameRulesSource(FLumpGameRulesSource source);

// Gathers every lump between the start and end markers (or their doubled
// forms, SS_START and friends), and every lump already in namespace ns, into
// one block at the end of the directory between new markers. Returns the lump
// number of the block's start marker, or -1 when nothing was gathered.
int W_MarkNamespaces(const char *startName, const char *endName, int ns);

// Renames the sprites of the block that starts at startMarker for the running
// game (the second to fourth game use other names for some sprites).
void W_RenameSprites(int startMarker);

// Repairs the flat markers of the WAD or plain file whose lumps start at
// firstLump (the last file attached); nothing with -noflathack.
void W_RepairFlatMarkers(int firstLump);

// Gives the lumps from firstLump on a namespace of their own (firstLump) when
// they hold a player skin, so a skin file cannot replace game lumps.
void W_IsolateSkins(int firstLump);

// Moves the voice lumps of the given file into the voice namespace when it is
// the fourth game's main data file and its profile says it has voices.
void W_MarkVoiceLumps(int fileIndex);
