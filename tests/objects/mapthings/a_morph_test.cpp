// Morphing monsters and players into other creatures and back: the
// refusals, what moves between the two bodies, the restore times and their
// retries, deaths while morphed and a teardown with morphs still standing.
#include <gtest/gtest.h>

#include "actordefs/defaults.h"
#include "actordefs/classmeta.h"
#include "core/dthinker.h"
#include "game/g_level.h"
#include "objects/a_morph.h"
#include "objects/mapthings/a_morphedmonster.h"
#include "objects/mapthings/a_morphprojectile.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_moveshared.h"
#include "play/actors/p_player.h"
#include "play/world/a_teleport.h"
#include "render/r_things.h"
#include "tests/objects/mapthings/commonactions_support.h"

using MoveShared::Has1;
using MoveShared::Has2;
using MoveShared::Has3;
using MoveShared::IsDestroyed;
using MoveShared::BodyPlayer;

namespace
{
// Deriving from AMorphedMonster is what makes this class acceptable to P_TransformMonster; a plain
// ACommonMonster class is refused.
class AMorphTestChicken : public AMorphedMonster
{
	DECLARE_OBJECT_CLASS(AMorphTestChicken, AMorphedMonster)
};

// A player class, as P_TransformPlayer demands; it refuses AMorphTestChicken for not being one.
class AMorphTestPig : public APlayerPawn
{
	DECLARE_OBJECT_CLASS(AMorphTestPig, APlayerPawn)
public:
	// The class's morph weapon, as its definition would name it.
	void BeginPlay() override
	{
		Super::BeginPlay();
		// Names are given without the class's leading A, so this one finds AMorphTestSnout.
		morphweapon = FNameRef("MorphTestSnout");
	}
};

// Becomes the active weapon during a player morph and is destroyed on the change back.
class AMorphTestSnout : public AWeapon
{
	DECLARE_OBJECT_CLASS(AMorphTestSnout, AWeapon)
};

// Stands for the weapon held before the morph, which returns when the true body still owns it.
class AMorphTestSword : public AWeapon
{
	DECLARE_OBJECT_CLASS(AMorphTestSword, AWeapon)
};
}  // namespace

DEFINE_OBJECT_CLASS(AMorphTestChicken)
DEFINE_OBJECT_CLASS(AMorphTestPig)
DEFINE_OBJECT_CLASS(AMorphTestSnout)
DEFINE_OBJECT_CLASS(AMorphTestSword)

namespace
{
constexpr int32_t ChickenHealth = 10;

// The chicken is kept small so that it can stand where a blocker leaves no room for the monster to
// return.
void ChickenDefaults()
{
	SetDefaultInt(DP_Radius, 8 * FRACUNIT);
	SetDefaultInt(DP_Height, 24 * FRACUNIT);
	SetDefaultInt(DP_Health, ChickenHealth);
}

// Differs from the 100 health of the true body, so a check can tell whose health the player has.
constexpr int32_t PigHealth = 30;

void PigDefaults()
{
	SetDefaultInt(DP_Radius, 12 * FRACUNIT);
	SetDefaultInt(DP_Height, 24 * FRACUNIT);
	SetDefaultInt(DP_Health, PigHealth);
}

FActorClassInfo ChickenInfo = TestClassInfo(AMorphTestChicken::StaticClass, ChickenDefaults);
FActorClassInfo PigInfo = TestClassInfo(AMorphTestPig::StaticClass, PigDefaults);
FActorClassInfo SnoutInfo = TestClassInfo(AMorphTestSnout::StaticClass, nullptr);
FActorClassInfo SwordInfo = TestClassInfo(AMorphTestSword::StaticClass, nullptr);

// Searches the native records for the one that belongs to the class. A reference has to be
// returned even when none matches, so a miss fails the test and hands back the first record.
FActorClassInfo &NativeInfo(const FObjectClass &type)
{
	for (FActorClassInfo *info : NativeActorClassInfos())
		if (info->Class == &type)
			return *info;
	ADD_FAILURE() << "no native record";
	return *NativeActorClassInfos()[0];
}

struct FMorphLevel : FCommonLevel
{
	FMorphLevel()
	{
		// The clock starts at 1000, so a morph's restore time is 1000 plus its duration. The kill
		// counters start at 0 because a test checks the number of kills exactly.
		State.Hold(LevelState.HubTime, 1000).Hold(LevelState.KilledMonsters, 0).Hold(LevelState.TotalMonsters, 0);
		for (const FObjectClass *type : {&AMorphedMonster::StaticClass, &AMorphProjectile::StaticClass,
		                                 &ATeleportFog::StaticClass})
			UseClass(NativeInfo(*type));
		for (const FObjectClass *type : {&AWeapon::StaticClass, &AArmor::StaticClass, &ABasicArmor::StaticClass,
		                                 &ATalvoArmor::StaticClass, &APowerup::StaticClass,
		                                 &APowerWeaponLevel2::StaticClass})
			UseClass(NativeInfo(*type));
		// These records are file-level objects shared by the tests, so every level registers them
		// again.
		for (FActorClassInfo *info : {&ChickenInfo, &PigInfo, &SnoutInfo, &SwordInfo})
			UseClass(*info);
		// A fixed seed makes the random part of the restore time predictable: a test draws the
		// same first number with StreamDraws(7, 1).
		Seed("MorphMonster", 7);
	}

	// The morphed form standing where the monster was.
	AMorphTestChicken *MorphMonster(AActor *monster)
	{
		// An ASSERT cannot be used in a function that returns a value, so a failed morph is
		// recorded here and the callers assert on the returned pointer.
		EXPECT_TRUE(P_TransformMonster(monster, &AMorphTestChicken::StaticClass));
		// Earlier chickens may still be standing, so the last in the list is taken as the new one.
		// An empty list gives null.
		std::vector<AActor *> chickens = ActorsOf(AMorphTestChicken::StaticClass);
		return chickens.empty() ? nullptr : static_cast<AMorphTestChicken *>(chickens.back());
	}
};

// The mask picks the hash chain and keeps the index in range even for a negative id: -1 picks the
// last chain. Different ids can share a chain, so each actor's own TID is compared as well.
AActor *FirstWithTID(int16_t tid)
{
	for (AActor *actor = AActor::TIDHash[tid & (AActor::NumTIDChains - 1)]; actor != nullptr; actor = actor->tidnext)
		if (actor->TID == tid)
			return actor;
	return nullptr;
}

TEST(MorphMonster, RefusesWhatCannotMorph)
{
	FMorphLevel level;
	struct FCase
	{
		const char *Name;
		uint32_t Flags3Set, Flags3Clear;
		bool PlayerBody;
		FObjectClass *Class;
	};
	const FCase cases[] = {
		{"morphs", 0, 0, false, &AMorphTestChicken::StaticClass},
		{"no class", 0, 0, false, nullptr},
		{"not a morphed-monster class", 0, 0, false, &ACommonMonster::StaticClass},
		{"not a monster", 0, AActor::MF3_ISMONSTER, false, &AMorphTestChicken::StaticClass},
		{"DONTMORPH", AActor::MF3_DONTMORPH, 0, false, &AMorphTestChicken::StaticClass},
		{"a player's body", 0, 0, true, &AMorphTestChicken::StaticClass},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		AActor *actor = level.Monster(200, 200);
		// The set bits go in before the clear bits come out. A row uses one or the other, so each
		// refusal has a single cause.
		actor->flagword3 = (actor->flagword3 | c.Flags3Set) & ~c.Flags3Clear;
		// The player record is what marks an actor as a player's body.
		if (c.PlayerBody)
			actor->playerrecord = &G_Players[0];
		// Chickens from earlier rows stay in the level, so the check is on the difference: the
		// first row goes from 0 to 1 and the others stay at 1.
		const size_t before = FCommonLevel::ActorsOf(AMorphedMonster::StaticClass).size();
		const bool expected = c.Class == &AMorphTestChicken::StaticClass && c.Flags3Set == 0 && c.Flags3Clear == 0 &&
		                      !c.PlayerBody;
		EXPECT_EQ(P_TransformMonster(actor, c.Class), expected);
		EXPECT_EQ(FCommonLevel::ActorsOf(AMorphedMonster::StaticClass).size(), before + (expected ? 1 : 0));
		// A refused actor must be left as it was; the suspended flag marks a true form that has
		// been put away.
		EXPECT_EQ(Has1(actor, AActor::MF_SUSPENDED), expected);
		actor->playerrecord = nullptr;
	}
}

TEST(MorphMonster, HidesTheTrueFormAndHandsOverItsTID)
{
	FMorphLevel level;
	ACommonMonster *monster = level.Monster();
	monster->TID = 42;
	// The chain is chosen by the id, so TID has to be set before linking.
	monster->LinkToTIDHash();
	// The angle is not zero, so a chicken left at a default of zero would not pass the comparison
	// below.
	monster->Angle = 0x40000000;
	monster->flagword1 |= AActor::MF_SHADOW | AActor::MF_FRIENDLY;
	AActor *hunter = level.Monster(100, 100);
	// A third actor's link shows whether pointers to the monster move to the chicken and later
	// move back.
	hunter->target = monster;

	AMorphTestChicken *chicken = level.MorphMonster(monster);
	ASSERT_NE(chicken, nullptr);
	EXPECT_EQ(chicken->TrueForm, monster);
	EXPECT_EQ(hunter->target, chicken) << "links follow the morphed form";
	EXPECT_EQ(FirstWithTID(42), chicken);
	EXPECT_EQ(monster->TID, 0);
	EXPECT_EQ(chicken->Angle, monster->Angle);
	EXPECT_TRUE(Has1(chicken, AActor::MF_SHADOW));
	EXPECT_TRUE(Has1(chicken, AActor::MF_FRIENDLY));
	// The level's clock, the fixed duration and the first draw from seed 7 add up to the restore
	// time.
	EXPECT_EQ(chicken->RestoreTime, 1000 + MorphTics + StreamDraws(7, 1)[0]);
	EXPECT_TRUE(Has1(monster, AActor::MF_SUSPENDED));
	EXPECT_FALSE(Has1(monster, AActor::MF_SOLID | AActor::MF_SHOOTABLE));
	EXPECT_NE(monster->drawflags & RF_Invisible, 0u);

	// Checks both sides of the limit: one tic early is refused, and the exact tic is accepted.
	LevelState.HubTime = chicken->RestoreTime - 1;
	EXPECT_FALSE(P_RestoreMonsterForm(chicken)) << "not before its time";
	LevelState.HubTime = chicken->RestoreTime;
	ASSERT_TRUE(P_RestoreMonsterForm(chicken));
	EXPECT_TRUE(IsDestroyed(chicken));
	EXPECT_FALSE(IsDestroyed(monster));
	EXPECT_EQ(FirstWithTID(42), monster);
	EXPECT_EQ(hunter->target, monster);
	EXPECT_FALSE(Has1(monster, AActor::MF_SUSPENDED));
	EXPECT_TRUE(Has1(monster, AActor::MF_SOLID | AActor::MF_SHOOTABLE));
	EXPECT_EQ(monster->drawflags & RF_Invisible, 0u);
	// The monster returns with its own health and not with what the chicken had, which starts at
	// 10.
	EXPECT_EQ(monster->health, 100);
}

TEST(MorphMonster, TicksAsItselfUntilItsTimeThenChangesBack)
{
	FMorphLevel level;
	ACommonMonster *monster = level.Monster();
	AMorphTestChicken *chicken = level.MorphMonster(monster);
	ASSERT_NE(chicken, nullptr);
	// The same limit as for a direct restore call, reached here through Tick: one tic early the
	// chicken stays, and on the tic it changes back.
	LevelState.HubTime = chicken->RestoreTime - 1;
	chicken->Tick();
	EXPECT_FALSE(IsDestroyed(chicken));
	LevelState.HubTime = chicken->RestoreTime;
	chicken->Tick();
	EXPECT_TRUE(IsDestroyed(chicken));
	EXPECT_FALSE(Has1(monster, AActor::MF_SUSPENDED));
}

TEST(MorphMonster, RestoreWaitsForRoomAndNeverComesWhenStayingMorphed)
{
	FMorphLevel level;
	ACommonMonster *monster = level.Monster();
	AMorphTestChicken *chicken = level.MorphMonster(monster);
	ASSERT_NE(chicken, nullptr);
	// Room for the chicken, not for the monster it was.
	ACommonMonster *blocker = level.Monster(542, 512);
	LevelState.HubTime = chicken->RestoreTime;
	EXPECT_FALSE(P_RestoreMonsterForm(chicken));
	// A try that fails for lack of room sets a new time counted from now, so the chicken tries
	// again later.
	EXPECT_EQ(chicken->RestoreTime, LevelState.HubTime + MonsterRestoreRetryTics);
	// To test for room the two bodies may have to trade places, so a failed try must leave the
	// chicken solid and the hidden monster not.
	EXPECT_TRUE(Has1(chicken, AActor::MF_SOLID));
	EXPECT_FALSE(Has1(monster, AActor::MF_SOLID));
	// With the blocker gone, the refusals that follow can come only from the flag and from the
	// zero time.
	blocker->Destroy();

	LevelState.HubTime = chicken->RestoreTime;
	chicken->flagword3 |= AActor::MF3_STAYMORPHED;
	EXPECT_FALSE(P_RestoreMonsterForm(chicken));
	chicken->flagword3 &= ~AActor::MF3_STAYMORPHED;
	chicken->RestoreTime = 0;
	EXPECT_FALSE(P_RestoreMonsterForm(chicken)) << "0 means never";
}

TEST(MorphMonster, KilledMorphStaysDeadAndTheTrueFormDiesOnce)
{
	FMorphLevel level;
	ACommonMonster *monster = level.Monster();
	LevelState.TotalMonsters = 1;
	AMorphTestChicken *chicken = level.MorphMonster(monster);
	ASSERT_NE(chicken, nullptr);
	ACommonBody *body = level.Body(100, 100);
	// 1000 damage against 10 health is sure to kill the chicken.
	P_InflictDamage(chicken, body, body, 1000, FNameRef(), 0);
	EXPECT_LE(chicken->health, 0);
	// Death sets this flag, and it is what keeps a dead chicken from changing back later.
	EXPECT_TRUE(Has3(chicken, AActor::MF3_STAYMORPHED));
	EXPECT_TRUE(IsDestroyed(monster)) << "the hidden true form goes";
	// Two actors go, the chicken and the monster it hides, but together they count as one kill.
	EXPECT_EQ(LevelState.KilledMonsters, 1);
	// Long past the restore time, so the clock cannot be the reason for the refusal.
	LevelState.HubTime = chicken->RestoreTime + 10000;
	EXPECT_FALSE(P_RestoreMonsterForm(chicken));
}

TEST(MorphMonster, ProjectileMorphsMonstersAndLeavesDecorations)
{
	FMorphLevel level;
	auto *projectile = level.Spawn<AMorphProjectile>(300, 300);
	projectile->MonsterClass = FNameRef("MorphTestChicken");
	ACommonMonster *monster = level.Monster();
	AActor *decoration = level.Spawn(ALevelDecoration::StaticClass, 200, 200);
	// The result is -1 whether or not the target morphs, so the flags and the number of chickens
	// have to show what happened.
	EXPECT_EQ(projectile->ApplySpecialDamage(decoration, 5), -1);
	EXPECT_FALSE(Has1(decoration, AActor::MF_SUSPENDED));
	EXPECT_TRUE(FCommonLevel::ActorsOf(AMorphedMonster::StaticClass).empty());
	EXPECT_EQ(projectile->ApplySpecialDamage(monster, 5), -1);
	EXPECT_TRUE(Has1(monster, AActor::MF_SUSPENDED));
	EXPECT_EQ(FCommonLevel::ActorsOf(AMorphedMonster::StaticClass).size(), 1u);
}

TEST(MorphMonster, DestroyingTheMorphTakesTheTrueFormButATeardownLeavesIt)
{
	FMorphLevel level;
	ACommonMonster *monster = level.Monster();
	AMorphTestChicken *chicken = level.MorphMonster(monster);
	ASSERT_NE(chicken, nullptr);
	// Outside a teardown the morph answers for the true form it hides, so destroying the chicken
	// must take the suspended monster too.
	chicken->Destroy();
	EXPECT_TRUE(IsDestroyed(monster));

	// Four pairs at x = 100 to 400 make eight actors. Clearing the thinkers reaches both halves of
	// a pair, whichever comes first, and must leave none behind.
	for (int i = 0; i < 4; ++i)
		level.MorphMonster(level.Monster(100 + 100 * i, 800));
	DThinker::ClearAllThinkers();
	EXPECT_TRUE(FCommonLevel::ActorsOf(AActor::StaticClass).empty());
}
template <class T>
T *Give(AActor *owner)
{
	// The item is created as an object with no place on the map and goes straight to the owner.
	// The returned pointer is for checks; the inventory holds the item.
	auto *item = static_cast<T *>(T::StaticClass.CreateObject());
	owner->AddInventory(item);
	return item;
}

// Player 0 in the game, alive in a body with a ready sword.
struct FPlayerMorphLevel : FMorphLevel
{
	// This is the shared player slot and not a copy, so what a test changes here is what the game
	// code sees.
	FPlayer &Player = G_Players[0];
	ACommonBody *Own = nullptr;
	AWeapon *Sword = nullptr;
	AWeapon *Snout = nullptr;

	FPlayerMorphLevel()
	{
		Own = Body();
		// The morph looks at the player's health and refuses at 0, so it has to match the living
		// body.
		Player.health = Own->health;
		Player.viewTarget = Own;
		Sword = Give<AMorphTestSword>(Own);
		// Carried already, so the morph raises this one.
		Snout = Give<AMorphTestSnout>(Own);
		Player.activeWeapon = Sword;
		Player.nextWeapon = NoWeaponChange;
	}
};

TEST(MorphPlayer, RefusesWhoCannotMorph)
{
	struct FCase
	{
		const char *Name;
		void (*Prepare)(FPlayer &player);
	};
	// Each row spoils one thing about a player who could otherwise morph. The lambdas capture
	// nothing, so they convert to plain function pointers.
	const FCase cases[] = {
		{"already morphed", [](FPlayer &player) { player.morphTimeLeft = 5; }},
		{"dead", [](FPlayer &player) { player.health = 0; }},
		{"invulnerable", [](FPlayer &player) { player.body->flagword2 |= AActor::MF2_INVULNERABLE; }},
		{"DONTMORPH", [](FPlayer &player) { player.body->flagword3 |= AActor::MF3_DONTMORPH; }},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		// A new level for each row keeps one row's change from causing the next row's refusal.
		FPlayerMorphLevel level;
		c.Prepare(level.Player);
		EXPECT_FALSE(P_TransformPlayer(&level.Player, &AMorphTestPig::StaticClass));
		EXPECT_EQ(level.Player.body, level.Own);
		EXPECT_TRUE(FCommonLevel::ActorsOf(AMorphTestPig::StaticClass).empty());
	}
	// This player has nothing against morphing, so the class passed in is the only reason to
	// refuse.
	FPlayerMorphLevel level;
	EXPECT_FALSE(P_TransformPlayer(&level.Player, &AMorphTestChicken::StaticClass)) << "no player class";
	EXPECT_FALSE(P_TransformPlayer(&level.Player, nullptr));
}

TEST(MorphPlayer, MorphMovesInventoryViewAndArmourToTheNewBody)
{
	FPlayerMorphLevel level;
	FPlayer &player = level.Player;
	level.Own->scoreicon = 77;
	level.Own->flagword1 |= AActor::MF_SHADOW;
	auto *talvo = Give<ATalvoArmor>(level.Own);
	auto *basic = Give<ABasicArmor>(level.Own);
	ASSERT_NE(talvo, nullptr);
	ASSERT_NE(basic, nullptr);
	// Starting from 5 shows that the zeros found afterwards come from the morph.
	for (fixed_t &value : talvo->SlotValues)
		value = 5 * FRACUNIT;
	// Without this flag the armour is destroyed when the morph uses it up, which the check further
	// down expects.
	basic->ItemFlags &= ~AInventory::KEEPDEPLETED;
	ASSERT_TRUE(P_TransformPlayer(&player, &AMorphTestPig::StaticClass));

	auto *pig = static_cast<APlayerPawn *>(player.body);
	ASSERT_TRUE(pig->FetchClass()->IsDescendantOf(&AMorphTestPig::StaticClass));
	// The pig keeps the true body in seektarget. The player no longer points to it, so this link
	// leads back.
	EXPECT_EQ(pig->seektarget, level.Own);
	EXPECT_EQ(pig->playerrecord, &player);
	// Only one body at a time may claim the player.
	EXPECT_EQ(level.Own->playerrecord, nullptr);
	EXPECT_TRUE(Has1(level.Own, AActor::MF_SUSPENDED));
	EXPECT_FALSE(Has1(level.Own, AActor::MF_SOLID | AActor::MF_SHOOTABLE));
	EXPECT_TRUE(Has1(pig, AActor::MF_SHADOW));
	EXPECT_EQ(player.morphTimeLeft, MorphTics);
	EXPECT_EQ(player.health, PigHealth);
	EXPECT_EQ(player.viewTarget, pig);
	EXPECT_EQ(pig->scoreicon, 77);
	// The sword moves to the pig with the rest of the inventory, and the player remembers it
	// separately for the change back.
	EXPECT_EQ(player.weaponBeforeMorph, level.Sword);
	EXPECT_EQ(level.Sword->Owner, pig);
	EXPECT_EQ(level.Own->invchain, nullptr);
	EXPECT_EQ(talvo->Owner, pig);
	for (int i = 0; i < ATalvoArmor::NumPieces; ++i)
		EXPECT_EQ(talvo->SlotValues[i], 0);
	EXPECT_TRUE(IsDestroyed(basic));
	ASSERT_NE(player.activeWeapon, nullptr);
	EXPECT_TRUE(player.activeWeapon->FetchClass()->IsDescendantOf(&AMorphTestSnout::StaticClass));
}

TEST(MorphPlayer, RestoreWaitsForRoomUnlessForcedAndBringsTheOldWeaponBack)
{
	FPlayerMorphLevel level;
	FPlayer &player = level.Player;
	ASSERT_TRUE(P_TransformPlayer(&player, &AMorphTestPig::StaticClass));
	APlayerPawn *pig = player.body;
	AWeapon *snout = player.activeWeapon;
	ASSERT_NE(snout, nullptr);
	// Linking a second weapon to the snout shows that the restore removes both halves of the morph
	// weapon.
	auto *sister = Give<AMorphTestSword>(pig);
	snout->SisterWeapon = sister;
	// Room for the pig, not for the true body.
	ACommonMonster *blocker = level.Monster(546, 512);
	player.morphTimeLeft = 1;
	// Not forced, so the blocked spot counts: the pig stays, solid as before, and the time left
	// goes from 1 to 70 for another try.
	EXPECT_FALSE(P_RestorePlayerForm(&player, false));
	EXPECT_EQ(player.morphTimeLeft, 70);
	EXPECT_EQ(player.body, pig);
	EXPECT_TRUE(Has1(pig, AActor::MF_SOLID));

	// The blocker is still standing, since it is destroyed only on the next line, so being forced
	// is what lets this succeed.
	ASSERT_TRUE(P_RestorePlayerForm(&player, true));
	blocker->Destroy();
	EXPECT_EQ(player.body, level.Own);
	EXPECT_EQ(player.morphTimeLeft, 0);
	EXPECT_EQ(level.Own->playerrecord, &player);
	EXPECT_FALSE(Has1(level.Own, AActor::MF_SUSPENDED));
	EXPECT_TRUE(Has1(level.Own, AActor::MF_SOLID | AActor::MF_SHOOTABLE));
	EXPECT_EQ(player.viewTarget, level.Own);
	// The true body's own health comes back in place of the pig's 30.
	EXPECT_EQ(player.health, 100);
	EXPECT_EQ(player.eyeHeight, CommonBodyViewHeight);
	EXPECT_EQ(player.activeWeapon, level.Sword);
	EXPECT_EQ(level.Sword->Owner, level.Own);
	EXPECT_TRUE(IsDestroyed(snout));
	EXPECT_TRUE(IsDestroyed(sister));
	EXPECT_TRUE(IsDestroyed(pig));
}

TEST(MorphPlayer, OldWeaponComesBackOnlyWhileTheTrueBodyOwnsIt)
{
	FPlayerMorphLevel level;
	FPlayer &player = level.Player;
	ASSERT_TRUE(P_TransformPlayer(&player, &AMorphTestPig::StaticClass));
	// Dropped while morphed and picked up by someone else.
	ACommonMonster *thief = level.Monster(100, 100);
	// The sword leaves one inventory before it enters the other. The player still remembers it as
	// the weapon from before the morph, so the restore has to check who owns it.
	player.body->RemoveInventory(level.Sword);
	thief->AddInventory(level.Sword);
	ASSERT_TRUE(P_RestorePlayerForm(&player, false));
	EXPECT_EQ(player.activeWeapon, nullptr);
	EXPECT_EQ(player.nextWeapon, nullptr);
	EXPECT_EQ(level.Sword->Owner, thief);
}
TEST(MorphPlayer, LeavingTheLevelForcesTheRestore)
{
	FPlayerMorphLevel level;
	FPlayer &player = level.Player;
	ASSERT_TRUE(P_TransformPlayer(&player, &AMorphTestPig::StaticClass));
	level.Monster(546, 512);  // no room: the exit restores all the same
	// No restore is asked for directly. The blocker stands where it stopped an unforced restore in
	// the earlier test, so leaving the level must force one.
	G_PlayerLeaveLevel(0, 0, false);
	EXPECT_EQ(player.body, level.Own);
	EXPECT_EQ(player.morphTimeLeft, 0);
	EXPECT_EQ(player.activeWeapon, level.Sword);
}
// Each body's class gives the slot armour's base: the pig's while morphed,
// the own class's again after; the weapon-level power does not survive the
// change back.
TEST(MorphPlayer, SlotArmourBaseFollowsTheBodyClassAndThePowerGoes)
{
	FPlayerMorphLevel level;
	FPlayer &player = level.Player;
	// Two different values, 3 and 9, show which class the armour base was taken from.
	AMorphTestPig::StaticClass.Meta.SetFixed(APMETA_Armor0, 3 * FRACUNIT);
	ACommonBody::StaticClass.Meta.SetFixed(APMETA_Armor0, 9 * FRACUNIT);
	// The meta data belongs to the classes and outlives the level, so it is cleared on exit, or
	// later tests would find these armour values.
	level.State.OnExit([] {
		AMorphTestPig::StaticClass.Meta.Clear();
		ACommonBody::StaticClass.Meta.Clear();
	});
	auto *talvo = Give<ATalvoArmor>(level.Own);
	ASSERT_TRUE(P_TransformPlayer(&player, &AMorphTestPig::StaticClass));
	EXPECT_EQ(talvo->SlotValues[ATalvoArmor::ClassSlot], 3 * FRACUNIT);
	// Given while morphed, so the restore meets both kinds of item: the armour moves back to the
	// true body, and the power is destroyed.
	AInventory *power = Give<APowerWeaponLevel2>(player.body);
	ASSERT_TRUE(P_RestorePlayerForm(&player, false));
	EXPECT_EQ(talvo->Owner, level.Own);
	EXPECT_EQ(talvo->SlotValues[ATalvoArmor::ClassSlot], 9 * FRACUNIT);
	EXPECT_TRUE(IsDestroyed(power));
}
}  // namespace
