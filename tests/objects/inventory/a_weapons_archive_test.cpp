// A weapon's archive form: a carried weapon with its ammunition and twin
// comes back linked as it was, and every class or object of the wrong kind
// read back refuses the savegame by name.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/dobject.h"
#include "core/dthinker.h"
#include "tests/core/archive_support.h"
#include "tests/core/error_support.h"
#include "tests/objects/inventory/weapon_fixture.h"

namespace
{
// Writes weapons to savegame bytes and reads them back to compare what returns. Written turns one
// weapon, with all it refers to, into bytes, and an FArchiveReader rebuilds objects from them. One
// test clears the world between the two steps and checks fields and links. The other spoils one
// reference in each case and expects the reading side to raise an error that names the offending
// class.
class WeaponArchive : public testing::Test
{
protected:
	FBytes Written(AWeapon *weapon)
	{
		FArchiveWriter writer;
		DObject *object = weapon;
		writer->ArchiveObjectRef(object, &AWeapon::StaticClass);
		return writer.Bytes();
	}

	FWeaponFixture World;
};

TEST_F(WeaponArchive, ACarriedWeaponComesBackWithItsLinks)
{
	AWeapon *gun = World.Spawn<AWpnGun>();
	gun->JoinOwner(World.Monster);
	// The values below include negative ones and ones wider than 16 bits, so a field that lost its
	// sign or its upper half on the way would show up.
	gun->AmmoGive2 = -7;
	gun->Kickback = 150;
	gun->YAdjust = -0x18000;
	gun->SelectionOrder = 1300;
	gun->BotCombatDist = 0x2000000;
	gun->bAltFire = true;
	gun->Ammo1->Amount = 33;
	const FBytes bytes = Written(gun);
	// The bytes are taken before the thinkers are cleared, so what comes back is built from them
	// alone. From here on gun must not be used.
	DThinker::ClearAllThinkers();

	FArchiveReader reader(bytes);
	DObject *object = nullptr;
	reader->ArchiveObjectRef(object, &AWeapon::StaticClass);
	auto *read = dynamic_cast<AWpnGun *>(object);
	ASSERT_NE(read, nullptr);
	EXPECT_EQ(read->AmmoType1, &AWpnShells::StaticClass);
	EXPECT_EQ(read->AmmoType2, &AWpnCells::StaticClass);
	EXPECT_EQ(read->SisterWeaponType, &AWpnPoweredGun::StaticClass);
	EXPECT_EQ(read->AmmoGive1, 20);
	EXPECT_EQ(read->AmmoGive2, -7);
	EXPECT_EQ(read->AmmoUse1, 1);
	EXPECT_EQ(read->Kickback, 150);
	EXPECT_EQ(read->YAdjust, -0x18000);
	EXPECT_EQ(read->SelectionOrder, 1300);
	EXPECT_EQ(read->BotCombatDist, 0x2000000);
	EXPECT_TRUE(read->bAltFire);
	ASSERT_NE(read->Ammo1, nullptr);
	EXPECT_EQ(read->Ammo1->FetchClass(), &AWpnShells::StaticClass);
	EXPECT_EQ(read->Ammo1->Amount, 33);
	ASSERT_NE(read->Ammo2, nullptr);
	EXPECT_EQ(read->Ammo2->FetchClass(), &AWpnCells::StaticClass);
	ASSERT_NE(read->SisterWeapon, nullptr);
	EXPECT_EQ(read->SisterWeapon->FetchClass(), &AWpnPoweredGun::StaticClass);
	EXPECT_EQ(read->SisterWeapon->SisterWeapon, read) << "the twins point at each other again";
	EXPECT_EQ(read->SisterWeapon->Ammo1, read->Ammo1) << "one shells item, shared";
	EXPECT_EQ(read->Owner, read->Ammo1->Owner);
}

TEST_F(WeaponArchive, ReferencesOfTheWrongKindAreRefused)
{
	struct FCase
	{
		const char *Why;
		// Runs on a gun that has already joined its owner, because two of the cases reuse the twin
		// and the shells that joining linked.
		std::function<void(AWeapon *)> Spoil;
		const char *WantName;  // the class the message names
	} const cases[] = {
		{"an ammunition type that is no ammunition",
		 [](AWeapon *gun) { gun->AmmoType1 = &AWpnGun::StaticClass; }, "WpnGun"},
		{"a second ammunition type that is no ammunition",
		 [](AWeapon *gun) { gun->AmmoType2 = &AWpnMonster::StaticClass; }, "WpnMonster"},
		{"a sister type that is no weapon",
		 [](AWeapon *gun) { gun->SisterWeaponType = &AWpnShells::StaticClass; }, "WpnShells"},
		{"a projectile type that is no actor",
		 [](AWeapon *gun) { gun->ProjectileType = &DThinker::StaticClass; }, "Thinker"},
		{"an ammunition item of another class",
		 [](AWeapon *gun) { gun->Ammo2 = gun->SisterWeapon; }, "WpnPoweredGun"},
		{"a sister item that is no weapon",
		 [](AWeapon *gun) { gun->SisterWeapon = reinterpret_cast<AWeapon *>(gun->Ammo1); }, "WpnShells"},
	};
	for (const FCase &c : cases)
	{
		AWeapon *gun = World.Spawn<AWpnGun>();
		gun->JoinOwner(World.Monster);
		c.Spoil(gun);
		const FBytes bytes = Written(gun);
		FArchiveReader reader(bytes);
		const std::string message = RaisedMessage([&] {
			DObject *object = nullptr;
			reader->ArchiveObjectRef(object, &AWeapon::StaticClass);
		});
		// A refused read leaves behind the objects made before the error. They go before the next
		// case starts.
		reader->DestroyObjectsRead();
		EXPECT_NE(message.find(c.WantName), std::string::npos) << c.Why << ": " << message;
		// The spoilt links are cleared before the inventory is destroyed, so that no item of the
		// wrong class is reached through them.
		gun->SisterWeapon = nullptr;
		gun->Ammo1 = gun->Ammo2 = nullptr;
		P_DestroyAllInventory(World.Monster);
	}
}
}  // namespace
