// Particle effects other modules ask for.
#pragma once

#include <cstdint>

class AActor;

// Spawns up to 64 particles around the actor.
void P_ParticleBurst(AActor *actor);
// Moves, fades and expires every live particle; once per play tic.
void P_UpdateParticles();
// The particle effects of the actors the console player may see; once per
// play tic, after the thinkers.
void P_RunActorEffects();
// Blood decals on the walls behind the actor, away from the attacker.
void P_TraceBleedFrom(int32_t damage, AActor *actor, AActor *attacker);
// Picks the particle colours from the palette; once at play start-up.
void P_InitParticleColors();
