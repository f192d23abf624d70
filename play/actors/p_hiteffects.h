// What hits leave behind: bullet puffs and the blood of the hit actor, as
// actors and, by the player's choice, as particles.
#pragma once

#include <cstdint>

#include "console/c_cvars.h"
#include "core/basictypes.h"
#include "core/name.h"
#include "play/actors/p_effect.h"

class AActor;
class FObjectClass;

// Nonzero lets the puffs of particle-allowing classes become particles.
EXTERN_CVAR(Int, cl_pufftype)
// 0 blood actors, 1 blood actors and particles, 2 particles only.
EXTERN_CVAR(Int, cl_bloodtype)

// A puff of the class (replacement allowed) near the point, in its Crash
// state when it hit no actor, else its Melee state after a melee-range
// attack. A temporary puff is returned before it can turn into particles or
// make a sound. Null when the puff went at once.
AActor *P_MakeHitPuff(const FObjectClass *type, fixed_t x, fixed_t y, fixed_t z, angle_t angle,
                      EPuffSurface surface, bool hitActor, bool temporary);

// One of the bleeder's blood classes by its metadata id (ACMETA_BloodType
// and the like), or the class of the default name; null when no class has
// the name.
const FObjectClass *P_BloodClassOf(AActor *bleeder, uint32_t metaId, EPredefinedName fallback);
// The bleeder's blood colour, 0 for none.
uint32_t P_BloodColorOf(AActor *bleeder);
// The colour's top byte numbers the blood translation made for it; nothing
// for colour 0 or a DONTTRANSLATE blood actor.
void P_TranslateBlood(AActor *blood, uint32_t color);

// The bleeder's blood at the point, its frame picked by the damage where the
// game does so.
void P_SpillBlood(fixed_t x, fixed_t y, fixed_t z, angle_t angle, int32_t damage, AActor *bleeder);
// A splatter of the bleeder's blood flying off the point.
void P_SprayBloodSplatter(fixed_t x, fixed_t y, fixed_t z, AActor *bleeder);
// The bleeder's axe blood scattered around the point.
void P_SprayAxeBlood(fixed_t x, fixed_t y, fixed_t z, AActor *bleeder);
// The bleeder's blood around a ripper missile passing through it.
void P_SprayRipperBlood(AActor *missile, AActor *bleeder);
