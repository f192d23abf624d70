// Instant attacks: the vertical auto-aim that finds what a shooter should aim
// at along a direction, the hitscan that fires one bullet-like trace and
// leaves puff, blood, decal, splash and damage behind, and the rail that
// passes through everything shootable on its way.
#pragma once

#include <cstdint>

#include "console/c_cvars.h"
#include "core/basictypes.h"
#include "core/name.h"

class AActor;
class AWeapon;
class FObjectClass;

// 0 aims at the first shootable thing in the window; 1 passes friends and
// non-monsters while a monster may still come; 2 also forgets friends; 3
// also forgets non-monsters.
EXTERN_CVAR(Int, sv_smartaim)

// What the last P_FindAimTarget found (null when nothing) and the pitch
// toward it. The next aim overwrites both, and damage or a missile's first
// step may run actions that aim again: copy them right after the aim.
extern AActor *AimTarget;
extern angle_t AimPitch;
// The height the last aim, hitscan or rail started at.
extern fixed_t ShootZ;

// The vertical half-window of an aim: vrange 0 asks for the shooter's own,
// the player's autoaim limited to these with free look, else the widest.
constexpr angle_t AimRangeNarrowest = 0x5B05B0;   // half a degree
constexpr angle_t AimRangeWidest = 0x18E38E20;    // 35 degrees

// The weapon a player's shooter fires with: its player's active weapon;
// null for anything else.
AWeapon *P_ShooterWeapon(const AActor *shooter);

// The height a shot of the actor starts at: its middle less its foot clip,
// raised by a player's class attack height (scaled by its crouch) or by 8
// units for anything else.
fixed_t P_ShotHeight(AActor *shooter);

// Looks along the angle for distance (16.16) within vrange above and below
// the shooter's pitch (0: the default window) and returns the pitch toward
// the thing found, the shooter's own pitch when none; sets AimTarget and
// AimPitch. aimAtFriends takes the first shootable thing whatever
// sv_smartaim says.
angle_t P_FindAimTarget(AActor *shooter, angle_t angle, fixed_t distance, angle_t vrange, bool aimAtFriends);

// One bullet from the shooter along angle and pitch (down positive) for
// distance. damageType is handed to the damage; a null puff class makes no
// puff and hits just the same. Returns the puff left behind, or null.
AActor *P_FireHitscan(AActor *shooter, angle_t angle, fixed_t distance, angle_t pitch, int32_t damage,
                      FNameRef damageType, const FObjectClass *puffClass);
// As P_FireHitscan with the puff class by name (null: none); a name that
// names no class is reported and nothing is fired.
AActor *P_FireHitscanNamedPuff(AActor *shooter, angle_t angle, fixed_t distance, angle_t pitch, int32_t damage,
                               FNameRef damageType, const char *puffName);

// The arguments of a rail besides its shooter.
struct FRailAttack
{
	int32_t damage = 0;
	// Whole map units to the right of the shooter's facing the rail starts at.
	int32_t sideOffset = 0;
	// Trail colours 0xRRGGBB, 0 random, -1 not drawn: the spiral and the core.
	int32_t color1 = 0;
	int32_t color2 = 0;
	float maxDiff = 0.0f;  // how far the core may wander sideways
	bool silent = false;   // the trail makes no sound
	// Spawned where a bloodless thing is hit; its damage type is the rail's
	// ("Railgun" without one). Null: none.
	const FObjectClass *puffClass = nullptr;
};
// A rail along the shooter's angle and pitch for 8192 units: every
// shootable thing on the way is damaged once, nearest first, up to the
// first wall or invulnerable thing.
void P_FireRail(AActor *shooter, const FRailAttack &rail);
