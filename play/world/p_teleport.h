// Teleports: the one move that relocates an actor with its height, facing,
// momentum, flashes and the player's view rules, and the ways the teleport
// specials choose where things go: a marker by thing id and/or sector tag,
// every thing of an id to a marker, the contents of tagged sectors or a
// group of things relative to a source point, and through one line to
// another. The telefrag rule is the teleport move's own (p_map.h).
#pragma once

#include <cstdint>

#include "console/c_cvars.h"
#include "core/basictypes.h"

class AActor;
class FRandomStream;
struct FLine;

// A widening of the field of view for a player teleported with a flash.
EXTERN_CVAR(Bool, telezoom)

// The stream that picks among several markers of one thing id.
extern FRandomStream TeleportRandom;

// The tics a player teleported with a flash (or a new facing) stands still.
constexpr int32_t TeleportFreezeTics = 18;
// How far in front of the arrival point the flash appears, in units.
constexpr int32_t TeleportFogDistance = 20;
// What telezoom adds to the field of view, and the widest it makes it.
constexpr float TeleportZoomDegrees = 45.0f;
constexpr float TeleportZoomMaxFov = 175.0f;

// Moves the actor to (x, y, z) (z may be FloorSpawnZ: on the destination's
// floor, where flying players and missiles keep their height above it) and
// faces it along angle unless keepOrientation, with the flashes asked for.
// False, with nothing changed, when the destination is blocked.
bool P_TeleportActor(AActor *actor, fixed_t x, fixed_t y, fixed_t z, angle_t angle, bool destinationFog,
                     bool sourceFog, bool keepOrientation);

// To a marker of the thing id (tid 0: the first marker in a sector of the
// tag), or failing that a map spot or a non-solid thing of the id. From the
// back of a line, for a NOTELEPORT thing, for none, and with tid and tag
// both 0: false.
bool P_TeleportByTidOrTag(int32_t tid, int32_t tag, FLine *line, bool backSide, AActor *thing,
                          bool destinationFog, bool sourceFog, bool keepOrientation);
// Every thing of the id to a marker of the destination id; true when one moved.
bool P_TeleportThingsByTid(int32_t tid, int32_t destinationTid, bool fog);
// The things touching the tagged sectors (of the group id when nonzero),
// kept in their layout relative to the source thing, to the marker.
bool P_TeleportSectorContents(int32_t tag, int32_t sourceTid, int32_t destinationTid, bool fog, int32_t groupTid);
// The group (or the activator) relative to the source thing, to the marker;
// without a source, each member to a marker of the destination id.
bool P_TeleportTidGroup(int32_t groupTid, AActor *activator, int32_t sourceTid, int32_t destinationTid,
                        bool moveSource, bool fog);
// The thing from where it crossed the source line to the same place at the
// first other two-sided line of the id, turned with the lines, silently.
bool P_TeleportThroughLine(FLine *line, bool backSide, AActor *thing, int32_t destinationId, bool reverse);
