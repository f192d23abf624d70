// Pushers and sector friction. A pusher changes the momentum of the things
// of one sector every tic: wind (full in the air, half on the ground),
// current (only on the floor or under a water surface), or a point that
// pushes away or pulls towards a marker thing with a strength that falls off
// with distance. They act only in sectors whose push flag is set and while
// var_pushers is on. Sector friction is the pair of numbers the movement code
// reads for a floor, made here from one amount.
#pragma once

#include <cstdint>

#include "core/basictypes.h"
#include "core/dthinker.h"

class AActor;
struct FLine;

// With the actors, after the things the map placed.
constexpr int STAT_PUSHER = MAX_STATNUM;

// The sector special bit that lets pushers act there.
constexpr uint16_t PUSH_MASK = 0x1000;

enum EPushKind : int32_t
{
	PUSH_Point = 0,    // away from an APointPusher, towards any other source
	PUSH_Wind = 2,
	PUSH_Current = 3,
};

class DPusher : public DThinker
{
	DECLARE_OBJECT_CLASS(DPusher, DThinker)
public:
	DPusher() = default;
	// With a line, its vector gives direction and strength; without, the
	// magnitude (map units) at the byte angle (its low 8 bits). A source
	// is the marker of a point pusher; affectee the sector it works in.
	DPusher(EPushKind kind, const FLine *line, int32_t magnitude, int32_t byteAngle, AActor *source,
	        int32_t affectee);

	// A kind, sector or missing source read back refuses the savegame.
	void Serialize(FArchive &arc) override;
	void Tick() override;
	// New strength and direction for an existing wind or current.
	void SetStrength(int32_t magnitude, int32_t byteAngle);

	int32_t kind = PUSH_Wind;
	AActor *source = nullptr;
	int32_t xmag = 0;
	int32_t ymag = 0;
	int32_t magnitude = 0;
	fixed_t radius = 0;
	fixed_t x = 0;
	fixed_t y = 0;
	int32_t affectee = -1;

private:
	void PushSectorThings();
	void PushAroundPoint();
	void PushOne(AActor *thing);
};

// Sets the wind (PUSH_Wind) or current (PUSH_Current) of every sector of the
// tag: an existing pusher of the kind takes the new strength, a sector
// without one gets one.
void P_SetPushersOfTag(int32_t tag, int32_t magnitude, int32_t byteAngle, EPushKind kind);

// Whether P_SetSectorFriction sets or clears the sectors' friction flag.
enum EFrictionFlag
{
	FRICTION_KeepFlag = 0,
	FRICTION_AlterFlag = 1,
};

// The friction and move factor an amount gives (100 is the normal floor).
struct FSectorFriction
{
	fixed_t Friction;
	int32_t MoveFactor;
};
FSectorFriction P_FrictionOfAmount(int64_t amount);
// Gives every sector of the tag the friction of the amount; with
// FRICTION_AlterFlag the friction flag is set unless the friction is the
// normal one.
void P_SetSectorFriction(int32_t tag, int32_t amount, EFrictionFlag flag);
