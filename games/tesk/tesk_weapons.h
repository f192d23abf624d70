// The first game's player weapons as native code: the random streams their
// actions draw from, the flash-frame choice the guns share, and the side
// offset the railgun's left and right shots hand to the centre one. The
// actions themselves are declared with the game's other actions in
// a_teskactions.h.
#pragma once

#include <cstdint>

#include "core/m_random.h"

class AWeapon;
struct FActorState;
struct FPlayer;

// One stream per action that draws, so that a change to one weapon leaves
// the sequences of the others alone.
extern FRandomStream PunchRandom;
extern FRandomStream SawRandom;
extern FRandomStream FireSG2Random;
extern FRandomStream FirePlasmaRandom;
extern FRandomStream FireRailRandom;
extern FRandomStream BFGSprayRandom;

// Whole map units to the right of the facing the next rail starts at; the
// rail resets it to 0 however the shot ends.
extern int32_t RailgunSideOffset;
constexpr int32_t RailgunSideStep = 10;

// Shows flash + offset on the player's flash layer. The offset is dropped
// (the flash itself is shown) when flash + offset would leave the state
// array that holds the flash, or when no class owns the flash.
void P_SetFlashFrame(AWeapon *weapon, FPlayer *player, FActorState *flash, int32_t offset);
