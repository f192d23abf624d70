// The first game's weapons, ammunition and player class as the real package
// defines them, checked for how they fit together: a weapon's pickup hands
// over the weapon and feeds the kind of ammunition it fires, ammunition
// pickups fill their kind up to its maximum and no further, the backpack
// doubles every maximum, every weapon can be drawn in the player's hands,
// and the player starts with its fists and a loaded pistol in hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "actordefs/defaults.h"
#include "actordefs/d_dropitems.h"
#include "actordefs/info.h"
#include "core/basictypes.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "game/g_skill.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"
#include "play/actors/p_actionfunctions.h"
#include "play/actors/p_player.h"
#include "render/r_sprites.h"
#include "tests/package/package_world.h"

namespace
{
const FObjectClass *ClassNamed(const char *name)
{
	const FObjectClass *type = FObjectClass::FindClassNamed(name);
	EXPECT_NE(type, nullptr) << "the package defines no class " << name;
	return type;
}

// The class defaults' values, copied out where the sanitizer lets a default
// instance be read as its class.
struct FWeaponDefaults
{
	const FObjectClass *AmmoType;
	int32_t AmmoGive;
	int32_t AmmoUse;
};

DEFAULTS_ACCESS FWeaponDefaults WeaponDefaults(const FObjectClass *type)
{
	const auto *weapon = reinterpret_cast<const AWeapon *>(type->Defaults);
	return {weapon->AmmoType1, weapon->AmmoGive1, weapon->AmmoUse1};
}

struct FAmmoDefaults
{
	int32_t Amount;
	int32_t MaxAmount;
	int32_t BackpackAmount;
	int32_t BackpackMaxAmount;
};

DEFAULTS_ACCESS FAmmoDefaults AmmoDefaults(const FObjectClass *type)
{
	const auto *ammo = reinterpret_cast<const AAmmo *>(type->Defaults);
	return {ammo->Amount, ammo->MaxAmount, ammo->BackpackAmount, ammo->BackpackMaxAmount};
}

int32_t CarriedAmount(APlayerPawn *body, const FObjectClass *type)
{
	const AInventory *item = body->FindInventory(type);
	return item != nullptr ? item->Amount : 0;
}

// What a pickup of that many rounds adds at the world's skill.
int32_t ScaledForSkill(int32_t amount)
{
	return int32_t((int64_t(amount) * G_GetSkillValue(SKILLP_AmmoFactor)) >> 16);
}

// At the body's feet, as a pickup lies when the body walks onto it.
AActor *SpawnAtBody(FPackageWorld &world, const char *className)
{
	return world.Spawn(className, double(world.Body()->X) / FRACUNIT, double(world.Body()->Y) / FRACUNIT);
}

constexpr const char *AmmoKinds[] = {"Clip", "Shell", "RocketAmmo", "Cell"};
constexpr const char *Weapons[] = {"Fist",     "Chainsaw",       "Pistol",      "Shotgun",
                                   "SuperShotgun", "Chaingun", "RocketLauncher", "PlasmaRifle", "BFG9000"};
}  // namespace

TEST(WeaponsPackage, TouchingAWeaponGivesTheWeaponAndFeedsTheAmmunitionItFires)
{
	struct FRow
	{
		const char *Weapon;
		const char *Ammo;  // null: fires with none
	};
	// The pistol is carried from the start: its pickup brings bullets only.
	const FRow rows[] = {
		{"Chainsaw", nullptr},
		{"Pistol", "Clip"},
		{"Shotgun", "Shell"},
		{"SuperShotgun", "Shell"},
		{"Chaingun", "Clip"},
		{"RocketLauncher", "RocketAmmo"},
		{"PlasmaRifle", "Cell"},
		{"BFG9000", "Cell"},
	};
	FPackageWorld world;
	APlayerPawn *body = world.Body();
	ASSERT_NE(body, nullptr) << world.Loading;
	for (const FRow &row : rows)
	{
		SCOPED_TRACE(row.Weapon);
		const FObjectClass *weaponType = ClassNamed(row.Weapon);
		ASSERT_NE(weaponType, nullptr);
		const FObjectClass *ammoType = row.Ammo != nullptr ? ClassNamed(row.Ammo) : nullptr;
		const FWeaponDefaults defaults = WeaponDefaults(weaponType);
		EXPECT_EQ(defaults.AmmoType, ammoType);

		const int32_t before = ammoType != nullptr ? CarriedAmount(body, ammoType) : 0;
		world.Touch(SpawnAtBody(world, row.Weapon));

		auto *carried = static_cast<AWeapon *>(body->FindInventory(weaponType));
		ASSERT_NE(carried, nullptr);
		if (ammoType == nullptr)
		{
			EXPECT_EQ(carried->Ammo1, nullptr);
			continue;
		}
		AInventory *ammo = body->FindInventory(ammoType);
		ASSERT_NE(ammo, nullptr);
		EXPECT_EQ(carried->Ammo1, ammo);
		EXPECT_GT(defaults.AmmoGive, 0);
		EXPECT_EQ(ammo->Amount, std::min(ammo->MaxAmount, before + ScaledForSkill(defaults.AmmoGive)));
		// Every shot the weapon makes is one its pickup paid for.
		EXPECT_GE(defaults.AmmoGive, defaults.AmmoUse);
		EXPECT_GT(defaults.AmmoUse, 0);
	}
}

TEST(WeaponsPackage, AmmunitionPickupsFillTheirKindUpToItsMaximum)
{
	struct FRow
	{
		const char *Pickup;
		const char *Kind;
	};
	const FRow rows[] = {
		{"Clip", "Clip"},
		{"ClipBox", "Clip"},
		{"Shell", "Shell"},
		{"ShellBox", "Shell"},
		{"RocketAmmo", "RocketAmmo"},
		{"RocketBox", "RocketAmmo"},
		{"Cell", "Cell"},
		{"CellPack", "Cell"},
	};
	for (const FRow &row : rows)
	{
		SCOPED_TRACE(row.Pickup);
		FPackageWorld world;
		APlayerPawn *body = world.Body();
		ASSERT_NE(body, nullptr) << world.Loading;
		const FObjectClass *kind = ClassNamed(row.Kind);
		const FObjectClass *pickup = ClassNamed(row.Pickup);
		ASSERT_NE(kind, nullptr);
		ASSERT_NE(pickup, nullptr);
		EXPECT_EQ(AMMO_BaseClass(pickup), kind);
		const int32_t maximum = AmmoDefaults(kind).MaxAmount;
		const int32_t each = ScaledForSkill(AmmoDefaults(pickup).Amount);
		ASSERT_GT(each, 0);
		ASSERT_GT(maximum, each);

		// Enough pickups to pass the maximum; each adds its amount until the
		// kind is full, and the kind never holds more.
		const int32_t touches = maximum / each + 2;
		for (int32_t i = 0; i < touches; ++i)
		{
			const int32_t before = CarriedAmount(body, kind);
			world.Touch(SpawnAtBody(world, row.Pickup));
			ASSERT_EQ(CarriedAmount(body, kind), std::min(maximum, before + each)) << "pickup " << i + 1;
		}
		EXPECT_EQ(CarriedAmount(body, kind), maximum);
		EXPECT_EQ(body->FindInventory(kind)->MaxAmount, maximum);
		if (pickup != kind)
		{
			EXPECT_EQ(body->FindInventory(pickup), nullptr) << "a large pickup arrives as its kind";
		}
	}
}

TEST(WeaponsPackage, TheBackpackDoublesEveryMaximumAndBringsSomeOfEachKind)
{
	FPackageWorld world;
	APlayerPawn *body = world.Body();
	ASSERT_NE(body, nullptr) << world.Loading;
	int32_t before[std::size(AmmoKinds)];
	for (size_t i = 0; i < std::size(AmmoKinds); ++i)
		before[i] = CarriedAmount(body, ClassNamed(AmmoKinds[i]));

	world.Touch(SpawnAtBody(world, "Backpack"));
	ASSERT_NE(body->FindInventory(ClassNamed("Backpack")), nullptr);
	for (size_t i = 0; i < std::size(AmmoKinds); ++i)
	{
		SCOPED_TRACE(AmmoKinds[i]);
		const FObjectClass *kind = ClassNamed(AmmoKinds[i]);
		const FAmmoDefaults defaults = AmmoDefaults(kind);
		const AInventory *carried = body->FindInventory(kind);
		ASSERT_NE(carried, nullptr);
		EXPECT_EQ(carried->MaxAmount, 2 * defaults.MaxAmount);
		EXPECT_EQ(defaults.BackpackMaxAmount, 2 * defaults.MaxAmount);
		EXPECT_GT(defaults.BackpackAmount, 0);
		EXPECT_EQ(carried->Amount, before[i] + ScaledForSkill(defaults.BackpackAmount));
	}

	// With the backpack a kind fills past its old maximum.
	const FObjectClass *shell = ClassNamed("Shell");
	const int32_t oldMaximum = AmmoDefaults(shell).MaxAmount;
	for (int i = 0; i < 2 * oldMaximum && CarriedAmount(body, shell) <= oldMaximum; ++i)
		world.Touch(SpawnAtBody(world, "ShellBox"));
	EXPECT_GT(CarriedAmount(body, shell), oldMaximum);
}

TEST(WeaponsPackage, EveryWeaponsReadyFrameHasAPicture)
{
	FPackageWorld world;
	ASSERT_GT(SpriteTable.Count, 0u) << world.Loading;
	for (const char *name : Weapons)
	{
		SCOPED_TRACE(name);
		const FObjectClass *type = ClassNamed(name);
		ASSERT_NE(type, nullptr);
		ASSERT_NE(type->ActorInfo, nullptr);
		const FActorState *ready = type->ActorInfo->FindState(NAME_Ready);
		ASSERT_NE(ready, nullptr);
		ASSERT_LT(ready->Sprite, SpriteTable.Count);
		const FSpriteRecord &sprite = SpriteTable.Records[ready->Sprite];
		EXPECT_LT(ready->GetFrame(), sprite.NumFrames) << sprite.Name;
	}
}

// A flash that ran out without putting the light back would leave the level
// lit after the shot; the chaingun picks its second flash frame, and the
// plasma rifle one of two at random, as the state after Flash when that
// state shows the same sprite, else Flash itself every time.
TEST(WeaponsPackage, EveryFlashEndsInTheDarkAndTheTwoFrameFlashesHaveTheirSecondFrame)
{
	FPackageWorld world;
	constexpr int MaxFlashLength = 16;
	for (const char *name : Weapons)
	{
		SCOPED_TRACE(name);
		const FObjectClass *type = ClassNamed(name);
		ASSERT_NE(type, nullptr);
		const FActorState *flash = type->ActorInfo->FindState(NAME_Flash);
		if (flash == nullptr)
			continue;
		const FActorState *state = flash;
		int length = 1;
		for (; state->NextState != nullptr && length < MaxFlashLength; ++length)
			state = state->NextState;
		EXPECT_EQ(state->NextState, nullptr) << "the flash loops";
		EXPECT_EQ(state->Action, &A_Light0);
		EXPECT_EQ(state->GetTics(), 0);
	}
	for (const char *name : {"Chaingun", "PlasmaRifle"})
	{
		SCOPED_TRACE(name);
		const FActorClassInfo *info = ClassNamed(name)->ActorInfo;
		const FActorState *flash = info->FindState(NAME_Flash);
		ASSERT_NE(flash, nullptr);
		ASSERT_TRUE(info->OwnsState(flash + 1));
		EXPECT_EQ(flash[1].Sprite, flash->Sprite);
		EXPECT_NE(flash[1].GetFrame(), flash->GetFrame());
		EXPECT_EQ(flash[1].NextState, flash->NextState) << "both frames end the same way";
	}
}

TEST(WeaponsPackage, ThePlayerStartsWithItsFistsAndALoadedPistolInHand)
{
	FPackageWorld world;
	APlayerPawn *body = world.Body();
	ASSERT_NE(body, nullptr) << world.Loading;
	const FObjectClass *pistol = ClassNamed("Pistol");
	const FObjectClass *clip = ClassNamed("Clip");
	EXPECT_NE(body->FindInventory(ClassNamed("Fist")), nullptr);
	ASSERT_NE(body->FindInventory(pistol), nullptr);
	ASSERT_NE(world.Player().activeWeapon, nullptr);
	EXPECT_EQ(world.Player().activeWeapon->FetchClass(), pistol);

	// The bullets carried are those of the class's start list, not the
	// pistol's pickup amount.
	int32_t listed = 0;
	for (const FDropItem *entry = DEF_GetDropItems(body->FetchClass()); entry != nullptr; entry = entry->Next)
	{
		if (FObjectClass::FindClassByName(entry->Name) == clip)
			listed += entry->Amount;
	}
	EXPECT_GT(listed, 0);
	EXPECT_EQ(CarriedAmount(body, clip), listed);
	EXPECT_EQ(static_cast<AWeapon *>(body->FindInventory(pistol))->Ammo1, body->FindInventory(clip));
}
