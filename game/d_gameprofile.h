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

// Profile flag: the game numbers its maps in one list (MAP01, MAP02, ...)
// rather than by episode (E1M1, ...).
constexpr uint32_t GPF_NumberedMaps = 0x1;

struct FGameProfile
{
	uint32_t Flags;
	char TitlePage[9];
	char CreditPage1[9];
	char CreditPage2[9];
	char TitleMusic[9];
	float TitleTime;
	float AdvisoryTime;
	float PageTime;
	char ChatSound[16];
	char FinaleMusic[9];
	char FinaleFlat[9];
	char FinalePages[3][9];
	char InfoPages[2][9];
	const char *QuitSound;
	int32_t TextureSet;
	char BorderFlat[9];
	const FViewBorder *Border;
	fixed_t TeleportFogHeight;
	uint32_t GameType;
	int32_t DefaultKickback;
	char SkyFlat[9];
	int32_t Spare;
	fixed_t HeightValue;
};

// Copied whole from one of the static profiles once the game data is known.
// Until then: the first game, no flags.
extern FGameProfile GameProfile;
