// Things placed, fired, moved and hurt at map spots: spawn numbers and their
// refusals, the flashes, the monster rule and the totals of things that do
// not fit; projectiles straight, along an angle and leading their targets,
// with exact momenta and draws; moves onto spots; damage and healing by tid;
// and a long run of all of them that must replay exactly.
#include "play/world/p_mapspots.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "actordefs/defaults.h"
#include "core/dthinker.h"
#include "core/m_random.h"
#include "core/objectclass.h"
#include "game/d_gameflags.h"
#include "game/d_gameprofile.h"
#include "game/g_level.h"
#include "play/actors/p_player.h"
#include "play/world/a_teleport.h"
#include "play/world/p_lnspec.h"
#include "render/r_tables.h"
#include "tests/support/levelfixture.h"

namespace
{
class ASpotFriend : public ALevelWalker
{
	DECLARE_OBJECT_CLASS(ASpotFriend, ALevelWalker)
};
class ASpotTreasure : public ALevelItem
{
	DECLARE_OBJECT_CLASS(ASpotTreasure, ALevelItem)
};
class ASpotSeeker : public ALevelMissile
{
	DECLARE_OBJECT_CLASS(ASpotSeeker, ALevelMissile)
};
class ASpotFloorHugger : public ALevelMissile
{
	DECLARE_OBJECT_CLASS(ASpotFloorHugger, ALevelMissile)
};
class ASpotCeilingHugger : public ALevelMissile
{
	DECLARE_OBJECT_CLASS(ASpotCeilingHugger, ALevelMissile)
};
}  // namespace

DEFINE_OBJECT_CLASS(ASpotFriend)
DEFINE_OBJECT_CLASS(ASpotTreasure)
DEFINE_OBJECT_CLASS(ASpotSeeker)
DEFINE_OBJECT_CLASS(ASpotFloorHugger)
DEFINE_OBJECT_CLASS(ASpotCeilingHugger)

namespace
{
void FriendDefaults()
{
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_FRIENDLY));
}
void TreasureDefaults()
{
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_COUNTITEM));
}
void SeekerDefaults()
{
	SetDefaultInt(DP_FlagsSet2, int32_t(AActor::MF2_SEEKERMISSILE));
}
void FloorHuggerDefaults()
{
	SetDefaultInt(DP_FlagsSet3, int32_t(AActor::MF3_FLOORHUGGER));
}
void CeilingHuggerDefaults()
{
	SetDefaultInt(DP_FlagsSet3, int32_t(AActor::MF3_CEILINGHUGGER));
}

FActorClassInfo FriendInfo = TestClassInfo(ASpotFriend::StaticClass, FriendDefaults);
FActorClassInfo TreasureInfo = TestClassInfo(ASpotTreasure::StaticClass, TreasureDefaults);
FActorClassInfo SeekerInfo = TestClassInfo(ASpotSeeker::StaticClass, SeekerDefaults);
FActorClassInfo FloorHuggerInfo = TestClassInfo(ASpotFloorHugger::StaticClass, FloorHuggerDefaults);
FActorClassInfo CeilingHuggerInfo = TestClassInfo(ASpotCeilingHugger::StaticClass, CeilingHuggerDefaults);

// Spawn numbers of the test table.
enum : int32_t
{
	SpawnWalker = 1,
	SpawnFriend = 2,
	SpawnTreasure = 3,
	SpawnMissile = 4,
	SpawnSeeker = 5,
	SpawnFloorHugger = 6,
	SpawnCeilingHugger = 7,
	SpawnCrate = 8,
	SpawnLast = 255,
};

// One room (0,0)-(1024,1024), floor 0, ceiling 128.
FMapFixture SpotMap()
{
	std::vector<FMapPolygon> rooms = {TestRoom(0, 0, 1024, 1024, 0)};
	return {"spots", rooms, MapFromPolygons(rooms, "WALL")};
}

struct FSpotLevel
{
	FLevelFixture Level{SpotMap()};

	FSpotLevel()
	{
		Level.State.Keep(SpawnIDClasses);
		const bool noMonsters = sv_nomonsters;
		Level.State.OnExit([noMonsters] { sv_nomonsters = noMonsters; });
		sv_nomonsters = false;
		for (FActorClassInfo *info : {&ATeleportFogClassInfo, &FriendInfo, &TreasureInfo, &SeekerInfo,
		                              &FloorHuggerInfo, &CeilingHuggerInfo})
			Level.UseClass(*info);
		P_ApplyTeleportFogForGame();
		for (FObjectClass *&entry : SpawnIDClasses)
			entry = nullptr;
		SpawnIDClasses[SpawnWalker] = &ALevelWalker::StaticClass;
		SpawnIDClasses[SpawnFriend] = &ASpotFriend::StaticClass;
		SpawnIDClasses[SpawnTreasure] = &ASpotTreasure::StaticClass;
		SpawnIDClasses[SpawnMissile] = &ALevelMissile::StaticClass;
		SpawnIDClasses[SpawnSeeker] = &ASpotSeeker::StaticClass;
		SpawnIDClasses[SpawnFloorHugger] = &ASpotFloorHugger::StaticClass;
		SpawnIDClasses[SpawnCeilingHugger] = &ASpotCeilingHugger::StaticClass;
		SpawnIDClasses[SpawnCrate] = &ALevelCrate::StaticClass;
		SpawnIDClasses[SpawnLast] = &ALevelItem::StaticClass;
		LeadTargetRandom.SetSeed(0x1234567u);
	}

	// A thing of the class at map units, with the tid.
	AActor *Spot(FObjectClass &type, double x, double y, int16_t tid, fixed_t z = FloorSpawnZ)
	{
		AActor *spot = Level.Spawn(type, x, y, z);
		spot->UnlinkFromTIDHash();
		spot->TID = tid;
		spot->LinkToTIDHash();
		return spot;
	}
};

std::vector<AActor *> ThingsOf(FObjectClass &type)
{
	std::vector<AActor *> found;
	FThinkerWalker walker(&type, 128);
	while (DThinker *thinker = walker.Next())
		found.push_back(static_cast<AActor *>(thinker));
	return found;
}

std::vector<AActor *> WithTid(int16_t tid)
{
	std::vector<AActor *> found;
	for (AActor *actor = AActor::TIDHash[tid & 127]; actor != nullptr; actor = actor->tidnext)
		if (actor->TID == tid)
			found.push_back(actor);
	return found;
}

// The lead momentum (x, y) of the walker case when it was written.
constexpr int32_t RecordedWalkerLead[2] = {284451, 590409};

// Two draws of the stream's generator from the seed.
uint32_t SeedAfterTwoDraws(uint32_t seed)
{
	for (int draw = 0; draw < 2; ++draw)
		seed = seed * 1664525u + 221297u;
	return seed;
}
}  // namespace

TEST(MapSpotSpawn, SpawnsAtEverySpotWithItsAngleFlashAndTid)
{
	struct FCase
	{
		int32_t Angle;
		bool Fog;
		angle_t Expected;  // of the first spot's thing
	};
	for (const FCase &c : {FCase{SpotOwnAngle, false, ANGLE_90}, FCase{SpotOwnAngle, true, ANGLE_90},
	                       FCase{int32_t(ANGLE_180), false, ANGLE_180}})
	{
		SCOPED_TRACE(c.Angle);
		FSpotLevel level;
		GameProfile.TeleportFogHeight = Units(32);
		AActor *first = level.Spot(ALevelCrate::StaticClass, 200, 200, 5);
		AActor *second = level.Spot(ALevelCrate::StaticClass, 600, 200, 5);
		first->flagword1 &= ~AActor::MF_SOLID;
		second->flagword1 &= ~AActor::MF_SOLID;
		first->Angle = ANGLE_90;
		second->Angle = ANGLE_180;
		EXPECT_TRUE(P_SpawnThingsAtSpots(5, nullptr, SpawnWalker, c.Angle, c.Fog, 9));
		const std::vector<AActor *> spawned = WithTid(9);
		ASSERT_EQ(spawned.size(), 2u);
		for (AActor *thing : spawned)
		{
			EXPECT_EQ(thing->FetchClass(), &ALevelWalker::StaticClass);
			EXPECT_EQ((thing->flagword2 & AActor::MF2_CANPASS), 0u) << "the fit test's flag goes again";
		}
		AActor *atFirst = spawned[0]->X == first->X ? spawned[0] : spawned[1];
		EXPECT_EQ(atFirst->Angle, c.Expected);
		const std::vector<AActor *> fogs = ThingsOf(ATeleportFog::StaticClass);
		ASSERT_EQ(fogs.size(), c.Fog ? 2u : 0u);
		for (AActor *fog : fogs)
			EXPECT_EQ(fog->Z, Units(32));
	}
}

TEST(MapSpotSpawn, RefusesNumbersOutsideTheTableMissingSpotsAndDisabledMonsters)
{
	FSpotLevel level;
	AActor *activator = level.Spot(ALevelItem::StaticClass, 500, 500, 0);
	level.Spot(ALevelItem::StaticClass, 300, 300, 5);
	for (int32_t number : {-1, -256, 256, INT_MIN, INT_MAX, 0, 200})
	{
		SCOPED_TRACE(number);
		EXPECT_FALSE(P_SpawnThingsAtSpots(5, activator, number, SpotOwnAngle, false, 0));
		EXPECT_FALSE(P_SpawnProjectilesAtSpots(5, activator, number, nullptr, 0, Units(10), 0, 0, nullptr, 0, 0,
		                                       false));
	}
	EXPECT_FALSE(P_SpawnThingsAtSpots(6, activator, SpawnTreasure, SpotOwnAngle, false, 0)) << "no spot of tid 6";
	EXPECT_FALSE(P_SpawnThingsAtSpots(0, nullptr, SpawnTreasure, SpotOwnAngle, false, 0)) << "no activator";
	EXPECT_TRUE(P_SpawnThingsAtSpots(0, activator, SpawnLast, SpotOwnAngle, false, 0)) << "the activator's spot";

	sv_nomonsters = true;
	EXPECT_FALSE(P_SpawnThingsAtSpots(5, activator, SpawnWalker, SpotOwnAngle, false, 0));
	EXPECT_FALSE(
		P_SpawnProjectilesAtSpots(5, activator, SpawnWalker, nullptr, 0, Units(10), 0, 0, nullptr, 0, 0, false));
	EXPECT_TRUE(ThingsOf(ALevelWalker::StaticClass).empty());
}

// A thing that does not fit is removed and the intermission's totals stay
// as they were: a counted item and a hostile monster are taken off again, a
// friendly monster was never counted.
TEST(MapSpotSpawn, ThingsThatDoNotFitGoAndLeaveTheTotalsAsTheyWere)
{
	struct FCase
	{
		int32_t Number;
		FObjectClass *Type;
	};
	for (const FCase &c : {FCase{SpawnTreasure, &ASpotTreasure::StaticClass},
	                       FCase{SpawnFriend, &ASpotFriend::StaticClass},
	                       FCase{SpawnWalker, &ALevelWalker::StaticClass}})
	{
		SCOPED_TRACE(c.Number);
		FSpotLevel level;
		level.Spot(ALevelItem::StaticClass, 4, 500, 5);  // its spawn overlaps the west wall
		const int32_t monsters = LevelState.TotalMonsters, items = LevelState.TotalItems;
		EXPECT_FALSE(P_SpawnThingsAtSpots(5, nullptr, c.Number, SpotOwnAngle, true, 0));
		EXPECT_EQ(LevelState.TotalMonsters, monsters);
		EXPECT_EQ(LevelState.TotalItems, items);
		EXPECT_TRUE(ThingsOf(*c.Type).empty() || (ThingsOf(*c.Type)[0]->ObjectFlags & OF_PendingDestroy) != 0);
		EXPECT_TRUE(ThingsOf(ATeleportFog::StaticClass).empty());
	}
}

// A spawn that takes the spot's own tid must not be walked as a spot.
TEST(MapSpotSpawn, ThingsSpawnedWithTheSpotTidAreNoSpotsOfTheSameCall)
{
	FSpotLevel level;
	level.Spot(ALevelItem::StaticClass, 300, 300, 5);
	level.Spot(ALevelItem::StaticClass, 600, 600, 5);
	EXPECT_TRUE(P_SpawnThingsAtSpots(5, nullptr, SpawnLast, SpotOwnAngle, false, 5));
	EXPECT_EQ(WithTid(5).size(), 4u);
}

TEST(MapSpotProjectile, FliesAlongTheAngleOrStraightAtTheTargetsMiddle)
{
	FSpotLevel level;
	AActor *spot = level.Spot(ALevelItem::StaticClass, 100, 100, 5, Units(28));
	AActor *target = level.Spot(ALevelWalker::StaticClass, 100, 600, 7);  // middle 28 up
	const fixed_t speed = Units(10);

	ASSERT_TRUE(P_SpawnProjectilesAtSpots(5, nullptr, SpawnMissile, nullptr, ANGLE_180, speed, Units(2), 0, nullptr,
	                                      PROJGRAV_None, 11, false));
	AActor *along = WithTid(11).at(0);
	EXPECT_EQ(along->Angle, ANGLE_180);
	EXPECT_EQ(along->MomX, -speed);
	EXPECT_EQ(along->MomY, 0);
	EXPECT_EQ(along->MomZ, Units(2));
	EXPECT_EQ(along->target, spot) << "the spot is the shooter";

	ASSERT_TRUE(P_SpawnProjectilesAtSpots(5, nullptr, SpawnSeeker, nullptr, 0, speed, 0, 7, nullptr, PROJGRAV_None,
	                                      12, true));
	AActor *aimed = WithTid(12).at(0);
	EXPECT_EQ(aimed->Angle, ANGLE_90);
	EXPECT_EQ(aimed->MomX, 0);
	EXPECT_EQ(aimed->MomY, speed) << "a target standing still is not led";
	EXPECT_EQ(aimed->MomZ, 0);
	EXPECT_EQ(aimed->seektarget, target);
	EXPECT_EQ(aimed->speed, speed);
	EXPECT_EQ(LeadTargetRandom.GetSeed(), 0x1234567u) << "no draw";

	// A target tid with no thing launches nothing; a forced target is aimed
	// at when the tid is 0.
	EXPECT_FALSE(P_SpawnProjectilesAtSpots(5, nullptr, SpawnMissile, nullptr, 0, speed, 0, 8, target, 0, 13, false));
	EXPECT_TRUE(P_SpawnProjectilesAtSpots(5, nullptr, SpawnMissile, nullptr, 0, speed, 0, 0, target, 0, 13, false));
	EXPECT_EQ(WithTid(13).at(0)->MomY, speed);
	// By class name; a name of no class launches nothing.
	EXPECT_TRUE(P_SpawnProjectilesAtSpots(5, nullptr, 0, "LevelMissile", 0, speed, 0, 0, nullptr, 0, 14, false));
	EXPECT_FALSE(P_SpawnProjectilesAtSpots(5, nullptr, SpawnMissile, "NoSuchSpotClass", 0, speed, 0, 0, nullptr, 0,
	                                       14, false));
	EXPECT_EQ(FNameRef("NoSuchSpotClass", ENameLookup::NoCreate).GetIndex(), int32_t(NAME_None));
}

TEST(MapSpotProjectile, GravityHuggersAndThingsThatAreNoMissiles)
{
	FSpotLevel level;
	level.Spot(ALevelItem::StaticClass, 100, 100, 5, Units(40));
	struct FCase
	{
		int32_t Number;
		int32_t Gravity;
		bool NoGravity;
		fixed_t Gravity16;  // 0: the class's own
		fixed_t Z;
	};
	const FCase cases[] = {
		{SpawnMissile, PROJGRAV_None, true, 0, Units(40)},
		{SpawnMissile, PROJGRAV_Light, false, LightProjectileGravity, Units(40)},
		{SpawnMissile, 2, false, 0, Units(40)},
		{SpawnFloorHugger, PROJGRAV_None, true, 0, 0},
		{SpawnCeilingHugger, PROJGRAV_None, true, 0, Units(128 - 8)},
	};
	int16_t tid = 20;
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Number * 10 + c.Gravity);
		ASSERT_TRUE(P_SpawnProjectilesAtSpots(5, nullptr, c.Number, nullptr, 0, Units(4), Units(3), 0, nullptr,
		                                      c.Gravity, tid, false));
		AActor *projectile = WithTid(tid++).at(0);
		EXPECT_EQ((projectile->flagword1 & AActor::MF_NOGRAVITY) != 0, c.NoGravity);
		if (c.Gravity16 != 0)
		{
			EXPECT_EQ(projectile->gravity, c.Gravity16);
		}
		const bool hugger = c.Number != SpawnMissile;
		EXPECT_EQ(projectile->MomZ, hugger ? 0 : Units(3));
		// Launched and stepped once: its height moved by its own MomZ.
		if (hugger)
		{
			EXPECT_EQ(projectile->Z, c.Z);
		}
	}

	// A solid crate is launched when it fits; one in the way of another is
	// removed again.
	EXPECT_TRUE(P_SpawnProjectilesAtSpots(5, nullptr, SpawnCrate, nullptr, 0, 0, 0, 0, nullptr, 2, 30, false));
	EXPECT_FALSE(P_SpawnProjectilesAtSpots(5, nullptr, SpawnCrate, nullptr, 0, 0, 0, 0, nullptr, 2, 31, false));
	EXPECT_EQ(WithTid(31).size(), 0u);
}

// The lead aim: exact momenta for the walker (its vertical motion ignored),
// the swimmer and the flyer (led in three dimensions), one draw each; a
// target moving straight away is aimed at directly.
TEST(MapSpotProjectile, LeadsMovingTargetsWithExactMomentaAndOneDrawEach)
{
	struct FCase
	{
		const char *Name;
		uint8_t WaterLevel;
		bool Flyer;
		fixed_t MomX, MomY, MomZ;
		int32_t ExpectX, ExpectY, ExpectZ;
	};
	const FCase cases[] = {
		{"walker", 0, false, Units(4), 0, Units(2), 0, 0, 0},
		{"swimmer", 3, false, Units(4), 0, Units(2), 0, 0, 0},
		{"flyer", 0, true, Units(4), 0, Units(2), 0, 0, 0},
		{"walker moving away", 0, false, 0, Units(3), 0, 0, Units(10), 0},
	};
	std::vector<std::vector<int32_t>> momenta;
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FSpotLevel level;
		level.Spot(ALevelItem::StaticClass, 100, 100, 5, Units(28));
		AActor *target = level.Spot(ALevelWalker::StaticClass, 100, 600, 7);
		target->MomX = c.MomX;
		target->MomY = c.MomY;
		target->MomZ = c.MomZ;
		target->WaterLevel = c.WaterLevel;
		if (c.Flyer)
			target->flagword1 |= AActor::MF_NOGRAVITY;
		ASSERT_TRUE(P_SpawnProjectilesAtSpots(5, nullptr, SpawnMissile, nullptr, 0, Units(10), 0, 7, nullptr,
		                                      PROJGRAV_None, 11, true));
		EXPECT_EQ(LeadTargetRandom.GetSeed(), SeedAfterTwoDraws(0x1234567u));
		AActor *projectile = WithTid(11).at(0);
		momenta.push_back({projectile->MomX, projectile->MomY, projectile->MomZ});
		EXPECT_EQ(projectile->Angle, R_VectorAngle(0, 0, projectile->MomX, projectile->MomY));
		const double length = std::sqrt(double(projectile->MomX) * projectile->MomX +
		                                double(projectile->MomY) * projectile->MomY +
		                                double(projectile->MomZ) * projectile->MomZ);
		EXPECT_NEAR(length, double(Units(10)), 4.0);
		if (c.ExpectY != 0)
		{
			EXPECT_EQ(projectile->MomX, c.ExpectX);
			EXPECT_EQ(projectile->MomY, c.ExpectY);
			EXPECT_EQ(projectile->MomZ, c.ExpectZ);
		}
	}
	// Ahead of the target along +x; the walker's vertical motion ignored,
	// the others' followed upward.
	EXPECT_GT(momenta[0][0], 0);
	EXPECT_EQ(momenta[0][2], 0);
	EXPECT_GT(momenta[1][2], 0);
	EXPECT_EQ(momenta[1], momenta[2]);
	// The values this aim gave when it was written: a change of float order
	// shows here.
	EXPECT_EQ(momenta[0], (std::vector<int32_t>{RecordedWalkerLead[0], RecordedWalkerLead[1], 0}));
}

// A target at the projectile's own point gives no direction: no momentum,
// the angle kept, for both aims.
TEST(MapSpotProjectile, ATargetAtTheLaunchPointGivesNoMomentum)
{
	for (bool lead : {false, true})
	{
		SCOPED_TRACE(lead);
		FSpotLevel level;
		AActor *projectile = level.Spot(ALevelMissile::StaticClass, 300, 300, 0, Units(10));
		AActor *target = level.Spot(ALevelMissile::StaticClass, 300, 300, 0, Units(10));
		target->height = 0;
		target->MomX = Units(1);
		target->flagword1 |= AActor::MF_NOGRAVITY;
		projectile->Angle = ANGLE_90;
		projectile->MomX = projectile->MomY = projectile->MomZ = 5;
		P_AimProjectileAt(projectile, target, Units(10), lead);
		EXPECT_EQ(projectile->MomX, 0);
		EXPECT_EQ(projectile->MomY, 0);
		EXPECT_EQ(projectile->MomZ, 0);
		EXPECT_EQ(projectile->Angle, ANGLE_90);
	}
}

TEST(MapSpotMove, MovesOntoASpotThatFitsWithFlashesAndStaysOtherwise)
{
	FSpotLevel level;
	GameProfile.TeleportFogHeight = Units(32);
	AActor *mover = level.Spot(ALevelWalker::StaticClass, 200, 200, 3);
	level.Spot(ALevelItem::StaticClass, 700, 700, 4);
	AActor *blocked = level.Spot(ALevelItem::StaticClass, 400, 200, 6);
	level.Spot(ALevelCrate::StaticClass, 410, 200, 0);

	EXPECT_FALSE(P_MoveThingToSpot(3, nullptr, 6, true));
	EXPECT_EQ(mover->X, Units(200));
	EXPECT_TRUE(ThingsOf(ATeleportFog::StaticClass).empty());
	EXPECT_FALSE(P_MoveThingToSpot(3, nullptr, 0, true));
	EXPECT_FALSE(P_MoveThingToSpot(0, nullptr, 4, true)) << "no activator to move";
	EXPECT_FALSE(P_MoveThingToSpot(3, nullptr, 9, true)) << "no spot";

	ASSERT_TRUE(P_MoveThingToSpot(0, mover, 4, true));
	EXPECT_EQ(mover->X, Units(700));
	EXPECT_EQ(mover->Y, Units(700));
	EXPECT_EQ(mover->ticstartx, Units(700));
	EXPECT_EQ(mover->ticstarty, Units(700));
	EXPECT_EQ(ThingsOf(ATeleportFog::StaticClass).size(), 2u);
	(void)blocked;
}

TEST(MapSpotDamage, DamagesOrHealsTheShootableThingsAndCountsThem)
{
	struct FCase
	{
		int32_t Amount;
		int32_t Health;  // before
		int32_t Expect;
	};
	// The walker's class health is 60.
	const FCase cases[] = {{0, 30, 30}, {0, 70, 70}, {-10, 30, 40}, {-100, 30, 60}, {INT_MIN, 30, 60},
	                       {-10, 70, 70}, {7, 30, 23}};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Amount);
		FSpotLevel level;
		AActor *first = level.Spot(ALevelWalker::StaticClass, 200, 200, 3);
		AActor *second = level.Spot(ALevelWalker::StaticClass, 400, 200, 3);
		level.Spot(ALevelItem::StaticClass, 600, 200, 3);  // not shootable: not counted
		first->health = second->health = c.Health;
		EXPECT_EQ(P_DamageThingsByTid(3, nullptr, c.Amount, NAME_None), 2);
		EXPECT_EQ(first->health, c.Expect);
		EXPECT_EQ(second->health, c.Expect);
	}
	FSpotLevel level;
	AActor *alone = level.Spot(ALevelWalker::StaticClass, 200, 200, 0);
	EXPECT_EQ(P_DamageThingsByTid(0, nullptr, 5, NAME_None), 0);
	EXPECT_EQ(P_DamageThingsByTid(0, alone, 5, NAME_None), 1);
	EXPECT_EQ(alone->health, 55);
	EXPECT_EQ(P_DamageThingsByTid(8, alone, 5, NAME_None), 0);
}

// The line specials hand their arguments to the spot operations: byte
// angles, speeds in eighths of a unit, fog flags, new tids and the
// activator as the forced target of the intercepting rows.
TEST(MapSpotSpecials, EachRowHandsItsArgumentsToTheSpotOperations)
{
	{
		FSpotLevel level;
		GameProfile.TeleportFogHeight = Units(32);
		AActor *spot = level.Spot(ALevelCrate::StaticClass, 200, 200, 5);
		spot->flagword1 &= ~AActor::MF_SOLID;
		spot->Angle = ANGLE_90;
		// 135: byte angle 64 (east to north), with fog, new tid 9; the angle's
		// high bits are not part of a byte angle.
		EXPECT_EQ(P_ExecuteLineSpecial(135, nullptr, nullptr, false, 5, SpawnWalker, 64 + 256, 9, 0), 1);
		ASSERT_EQ(WithTid(9).size(), 1u);
		EXPECT_EQ(WithTid(9)[0]->Angle, ANGLE_90);
		EXPECT_EQ(ThingsOf(ATeleportFog::StaticClass).size(), 1u);
		WithTid(9)[0]->Destroy();
		// 137: no fog; 139: the spot's own facing, fog unless its flag is set.
		EXPECT_EQ(P_ExecuteLineSpecial(137, nullptr, nullptr, false, 5, SpawnWalker, 128, 10, 0), 1);
		EXPECT_EQ(WithTid(10).at(0)->Angle, ANGLE_180);
		EXPECT_EQ(ThingsOf(ATeleportFog::StaticClass).size(), 1u);
		WithTid(10)[0]->Destroy();
		EXPECT_EQ(P_ExecuteLineSpecial(139, nullptr, nullptr, false, 5, SpawnWalker, 1, 11, 0), 1);
		EXPECT_EQ(WithTid(11).at(0)->Angle, ANGLE_90);
		EXPECT_EQ(ThingsOf(ATeleportFog::StaticClass).size(), 1u);
		EXPECT_EQ(P_ExecuteLineSpecial(135, nullptr, nullptr, false, 5, 256, 0, 12, 0), 0) << "no such number";
	}
	{
		FSpotLevel level;
		level.Spot(ALevelItem::StaticClass, 100, 100, 5, Units(28));
		AActor *target = level.Spot(ALevelWalker::StaticClass, 100, 600, 7);
		// 134: byte angle 128 (west), speed 80 eighths = 10 units, vertical 16.
		ASSERT_EQ(P_ExecuteLineSpecial(134, nullptr, nullptr, false, 5, SpawnMissile, 128, 80, 16), 1);
		const std::vector<AActor *> missiles = ThingsOf(ALevelMissile::StaticClass);
		ASSERT_EQ(missiles.size(), 1u);
		EXPECT_EQ(missiles[0]->MomX, -Units(10));
		EXPECT_EQ(missiles[0]->MomZ, Units(2));
		// 178: at every thing of the target tid, new tid 21; 175 with target
		// tid 0 aims at the activator.
		ASSERT_EQ(P_ExecuteLineSpecial(178, nullptr, nullptr, false, 5, SpawnMissile, 80, 7, 21), 1);
		EXPECT_EQ(WithTid(21).at(0)->MomY, Units(10));
		ASSERT_EQ(P_ExecuteLineSpecial(175, nullptr, target, false, 5, SpawnMissile, 80, 0, 22), 1);
		EXPECT_EQ(WithTid(22).at(0)->MomY, Units(10));
		// Without a target it flies along angle 0.
		ASSERT_EQ(P_ExecuteLineSpecial(175, nullptr, nullptr, false, 5, SpawnMissile, 80, 0, 23), 1);
		EXPECT_EQ(WithTid(23).at(0)->MomX, Units(10));
	}
	{
		FSpotLevel level;
		AActor *mover = level.Spot(ALevelWalker::StaticClass, 200, 200, 3);
		level.Spot(ALevelItem::StaticClass, 700, 700, 4);
		// 125: the no-fog flag set.
		EXPECT_EQ(P_ExecuteLineSpecial(125, nullptr, nullptr, false, 3, 4, 1, 0, 0), 1);
		EXPECT_EQ(mover->X, Units(700));
		EXPECT_TRUE(ThingsOf(ATeleportFog::StaticClass).empty());
		// 119 answers 1 whatever it found.
		mover->health = 30;
		EXPECT_EQ(P_ExecuteLineSpecial(119, nullptr, nullptr, false, 3, 7, 0, 0, 0), 1);
		EXPECT_EQ(mover->health, 23);
		EXPECT_EQ(P_ExecuteLineSpecial(119, nullptr, nullptr, false, 99, 7, 0, 0, 0), 1);
	}
}

namespace
{
constexpr int ReplayTics = 700;
// The hash of the last tic when this was written.
constexpr uint64_t RecordedReplayHash = 4368775740092212096ull;

struct FHash
{
	uint64_t Value = 0xCBF29CE484222325ull;
	void Add(uint32_t word)
	{
		for (int shift = 0; shift < 32; shift += 8)
		{
			Value ^= uint8_t(word >> shift);
			Value *= 0x100000001B3ull;
		}
	}
};

void RunReplayTic()
{
	DThinker::TickAllThinkers();
	DObject::DestroyPendingObjects();
}

// Walkers pushed about by thrusts, spots that spawn crates and items, a
// launcher firing leading and straight projectiles at the walkers, and a
// walker moved between spots.
std::vector<uint64_t> RunSpotReplay()
{
	FSpotLevel level;
	level.Level.State.Keep(RandomGlobalSeed);
	RandomGlobalSeed = 0x5107;
	FRandomStream::SeedAll();
	for (int i = 0; i < 4; ++i)
		level.Spot(ALevelWalker::StaticClass, 200 + 180 * i, 700, 7);
	level.Spot(ALevelItem::StaticClass, 100, 100, 5, Units(28));
	level.Spot(ALevelItem::StaticClass, 900, 100, 5, Units(28));
	level.Spot(ALevelItem::StaticClass, 500, 300, 6);
	level.Spot(ALevelItem::StaticClass, 300, 900, 8);
	level.Spot(ALevelItem::StaticClass, 700, 900, 9);
	std::vector<uint64_t> hashes;
	for (int tic = 0; tic < ReplayTics; ++tic)
	{
		if (tic % 20 == 0)
			P_ExecuteLineSpecial(72, nullptr, nullptr, false, (tic * 37) & 0xFF, 6, 0, 7, 0);
		if (tic % 9 == 0)
			P_SpawnProjectilesAtSpots(5, nullptr, SpawnMissile, nullptr, 0, Units(12), 0, 7, nullptr,
			                          PROJGRAV_None, 21, (tic / 9) % 2 == 0);
		if (tic % 50 == 10)
			P_SpawnThingsAtSpots(6, nullptr, tic % 100 == 10 ? SpawnCrate : SpawnTreasure, SpotOwnAngle, true, 22);
		if (tic % 70 == 30)
			P_MoveThingToSpot(7, nullptr, (tic / 70) % 2 == 0 ? 8 : 9, true);
		RunReplayTic();
		FHash hash;
		FThinkerWalker walker(&AActor::StaticClass, 128);
		while (DThinker *thinker = walker.Next())
		{
			const AActor *actor = static_cast<AActor *>(thinker);
			for (fixed_t value : {actor->X, actor->Y, actor->Z, actor->MomX, actor->MomY, actor->MomZ})
				hash.Add(uint32_t(value));
		}
		hash.Add(LeadTargetRandom.GetSeed());
		hashes.push_back(hash.Value);
	}
	return hashes;
}
}  // namespace

TEST(SpotReplay, TwoRunsFromOneSeedAgreeOnEveryTic)
{
	const std::vector<uint64_t> first = RunSpotReplay();
	const std::vector<uint64_t> second = RunSpotReplay();
	ASSERT_EQ(first.size(), size_t(ReplayTics));
	EXPECT_EQ(first, second);
	EXPECT_EQ(first.back(), RecordedReplayHash);
}
