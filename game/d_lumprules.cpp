// The running game's rules for the lump directory: the sprites that the
// second to fourth game call by other names, and the fourth game's editions
// whose main data file carries voice lumps.
#include "game/d_gameprofile.h"

#include <iterator>

#include "core/w_markers.h"

namespace
{
const FSpriteRename FourthGameSprites[] = {
	{"MISL", "SMIS"}, {"ARM1", "ARM3"}, {"ARM2", "ARM4"}, {"PMAP", "SMAP"}, {"TLMP", "TECH"}, {"TRE1", "TRET"},
	{"BAR1", "BARC"}, {"SHT2", "MPUF"}, {"BARL", "BBAR"}, {"TRCH", "TRHL"}, {"SHRD", "SHAR"}, {"BLST", "MAUL"},
	{"LOGG", "LOGW"}, {"VASE", "VAZE"}, {"CNDL", "KNDL"}, {"POT1", "MPOT"}, {"SPID", "STLK"},
};

const FSpriteRename ThirdGameSprites[] = {
	{"BARL", "ZBAR"}, {"ARM1", "AR_1"}, {"ARM2", "AR_2"}, {"ARM3", "AR_3"}, {"ARM4", "AR_4"},
	{"SUIT", "ZSUI"}, {"TRE1", "ZTRE"}, {"TRE2", "TRES"}, {"CAND", "BCAN"}, {"ROCK", "ROKK"},
	{"WATR", "HWAT"}, {"GIBS", "POL5"}, {"EGGM", "PRKM"},
};

const FSpriteRename SecondGameSprites[] = {
	{"HEAD", "LICH"},
};

struct FGameSprites
{
	uint32_t GameType;
	const FSpriteRename *Pairs;
	size_t Count;
};

const FGameSprites SpriteRenames[] = {
	{GAME_Morvane, SecondGameSprites, std::size(SecondGameSprites)},
	{GAME_Talvo, ThirdGameSprites, std::size(ThirdGameSprites)},
	{GAME_Vendil, FourthGameSprites, std::size(FourthGameSprites)},
};

FLumpGameRules RunningGameRules()
{
	FLumpGameRules rules;
	for (const FGameSprites &game : SpriteRenames)
	{
		if (game.GameType != GameProfile.GameType)
			continue;
		rules.SpriteRenames = game.Pairs;
		rules.SpriteRenameCount = game.Count;
		break;
	}
	rules.MainFileHasVoices = GameProfile.GameType == GAME_Vendil && (GameProfile.Flags & GPF_Teaser) != 0;
	return rules;
}

[[maybe_unused]] const bool Registered = (W_SetLumpGameRulesSource(RunningGameRules), true);
}  // namespace
