// Spawn heights under a whole box, teleport moves with their telefrag rule,
// the telefrag round a spawning player, and the blocked-path test.
#include "play/actors/p_teleportmove.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/g_level.h"
#include "play/actors/p_mobj.h"
#include "tests/play/actors/movement_support.h"
#include "tests/play/actors/recorders.h"

namespace
{
int TelefragCount()
{
	int count = 0;
	for (const std::string &line : PlayRecorder.Log)
		count += line == "damage 1000000 Telefrag";
	return count;
}
}  // namespace

// A new player body near the step of B takes B's floor, and keeps the floor
// picture of the sector it stands in.
TEST(SpawnHeight, HigherFloorAcrossALineWithinTheRadius)
{
	FMoveLevel level;
	FSector &own = FLevelFixture::SectorAt(128, 128);
	FSector &step = FLevelFixture::SectorAt(300, 128);
	step.FloorTexture = own.FloorTexture + 1;
	AActor *body = level.Spawn<AMovePawn>(245, 128);
	EXPECT_EQ(body->FloorZ, Units(24));
	EXPECT_EQ(body->dropfloorz, 0);
	EXPECT_EQ(body->floorsource, &step);
	EXPECT_EQ(body->floortexture, own.FloorTexture);
	EXPECT_EQ(body->ceilingsource, &own);
	AActor *away = level.Spawn<AMovePawn>(200, 128);
	EXPECT_EQ(away->FloorZ, 0);
}

TEST(Teleport, TelefragRules)
{
	struct FTeleportCase
	{
		const char *Name;
		std::function<AActor *(FMoveLevel &)> Teleported;
		double Z;  // the destination height; -1 the floor
		bool Moved;
		int Telefrags;
	};
	const FTeleportCase cases[] = {
	    {"a monster onto a monster", [](FMoveLevel &l) { return l.Spawn<ALevelWalker>(64, 64); }, -1, false, 0},
	    {"a TELESTOMP monster", [](FMoveLevel &l) { return l.Spawn<AMoveStomper>(64, 64); }, -1, true, 1},
	    {"a monster where the level allows monster telefrags",
	     [](FMoveLevel &l) {
		     LevelState.Flags |= LEVEL_AllowMonsterTelefrags;
		     return l.Spawn<ALevelWalker>(64, 64);
	     },
	     -1, true, 1},
	    {"a player", [](FMoveLevel &l) { return l.SpawnPlayer(64, 64); }, -1, true, 1},
	    {"a CANPASS flyer above the monster", [](FMoveLevel &l) { return l.Spawn<AMoveStacker>(64, 64); }, 70, true,
	     0},
	};
	for (const FTeleportCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FMoveLevel level;
		FMoveRecording recording;
		level.Spawn<ALevelWalker>(128, 128);
		AActor *thing = c.Teleported(level);
		const fixed_t z = c.Z < 0 ? FloorSpawnZ : Units(c.Z);
		EXPECT_EQ(P_TeleportMoveThing(thing, Units(130), Units(126), z, false), c.Moved);
		EXPECT_EQ(TelefragCount(), c.Telefrags);
		const fixed_t expectX = c.Moved ? Units(130) : Units(64);
		EXPECT_EQ(thing->X, expectX);
		if (!c.Moved)
			continue;
		EXPECT_EQ(thing->ticstartx, Units(130));
		EXPECT_EQ(thing->ticstarty, Units(126));
		EXPECT_EQ(thing->ticstartz, thing->Z);
	}
}

// The move takes the floor the lines round the destination give.
TEST(Teleport, TakesTheFloorRoundTheDestination)
{
	FMoveLevel level;
	AActor *walker = level.Spawn<ALevelWalker>(64, 64);
	walker->ticstartx = walker->ticstarty = 0;
	ASSERT_TRUE(P_TeleportMoveThing(walker, Units(250), Units(128), FloorSpawnZ, false));
	EXPECT_EQ(walker->Z, Units(24));
	EXPECT_EQ(walker->FloorZ, Units(24));
	EXPECT_EQ(walker->dropfloorz, 0);
	EXPECT_EQ(walker->cursector, &FLevelFixture::SectorAt(250, 128));
}

// Only players and monsters that overlap the body in height die.
TEST(Teleport, TelefragAroundASpawningPlayer)
{
	FMoveLevel level;
	FMoveRecording recording;
	level.Spawn<ALevelWalker>(70, 64);
	level.Spawn<ALevelCrate>(50, 70);
	level.Spawn<ALevelWalker>(60, 64, Units(60));
	AActor *body = level.SpawnPlayer(64, 64);
	P_TelefragAroundSpawn(body);
	EXPECT_EQ(TelefragCount(), 1);
}

// Only the infinite line is tested: B's south wall (y 0, x 256..384) blocks a
// path that crosses y 0 at x 255, beside its end, in the open line to S.
TEST(Teleport, PathBlockedByTheExtensionOfAWall)
{
	FMoveLevel level;
	AActor *walker = level.Spawn<ALevelWalker>(250, 10);
	EXPECT_TRUE(P_IsPathBlockedByLine(walker, Units(260), Units(-10)));
	EXPECT_FALSE(P_IsPathBlockedByLine(walker, Units(250), Units(-10)));
	EXPECT_FALSE(P_IsPathBlockedByLine(walker, Units(200), Units(100)));
}
