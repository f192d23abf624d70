// Creating actors, moving them between states, putting map things and player
// bodies on the map and bringing dead monsters back.
#pragma once

#include <array>
#include <cstdint>

#include "core/basictypes.h"
#include "core/tarray.h"

class AActor;
class FObjectClass;
struct FActorState;
struct FThingRecord;
struct FLine;

// The sprite number of states that keep the sprite and frame the actor shows.
constexpr uint32_t KeepSpriteNumber = 1;

// Heights of P_CreateActor that are no absolute height.
constexpr fixed_t FloorSpawnZ = fixed_t(0x80000000u);  // on the floor
constexpr fixed_t CeilingSpawnZ = 0x7FFFFFFF;          // hanging from the ceiling
constexpr fixed_t RandomSpawnZ = 0x7FFFFFFE;           // between floor and ceiling

// Null when the actor could not be spawned or its BeginPlay removed it. With
// allowReplace the class's final replacement is spawned instead. A null class
// or one without actor information is a recoverable error.
AActor *P_CreateActor(const FObjectClass *type, fixed_t x, fixed_t y, fixed_t z, bool allowReplace);
// The same by class name; an unknown name is a recoverable error.
AActor *P_CreateActorByName(const char *name, fixed_t x, fixed_t y, fixed_t z, bool allowReplace);

// The full-bright render flag as the state asks.
void P_ShowStateBrightness(AActor *actor, const FActorState *state);
// The floor and ceiling of the actor's sector as its own (all 0 with none).
void P_TakeSectorFloorAndCeiling(AActor *actor);

// Enters the state and runs its action, then follows zero-tic states. False
// when the actor was destroyed (by an action or a null next state): the
// caller must stop working on it.
bool P_EnterState(AActor *actor, FActorState *state);
// The same without running actions.
bool P_EnterStateNoAction(AActor *actor, FActorState *state);
// A chain of zero-tic states that loops back on itself would never end: after
// this many in one call the actor rests in the current state for a tic.
constexpr int32_t MaxZeroTicStates = 1000;
// Lets the next zero-tic loop of every class be reported again.
void P_ForgetZeroTicLoopReports();
// Whether state lies in the run of states that starts at first: the states
// physically following one another in their array while each next state is
// the one after it.
bool P_StateInRun(const FActorState *first, const FActorState *state);
// The last step of an actor's tic: counts down the state's tics.
void P_CountDownState(AActor *actor);

// The health below which a corpse takes its Crash.Extreme state.
int32_t P_GibHealth(const AActor *actor);
// A corpse has come to rest on the floor: picks its crash state once.
void P_CheckCrashState(AActor *actor);
enum EConversationState : int32_t
{
	CONVERSATION_Greetings = 0,
	CONVERSATION_Yes = 1,
	CONVERSATION_No = 2,
};
// Enters the class's state of that label, when it has one.
void P_EnterConversationState(AActor *actor, EConversationState kind);

// A floating bobber's height offset by phase (16.16), and the change from one
// phase to the next.
constexpr int BobPhases = 64;
extern const fixed_t BobWave[BobPhases];
extern const std::array<fixed_t, BobPhases> BobWaveDelta;

// Spawns the body of the player the start's type names. A temporary body
// takes over no inventory, raises no weapon and starts no scripts.
void P_PlacePlayer(FThingRecord *start, bool temporary);
// Turns one map thing into what its editor number makes it; player starts of
// another start position are ignored.
void P_PlaceMapThing(FThingRecord *thing, int32_t startPosition);
// After the last thing: the deathmatch starts gathered become the level's.
void P_FinishMapThings();
// Brings a dead monster back at its spawn spot when the skill says so.
void P_NightmareRespawn(AActor *corpse);

// Map things that mark where polyobjects are anchored and spawned, for the
// polyobject set-up; freed with the level.
struct FPolySpot
{
	FPolySpot *Next;
	fixed_t X, Y;
	int32_t Angle;
	int32_t Type;
};
extern FPolySpot *PolySpotList;
void P_FreePolySpots();
// With the level: the polyobject spots and their count, and deathmatch starts
// gathered by a set-up that did not finish.
void P_ReleaseMapThings();

// Set while map things are placed: creation then skips BeginPlay and the
// player body's floor test, which the placement does itself.
extern bool P_MapSpawning;

// Hands the whole inventory chain and the next item id from one actor to
// the other; between two player bodies the inventory bar's fields move too.
void P_MoveInventoryFrom(AActor *to, AActor *from);
// Throws an item of the class out of the source, with the amount (0 or less:
// the class's drop amount) when a draw does not exceed the chance (of 255);
// the item, or null.
class AInventory;
AInventory *P_DropItem(AActor *source, const FObjectClass *type, int32_t amount, int32_t chance);

// Explodes a missile that hit the line and/or the actor (either may be null).
void P_DetonateMissile(AActor *missile, FLine *line, AActor *target);

// Fires a missile of the class along the body's facing, with auto-aim; the
// missile, or null when it exploded on its first step.
AActor *P_FirePlayerProjectile(AActor *body, const FObjectClass *type);
