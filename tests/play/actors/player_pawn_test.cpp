// The player body: move scaling, start items, the choice of weapon, what a
// respawned body keeps, voodoo dolls, the death scream, the detached head,
// skins on crouching bodies, and the player-class list with its commands.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "actordefs/classmeta.h"
#include "actordefs/d_dehacked.h"
#include "actordefs/d_dropitems.h"
#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "console/c_dispatch.h"
#include "core/m_random.h"
#include "core/w_wad.h"
#include "game/d_files.h"
#include "game/d_gameflags.h"
#include "game/d_gameprofile.h"
#include "game/g_gamestate.h"
#include "game/g_level.h"
#include "game/g_levelflags.h"
#include "objects/inventory/a_inventory.h"
#include "objects/inventory/wpn_ammo.h"
#include "play/actors/actor.h"
#include "play/actors/p_player.h"
#include "play/actors/p_playerclasses.h"
#include "play/actors/p_playerpawn.h"
#include "maps/r_defs.h"
#include "render/r_sprites.h"
#include "tests/play/actors/actors_support.h"
#include "tests/play/actors/movement_support.h"
#include "tests/support/actorrecords.h"
#include "tests/support/capture.h"
#include "tests/support/levelfixture.h"
#include "tests/support/scopedstate.h"
#include "tests/support/tempdir.h"
#include "tests/support/wadwriter.h"

// The ammunition check and the items' speed factor belong to the items; the
// tests answer them (recorders.cmake routes the calls here).
namespace
{
// When set, it answers in place of the real check and sees just the weapon and the fire mode.
// FPawnLevel clears it at the end, since the lambdas put here often refer to locals of the test.
std::function<bool(AWeapon *weapon, EWeaponFireMode mode)> HasAmmoAnswer;
// Zero means "not set" and passes the call to the real function, so a factor of zero cannot be
// asked for through this.
fixed_t SpeedFactorAnswer = 0;
// Drops are made by the test while it asks for them: the class and amount of
// each, and the item to hand back.
struct FDropCall
{
	const FObjectClass *Type;
	int32_t Amount;
	int32_t Chance;
};
// A null result is a valid answer and means that nothing was dropped; an empty function passes the
// call on to the real drop.
std::function<AInventory *(const FDropCall &call)> DropAnswer;
}  // namespace

extern "C" {
// These names belong to the linker's wrap option: calls to the plain symbol arrive at __wrap_ and
// __real_ reaches the original. The rest of the name is the mangled signature, here a weapon
// pointer, the fire mode and two bools, and extern "C" stops it from being mangled again. Changing
// a parameter of the wrapped function changes its symbol, so the names here must follow.
bool __real__Z11WPN_HasAmmoP7AWeapon15EWeaponFireModebb(AWeapon *weapon, EWeaponFireMode mode, bool autoSwitch,
                                                       bool requireAmmo);
fixed_t __real__Z15INV_SpeedFactorPK6AActor(const AActor *owner);

bool __wrap__Z11WPN_HasAmmoP7AWeapon15EWeaponFireModebb(AWeapon *weapon, EWeaponFireMode mode, bool autoSwitch,
                                                       bool requireAmmo)
{
	if (HasAmmoAnswer)
		return HasAmmoAnswer(weapon, mode);
	return __real__Z11WPN_HasAmmoP7AWeapon15EWeaponFireModebb(weapon, mode, autoSwitch, requireAmmo);
}

AInventory *__real__Z10P_DropItemP6AActorPK12FObjectClassii(AActor *source, const FObjectClass *type,
                                                            int32_t amount, int32_t chance);

AInventory *__wrap__Z10P_DropItemP6AActorPK12FObjectClassii(AActor *source, const FObjectClass *type,
                                                            int32_t amount, int32_t chance)
{
	if (DropAnswer)
		return DropAnswer({type, amount, chance});
	return __real__Z10P_DropItemP6AActorPK12FObjectClassii(source, type, amount, chance);
}

fixed_t __wrap__Z15INV_SpeedFactorPK6AActor(const AActor *owner)
{
	if (SpeedFactorAnswer != 0)
		return SpeedFactorAnswer;
	return __real__Z15INV_SpeedFactorPK6AActor(owner);
}
}

// Items that go into the toucher's inventory when picked up.
#define PAWN_TEST_ITEM(name, base)                                                        \
	class name : public base                                                              \
	{                                                                                     \
		DECLARE_OBJECT_CLASS(name, base)                                                  \
	public:                                                                               \
		bool PickUpBy(AActor *toucher) override                                           \
		{                                                                                 \
			toucher->AddInventory(this);                                                  \
			return true;                                                                  \
		}                                                                                 \
	};
PAWN_TEST_ITEM(APawnTestAmmo, AAmmo)
PAWN_TEST_ITEM(APawnTestOtherAmmo, AAmmo)
PAWN_TEST_ITEM(APawnTestGun, AWeapon)
PAWN_TEST_ITEM(APawnTestKey, AKey)
PAWN_TEST_ITEM(APawnTestArmor, AArmor)
PAWN_TEST_ITEM(APawnTestGiver, APowerupGiver)
PAWN_TEST_ITEM(APawnTestTrinket, AInventory)

// An item whose use always takes effect.
class APawnTestTool : public APawnTestTrinket
{
	DECLARE_OBJECT_CLASS(APawnTestTool, APawnTestTrinket)
public:
	// Returning true reports that the use took effect, which is what makes UseInventory take one
	// off the amount.
	bool UseItem(bool) override { return true; }
};

// The usual body of these tests and, through BodyDefaults, the one with a display name and 80
// health.
class APawnTestBody : public APlayerPawn
{
	DECLARE_OBJECT_CLASS(APawnTestBody, APlayerPawn)
};
// Gets no defaults of its own and so no display name, which makes addplayerclass refuse it.
class APawnTestNameless : public APlayerPawn
{
	DECLARE_OBJECT_CLASS(APawnTestNameless, APlayerPawn)
};
class APawnTestHead : public APlayerChunk
{
	DECLARE_OBJECT_CLASS(APawnTestHead, APlayerChunk)
};

DEFINE_OBJECT_CLASS(APawnTestAmmo)
DEFINE_OBJECT_CLASS(APawnTestOtherAmmo)
DEFINE_OBJECT_CLASS(APawnTestGun)
DEFINE_OBJECT_CLASS(APawnTestKey)
DEFINE_OBJECT_CLASS(APawnTestArmor)
DEFINE_OBJECT_CLASS(APawnTestGiver)
DEFINE_OBJECT_CLASS(APawnTestTrinket)
DEFINE_OBJECT_CLASS(APawnTestTool)
DEFINE_OBJECT_CLASS(APawnTestBody)
DEFINE_OBJECT_CLASS(APawnTestNameless)
DEFINE_OBJECT_CLASS(APawnTestHead)

namespace
{
// Also given as MaxAmount to the items made by FPawnLevel::Item, whatever their class.
constexpr int32_t AmmoMax = 50;
// What a start item entry with the amount 0 stands for.
constexpr int32_t AmmoDefault = 10;

void BodyDefaults()
{
	SetDefaultString(DP_PlayerDisplayName, "Tester");
	SetDefaultInt(DP_Health, 80);
}

// The order matters: FClassListFixture takes the trinket, the body and the nameless body by their
// positions 6, 8 and 9, so a new entry belongs at the end.
FActorClassInfo PawnTestInfos[] = {
	TestClassInfo(APawnTestAmmo::StaticClass, nullptr),
	TestClassInfo(APawnTestOtherAmmo::StaticClass, nullptr),
	TestClassInfo(APawnTestGun::StaticClass, nullptr),
	TestClassInfo(APawnTestKey::StaticClass, nullptr),
	TestClassInfo(APawnTestArmor::StaticClass, nullptr),
	TestClassInfo(APawnTestGiver::StaticClass, nullptr),
	TestClassInfo(APawnTestTrinket::StaticClass, nullptr),
	TestClassInfo(APawnTestTool::StaticClass, nullptr),
	TestClassInfo(APawnTestBody::StaticClass, BodyDefaults),
	TestClassInfo(APawnTestNameless::StaticClass, nullptr),
	TestClassInfo(APawnTestHead::StaticClass, nullptr),
};

// Returns null for a class that is not in the list. The callers dereference the result at once, so
// it is meant for built-in classes.
FActorClassInfo *NativeInfoOf(const FObjectClass &type)
{
	for (FActorClassInfo *info : NativeActorClassInfos())
		if (info->Class == &type)
			return info;
	return nullptr;
}

DEFAULTS_ACCESS void SetCrouchSprite(int32_t sprite)
{
	// Writes into the class defaults and not into one body. A body spawned later starts with the
	// value, and code that reads the defaults sees the change at once.
	reinterpret_cast<APlayerPawn *>(APawnTestBody::StaticClass.Defaults)->crouchsprite = sprite;
}

DEFAULTS_ACCESS void SetItemLimits(FObjectClass &type, int32_t amount, int32_t maxAmount)
{
	auto *defaults = reinterpret_cast<AInventory *>(type.Defaults);
	defaults->Amount = amount;
	defaults->MaxAmount = maxAmount;
}

// A corridor level with the body classes, the test items and player 0.
class FPawnLevel : public FLevelFixture
{
public:
	FPawnLevel() : FLevelFixture(CorridorMap(2))
	{
		State.Hold(G_Players).Hold(G_PlayerInGame).Hold(Game, FGameState{});
		// Saved as plain integers and put back by the exit function, because the tests write these
		// settings directly.
		const int savedFlags = dmflags, savedFlags2 = dmflags2;
		State.OnExit([=] {
			dmflags = savedFlags;
			dmflags2 = savedFlags2;
		});
		State.Hold(PlayerClassList).Keep(KeyConfMode).Keep(Skins);
		// The hooks have to go with the level: a lambda that captured a test's locals by reference
		// must not be called after that test has ended.
		State.OnExit([] {
			HasAmmoAnswer = nullptr;
			SpeedFactorAnswer = 0;
			DropAnswer = nullptr;
			DEF_ClearItemLists();
		});
		// The base classes are set up before the test classes that derive from them.
		UseClass(*NativeInfoOf(APlayerPawn::StaticClass));
		UseClass(*NativeInfoOf(APlayerChunk::StaticClass));
		for (FActorClassInfo &info : PawnTestInfos)
			UseClass(info);
		// The limits are written into the classes' defaults, so this comes after UseClass.
		SetItemLimits(APawnTestAmmo::StaticClass, AmmoDefault, AmmoMax);
		SetItemLimits(APawnTestOtherAmmo::StaticClass, AmmoDefault, AmmoMax);
		SetItemLimits(APawnTestGun::StaticClass, 1, 1);
		G_PlayerInGame[0] = 1;
	}

	// A body of the class driven by player 0, which it is the body of.
	template <typename T = APawnTestBody>
	T *Body(double x = 64)
	{
		T *body = Spawn<T>(x, 64);
		body->playerrecord = &G_Players[0];
		// The newest body becomes the player's own. An earlier one still has its playerrecord, but
		// the player no longer points back at it, which is how several tests turn a first body
		// into a voodoo doll.
		G_Players[0].body = body;
		// Resets the crouch too, so a test that wants a crouched player has to set the scale after
		// its last call of Body.
		G_Players[0].crouchScale = FRACUNIT;
		G_Players[0].nextWeapon = NoWeaponChange;
		return body;
	}

	template <typename T>
	T *Item(APlayerPawn *owner, int32_t amount = 1)
	{
		// Makes the item directly and puts it in the inventory without a pickup, so the amount is
		// exactly the one asked for, even above the limit.
		T *item = static_cast<T *>(T::StaticClass.CreateObject());
		item->Amount = amount;
		item->MaxAmount = AmmoMax;
		owner->AddInventory(item);
		return item;
	}

	// Gives the class a Spawn label of that state (none for null) while the
	// level lasts.
	void SetLabels(FObjectClass &type, FActorState *spawn)
	{
		FActorClassInfo *info = type.ActorInfo;
		FActorStateLabels *saved = info->StateLabels;
		// Null leaves the class without any labels, which is how a weapon without a picture is
		// made.
		info->StateLabels = spawn != nullptr ? MakeLabels({{NAME_Spawn, spawn, {}}}) : nullptr;
		State.OnExit([info, saved] {
			// Frees the labels made here before the saved pointer goes back; the saved ones are
			// left intact.
			DestroyStateLabels(info->StateLabels);
			info->StateLabels = saved;
		});
	}

	static APawnTestGun *Gun(APlayerPawn *owner, int32_t order, uint32_t flags = 0)
	{
		// Guns made this way are not merged: several of one class can sit in the chain, each with
		// its own order and flags. The latest one added becomes the head.
		auto *gun = static_cast<APawnTestGun *>(APawnTestGun::StaticClass.CreateObject());
		gun->SelectionOrder = order;
		gun->WeaponFlags = flags;
		owner->AddInventory(gun);
		return gun;
	}
};

int32_t AmountOf(const AActor *owner, const FObjectClass &type)
{
	const AInventory *item = owner->FindInventory(&type);
	// -1 tells "not owned" from an owned item whose amount is 0; the respawn and start item tests
	// need the difference.
	return item != nullptr ? item->Amount : -1;
}
}  // namespace

// The factors are 1/2 walking and 1 running forwards, 1/4 and 1 sideways. So 6400 becomes 3200 and
// 6144 becomes 1536, while 12800 and 10240 count as running and pass unchanged. One below, 12799
// gives 6399 and 10239 gives 2559, rounded down.
TEST(PlayerPawn, ScaleMoveInputClampsByHealthPicksWalkOrRunFactorsAndAppliesTheItemsSpeed)
{
	FPawnLevel level;
	struct FCase
	{
		const char *What;
		// At or below RunHealth a running move is first cut to the walking limit: 12800 becomes
		// 6400 and then 3200, and -10240 becomes -6144 and then -1536. With RunHealth 0 a healthy
		// body is not clamped.
		int32_t Health, RunHealth;
		int32_t Forward, Side;
		bool Morphed;
		fixed_t SpeedFactor;
		int32_t ExpectForward, ExpectSide;
	} cases[] = {
		{"walking moves use the walking factors", 100, 0, 6400, 6144, false, FRACUNIT, 3200, 1536},
		{"the running thresholds", 100, 0, 12800, 10240, false, FRACUNIT, 12800, 10240},
		{"just below them", 100, 0, 12799, 10239, false, FRACUNIT, 6399, 2559},
		{"backwards and left", 100, 0, -12800, -10240, false, FRACUNIT, -12800, -10240},
		{"at runhealth the run is clamped", 25, 25, 12800, -10240, false, FRACUNIT, 3200, -1536},
		{"above it not", 26, 25, 12800, -10240, false, FRACUNIT, 12800, -10240},
		{"the items' speed", 100, 0, 6400, 6144, false, 2 * FRACUNIT, 6400, 3072},
		{"a morphed player ignores it", 100, 0, 6400, 6144, true, 2 * FRACUNIT, 3200, 1536},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.What);
		APawnTestBody *body = level.Body();
		body->health = c.Health;
		body->runhealth = c.RunHealth;
		body->forwardmove[0] = FRACUNIT / 2;
		body->forwardmove[1] = FRACUNIT;
		body->sidemove[0] = FRACUNIT / 4;
		body->sidemove[1] = FRACUNIT;
		// Being morphed is told by time left on the morph; the items' factor of 2 must then have
		// no effect.
		G_Players[0].morphTimeLeft = c.Morphed ? 10 : 0;
		SpeedFactorAnswer = c.SpeedFactor;
		// ScaleMoveInput changes its arguments in place, so each row works on copies.
		int32_t forward = c.Forward, side = c.Side;
		body->ScaleMoveInput(forward, side);
		EXPECT_EQ(forward, c.ExpectForward);
		EXPECT_EQ(side, c.ExpectSide);
	}
}

// The first entry creates the item and a later one adds to it: 5 and 0 give 5 + 10 = 15, since 0
// stands for the class's default amount. 5 + 100 is cut to 50, and 5 - 20 stops at 0 with the item
// still owned.
TEST(PlayerPawn, AStartItemThatIsOwnedGrowsWithinItsLimits)
{
	struct FCase
	{
		std::vector<int32_t> Amounts;
		int32_t Expect;
	} cases[] = {
		{{5}, 5},
		{{5, 0}, 5 + AmmoDefault},
		{{5, 100}, AmmoMax},
		{{5, -20}, 0},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Amounts.size());
		FPawnLevel level;
		std::vector<FDropItem> list;
		for (int32_t amount : c.Amounts)
			list.push_back({FNameRef("PawnTestAmmo"), 255, amount, nullptr});
		DEF_SetItemList(&APawnTestBody::StaticClass, list);
		APawnTestBody *body = level.Body();
		body->GiveStartItems();
		EXPECT_EQ(AmountOf(body, APawnTestAmmo::StaticClass), c.Expect);
		EXPECT_NE(body->FindInventory(&APawnTestAmmo::StaticClass)->ItemFlags & AInventory::IGNORESKILL, 0u);
	}
}

TEST(PlayerPawn, StartItemsSetHealthSkipUnknownClassesAndRaiseTheLastWeaponWithAmmunition)
{
	// The same list runs with and without ammunition, so the choice of weapon is the one thing
	// that differs.
	for (bool loaded : {true, false})
	{
		SCOPED_TRACE(loaded);
		FPawnLevel level;
		DEF_SetItemList(&APawnTestBody::StaticClass, {
			{FNameRef("PawnTestGun"), 255, 1, nullptr},
			{FNameRef("NoSuchStartItem"), 255, 1, nullptr},
			{FNameRef("PawnTestOtherAmmo"), 255, 1, nullptr},
			{FNameRef("PawnTestGun"), 255, 1, nullptr},
			{FNameRef("PawnTestAmmo"), 255, 4, nullptr},
		});
		APawnTestBody *body = level.Body();
		// A value that is neither the default nor the expected 80, so the check shows that the
		// health was really written.
		G_Players[0].health = 5;
		std::vector<EWeaponFireMode> modes;
		HasAmmoAnswer = [&](AWeapon *, EWeaponFireMode mode) {
			modes.push_back(mode);
			return loaded;
		};
		body->GiveStartItems();
		EXPECT_EQ(G_Players[0].health, 80);
		auto *gun = static_cast<AWeapon *>(body->FindInventory(&APawnTestGun::StaticClass));
		ASSERT_NE(gun, nullptr);
		// A weapon given at the start must not bring ammunition of its own; the amounts come from
		// the ammunition entries alone.
		EXPECT_EQ(gun->AmmoGive1, 0);
		EXPECT_EQ(gun->AmmoGive2, 0);
		EXPECT_EQ(gun->Amount, 1) << "the second entry grows the one gun up to its limit";
		// Two checks for the two gun entries, the second of which finds the gun already owned. The
		// unknown class is skipped without stopping the entries after it.
		EXPECT_EQ(modes, std::vector<EWeaponFireMode>(2, FIREMODE_Either));
		// Without ammunition the gun is still given but not raised: the active weapon stays null
		// and no change is pending.
		EXPECT_EQ(G_Players[0].activeWeapon, loaded ? gun : nullptr);
		EXPECT_EQ(G_Players[0].nextWeapon, loaded ? gun : NoWeaponChange);
		EXPECT_EQ(AmountOf(body, APawnTestAmmo::StaticClass), 4);
		EXPECT_EQ(AmountOf(body, APawnTestOtherAmmo::StaticClass), 1);
	}
}

TEST(PlayerPawn, FindBestWeaponTakesTheLowestOrderTheLaterOfEqualsAndFollowsTheAmmoAndPowerRules)
{
	FPawnLevel level;
	APawnTestBody *body = level.Body();
	// The chain is walked from its head, the last item added.
	APawnTestGun *later = FPawnLevel::Gun(body, 100);
	// Added after the other gun of order 100, so the walk from the head meets it first; the names
	// tell the place in the walk, not the time of creation.
	APawnTestGun *earlier = FPawnLevel::Gun(body, 100);
	APawnTestGun *worse = FPawnLevel::Gun(body, 200);
	std::set<AWeapon *> loaded = {later, earlier, worse};
	HasAmmoAnswer = [&](AWeapon *weapon, EWeaponFireMode mode) {
		EXPECT_EQ(mode, FIREMODE_Primary);
		return loaded.count(weapon) != 0;
	};
	EXPECT_EQ(body->FindBestWeapon(nullptr), later) << "equal orders: the later item of the walk";
	loaded = {worse};
	EXPECT_EQ(body->FindBestWeapon(nullptr), worse) << "without ammunition a better weapon is passed over";
	loaded = {};
	EXPECT_EQ(body->FindBestWeapon(nullptr), nullptr);
	// The hook still says that there is no ammunition; the flag alone makes the weapon a
	// candidate.
	worse->WeaponFlags = AWeapon::AMMO_OPTIONAL;
	EXPECT_EQ(body->FindBestWeapon(nullptr), worse) << "a weapon that needs no ammunition";

	loaded = {later, earlier, worse};
	later->AmmoType1 = &APawnTestOtherAmmo::StaticClass;
	earlier->AmmoType1 = &APawnTestAmmo::StaticClass;
	EXPECT_EQ(body->FindBestWeapon(&APawnTestAmmo::StaticClass), earlier) << "only weapons of that ammunition";
	EXPECT_EQ(body->FindBestWeapon(&APawnTestOtherAmmo::StaticClass), later);

	// A powered form is only for a holder of the power-up, which hides the
	// plain forms that have one.
	FObjectClass *level2 = FObjectClass::FindClassByName(FNameRef("PowerWeaponLevel2"));
	if (level2 == nullptr)
		level2 = APawnTestTrinket::StaticClass.DeriveClass(FNameRef("PowerWeaponLevel2"),
		                                                    APawnTestTrinket::StaticClass.Size);
	// Order 50 is the lowest of the four, so the powered gun would win at once if it were not held
	// back until the power-up is there.
	APawnTestGun *powered = FPawnLevel::Gun(body, 50, AWeapon::POWERED_UP);
	later->SisterWeapon = powered;
	loaded.insert(powered);
	EXPECT_EQ(body->FindBestWeapon(nullptr), later) << "no power-up: the powered form is skipped";
	body->AddInventory(static_cast<AInventory *>(level2->CreateObject()));
	EXPECT_EQ(body->FindBestWeapon(nullptr), powered);
	// Only the powered gun is out of ammunition now. Its twin of order 100 still has some but
	// stays hidden, so the other gun of order 100, which has no sister, beats the one of order
	// 200.
	loaded.erase(powered);
	EXPECT_EQ(body->FindBestWeapon(nullptr), earlier) << "the plain twin stays hidden";
}

// The new body starts with 20 of the first ammunition and none of the other. Moving everything
// raises the 20 to the old 60. The start-amount rule gives 20 and 0. Halving gives 60 / 2 = 30 and
// 30 / 2 = 15, but 30 / 2 = 15 is raised to the start amount of 20, and a single round stays 1 and
// does not become 0.
TEST(PlayerPawn, ARespawnedBodyKeepsWhatTheDmflagsRulesLeaveOfTheOldInventory)
{
	struct FCase
	{
		const char *What;
		int32_t Flags;
		int32_t OldAmmo, OldOtherAmmo;
		bool Key, Gun, Armor, Giver;
		int32_t Ammo, OtherAmmo;  // -1 none
	} cases[] = {
		{"no rule: everything moves over", 0, 60, 30, true, true, true, true, 60, 30},
		{"keep nothing", 0x400000, 60, 30, false, false, false, false, 20, -1},
		{"lose keys", 0x800000, 60, 30, false, true, true, true, 60, 30},
		{"lose weapons", 0x1000000, 60, 30, true, false, true, true, 60, 30},
		{"lose armor", 0x2000000, 60, 30, true, true, false, true, 60, 30},
		{"lose power-up givers", 0x4000000, 60, 30, true, true, true, false, 60, 30},
		{"ammunition to the start amounts", 0x8000000, 60, 30, true, true, true, true, 20, 0},
		{"ammunition halved", 0x10000000, 60, 30, true, true, true, true, 30, 15},
		{"but not below the start amount", 0x10000000, 30, 1, true, true, true, true, 20, 1},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.What);
		FPawnLevel level;
		dmflags = c.Flags;
		// The old body has to be filled while it is still the player's own; once the new body
		// exists, items given to the old one would go to the new.
		APawnTestBody *old = level.Body(32);
		level.Item<APawnTestAmmo>(old, c.OldAmmo);
		level.Item<APawnTestOtherAmmo>(old, c.OldOtherAmmo);
		level.Item<APawnTestKey>(old);
		FPawnLevel::Gun(old, 1);
		level.Item<APawnTestArmor>(old);
		level.Item<APawnTestGiver>(old);
		APawnTestBody *fresh = level.Body(96);
		level.Item<APawnTestAmmo>(fresh, 20);
		fresh->KeepRespawnInventory(old);
		// The old chain must be empty under every rule, even when nothing is kept, so that no item
		// stays linked to both bodies.
		EXPECT_EQ(old->invchain, nullptr);
		EXPECT_EQ(AmountOf(fresh, APawnTestAmmo::StaticClass), c.Ammo);
		EXPECT_EQ(AmountOf(fresh, APawnTestOtherAmmo::StaticClass), c.OtherAmmo);
		EXPECT_EQ(fresh->FindInventory(&APawnTestKey::StaticClass) != nullptr, c.Key);
		EXPECT_EQ(fresh->FindInventory(&APawnTestGun::StaticClass) != nullptr, c.Gun);
		EXPECT_EQ(fresh->FindInventory(&APawnTestArmor::StaticClass) != nullptr, c.Armor);
		EXPECT_EQ(fresh->FindInventory(&APawnTestGiver::StaticClass) != nullptr, c.Giver);
		// Items that moved over must name the new body as owner, not just sit in its chain.
		for (AInventory *item = fresh->invchain; item != nullptr; item = item->invchain)
			EXPECT_EQ(item->Owner, fresh);
	}
}

TEST(PlayerPawn, AVoodooDollPassesItemsAndDeathToTheRealBody)
{
	FPawnLevel level;
	APawnTestBody *doll = level.Body(32);
	// This second call makes the body above a doll: its record still names the player, whose body
	// is now this one.
	APawnTestBody *real = level.Body(96);
	ASSERT_EQ(doll->playerrecord, &G_Players[0]);
	AInventory *item = level.Item<APawnTestTrinket>(doll);
	EXPECT_EQ(item->Owner, real);
	EXPECT_EQ(doll->invchain, nullptr);

	// Used as a trace of the death: dying as the player's own body clears the flash, so 0 after
	// the doll's death shows that the death was passed on.
	G_Players[0].pickupFlashCount = 7;
	doll->Die(nullptr, nullptr);
	EXPECT_EQ(G_Players[0].pickupFlashCount, 0) << "the real body died";
}

TEST(PlayerPawn, WithWeaponDropADyingBodyThrowsItsWeaponWithItsAmmunitionOrTheAmmunitionAlone)
{
	static FActorState shown = NativeState("TNT1", 'A', -1, nullptr, nullptr);
	struct FCase
	{
		const char *What;
		bool WeaponDrop;
		// The weapon's Spawn state; null gives the class no labels. The actor's shared empty state
		// counts as no picture too.
		FActorState *Spawn;
		std::vector<const FObjectClass *> Types;  // of the drops asked for, in order
		// The weapon is asked for with -1; the ammunition is asked for with the amounts the player
		// holds.
		std::vector<int32_t> Amounts;
	} cases[] = {
		{"a weapon that can be shown", true, &shown, {&APawnTestGun::StaticClass}, {-1}},
		{"one without a picture", true, nullptr,
		 {&APawnTestAmmo::StaticClass, &APawnTestOtherAmmo::StaticClass}, {7, 3}},
		{"one with the actor's empty state", true, &AActorStates[AActor::S_ActorNone],
		 {&APawnTestAmmo::StaticClass, &APawnTestOtherAmmo::StaticClass}, {7, 3}},
		{"without the setting", false, &shown, {}, {}},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.What);
		FPawnLevel level;
		APawnTestBody *body = level.Body();
		sv_weapondrop = c.WeaponDrop;
		APawnTestGun *gun = FPawnLevel::Gun(body, 1);
		gun->Ammo1 = level.Item<APawnTestAmmo>(body, 7);
		gun->Ammo2 = level.Item<APawnTestOtherAmmo>(body, 3);
		level.SetLabels(APawnTestGun::StaticClass, c.Spawn);
		G_Players[0].activeWeapon = gun;
		// Made in advance and handed back by the hook as the dropped gun. Its give amounts start
		// at 0, so 7 and 3 can come just from the dying body's code.
		auto *thrown = static_cast<AWeapon *>(APawnTestGun::StaticClass.CreateObject());
		thrown->AmmoGive1 = thrown->AmmoGive2 = 0;
		std::vector<int32_t> amounts;
		std::vector<const FObjectClass *> types;
		DropAnswer = [&](const FDropCall &call) -> AInventory * {
			amounts.push_back(call.Amount);
			types.push_back(call.Type);
			EXPECT_EQ(call.Chance, 255);
			// Ammunition drops return null here, so Die has to cope with a drop that yields no
			// item.
			return call.Type == &APawnTestGun::StaticClass ? thrown : nullptr;
		};
		body->Die(nullptr, nullptr);
		EXPECT_EQ(types, c.Types);
		EXPECT_EQ(amounts, c.Amounts);
		const bool weaponThrown = !c.Types.empty() && c.Types[0] == &APawnTestGun::StaticClass;
		EXPECT_EQ(thrown->AmmoGive1, weaponThrown ? 7 : 0) << "the thrown weapon gives what the player had";
		EXPECT_EQ(thrown->AmmoGive2, weaponThrown ? 3 : 0);
	}
}

// Both conditions are needed: the level's flag and a game that is not multiplayer. Each row builds
// a new level, which also resets the pending action left by the row before.
TEST(PlayerPawn, ADeathInASinglePlayerGameOfASlideshowLevelStartsTheSlideshow)
{
	struct FCase
	{
		bool Multiplayer;
		uint32_t Flags2;
		int Expect;
	} cases[] = {
		{false, LEVEL2_DeathSlideshow, GA_Slideshow},
		{true, LEVEL2_DeathSlideshow, GA_Nothing},
		{false, 0, GA_Nothing},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Multiplayer);
		FPawnLevel level;
		APawnTestBody *body = level.Body();
		Game.MultiplayerGame = c.Multiplayer;
		LevelState.Flags2 = c.Flags2;
		body->Die(nullptr, nullptr);
		EXPECT_EQ(Game.PendingAction, c.Expect);
	}
}

TEST(PlayerPawn, RemovingTheActiveWeaponChoosesAnotherAndAnItemInTheBarLeavesIt)
{
	FPawnLevel level;
	APawnTestBody *body = level.Body();
	APawnTestGun *spare = FPawnLevel::Gun(body, 20);
	APawnTestGun *active = FPawnLevel::Gun(body, 10);
	HasAmmoAnswer = [](AWeapon *, EWeaponFireMode) { return true; };
	G_Players[0].activeWeapon = active;
	G_Players[0].refireCount = 3;
	// The spare has the higher order but is the one gun left, so it must be raised. The refire
	// count goes back to 0 with the change.
	body->RemoveInventory(active);
	// With no weapon left up, the chosen one is raised at once.
	EXPECT_EQ(G_Players[0].activeWeapon, spare);
	EXPECT_EQ(G_Players[0].refireCount, 0);
	EXPECT_EQ(G_Players[0].nextWeapon, NoWeaponChange);

	// Now the pending weapon is the one removed; the change has to be called off, or the player
	// would go on pointing at a weapon no longer owned.
	G_Players[0].nextWeapon = spare;
	body->RemoveInventory(spare);
	EXPECT_EQ(G_Players[0].nextWeapon, NoWeaponChange);
}

TEST(PlayerPawn, TheBodyRunsAndStandsBetweenItsSeeAndSpawnSequences)
{
	FPawnLevel level;
	// State 0 is the standing state, 1 and 2 form the running loop. Static, because the entries
	// point at each other and the bodies keep pointers into the array.
	static FActorState states[] = {
		NativeState("TNT1", 'A', -1, nullptr, nullptr),
		NativeState("TNT1", 'A', 4, nullptr, &states[2]),
		NativeState("TNT1", 'B', 4, nullptr, &states[1]),
		NativeState("TNT1", 'C', 4, nullptr, nullptr),  // a pain state, in neither
	};
	struct FCase
	{
		const char *What;
		int From;
		bool Walk;
		// A body already at state 2 must stay there and not start again at 1: the code has to
		// recognise the whole loop, not just its first state.
		int Expect;
	} cases[] = {
		{"standing starts running", 0, true, 1},
		{"running runs on", 2, true, 2},
		{"running stops", 2, false, 0},
		{"standing stands", 0, false, 0},
		{"another state is left alone", 3, true, 3},
		{"by either", 3, false, 3},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.What);
		APawnTestBody *body = level.Body();
		body->spawnlabelstate = &states[0];
		body->seelabelstate = &states[1];
		body->curstate = &states[c.From];
		if (c.Walk)
			body->EnterWalkAnimation();
		else
			body->EnterStandAnimation();
		EXPECT_EQ(body->curstate, &states[c.Expect]);
	}
}

// Half of the standing height of 56 is 28. Morphed players and dolls get the full 56, while a dead
// body keeps the 20 it had.
TEST(PlayerPawn, TheCrouchScalesTheOwnBodysHeightOnly)
{
	FPawnLevel level;
	struct FCase
	{
		const char *What;
		bool Own, Morphed;
		uint8_t LifeState;
		int32_t Health;
		fixed_t Expect;
	} cases[] = {
		{"the player's own body", true, false, PST_Live, 100, 28 * FRACUNIT},
		{"a morphed player", true, true, PST_Live, 100, 56 * FRACUNIT},
		{"a dead player", true, false, PST_Dead, 0, 20 * FRACUNIT},
		{"a voodoo doll", false, false, PST_Live, 100, 56 * FRACUNIT},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.What);
		APawnTestBody *body = level.Body();
		GiveRestingState(body);
		// Makes a second body the player's own, which leaves the tested one a doll. It comes
		// before the crouch scale is set, because Body resets that scale.
		if (!c.Own)
			level.Body(96);
		G_Players[0].crouchScale = FRACUNIT / 2;
		G_Players[0].morphTimeLeft = c.Morphed ? 5 : 0;
		G_Players[0].lifeState = c.LifeState;
		body->health = c.Health;
		// A height that is neither 56 nor 28, so each result shows whether Tick wrote the height
		// or left it alone.
		body->height = 20 * FRACUNIT;
		body->Tick();
		EXPECT_EQ(body->height, c.Expect);
	}
}

TEST(PlayerPawn, ALockedPlayerCannotUseItemsAndTheBarSelectsTheFirstBarItem)
{
	FPawnLevel level;
	APawnTestBody *body = level.Body();
	// Has the same class as the item below but not the INVBAR flag, so the bar must not select it
	// although it is first in the inventory.
	AInventory *plain = level.Item<APawnTestTool>(body);
	EXPECT_EQ(body->invBarSelected, nullptr);
	AInventory *shown = static_cast<AInventory *>(APawnTestTool::StaticClass.CreateObject());
	shown->Amount = 2;
	shown->ItemFlags = AInventory::INVBAR;
	body->AddInventory(shown);
	EXPECT_EQ(body->invBarSelected, shown);

	body->health = 100;
	G_Players[0].stateFlags = PLF_LOCKED;
	// A refused use must not cost an item: the amount stays 2, and the same call without the lock
	// takes it to 1.
	EXPECT_FALSE(body->UseInventory(shown));
	EXPECT_EQ(shown->Amount, 2);
	G_Players[0].stateFlags = 0;
	EXPECT_TRUE(body->UseInventory(shown));
	EXPECT_EQ(shown->Amount, 1);
	(void)plain;
}

TEST(PlayerPawn, MaximumHealthAndSoundClassComeFromTheClassTheSkinOrTheGame)
{
	FPawnLevel level;
	APawnTestBody *body = level.Body();
	const int savedCompat = compatflags;
	level.State.OnExit([=] { compatflags = savedCompat; });
	level.State.Keep(DehackedMiscValues);
	DehackedMiscValues.MaxHealth = 150;
	// 0 means that the class sets no maximum, so the DeHackEd value of 150 applies, or 100 with
	// the compat setting. A class value of 120 wins even while that setting is still on.
	body->maxhealth = 0;
	EXPECT_EQ(P_MaxHealthOf(body), 150);
	compat_dehhealth = true;
	EXPECT_EQ(P_MaxHealthOf(body), 100);
	body->maxhealth = 120;
	EXPECT_EQ(P_MaxHealthOf(body), 120);

	// With one class in the list, skin 0 belongs to that class and skin 1 counts as added. That is
	// why skin 0 gives the class's sound class and not the text "classskin".
	PlayerClassList = {{&APawnTestBody::StaticClass, 0, {}}};
	Skins.Clear();
	FSkinRecord classSkin{};
	snprintf(classSkin.SoundClass, sizeof(classSkin.SoundClass), "classskin");
	FSkinRecord added{};
	snprintf(added.SoundClass, sizeof(added.SoundClass), "marine");
	Skins.Push(classSkin);
	Skins.Push(added);
	G_Players[0].playerInfo.Skin = 1;
	EXPECT_STREQ(body->GetSoundClass(), "marine") << "an added skin's";
	G_Players[0].playerInfo.Skin = 0;
	EXPECT_STREQ(body->GetSoundClass(), "player") << "the class's, from the body's defaults";
	APawnTestBody::StaticClass.Meta.SetString(APMETA_SoundClass, "tester");
	EXPECT_STREQ(body->GetSoundClass(), "tester");
	// Two skins exist, so 2 is one past the end; the class's own name must be used in place of a
	// read outside the array.
	G_Players[0].playerInfo.Skin = 2;
	EXPECT_STREQ(body->GetSoundClass(), "tester") << "a skin number past the skins";
}

TEST(PlayerPawn, ANewBodyLivesInItsOwnStatAndDropsACrouchSpriteItsArtLacks)
{
	FPawnLevel level;
	// Set before the spawn, because the new body starts from the class defaults.
	SetCrouchSprite(5);
	APawnTestBody *body = level.Body();
	EXPECT_EQ(body->crouchsprite, 0) << "neither picture is among the lumps";
	// Walks just the travellers' stat, so finding the body there shows that it has left the stat
	// it would otherwise have.
	FThinkerWalker walker(&APawnTestBody::StaticClass, STAT_HUB_TRAVELLERS);
	EXPECT_EQ(walker.Next(), body);
}

TEST(PlayerPawn, TheMorphWeaponIsRaisedWhenItIsAWeapon)
{
	struct FCase
	{
		const char *Weapon;
		bool Raised;
	} cases[] = {{"PawnTestGun", true}, {"PawnTestTrinket", false}, {"None", false}};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Weapon);
		FPawnLevel level;
		APawnTestBody *body = level.Body();
		body->morphweapon = FNameRef(c.Weapon);
		// The next weapon, the active weapon and the height all start with values other than the
		// expected ones, so each check shows a real change, also in the rows that raise nothing.
		G_Players[0].nextWeapon = nullptr;
		G_Players[0].activeWeapon = static_cast<AWeapon *>(APawnTestGun::StaticClass.CreateObject());
		G_Players[0].weaponLayers[PLAYERSPRITE_Weapon].offsetY = WEAPONBOTTOM;
		// The weapon to raise is given; any other weapon is put away.
		P_DestroyAllInventory(body);
		body->RaiseMorphWeapon();
		EXPECT_EQ(G_Players[0].nextWeapon, NoWeaponChange);
		EXPECT_EQ(G_Players[0].weaponLayers[PLAYERSPRITE_Weapon].offsetY, WEAPONTOP);
		AInventory *given = body->FindInventory(&APawnTestGun::StaticClass);
		EXPECT_EQ(G_Players[0].activeWeapon, c.Raised ? given : nullptr);
		EXPECT_EQ(given != nullptr, c.Raised);
	}
}

TEST(PlayerPawn, GoingUnderAndComingUpWhileTheAirLastsPlayTheDiveAndSurfaceSounds)
{
	FPawnLevel level;
	APawnTestBody *body = level.Body();
	FSector &sector = FLevelFixture::SectorAt(64, 64);
	// Air that runs out at 200 still lasts at this time, while air that ran out at 50 is gone.
	LevelState.HubTime = 100;
	struct FCase
	{
		const char *What;
		bool Under;
		int32_t AirRunsOut;
		std::vector<std::string> Sounds;
	} cases[] = {
		{"diving", true, 200, {"*dive"}},
		{"staying under", true, 200, {}},
		{"surfacing", false, 200, {"*surface"}},
		{"diving again", true, 50, {"*dive"}},
		{"surfacing out of air", false, 50, {}},
	};
	// The rows share one body and depend on their order: a sound belongs to the change from the
	// row before, so "staying under" is silent because the body was already at level 3.
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.What);
		FMoveRecording recording;
		sector.MoreFlags = c.Under ? SECF_UnderWater : 0;
		G_Players[0].airRunsOut = c.AirRunsOut;
		body->UpdateWaterLevel(body->Z, false);
		EXPECT_EQ(body->WaterLevel, c.Under ? 3 : 0);
		EXPECT_EQ(MoveRecorder.Sounds, c.Sounds);
	}
}

// The limits are tested from both sides. A fall of 39 units a tic or faster is a splat, if that
// sound exists. A last blow below 10 is wimpy. Health from -50 to -99 is crazy, and -100 or lower
// looks for "*xdeath", then "*gibbed", then falls back to "*death" on channel 4.
TEST(PlayerPawn, TheDeathScreamFollowsTheFallTheLastBlowAndTheHealth)
{
	FPawnLevel level;
	struct FCase
	{
		const char *What;
		bool Player;
		uint16_t DeathSound;
		fixed_t MomZ;
		int32_t LastDamage, Health;
		// The names that the test's lookup reports as present; the choice must pass over a sound
		// that is not among them.
		std::set<std::string> Found;
		const char *Expect;  // null: the body's own death sound
		int Channel;
	} cases[] = {
		{"no player", false, 7, 0, 20, -10, {}, nullptr, 2},
		{"an own death sound", true, 7, 0, 20, -10, {"*death"}, nullptr, 2},
		{"a splat at -39", true, 0, -39 * FRACUNIT, 20, -10, {"*splat"}, "*splat", 4},
		{"slower is no splat", true, 0, -39 * FRACUNIT + 1, 20, -10, {"*splat"}, "*death", 2},
		{"no splat sound", true, 0, -40 * FRACUNIT, 20, -10, {}, "*death", 2},
		{"a wimpy blow", true, 0, 0, 9, -10, {"*wimpydeath"}, "*wimpydeath", 2},
		{"a harder blow", true, 0, 0, 10, -10, {"*wimpydeath"}, "*death", 2},
		{"-49 is no gibbing", true, 0, 0, 20, -49, {"*xdeath", "*crazydeath"}, "*death", 2},
		{"crazy at -50", true, 0, 0, 20, -50, {"*xdeath", "*crazydeath"}, "*crazydeath", 2},
		{"crazy at -99", true, 0, 0, 20, -99, {"*crazydeath"}, "*crazydeath", 2},
		{"xdeath below", true, 0, 0, 20, -100, {"*xdeath", "*crazydeath"}, "*xdeath", 2},
		{"gibbed without xdeath", true, 0, 0, 20, -100, {"*gibbed"}, "*gibbed", 4},
		{"death as the last word", true, 0, 0, 20, -100, {}, "*death", 4},
	};
	dmflags = 0;
	// Set after dmflags is cleared, since the splat rows need falling damage to be on.
	sv_falldamage = true;
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.What);
		APawnTestBody *body = level.Body();
		if (!c.Player)
			body->playerrecord = nullptr;
		body->deathsound = c.DeathSound;
		body->MomZ = c.MomZ;
		// counter1 is where the choice reads the damage of the last blow.
		body->counter1 = c.LastDamage;
		body->health = c.Health;
		const FDeathScream scream = P_ChooseDeathScream(
			body, [&](AActor *, const char *name) { return c.Found.count(name) != 0; });
		if (c.Expect == nullptr)
		{
			// A body with its own death sound, or without a player, is reported by sound number,
			// and the name stays null.
			EXPECT_EQ(scream.Sound, nullptr);
			EXPECT_EQ(scream.SoundId, c.DeathSound);
		}
		else
			EXPECT_STREQ(scream.Sound, c.Expect);
		EXPECT_EQ(scream.Channel, c.Channel);
	}
	sv_falldamage = false;
	APawnTestBody *body = level.Body();
	body->MomZ = -50 * FRACUNIT;
	// The lookup finds every name here, so the missing splat is due to the setting alone and not
	// to an absent sound.
	EXPECT_STREQ(P_ChooseDeathScream(body, [](AActor *, const char *) { return true; }).Sound, "*wimpydeath")
		<< "without falling damage there is no splat";
}

TEST(PlayerPawn, TheHeadTakesThePlayerInventoryAndViewAndFliesOffByTheSkullPopStream)
{
	FPawnLevel level;
	FRandomStream *stream = FRandomStream::FindStream("SkullPop");
	const uint32_t savedSeed = stream->GetSeed();
	level.State.OnExit([=] { stream->SetSeed(savedSeed); });
	stream->SetSeed(1234);
	// The same five numbers that the head will draw from this seed. The checks below use them in
	// order, so a further draw in P_DetachHead, or a change of order, fails the test.
	const std::vector<int> draws = StreamDraws(1234, 5);

	APawnTestBody *body = level.Body();
	body->health = -30;
	body->Angle = 0x12345678;
	body->flagword1 |= AActor::MF_SOLID;
	AInventory *item = level.Item<APawnTestTrinket>(body);
	// Set so that the check below can see the view move from the body to the head.
	G_Players[0].viewTarget = body;
	AActor *head = P_DetachHead(body, &APawnTestHead::StaticClass);
	ASSERT_NE(head, nullptr);
	EXPECT_EQ(head->GetClass(), &APawnTestHead::StaticClass);
	EXPECT_EQ(head->Z, body->Z + 48 * FRACUNIT);
	// The difference of two draws can go either way. Draws of 200 and 100 give 100 << 9 = 51200,
	// about 0.78 units a tic; upwards the head gets at least 2 units.
	EXPECT_EQ(head->MomX, (draws[0] - draws[1]) << 9);
	EXPECT_EQ(head->MomY, (draws[2] - draws[3]) << 9);
	EXPECT_EQ(head->MomZ, 2 * FRACUNIT + (draws[4] << 6));
	EXPECT_EQ(body->flagword1 & AActor::MF_SOLID, 0u);
	// The record moves to the head along with the inventory and the view, so the headless body is
	// no longer tied to the player.
	EXPECT_EQ(body->playerrecord, nullptr);
	EXPECT_EQ(head->playerrecord, &G_Players[0]);
	EXPECT_EQ(item->Owner, head);
	EXPECT_EQ(body->invchain, nullptr);
	EXPECT_EQ(head->health, -30);
	EXPECT_EQ(head->Angle, angle_t(0x12345678));
	EXPECT_EQ(G_Players[0].body, head);
	EXPECT_EQ(G_Players[0].viewTarget, head);
	EXPECT_EQ(G_Players[0].painFlashCount, 32);

	// Another class than a player chunk falls back to the standard head,
	// which these tests do not define: nothing happens.
	APawnTestBody *other = level.Body();
	// Body has just made this one the player's own, so the checks after the call can show that
	// neither the player nor the solid flag was touched.
	other->flagword1 |= AActor::MF_SOLID;
	EXPECT_EQ(P_DetachHead(other, &APawnTestTrinket::StaticClass), nullptr);
	EXPECT_NE(other->flagword1 & AActor::MF_SOLID, 0u);
	EXPECT_EQ(G_Players[0].body, other);
}

TEST(PlayerPawn, CrouchedBodiesShowTheirCrouchSpriteOrAreDrawnAtHalfHeight)
{
	FPawnLevel level;
	constexpr int Standing = 3, ClassCrouch = 5, SkinSprite = 6, SkinCrouch = 7;
	static FActorState standing = NativeState("TNT1", 'A', -1, nullptr, nullptr);
	standing.Sprite = Standing;
	Skins.Clear();
	FSkinRecord classSkin{};
	classSkin.YScale = FRACUNIT;
	FSkinRecord skin{};
	skin.Sprite = SkinSprite;
	skin.CrouchSprite = SkinCrouch;
	skin.YScale = 3 * FRACUNIT / 4;
	// A copy of the second skin without a crouch sprite, for the fallback to half height at a
	// scale other than 1.
	FSkinRecord flatSkin = skin;
	flatSkin.CrouchSprite = 0;
	Skins.Push(classSkin);
	Skins.Push(skin);
	Skins.Push(flatSkin);
	struct FCase
	{
		const char *What;
		int32_t Skin;
		int32_t ClassCrouchSprite;
		fixed_t CrouchScale;
		int Shown;
		int32_t Health;
		int ExpectSprite;
		fixed_t ExpectScale;
	} cases[] = {
		{"the class crouch sprite", 0, ClassCrouch, 0x8000, Standing, 100, ClassCrouch, FRACUNIT},
		{"it stays", 0, ClassCrouch, 0x8000, ClassCrouch, 100, ClassCrouch, FRACUNIT},
		{"standing up returns", 0, ClassCrouch, 0xC000, ClassCrouch, 100, Standing, FRACUNIT},
		{"no crouch sprite: half height", 0, 0, 0xBFFF, Standing, 100, Standing, FRACUNIT / 2},
		{"a dead body keeps its scale", 0, 0, 0x8000, Standing, 0, Standing, FRACUNIT},
		{"the skin's crouch sprite", 1, 0, 0x8000, SkinSprite, 100, SkinCrouch, 3 * FRACUNIT / 4},
		{"the skin's standing sprite back", 1, 0, FRACUNIT, SkinCrouch, 100, SkinSprite, 3 * FRACUNIT / 4},
		{"a skin without one: half its scale", 2, 0, 0x8000, SkinSprite, 100, SkinSprite, 3 * FRACUNIT / 8},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.What);
		APawnTestBody *body = level.Body();
		// The class default is what the scale is worked out from when skin 0 is used; the body's
		// own 12345 is a filler that must be overwritten in each row.
		DefaultFieldToChange(APawnTestBody::StaticClass, &AActor::yscale) = FRACUNIT;
		body->spawnlabelstate = &standing;
		body->spriteindex = uint16_t(c.Shown);
		body->health = c.Health;
		body->yscale = 12345;
		SetCrouchSprite(c.ClassCrouchSprite);
		G_Players[0].playerInfo.Skin = c.Skin;
		G_Players[0].crouchScale = c.CrouchScale;
		P_ApplyPlayerSkins();
		EXPECT_EQ(body->spriteindex, c.ExpectSprite);
		EXPECT_EQ(body->yscale, c.ExpectScale);
	}
}

namespace
{
// Runs lines of a KEYCONF lump and then the class listing; what they print
// after the file is added.
std::string RunKeyConf(const std::string &lines)
{
	FTempDir dir;
	const std::string path = dir.Write("classes.wad", FWadWriter().Lump("KEYCONF", lines).Build());
	FWadListNode *list = nullptr;
	W_AppendFileList(&list, path.c_str());
	// The capture starts before the file is added, so that message lands in the text as well and
	// is cut off at the end.
	FOutputCapture out(1);
	W_InitMultipleFiles(&list);
	// The KEYCONF commands need the start-up state. It is set in each call, because the call
	// before leaves the level state behind.
	Game.GameState = GS_Startup;
	D_ExecuteKeyConfLumps();
	// Start-up holds back commands that do not set start-up up.
	Game.GameState = GS_Level;
	C_RunCommand("playerclasses", 0);
	const std::string printed = out.Finish();
	// If nothing with a line break was printed, find returns npos, npos + 1 wraps to 0 and the
	// whole text is returned.
	return printed.substr(printed.find('\n') + 1);  // after the line that adds the file
}
}  // namespace

// The class list and the classes it names, without a level: the commands
// read the lump directory.
class FClassListFixture : public FActorFixture
{
public:
	FClassListFixture()
	{
		State.Hold(PlayerClassList).Keep(KeyConfMode).Hold(Game.GameState, GS_Startup);
		// The built-in base comes first, then the trinket, the body and the nameless body, so the
		// classes have the records and defaults that the commands look at.
		for (FActorClassInfo *info : {NativeInfoOf(APlayerPawn::StaticClass), &PawnTestInfos[6], &PawnTestInfos[8],
		                              &PawnTestInfos[9]})
		{
			State.Hold(info->Class->ActorInfo, info);
			// Registered before BuildDefaults, so that what is built next is undone together with
			// the rest of the saved state.
			HoldBuiltDefaults(State, info);
			info->BuildDefaults();
		}
	}
};

TEST(PlayerClass, KeyConfCommandsCheckTheClassItsNameAndFlags)
{
	FClassListFixture fixture;
	// One entry stands in the list beforehand, so the accepted line must become entry 1 and the
	// refused ones must add nothing.
	PlayerClassList = {{&APawnTestBody::StaticClass, 0, {}}};
	const std::string printed = RunKeyConf(
		"addplayerclass\n"
		"addplayerclass Nonesuch\n"
		"addplayerclass PawnTestTrinket\n"
		"addplayerclass PawnTestNameless\n"
		"addplayerclass PawnTestBody NoMenu bogus\n");
	EXPECT_NE(printed.find("Unknown player class 'Nonesuch'\n"), std::string::npos) << printed;
	EXPECT_NE(printed.find("Invalid player class 'PawnTestTrinket'\n"), std::string::npos) << printed;
	EXPECT_NE(printed.find("Missing displayname for player class 'PawnTestNameless'\n"), std::string::npos)
		<< printed;
	// An unknown flag is reported but does not cost the class its place: the entry is added with
	// NoMenu alone.
	EXPECT_NE(printed.find("Unknown flag 'bogus' for player class 'PawnTestBody'\n"), std::string::npos) << printed;
	EXPECT_NE(printed.find("  0 Tester\n  1 Tester\n"), std::string::npos) << printed;
	ASSERT_EQ(PlayerClassList.size(), 2u);
	EXPECT_EQ(PlayerClassList[1].type, &APawnTestBody::StaticClass);
	EXPECT_EQ(PlayerClassList[1].flags, uint32_t(FPlayerClassEntry::PCF_NoMenu));

	// The whole output must be this one line: the clear removed both entries, and neither command
	// complains.
	EXPECT_EQ(RunKeyConf("clearplayerclasses\naddplayerclass PawnTestBody\n"), "  0 Tester\n");
}

TEST(PlayerClass, OutsideKeyConfTheListCommandsChangeNothing)
{
	FClassListFixture fixture;
	Game.GameState = GS_Level;
	PlayerClassList = {{&APawnTestBody::StaticClass, 0, {}}};
	KeyConfMode = false;
	FOutputCapture out(1);
	C_RunCommand("addplayerclass PawnTestBody", 0);
	// Even an unknown class gives no message here, which shows that the command stops before it
	// looks up the name.
	C_RunCommand("addplayerclass Nonesuch", 0);
	C_RunCommand("clearplayerclasses", 0);
	EXPECT_EQ(out.Finish(), "");
	EXPECT_EQ(PlayerClassList.size(), 1u);
}

TEST(PlayerClass, BuiltinClassesThatAreNotPlayerClassesAreLeftOutByName)
{
	FClassListFixture fixture;
	struct FCase
	{
		EGameType Game;
		size_t Count;
		const char *Printed;
	} cases[] = {
		{GAME_Tesk, 1, ""},
		{GAME_Talvo, 0,
		 "Built-in player class 'FighterPlayer' is not defined\n"
		 "Built-in player class 'ClericPlayer' is not defined\n"
		 "Built-in player class 'MagePlayer' is not defined\n"},
	};
	// The first game's class comes from the package's definitions: a class
	// of its name stands in for it here.
	const unsigned int classCount = FObjectClass::AllClasses().Size();
	APlayerPawn::StaticClass.DeriveClass(FNameRef("TeskPlayer"), APlayerPawn::StaticClass.Size);
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Game);
		PlayerClassList.clear();
		GameProfile.GameType = c.Game;
		FOutputCapture out(1);
		P_SetupBuiltinPlayerClasses();
		EXPECT_EQ(out.Finish(), c.Printed);
		EXPECT_EQ(PlayerClassList.size(), c.Count);
	}
	// The list is emptied before the derived class is removed, because its entry would otherwise
	// point at a class that no longer exists.
	PlayerClassList.clear();
	FObjectClass::RemoveDerivedClassesSince(classCount);
	// With an empty list 0 is already out of range, and a negative number must give null as well.
	EXPECT_EQ(P_PlayerClassType(0), nullptr);
	EXPECT_EQ(P_PlayerClassType(-1), nullptr);
}
