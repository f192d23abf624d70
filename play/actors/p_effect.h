// Particle effects other modules ask for, and the blood decal sprays.
#pragma once

#include <cstdint>

#include "console/c_cvars.h"
#include "core/basictypes.h"

class AActor;
class FRandomStream;

// What a hitscan's puff hit: it chooses how the puff's particles spread.
enum EPuffSurface : int32_t
{
	PUFFSURFACE_Wall = 0,
	PUFFSURFACE_Ceiling = 1,
	PUFFSURFACE_Floor = 2,
	PUFFSURFACE_None = 3,  // never becomes particles
};

// A point of a particle effect, in map units.
struct FTrailPoint
{
	float X, Y, Z;
};

// The trail of a rail from start to end: color1 the spiral, color2 the core
// (0xRRGGBB, 0 random colours, -1 not drawn); the core wanders up to
// maxDiff sideways; silent makes no sound.
void P_RailParticleTrail(AActor *source, const FTrailPoint &start, const FTrailPoint &end, int32_t color1,
                         int32_t color2, float maxDiff, bool silent);
// Spawns up to 64 particles around the actor.
void P_ParticleBurst(AActor *actor);
// Moves, fades and expires every live particle; once per play tic.
void P_UpdateParticles();
// The particle effects of the actors the console player may see; once per
// play tic, after the thinkers.
void P_RunActorEffects();
// Up to count particles sprayed from the point along the angle; updown (0..2)
// picks the height spread; color 0 is red blood, 1 and 2 grey puffs, any
// other value 0xRRGGBB.
void P_SprayParticles(int32_t count, fixed_t x, fixed_t y, fixed_t z, angle_t angle, int32_t updown,
                      uint32_t color);
// The particles a puff becomes, spread as the surface it hit asks.
void P_SprayPuffParticles(fixed_t x, fixed_t y, fixed_t z, angle_t angle, EPuffSurface surface);
// Off: no blood decal sprays at all.
EXTERN_CVAR(Bool, cl_bloodsplats)
// The stream of every draw of the blood decal sprays and of the directions
// they are sprayed in.
extern FRandomStream TraceBleedRandom;
// Blood decals on the walls near the point: short traces fanned round the
// angle and pitch (positive looks down), their number and spread by the
// damage, each leaving a decal of the actor's blood where it meets a wall.
void P_SprayBloodDecals(int32_t damage, fixed_t x, fixed_t y, fixed_t z, AActor *actor, angle_t angle,
                        int32_t pitch);
// The spray from the actor's middle along the angle and pitch.
void P_TraceBleedAngle(int32_t damage, AActor *actor, angle_t angle, int32_t pitch);
// The spray from the actor's middle, away from the attacker (and along its
// fall or climb); nothing when the attacker leaves no blood (BLOODLESSIMPACT).
void P_TraceBleedFrom(int32_t damage, AActor *actor, AActor *attacker);
// The spray from the actor's middle in a random direction.
void P_TraceBleedRandom(int32_t damage, AActor *actor);
// Picks the particle colours from the palette; once at play start-up.
void P_InitParticleColors();
