// The player's hitscan bullet and its vertical auto-aim, for the games'
// weapon actions.
#pragma once

#include "core/basictypes.h"

class AActor;
class FObjectClass;

// The vertical aim of the player's next bullet; P_AutoAimSlope sets it.
extern angle_t AutoAimPitch;

// How far the auto-aim looks and the bullet flies.
constexpr fixed_t AutoAimRange = 1024 * FRACUNIT;
constexpr fixed_t BulletRange = 8192 * FRACUNIT;
// Where the auto-aim looks again, either side, when straight ahead found no
// target (5.625 degrees).
constexpr angle_t AutoAimRetryAngle = 0x4000000;
// A player who aims by free look and whose autoaim is at most this (0.5
// degrees) keeps the first aim whatever it found.
constexpr angle_t FreeAimAutoAimLimit = 0x5B05B0;

// Aims from the actor along its angle, then either side when that found
// no target.
void P_AutoAimSlope(AActor *actor);
// A bullet along the actor's angle at AutoAimPitch: 5, 10 or 15 damage, and
// unless accurate a spread of the angle. The puff may be null.
void P_FireBullet(AActor *actor, bool accurate, const FObjectClass *puffClass);
