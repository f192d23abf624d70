// Missiles on a level: the launchers (heights, see sounds, SHADOW scatter,
// the aimed launch of a class of speed 0, a destination at the launch
// point, the players' auto-aim tries, lastMissile), the first step (half or
// an eighth ahead, a ripper, the horizon, a counted monster), the explosion
// (counted explosions, the state chosen, no Death state, the decal's side
// and point, the render styles, the tic trim), plane bounces and seekers.
#include "play/actors/p_missiles.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "actordefs/d_dehacked.h"
#include "actordefs/defaults.h"
#include "console/c_cvars.h"
#include "core/dobject.h"
#include "core/dthinker.h"
#include "core/m_fixed.h"
#include "core/m_random.h"
#include "core/name.h"
#include "game/g_level.h"
#include "game/g_levelflags.h"
#include "maps/p_level.h"
#include "maps/r_defs.h"
#include "play/actors/p_aim.h"
#include "play/actors/p_bullet.h"
#include "play/actors/p_map.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "play/world/p_terrain.h"
#include "render/r_blendstyle.h"
#include "render/r_main.h"
#include "render/r_tables.h"
#include "tests/play/actors/actors_support.h"
#include "tests/play/actors/recorders.h"
#include "tests/play/actors/movement_support.h"
#include "tests/support/levelfixture.h"

EXTERN_CVAR(Bool, cl_missiledecals)
EXTERN_CVAR(Bool, addrocketexplosion)

namespace
{
// Spawn, Death, Death.Extreme, Crash.
FActorState BallStates[] = {
	NativeState("TNT1", 'A', -1, nullptr, nullptr),
	NativeState("TNT1", 'B', 10, nullptr, nullptr),
	NativeState("TNT1", 'C', 10, nullptr, nullptr),
	NativeState("TNT1", 'D', 10, nullptr, nullptr),
};
FActorState &BallDeath = BallStates[1], &BallExtreme = BallStates[2], &BallCrash = BallStates[3];

class AMslBall : public AActor
{
	DECLARE_OBJECT_CLASS(AMslBall, AActor)
};
// The same missile with no state but its spawn state.
class AMslBare : public AActor
{
	DECLARE_OBJECT_CLASS(AMslBare, AActor)
};
}  // namespace

DEFINE_OBJECT_CLASS(AMslBall)
DEFINE_OBJECT_CLASS(AMslBare)

namespace
{
constexpr uint16_t BallSeeSound = 11, BallDeathSound = 12;

void BallDefaults()
{
	SetDefaultInt(DP_Radius, 4 * FRACUNIT);
	SetDefaultInt(DP_Height, 8 * FRACUNIT);
	SetDefaultInt(DP_Speed, 20 * FRACUNIT);
	SetDefaultInt(DP_Damage, 0);
	SetDefaultInt(DP_SpawnState, 0);
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_MISSILE | AActor::MF_NOGRAVITY | AActor::MF_DROPOFF));
}

FActorClassInfo BallInfo = {&AMslBall::StaticClass, BallStates, nullptr, nullptr, 4, GAMEFILTER_Any, 0, -1,
                            nullptr, nullptr, nullptr, BallDefaults};
FActorClassInfo BareInfo = {&AMslBare::StaticClass, BallStates, nullptr, nullptr, 1, GAMEFILTER_Any, 0, -1,
                            nullptr, nullptr, nullptr, BallDefaults};

// A room 1024 x 512 with a ledge-free floor at 0 and the ceiling at 256.
FMapFixture MissileRoom()
{
	std::vector<FMapPolygon> rooms = {TestRoom(0, 0, 1024, 512, 0)};
	rooms[0].Sector.CeilingHeight = 256;
	return {"missile room", rooms, MapFromPolygons(rooms, "WALL")};
}

double ToUnits(fixed_t value)
{
	return double(value) / FRACUNIT;
}

fixed_t Cosine(angle_t angle)
{
	return FineSineTable[(angle >> AngleToFineShift) + FineAngles / 4];
}
fixed_t Sine(angle_t angle)
{
	return FineSineTable[angle >> AngleToFineShift];
}

class Missiles : public testing::Test
{
protected:
	Missiles() : World(MissileRoom())
	{
		// The labels the defaults built give way to the test's; the fixture
		// frees those with the built defaults.
		World.UseClass(BallInfo);
		World.UseClass(BareInfo);
		DestroyStateLabels(BallInfo.StateLabels);
		DestroyStateLabels(BareInfo.StateLabels);
		BallInfo.StateLabels = MakeLabels({{NAME_Spawn, &BallStates[0], {}},
		                                   {NAME_Crash, &BallCrash, {}},
		                                   {NAME_Death, &BallDeath, {{NAME_Extreme, &BallExtreme, {}}}}});
		BareInfo.StateLabels = MakeLabels({{NAME_Spawn, &BallStates[0], {}}});
		FScopedState &state = World.State;
		state.Hold(lastMissile).Hold(AimTarget).Hold(AimPitch).Hold(DehackedMiscValues);
		KeepEveryStreamSeed(state);
		const bool decals = *cl_missiledecals, add = *addrocketexplosion;
		state.OnExit([decals, add] {
			cl_missiledecals = decals;
			addrocketexplosion = add;
		});
		state.OnExit([] { DThinker::ClearAllThinkers(); });
	}

	AActor *Shooter(double x, double y)
	{
		AActor *shooter = World.Spawn<ALevelWalker>(x, y);
		shooter->health = 100;
		return shooter;
	}

	AActor *Ball(double x, double y, fixed_t z = Units(32))
	{
		return World.Spawn<AMslBall>(x, y, z);
	}

	static FObjectClass *BallClass() { return &AMslBall::StaticClass; }
	// A field of the ball's default instance, for the launches that read the
	// class before the missile exists.
	template <typename T>
	static T &BallDefault(T AActor::*field)
	{
		return DefaultFieldToChange(AMslBall::StaticClass, field);
	}

	FMoveLevel World;
};
}  // namespace

// The aimed launch from a point: the flight toward the destination from the
// shooter's feet, over the top when launched that high; huggers on their
// plane; the shooter's foot clip; SHADOW scatter; a destination at the
// launch point; no destination at all.
TEST_F(Missiles, PointLaunches)
{
	struct FCase
	{
		const char *Name;
		std::function<void(AActor *shooter, AActor *destination)> Setup;
		double LaunchZ;
		double MomX, MomY, MomZ;  // 0.01 apart
		double Z;                 // after the first step
		int SpawnMissileDraws;
	} cases[] = {
		{"level", nullptr, 32, 20, 0, 0, 32, 0},
		// 24 above the top, 300 away.
		{"launched above the destination aims at its top", nullptr, 80, 19.936, 0, -1.595, 79.203, 0},
		{"the foot clip lowers the launch",
		 [](AActor *shooter, AActor *) { shooter->footclip = Units(10); }, 32, 20, 0, 0, 22, 0},
		{"a floor hugger flies flat on the floor",
		 [](AActor *, AActor *) { BallDefault(&AActor::flagword3) |= AActor::MF3_FLOORHUGGER; }, FloorSpawnZ, 20, 0, 0,
		 0, 0},
		{"a SHADOW destination scatters the flight",
		 [](AActor *, AActor *destination) {
			 destination->flagword1 |= AActor::MF_SHADOW;
			 // Draws 5 and 65: 2 x -60 fine steps, -5.27 degrees.
			 FRandomStream::FindStream("SpawnMissile")->SetSeed(5u << 20);
		 },
		 32, 19.915, -1.838, 0, 32, 2},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		AActor *shooter = Shooter(100, 256);
		AActor *destination = Shooter(400, 256);
		FRandomStream *stream = FRandomStream::FindStream("SpawnMissile");
		stream->SetSeed(0);
		if (c.Setup)
			c.Setup(shooter, destination);
		const uint32_t seed = stream->GetSeed();
		const fixed_t z = c.LaunchZ == FloorSpawnZ ? FloorSpawnZ : Units(c.LaunchZ);
		AActor *missile = P_SpawnMissilyXYZ(shooter->X, shooter->Y, z, shooter, destination, BallClass());
		ASSERT_NE(missile, nullptr);
		EXPECT_EQ(missile->target, shooter);
		EXPECT_NEAR(ToUnits(missile->MomX), c.MomX, 0.01);
		EXPECT_NEAR(ToUnits(missile->MomY), c.MomY, 0.01);
		EXPECT_NEAR(ToUnits(missile->MomZ), c.MomZ, 0.01);
		EXPECT_NEAR(ToUnits(missile->Z), c.Z, 0.01);
		EXPECT_EQ(missile->Angle, R_VectorAngle(0, 0, missile->MomX, missile->MomY));
		EXPECT_EQ(stream->GetSeed(), StreamSeedAfter(seed, c.SpawnMissileDraws));
		DThinker::ClearAllThinkers();
		BallDefault(&AActor::flagword3) &= ~uint32_t(AActor::MF3_FLOORHUGGER);
	}
}

// A destination at the launch point has no direction: the missile starts
// with no flight (instead of the undefined conversion of NaN). Without a
// destination nothing is made.
TEST_F(Missiles, DegenerateDestinations)
{
	AActor *shooter = Shooter(100, 256);
	AActor *missile = P_SpawnMissilyXYZ(shooter->X, shooter->Y, shooter->Z, shooter, shooter, BallClass());
	ASSERT_NE(missile, nullptr);
	EXPECT_EQ(missile->MomX, 0);
	EXPECT_EQ(missile->MomY, 0);
	EXPECT_EQ(missile->MomZ, 0);

	FThinkerWalker walker(&AMslBall::StaticClass, 128);
	int before = 0;
	while (walker.Next() != nullptr)
		++before;
	EXPECT_EQ(P_FireProjectileAt(shooter, nullptr, BallClass()), nullptr);
	FThinkerWalker after(&AMslBall::StaticClass, 128);
	int count = 0;
	while (after.Next() != nullptr)
		++count;
	EXPECT_EQ(count, before);
}

// The angled launches: along the angle at the class's speed, the climb of
// the aimed one to reach the destination's height, and a class of speed 0
// (which would divide by zero) taking the branch of a destination reached
// at once.
TEST_F(Missiles, AngledLaunches)
{
	AActor *shooter = Shooter(100, 256);
	AActor *destination = Shooter(300, 256);
	destination->Z = Units(100);
	struct FCase
	{
		const char *Name;
		fixed_t Speed;
		bool Aimed;
		double MomX, MomZ;
	} const cases[] = {
		{"along the angle", Units(20), false, 20, 3},
		// Rough distance 200 / 20: 10 tics to climb 100.
		{"aimed", Units(20), true, 20, 10},
		{"aimed at speed 0", 0, true, 0, 0},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		BallDefault(&AActor::speed) = c.Speed;
		AActor *missile = c.Aimed ? P_SpawnAngledMissileAimed(shooter, Units(32), destination, BallClass())
		                          : P_SpawnAngledMissileZ(shooter, Units(32), BallClass(), 0, Units(3));
		ASSERT_NE(missile, nullptr);
		EXPECT_NEAR(ToUnits(missile->MomX), c.MomX, 0.01);
		EXPECT_NEAR(ToUnits(missile->MomY), 0, 0.01);
		EXPECT_NEAR(ToUnits(missile->MomZ), c.MomZ, 0.01);
		EXPECT_EQ(missile->target, shooter);
		missile->Destroy();
	}
}

// See sounds: on the missile's own channel, or the shooter's voice for a
// SPAWNSOUNDSOURCE missile; none for a missile without one.
TEST_F(Missiles, LaunchSounds)
{
	AActor *shooter = Shooter(100, 256);
	AActor *destination = Shooter(400, 256);
	struct FCase
	{
		const char *Name;
		uint16_t Sound;
		bool SoundSource;
		bool NoShooter, SilentSector;
		std::vector<std::string> Log;
	} const cases[] = {
		{"the missile's own", BallSeeSound, false, false, false, {"sound 2 11 attenuation 1"}},
		{"the shooter's voice", BallSeeSound, true, false, false, {"sound 1 11 attenuation 1"}},
		{"none", 0, false, false, false, {}},
		{"no shooter: at the missile's point", BallSeeSound, true, true, false, {"sound at point 1 11 attenuation 1"}},
		{"no shooter in a silent sector", BallSeeSound, true, true, true, {}},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		BallDefault(&AActor::seesound) = c.Sound;
		uint32_t &flags = BallDefault(&AActor::flagword1);
		flags = c.SoundSource ? flags | AActor::MF_SPAWNSOUNDSOURCE : flags & ~uint32_t(AActor::MF_SPAWNSOUNDSOURCE);
		FSector &room = FLevelFixture::SectorAt(100, 256);
		room.MoreFlags = uint16_t(c.SilentSector ? room.MoreFlags | SECF_SilentOrigin
		                                         : room.MoreFlags & ~SECF_SilentOrigin);
		std::vector<std::string> sounds;
		{
			FRecordingScope recording;
			if (c.NoShooter)
				P_SpawnMissilyXYZ(shooter->X, shooter->Y, Units(32), nullptr, destination, BallClass());
			else
				P_FireProjectileAt(shooter, destination, BallClass());
			for (const std::string &line : PlayRecorder.Log)
				if (line.rfind("sound", 0) == 0)
					sounds.push_back(line);
		}
		EXPECT_EQ(sounds, c.Log);
	}
}

// The players' launch aims ahead and, finding nothing, 5.625 degrees either
// side: the first try that finds a target fixes the angle, and the flight
// follows the pitch. lastMissile keeps a missile that exploded on its first
// step until the end-of-tic clean-up.
TEST_F(Missiles, PlayerLaunchAutoAim)
{
	AActor *shooter = Shooter(100, 256);
	shooter->Angle = 0;
	// 600 units out, 5.625 degrees to the right: missed straight ahead.
	const angle_t right = angle_t(0) - AutoAimRetryAngle;
	AActor *target = Shooter(100 + 600 * std::cos(-5.625 * M_PI / 180), 256 + 600 * std::sin(-5.625 * M_PI / 180));
	target->Z = Units(40);
	AActor *found = nullptr;
	AActor *missile = P_SpawnPlayerMissileAngle(shooter, 0, 0, 0, BallClass(), 0, &found);
	ASSERT_NE(missile, nullptr);
	EXPECT_EQ(found, target);
	EXPECT_EQ(missile->Angle, right);
	EXPECT_EQ(lastMissile, missile);
	EXPECT_GT(missile->MomZ, 0) << "climbs toward the raised target";
	const double flight = std::hypot(ToUnits(missile->MomX), ToUnits(missile->MomY));
	EXPECT_NEAR(std::hypot(flight, ToUnits(missile->MomZ)), 20, 0.01);
	// From the middle + 4 for a shooter that is no player's body.
	EXPECT_NEAR(ToUnits(missile->Z) - ToUnits(missile->MomZ) / 2, 28 + 4, 0.01);
	// Nothing anywhere: straight ahead, flat.
	target->Destroy();
	DObject::DestroyPendingObjects();
	missile = P_SpawnPlayerMissileAngle(shooter, 0, 0, 0, BallClass(), ANGLE_90, &found);
	ASSERT_NE(missile, nullptr);
	EXPECT_EQ(found, nullptr);
	EXPECT_EQ(missile->Angle, ANGLE_90);
	EXPECT_EQ(missile->MomZ, 0);

	// Launched at the horizon line beside it: gone on its first step.
	AActor *walled = Shooter(1012, 256);
	FLevelFixture::LineBetween(1024, 0, 1024, 512).Special = 9;
	EXPECT_EQ(P_SpawnPlayerMissileAngle(walled, 0, 0, 0, BallClass(), 0, nullptr), nullptr);
	ASSERT_NE(lastMissile, nullptr);
	EXPECT_NE(lastMissile->ObjectFlags & OF_PendingDestroy, 0u);
	DObject::DestroyPendingObjects();
	EXPECT_EQ(lastMissile, nullptr);
}

// A player's body launches from its shots' height less 4 units (scaled by
// its crouch); a player aiming by free look with at most half a degree of
// auto-aim keeps the first aim, others try the sides.
TEST_F(Missiles, PlayerBodyLaunch)
{
	AMovePawn *body = World.SpawnPlayer(100, 256);
	body->Angle = 0;
	body->attackzoffset = Units(8);
	FPlayer &player = *body->playerrecord;
	AActor *target = Shooter(100 + 600 * std::cos(-5.625 * M_PI / 180), 256 + 600 * std::sin(-5.625 * M_PI / 180));
	const angle_t right = angle_t(0) - AutoAimRetryAngle;
	struct FCase
	{
		const char *Name;
		fixed_t CrouchScale;
		bool FreeLook;
		angle_t AimDistance;
		angle_t Angle;
		double LaunchZ;
	} const cases[] = {
		{"standing", FRACUNIT, false, FreeAimAutoAimLimit, right, 32},
		{"crouched", FRACUNIT / 2, false, FreeAimAutoAimLimit, right, 30},
		{"free look, little auto-aim", FRACUNIT, true, FreeAimAutoAimLimit, 0, 32},
		{"free look, more auto-aim", FRACUNIT, true, FreeAimAutoAimLimit + 1, right, 32},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		player.crouchScale = c.CrouchScale;
		player.playerInfo.AimDistance = c.AimDistance;
		LevelState.Flags &= ~uint32_t(LEVEL_AllowFreelook | LEVEL_NoFreelook);
		LevelState.Flags |= c.FreeLook ? LEVEL_AllowFreelook : LEVEL_NoFreelook;
		AActor *found = nullptr;
		AActor *missile = P_SpawnPlayerMissileAngle(body, 0, 0, 0, BallClass(), 0, &found);
		ASSERT_NE(missile, nullptr);
		EXPECT_EQ(missile->Angle, c.Angle);
		EXPECT_EQ(found, c.Angle == right ? target : nullptr);
		EXPECT_EQ(missile->target, body);
		EXPECT_NEAR(ToUnits(missile->Z) - ToUnits(missile->MomZ) / 2, c.LaunchZ, 0.01);
		missile->Destroy();
	}
}

// The first step: half the flight ahead, an eighth at 100 units a tic and
// more; a ripper blocked by an actor flies on; the horizon swallows the
// missile; a counted monster fired into a wall no longer counts.
TEST_F(Missiles, FirstStep)
{
	struct FCase
	{
		const char *Name;
		double X;  // of the missile, flying east
		fixed_t Speed;
		uint32_t Flags1, Flags2;
		bool Blocker, Horizon;
		bool Survives;
		double StepX;
		FActorState *Exploded;  // the state of a missile that explodes
	} const cases[] = {
		{"half ahead", 100, Units(20), 0, 0, false, false, true, 10, nullptr},
		{"an eighth ahead", 100, Units(120), 0, 0, false, false, true, 15, nullptr},
		{"just below 100: half", 100, Units(99.99), 0, 0, false, false, true, 49.995, nullptr},
		{"blocked by an actor", 100, Units(20), 0, 0, true, false, false, 0, &BallExtreme},
		{"a ripper passes", 100, Units(20), 0, AActor::MF2_RIPPER, true, false, true, 10, nullptr},
		{"into the wall", 1015, Units(20), 0, 0, false, false, false, 0, &BallDeath},
		{"into the horizon", 1015, Units(20), 0, 0, false, true, false, 0, nullptr},
		{"a counted monster", 1015, Units(20), AActor::MF_COUNTKILL, 0, false, false, false, 0, &BallDeath},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FLevelFixture::LineBetween(1024, 0, 1024, 512).Special = c.Horizon ? 9 : 0;
		AActor *missile = Ball(c.X, 256);
		missile->speed = c.Speed;
		missile->MomX = c.Speed;
		missile->flagword1 |= c.Flags1;
		missile->flagword2 |= c.Flags2;
		missile->curstate = &BallStates[0];
		if (c.Blocker)
			Shooter(c.X + 20, 256)->Z = Units(10);
		const int32_t total = LevelState.TotalMonsters;
		EXPECT_EQ(P_FirstMissileStep(missile), c.Survives);
		const bool gone = (missile->ObjectFlags & OF_PendingDestroy) != 0;
		EXPECT_EQ(gone, c.Horizon);
		if (c.Survives)
		{
			EXPECT_NEAR(ToUnits(missile->X), c.X + c.StepX, 0.01);
		}
		if (c.Exploded != nullptr)
		{
			EXPECT_EQ(missile->MomX, 0) << "exploded";
			EXPECT_EQ(missile->curstate, c.Exploded);
		}
		EXPECT_EQ(LevelState.TotalMonsters, total - (c.Flags1 != 0 ? 1 : 0));
		EXPECT_EQ(missile->flagword1 & AActor::MF_COUNTKILL, 0u);
		DThinker::ClearAllThinkers();
	}
}

// The explosion: a counted one waits for its count; the state chosen by
// what was hit; a class without Death stops where it is; the render styles
// of patched explosions; the random tic trim; the death sound.
TEST_F(Missiles, Detonation)
{
	AActor *bleeder = Shooter(300, 100);
	AActor *bloodless = Shooter(300, 200);
	bloodless->flagword1 |= AActor::MF_NOBLOOD;
	AActor *scenery = Shooter(300, 300);
	scenery->flagword1 &= ~uint32_t(AActor::MF_SHOOTABLE);
	struct FCase
	{
		const char *Name;
		AActor *Hit;
		std::function<void(AActor *missile)> Setup;
		FActorState *State;  // null: stays as it was
		uint32_t Style;
		fixed_t Alpha;
		int32_t Tics;
	} const cases[] = {
		{"nothing hit", nullptr, nullptr, &BallDeath, 0, FRACUNIT, 10},
		{"a bleeding actor", bleeder, nullptr, &BallExtreme, 0, FRACUNIT, 10},
		{"a bloodless actor", bloodless, nullptr, &BallCrash, 0, FRACUNIT, 10},
		{"an actor that is not shootable", scenery, nullptr, &BallDeath, 0, FRACUNIT, 10},
		{"the patch's style", nullptr,
		 [](AActor *missile) {
			 missile->flagword5 |= AActor::MF5_DEHEXPLOSION;
			 DehackedMiscValues.ExplosionStyle = 3;
			 DehackedMiscValues.ExplosionAlpha = FRACUNIT / 2;
		 },
		 &BallDeath, RenderStyleTable[3], FRACUNIT / 2, 10},
		{"a style past the table", nullptr,
		 [](AActor *missile) {
			 missile->flagword5 |= AActor::MF5_DEHEXPLOSION;
			 DehackedMiscValues.ExplosionStyle = 12;
		 },
		 &BallDeath, RenderStyleTable[0], DefaultExplosionAlpha, 10},
		{"translucent", nullptr, [](AActor *missile) { missile->flagword5 |= AActor::MF5_DEHEXPLOSION; }, &BallDeath,
		 STYLE_Translucent, DefaultExplosionAlpha, 10},
		{"added", nullptr,
		 [](AActor *missile) {
			 missile->flagword5 |= AActor::MF5_DEHEXPLOSION;
			 addrocketexplosion = true;
		 },
		 &BallDeath, STYLE_Add, FRACUNIT, 10},
		// A draw of 0x7F: 3 off.
		{"trimmed", nullptr,
		 [](AActor *missile) {
			 missile->flagword4 |= AActor::MF4_RANDOMIZE;
			 FRandomStream::FindStream("ExplodeMissile")->SetSeed(0x7Fu << 20);
		 },
		 &BallDeath, 0, FRACUNIT, 7},
		{"counted, not yet", nullptr,
		 [](AActor *missile) {
			 missile->flagword3 |= AActor::MF3_EXPLODEONCOUNT;
			 missile->counter1 = 2;
		 },
		 nullptr, 0, FRACUNIT, -1},
		{"counted, the second time", nullptr,
		 [](AActor *missile) {
			 missile->flagword3 |= AActor::MF3_EXPLODEONCOUNT;
			 missile->counter1 = 2;
			 missile->counter2 = 1;
		 },
		 &BallDeath, 0, FRACUNIT, 10},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		DehackedMiscValues = FDehackedMiscValues{};
		addrocketexplosion = false;
		AActor *missile = Ball(200, 256);
		missile->renderstyle = 0;
		missile->alpha = FRACUNIT;
		missile->MomX = Units(20);
		missile->deathsound = BallDeathSound;
		if (c.Setup)
			c.Setup(missile);
		P_DetonateMissile(missile, nullptr, c.Hit);
		if (c.State == nullptr)
		{
			EXPECT_EQ(missile->MomX, Units(20)) << "untouched";
			EXPECT_EQ(missile->counter2, 1);
			EXPECT_NE(missile->flagword1 & AActor::MF_MISSILE, 0u);
			continue;
		}
		EXPECT_EQ(missile->curstate, c.State);
		EXPECT_EQ(missile->MomX, 0);
		EXPECT_EQ(missile->renderstyle, c.Style);
		EXPECT_EQ(missile->alpha, c.Alpha);
		EXPECT_EQ(missile->statetics, c.Tics);
		EXPECT_EQ(missile->flagword1 & AActor::MF_MISSILE, 0u);
		missile->Destroy();
	}

	// Without a Death state the missile stays in its state, stopped, and
	// is still a missile.
	AActor *bare = World.Spawn<AMslBare>(200, 256, Units(32));
	bare->MomX = bare->MomZ = Units(20);
	P_DetonateMissile(bare, nullptr, nullptr);
	EXPECT_EQ(bare->curstate, &BallStates[0]);
	EXPECT_EQ(bare->MomX, 0);
	EXPECT_EQ(bare->MomZ, 0);
	EXPECT_NE(bare->flagword1 & AActor::MF_MISSILE, 0u);
	EXPECT_EQ(bare->ObjectFlags & OF_PendingDestroy, 0u);
}

// The sounds of an explosion, and the decal on the wall hit: on the side
// facing the missile at the point of the line nearest it, at its height;
// none without the console's leave or the class's decal, none at the horizon.
TEST_F(Missiles, DetonationSoundAndDecal)
{
	FLine &east = FLevelFixture::LineBetween(1024, 0, 1024, 512);
	FLine &south = FLevelFixture::LineBetween(0, 0, 1024, 0);
	const FNameRef scorch("TestScorch");
	struct FCase
	{
		const char *Name;
		FLine *Line;
		double X, Y;
		bool Decals, HasDecal, Horizon, FullVolume;
		double DecalX, DecalY;  // -1: no decal
		std::string Sound;
	} const cases[] = {
		{"the east wall", &east, 1018, 100.5, true, true, false, false, 1024, 100.5, "sound 2 12 attenuation 1"},
		{"past the south wall's end", &south, 1030, 4, true, true, false, true, 1024, 0, "sound 2 12 attenuation 0"},
		{"before its start", &south, -5, 4, true, true, false, false, 0, 0, "sound 2 12 attenuation 1"},
		{"behind the wall: its only side", &east, 1030, 300, true, true, false, false, 1024, 300,
		 "sound 2 12 attenuation 1"},
		{"decals off", &east, 1018, 100, false, true, false, false, -1, -1, "sound 2 12 attenuation 1"},
		{"no decal", &east, 1018, 100, true, false, false, false, -1, -1, "sound 2 12 attenuation 1"},
		{"the horizon", &east, 1018, 100, true, true, true, false, -1, -1, ""},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		c.Line->Special = c.Horizon ? 9 : 0;
		cl_missiledecals = c.Decals;
		AActor *missile = Ball(c.X, c.Y, Units(40));
		missile->deathsound = BallDeathSound;
		missile->decal = c.HasDecal ? reinterpret_cast<DBaseDecal *>(uintptr_t(scorch.GetIndex())) : nullptr;
		if (c.FullVolume)
			missile->flagword3 |= AActor::MF3_FULLVOLDEATH;
		std::vector<std::string> sounds;
		std::vector<FRecordedDecal> decals;
		{
			FRecordingScope recording;
			P_DetonateMissile(missile, c.Line, nullptr);
			for (const std::string &line : PlayRecorder.Log)
				if (line.rfind("sound", 0) == 0)
					sounds.push_back(line);
			decals = PlayRecorder.Decals;
		}
		EXPECT_EQ(sounds, c.Sound.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Sound});
		EXPECT_EQ((missile->ObjectFlags & OF_PendingDestroy) != 0, c.Horizon);
		ASSERT_EQ(decals.size(), c.DecalX < 0 ? 0u : 1u);
		if (decals.empty())
			continue;
		EXPECT_EQ(decals[0].Name, "TestScorch");
		EXPECT_NEAR(ToUnits(decals[0].X), c.DecalX, 0.001);
		EXPECT_NEAR(ToUnits(decals[0].Y), c.DecalY, 0.001);
		EXPECT_EQ(decals[0].Z, Units(40));
		EXPECT_EQ(decals[0].Side, &Level.Sides[uint32_t(c.Line->SideFront)]) << "the room's side";
		missile->Destroy();
	}
}

// Plane bounces: off the floor the vertical flight turns over, scaled by
// the bounce factor; the third of three bounces explodes; a TESKBOUNCE
// missile under gravity stops bouncing once it leaves slower than 3 up; a
// MORVANEBOUNCE missile enters its Death state.
TEST_F(Missiles, PlaneBounces)
{
	FSector &room = FLevelFixture::SectorAt(500, 256);
	AActor *missile = Ball(500, 256, 0);
	missile->flagword2 |= AActor::MF2_TESKBOUNCE;
	missile->flagword1 |= AActor::MF_NOGRAVITY;
	missile->bouncefactor = FRACUNIT / 2;
	missile->bouncecount = 3;
	missile->curstate = &BallStates[0];
	missile->MomX = Units(4);
	missile->MomZ = Units(-8);
	missile->BouncePlane(&room.FloorPlane);
	EXPECT_EQ(missile->MomX, Units(2));
	EXPECT_EQ(missile->MomZ, Units(4));
	EXPECT_EQ(missile->bouncecount, 2);
	missile->BouncePlane(&room.CeilingPlane);
	EXPECT_EQ(missile->MomZ, Units(-2));
	missile->BouncePlane(&room.FloorPlane);
	EXPECT_EQ(missile->curstate, &BallDeath) << "the third bounce explodes";
	EXPECT_EQ(missile->MomX, 0);

	struct FCase
	{
		const char *Name;
		double MomZ;
		uint32_t Gravity;
		bool Bouncing;
	} const cases[] = {
		{"leaves at 3", -6, 0, true},
		{"leaves below 3", -5.98, 0, false},
		{"without gravity bounces on", -2, AActor::MF_NOGRAVITY, true},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		AActor *bouncer = Ball(500, 256, 0);
		bouncer->flagword1 = (bouncer->flagword1 & ~uint32_t(AActor::MF_NOGRAVITY)) | c.Gravity;
		bouncer->flagword2 |= AActor::MF2_TESKBOUNCE;
		bouncer->bouncefactor = FRACUNIT / 2;
		bouncer->bouncecount = -1;
		bouncer->MomZ = Units(c.MomZ);
		bouncer->BouncePlane(&room.FloorPlane);
		EXPECT_EQ((bouncer->flagword2 & AActor::MF2_TESKBOUNCE) == AActor::MF2_TESKBOUNCE, c.Bouncing);
	}

	AActor *morvane = Ball(500, 256, 0);
	morvane->flagword2 |= AActor::MF2_MORVANEBOUNCE;
	morvane->bouncecount = -1;
	morvane->MomY = Units(3);
	morvane->MomZ = Units(-5);
	morvane->BouncePlane(&room.FloorPlane);
	EXPECT_EQ(morvane->MomZ, Units(5)) << "not scaled";
	EXPECT_EQ(morvane->Angle, ANGLE_90);
	EXPECT_EQ(morvane->curstate, &BallDeath);
	EXPECT_EQ(morvane->flagword1 & AActor::MF_INFLOAT, 0u);
}

// A bounce on a liquid floor: an EXPLODEONWATER missile explodes, one that
// cannot bounce on water is gone, one that can bounces; above the floor the
// liquid does not matter.
TEST_F(Missiles, BouncesOnLiquid)
{
	World.State.Hold(Terrains);
	FSector &room = FLevelFixture::SectorAt(500, 256);
	Terrains.Reset(room.FloorTexture);
	FTerrainRecord water;
	water.name = FNameRef("TestWater");
	water.liquid = 1;
	Terrains.TerrainTable.Push(water);
	Terrains.FlatTerrainMap[uint32_t(room.FloorTexture)] = 1;
	struct FCase
	{
		const char *Name;
		fixed_t Z;
		uint32_t Flags3, Flags5;
		bool Gone, Exploded;
	} const cases[] = {
		{"explodes", 0, 0, AActor::MF5_EXPLODEONWATER, false, true},
		{"sinks", 0, 0, 0, true, false},
		{"bounces on water", 0, AActor::MF3_CANBOUNCEWATER, 0, false, false},
		{"above the floor", Units(64), 0, 0, false, false},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		AActor *missile = Ball(500, 256, c.Z);
		missile->flagword2 |= AActor::MF2_TESKBOUNCE;
		missile->flagword3 |= c.Flags3;
		missile->flagword5 |= c.Flags5;
		missile->bouncefactor = FRACUNIT;
		missile->bouncecount = -1;
		missile->curstate = &BallStates[0];
		missile->MomZ = Units(-4);
		missile->BouncePlane(&room.FloorPlane);
		EXPECT_EQ((missile->ObjectFlags & OF_PendingDestroy) != 0, c.Gone);
		EXPECT_EQ(missile->curstate == &BallDeath, c.Exploded);
		if (!c.Gone && !c.Exploded)
		{
			EXPECT_EQ(missile->MomZ, Units(4)) << "bounced";
		}
	}
}

// Which way and how far to turn: the short way round, half a circle
// counting as the increasing way from below.
TEST_F(Missiles, TurnDirection)
{
	AActor *actor = Ball(500, 256);
	AActor *east = Ball(600, 256), *north = Ball(500, 356), *west = Ball(400, 256), *south = Ball(500, 156);
	struct FCase
	{
		const char *Name;
		angle_t Angle;
		AActor *Other;
		bool Increase;
		angle_t Delta;
	} const cases[] = {
		{"east to north", 0, north, true, ANGLE_90},
		{"north to east", ANGLE_90, east, false, ANGLE_90},
		{"half a circle up", 0, west, true, 0x80000000u},
		{"half a circle down", 0x80000000u, east, false, 0x80000000u},
		{"just past half down: round the other way", 0x80000001u, east, true, 0x7FFFFFFEu},
		{"just past half up: round the other way", 0x3FFFFFFFu, south, false, 0x7FFFFFFEu},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		actor->Angle = c.Angle;
		angle_t delta = 0;
		EXPECT_EQ(P_TurnDirectionTo(actor, c.Other, delta), c.Increase);
		EXPECT_EQ(delta, c.Delta);
	}
}

// A seeker turns by the whole difference up to the threshold, else by half
// of it up to the most it may turn, flies on at its speed along the new
// angle and climbs to the target's middle when it is out of its height.
TEST_F(Missiles, Seekers)
{
	AActor *target = Shooter(500, 456);  // straight north
	struct FCase
	{
		const char *Name;
		angle_t Threshold, MaxTurn;
		double TargetZ;
		bool Steers;
		angle_t Angle;
		double MomZ;
	} const cases[] = {
		{"within the threshold", ANGLE_90, ANGLE_45, 0, true, ANGLE_90, 0},
		{"half of it", ANGLE_45, ANGLE_90, 0, true, ANGLE_45, 0},
		{"at most the turn", ANGLE_45, ANGLE_45 / 2, 0, true, ANGLE_45 / 2, 0},
		// Middles 28 and 204 apart by 176, over 200 / 20 = 10 tics.
		{"climbs", ANGLE_90, ANGLE_90, 176, true, ANGLE_90, 17.6},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		target->Z = Units(c.TargetZ);
		AActor *missile = Ball(500, 256, Units(24));
		missile->seektarget = target;
		missile->Angle = 0;
		EXPECT_EQ(P_SteerSeekerMissile(missile, c.Threshold, c.MaxTurn), c.Steers);
		EXPECT_EQ(missile->Angle, c.Angle);
		EXPECT_EQ(missile->MomX, FixedMul(missile->speed, Cosine(c.Angle)));
		EXPECT_EQ(missile->MomY, FixedMul(missile->speed, Sine(c.Angle)));
		EXPECT_NEAR(ToUnits(missile->MomZ), c.MomZ, 0.01);
		missile->Destroy();
	}
	AActor *missile = Ball(500, 256);
	missile->seektarget = target;
	target->flagword1 &= ~uint32_t(AActor::MF_SHOOTABLE);
	EXPECT_FALSE(P_SteerSeekerMissile(missile, ANGLE_90, ANGLE_90));
	EXPECT_EQ(missile->seektarget, nullptr) << "a target no longer shootable is dropped";
	EXPECT_FALSE(P_SteerSeekerMissile(missile, ANGLE_90, ANGLE_90));
}

// Walkers face their movement direction; without one they keep their angle.
TEST_F(Missiles, FaceMovementDirection)
{
	AActor *walker = Shooter(500, 256);
	for (uint8_t direction = 0; direction <= 8; ++direction)
	{
		walker->Angle = 12345;
		walker->movedir = direction;
		walker->FaceMovementDirection();
		EXPECT_EQ(walker->Angle, direction < 8 ? ANGLE_45 * direction : 12345u) << int(direction);
	}
}
