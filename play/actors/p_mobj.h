// Creating actors, moving them between states and putting player bodies on
// their starts.
#pragma once

#include "core/basictypes.h"

class AActor;
class FObjectClass;
struct FActorState;
struct FThingRecord;

// Null when the actor could not be spawned. With allowReplace the class's
// replacement is spawned instead.
AActor *P_CreateActor(const FObjectClass *type, fixed_t x, fixed_t y, fixed_t z, bool allowReplace);
void P_EnterState(AActor *actor, FActorState *state);

// Spawns the body of the player the start's type names. A temporary body
// takes over no inventory, raises no weapon and starts no scripts.
void P_PlacePlayer(FThingRecord *start, bool temporary);
// Turns one map thing into what its editor number makes it; player starts of
// another start position are ignored.
void P_PlaceMapThing(FThingRecord *thing, int32_t startPosition);
// Until the actor code lands nothing is spawned: placing a player only calls
// this hook, when one is set.
extern void (*P_PlacePlayerHook)(FThingRecord *start, bool temporary);

// Fires a missile of the class along the body's facing, with auto-aim.
void P_FirePlayerProjectile(AActor *body, const FObjectClass *type);
