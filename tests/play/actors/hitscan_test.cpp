// Hitscans and rails on a small level: misses and their puffs and sounds,
// walls, horizon lines and the decals left on them, what a thing hit gets
// by the flags of the thing, the puff and the shooter, the splash where a
// shot crosses deep water, shots without a puff class, and rails through
// rows of monsters, stopped by invulnerable ones, fired again from a
// victim's pain, with their damage type and their trail.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "actordefs/defaults.h"
#include "console/c_cvars.h"
#include "core/m_random.h"
#include "core/name.h"
#include "maps/p_level.h"
#include "render/r_tables.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"
#include "play/actors/p_aim.h"
#include "play/actors/p_effect.h"
#include "play/actors/p_hiteffects.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_map.h"
#include "play/actors/p_player.h"
#include "tests/play/actors/actors_support.h"
#include "tests/play/actors/recorders.h"
#include "tests/support/capture.h"
#include "tests/support/levelfixture.h"

// The effects a shot leaves are logged in order with the damage (while a
// test here asks for it; recorders.cmake routes the calls).
namespace
{
// The wrappers below serve the whole test program, so logging is off by default and other tests
// see unchanged logs. FShotScene holds this at true for as long as it lives.
bool LogShotEffects = false;

// Writes into the same log as the recorded sounds, damage and line triggers, which is what lets a
// test compare their order in one list.
void LogEffect(const std::string &line)
{
	if (LogShotEffects)
		RecordPlayCall(line);
}

// One decimal hides the small errors of fixed-point tracing: 18612224 becomes "284.0", and a value
// a few fractions off still gives the same text.
std::string Units2(fixed_t value)
{
	char text[32];
	std::snprintf(text, sizeof(text), "%.1f", value / 65536.0);
	return text;
}

// The end points are kept by value, since the call passes references that need not outlive it.
struct FTrailCall
{
	AActor *Source;
	FTrailPoint Start, End;
	int32_t Color1, Color2;
	float MaxDiff;
	bool Silent;
};
std::vector<FTrailCall> TrailCalls;

// Keeps the actor's position at the moment of the call. The pointer alone would not do, because a
// shooter used for a splash is moved there and then put back.
struct FSplashCall
{
	AActor *Actor;
	fixed_t X, Y, Z;
	FSector *Sector;
};
std::vector<FSplashCall> SplashCalls;
}  // namespace

extern "C" {
// With the linker's wrap option a call to the mangled name lands in the __wrap_ function, and
// __real_ reaches the real one. The mangled name encodes the parameter types, so changing a
// signature means renaming both here, or the link no longer matches.
AActor *__real__Z13P_MakeHitPuffPK12FObjectClassiiij12EPuffSurfacebb(const FObjectClass *type, fixed_t x, fixed_t y,
                                                                     fixed_t z, angle_t angle, EPuffSurface surface,
                                                                     bool hitActor, bool temporary);
void __real__Z12P_SpillBloodiiijiP6AActor(fixed_t x, fixed_t y, fixed_t z, angle_t angle, int32_t damage,
                                          AActor *bleeder);
void __real__Z20P_SprayBloodSplatteriiiP6AActor(fixed_t x, fixed_t y, fixed_t z, AActor *bleeder);
void __real__Z15P_SprayAxeBloodiiiP6AActor(fixed_t x, fixed_t y, fixed_t z, AActor *bleeder);
bool __real__Z15P_TerrainSplashP6AActorP7FSectori(AActor *actor, FSector *sector, fixed_t z);
AActor *__wrap__Z13P_MakeHitPuffPK12FObjectClassiiij12EPuffSurfacebb(const FObjectClass *type, fixed_t x, fixed_t y,
                                                                     fixed_t z, angle_t angle, EPuffSurface surface,
                                                                     bool hitActor, bool temporary)
{
	// The top byte of the angle divides the circle into 256 steps, so 128 is a half turn: the puff
	// of a shot going east faces back west. The line is logged before the real call, ahead of
	// whatever that call records.
	LogEffect(std::string(temporary ? "temporary puff" : "puff") + (hitActor ? " on thing" : "") + " angle " +
	          std::to_string(angle >> 24));
	return __real__Z13P_MakeHitPuffPK12FObjectClassiiij12EPuffSurfacebb(type, x, y, z, angle, surface, hitActor,
	                                                                    temporary);
}

void __wrap__Z12P_SpillBloodiiijiP6AActor(fixed_t x, fixed_t y, fixed_t z, angle_t angle, int32_t damage,
                                          AActor *bleeder)
{
	LogEffect("blood " + std::to_string(damage) + " at " + Units2(x));
	__real__Z12P_SpillBloodiiijiP6AActor(x, y, z, angle, damage, bleeder);
}

void __wrap__Z20P_SprayBloodSplatteriiiP6AActor(fixed_t x, fixed_t y, fixed_t z, AActor *bleeder)
{
	LogEffect("splatter");
	__real__Z20P_SprayBloodSplatteriiiP6AActor(x, y, z, bleeder);
}

void __wrap__Z15P_SprayAxeBloodiiiP6AActor(fixed_t x, fixed_t y, fixed_t z, AActor *bleeder)
{
	LogEffect("axe blood");
	__real__Z15P_SprayAxeBloodiiiP6AActor(x, y, z, bleeder);
}

bool __wrap__Z15P_TerrainSplashP6AActorP7FSectori(AActor *actor, FSector *sector, fixed_t z)
{
	// The position is read before the real splash runs, while the actor still stands where the
	// shot placed it.
	if (LogShotEffects)
		SplashCalls.push_back({actor, actor->X, actor->Y, actor->Z, sector});
	LogEffect("splash");
	return __real__Z15P_TerrainSplashP6AActorP7FSectori(actor, sector, z);
}

// Unlike the other wrappers this one does not pass the call on. The arguments are stored for the
// test and no trail is drawn.
void __wrap__Z19P_RailParticleTrailP6AActorRK11FTrailPointS3_iifb(AActor *source, const FTrailPoint &start,
                                                                  const FTrailPoint &end, int32_t color1,
                                                                  int32_t color2, float maxDiff, bool silent)
{
	if (LogShotEffects)
		TrailCalls.push_back({source, start, end, color1, color2, maxDiff, silent});
	LogEffect("trail");
}
}

namespace
{
class AHitscanTestPuff : public AActor
{
	DECLARE_OBJECT_CLASS(AHitscanTestPuff, AActor)
};
DEFINE_OBJECT_CLASS(AHitscanTestPuff)
void PuffDefaults()
{
	SetDefaultInt(DP_Radius, Units(2));
	SetDefaultInt(DP_Height, Units(2));
	// Keeping the puff out of the blockmap means later traces do not meet it, and without gravity
	// it stays at the height where it was spawned.
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_NOBLOCKMAP | AActor::MF_NOGRAVITY));
}
FActorClassInfo PuffInfo = TestClassInfo(AHitscanTestPuff::StaticClass, PuffDefaults);

class AHitscanTestGun : public AWeapon
{
	DECLARE_OBJECT_CLASS(AHitscanTestGun, AWeapon)
};
DEFINE_OBJECT_CLASS(AHitscanTestGun)
void GunDefaults()
{
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_NOBLOCKMAP | AActor::MF_NOGRAVITY));
}
FActorClassInfo GunInfo = TestClassInfo(AHitscanTestGun::StaticClass, GunDefaults);

// Room A (0,0)-(512,256), sector 0, and east of it a pool (512,0)-(768,256),
// sector 1, whose water (a control sector (900,0)-(964,64), floor 32, sector
// 2) stands 32 deep.
FMapFixture ShotMap()
{
	FMapPolygon control = TestRoom(900, 0, 964, 64, 32);
	// The position in this list is the sector number, so the control room has to remain third. The
	// pool starts dry: it gets its water only when a test points its HeightSector at the control
	// sector.
	std::vector<FMapPolygon> rooms = {TestRoom(0, 0, 512, 256, 0), TestRoom(512, 0, 768, 256, 0), control};
	return {"shot rooms", rooms, MapFromPolygons(rooms, "WALL")};
}

// A level with a walker shooting east from (100, 100), its shot starting
// 36 up, and the puff class; logs the shot's effects while it lasts.
class FShotScene
{
public:
	// Globals that a shot or Arm writes are held before anything is spawned, and the classes are
	// put to use before the first actor. The two call lists are emptied on exit, so each scene
	// starts with none.
	FShotScene() : Level(ShotMap())
	{
		KeepEveryStreamSeed(Level.State);
		Level.State.Hold(AimTarget).Hold(AimPitch).Hold(ShootZ).Hold(AttackRange).Hold(G_Players[0]);
		Level.State.Hold(LogShotEffects, true);
		Level.State.OnExit([] {
			TrailCalls.clear();
			SplashCalls.clear();
		});
		Level.UseClass(PuffInfo);
		Level.UseClass(GunInfo);
		Shooter = Level.Spawn<ALevelWalker>(100, 100);
		Shooter->Angle = 0;
		Shooter->Pitch = 0;
	}

	// Gives direct access to the class's defaults block, not a copy. Changes reach only puffs
	// spawned afterwards, so a test makes them before it fires.
	AActor &PuffDefaults() { return *reinterpret_cast<AActor *>(AHitscanTestPuff::StaticClass.Defaults); }

	// Gives the shooter a player whose active weapon is made here.
	AWeapon *Arm()
	{
		// The weapon is placed at (32, 32), off the shots' paths along x 100 and y 100. Tests that
		// arm the shooter set its playerrecord back to null after firing, before the scene puts
		// G_Players[0] back.
		AWeapon *weapon = Level.Spawn<AHitscanTestGun>(32, 32);
		G_Players[0].activeWeapon = weapon;
		Shooter->playerrecord = &G_Players[0];
		return weapon;
	}

	FLevelFixture Level;
	// Declared after Level and therefore destroyed before it, so the teardown of the level happens
	// once this recording has ended.
	FRecordingScope Recording;
	AActor *Shooter = nullptr;
};

// The decal a class property names, stored as the property reader does.
DBaseDecal *DecalNamed(const char *name)
{
	// The pointer is only a name index in disguise and must not be dereferenced. Going through
	// uint32_t keeps the index from being sign-extended on the way to pointer size.
	return reinterpret_cast<DBaseDecal *>(uintptr_t(uint32_t(FNameRef(name).GetIndex())));
}

using FLog = std::vector<std::string>;

// The log without the unlinking and sound release of destroyed actors.
FLog ShotLog()
{
	// Needed where a temporary puff is destroyed during the shot or where the log must hold only
	// the shot's effects; the order of the remaining lines is unchanged.
	FLog log;
	for (const std::string &line : PlayRecorder.Log)
	{
		if (line != "unlink thing" && line != "release sounds")
			log.push_back(line);
	}
	return log;
}

// The impact trigger of the line a shot hits, and the two triggers of a line
// a rail passes.
const std::string Impact = "line special 3 by LevelWalker from side 0";
const std::string Crossing = "line special 5 by LevelWalker from side 0";
}  // namespace

TEST(HitscanMiss, SoundsTheActiveSoundAndPuffsOnlyForAlwaysPuff)
{
	struct FCase
	{
		uint16_t ActiveSound;
		bool AlwaysPuff;
		FLog Log;
	};
	// The second row expects the sound although no puff is made, so the sound comes from the class
	// defaults and not from a spawned puff. With a sound and ALWAYSPUFF both, the sound is logged
	// first.
	const std::vector<FCase> cases = {
		{0, false, {}},
		{7, false, {"sound 1 7 attenuation 1"}},
		{7, true, {"sound 1 7 attenuation 1", "puff angle 128"}},
		{0, true, {"puff angle 128"}},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(std::to_string(c.ActiveSound) + (c.AlwaysPuff ? " always puff" : ""));
		FShotScene scene;
		scene.PuffDefaults().activesound = c.ActiveSound;
		if (c.AlwaysPuff)
			scene.PuffDefaults().flagword3 |= AActor::MF3_ALWAYSPUFF;
		// From x 100 a range of 200 ends at 300, in open space and short of the line at x 512, so
		// nothing is hit and no line is triggered.
		AActor *puff = P_FireHitscan(scene.Shooter, 0, Units(200), 0, 10, FNameRef(), &AHitscanTestPuff::StaticClass);
		EXPECT_EQ(PlayRecorder.Log, c.Log);
		EXPECT_EQ(puff != nullptr, c.AlwaysPuff);
		if (puff != nullptr)
		{
			EXPECT_EQ(puff->X, Units(300));  // the end of the shot
		}
	}
}

TEST(HitscanWall, PuffFourUnitsShortAndTheDecalOfTheWeaponOrTheShooter)
{
	struct FCase
	{
		const char *Name;
		bool Horizon;
		bool Armed;
		const char *WeaponDecal;
		const char *ShooterDecal;
		FLog Log;
		const char *Decal;  // the one put on the wall, null for none
	};
	// An active weapon decides alone: one without a decal leaves none and does not fall back to
	// the shooter's. The horizon line is still triggered by the impact but gets neither puff nor
	// decal.
	const std::vector<FCase> cases = {
		{"no decal", false, false, nullptr, nullptr, {Impact, "puff angle 0"}, nullptr},
		{"the shooter's decal", false, false, nullptr, "Scorch", {Impact, "puff angle 0"}, "Scorch"},
		{"the weapon's decal", false, true, "Chip", "Scorch", {Impact, "puff angle 0"}, "Chip"},
		{"a weapon without one", false, true, nullptr, "Scorch", {Impact, "puff angle 0"}, nullptr},
		{"a horizon line", true, false, nullptr, "Scorch", {Impact}, nullptr},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FShotScene scene;
		// Set before Arm, because the weapon spawned there takes its decal from the class
		// defaults.
		scene.Level.State.Hold(DefaultFieldToChange(AHitscanTestGun::StaticClass, &AActor::decal),
			c.WeaponDecal != nullptr ? DecalNamed(c.WeaponDecal) : nullptr);
		if (c.Armed)
			scene.Arm();
		if (c.ShooterDecal != nullptr)
			scene.Shooter->decal = DecalNamed(c.ShooterDecal);
		if (c.Horizon)
			FLevelFixture::LineBetween(0, 256, 512, 256).Special = 9;
		// Fired north from (100, 100), the shot meets the wall at y 256. The decal belongs on the
		// wall itself, the puff 4 units short of it at y 252.
		AActor *puff = P_FireHitscan(scene.Shooter, ANGLE_90, Units(1000), 0, 10, FNameRef(),
			&AHitscanTestPuff::StaticClass);
		scene.Shooter->playerrecord = nullptr;
		EXPECT_EQ(PlayRecorder.Log, c.Log);
		// Checked with ASSERT so that a missing decal ends the test before the first element is
		// read.
		ASSERT_EQ(PlayRecorder.Decals.size(), c.Decal != nullptr ? 1u : 0u);
		if (c.Decal != nullptr)
		{
			const FRecordedDecal &decal = PlayRecorder.Decals[0];
			EXPECT_EQ(decal.Name, c.Decal);
			EXPECT_NEAR(decal.X / 65536.0, 100, 0.01);
			EXPECT_NEAR(decal.Y / 65536.0, 256, 0.2);
			EXPECT_NEAR(decal.Z / 65536.0, 36, 0.01);
			EXPECT_EQ(decal.Side, &Level.Sides[FLevelFixture::LineBetween(0, 256, 512, 256).SideFront]);
			EXPECT_EQ(decal.Colour, 0u);
		}
		ASSERT_EQ(puff != nullptr, !c.Horizon);
		if (puff == nullptr)
			continue;
		EXPECT_NEAR(puff->X / 65536.0, 100, 0.01);
		EXPECT_NEAR(puff->Y / 65536.0, 252, 0.2);
		EXPECT_NEAR(puff->Z / 65536.0, 36, 4.0);  // the puff's own spread
	}
}

TEST(HitscanThing, WhatTheFlagsOfThingPuffAndShooterLeave)
{
	// Single bits, so a case can combine conditions, as the splatter on a thing without blood
	// does.
	enum : uint32_t
	{
		NoBlood = 1,
		Invulnerable = 2,
		Dormant = 4,
		PuffOnActors = 8,
		BloodlessImpact = 16,
		Splatter = 32,
		AxeWeapon = 64,
		PierceArmor = 128,
		NoPuffClass = 256,
	};
	struct FCase
	{
		const char *Name;
		uint32_t Flags;
		int32_t Damage;
		FLog Log;
		int LineAttackDraws;
		bool InflictedByPuff;  // else by a temporary puff, or the shooter without a class
		uint32_t DamageFlags;
	};
	const std::string decals = "blood decals 12 angle 0 pitch 0";
	// The walker at x 300 has its near side at 284, where blood and puff appear. When no lasting
	// puff is made, a temporary one is created just to be the inflictor. BLOODLESSIMPACT drops the
	// blood and its decals, NOBLOOD only the blood. The axe adds its own blood ahead of the
	// splatter. Piercing armour adds bit 1 to the damage flags: 2 becomes 3.
	const std::vector<FCase> cases = {
		{"a bleeding thing", 0, 12,
		 {"blood 12 at 284.0", decals, "temporary puff on thing angle 128", "damage 12 None"}, 0, false, 2},
		{"no damage", 0, 0, {"blood 0 at 284.0"}, 0, false, 0},
		{"NOBLOOD", NoBlood, 12, {"puff on thing angle 128", decals, "damage 12 None"}, 0, true, 2},
		{"INVULNERABLE", Invulnerable, 12, {"puff on thing angle 128", decals, "damage 12 None"}, 0, true, 2},
		{"DORMANT", Dormant, 12, {"puff on thing angle 128", decals, "damage 12 None"}, 0, true, 2},
		{"PUFFONACTORS", PuffOnActors, 12,
		 {"puff on thing angle 128", "blood 12 at 284.0", decals, "damage 12 None"}, 0, true, 2},
		{"BLOODLESSIMPACT", BloodlessImpact, 12, {"temporary puff on thing angle 128", "damage 12 None"}, 0, false,
		 2},
		{"BLOODLESSIMPACT on actors", BloodlessImpact | PuffOnActors, 12, {"puff on thing angle 128", "damage 12 None"},
		 0, true, 2},
		{"splatter", Splatter, 12, {"splatter", decals, "temporary puff on thing angle 128", "damage 12 None"}, 1,
		 false, 2},
		{"splatter, no blood", Splatter | NoBlood, 12, {"puff on thing angle 128", decals, "damage 12 None"}, 0, true,
		 2},
		{"axe", AxeWeapon, 12,
		 {"axe blood", "splatter", decals, "temporary puff on thing angle 128", "damage 12 None"}, 1, false, 2},
		{"piercing armour", PierceArmor, 12,
		 {"blood 12 at 284.0", decals, "temporary puff on thing angle 128", "damage 12 None"}, 0, false, 3},
		{"no puff class", NoPuffClass, 12, {"blood 12 at 284.0", decals, "damage 12 None"}, 0, false, 2},
		{"no puff class, NOBLOOD", NoPuffClass | NoBlood, 12, {decals, "damage 12 None"}, 0, false, 2},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FShotScene scene;
		FRandomStream *lineAttack = FRandomStream::FindStream("LineAttack");
		lineAttack->SetSeed(0x1234);
		// Draws of 0x1234: the first is below 192, so the splatter shows.
		AActor *target = scene.Level.Spawn<ALevelWalker>(300, 100);
		if (c.Flags & NoBlood)
			target->flagword1 |= AActor::MF_NOBLOOD;
		if (c.Flags & Invulnerable)
			target->flagword2 |= AActor::MF2_INVULNERABLE;
		if (c.Flags & Dormant)
			target->flagword2 |= AActor::MF2_DORMANT;
		if (c.Flags & PuffOnActors)
			scene.PuffDefaults().flagword3 |= AActor::MF3_PUFFONACTORS;
		if (c.Flags & BloodlessImpact)
			scene.PuffDefaults().flagword3 |= AActor::MF3_BLOODLESSIMPACT;
		if (c.Flags & Splatter)
			scene.Shooter->flagword5 |= AActor::MF5_BLOODSPLATTER;
		if (c.Flags & (AxeWeapon | PierceArmor))
		{
			AWeapon *weapon = scene.Arm();
			if (c.Flags & AxeWeapon)
				weapon->WeaponFlags |= AWeapon::AXEBLOOD;
			if (c.Flags & PierceArmor)
				weapon->flagword5 |= AActor::MF5_PIERCEARMOR;
		}
		AActor *inflictor = nullptr;
		// The inflictor has to be caught here, in the middle of the shot, because a temporary puff
		// is already destroyed when P_FireHitscan returns. The lambda refers to locals of this
		// iteration, so it is set anew for each case.
		PlayRecorder.Damage = [&](AActor *hurt, AActor *by, AActor *source, int32_t, const char *) {
			EXPECT_EQ(hurt, target);
			EXPECT_EQ(source, scene.Shooter);
			inflictor = by;
		};
		const FObjectClass *puffClass = (c.Flags & NoPuffClass) ? nullptr : &AHitscanTestPuff::StaticClass;
		AActor *puff = P_FireHitscan(scene.Shooter, 0, Units(1000), 0, c.Damage, FNameRef(), puffClass);
		scene.Shooter->playerrecord = nullptr;
		EXPECT_EQ(ShotLog(), c.Log);
		// One draw is used only when a splatter is possible; with NOBLOOD the stream stays
		// untouched even for a shooter with the splatter flag.
		EXPECT_EQ(lineAttack->GetSeed(), StreamSeedAfter(0x1234, c.LineAttackDraws));
		// Without damage there is no inflictor and no damage flags to look at.
		if (c.Damage == 0)
			continue;
		EXPECT_EQ(PlayRecorder.DamageFlags, c.DamageFlags);
		if (c.InflictedByPuff)
		{
			ASSERT_NE(puff, nullptr);
			EXPECT_EQ(inflictor, puff);
			EXPECT_NEAR(puff->X / 65536.0, 284, 0.2);  // where the shot met the thing's side
		}
		else if (puffClass == nullptr)
		{
			EXPECT_EQ(inflictor, scene.Shooter);
			EXPECT_EQ(puff, nullptr);
		}
		else
		{
			EXPECT_NE(inflictor, nullptr);
			EXPECT_NE(inflictor, scene.Shooter);
			// Destroy sets this flag and leaves the object in place for the moment, so the pointer
			// caught during the damage can still be read.
			EXPECT_TRUE((inflictor->ObjectFlags & OF_PendingDestroy) != 0);  // the temporary puff is gone
			EXPECT_EQ(puff, nullptr);
		}
	}
}

TEST(HitscanNamedPuff, AnUnknownPuffNameFiresNothing)
{
	FShotScene scene;
	AActor *target = scene.Level.Spawn<ALevelWalker>(300, 100);
	// Takes over descriptor 1, standard output, until Finish returns the text printed in between.
	FOutputCapture capture(1);
	EXPECT_EQ(P_FireHitscanNamedPuff(scene.Shooter, 0, Units(1000), 0, 12, FNameRef(), "NoSuchPuffClass"), nullptr);
	EXPECT_NE(capture.Finish().find("Attempt to spawn unknown actor type 'NoSuchPuffClass'\n"), std::string::npos);
	EXPECT_TRUE(PlayRecorder.Log.empty());
	// A known one fires.
	P_FireHitscanNamedPuff(scene.Shooter, 0, Units(1000), 0, 12, FNameRef(), "HitscanTestPuff");
	// Only the last entry matters here: the damage shows that the name, written without the
	// class's leading A, was found and the shot reached the thing.
	EXPECT_EQ(ShotLog().back(), "damage 12 None");
	(void)target;
}

TEST(HitscanWater, ASplashWhereTheShotCrossesTheSurfaceNotOnTheFloorBelow)
{
	struct FCase
	{
		const char *Name;
		bool Water;
		bool PuffClass;
	};
	for (const FCase &c : std::vector<FCase>{{"deep water", true, true},
	                                         {"deep water, no puff class", true, false},
	                                         {"a dry floor", false, true}})
	{
		SCOPED_TRACE(c.Name);
		FShotScene scene;
		if (c.Water)
			FLevelFixture::SectorAt(640, 128).HeightSector = &FLevelFixture::SectorAt(932, 32);
		// From 36 up at x 100 down to the floor at x 640: the surface at 32
		// is passed 60 units after x 512... at 4 / 36 of the way.
		const double run = 540, drop = 36;
		// A full circle is 2^32 angle units, hence the factor, and a positive pitch points down. A
		// drop of 36 over 540 is about 3.8 degrees.
		const angle_t pitch = angle_t(std::lround(std::atan2(drop, run) / (2 * M_PI) * 4294967296.0));
		P_FireHitscan(scene.Shooter, 0, Units(1000), pitch, 0, FNameRef(),
			c.PuffClass ? &AHitscanTestPuff::StaticClass : nullptr);
		// Deep water expects one splash and not two, so the shot that goes on to the floor below
		// must not splash again. On the dry floor it is the puff that splashes.
		ASSERT_EQ(SplashCalls.size(), c.PuffClass || c.Water ? 1u : 0u);
		const FSplashCall &splash = SplashCalls[0];
		if (!c.Water)
		{
			EXPECT_EQ(splash.Sector, &FLevelFixture::SectorAt(640, 128));
			continue;
		}
		EXPECT_NEAR(splash.Z / 65536.0, 32, 0.05);
		// 540 * 4 / 36 = 60, so the expected x is 160, where the straight path has come down 4
		// units from 36 to 32.
		EXPECT_NEAR(splash.X / 65536.0, 100 + run * 4 / 36, 1.0);
		if (!c.PuffClass)
		{
			// Without a puff the shooter stands in as the splashing actor. The stored call has it
			// at the splash, while the actor itself must be back at x 100 after the shot.
			EXPECT_EQ(splash.Actor, scene.Shooter);
			EXPECT_EQ(scene.Shooter->X, Units(100));  // moved back
		}
	}
}

namespace
{
// A rail east along y 100 from the scene's shooter through walkers at the
// given x.
struct FRailScene : FShotScene
{
	// Spawns in the order given, so row[i] is the walker at xs[i]; for a rail going east,
	// ascending values are also the order of the hits.
	std::vector<AActor *> Row(const std::vector<double> &xs)
	{
		std::vector<AActor *> row;
		for (const double x : xs)
			row.push_back(Level.Spawn<ALevelWalker>(x, 100));
		return row;
	}
};
}  // namespace

TEST(RailRow, DamagesEachThingOnceInOrderUpToAnInvulnerableOne)
{
	for (const bool invulnerableSecond : {false, true})
	{
		SCOPED_TRACE(invulnerableSecond ? "invulnerable second" : "three in a row");
		FRailScene scene;
		const std::vector<AActor *> row = scene.Row({200, 300, 400});
		if (invulnerableSecond)
			row[1]->flagword2 |= AActor::MF2_INVULNERABLE;
		std::vector<AActor *> hurt;
		// With no puff class the shooter is both inflictor and source, and the list of targets
		// records the order of the blows.
		PlayRecorder.Damage = [&](AActor *target, AActor *inflictor, AActor *source, int32_t, const char *) {
			EXPECT_EQ(inflictor, scene.Shooter);
			EXPECT_EQ(source, scene.Shooter);
			hurt.push_back(target);
		};
		FRailAttack rail;
		rail.damage = 30;
		P_FireRail(scene.Shooter, rail);
		const std::vector<AActor *> expected =
			invulnerableSecond ? std::vector<AActor *>{row[0]} : std::vector<AActor *>{row[0], row[1], row[2]};
		EXPECT_EQ(hurt, expected);
		// Blood 10 units short of where the rail met each thing's side.
		FLog log;
		// The open line at x 512 gives a crossing and an impact, the outer wall at x 768 one more
		// impact. They come before all damage, so the rail is traced to its end before the first
		// thing is hurt. The invulnerable walker stops it short of both lines.
		if (!invulnerableSecond)
			log = {Crossing, Impact, Impact};
		for (size_t i = 0; i < expected.size(); ++i)
		{
			// Half a walker's width is 16, so the three bleed at 200 - 16 - 10 = 174, then 274 and
			// 374.
			const double x = 200 + 100 * double(i) - 16 - 10;
			char text[32];
			std::snprintf(text, sizeof(text), "%.1f", x);
			log.insert(log.end(), {std::string("blood 30 at ") + text, "damage 30 Railgun",
			                       "blood decals 30 angle 0 pitch 0"});
		}
		log.push_back("trail");
		EXPECT_EQ(ShotLog(), log);
		ASSERT_EQ(TrailCalls.size(), 1u);
		// The invulnerable walker at 300 ends the trail at its near side, 284, without being
		// damaged; otherwise the trail runs to the outer wall.
		EXPECT_FLOAT_EQ(TrailCalls[0].End.X, invulnerableSecond ? 284.0f : 768.0f);
	}
}

TEST(RailPain, AVictimsRailRunsOnItsOwnAndADestroyedThingIsPassed)
{
	FRailScene scene;
	const std::vector<AActor *> row = scene.Row({200, 300, 400});
	AActor *behind = scene.Level.Spawn<ALevelWalker>(50, 200);
	std::vector<AActor *> hurt;
	PlayRecorder.Damage = [&](AActor *target, AActor *, AActor *source, int32_t damage, const char *) {
		hurt.push_back(target);
		// The rail fired below comes through this same callback. Only the first victim of the
		// shooter's own rail may answer, or the hit on the thing behind would fire again.
		if (target != row[0] || source != scene.Shooter)
			return;
		// The first victim's pain fires back west at a thing behind the
		// shooter, and the blow kills the third thing outright.
		row[0]->Angle = R_VectorAngle(row[0]->X, row[0]->Y, behind->X, behind->Y);
		// Runs while the outer rail is still working through its victims. The extra point of
		// damage, 31 against 30, sets the second rail apart.
		FRailAttack back;
		back.damage = damage + 1;
		P_FireRail(row[0], back);
		row[2]->Destroy();
	};
	FRailAttack rail;
	rail.damage = 30;
	P_FireRail(scene.Shooter, rail);
	// The inner rail finishes first, so its victim comes second. Then the outer one goes on with
	// row[1], which requires that each rail keep its own list of hits, and passes over the
	// destroyed row[2].
	EXPECT_EQ(hurt, (std::vector<AActor *>{row[0], behind, row[1]}));
	EXPECT_EQ(TrailCalls.size(), 2u);
}

TEST(RailArguments, DamageTypeOfThePuffAndTheTrailFromTheSideOffset)
{
	FRailScene scene;
	scene.Row({300});
	scene.Shooter->Angle = 0;
	// The puff class passed to the rail supplies the damage type, so the log reads "Zap" where the
	// earlier rails have "Railgun".
	scene.PuffDefaults().damagetype = FNameRef("Zap").GetIndex();
	scene.PuffDefaults().flagword1 |= 0;
	FRailAttack rail;
	rail.damage = 5;
	// Moves the rail to y 90. The walker at y 100 reaches 16 to either side, down to 84, so it is
	// still hit, and its blood is at 300 - 16 - 10 = 274.
	rail.sideOffset = 10;
	rail.color1 = 0x102030;
	rail.color2 = -1;
	rail.maxDiff = 2.5f;
	rail.silent = true;
	rail.puffClass = &AHitscanTestPuff::StaticClass;
	P_FireRail(scene.Shooter, rail);
	EXPECT_EQ(ShotLog(), (FLog{Crossing, Impact, Impact, "blood 5 at 274.0", "damage 5 Zap",
	                           "blood decals 5 angle 0 pitch 0", "trail"}));
	ASSERT_EQ(TrailCalls.size(), 1u);
	const FTrailCall &trail = TrailCalls[0];
	EXPECT_EQ(trail.Source, scene.Shooter);
	EXPECT_FLOAT_EQ(trail.Start.X, 100.0f);
	EXPECT_NEAR(trail.Start.Y, 90.0f, 0.001);  // 10 to the right of facing east
	EXPECT_FLOAT_EQ(trail.Start.Z, 36.0f);
	EXPECT_NEAR(trail.End.X, 768.0f, 0.01);
	EXPECT_NEAR(trail.End.Y, 90.0f, 0.001);
	EXPECT_EQ(trail.Color1, 0x102030);
	EXPECT_EQ(trail.Color2, -1);
	EXPECT_FLOAT_EQ(trail.MaxDiff, 2.5f);
	EXPECT_TRUE(trail.Silent);
}

// A rail into a dry floor splashes there from its shooter, which is put back
// as it was; one into deep water splashes at the surface (without the bullet
// puff class, from the shooter too).
TEST(RailSplash, OnTheFloorOrAtTheWaterSurfaceFromTheShooter)
{
	for (const bool water : {false, true})
	{
		SCOPED_TRACE(water ? "deep water" : "a dry floor");
		FRailScene scene;
		if (water)
			FLevelFixture::SectorAt(640, 128).HeightSector = &FLevelFixture::SectorAt(932, 32);
		// Both shots start 36 up at x 100. The dry one comes down at x 300, still in room A; the
		// other aims at the pool's floor at x 640.
		const double run = water ? 540 : 200;
		scene.Shooter->Pitch = int32_t(std::lround(std::atan2(36.0, run) / (2 * M_PI) * 4294967296.0));
		// Remembered before firing, because the shooter is moved to the splash and its floor and
		// ceiling must come back along with its position.
		const fixed_t floorz = scene.Shooter->FloorZ, ceilingz = scene.Shooter->CeilingZ;
		FRailAttack rail;
		rail.damage = 10;
		P_FireRail(scene.Shooter, rail);
		ASSERT_EQ(SplashCalls.size(), 1u);
		const FSplashCall &splash = SplashCalls[0];
		EXPECT_EQ(splash.Actor, scene.Shooter);
		const double surface = water ? 32 : 0;
		EXPECT_NEAR(splash.Z / 65536.0, surface, 0.05);
		// On the dry floor this is 100 + 200 * 36 / 36 = 300; with water it is 100 + 540 * 4 / 36
		// = 160.
		EXPECT_NEAR(splash.X / 65536.0, 100 + run * (36 - surface) / 36, 1.0);
		EXPECT_EQ(scene.Shooter->X, Units(100));
		EXPECT_EQ(scene.Shooter->Y, Units(100));
		EXPECT_EQ(scene.Shooter->Z, 0);
		EXPECT_EQ(scene.Shooter->FloorZ, floorz);
		EXPECT_EQ(scene.Shooter->CeilingZ, ceilingz);
	}
}
