// The vertical auto-aim: the window of pitches narrowed by each opening on
// the way, the things that close or end it, what sv_smartaim prefers among
// barrels, friends and monsters, ghosts and the weapons that shoot through
// them, the shot's height, and an aim near the edge of the map that must not
// wrap round behind the shooter.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "actordefs/defaults.h"
#include "game/g_level.h"
#include "game/g_levelflags.h"
#include "maps/p_level.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"
#include "play/actors/p_aim.h"
#include "play/actors/p_map.h"
#include "play/actors/p_player.h"
#include "render/r_tables.h"
#include "tests/support/levelfixture.h"

namespace
{
constexpr double AngleUnitsPerDegree = 4294967296.0 / 360.0;

// Room A (0,0)-(256,256), sector 0; a window 16 deep, sill 20 and lintel
// 100, sector 1; room B (272,0)-(528,256), sector 2; a low gap 16 deep,
// ceiling 40, sector 3; room C (544,0)-(800,256), sector 4; a room D off to
// the side (900,0)-(1000,256), sector 5.
FMapFixture AimMap()
{
	FMapPolygon window = TestRoom(256, 0, 272, 256, 20);
	window.Sector.CeilingHeight = 100;
	FMapPolygon gap = TestRoom(528, 0, 544, 256, 0);
	gap.Sector.CeilingHeight = 40;
	std::vector<FMapPolygon> rooms = {TestRoom(0, 0, 256, 256, 0),   window, TestRoom(272, 0, 528, 256, 0), gap,
	                                  TestRoom(544, 0, 800, 256, 0), TestRoom(900, 0, 1000, 256, 0)};
	return {"aim rooms", rooms, MapFromPolygons(rooms, "WALL")};
}

// One long room for the preference cases.
FMapFixture HallMap()
{
	std::vector<FMapPolygon> rooms = {TestRoom(0, 0, 1024, 256, 0)};
	return {"hall", rooms, MapFromPolygons(rooms, "WALL")};
}

// The pitch (down positive) from the shot's start at shootZ to a height at a
// distance, in degrees.
double PitchDegrees(double dist, double z, double shootZ)
{
	return -std::atan2(z - shootZ, dist) * 180.0 / M_PI;
}

void HoldSmartAim(FScopedState &state, int value)
{
	const int saved = sv_smartaim;
	state.OnExit([saved] { sv_smartaim = saved; });
	sv_smartaim = value;
}

double Degrees(angle_t pitch)
{
	return int32_t(pitch) / AngleUnitsPerDegree;
}

struct FWindowCase
{
	const char *Name;
	double TargetX, TargetZ;
	double Distance;
	std::function<void()> Setup;
	bool Found;
};
}  // namespace

// A walker standing on the floor shoots from 36 (its middle 28, and 8).
// Through the window the rays through its far side (144 units on) bound the
// window: the sill's falls to 20, the lintel's climbs to 100; beyond the low
// gap the ray through its top at 416 units rises 4 units per 416. A thing is
// met where the walk reaches its box, 16 units before its middle.
TEST(AimWindow, OpeningsNarrowTheWindowAndClosedOnesEndIt)
{
	const double shootZ = 36;
	const double sillAt400 = shootZ - 16.0 * 256 / 144;    // 7.6: the sill's ray at the target
	const double lintelAt400 = shootZ + 64.0 * 256 / 144;  // 149.8: the lintel's ray there
	const std::vector<FWindowCase> cases = {
		{"standing beyond the window", 400, 0, 2048, nullptr, true},
		{"top just above the sill's ray", 400, sillAt400 - 56 + 1, 2048, nullptr, true},
		{"top just below the sill's ray", 400, sillAt400 - 56 - 1, 2048, nullptr, false},
		{"feet just below the lintel's ray", 400, lintelAt400 - 1, 2048, nullptr, true},
		{"feet just above the lintel's ray", 400, lintelAt400 + 1, 2048, nullptr, false},
		{"out of range", 400, 0, 200, nullptr, false},
		{"beyond the low gap, on the floor", 700, 0, 2048, nullptr, true},
		{"beyond the low gap, above its ray", 700, 50, 2048, nullptr, false},
		{"behind a one-sided wall", 950, 0, 2048, nullptr, false},
		{"window blocking everything", 400, 0, 2048,
		 [] { FLevelFixture::LineBetween(256, 0, 256, 256).Flags |= LF_BlockEverything; }, false},
		{"window shut", 400, 0, 2048, [] { FLevelFixture::SectorAt(264, 128).FloorPlane.D = -100 * FRACUNIT; },
		 false},
	};
	for (const FWindowCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FLevelFixture level(AimMap());
		level.State.Hold(AimTarget).Hold(AimPitch).Hold(ShootZ).Hold(AttackRange);
		HoldSmartAim(level.State, 0);
		AActor *shooter = level.Spawn<ALevelWalker>(128, 128);
		shooter->Pitch = 0;
		AActor *target = level.Spawn<ALevelWalker>(c.TargetX, 128, Units(c.TargetZ));
		if (c.Setup)
			c.Setup();
		const angle_t pitch = P_FindAimTarget(shooter, 0, Units(c.Distance), 0, false);
		EXPECT_EQ(ShootZ, Units(shootZ));
		EXPECT_EQ(AttackRange, Units(c.Distance));
		EXPECT_EQ(AimTarget, c.Found ? target : nullptr);
		EXPECT_EQ(AimPitch, pitch);
		if (!c.Found)
		{
			EXPECT_EQ(pitch, 0u);
			continue;
		}
		// The middle of what is left of the window over the target.
		const double dist = c.TargetX - 16 - 128;
		double top = std::max(PitchDegrees(dist, c.TargetZ + 56, shootZ), -35.0);
		double bottom = std::min(PitchDegrees(dist, c.TargetZ, shootZ), 35.0);
		if (c.TargetX > 256)
		{
			top = std::max(top, PitchDegrees(144, 100, shootZ));
			bottom = std::min(bottom, PitchDegrees(144, 20, shootZ));
		}
		if (c.TargetX > 528)
		{
			top = std::max(top, PitchDegrees(416, 40, shootZ));
			bottom = std::min(bottom, PitchDegrees(416, 0, shootZ));
		}
		EXPECT_NEAR(Degrees(pitch), (top + bottom) / 2, 0.15);
	}
}

namespace
{
class AAimTestGun : public AWeapon
{
	DECLARE_OBJECT_CLASS(AAimTestGun, AWeapon)
};
DEFINE_OBJECT_CLASS(AAimTestGun)
void GunDefaults()
{
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_NOBLOCKMAP | AActor::MF_NOGRAVITY));
	SetDefaultInt(DP_FlagsSet2, int32_t(AActor::MF2_THRUGHOST));
}
FActorClassInfo GunInfo = TestClassInfo(AAimTestGun::StaticClass, GunDefaults);

enum EAimThing
{
	AIM_Barrel,   // shootable, no monster
	AIM_Friend,   // a friendly monster
	AIM_Demon,    // a hostile monster
	AIM_Ghost,    // a hostile GHOST monster
	AIM_None,
};

struct FPreferenceCase
{
	int SmartAim;
	bool AtFriends;
	std::vector<EAimThing> Row;  // from near to far
	bool ThruGhost;              // the shooter is a player whose weapon has THRUGHOST
	EAimThing Expected;          // the kind of the thing taken
	int ExpectedIndex;           // its place in the row
};
}  // namespace

TEST(AimPreference, SmartAimChoosesAmongBarrelsFriendsAndMonsters)
{
	const std::vector<FPreferenceCase> cases = {
		{0, false, {AIM_Barrel, AIM_Friend, AIM_Demon}, false, AIM_Barrel, 0},
		{0, false, {AIM_Friend, AIM_Demon}, false, AIM_Friend, 0},
		{1, false, {AIM_Barrel, AIM_Friend, AIM_Demon}, false, AIM_Demon, 2},
		{1, false, {AIM_Barrel, AIM_Friend}, false, AIM_Barrel, 0},
		{1, false, {AIM_Friend, AIM_Barrel}, false, AIM_Barrel, 1},
		{1, false, {AIM_Friend}, false, AIM_Friend, 0},
		{1, false, {AIM_Friend, AIM_Friend}, false, AIM_Friend, 1},
		{2, false, {AIM_Barrel, AIM_Friend, AIM_Demon}, false, AIM_Demon, 2},
		{2, false, {AIM_Barrel, AIM_Friend}, false, AIM_Barrel, 0},
		{2, false, {AIM_Barrel, AIM_Barrel, AIM_Friend}, false, AIM_Barrel, 1},
		{2, false, {AIM_Friend}, false, AIM_None, -1},
		{3, false, {AIM_Barrel, AIM_Friend, AIM_Demon}, false, AIM_Demon, 2},
		{3, false, {AIM_Barrel, AIM_Friend}, false, AIM_None, -1},
		{2, true, {AIM_Friend, AIM_Demon}, false, AIM_Friend, 0},
		{3, true, {AIM_Barrel, AIM_Demon}, false, AIM_Barrel, 0},
		{0, false, {AIM_Ghost, AIM_Demon}, false, AIM_Ghost, 0},
		{0, false, {AIM_Ghost, AIM_Demon}, true, AIM_Demon, 1},
		{1, false, {AIM_Ghost}, true, AIM_None, -1},
	};
	for (const FPreferenceCase &c : cases)
	{
		SCOPED_TRACE("sv_smartaim " + std::to_string(c.SmartAim) + (c.AtFriends ? " at friends" : "") +
		             (c.ThruGhost ? " through ghosts" : "") + ", row of " + std::to_string(c.Row.size()) +
		             ", expecting index " + std::to_string(c.ExpectedIndex));
		FLevelFixture level(HallMap());
		level.State.Hold(AimTarget).Hold(AimPitch).Hold(ShootZ).Hold(AttackRange);
		HoldSmartAim(level.State, c.SmartAim);
		level.State.Hold(G_Players[0]);
		AActor *shooter = level.Spawn<ALevelWalker>(64, 128);
		shooter->flagword1 |= AActor::MF_FRIENDLY;
		if (c.ThruGhost)
		{
			level.UseClass(GunInfo);
			G_Players[0].activeWeapon = level.Spawn<AAimTestGun>(32, 32);
			shooter->playerrecord = &G_Players[0];
		}
		std::vector<AActor *> row;
		for (size_t i = 0; i < c.Row.size(); ++i)
		{
			const double x = 200 + 150 * double(i);
			AActor *thing = c.Row[i] == AIM_Barrel ? static_cast<AActor *>(level.Spawn<ALevelPushable>(x, 128))
			                                       : level.Spawn<ALevelWalker>(x, 128);
			if (c.Row[i] == AIM_Friend)
				thing->flagword1 |= AActor::MF_FRIENDLY;
			if (c.Row[i] == AIM_Ghost)
				thing->flagword3 |= AActor::MF3_GHOST;
			row.push_back(thing);
		}
		shooter->Pitch = 0x1000;
		const angle_t pitch = P_FindAimTarget(shooter, 0, Units(2048), 0, c.AtFriends);
		shooter->playerrecord = nullptr;
		EXPECT_EQ(AimPitch, pitch);
		if (c.Expected == AIM_None)
		{
			EXPECT_EQ(AimTarget, nullptr);
			EXPECT_EQ(AimPitch, 0x1000u);
			continue;
		}
		ASSERT_GE(c.ExpectedIndex, 0);
		EXPECT_EQ(AimTarget, row[size_t(c.ExpectedIndex)]);
	}
}

// In a room at the east edge of the map, an aim of the longest range would
// end past the largest coordinate: wrapped, its walk would step through the
// cells west of the shooter and never reach the thing in front of it.
TEST(AimReach, AnAimPastTheMapEdgeStopsAtTheEdgeInsteadOfWrapping)
{
	std::vector<FMapPolygon> rooms = {TestRoom(31744, 0, 32767, 256, 0)};
	FLevelFixture level({"edge hall", rooms, MapFromPolygons(rooms, "WALL")});
	level.State.Hold(AimTarget).Hold(AimPitch).Hold(ShootZ).Hold(AttackRange);
	HoldSmartAim(level.State, 0);
	AActor *shooter = level.Spawn<ALevelWalker>(32000, 128);
	AActor *ahead = level.Spawn<ALevelWalker>(32600, 128);
	shooter->Pitch = 0;
	P_FindAimTarget(shooter, 0, fixed_t(0x7FFFFFFF), 0, false);
	EXPECT_EQ(AimTarget, ahead);
	EXPECT_EQ(AttackRange, fixed_t(0x7FFFFFFF));
}

// Without a range of its own the aim looks 35 degrees either way; a player
// who may look up and down gets its autoaim setting, within half a degree
// and 35 degrees. The target's top is 20 degrees below the shot.
TEST(AimDefaultRange, ThePlayersAutoaimWhenFreeLookIsAllowedElseThirtyFiveDegrees)
{
	constexpr angle_t Degree = 11930464;
	struct FCase
	{
		const char *Name;
		bool Player;
		uint32_t LevelFlags;
		angle_t AutoAim;
		angle_t Range;
		bool Found;
	};
	const std::vector<FCase> cases = {
		{"anything else", false, 0, 0, 0, true},
		{"anything else, a range of 10 degrees", false, 0, 0, 10 * Degree, false},
		{"a player, free look, autoaim 10", true, LEVEL_AllowFreelook, 10 * Degree, 0, false},
		{"a player, free look, autoaim 25", true, LEVEL_AllowFreelook, 25 * Degree, 0, true},
		{"a player, free look, autoaim 0", true, LEVEL_AllowFreelook, 0, 0, false},
		{"a player, free look, autoaim past 35", true, LEVEL_AllowFreelook, 0xFFFFFFFFu, 0, true},
		{"a player, no free look, autoaim 10", true, LEVEL_NoFreelook, 10 * Degree, 0, true},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FLevelFixture level(HallMap());
		level.State.Hold(AimTarget).Hold(AimPitch).Hold(ShootZ).Hold(AttackRange).Hold(G_Players[0]);
		level.State.Hold(LevelState.Flags, c.LevelFlags);
		HoldSmartAim(level.State, 0);
		AActor *shooter = level.Spawn<ALevelWalker>(128, 128);
		shooter->Pitch = 0;
		const double dist = 256;
		AActor *target = level.Spawn<ALevelWalker>(128 + 16 + dist, 128,
			Units(36 - dist * std::tan(20 * M_PI / 180) - 56));
		G_Players[0].playerInfo.AimDistance = c.AutoAim;
		if (c.Player)
			shooter->playerrecord = &G_Players[0];
		P_FindAimTarget(shooter, 0, Units(1024), c.Range, false);
		shooter->playerrecord = nullptr;
		EXPECT_EQ(AimTarget, c.Found ? target : nullptr);
	}
}

namespace
{
class AAimTestBody : public APlayerPawn
{
	DECLARE_OBJECT_CLASS(AAimTestBody, APlayerPawn)
};
DEFINE_OBJECT_CLASS(AAimTestBody)
void BodyDefaults()
{
	SetDefaultInt(DP_Radius, Units(16));
	SetDefaultInt(DP_Height, Units(56));
}
FActorClassInfo BodyInfo = TestClassInfo(AAimTestBody::StaticClass, BodyDefaults);
}  // namespace

TEST(AimShotHeight, MiddleLessFootClipRaisedByEightOrTheCrouchedAttackHeight)
{
	FLevelFixture level(HallMap());
	level.State.Hold(G_Players[0]);
	level.UseClass(BodyInfo);
	AActor *walker = level.Spawn<ALevelWalker>(64, 64, Units(10));
	walker->footclip = Units(4);
	EXPECT_EQ(P_ShotHeight(walker), Units(10 + 28 - 4 + 8));
	// A player's body that is no player pawn still rises 8.
	walker->playerrecord = &G_Players[0];
	EXPECT_EQ(P_ShotHeight(walker), Units(10 + 28 - 4 + 8));
	walker->playerrecord = nullptr;

	auto *body = level.Spawn<AAimTestBody>(128, 64, Units(10));
	body->footclip = Units(4);
	body->attackzoffset = Units(20);
	// A pawn without a player is shot from as anything else.
	EXPECT_EQ(P_ShotHeight(body), Units(10 + 28 - 4 + 8));
	body->playerrecord = &G_Players[0];
	for (const double crouch : {1.0, 0.5})
	{
		G_Players[0].crouchScale = Units(crouch);
		EXPECT_EQ(P_ShotHeight(body), Units(10 + 28 - 4 + 20 * crouch));
	}
	body->playerrecord = nullptr;
}
