// The first game's monsters, their missiles and the barrel in the real
// package: each class carries the labels the engine's callers look up, the
// classes the engine's code names resolve to fitting classes, the states the
// cast call counts its attack sounds by belong to the class, the texts and
// sounds the classes name exist, and on a map each monster stands in its
// Spawn state until a killing hit puts it into its Death state. On the long
// hall of the second map a monster wakes to the player in front of it, and
// a raisable monster's corpse comes to rest as a healer needs it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "actordefs/classmeta.h"
#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "core/stringtable.h"
#include "play/actors/actor.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_playerpawn.h"
#include "render/r_tables.h"
#include "sound/s_soundtable.h"
#include "tests/package/package_world.h"

namespace
{
enum EAttackLabels : uint8_t
{
	ATK_None = 0,
	ATK_Melee = 1,
	ATK_Missile = 2,
	ATK_Both = ATK_Melee | ATK_Missile,
};

// What an arch-vile may do with the corpse.
enum class ERaise : uint8_t
{
	Never,
	Raisable,
	Vanishes,  // a Raise run, but the death leaves no corpse to raise
};

struct FMonsterRow
{
	const char *Class;
	EAttackLabels Attacks;
	ERaise Raise;
};

// Every monster of the first game and its second edition. A_Chase enters
// Melee or Missile; the arch-vile's chase looks for Raise on a corpse.
const FMonsterRow Monsters[] = {
	{"ZombieMan", ATK_Missile, ERaise::Raisable},
	{"ShotgunGuy", ATK_Missile, ERaise::Raisable},
	{"ChaingunGuy", ATK_Missile, ERaise::Raisable},
	{"HiddenSoldier", ATK_Missile, ERaise::Raisable},
	{"TeskImp", ATK_Both, ERaise::Raisable},
	{"Demon", ATK_Melee, ERaise::Raisable},
	{"Spectre", ATK_Melee, ERaise::Raisable},
	{"LostSoul", ATK_Missile, ERaise::Never},
	{"Cacodemon", ATK_Missile, ERaise::Raisable},
	{"HellKnight", ATK_Both, ERaise::Raisable},
	{"BaronOfHell", ATK_Both, ERaise::Raisable},
	{"Arachnotron", ATK_Missile, ERaise::Raisable},
	{"PainElemental", ATK_Missile, ERaise::Vanishes},
	{"Revenant", ATK_Both, ERaise::Raisable},
	{"Fatso", ATK_Missile, ERaise::Raisable},
	{"Archvile", ATK_Missile, ERaise::Never},
	{"SpiderMastermind", ATK_Missile, ERaise::Never},
	{"Cyberdemon", ATK_Missile, ERaise::Never},
	{"HangingHead", ATK_None, ERaise::Never},
	{"BossBrain", ATK_None, ERaise::Never},
};

FActorClassInfo *ClassInfo(const char *name)
{
	const FObjectClass *type = FObjectClass::FindClassNamed(name);
	return type != nullptr ? type->ActorInfo : nullptr;
}

// The default fields these tests read, copied out of the class's default
// block (which holds no constructed actor).
struct FDefaultFields
{
	uint32_t flagword1, flagword3;
	int32_t health;
	fixed_t speed;
	uint16_t seesound, attacksound, painsound, deathsound, activesound;
};

DEFAULTS_ACCESS FDefaultFields DefaultsOf(const FActorClassInfo *info)
{
	const AActor *defaults = reinterpret_cast<const AActor *>(info->Class->Defaults);
	return {defaults->flagword1, defaults->flagword3, defaults->health, defaults->speed, defaults->seesound,
	        defaults->attacksound, defaults->painsound, defaults->deathsound, defaults->activesound};
}

class MonstersPackage : public testing::Test
{
protected:
	FPackageWorld World;
};
}  // namespace

TEST_F(MonstersPackage, EachMonsterHasTheLabelsItsCallersLookUp)
{
	for (const FMonsterRow &row : Monsters)
	{
		SCOPED_TRACE(row.Class);
		const FActorClassInfo *info = ClassInfo(row.Class);
		ASSERT_NE(info, nullptr);
		EXPECT_NE(info->FindState(NAME_Spawn), nullptr);
		EXPECT_NE(info->FindState(NAME_Death), nullptr);
		if (row.Attacks != ATK_None)
		{
			EXPECT_NE(info->FindState(NAME_See), nullptr);
		}
		EXPECT_EQ(info->FindState(NAME_Melee) != nullptr, (row.Attacks & ATK_Melee) != 0);
		EXPECT_EQ(info->FindState(NAME_Missile) != nullptr, (row.Attacks & ATK_Missile) != 0);
		EXPECT_EQ(info->FindState(NAME_Raise) != nullptr, row.Raise != ERaise::Never);
		const FDefaultFields defaults = DefaultsOf(info);
		EXPECT_NE(defaults.flagword1 & AActor::MF_SHOOTABLE, 0u);
		EXPECT_GT(defaults.health, 0);
	}
	const FActorClassInfo *vile = ClassInfo("Archvile");
	ASSERT_NE(vile, nullptr);
	EXPECT_NE(vile->FindState(NAME_Heal), nullptr);
}

// The classes the engine's actions, the boss brain's spawner and the cast
// call create by name, with what each must be to work where it is made.
TEST_F(MonstersPackage, EveryClassTheEngineNamesResolves)
{
	enum class EKind : uint8_t
	{
		Monster,   // counted, shot at, chases
		Missile,   // fired at a target, explodes on impact
		Cube,      // fired at a spot, flies through everything to it
		Effect,    // spawned for show
	};
	struct FRow
	{
		const char *Class;
		EKind Kind;
	};
	const FRow rows[] = {
		// The cast call and the brain's spawn table.
		{"ZombieMan", EKind::Monster}, {"ShotgunGuy", EKind::Monster}, {"ChaingunGuy", EKind::Monster},
		{"TeskImp", EKind::Monster}, {"Demon", EKind::Monster}, {"Spectre", EKind::Monster},
		{"LostSoul", EKind::Monster}, {"Cacodemon", EKind::Monster}, {"HellKnight", EKind::Monster},
		{"BaronOfHell", EKind::Monster}, {"Arachnotron", EKind::Monster}, {"PainElemental", EKind::Monster},
		{"Revenant", EKind::Monster}, {"Fatso", EKind::Monster}, {"Archvile", EKind::Monster},
		{"SpiderMastermind", EKind::Monster}, {"Cyberdemon", EKind::Monster},
		// What the monsters' and the player's attacks fire.
		{"TeskImpBall", EKind::Missile}, {"CacodemonBall", EKind::Missile}, {"BaronBall", EKind::Missile},
		{"ArachnotronPlasma", EKind::Missile}, {"Rocket", EKind::Missile}, {"FatShot", EKind::Missile},
		{"RevenantTracer", EKind::Missile}, {"PlasmaBall", EKind::Missile}, {"BFGBall", EKind::Missile},
		{"SpawnShot", EKind::Cube},
		// What they leave behind.
		{"RevenantTracerSmoke", EKind::Effect}, {"ArchvileFire", EKind::Effect}, {"BFGExtra", EKind::Effect},
		{"SpawnFire", EKind::Effect}, {"BossTarget", EKind::Effect},
	};
	for (const FRow &row : rows)
	{
		SCOPED_TRACE(row.Class);
		const FActorClassInfo *info = ClassInfo(row.Class);
		ASSERT_NE(info, nullptr);
		ASSERT_NE(info->FindState(NAME_Spawn), nullptr);
		const FDefaultFields defaults = DefaultsOf(info);
		switch (row.Kind)
		{
		case EKind::Monster:
			EXPECT_NE(defaults.flagword3 & AActor::MF3_ISMONSTER, 0u);
			EXPECT_NE(defaults.flagword1 & AActor::MF_SHOOTABLE, 0u);
			EXPECT_NE(info->FindState(NAME_See), nullptr);
			break;
		case EKind::Missile:
			EXPECT_NE(defaults.flagword1 & AActor::MF_MISSILE, 0u);
			EXPECT_GT(defaults.speed, 0);
			EXPECT_NE(info->FindState(NAME_Death), nullptr);
			break;
		case EKind::Cube:
			EXPECT_NE(defaults.flagword1 & AActor::MF_MISSILE, 0u);
			EXPECT_NE(defaults.flagword1 & AActor::MF_NOCLIP, 0u);
			EXPECT_GT(defaults.speed, 0);
			break;
		case EKind::Effect:
			EXPECT_NE(defaults.flagword1 & AActor::MF_NOBLOCKMAP, 0u);
			EXPECT_EQ(defaults.flagword1 & (AActor::MF_SOLID | AActor::MF_SHOOTABLE), 0u);
			break;
		}
	}
}

// The map things of the first game's table that are monsters, the barrel
// and the boss parts, and the numbers the summoning specials use.
TEST_F(MonstersPackage, EditorNumbersAndSpawnIdsGiveTheirClasses)
{
	struct FRow
	{
		int32_t EditorNumber;
		int32_t SpawnId;  // 0 none
		const char *Class;
	};
	const FRow rows[] = {
		{3004, 4, "ZombieMan"}, {9, 1, "ShotgunGuy"}, {65, 2, "ChaingunGuy"}, {84, 116, "HiddenSoldier"},
		{3001, 5, "TeskImp"}, {3002, 8, "Demon"}, {58, 9, "Spectre"}, {3006, 110, "LostSoul"},
		{3005, 19, "Cacodemon"}, {69, 113, "HellKnight"}, {3003, 3, "BaronOfHell"}, {68, 6, "Arachnotron"},
		{71, 115, "PainElemental"}, {66, 20, "Revenant"}, {67, 112, "Fatso"}, {64, 111, "Archvile"},
		{7, 7, "SpiderMastermind"}, {16, 114, "Cyberdemon"}, {72, 0, "HangingHead"}, {88, 0, "BossBrain"},
		{89, 0, "BossEye"}, {87, 0, "BossTarget"}, {2035, 125, "ExplosiveBarrel"},
	};
	for (const FRow &row : rows)
	{
		SCOPED_TRACE(row.Class);
		const FObjectClass *type = FObjectClass::FindClassNamed(row.Class);
		ASSERT_NE(type, nullptr);
		EXPECT_EQ(FindClassByEditorNum(row.EditorNumber), type);
		if (row.SpawnId != 0)
		{
			EXPECT_EQ(SpawnIDClasses[row.SpawnId], type);
		}
	}
}

// The cast call plays each attack sound when a monster reaches a state a
// fixed number of states into its Melee or Missile run: that state must
// still be the class's own, and the sound must be defined.
TEST_F(MonstersPackage, TheCastCallsAttackStatesAreTheClassesOwn)
{
	struct FRow
	{
		const char *Class;
		EAttackLabels Label;
		int32_t Offset;
		const char *Sound;
	};
	const FRow rows[] = {
		{"ZombieMan", ATK_Missile, 1, "grunt/attack"},
		{"ShotgunGuy", ATK_Missile, 1, "shotguy/attack"},
		{"Archvile", ATK_Missile, 1, "vile/start"},
		{"Revenant", ATK_Melee, 1, "skeleton/swing"},
		{"Revenant", ATK_Melee, 3, "skeleton/melee"},
		{"Revenant", ATK_Missile, 1, "skeleton/attack"},
		{"Fatso", ATK_Missile, 1, "fatso/attack"},
		{"Fatso", ATK_Missile, 4, "fatso/attack"},
		{"Fatso", ATK_Missile, 7, "fatso/attack"},
		{"ChaingunGuy", ATK_Missile, 1, "chainguy/attack"},
		{"ChaingunGuy", ATK_Missile, 2, "chainguy/attack"},
		{"ChaingunGuy", ATK_Missile, 3, "chainguy/attack"},
		{"TeskImp", ATK_Missile, 2, "imp/attack"},
		{"Demon", ATK_Melee, 1, "demon/melee"},
		{"BaronOfHell", ATK_Missile, 1, "baron/attack"},
		{"HellKnight", ATK_Missile, 1, "baron/attack"},
		{"Cacodemon", ATK_Missile, 1, "caco/attack"},
		{"LostSoul", ATK_Missile, 1, "skull/melee"},
		{"SpiderMastermind", ATK_Missile, 1, "spider/attack"},
		{"SpiderMastermind", ATK_Missile, 2, "spider/attack"},
		{"Arachnotron", ATK_Missile, 1, "baby/attack"},
		{"Cyberdemon", ATK_Missile, 1, "weapons/rocklf"},
		{"Cyberdemon", ATK_Missile, 3, "weapons/rocklf"},
		{"Cyberdemon", ATK_Missile, 5, "weapons/rocklf"},
		{"PainElemental", ATK_Missile, 2, "skull/melee"},
	};
	for (const FRow &row : rows)
	{
		SCOPED_TRACE(std::string(row.Class) + " +" + std::to_string(row.Offset));
		const FActorClassInfo *info = ClassInfo(row.Class);
		ASSERT_NE(info, nullptr);
		const FActorState *first = info->FindState(row.Label == ATK_Melee ? NAME_Melee : NAME_Missile);
		ASSERT_NE(first, nullptr);
		EXPECT_TRUE(info->OwnsState(first + row.Offset));
		EXPECT_NE(S_SoundIdOf(row.Sound), 0u) << row.Sound;
	}
}

// A sound a class names that the sound definitions lack leaves its slot
// empty, so each class lists the slots the game fills for it.
enum ESoundSlots : uint8_t
{
	SND_See = 1,
	SND_Attack = 2,
	SND_Pain = 4,
	SND_Death = 8,
	SND_Active = 16,
	SND_Walker = SND_See | SND_Pain | SND_Death | SND_Active,
	SND_Gunner = SND_Walker | SND_Attack,
	SND_Shot = SND_See | SND_Death,
};

// Whether the sound plays a lump, directly or through every random member.
bool PlaysALump(uint32_t id)
{
	FSoundInfo *record = SoundTable.Record(id);
	if (id == 0 || record == nullptr || (record->Flags2 & SNDF2_Placeholder) != 0)
		return false;
	if (!record->IsRandom())
		return record->Lump >= 0;
	const FRandomSoundList *list = SoundTable.RandomListOf(*record);
	if (list == nullptr || list->Members.empty())
		return false;
	for (uint16_t member : list->Members)
	{
		const FSoundInfo *sound = SoundTable.Record(member);
		if (sound == nullptr || sound->Lump < 0)
			return false;
	}
	return true;
}

// The texts a class names with "$" are keys of the string table, and the
// sounds of the slots the game fills play lumps.
TEST_F(MonstersPackage, ObituariesAndSoundsResolve)
{
	struct FRow
	{
		const char *Class;
		uint8_t Sounds;  // ESoundSlots
	};
	const FRow rows[] = {
		{"ZombieMan", SND_Gunner}, {"ShotgunGuy", SND_Gunner}, {"ChaingunGuy", SND_Gunner},
		{"HiddenSoldier", SND_Gunner}, {"TeskImp", SND_Walker}, {"Demon", SND_Gunner},
		{"Spectre", SND_Gunner}, {"LostSoul", SND_Attack | SND_Pain | SND_Death | SND_Active},
		{"Cacodemon", SND_Walker}, {"HellKnight", SND_Walker}, {"BaronOfHell", SND_Walker},
		{"Arachnotron", SND_Walker}, {"PainElemental", SND_Walker}, {"Revenant", SND_Walker},
		{"Fatso", SND_Walker}, {"Archvile", SND_Walker}, {"SpiderMastermind", SND_Gunner},
		{"Cyberdemon", SND_Walker}, {"HangingHead", SND_Pain | SND_Death}, {"BossBrain", SND_Pain | SND_Death},
		{"ExplosiveBarrel", SND_Death}, {"Rocket", SND_Shot}, {"PlasmaBall", SND_Shot}, {"BFGBall", SND_Death},
		{"TeskImpBall", SND_Shot}, {"CacodemonBall", SND_Shot}, {"BaronBall", SND_Shot},
		{"ArachnotronPlasma", SND_Shot}, {"FatShot", SND_Shot}, {"RevenantTracer", SND_Shot},
		{"SpawnShot", SND_Shot},
	};
	int obituaries = 0;
	for (const FRow &row : rows)
	{
		SCOPED_TRACE(row.Class);
		const FActorClassInfo *info = ClassInfo(row.Class);
		ASSERT_NE(info, nullptr);
		for (uint32_t id : {uint32_t(ACMETA_Obituary), uint32_t(ACMETA_HitObituary)})
		{
			const char *text = info->Class->Meta.GetString(id);
			if (text == nullptr || text[0] == '\0')
				continue;
			ASSERT_EQ(text[0], '$') << text;
			EXPECT_NE(LANG_Check(text + 1), nullptr) << text;
			++obituaries;
		}
		const FDefaultFields defaults = DefaultsOf(info);
		const struct
		{
			ESoundSlots Slot;
			uint16_t Sound;
		} slots[] = {
			{SND_See, defaults.seesound},     {SND_Attack, defaults.attacksound},
			{SND_Pain, defaults.painsound},   {SND_Death, defaults.deathsound},
			{SND_Active, defaults.activesound},
		};
		for (const auto &slot : slots)
		{
			if ((row.Sounds & slot.Slot) != 0)
			{
				EXPECT_TRUE(PlaysALump(slot.Sound)) << "slot " << int(slot.Slot);
			}
		}
	}
	EXPECT_GT(obituaries, 0);
}

// Spawned on the map, each monster (and the barrel) waits in its Spawn
// state; a hit worth its whole health puts it into its Death state.
TEST_F(MonstersPackage, ASpawnedMonsterWaitsAndAKillingHitReachesDeath)
{
	APlayerPawn *body = World.Body();
	ASSERT_NE(body, nullptr);
	const double x = double(body->X) / 65536.0;
	const double y = double(body->Y) / 65536.0;
	for (const FMonsterRow &row : Monsters)
	{
		SCOPED_TRACE(row.Class);
		const FActorClassInfo *info = ClassInfo(row.Class);
		ASSERT_NE(info, nullptr);
		AActor *monster = World.Spawn(row.Class, x + 96, y);
		ASSERT_NE(monster, nullptr);
		EXPECT_EQ(monster->curstate, info->FindState(NAME_Spawn));
		P_InflictDamage(monster, body, body, monster->health, NAME_None, 0);
		EXPECT_LE(monster->health, 0);
		EXPECT_EQ(monster->curstate, info->FindState(NAME_Death));
		monster->Destroy();
	}
	const FActorClassInfo *barrel = ClassInfo("ExplosiveBarrel");
	ASSERT_NE(barrel, nullptr);
	AActor *keg = World.Spawn("ExplosiveBarrel", x + 96, y);
	ASSERT_NE(keg, nullptr);
	EXPECT_EQ(keg->curstate, barrel->FindState(NAME_Spawn));
	P_InflictDamage(keg, body, body, keg->health, NAME_None, 0);
	EXPECT_EQ(keg->curstate, barrel->FindState(NAME_Death));
}

// On the long hall of the second map, each monster that hunts, put in front
// of the player and facing it, sees the player within a few of its looks,
// takes the body for its target and leaves its Spawn run for the hunt.
TEST(MonstersPackageHall, AMonsterFacingThePlayerWakesAndHuntsIt)
{
	constexpr int LookTics = 3 * 10 + 1;
	for (const FMonsterRow &row : Monsters)
	{
		if (row.Attacks == ATK_None)
			continue;
		SCOPED_TRACE(row.Class);
		FPackageWorld world("MAP02");
		APlayerPawn *body = world.Body();
		ASSERT_NE(body, nullptr);
		const FActorClassInfo *info = ClassInfo(row.Class);
		ASSERT_NE(info, nullptr);
		AActor *monster = world.Spawn(row.Class, 128, 0);
		ASSERT_NE(monster, nullptr);
		monster->Angle = ANGLE_180;
		world.RunTics(LookTics);
		EXPECT_EQ(monster->target, body);
		EXPECT_FALSE(P_StateInRun(info->FindState(NAME_Spawn), monster->curstate));
	}
}

// A healer raises only a corpse that has come to rest: the CORPSE flag, a
// state that lasts for ever and a Raise label. Each raisable monster's death
// run ends that way, with the corpse no longer in the way.
TEST(MonstersPackageHall, ARaisableMonstersCorpseComesToRestForTheHealer)
{
	constexpr int DeathTics = 10 * 35;
	for (const FMonsterRow &row : Monsters)
	{
		if (row.Raise != ERaise::Raisable)
			continue;
		SCOPED_TRACE(row.Class);
		FPackageWorld world("MAP02");
		const FActorClassInfo *info = ClassInfo(row.Class);
		ASSERT_NE(info, nullptr);
		AActor *monster = world.Spawn(row.Class, 128, 0);
		ASSERT_NE(monster, nullptr);
		P_InflictDamage(monster, nullptr, nullptr, monster->health, NAME_None, 0);
		world.RunTics(DeathTics);
		EXPECT_NE(monster->flagword1 & AActor::MF_CORPSE, 0u);
		EXPECT_EQ(monster->flagword1 & AActor::MF_SOLID, 0u);
		EXPECT_EQ(monster->statetics, -1);
		EXPECT_TRUE(P_StateInRun(info->FindState(NAME_Death), monster->curstate));
		EXPECT_NE(monster->FindState(NAME_Raise), nullptr);
	}
}
