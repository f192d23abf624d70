// Weapon defaults from numbered properties: every weapon field they name,
// and the ammunition and twin classes named before they exist, which stay
// names until the finishing checks resolve or refuse them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "actordefs/defaults.h"
#include "objects/a_itemdefaults.h"
#include "tests/core/error_support.h"
#include "tests/objects/inventory/weapon_fixture.h"
#include "tests/support/actorrecords.h"

// Checks how numbered properties fill a weapon class's defaults, and when the classes they name
// are looked up. Build stores the three names, throws away the old defaults and has NamedGunInfo
// make new ones through NamedGunDefaults; Default then reads single fields out of that raw block.
// Ammunition and sister weapon names wait until WPN_ResolveTypeNames is called, and its flag
// decides whether a wrong name raises an error or passes in silence.
class AWpnNamedGun : public AWeapon
{
	DECLARE_OBJECT_CLASS(AWpnNamedGun, AWeapon)
};

DEFINE_OBJECT_CLASS(AWpnNamedGun)

namespace
{
// The defaults function takes no arguments, so Build hands it the names through these; they must
// be set before BuildDefaults runs.
const char *AmmoName1 = "";
const char *AmmoName2 = "";
const char *SisterName = "";

void NamedGunDefaults()
{
	SetDefaultString(DP_WeaponAmmoType1, AmmoName1);
	SetDefaultString(DP_WeaponAmmoType2, AmmoName2);
	SetDefaultString(DP_WeaponSisterWeapon, SisterName);
	SetDefaultString(DP_WeaponProjectileType, "WpnMonster");
	SetDefaultInt(DP_WeaponFlags, int32_t(AWeapon::NOAUTOFIRE));
	// Adds to the flags written just before: the test expects both bits, so this must not replace
	// the first.
	SetDefaultInt(DP_WeaponFlagsSet, int32_t(AWeapon::BFG));
	SetDefaultInt(DP_WeaponAmmoGive1, 11);
	SetDefaultInt(DP_WeaponAmmoGive2, 12);
	SetDefaultInt(DP_WeaponAmmoUse1, 3);
	SetDefaultInt(DP_WeaponAmmoUse2, 4);
	SetDefaultInt(DP_WeaponKickback, 90);
	SetDefaultInt(DP_WeaponYAdjust, 0x01FF0000);  // only the low 24 bits count
	SetDefaultInt(DP_WeaponSelectionOrder, 700);
	SetDefaultInt(DP_WeaponBotCombatDistance, 0x1800000);
}

FActorClassInfo NamedGunInfo = {&AWpnNamedGun::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0, -1,
                                nullptr, nullptr, nullptr, NamedGunDefaults};

// A field of the class's default instance, which is never constructed.
template <typename T>
DEFAULTS_ACCESS T Default(T AWeapon::*field)
{
	return reinterpret_cast<const AWeapon *>(AWpnNamedGun::StaticClass.Defaults)->*field;
}

class WeaponDefaults : public testing::Test
{
protected:
	void SetUp() override
	{
		World.State.Hold(AWpnNamedGun::StaticClass.ActorInfo, &NamedGunInfo);
		HoldBuiltDefaults(World.State, &NamedGunInfo);
	}

	// The class's defaults built afresh for those names.
	void Build(const char *ammo1, const char *ammo2, const char *sister)
	{
		AmmoName1 = ammo1;
		AmmoName2 = ammo2;
		SisterName = sister;
		// The block is raw memory that no constructor ran on, so it is freed without a destructor.
		// Clearing the pointer keeps the freed block from being taken for finished defaults by the
		// build that follows.
		free(AWpnNamedGun::StaticClass.Defaults);
		AWpnNamedGun::StaticClass.Defaults = nullptr;
		NamedGunInfo.BuildDefaults();
	}

	FWeaponFixture World;
};

TEST_F(WeaponDefaults, NumberedPropertiesWriteTheWeaponFields)
{
	Build("WpnShells", "", "WpnGun");
	EXPECT_EQ(Default(&AWeapon::WeaponFlags), AWeapon::NOAUTOFIRE | AWeapon::BFG);
	EXPECT_EQ(Default(&AWeapon::AmmoGive1), 11);
	EXPECT_EQ(Default(&AWeapon::AmmoGive2), 12);
	EXPECT_EQ(Default(&AWeapon::AmmoUse1), 3);
	EXPECT_EQ(Default(&AWeapon::AmmoUse2), 4);
	EXPECT_EQ(Default(&AWeapon::Kickback), 90);
	// 0x01FF0000 without its top byte is 0xFF0000, and bit 23 then counts as the sign: 0xFF0000 -
	// 0x1000000 = -0x10000.
	EXPECT_EQ(Default(&AWeapon::YAdjust), -0x10000);
	EXPECT_EQ(Default(&AWeapon::SelectionOrder), 700);
	EXPECT_EQ(Default(&AWeapon::BotCombatDist), 0x1800000);
	// Unlike the ammunition and sister classes, this one is already resolved when the build ends.
	EXPECT_EQ(Default(&AWeapon::ProjectileType), &AWpnMonster::StaticClass);

	EXPECT_EQ(Default(&AWeapon::AmmoType1), nullptr) << "a name until the finishing checks";
	EXPECT_EQ(Default(&AWeapon::SisterWeaponType), nullptr);
	WPN_ResolveTypeNames(&AWpnNamedGun::StaticClass, true);
	EXPECT_EQ(Default(&AWeapon::AmmoType1), &AWpnShells::StaticClass);
	EXPECT_EQ(Default(&AWeapon::AmmoType2), nullptr);
	EXPECT_EQ(Default(&AWeapon::SisterWeaponType), &AWpnGun::StaticClass);
}

// A name with no class behind it is reported as unknown, one whose class does not fit as invalid:
// WpnShells passes as ammunition but not as a sister weapon. The last case turns the check off and
// gives three wrong names, none of which may raise anything.
TEST_F(WeaponDefaults, TheFinishingChecksRefuseWrongNames)
{
	struct FCase
	{
		const char *Ammo1, *Ammo2, *Sister;
		bool Check;
		const char *Want;  // "" when accepted
	} const cases[] = {
		{"WpnShells", "WpnCells", "WpnPoweredGun", true, ""},
		{"NoSuchAmmo", "", "", true, "Unknown ammo type 'NoSuchAmmo' in 'WpnNamedGun'"},
		{"", "WpnBigShells", "", true, "Invalid ammo type 'WpnBigShells' in 'WpnNamedGun'"},
		{"", "", "NoSuchGun", true, "Unknown sister weapon type 'NoSuchGun' in 'WpnNamedGun'"},
		{"", "", "WpnShells", true, "Invalid sister weapon type 'WpnShells' in 'WpnNamedGun'"},
		{"NoSuchAmmo", "WpnBigShells", "WpnShells", false, ""},
	};
	for (const FCase &c : cases)
	{
		Build(c.Ammo1, c.Ammo2, c.Sister);
		const std::string message =
			RaisedMessage([&] { WPN_ResolveTypeNames(&AWpnNamedGun::StaticClass, c.Check); });
		if (*c.Want == '\0')
			EXPECT_EQ(message, "(nothing raised)") << c.Ammo1 << c.Ammo2 << c.Sister;
		else
			EXPECT_NE(message.find(c.Want), std::string::npos) << message;
	}
}
}  // namespace
