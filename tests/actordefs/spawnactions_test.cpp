// The spawning and throwing actions run from parsed definitions on a
// one-room level: where items land and how they move, the position test of
// spawned monsters, owners through missiles (and missiles naming each
// other), sides taken from monsters and players, the weapon call's ammunition,
// the grenade's draws, and the counts and caps of debris and bursts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "actordefs/d_actions.h"
#include "actordefs/d_genericactions.h"
#include "actordefs/defaults.h"
#include "console/c_cvars.h"
#include "core/dthinker.h"
#include "core/m_fixed.h"
#include "core/m_random.h"
#include "core/name.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "play/actors/p_playerpawn.h"
#include "render/r_blendstyle.h"
#include "render/r_main.h"
#include "render/r_tables.h"
#include "tests/actordefs/actordefs_support.h"
#include "tests/support/levelfixture.h"

class ASpawnActPawn : public APlayerPawn
{
	DECLARE_OBJECT_CLASS(ASpawnActPawn, APlayerPawn)
};
class ASpawnActGun : public AWeapon
{
	DECLARE_OBJECT_CLASS(ASpawnActGun, AWeapon)
};
class ASpawnActAmmo : public AInventory
{
	DECLARE_OBJECT_CLASS(ASpawnActAmmo, AInventory)
};
DEFINE_OBJECT_CLASS(ASpawnActPawn)
DEFINE_OBJECT_CLASS(ASpawnActGun)
DEFINE_OBJECT_CLASS(ASpawnActAmmo)

namespace
{
void PawnDefaults()
{
	SetDefaultInt(DP_Radius, 16 * FRACUNIT);
	SetDefaultInt(DP_Height, 56 * FRACUNIT);
	SetDefaultInt(DP_Health, 100);
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_SOLID | AActor::MF_SHOOTABLE));
}

FActorClassInfo PawnInfo = TestClassInfo(ASpawnActPawn::StaticClass, PawnDefaults);
FActorClassInfo GunInfo = TestClassInfo(ASpawnActGun::StaticClass, nullptr);
FActorClassInfo AmmoInfo = TestClassInfo(ASpawnActAmmo::StaticClass, nullptr);

constexpr const char *Classes =
	"ACTOR SpawnActItem\n{\n Radius 8\n Height 16\n States\n {\n Spawn:\n  TNT1 A -1\n  Stop\n }\n}\n"
	"ACTOR SpawnActImp\n{\n Radius 20\n Height 56\n Health 50\n +ISMONSTER\n +COUNTKILL\n +SOLID\n"
	" +SHOOTABLE\n States\n {\n Spawn:\n  TNT1 A -1\n  Stop\n }\n}\n"
	"ACTOR SpawnActGrenade\n{\n Radius 4\n Height 4\n Speed 10\n +MISSILE\n +NOGRAVITY\n States\n {\n"
	" Spawn:\n  TNT1 A 10\n  Stop\n }\n}\n"
	"ACTOR SpawnActShuffled : SpawnActGrenade { +RANDOMIZE }\n"
	"ACTOR SpawnActLingering : SpawnActShuffled\n{\n States\n {\n Spawn:\n  TNT1 A -1\n  Stop\n }\n}\n"
	"ACTOR SpawnActDebris\n{\n Health 5\n Radius 2\n Height 2\n +NOBLOCKMAP\n +NOGRAVITY\n States\n {\n"
	" Spawn:\n  TNT1 A -1\n  Stop\n Other:\n  TNT1 B -1\n  Stop\n }\n}\n"
	"ACTOR SpawnActGib\n{\n Radius 2\n Height 2\n +NOBLOCKMAP\n +NOGRAVITY\n States\n {\n Spawn:\n"
	"  TNT1 A -1\n  Stop\n }\n}\n";

double ToUnits(fixed_t value)
{
	return double(value) / FRACUNIT;
}

double Degrees(angle_t angle)
{
	return double(angle) * 360.0 / 4294967296.0;
}

// What a stream gives next, drawn from a copy.
class FStreamCopy
{
public:
	explicit FStreamCopy(const FRandomStream &stream) { Copy.SetSeed(stream.GetSeed()); }
	int Byte() { return Copy.NextByte(); }
	int Spread()
	{
		const int first = Byte();
		return first - Byte();
	}

private:
	FRandomStream Copy;
};

// The grenade stream's seed after one more draw.
uint32_t ThrowGrenadeRandomSeedAfterOne()
{
	FRandomStream copy;
	copy.SetSeed(ThrowGrenadeRandom.GetSeed());
	copy.NextByte();
	return copy.GetSeed();
}

class SpawnAction : public testing::Test
{
protected:
	SpawnAction() : World(ActionRoomMap())
	{
		PrepareActorInfoOnce();
		FScopedState &state = World.State;
		state.Hold(CurrentActionState).Hold(ActionCallWords).Hold(G_Players).Hold(G_PlayerInGame);
		state.Keep(LevelState.TotalMonsters);
		for (FRandomStream *stream : {&SpawnItemExRandom, &ThrowGrenadeRandom, &SpawnDebrisRandom, &BurstRandom})
		{
			const uint32_t seed = stream->GetSeed();
			state.OnExit([stream, seed] { stream->SetSeed(seed); });
			stream->SetSeed(0x2468ACE);
		}
		state.OnExit([] { DThinker::ClearAllThinkers(); });
		for (FActorClassInfo *info : {&PawnInfo, &GunInfo, &AmmoInfo})
			World.UseClass(*info);
		World.UseClass(LevelWalkerInfo);
	}

	void SetUp() override
	{
		ASSERT_EQ(ParseDefinitions(PackageActions(), "actors/actions.txt"), "");
		ASSERT_EQ(ParseDefinitions(Classes, "DECORATE"), "");
	}

	// ACTOR name with the body's properties and one state per call after its
	// Spawn state; the calls' states.
	const FActorState *Define(const char *name, const std::string &body, const std::vector<std::string> &calls)
	{
		std::string text = std::string("ACTOR ") + name + "\n{\n Radius 16\n Height 56\n" + body +
		                   " States\n {\n Spawn:\n  TNT1 A -1\n  Stop\n Calls:\n";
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

	// The live actors of the class, oldest first.
	static std::vector<AActor *> Live(const char *name)
	{
		constexpr int EveryStat = 128;
		FThinkerWalker walker(&AActor::StaticClass, EveryStat);
		std::vector<AActor *> found;
		while (DThinker *thinker = walker.Next())
		{
			auto *actor = static_cast<AActor *>(thinker);
			if (actor->FetchClass() == ClassNamed(name) && (actor->ObjectFlags & OF_PendingDestroy) == 0)
				found.push_back(actor);
		}
		return found;
	}

	static AActor *Newest(const char *name)
	{
		const std::vector<AActor *> found = Live(name);
		return found.empty() ? nullptr : found.back();
	}

	static void DestroyAll(const char *name)
	{
		for (AActor *actor : Live(name))
			actor->Destroy();
	}

	static void Run(const FActorState &state, AActor *actor)
	{
		CurrentActionState = const_cast<FActorState *>(&state);
		state.Action(actor);
		CurrentActionState = nullptr;
	}

	// A player's body with a gun and five shots for it.
	void MakePlayer(double x, double y)
	{
		Body = World.Spawn<ASpawnActPawn>(x, y);
		Player = &G_Players[0];
		Body->playerrecord = Player;
		Player->body = Body;
		Player->health = Body->health = 100;
		G_PlayerInGame[0] = 1;
		Gun = static_cast<AWeapon *>(ASpawnActGun::StaticClass.CreateObject());
		Body->AddInventory(Gun);
		Ammo = static_cast<AInventory *>(ASpawnActAmmo::StaticClass.CreateObject());
		Body->AddInventory(Ammo);
		Ammo->Amount = Ammo->MaxAmount = 5;
		Gun->Ammo1 = Ammo;
		Gun->AmmoUse1 = 1;
		Player->activeWeapon = Gun;
	}

	FDefinitionsScope Definitions;
	FLevelFixture World;
	ASpawnActPawn *Body = nullptr;
	FPlayer *Player = nullptr;
	AWeapon *Gun = nullptr;
	AInventory *Ammo = nullptr;
};
}  // namespace

// Where each call puts its item, facing and moving how: the default distance
// is the two radii in whole units taken as 16.16; A_SpawnItem subtracts the
// foot clip and A_SpawnItemEx adds it; offsets and speeds turn by the angle
// (the y offset to the right) unless made absolute; angles past 180 and
// below 0 wrap round the circle.
TEST_F(SpawnAction, SpawnItemPlacement)
{
	const FActorState *calls = Define("SpawnActPlacer", "", {
		"A_SpawnItem(\"SpawnActItem\")",
		"A_SpawnItem(\"SpawnActItem\", 32, 10)",
		"A_SpawnItemEx(\"SpawnActItem\", 64, 0, 10, 0, 0, 0, 90)",
		"A_SpawnItemEx(\"SpawnActItem\", 0, 32)",
		"A_SpawnItemEx(\"SpawnActItem\", 10, 20, 0, 0, 0, 0, 90, 2)",
		"A_SpawnItemEx(\"SpawnActItem\", 64, 0, 0, 0, 0, 0, 0, 4)",
		"A_SpawnItemEx(\"SpawnActItem\", 0, 0, 0, 5, 0, 3, 90)",
		"A_SpawnItemEx(\"SpawnActItem\", 0, 0, 0, 5, 0, 3, 90, 8)",
		"A_SpawnItemEx(\"SpawnActItem\", 64, 0, 0, 0, 0, 0, -90)",
		"A_SpawnItemEx(\"SpawnActItem\", 64, 0, 0, 0, 0, 0, 270)",
		"A_SpawnItemEx(\"SpawnActItem\", 0, 0, 0, 0, 0, 0, 0, 1)",
		"A_SpawnItem(\"SpawnActItem\", 0, 0, 0, 1)",
	});
	ASSERT_NE(calls, nullptr);
	struct FCase
	{
		const char *Name;
		int Call;
		double SpawnerAngle;
		double X, Y, Z;
		double Angle;
		double MomX, MomY, MomZ;
		bool Translated;
	} cases[] = {
		{"distance from the radii", 0, 0, 200, 128, -4, 0, 0, 0, 0, false},
		{"distance and height less the foot clip", 1, 0, 232, 128, 6, 0, 0, 0, 0, false},
		{"offset turned left, foot clip added", 2, 0, 200, 192, 14, 90, 0, 0, 0, false},
		{"the y offset is to the right", 3, 0, 200, 96, 4, 0, 0, 0, 0, false},
		{"absolute offsets", 4, 0, 210, 148, 4, 90, 0, 0, 0, false},
		{"absolute angle", 5, 90, 264, 128, 4, 0, 0, 0, 0, false},
		{"speeds turned", 6, 0, 200, 128, 4, 90, 0, 5, 3, false},
		{"absolute speeds", 7, 0, 200, 128, 4, 90, 5, 0, 3, false},
		{"an angle below 0", 8, 0, 200, 64, 4, 270, 0, 0, 0, false},
		{"an angle past 180", 9, 0, 200, 64, 4, 270, 0, 0, 0, false},
		{"translation with flag 1", 10, 0, 200, 128, 4, 0, 0, 0, 0, true},
		{"translation with the argument", 11, 0, 200, 128, -4, 0, 0, 0, 0, true},
	};
	AActor *spawner = SpawnNamed("SpawnActPlacer", 200, 128);
	ASSERT_NE(spawner, nullptr);
	spawner->footclip = Units(4);
	spawner->translation = 0x10005;
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		DestroyAll("SpawnActItem");
		spawner->Angle = angle_t(c.SpawnerAngle / 90.0 * double(ANGLE_90));
		Run(calls[c.Call], spawner);
		AActor *item = Newest("SpawnActItem");
		ASSERT_NE(item, nullptr);
		if (c.Call == 0)
		{
			EXPECT_EQ(item->X, Units(200) + 24) << "24 steps of 1/65536 unit";
		}
		// The fine tables' steps leave a twentieth of a unit across 64.
		EXPECT_NEAR(ToUnits(item->X), c.X, 0.1);
		EXPECT_NEAR(ToUnits(item->Y), c.Y, 0.1);
		EXPECT_NEAR(ToUnits(item->Z), c.Z, 0.01);
		EXPECT_NEAR(Degrees(item->Angle - angle_t(c.Angle / 90.0 * double(ANGLE_90)) + ANGLE_90), 90, 0.01);
		EXPECT_NEAR(ToUnits(item->MomX), c.MomX, 0.01);
		EXPECT_NEAR(ToUnits(item->MomY), c.MomY, 0.01);
		EXPECT_NEAR(ToUnits(item->MomZ), c.MomZ, 0.01);
		EXPECT_EQ(item->translation, c.Translated ? 0x10005u : 0u);
		EXPECT_EQ(item->target, spawner) << "an item's target is its owner";
	}
}

// The chance is of not spawning: 0 spawns without drawing, 256 never spawns;
// an unknown class spawns nothing and clears the running chain's result.
TEST_F(SpawnAction, SpawnItemExChance)
{
	const FActorState *calls = Define("SpawnActGambler", "", {
		"A_SpawnItemEx(\"SpawnActItem\", 0, 0, 0, 0, 0, 0, 0, 0, 0)",
		"A_SpawnItemEx(\"SpawnActItem\", 0, 0, 0, 0, 0, 0, 0, 0, 256)",
		"A_SpawnItemEx(\"SpawnActNoSuchClass\")",
		"A_SpawnItem(\"SpawnActNoSuchClass\")",
	});
	ASSERT_NE(calls, nullptr);
	struct FCase
	{
		const char *Name;
		int Call;
		size_t Spawned;
		int Draws;
		uint8_t Result;
	} cases[] = {
		{"chance 0", 0, 1, 0, 1},
		{"chance 256", 1, 0, 1, 1},
		{"an unknown class (extended)", 2, 0, 0, 0},
		{"an unknown class", 3, 0, 0, 0},
	};
	AActor *spawner = SpawnNamed("SpawnActGambler", 200, 128);
	ASSERT_NE(spawner, nullptr);
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		DestroyAll("SpawnActItem");
		FRandomStream expected;
		expected.SetSeed(SpawnItemExRandom.GetSeed());
		for (int i = 0; i < c.Draws; ++i)
			expected.NextByte();
		StateChainRecord chain{nullptr, spawner, 1};
		{
			FActiveStateChainScope scope(&chain);
			Run(calls[c.Call], spawner);
		}
		EXPECT_EQ(Live("SpawnActItem").size(), c.Spawned);
		EXPECT_EQ(SpawnItemExRandom.GetSeed(), expected.GetSeed());
		EXPECT_EQ(chain.Result, c.Result);
	}
}

// A monster made where it does not fit goes again, taking its count from
// the level's kill total and the running chain's success; skipping the test
// keeps it; flag 0x40 kills what stands on the spot; an actor killed by
// the kill-all damage makes no monsters, but still makes items.
TEST_F(SpawnAction, SpawnedMonsterFit)
{
	const FActorState *calls = Define("SpawnActSummoner", "", {
		"A_SpawnItem(\"SpawnActImp\", 15)",
		"A_SpawnItemEx(\"SpawnActImp\", 15, 0, 0, 0, 0, 0, 0, 32)",
		"A_SpawnItemEx(\"SpawnActImp\", 200, 0, 0, 0, 0, 0, 0, 32)",
		"A_SpawnItemEx(\"SpawnActImp\", 200, 0, 0, 0, 0, 0, 0, 96)",
		"A_SpawnItem(\"SpawnActImp\", 100)",
		"A_SpawnItem(\"SpawnActItem\", 100)",
	});
	ASSERT_NE(calls, nullptr);
	AActor *spawner = SpawnNamed("SpawnActSummoner", 30, 128);
	ASSERT_NE(spawner, nullptr);
	spawner->Angle = 2 * ANGLE_90;  // west, toward the wall 30 away
	struct FCase
	{
		const char *Name;
		int Call;
		size_t Imps;
		int TotalChange;
		uint8_t Result;
	} cases[] = {
		{"into the wall", 0, 0, 0, 0},
		{"into the wall, unchecked", 1, 1, 1, 1},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		DestroyAll("SpawnActImp");
		const int32_t total = LevelState.TotalMonsters;
		StateChainRecord chain{nullptr, spawner, 1};
		{
			FActiveStateChainScope scope(&chain);
			Run(calls[c.Call], spawner);
		}
		EXPECT_EQ(Live("SpawnActImp").size(), c.Imps);
		EXPECT_EQ(LevelState.TotalMonsters - total, c.TotalChange);
		EXPECT_EQ(chain.Result, c.Result);
	}

	DestroyAll("SpawnActImp");
	spawner->Angle = 0;
	AActor *victim = World.Spawn<ALevelWalker>(230, 128);
	victim->health = 1000;
	Run(calls[2], spawner);
	EXPECT_GT(victim->health, 0) << "without flag 0x40 the spot's holder lives";
	DestroyAll("SpawnActImp");
	Run(calls[3], spawner);
	EXPECT_LE(victim->health, 0) << "telefragged";
	EXPECT_EQ(Live("SpawnActImp").size(), 1u);

	DestroyAll("SpawnActImp");
	spawner->damagetype = NAME_Massacre;
	Run(calls[4], spawner);
	Run(calls[5], spawner);
	EXPECT_TRUE(Live("SpawnActImp").empty());
	EXPECT_EQ(Live("SpawnActItem").size(), 1u);
}

// The owner is the first non-missile down the target links: a projectile's
// items belong to its shooter; missiles that name each other have none, and
// the spawner itself becomes the items' target. A monster owner hands its
// side and target on, and with flag 0x10 becomes the master.
TEST_F(SpawnAction, SpawnedActorOwner)
{
	const std::vector<std::string> spawns = {
		"A_SpawnItemEx(\"SpawnActItem\")",
		"A_SpawnItemEx(\"SpawnActImp\", 100)",
		"A_SpawnItemEx(\"SpawnActImp\", 100, 0, 0, 0, 0, 0, 0, 16)",
	};
	const FActorState *ball = Define("SpawnActBall", " +MISSILE\n +NOGRAVITY\n +NOBLOCKMAP\n", spawns);
	const FActorState *lord = Define("SpawnActLord", " +ISMONSTER\n +FRIENDLY\n", spawns);
	ASSERT_NE(ball, nullptr);
	ASSERT_NE(lord, nullptr);

	AActor *shooter = World.Spawn<ALevelWalker>(100, 128);
	AActor *first = SpawnNamed("SpawnActBall", 200, 64);
	AActor *second = SpawnNamed("SpawnActBall", 200, 192);
	first->target = second;
	second->target = shooter;
	Run(ball[0], first);
	EXPECT_EQ(Newest("SpawnActItem")->target, shooter) << "through two missiles";

	shooter->target = nullptr;
	second->target = first;
	Run(ball[0], first);
	EXPECT_EQ(Newest("SpawnActItem")->target, first) << "missiles naming each other";

	AActor *boss = SpawnNamed("SpawnActLord", 300, 128);
	AActor *enemy = World.Spawn<ALevelWalker>(450, 200);
	boss->target = enemy;
	const int32_t total = LevelState.TotalMonsters;
	Run(lord[1], boss);
	AActor *imp = Newest("SpawnActImp");
	ASSERT_NE(imp, nullptr);
	EXPECT_NE(imp->flagword1 & AActor::MF_FRIENDLY, 0u);
	EXPECT_EQ(imp->target, enemy);
	EXPECT_EQ(imp->summoner, nullptr);
	EXPECT_EQ(LevelState.TotalMonsters, total) << "a friendly monster is no kill";
	imp->Destroy();
	Run(lord[2], boss);
	imp = Newest("SpawnActImp");
	ASSERT_NE(imp, nullptr);
	EXPECT_EQ(imp->summoner, boss);
}

// A monster made for a player fights for him, and goes for whoever last
// hurt him unless that one is on his side: friendly outside deathmatch, or
// in deathmatch friendly to no player or to him.
TEST_F(SpawnAction, SpawnedForAPlayer)
{
	const FActorState *calls = Define("SpawnActCaller", "", {"A_SpawnItemEx(\"SpawnActImp\", 100)"});
	ASSERT_NE(calls, nullptr);
	MakePlayer(100, 128);
	AActor *attacker = World.Spawn<ALevelWalker>(400, 64);
	const int savedMode = deathmatch;
	World.State.OnExit([savedMode] { deathmatch.SetValueImmediate(UCVarValue::FromInt(savedMode), CVAR_Int); });
	struct FCase
	{
		const char *Name;
		bool HasAttacker;
		bool AttackerFriendly;
		uint8_t AttackerAlly;
		int Deathmatch;
		bool Targets;
	} cases[] = {
		{"no attacker", false, false, 0, 0, false},
		{"a hostile attacker", true, false, 0, 0, true},
		{"a friendly attacker", true, true, 0, 0, false},
		{"deathmatch: friendly to no player", true, true, 0, 1, false},
		{"deathmatch: friendly to him", true, true, 1, 1, false},
		{"deathmatch: friendly to another", true, true, 2, 1, true},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		DestroyAll("SpawnActImp");
		deathmatch.SetValueImmediate(UCVarValue::FromInt(c.Deathmatch), CVAR_Int);
		Player->lastAttacker = c.HasAttacker ? attacker : nullptr;
		attacker->flagword1 = (attacker->flagword1 & ~uint32_t(AActor::MF_FRIENDLY)) |
		                      (c.AttackerFriendly ? uint32_t(AActor::MF_FRIENDLY) : 0u);
		attacker->allyplayer = c.AttackerAlly;
		const int32_t total = LevelState.TotalMonsters;
		Run(calls[0], Body);
		AActor *imp = Newest("SpawnActImp");
		ASSERT_NE(imp, nullptr);
		EXPECT_EQ(imp->allyplayer, 1);
		EXPECT_NE(imp->flagword1 & AActor::MF_FRIENDLY, 0u);
		EXPECT_EQ(imp->target, c.Targets ? attacker : nullptr);
		EXPECT_EQ(LevelState.TotalMonsters, total) << "a player's monster is no kill";
	}
}

// Called from the player's weapon (not the body's state, not a chain's),
// spawning and throwing need the ready weapon and spend a shot when asked.
TEST_F(SpawnAction, SpawnItemWeaponCall)
{
	const FActorState *calls = Define("SpawnActWeaponStates", "", {
		"A_SpawnItem(\"SpawnActItem\", 32, 0, 1)",
		"A_SpawnItem(\"SpawnActItem\", 32, 0, 0)",
		"A_ThrowGrenade(\"SpawnActGrenade\", 0, 0, 0, 1)",
	});
	ASSERT_NE(calls, nullptr);
	MakePlayer(100, 128);
	enum ECaller
	{
		Weapon,
		BodyState,
		Chain,
	};
	struct FCase
	{
		const char *Name;
		int Call;
		ECaller Caller;
		bool HasWeapon;
		int AmmoBefore;
		size_t Spawned;
		int AmmoAfter;
	} cases[] = {
		{"spends a shot", 0, Weapon, true, 5, 1, 4},
		{"the last shot", 0, Weapon, true, 1, 1, 0},
		{"no shot left", 0, Weapon, true, 0, 0, 0},
		{"without ammunition", 1, Weapon, true, 0, 1, 0},
		{"without a weapon", 1, Weapon, false, 5, 0, 5},
		{"the body's own state", 0, BodyState, false, 0, 1, 0},
		{"a chain's state", 0, Chain, false, 0, 1, 0},
		{"a grenade spends a shot", 2, Weapon, true, 5, 1, 4},
		{"a grenade without one", 2, Weapon, true, 0, 0, 0},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		DestroyAll("SpawnActItem");
		DestroyAll("SpawnActGrenade");
		Ammo->Amount = c.AmmoBefore;
		Player->activeWeapon = c.HasWeapon ? Gun : nullptr;
		const FActorState &state = calls[c.Call];
		Body->curstate = c.Caller == BodyState ? const_cast<FActorState *>(&state) : nullptr;
		StateChainRecord chain{const_cast<FActorState *>(&state), Body, 1};
		{
			FActiveStateChainScope scope(c.Caller == Chain ? &chain : nullptr);
			Run(state, Body);
		}
		EXPECT_EQ(Live(c.Call == 2 ? "SpawnActGrenade" : "SpawnActItem").size(), c.Spawned);
		EXPECT_EQ(Ammo->Amount, c.AmmoAfter);
	}
}

// A grenade leaves 35 units up, turned by ((byte & 7) - 4) << 24, thrust by
// its speed (or the argument's), rising by the argument plus twice the sine
// of the thrower's pitch, with half the thrower's momentum; RANDOMIZE takes
// up to 3 tics off its first state.
TEST_F(SpawnAction, ThrowGrenadeFlight)
{
	const FActorState *calls = Define("SpawnActThrower", " +ISMONSTER\n", {
		"A_ThrowGrenade(\"SpawnActGrenade\", 8, 15, 4)",
		"A_ThrowGrenade(\"SpawnActGrenade\", 8, 0, 4)",
		"A_ThrowGrenade(\"SpawnActShuffled\")",
		"A_ThrowGrenade(\"SpawnActLingering\")",
	});
	ASSERT_NE(calls, nullptr);
	AActor *thrower = SpawnNamed("SpawnActThrower", 100, 128);
	ASSERT_NE(thrower, nullptr);
	thrower->MomX = Units(4);
	thrower->MomY = Units(-2);
	struct FCase
	{
		const char *Name;
		int Call;
		const char *Class;
		double Pitch;  // degrees
		double Speed;
		double MomZ;
		int32_t Tics;
	} cases[] = {
		{"level, given speed", 0, "SpawnActGrenade", 0, 15, 4, 10},
		{"pitched up, own speed", 1, "SpawnActGrenade", 30, 10, 5, 10},
		{"randomized", 2, "SpawnActShuffled", 0, 10, 0, 10},
		{"randomized, a state for ever", 3, "SpawnActLingering", 0, 10, 0, -1},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		thrower->Pitch = int32_t(angle_t(c.Pitch / 90.0 * double(ANGLE_90)));
		FStreamCopy draws(ThrowGrenadeRandom);
		const int turn = (draws.Byte() & 7) - 4;
		const bool shuffled = c.Call == 2;
		const int shortened = shuffled ? draws.Byte() & 3 : 0;
		const uint32_t seedAfter = shuffled ? 0 : ThrowGrenadeRandomSeedAfterOne();
		Run(calls[c.Call], thrower);
		AActor *grenade = Newest(c.Class);
		ASSERT_NE(grenade, nullptr);
		const angle_t angle = angle_t(turn) << 24;
		EXPECT_EQ(grenade->Angle, angle);
		const double radians = double(angle) / 4294967296.0 * 2 * 3.14159265358979;
		EXPECT_NEAR(ToUnits(grenade->MomX), c.Speed * std::cos(radians) + 2, 0.01);
		EXPECT_NEAR(ToUnits(grenade->MomY), c.Speed * std::sin(radians) - 1, 0.01);
		EXPECT_NEAR(ToUnits(grenade->MomZ), c.MomZ, 0.01);
		EXPECT_EQ(grenade->target, thrower);
		EXPECT_EQ(grenade->statetics, c.Tics - shortened);
		if (!shuffled)
		{
			EXPECT_EQ(ThrowGrenadeRandom.GetSeed(), seedAfter) << "one draw, for the angle";
		}
		grenade->Destroy();
	}
}

// One piece per point of the class's health; the first as many as the
// class has own states enter them and fly, rising 5 to 12 units a tic
// times the vertical factor; the rest lie still where they land.
TEST_F(SpawnAction, SpawnDebrisPieces)
{
	const FActorState *calls = Define("SpawnActCrumbler", "", {
		"A_SpawnDebris(\"SpawnActDebris\")",
		"A_SpawnDebris(\"SpawnActDebris\", 1, 0, 2)",
	});
	ASSERT_NE(calls, nullptr);
	AActor *spawner = SpawnNamed("SpawnActCrumbler", 200, 128);
	ASSERT_NE(spawner, nullptr);
	spawner->translation = 0x10003;
	const FActorState *own = ClassNamed("SpawnActDebris")->ActorInfo->OwnedStates;
	ASSERT_EQ(ClassNamed("SpawnActDebris")->ActorInfo->NumOwnedStates, 2);
	for (int call = 0; call < 2; ++call)
	{
		SCOPED_TRACE(call);
		DestroyAll("SpawnActDebris");
		Run(calls[call], spawner);
		const std::vector<AActor *> pieces = Live("SpawnActDebris");
		ASSERT_EQ(pieces.size(), 5u);
		const double factor = call == 0 ? 1 : 2;
		for (size_t i = 0; i < pieces.size(); ++i)
		{
			const AActor *piece = pieces[i];
			EXPECT_LE(std::abs(ToUnits(piece->X) - 200), 8);
			EXPECT_LE(std::abs(ToUnits(piece->Y) - 128), 8);
			EXPECT_EQ(piece->translation, call == 1 ? 0x10003u : 0u);
			if (i < 2)
			{
				EXPECT_EQ(piece->curstate, &own[i]);
				EXPECT_GE(ToUnits(piece->MomZ), 5 * factor);
				EXPECT_LE(ToUnits(piece->MomZ), 12 * factor);
				continue;
			}
			EXPECT_EQ(piece->MomX, 0);
			EXPECT_EQ(piece->MomY, 0);
			EXPECT_EQ(piece->MomZ, 0);
		}
	}
}

// A burst makes the larger of 24 and (radius x height / 32, at least 4) plus
// the signed draw modulo a quarter of that, plus one, chunks; no call makes
// more than 1024; the burst actor goes.
TEST_F(SpawnAction, BurstChunks)
{
	const std::vector<std::string> burst = {"A_Burst(\"SpawnActGib\")"};
	const FActorState *middling = Define("SpawnActBurster", " Radius 20\n Height 64\n", burst);
	const FActorState *tiny = Define("SpawnActPopper", " Radius 2\n Height 2\n", burst);
	const FActorState *giant = Define("SpawnActGiant", " Radius 100\n Height 4000\n", burst);
	ASSERT_NE(middling, nullptr);
	ASSERT_NE(tiny, nullptr);
	ASSERT_NE(giant, nullptr);
	struct FCase
	{
		const char *Name;
		const char *Class;
		const FActorState *Call;
		int Chunks;  // before the draw; 0 for the fixed counts
		size_t Fixed;
	} cases[] = {
		{"radius 20, height 64", "SpawnActBurster", middling, 40, 0},
		{"a tiny actor", "SpawnActPopper", tiny, 0, 25},
		{"a giant", "SpawnActGiant", giant, 0, 1024},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		DestroyAll("SpawnActGib");
		AActor *actor = SpawnNamed(c.Class, 256, 128);
		ASSERT_NE(actor, nullptr);
		actor->height = Units(32);  // the burst takes the class's height back
		actor->MomX = Units(3);
		FStreamCopy draws(BurstRandom);
		size_t expected = c.Fixed;
		if (c.Chunks != 0)
			expected = size_t(std::max(24, c.Chunks + draws.Spread() % (c.Chunks / 4)) + 1);
		Run(*c.Call, actor);
		EXPECT_EQ(Live("SpawnActGib").size(), expected);
		EXPECT_TRUE(Live(c.Class).empty()) << "the burst actor goes";
	}
}

// Each chunk lies within the actor's radius and its class's height (not the
// height it had shrunk to), rises the faster the higher it starts, and takes
// the actor's look and side.
TEST_F(SpawnAction, BurstChunkFlight)
{
	const FActorState *call = Define("SpawnActBurster", " Radius 20\n Height 64\n", {"A_Burst(\"SpawnActGib\")"});
	ASSERT_NE(call, nullptr);
	AActor *actor = SpawnNamed("SpawnActBurster", 256, 128);
	ASSERT_NE(actor, nullptr);
	actor->height = Units(32);
	actor->renderstyle = STYLE_Translucent;
	actor->alpha = FRACUNIT / 2;
	actor->flagword1 |= AActor::MF_FRIENDLY;
	AActor *enemy = World.Spawn<ALevelWalker>(450, 64);
	actor->target = enemy;
	Run(*call, actor);
	const std::vector<AActor *> chunks = Live("SpawnActGib");
	ASSERT_FALSE(chunks.empty());
	double highest = 0;
	for (const AActor *chunk : chunks)
	{
		EXPECT_LE(std::abs(ToUnits(chunk->X) - 256), 20);
		EXPECT_LE(std::abs(ToUnits(chunk->Y) - 128), 20);
		const double z = ToUnits(chunk->Z);
		EXPECT_GE(z, 0);
		EXPECT_LE(z, 64);
		highest = std::max(highest, z);
		EXPECT_NEAR(ToUnits(chunk->MomZ), 4 * z / 64, 0.01);
		EXPECT_LE(std::abs(ToUnits(chunk->MomX)), 2);
		EXPECT_LE(std::abs(ToUnits(chunk->MomY)), 2);
		EXPECT_EQ(chunk->renderstyle, STYLE_Translucent);
		EXPECT_EQ(chunk->alpha, FRACUNIT / 2);
		EXPECT_NE(chunk->flagword1 & AActor::MF_FRIENDLY, 0u);
		EXPECT_EQ(chunk->target, enemy);
	}
	EXPECT_GT(highest, 32) << "the class's height, not the shrunk one";
}
