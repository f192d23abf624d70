// The monster attack actions run from parsed definitions on a one-room
// level: the custom missile's aim modes and the real flights they give, its
// owner through chains of missiles, the melee, combo and basic
// attacks with their draws and metadata, and the explosion and thrust reach.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "actordefs/d_actions.h"
#include "actordefs/d_genericactions.h"
#include "actordefs/d_monsterattacks.h"
#include "core/dthinker.h"
#include "core/m_fixed.h"
#include "core/m_random.h"
#include "core/name.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_missiles.h"
#include "play/actors/p_mobj.h"
#include "render/r_main.h"
#include "render/r_tables.h"
#include "sound/s_sound.h"
#include "tests/actordefs/actordefs_support.h"
#include "tests/actordefs/sound_seam.h"
#include "tests/support/levelfixture.h"

enum class ELauncher
{
	FireProjectileAt,
	SpawnMissilyXYZ,
	SpawnAngledMissileZ,
};

namespace
{
// What a launcher was asked, with where the shooter stood at that moment.
struct FLaunchRecord
{
	ELauncher Launcher;
	fixed_t ShooterX, ShooterY, ShooterZ;
	AActor *Destination;
	const FObjectClass *Type;
	fixed_t X, Y, Z;
	angle_t Angle;
};
std::vector<FLaunchRecord> Launches;
// While set, the launchers' calls are recorded on their way to the engine.
bool RecordLaunches = false;

void Record(ELauncher launcher, AActor *shooter, AActor *destination, const FObjectClass *type, fixed_t x,
            fixed_t y, fixed_t z, angle_t angle)
{
	if (RecordLaunches)
		Launches.push_back({launcher, shooter->X, shooter->Y, shooter->Z, destination, type, x, y, z, angle});
}
}  // namespace

// The monster launchers reach the engine's own through these recorders.
extern "C" {
AActor *__real__Z18P_FireProjectileAtP6AActorS0_PK12FObjectClass(AActor *, AActor *, const FObjectClass *);
AActor *__real__Z17P_SpawnMissilyXYZiiiP6AActorS0_PK12FObjectClass(fixed_t, fixed_t, fixed_t, AActor *, AActor *,
                                                                   const FObjectClass *);
AActor *__real__Z21P_SpawnAngledMissileZP6AActoriPK12FObjectClassji(AActor *, fixed_t, const FObjectClass *, angle_t,
                                                                    fixed_t);

AActor *__wrap__Z18P_FireProjectileAtP6AActorS0_PK12FObjectClass(AActor *shooter, AActor *destination,
                                                                 const FObjectClass *type)
{
	Record(ELauncher::FireProjectileAt, shooter, destination, type, 0, 0, 0, 0);
	return __real__Z18P_FireProjectileAtP6AActorS0_PK12FObjectClass(shooter, destination, type);
}

AActor *__wrap__Z17P_SpawnMissilyXYZiiiP6AActorS0_PK12FObjectClass(fixed_t x, fixed_t y, fixed_t z, AActor *shooter,
                                                                   AActor *destination, const FObjectClass *type)
{
	Record(ELauncher::SpawnMissilyXYZ, shooter, destination, type, x, y, z, 0);
	return __real__Z17P_SpawnMissilyXYZiiiP6AActorS0_PK12FObjectClass(x, y, z, shooter, destination, type);
}

AActor *__wrap__Z21P_SpawnAngledMissileZP6AActoriPK12FObjectClassji(AActor *shooter, fixed_t z,
                                                                    const FObjectClass *type, angle_t angle,
                                                                    fixed_t momZ)
{
	Record(ELauncher::SpawnAngledMissileZ, shooter, nullptr, type, 0, 0, z, angle);
	return __real__Z21P_SpawnAngledMissileZP6AActoriPK12FObjectClassji(shooter, z, type, angle, momZ);
}
}

namespace
{
double ToUnits(fixed_t value)
{
	return double(value) / FRACUNIT;
}

constexpr const char *Projectiles = "ACTOR AtkBall\n{\n Radius 4\n Height 4\n Speed 20\n +MISSILE\n +NOBLOCKMAP\n"
                                    " +NOGRAVITY\n States\n {\n Spawn:\n  TNT1 A -1\n  Stop\n }\n}\n"
                                    "ACTOR AtkSeeker : AtkBall { +SEEKERMISSILE }\n"
                                    "ACTOR AtkSpectral : AtkBall { +SPECTRAL }\n";

class MonsterAttackAction : public testing::Test
{
protected:
	MonsterAttackAction() : World(ActionRoomMap())
	{
		PrepareActorInfoOnce();
		FScopedState &state = World.State;
		state.Hold(CurrentActionState).Hold(ActionCallWords).Hold(Launches);
		state.Hold(RecordLaunches, true);
		state.Keep(LastHitDamageType);
		const uint32_t meleeSeed = CustomMeleeRandom.GetSeed();
		state.OnExit([meleeSeed] { CustomMeleeRandom.SetSeed(meleeSeed); });
		state.OnExit([] { DThinker::ClearAllThinkers(); });
	}

	void SetUp() override { ASSERT_EQ(ParseDefinitions(PackageActions(), "actors/actions.txt"), ""); }

	// Parses the projectiles and ACTOR name with the body's properties and
	// one state per call after its Spawn and See states; the calls' states.
	const FActorState *Define(const char *name, const std::string &body, const std::vector<std::string> &calls)
	{
		std::string text = std::string(Projectiles) + "ACTOR " + name + "\n{\n Radius 16\n Height 56\n" + body +
		                   " States\n {\n Spawn:\n  TNT1 A -1\n  Stop\n See:\n  TNT1 B -1\n  Stop\n Calls:\n";
		for (const std::string &call : calls)
			text += "  TNT1 A 1 " + call + "\n";
		text += "  Stop\n }\n}\n";
		EXPECT_EQ(ParseDefinitions(text, "DECORATE"), "");
		FObjectClass *type = ClassNamed(name);
		if (type == nullptr)
			return nullptr;
		return type->ActorInfo->FindState(FNameRef("Calls").GetIndex());
	}

	AActor *SpawnNamed(const char *name, double x, double y)
	{
		FObjectClass *type = ClassNamed(name);
		EXPECT_NE(type, nullptr) << name;
		return type != nullptr ? World.Spawn(*type, x, y) : nullptr;
	}

	// The newest live actor of the class: a launch's missile.
	static AActor *Newest(const char *name)
	{
		constexpr int EveryStat = 128;
		FThinkerWalker walker(&AActor::StaticClass, EveryStat);
		AActor *newest = nullptr;
		while (DThinker *thinker = walker.Next())
		{
			auto *actor = static_cast<AActor *>(thinker);
			if (actor->FetchClass() == ClassNamed(name) && (actor->ObjectFlags & OF_PendingDestroy) == 0)
				newest = actor;
		}
		return newest;
	}

	AActor *Monster(double x, double y)
	{
		AActor *monster = World.Spawn<ALevelWalker>(x, y);
		monster->health = 1000;
		return monster;
	}

	static void Run(const FActorState &state, AActor *actor)
	{
		CurrentActionState = const_cast<FActorState *>(&state);
		state.Action(actor);
		CurrentActionState = nullptr;
	}

	FDefinitionsScope Definitions;
	FLevelFixture World;
};
}  // namespace

// Mode 0 moves the shooter to the side offset and the height for the
// launcher and back; mode 1 launches from that point; mode 2 along the
// facing at the pitch, with or without a target. The angle then turns the
// missile's horizontal flight without changing its speed.
TEST_F(MonsterAttackAction, CustomMissileModes)
{
	const FActorState *calls = Define("Gunner", "", {
		"A_CustomMissile(\"AtkBall\", 40, 10)",
		"A_CustomMissile(\"AtkBall\", 40, 10, 0, 1)",
		"A_CustomMissile(\"AtkBall\", 40, 0, 0, 2)",
		"A_CustomMissile(\"AtkBall\", 40, 0, 0, 2, 30)",
		"A_CustomMissile(\"AtkBall\", 40, 10, 90, 1)",
		"A_CustomMissile(\"AtkSpectral\", 40, 10)",
		"A_CustomMissile(\"NoSuchMissileClass\", 40)",
		"A_CustomMissile(\"AtkBall\", 40, 10, -90, 1)",
		"A_CustomMissile(\"AtkBall\", 1e12, 10, 0, 1)",
	});
	ASSERT_NE(calls, nullptr);
	struct FCase
	{
		const char *Name;
		int Call;
		bool HasTarget;
		ELauncher Launcher;
		double ShooterY, ShooterZ;  // where the shooter stood for the launcher
		double PointY, PointZ;      // the launch point mode 1 and 2 give
		double MomX, MomY, MomZ;    // the missile's flight after
		int32_t Health;
	} cases[] = {
		// The flight leaves from the shooter's feet: 8 above the target's, 300 away.
		{"mode 0 from the offset point", 0, true, ELauncher::FireProjectileAt, 90, 8, 0, 0, 20, 0, -0.53, 1000},
		// Made at the offset point, aimed from the shooter, 10 to the side.
		{"mode 1 from the spawn point", 1, true, ELauncher::SpawnMissilyXYZ, 100, 0, 90, 40, 20, -0.67, 0, 1000},
		{"mode 2 needs no target", 2, false, ELauncher::SpawnAngledMissileZ, 100, 0, 0, 40, 20, 0, 0, 1000},
		{"mode 2 at a pitch", 3, true, ELauncher::SpawnAngledMissileZ, 100, 0, 0, 40, 17.32, 0, 10, 1000},
		{"turned a quarter", 4, true, ELauncher::SpawnMissilyXYZ, 100, 0, 90, 40, 0.67, 20, 0, 1000},
		{"spectral", 5, true, ELauncher::FireProjectileAt, 90, 8, 0, 0, 20, 0, -0.53, -2},
		// Angles wrap round the circle; heights saturate.
		{"turned back a quarter", 7, true, ELauncher::SpawnMissilyXYZ, 100, 0, 90, 40, -0.67, -20, 0, 1000},
		// Made under the ceiling (124) and aimed from there at the target's
		// top (56).
		{"a height past the map", 8, true, ELauncher::SpawnMissilyXYZ, 100, 0, 90, 32767.99, 19.49, -0.66, -4.42,
		 1000},
	};
	AActor *shooter = SpawnNamed("Gunner", 100, 100);
	// In line with the offset point, 10 units to the right of the shooter.
	AActor *monster = Monster(400, 90);
	ASSERT_NE(shooter, nullptr);
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		Launches.clear();
		shooter->target = c.HasTarget ? monster : nullptr;
		shooter->Angle = 0;
		Run(calls[c.Call], shooter);
		ASSERT_EQ(Launches.size(), 1u);
		const FLaunchRecord &launch = Launches[0];
		EXPECT_EQ(launch.Launcher, c.Launcher);
		EXPECT_NEAR(ToUnits(launch.ShooterX), 100, 0.1);
		EXPECT_NEAR(ToUnits(launch.ShooterY), c.ShooterY, 0.1);
		EXPECT_NEAR(ToUnits(launch.ShooterZ), c.ShooterZ, 0.1);
		EXPECT_EQ(launch.Destination, c.Launcher == ELauncher::SpawnAngledMissileZ ? nullptr : monster);
		if (c.Launcher == ELauncher::SpawnMissilyXYZ)
		{
			EXPECT_NEAR(ToUnits(launch.X), 100, 0.1);
			EXPECT_NEAR(ToUnits(launch.Y), c.PointY, 0.1);
		}
		if (c.Launcher != ELauncher::FireProjectileAt)
		{
			EXPECT_NEAR(ToUnits(launch.Z), c.PointZ, 0.1);
		}
		EXPECT_EQ(shooter->X, Units(100)) << "put back";
		EXPECT_EQ(shooter->Y, Units(100));
		EXPECT_EQ(shooter->Z, 0);
		AActor *missile = Newest(launch.Type->TypeName.GetText());
		ASSERT_NE(missile, nullptr);
		EXPECT_NEAR(ToUnits(missile->MomX), c.MomX, 0.05);
		EXPECT_NEAR(ToUnits(missile->MomY), c.MomY, 0.05);
		EXPECT_NEAR(ToUnits(missile->MomZ), c.MomZ, 0.05);
		EXPECT_EQ(missile->health, c.Health);
		missile->Destroy();
	}

	Launches.clear();
	Run(calls[6], shooter);
	EXPECT_TRUE(Launches.empty()) << "an unknown class";
}

// Without a target the aimed modes fire nothing; flag 8 sends the shooter to
// its See state instead.
TEST_F(MonsterAttackAction, CustomMissileWithoutATarget)
{
	const FActorState *calls = Define("Gunner", "", {
		"A_CustomMissile(\"AtkBall\", 40, 0, 0, 0)",
		"A_CustomMissile(\"AtkBall\", 40, 0, 0, 8)",
		"A_CustomMissile(\"AtkBall\", 40, 0, 0, 9)",
	});
	ASSERT_NE(calls, nullptr);
	AActor *shooter = SpawnNamed("Gunner", 100, 100);
	ASSERT_NE(shooter, nullptr);
	const FActorState *spawn = shooter->curstate;
	for (int call = 0; call < 3; ++call)
	{
		SCOPED_TRACE(call);
		shooter->curstate = const_cast<FActorState *>(spawn);
		Run(calls[call], shooter);
		EXPECT_TRUE(Launches.empty());
		EXPECT_EQ(shooter->curstate, call == 0 ? spawn : shooter->seelabelstate);
	}
}

// A missile fired by a missile belongs to whoever fired the first one, found
// through the target links: with flag 4 also through missiles that have
// exploded since, and never more than a bounded number of links (a cycle
// gives the shooter's own target). A seeker takes what its shooter seeks,
// or from a monster the monster's target.
TEST_F(MonsterAttackAction, CustomMissileOwnerAndSeeker)
{
	const FActorState *calls = Define("Gunner", "", {
		"A_CustomMissile(\"AtkSeeker\", 32, 0, 0, 1)",
		"A_CustomMissile(\"AtkSeeker\", 32, 0, 0, 5)",
	});
	ASSERT_NE(calls, nullptr);
	ASSERT_EQ(ParseDefinitions("ACTOR GunBall : Gunner { +MISSILE }\n", "DECORATE"), "");
	AActor *monster = Monster(400, 100);
	AActor *sought = Monster(400, 200);
	AActor *live = SpawnNamed("AtkBall", 200, 200);
	AActor *dead = SpawnNamed("AtkBall", 200, 150);
	dead->flagword1 &= ~uint32_t(AActor::MF_MISSILE);
	AActor *gunner = SpawnNamed("Gunner", 100, 100);
	AActor *ball = SpawnNamed("GunBall", 100, 150);
	AActor *deadBall = SpawnNamed("GunBall", 100, 200);
	deadBall->flagword1 &= ~uint32_t(AActor::MF_MISSILE);
	struct FCase
	{
		const char *Name;
		AActor *Shooter;
		AActor *ShooterTarget;
		AActor *LinkTarget;  // the target of the missile between, when used
		int Call;
		AActor *Owner;
		AActor *Seeking;
	} cases[] = {
		{"a monster's own", gunner, monster, nullptr, 0, gunner, monster},
		{"a live missile's shooter", ball, monster, nullptr, 0, monster, sought},
		{"stopped by an exploded one", ball, dead, monster, 0, dead, sought},
		{"through an exploded one", ball, dead, monster, 1, monster, sought},
		{"through a live one", ball, live, monster, 0, monster, sought},
		{"an exploded shooter untracked", deadBall, monster, nullptr, 0, deadBall, monster},
		{"an exploded shooter tracked", deadBall, monster, nullptr, 1, monster, sought},
		{"a cycle", ball, live, ball, 0, live, sought},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		Launches.clear();
		c.Shooter->target = c.ShooterTarget;
		c.Shooter->seektarget = sought;
		live->target = dead->target = c.LinkTarget;
		Run(calls[c.Call], c.Shooter);
		ASSERT_EQ(Launches.size(), 1u);
		AActor *missile = Newest("AtkSeeker");
		ASSERT_NE(missile, nullptr);
		EXPECT_EQ(missile->target, c.Owner);
		EXPECT_EQ(missile->seektarget, c.Seeking);
		missile->Destroy();
	}
}

// The melee blows and the melee-or-missile attacks, near the target and
// far from it: the damage dealt, the draws of "CustomMelee", whether a
// missile left and from what height, and the damage type.
TEST_F(MonsterAttackAction, MeleeAndComboAttacks)
{
	const FActorState *calls = Define("Brawler", " MeleeDamage 4\n MissileType \"AtkBall\"\n MissileHeight 40\n", {
		"A_CustomMeleeAttack(7)",
		"A_CustomMeleeAttack(7, \"\", \"\", \"Fire\", 0)",
		"A_CustomComboAttack(\"AtkBall\", 40, 9)",
		"A_BasicAttack(3, \"\", \"AtkBall\", 48)",
		"A_ComboAttack(3, \"\", \"\", 48)",
		"A_MeleeAttack",
		"A_MissileAttack",
		"A_CustomComboAttack(\"AtkSeeker\", 32, 9)",
	});
	ASSERT_NE(calls, nullptr);
	ASSERT_EQ(ParseDefinitions("ACTOR Bystander : Brawler { MeleeDamage 0 }\n", "DECORATE"), "");
	enum EDamage : int32_t
	{
		Roll3 = -1,  // 3 x (1 + (draw & 7))
		Roll4 = -2,
	};
	struct FCase
	{
		const char *Name;
		const char *Shooter;
		int Call;
		bool Near;
		int32_t Damage;
		int Draws;
		double LaunchZ;  // -1: no missile
		EPredefinedName DamageType;
	} cases[] = {
		{"custom melee", "Brawler", 0, true, 7, 0, -1, NAME_Melee},
		{"custom melee misses", "Brawler", 0, false, 0, 0, -1, NAME_None},
		{"custom melee of a type", "Brawler", 1, true, 7, 0, -1, NAME_Fire},
		{"combo strikes", "Brawler", 2, true, 9, 0, -1, NAME_Melee},
		{"combo fires", "Brawler", 2, false, 0, 0, 8, NAME_None},
		{"basic strikes", "Brawler", 3, true, Roll3, 1, -1, NAME_Melee},
		{"basic fires", "Brawler", 3, false, 0, 0, 16, NAME_None},
		{"basic without a missile class", "Brawler", 4, false, 0, 0, -1, NAME_None},
		{"melee from the metadata", "Brawler", 5, true, Roll4, 1, -1, NAME_Melee},
		{"melee never fires", "Brawler", 5, false, 0, 0, -1, NAME_None},
		{"melee damage 0 does nothing", "Bystander", 5, true, 0, 0, -1, NAME_None},
		{"missile only, even near", "Brawler", 6, true, 0, 0, 8, NAME_None},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		AActor *shooter = SpawnNamed(c.Shooter, 100, 100);
		AActor *monster = Monster(c.Near ? 150 : 400, 100);
		ASSERT_NE(shooter, nullptr);
		shooter->target = monster;
		shooter->Angle = ANGLE_90;
		Launches.clear();
		LastHitDamageType = FNameRef();
		constexpr uint32_t Seed = 0x12345678;
		CustomMeleeRandom.SetSeed(Seed);
		FRandomStream expected;
		expected.SetSeed(Seed);
		const int32_t factor = 1 + (expected.NextByte() & 7);
		Run(calls[c.Call], shooter);
		EXPECT_EQ(shooter->Angle, 0u) << "faces the target";
		const int32_t damage = c.Damage == Roll3 ? 3 * factor : c.Damage == Roll4 ? 4 * factor : c.Damage;
		EXPECT_EQ(1000 - monster->health, damage);
		EXPECT_EQ(CustomMeleeRandom.GetSeed(), SeedAfterDraws(Seed, c.Draws));
		EXPECT_EQ(LastHitDamageType, FNameRef(c.DamageType));
		ASSERT_EQ(Launches.size(), c.LaunchZ < 0 ? 0u : 1u);
		if (!Launches.empty())
		{
			EXPECT_EQ(Launches[0].Launcher, ELauncher::FireProjectileAt);
			EXPECT_EQ(Launches[0].Destination, monster);
			EXPECT_NEAR(ToUnits(Launches[0].ShooterZ), c.LaunchZ, 0.01);
		}
		EXPECT_EQ(shooter->Z, 0) << "lowered again";
		shooter->Destroy();
		monster->Destroy();
	}

	// A combo seeker takes the monster's target.
	AActor *shooter = SpawnNamed("Brawler", 100, 100);
	AActor *monster = Monster(400, 100);
	shooter->target = monster;
	Launches.clear();
	Run(calls[7], shooter);
	ASSERT_EQ(Launches.size(), 1u);
	ASSERT_NE(Newest("AtkSeeker"), nullptr);
	EXPECT_EQ(Newest("AtkSeeker")->seektarget, monster);
}

// A blow whose damage times its factor passes 32 bits is the most damage
// there is, not a wrapped (negative, healing) amount.
TEST_F(MonsterAttackAction, MeleeDamageFactorSaturates)
{
	const FActorState *calls = Define("Brawler", "", {"A_BasicAttack(2000000000, \"\", \"\", 32)"});
	ASSERT_NE(calls, nullptr);
	AActor *shooter = SpawnNamed("Brawler", 100, 100);
	AActor *monster = Monster(150, 100);
	shooter->target = monster;
	// A seed whose first draw makes the factor at least 2.
	uint32_t seed = 1;
	for (;; ++seed)
	{
		FRandomStream probe;
		probe.SetSeed(seed);
		if ((probe.NextByte() & 7) != 0)
			break;
	}
	CustomMeleeRandom.SetSeed(seed);
	Run(calls[0], shooter);
	EXPECT_LE(monster->health, 0);
}

// Damage and reach of the explosions from their arguments, their defaults
// and the class's metadata; the thrust without damage.
TEST_F(MonsterAttackAction, ExplosionsAndThrust)
{
	const FActorState *calls = Define("Bomb", "", {
		"A_Explode(100, 100)",
		"A_Explode(100, 100, 0)",
		"A_Explode(100, 0)",
		"A_ExplodeParms(100, 0)",
		"A_Explode(100, 50)",
		"A_Explode(0, 80)",
		"A_Explode",
		"A_RadiusThrust(100, 100)",
		"A_RadiusThrust(100, 100, 0)",
		"A_RadiusThrust",
	});
	ASSERT_NE(calls, nullptr);
	ASSERT_EQ(ParseDefinitions("ACTOR SmallBomb : Bomb { ExplosionDamage 100\n ExplosionRadius 50\n DontHurtShooter }\n"
	                           "ACTOR WideBomb : Bomb { ExplosionDamage 100 }\n",
	                           "DECORATE"),
	          "");
	struct FCase
	{
		const char *Name;
		const char *Bomb;
		int Call;
		bool VictimHurt, SourceHurt;
		bool VictimPushed, SourcePushed;
	} cases[] = {
		{"damage and distance", "Bomb", 0, true, true, true, true},
		{"the source spared", "Bomb", 1, true, false, true, false},
		{"distance 0 is the damage", "Bomb", 2, true, true, true, true},
		{"the same by the other name", "Bomb", 3, true, true, true, true},
		{"out of reach", "Bomb", 4, false, true, false, true},
		{"damage 0 is 128", "Bomb", 5, true, true, true, true},
		{"the class's own default", "Bomb", 6, true, true, true, true},
		{"the metadata", "SmallBomb", 6, false, false, false, false},
		{"the radius from the damage", "WideBomb", 6, true, true, true, true},
		{"thrust", "Bomb", 7, false, false, true, true},
		{"thrust sparing the source", "Bomb", 8, false, false, true, false},
		{"thrust without arguments", "Bomb", 9, false, false, true, true},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		AActor *bomb = SpawnNamed(c.Bomb, 200, 128);
		AActor *victim = Monster(130, 128);
		AActor *source = Monster(235, 128);
		ASSERT_NE(bomb, nullptr);
		bomb->target = source;
		Run(calls[c.Call], bomb);
		EXPECT_EQ(victim->health < 1000, c.VictimHurt);
		EXPECT_EQ(source->health < 1000, c.SourceHurt);
		EXPECT_EQ(victim->MomX < 0, c.VictimPushed);
		EXPECT_EQ(source->MomX > 0, c.SourcePushed);
		for (AActor *actor : {bomb, victim, source})
			actor->Destroy();
	}
}

// The draws of the bullets and the rail and where the shooter ends up
// facing: five numbers per custom bullet (two signed spreads and the damage
// byte), three per plain bullet, none without bullets or a target; the aim
// facing keeps the angle; the aimed railgun leads its moving target, with
// one signed spread more at a SHADOW target.
TEST_F(MonsterAttackAction, BulletAndRailDraws)
{
	const FActorState *calls = Define("Shooter", " Damage 2\n", {
		"A_CustomBulletAttack(5, 5, 3, 10)",
		"A_CustomBulletAttack(5, 5, 0, 10)",
		"A_CustomBulletAttack(5, 5, -4, 10)",
		"A_CustomBulletAttack(5, 5, 5000, 10)",
		"A_CustomBulletAttack(5, 5, 3, 10, \"\", 0, 1)",
		"A_BulletAttack",
		"A_CustomRailgun(10)",
		"A_CustomRailgun(10, 0, \"#ff0000\", \"#0000ff\", 0, 1)",
	});
	ASSERT_NE(calls, nullptr);
	enum EFacing
	{
		Kept,
		Faced,
		Led,
	};
	struct FCase
	{
		const char *Name;
		int Call;
		bool HasTarget;
		bool Shadow;
		int BulletDraws, RailDraws;
		EFacing Facing;
		int AttackSounds;  // -1: not looked at (the rail's own sounds)
	} cases[] = {
		{"three custom bullets", 0, true, false, 15, 0, Faced, 1},
		{"no bullets", 1, true, false, 0, 0, Faced, 1},
		{"fewer than none", 2, true, false, 0, 0, Faced, 1},
		{"at most 1024", 3, true, false, 5 * MaxBulletsPerAttack, 0, Faced, 1},
		{"aim facing keeps the angle", 4, true, false, 15, 0, Kept, 1},
		{"aim facing needs no target", 4, false, false, 15, 0, Kept, 1},
		{"no target", 0, false, false, 0, 0, Kept, 0},
		{"plain bullets by the damage", 5, true, false, 6, 0, Faced, 1},
		{"plain bullets need a target", 5, false, false, 0, 0, Kept, 0},
		{"a rail along the facing", 6, true, false, 0, 0, Kept, -1},
		{"an aimed rail leads", 7, true, false, 0, 0, Led, -1},
		{"an aimed rail at a shadow", 7, true, true, 0, 2, Kept, -1},
		{"an aimed rail needs a target", 7, false, false, 0, 0, Kept, -1},
	};
	constexpr int AttackSound = 77;
	const uint32_t bulletSeed = CustomBulletRandom.GetSeed(), railSeed = CustomRailgunRandom.GetSeed();
	World.State.OnExit([bulletSeed, railSeed] {
		CustomBulletRandom.SetSeed(bulletSeed);
		CustomRailgunRandom.SetSeed(railSeed);
	});
	// Out of the way of the shots, which must not change the target.
	AActor *shooter = SpawnNamed("Shooter", 100, 100);
	AActor *monster = Monster(400, 160);
	ASSERT_NE(shooter, nullptr);
	shooter->attacksound = AttackSound;
	World.State.Hold(SoundCalls).Hold(LoopingSounds).Hold(RecordSoundCalls, true);
	const angle_t toMonster = R_VectorAngle(shooter->X, shooter->Y, monster->X, monster->Y);
	const angle_t toLead = R_VectorAngle(shooter->X, shooter->Y, monster->X, monster->Y - 3 * Units(10));
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		constexpr uint32_t Seed = 0x2468ACE;
		CustomBulletRandom.SetSeed(Seed);
		CustomRailgunRandom.SetSeed(Seed);
		shooter->target = c.HasTarget ? monster : nullptr;
		shooter->Angle = ANGLE_180;
		monster->MomY = Units(10);
		monster->flagword1 = (monster->flagword1 & ~uint32_t(AActor::MF_SHADOW)) | (c.Shadow ? uint32_t(AActor::MF_SHADOW) : 0u);
		SoundCalls.clear();
		Run(calls[c.Call], shooter);
		if (c.AttackSounds >= 0)
		{
			const std::vector<FSoundCall> attack = {{"play", shooter, 1, AttackSound, ATTN_NORM}};
			EXPECT_EQ(SoundCalls, c.AttackSounds == 1 ? attack : std::vector<FSoundCall>{});
		}
		EXPECT_EQ(CustomBulletRandom.GetSeed(), SeedAfterDraws(Seed, c.BulletDraws));
		EXPECT_EQ(CustomRailgunRandom.GetSeed(), SeedAfterDraws(Seed, c.RailDraws));
		if (c.Facing != Kept || !c.Shadow)
		{
			const angle_t expected = c.Facing == Kept ? ANGLE_180 : c.Facing == Faced ? toMonster : toLead;
			EXPECT_EQ(shooter->Angle, expected);
		}
	}
}

// A railgun shooter that hides shows itself as it fires, and an ambushing
// one stops waiting.
TEST_F(MonsterAttackAction, RailgunRevealsItsShooter)
{
	const FActorState *calls = Define("Shooter", " +STEALTH\n +AMBUSH\n", {"A_CustomRailgun(10)"});
	ASSERT_NE(calls, nullptr);
	AActor *shooter = SpawnNamed("Shooter", 100, 100);
	ASSERT_NE(shooter, nullptr);
	shooter->fadedir = 0;
	Run(calls[0], shooter);
	EXPECT_EQ(shooter->fadedir, 1);
	EXPECT_EQ(shooter->flagword1 & AActor::MF_AMBUSH, 0u);
}

// Real hits on a monster straight ahead: the custom bullets' damage is the
// damage times each bullet's factor, a factor that would pass 32 bits kills
// instead of healing, and the rail deals its damage once.
TEST_F(MonsterAttackAction, BulletAndRailHits)
{
	const FActorState *calls = Define("Shooter", "", {
		"A_CustomBulletAttack(0, 0, 3, 10)",
		"A_CustomBulletAttack(0, 0, 1, 2000000000)",
		"A_CustomRailgun(25)",
	});
	ASSERT_NE(calls, nullptr);
	const uint32_t bulletSeed = CustomBulletRandom.GetSeed();
	World.State.OnExit([bulletSeed] { CustomBulletRandom.SetSeed(bulletSeed); });
	constexpr uint32_t Seed = 0x13579B;
	FRandomStream expected;
	expected.SetSeed(Seed);
	int32_t total = 0;
	for (int bullet = 0; bullet < 3; ++bullet)
	{
		expected.SignedSpread();
		expected.SignedSpread();
		total += 10 * (expected.NextByte() % 3 + 1);
	}
	// A seed whose first bullet's factor is at least 2.
	uint32_t bigSeed = 1;
	for (;; ++bigSeed)
	{
		FRandomStream probe;
		probe.SetSeed(bigSeed);
		probe.SignedSpread();
		probe.SignedSpread();
		if (probe.NextByte() % 3 != 0)
			break;
	}
	struct FCase
	{
		const char *Name;
		int Call;
		uint32_t Seed;
		int32_t Damage;  // -1: killed
	} cases[] = {
		{"three bullets", 0, Seed, total},
		{"a saturated factor", 1, bigSeed, -1},
		{"a rail", 2, Seed, 25},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		AActor *shooter = SpawnNamed("Shooter", 100, 100);
		AActor *monster = Monster(300, 100);
		ASSERT_NE(shooter, nullptr);
		shooter->target = monster;
		CustomBulletRandom.SetSeed(c.Seed);
		Run(calls[c.Call], shooter);
		if (c.Damage < 0)
		{
			EXPECT_LE(monster->health, 0);
		}
		else
		{
			EXPECT_EQ(1000 - monster->health, c.Damage);
		}
		shooter->Destroy();
		monster->Destroy();
	}
}

// The blows' sounds on the weapon channel: the hit sound when the target is
// in reach, the miss sound (melee only) when it is not.
TEST_F(MonsterAttackAction, MeleeSounds)
{
	const FActorState *calls = Define("Brawler", "", {
		"A_CustomMeleeAttack(7, \"hit\", \"miss\")",
		"A_CustomComboAttack(\"\", 32, 7, \"hit\")",
		"A_BasicAttack(3, \"hit\", \"\", 32)",
	});
	ASSERT_NE(calls, nullptr);
	constexpr int32_t Hit = 31, Miss = 32;
	// The sound words hold the ids a sound table would give.
	TArray<int32_t> &words = ActionCallWords.ActionArgumentWords;
	const auto word = [&](int call, int n) -> int32_t & { return words[unsigned(calls[call].ParameterIndex - 1 + n)]; };
	word(0, 1) = Hit;
	word(0, 2) = Miss;
	word(1, 3) = Hit;
	word(2, 1) = Hit;
	World.State.Hold(SoundCalls).Hold(LoopingSounds).Hold(RecordSoundCalls, true);
	struct FCase
	{
		const char *Name;
		int Call;
		bool Near;
		int32_t Sound;  // 0: none
	} cases[] = {
		{"melee hit", 0, true, Hit},
		{"melee miss", 0, false, Miss},
		{"combo hit", 1, true, Hit},
		{"combo out of reach", 1, false, 0},
		{"basic hit", 2, true, Hit},
		{"basic out of reach", 2, false, 0},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		AActor *shooter = SpawnNamed("Brawler", 100, 100);
		AActor *monster = Monster(c.Near ? 150 : 400, 100);
		shooter->target = monster;
		SoundCalls.clear();
		Run(calls[c.Call], shooter);
		const std::vector<FSoundCall> expected = {{"play", shooter, 1, c.Sound, ATTN_NORM}};
		EXPECT_EQ(SoundCalls, c.Sound != 0 ? expected : std::vector<FSoundCall>{});
		shooter->Destroy();
		monster->Destroy();
	}
}
