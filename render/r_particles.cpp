// The particle pool. One array, sized once from the command line or
// r_maxparticles and rebuilt when the variable changes; records move between
// the free and the live list by index, so making and killing a particle
// never allocates. Free records are all zero except their link.
#include "render/r_particles.h"

#include <cstdlib>

#include "core/m_argv.h"

FParticle *Particles;
int ParticleCount;
uint16_t ActiveParticles = NO_PARTICLE;
uint16_t FreeParticles = NO_PARTICLE;

namespace
{
constexpr int DefaultParticles = 4000;

int ClampCount(long count)
{
	if (count == 0)
		return DefaultParticles;
	if (count < MinParticles)
		return MinParticles;
	return count > MaxParticles ? MaxParticles : int(count);
}

void AllocatePool(int count)
{
	delete[] Particles;
	ParticleCount = count;
	Particles = new FParticle[size_t(count)];
	R_ClearParticles();
}
}  // namespace

CUSTOM_CVAR(Int, r_maxparticles, DefaultParticles, CVF_Saved)
{
	const int count = ClampCount(self);
	if (count != self)
	{
		self = count;
		return;
	}
	// Only a pool that exists is rebuilt; start-up makes the first one.
	if (Particles != nullptr && count != ParticleCount)
		AllocatePool(count);
}

void R_InitParticles()
{
	const char *argument = ProgramArgs.SwitchValue("-numparticles");
	const long count = argument != nullptr ? strtol(argument, nullptr, 10) : long(r_maxparticles);
	AllocatePool(ClampCount(count));
}

void R_ClearParticles()
{
	if (Particles == nullptr)
		return;
	for (int i = 0; i < ParticleCount; ++i)
	{
		Particles[i] = FParticle{};
		Particles[i].NextIndex = i + 1 < ParticleCount ? uint16_t(i + 1) : NO_PARTICLE;
	}
	ActiveParticles = NO_PARTICLE;
	FreeParticles = ParticleCount > 0 ? 0 : NO_PARTICLE;
}

void R_DeinitParticles()
{
	delete[] Particles;
	Particles = nullptr;
	ParticleCount = 0;
	ActiveParticles = NO_PARTICLE;
	FreeParticles = NO_PARTICLE;
}
