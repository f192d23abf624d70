// Position tests, moves, aiming, hitscans and line traces; the links into
// the map and the walks over it are in p_maputl.h.
#pragma once

#include <cstdint>
#include <vector>

#include "core/basictypes.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_trace.h"

class AActor;
struct FLine;
struct FSector;

// A new player body's floor and ceiling, from the sectors it touches.
void P_SetInitialFloorCeiling(AActor *actor);
// Kills the players and monsters that overlap a body placed on its start.
void P_TelefragAroundSpawn(AActor *body);
// Whether monsters fight each other: -1 never, 0 when provoked, 1 always;
// the level's own rule before the infighting variable.
int P_InfightingLevel();

// What the last position test found, read by its caller right after it: a
// later test overwrites it. A test that runs inside a callback of another
// (touching, damage, line triggers) leaves the outer test's values as they
// were once the callback returns.
struct FPositionValues
{
	fixed_t TestBox[4];  // top, bottom, left, right
	AActor *TestThing;
	uint32_t TestFlags;  // the tested thing's first flag word at the start
	fixed_t TestX, TestY;
	fixed_t TestFloorZ;    // highest floor under the box
	fixed_t TestCeilingZ;  // lowest ceiling over it
	fixed_t TestDropoffZ;  // lowest floor under it
	int32_t TestFloorTexture;
	FSector *TestFloorSector;
	int32_t TestCeilingTexture;
	FSector *TestCeilingSector;
	FSector *TestCenterSector;  // the sector at the spot itself
	FLine *TestCeilingLine;     // the line that last lowered the ceiling
	// The line that blocked, or that last lowered the ceiling or raised the
	// floor.
	FLine *TestBlockLine;
	// The thing that blocked; after a test that fits, the highest thing the
	// actor may step onto.
	AActor *TestBlockThing;
	AActor *TestBridgeThing;  // whose top raised a monster's floor
	// Set by the movement while a ripper moves: things are damaged and passed.
	bool RipperPass;
	// The thing a ripper damaged last; not damaged again while it stays so.
	AActor *LastRippedThing;
	AActor *OverlapThing;  // of P_TestThingOverlap
};

struct FPositionTest : FPositionValues
{
	// Lines with a special whose box the tested box crossed.
	std::vector<FLine *> CrossedSpecialLines;
};
extern FPositionTest PositionTest;

// True when the actor fits at the point at its current height.
bool P_TestThingPosition(AActor *actor, fixed_t x, fixed_t y);
// True when no solid thing overlaps the actor where it is; OverlapThing gets
// the first one found, or without stopAtFirst the one with the highest top.
bool P_TestThingOverlap(AActor *actor, bool stopAtFirst);
// The position test where the actor stands (without picking anything up),
// then its height against its own floor and ceiling.
bool P_ActorFitsHere(AActor *actor);
// The position test where the actor stands, its floor and ceiling results
// copied into the actor.
bool P_RefreshFloorCeiling(AActor *actor);
// Puts the actor at (x, y, z), telefragging the shootable things in the way
// when allowed (always for players); false, with nothing moved, when one
// blocks. z 0x80000000 puts the actor on the floor.
bool P_TeleportMoveThing(AActor *actor, fixed_t x, fixed_t y, fixed_t z, bool telefrag);

// The range of the aim or hitscan being resolved: a puff spawned by an
// attack of the melee range takes its class's Melee state.
extern fixed_t AttackRange;
constexpr fixed_t MeleeAttackRange = 64 * FRACUNIT;

