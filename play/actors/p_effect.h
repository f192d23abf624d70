// Particle effects other modules ask for.
#pragma once

class AActor;

// Spawns up to 64 particles around the actor.
void P_ParticleBurst(AActor *actor);
// Picks the particle colours from the palette; once at play start-up.
void P_InitParticleColors();
