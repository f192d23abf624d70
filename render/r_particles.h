// The particle pool the renderer owns and draws: a fixed array of records
// on two lists, the live ones and the free ones, linked by 16-bit indexes.
#pragma once

#include <cstdint>

#include "console/c_cvars.h"
#include "core/basictypes.h"

struct FSubsector;

struct FParticle
{
	fixed_t PosX, PosY, PosZ;
	fixed_t VelX, VelY, VelZ;
	fixed_t AccelX, AccelY, AccelZ;
	uint8_t TicsLeft;
	uint8_t Opacity;  // 255 opaque
	uint8_t Size;
	uint8_t FadeStep;
	int32_t ColorIndex;
	uint16_t NextIndex;      // the next record of its list
	uint16_t SubsectorNext;  // the next particle found in the same subsector
	FSubsector *Subsector;   // where the renderer found it
};

constexpr uint16_t NO_PARTICLE = 0xFFFF;
// Indexes are 16-bit and 0xFFFF ends a list.
constexpr int MinParticles = 100;
constexpr int MaxParticles = 65535;

extern FParticle *Particles;
extern int ParticleCount;
extern uint16_t ActiveParticles;
extern uint16_t FreeParticles;

// The pool size: 0 means the usual 4000.
EXTERN_CVAR(Int, r_maxparticles)

// Allocates the pool at start-up (-numparticles, else r_maxparticles).
void R_InitParticles();
// Empties the pool for a new level: every record free, none active.
void R_ClearParticles();
// Frees the pool at exit.
void R_DeinitParticles();
