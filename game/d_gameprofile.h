// The running game's profile: presentation settings and the game type that
// differ between the four games and their editions.
#pragma once

#include <cstdint>

#include "core/basictypes.h"

// The pictures drawn around a view smaller than the screen.
struct FViewBorder
{
	uint8_t Offset;
	uint8_t Size;
	// Top-left, top, top-right, left, right, bottom-left, bottom,
	// bottom-right; eight characters, NUL-padded, no terminator when full.
	char Pictures[8][8];
};

// Game type bits.
enum EGameType : uint32_t
{
	GAME_Tesk = 1,
	GAME_Morvane = 2,
	GAME_Talvo = 4,
	GAME_Vendil = 8,
};

// Profile flag bits (FGameProfile::Flags).
enum EGameProfileFlags : uint32_t
{
	// The game numbers its maps in one list (MAP01, MAP02, ...) rather than by
	// episode (E1M1, ...).
	GPF_NumberedMaps = 0x1,
	// The demo editions; the fourth game's teasers show their own logo and
	// carry other voice-over recordings.
	GPF_Teaser = 0x4,
	// The first game's episode menu has a fourth episode.
	GPF_FourthEpisode = 0x20,
	// The second game's episode menu has its two extra episodes (the expanded
	// edition gets the bit when its data set is known).
	GPF_ExtraEpisodes = 0x40,
	// With GPF_Teaser: the fourth game's newer demo data set.
	GPF_NewerTeaser = 0x100,
	// Bits the profiles carry that nothing in this engine reads; kept so that
	// the profile words stay what they are.
	GPF_Unread02 = 0x2,
	GPF_Unread08 = 0x8,
	GPF_Unread10 = 0x10,
	GPF_Unread80 = 0x80,
};

// A game's presentation, as a row of the profile table (d_profiles.cpp);
// fields a row leaves out are empty or zero.
struct FGameProfile
{
	uint32_t Flags = {};
	char TitlePage[9] = {};
	char CreditPage1[9] = {};
	char CreditPage2[9] = {};
	char TitleMusic[9] = {};
	float TitleTime = {};
	float AdvisoryTime = {};
	float PageTime = {};
	char ChatSound[16] = {};
	char FinaleMusic[9] = {};
	char FinaleFlat[9] = {};
	char FinalePages[3][9] = {};
	char InfoPages[2][9] = {};
	const char *QuitSound = {};
	int32_t TextureSet = {};
	char BorderFlat[9] = {};
	const FViewBorder *Border = {};
	fixed_t TeleportFogHeight = {};
	uint32_t GameType = {};
	int32_t DefaultKickback = {};
	char SkyFlat[9] = {};
	int32_t Spare = {};
	fixed_t HeightValue = {};
};

// Copied whole from one of the static profiles once the game data is known.
// Until then: the first game, no flags.
extern FGameProfile GameProfile;
