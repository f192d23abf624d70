// The particle pool: its size from r_maxparticles and the command line, and
// the state every clearing leaves: all records free in index order, all zero
// but their link, none live.
#include <gtest/gtest.h>

#include "console/c_cvars.h"
#include "core/m_argv.h"
#include "render/r_particles.h"

namespace
{
void ExpectClearedPool()
{
	ASSERT_NE(Particles, nullptr);
	EXPECT_EQ(ActiveParticles, NO_PARTICLE);
	EXPECT_EQ(FreeParticles, 0);
	for (int i = 0; i < ParticleCount; ++i)
	{
		const FParticle &p = Particles[i];
		ASSERT_EQ(p.NextIndex, i + 1 < ParticleCount ? uint16_t(i + 1) : NO_PARTICLE) << i;
		ASSERT_TRUE(p.PosX == 0 && p.VelZ == 0 && p.AccelY == 0 && p.TicsLeft == 0 && p.Opacity == 0 &&
			p.Size == 0 && p.ColorIndex == 0 && p.SubsectorNext == 0 && p.Subsector == nullptr)
			<< i;
	}
}
}  // namespace

TEST(RenderParticles, PoolSizesFollowTheVariableAndTheCommandLine)
{
	if (!C_AreCVarCallbacksEnabled())
		C_EnableCVarCallbacks();
	const int saved = r_maxparticles;
	r_maxparticles = 4000;
	R_InitParticles();
	EXPECT_EQ(ParticleCount, 4000);

	struct Case
	{
		int Asked, Got;
	} const cases[] = {{0, 4000}, {1, 100}, {99, 100}, {100, 100}, {500, 500}, {70000, 65535}, {-5, 100}};
	for (const Case &c : cases)
	{
		r_maxparticles = c.Asked;
		EXPECT_EQ(int(r_maxparticles), c.Got) << c.Asked;
		EXPECT_EQ(ParticleCount, c.Got) << c.Asked;
	}
	ExpectClearedPool();

	// The command line wins over the variable, within the same bounds.
	const DArgs savedArgs(ProgramArgs);
	const char *const argv[] = {"quorl", "-numparticles", "99999"};
	ProgramArgs.SetFromArgv(3, argv);
	R_InitParticles();
	EXPECT_EQ(ParticleCount, 65535);
	ExpectClearedPool();
	ProgramArgs.Assign(savedArgs);

	R_DeinitParticles();
	EXPECT_EQ(Particles, nullptr);
	R_ClearParticles();  // nothing to clear
	r_maxparticles = saved;
}

TEST(RenderParticles, ClearingPutsEveryRecordBackOnTheFreeList)
{
	r_maxparticles = 100;
	ASSERT_EQ(int(r_maxparticles), 100);
	R_InitParticles();
	// Make two records live the way creators do, with fields set.
	for (int i = 0; i < 2; ++i)
	{
		const uint16_t taken = FreeParticles;
		FreeParticles = Particles[taken].NextIndex;
		Particles[taken].NextIndex = ActiveParticles;
		ActiveParticles = taken;
		Particles[taken].Opacity = 255;
		Particles[taken].VelX = FRACUNIT;
	}
	EXPECT_EQ(ActiveParticles, 1);
	R_ClearParticles();
	ExpectClearedPool();
	R_DeinitParticles();
	r_maxparticles = 4000;
}
