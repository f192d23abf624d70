// The first game's monster attacks on the package's own monsters: every
// class and sound the actions name is there, and on the long hall of the
// second map each monster, woken in front of the standing player, hurts it
// through its own states within a few seconds, a zombie shoots the player
// dead, and a burnt-out barrel goes.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/dthinker.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "games/tesk/a_teskmonsterattacks.h"
#include "play/actors/actor.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_playerpawn.h"
#include "render/r_tables.h"
#include "sound/s_soundtable.h"
#include "tests/package/package_world.h"

namespace
{
// Every class the monster attacks fire or leave behind by name.
const char *const NamedClasses[] = {"TeskImpBall", "CacodemonBall", "BaronBall", "ArachnotronPlasma", "Rocket",
                                    "BulletPuff"};
// Every sound they play by name.
const char *const NamedSounds[] = {"grunt/attack", "shotguy/attack", "imp/melee",  "baron/melee",
                                   "baby/walk",    "spider/walk",    "cyber/hoof"};

int CountOfClass(const char *name)
{
	const FObjectClass *type = TESK_ActorClassNamed(name);
	int count = 0;
	FThinkerWalker walker(&AActor::StaticClass, MAX_STATNUM + 1);
	while (DThinker *thinker = walker.Next())
	{
		if (static_cast<AActor *>(thinker)->FetchClass() == type)
			++count;
	}
	return count;
}
}  // namespace

TEST(TeskMonsterPackage, EveryClassAndSoundTheAttacksNameExists)
{
	FPackageWorld world("MAP02");
	for (const char *name : NamedClasses)
	{
		EXPECT_NE(TESK_ActorClassNamed(name), nullptr) << name;
	}
	for (const char *name : NamedSounds)
	{
		EXPECT_NE(S_SoundIdOf(name), 0u) << name;
	}
}

TEST(TeskMonsterPackage, EachMonsterWokenInFrontOfThePlayerHurtsIt)
{
	constexpr int MostTics = 20 * 35;
	const char *const monsters[] = {"ZombieMan",   "ShotgunGuy",  "ChaingunGuy", "TeskImp",
	                                "Demon",       "Cacodemon",   "HellKnight",  "BaronOfHell",
	                                "Arachnotron", "SpiderMastermind", "Cyberdemon"};
	for (const char *name : monsters)
	{
		SCOPED_TRACE(name);
		FPackageWorld world("MAP02");
		APlayerPawn *body = world.Body();
		ASSERT_NE(body, nullptr);
		AActor *monster = world.Spawn(name, 160, 0);
		ASSERT_NE(monster, nullptr);
		monster->Angle = ANGLE_180;
		const int32_t health = body->health;
		int tics = 0;
		while (tics < MostTics && body->health == health)
		{
			world.RunTics(1);
			++tics;
		}
		EXPECT_LT(body->health, health) << "after " << tics << " tics";
	}
}

TEST(TeskMonsterPackage, ABurntOutBarrelGoesOutsideDeathmatch)
{
	FPackageWorld world("MAP02");
	APlayerPawn *body = world.Body();
	ASSERT_NE(body, nullptr);
	AActor *barrel = world.Spawn("ExplosiveBarrel", 256, 0);
	ASSERT_NE(barrel, nullptr);
	const int before = CountOfClass("ExplosiveBarrel");
	P_InflictDamage(barrel, body, body, barrel->health, NAME_None, 0);
	world.RunTics(2 * 35);
	EXPECT_EQ(CountOfClass("ExplosiveBarrel"), before - 1);
}

TEST(TeskMonsterPackage, AZombieShootsTheStandingPlayerDead)
{
	constexpr int MostTics = 3500;
	FPackageWorld world("MAP02");
	APlayerPawn *body = world.Body();
	ASSERT_NE(body, nullptr);
	AActor *zombie = world.Spawn("ZombieMan", 160, 0);
	ASSERT_NE(zombie, nullptr);
	zombie->Angle = ANGLE_180;
	int tics = 0;
	while (tics < MostTics && body->health > 0)
	{
		world.RunTics(1);
		++tics;
	}
	EXPECT_LE(body->health, 0);
	EXPECT_GT(zombie->health, 0);
}
