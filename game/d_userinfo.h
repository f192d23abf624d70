// A player's public settings, kept inside the player record. Plain data only:
// reading and writing the user-info text lives elsewhere.
#pragma once

#include <cstdint>

#include "core/basictypes.h"

// The team of a player who is on none.
constexpr uint8_t NoTeam = 255;

struct FUserInfo
{
	char Name[16];       // at most 15 characters and a terminator
	uint8_t Team;        // NoTeam when on none
	angle_t AimDistance; // vertical auto-aim limit
	uint32_t Color;      // 0xRRGGBB
	int32_t Skin;
	int32_t Gender;      // 0 male, 1 female, 2 other
	bool NeverSwitch;    // keep the current weapon on pick-up
	fixed_t MoveBob;
	fixed_t StillBob;
	int32_t PlayerClass; // index into the player classes; -1 = random
};
