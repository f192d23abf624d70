// Pointer substitution in a player record: every object pointer that names
// the old object must follow it, and nothing else may move.
#include <gtest/gtest.h>

#include <cstdint>

#include "play/actors/p_player.h"

namespace {

// Fake addresses: the records only compare and store them.
template <class T>
T *Fake(uintptr_t address)
{
	return reinterpret_cast<T *>(address);
}

TEST(PlayerFixPointers, ReplacesEveryObjectPointerAndNothingElse)
{
	void *const oldObject = Fake<void>(0x1000);
	void *const newObject = Fake<void>(0x2000);

	// Four fields of three pointer types get the same address. Each has its own check below, so a
	// field that FixPointers misses is reported by itself.
	FPlayer player{};
	player.body = static_cast<APlayerPawn *>(oldObject);
	player.viewTarget = static_cast<AActor *>(oldObject);
	player.activeWeapon = static_cast<AWeapon *>(oldObject);
	player.nextWeapon = static_cast<AWeapon *>(oldObject);
	// The class and state pointers hold addresses other than the old object's, and health is no
	// pointer at all, so all three must come through unchanged.
	player.bodyClass = Fake<FObjectClass>(0x3000);
	player.weaponLayers[0].state = Fake<FActorState>(0x4000);
	player.health = 77;

	player.FixPointers(oldObject, newObject);

	EXPECT_EQ(player.body, newObject);
	EXPECT_EQ(player.viewTarget, newObject);
	EXPECT_EQ(player.activeWeapon, newObject);
	EXPECT_EQ(player.nextWeapon, newObject);
	EXPECT_EQ(player.bodyClass, Fake<FObjectClass>(0x3000));
	EXPECT_EQ(player.weaponLayers[0].state, Fake<FActorState>(0x4000));
	EXPECT_EQ(player.health, 77);
}

// Clearing is the same substitution with null as the new object. Matching and foreign pointers
// alternate between the fields, so a version that clears everything fails here, as does one that
// clears nothing.
TEST(PlayerFixPointers, ClearingTouchesOnlyFieldsNamingTheObject)
{
	void *const condemned = Fake<void>(0x1000);
	APlayerPawn *const otherBody = Fake<APlayerPawn>(0x5000);
	AWeapon *const otherWeapon = Fake<AWeapon>(0x6000);

	FPlayer player{};
	player.body = otherBody;
	player.viewTarget = static_cast<AActor *>(condemned);
	player.activeWeapon = otherWeapon;
	player.nextWeapon = static_cast<AWeapon *>(condemned);

	player.FixPointers(condemned, nullptr);

	// The foreign body and weapon must survive although the view target and next weapon beside
	// them are cleared.
	EXPECT_EQ(player.body, otherBody);
	EXPECT_EQ(player.viewTarget, nullptr);
	EXPECT_EQ(player.activeWeapon, otherWeapon);
	EXPECT_EQ(player.nextWeapon, nullptr);
}

}  // namespace
