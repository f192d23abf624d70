// The actor tic: the per-tic movement of every actor, horizontally with
// scrolling, wind, steps, slides and friction, and vertically with gravity,
// water, floating and landing; then its water level and state countdown.
#pragma once

#include <cstdint>

#include "core/basictypes.h"

class AActor;
struct FTerrainRecord;

// The two halves of an actor's movement in its tic.
void P_MoveHorizontally(AActor *actor, fixed_t scrollX, fixed_t scrollY);
void P_MoveVertically(AActor *actor);
// The landing reaction of players' bodies; onto is the actor landed on.
void P_PlayerLanded(AActor *actor, AActor *onto);
// Sector-action triggers for crossings of a height-transfer sector's planes
// since oldZ (an eye height when oldIsEye).
void P_CheckTransferTriggers(AActor *actor, fixed_t oldZ, bool oldIsEye);
// A terrain splash where the actor lands on a floor without water.
void P_FloorImpactSplash(AActor *actor);
// The terrain of the actor's floor picture.
const FTerrainRecord &P_GetFloorTerrain(const AActor *actor);
// Adds speed along the angle to the actor's momentum.
void P_ThrustActor(AActor *actor, angle_t angle, fixed_t speed);
// The most steps a move of one tic is split into: a tiny radius at a huge
// speed would otherwise try millions of moves in one tic.
constexpr int32_t MaxMoveSteps = 1024;
