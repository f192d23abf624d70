// The nightmare respawn: a dead monster comes back at its spawn spot once the
// skill's respawn time has passed, only on the 32-tic rhythm and at the
// stream's chance.
#include <gtest/gtest.h>

#include "core/dthinker.h"
#include "core/sc_man.h"
#include "game/g_level.h"
#include "game/g_playercmds.h"
#include "game/g_skill.h"
#include "maps/p_level.h"
#include "maps/r_defs.h"
#include "play/actors/p_mobj.h"
#include "tests/play/actors/actors_support.h"
#include "tests/play/actors/recorders.h"
#include "tests/support/skilltext.h"

namespace
{
FSectorPlane FlatPlane(int32_t height)
{
	return {0, 0, FRACUNIT, -height * FRACUNIT, FRACUNIT};
}


int CountImps()
{
	int count = 0;
	FThinkerWalker walker(&ATestImp::StaticClass, MAX_STATNUM);
	while (DThinker *thinker = walker.Next())
		count += (thinker->ObjectFlags & OF_PendingDestroy) == 0;
	return count;
}

TEST(NightmareRespawn, TheRespawnTimeTheRhythmAndTheDraw)
{
	FActorFixture fixture;
	fixture.State.Hold(Level);
	// The actors leave their sectors before the level is put back.
	fixture.State.OnExit([] { DThinker::ClearAllThinkers(); });
	const int savedSkill = skill;
	fixture.State.OnExit([=] {
		G_FreeSkillDefs();
		skill = savedSkill;
	});
	Level.Sectors = TLevelArray<FSector>(1);
	Level.Subsectors = TLevelArray<FSubsector>(1);
	Level.Sectors[0].FloorPlane = FlatPlane(0);
	Level.Sectors[0].CeilingPlane = FlatPlane(128);
	Level.Subsectors[0].Sector = &Level.Sectors[0];
	ReadSkillText("skill nightmare respawntime 1");
	skill = 0;
	const int32_t respawnTime = G_GetSkillValue(SKILLP_RespawnTime);
	ASSERT_GT(respawnTime, 0);

	AActor *corpse = P_CreateActor(&ATestImp::StaticClass, 0, 0, FloorSpawnZ, false);
	ASSERT_NE(corpse, nullptr);
	corpse->flagword3 |= AActor::MF3_ISMONSTER;
	corpse->spawnspotx = 10;
	corpse->spawnspoty = 20;
	corpse->spawnangle = 100;
	corpse->movesteps = 0;
	LevelState.TotalMonsters = 1;

	// Before the respawn time nothing happens, even on the rhythm.
	LevelState.LevelTime = 0;
	for (int32_t i = 1; i < respawnTime; ++i)
		P_NightmareRespawn(corpse);
	EXPECT_EQ(CountImps(), 1);
	// Off the rhythm neither.
	for (LevelState.LevelTime = 1; LevelState.LevelTime < 32; ++LevelState.LevelTime)
		P_NightmareRespawn(corpse);
	EXPECT_EQ(CountImps(), 1);
	EXPECT_EQ(corpse->ObjectFlags & OF_PendingDestroy, 0u);

	// A blocked spot keeps the corpse, which tries again on the next beat.
	{
		FRecordingScope recording;
		PlayRecorder.FitsAnswer = false;
		int blockedTries = 0;
		for (LevelState.LevelTime = 32; blockedTries < 5000 && PlayRecorder.Log.empty(); LevelState.LevelTime += 32)
		{
			P_NightmareRespawn(corpse);
			++blockedTries;
		}
		ASSERT_FALSE(PlayRecorder.Log.empty());
		EXPECT_EQ(CountImps(), 1) << "the blocked one is removed again";
		EXPECT_EQ(corpse->ObjectFlags & OF_PendingDestroy, 0u);
		EXPECT_EQ(LevelState.TotalMonsters, 1) << "and uncounted";
	}

	// On the rhythm the draw decides sooner or later.
	int tries = 0;
	for (LevelState.LevelTime = 32; (corpse->ObjectFlags & OF_PendingDestroy) == 0 && tries < 5000;
	     LevelState.LevelTime += 32, ++tries)
		P_NightmareRespawn(corpse);
	ASSERT_NE(corpse->ObjectFlags & OF_PendingDestroy, 0u);
	FThinkerWalker walker(&ATestImp::StaticClass, MAX_STATNUM);
	AActor *born = nullptr;
	while (DThinker *thinker = walker.Next())
		if ((thinker->ObjectFlags & OF_PendingDestroy) == 0)
			born = static_cast<AActor *>(thinker);
	ASSERT_NE(born, nullptr);
	EXPECT_EQ(born->X, 10 * FRACUNIT);
	EXPECT_EQ(born->Y, 20 * FRACUNIT);
	EXPECT_EQ(born->spawnangle, 100);
	EXPECT_EQ(born->Angle, 0x20000000u * 2);
	EXPECT_EQ(born->reactiontime, 18);
	EXPECT_EQ(born->respawncount, 2) << "the blocked try counted too";
	// The imp counts as a monster: the corpse's count was its own.
	EXPECT_EQ(LevelState.TotalMonsters, 2);
}
}  // namespace
