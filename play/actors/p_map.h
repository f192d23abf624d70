// Linking actors into the map, position tests, moves, aiming, hitscans and
// line traces.
#pragma once

#include <cstdint>

#include "core/basictypes.h"

class AActor;
struct FLine;
struct FSector;

void P_UnlinkThing(AActor *actor);
void P_FreeSavedSectorList();
void P_LinkThingIntoMap(AActor *actor);
// A new player body's floor and ceiling, from the sectors it touches.
void P_SetInitialFloorCeiling(AActor *actor);
// Kills the players and monsters that overlap a body placed on its start.
void P_TelefragAroundSpawn(AActor *body);
// Whether the actor fits where it stands.
bool P_ActorFitsHere(AActor *actor);

// True when the actor fits at the point.
bool P_TestThingPosition(AActor *actor, fixed_t x, fixed_t y);
// Until the collision code lands there is no map to test against: the test
// asks this hook, when one is set, and otherwise finds no room.
extern bool (*P_TestThingPositionHook)(AActor *actor, fixed_t x, fixed_t y);
// Moves the actor to x, y under the collision rules; false, leaving it
// where it was, when the move is refused. With dropoff it may step off any
// ledge; onfloor keeps it on a sloped floor.
bool P_AttemptMove(AActor *actor, fixed_t x, fixed_t y, bool dropoff, bool onfloor);
// z 0x80000000 puts the actor on the floor.
void P_TeleportMoveThing(AActor *actor, fixed_t x, fixed_t y, fixed_t z, bool telefrag);

// |dx| + |dy| less half the smaller of the two.
fixed_t P_RoughDistance(fixed_t dx, fixed_t dy);

// The range of the aim or hitscan being resolved: a puff spawned by an
// attack of the melee range takes its class's Melee state.
extern fixed_t AttackRange;
constexpr fixed_t MeleeAttackRange = 64 * FRACUNIT;

// Leaves the first actor found along the angle in AimLineTarget.
void P_FindAimTarget(AActor *actor, angle_t angle, fixed_t distance, uint32_t flags);
extern AActor *AimLineTarget;

void P_FireHitscanNamedPuff(AActor *actor, angle_t angle, fixed_t distance, angle_t pitch,
                            int32_t damage, const char *damageType, const char *puffClassName);

constexpr int32_t TRACE_HitWall = 3;

struct FTraceResults
{
	int32_t HitType;
	fixed_t X, Y, Z;
	FLine *Line;
	int32_t Side;
};

// True, with the results filled, when something is hit within maxDistance.
bool P_TraceLine(fixed_t x, fixed_t y, fixed_t z, FSector *sector, fixed_t dx, fixed_t dy, fixed_t dz,
                 fixed_t maxDistance, uint32_t flags, FTraceResults &results);
