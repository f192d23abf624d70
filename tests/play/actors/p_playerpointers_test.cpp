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

	FPlayer player{};
	player.Body = static_cast<APlayerPawn *>(oldObject);
	player.Camera = static_cast<AActor *>(oldObject);
	player.ReadyWeapon = static_cast<AWeapon *>(oldObject);
	player.PendingWeapon = static_cast<AWeapon *>(oldObject);
	player.Class = Fake<FObjectClass>(0x3000);
	player.WeaponLayers[0].State = Fake<FActorState>(0x4000);
	player.Health = 77;

	player.FixPointers(oldObject, newObject);

	EXPECT_EQ(player.Body, newObject);
	EXPECT_EQ(player.Camera, newObject);
	EXPECT_EQ(player.ReadyWeapon, newObject);
	EXPECT_EQ(player.PendingWeapon, newObject);
	EXPECT_EQ(player.Class, Fake<FObjectClass>(0x3000));
	EXPECT_EQ(player.WeaponLayers[0].State, Fake<FActorState>(0x4000));
	EXPECT_EQ(player.Health, 77);
}

TEST(PlayerFixPointers, ClearingTouchesOnlyFieldsNamingTheObject)
{
	void *const condemned = Fake<void>(0x1000);
	APlayerPawn *const otherBody = Fake<APlayerPawn>(0x5000);
	AWeapon *const otherWeapon = Fake<AWeapon>(0x6000);

	FPlayer player{};
	player.Body = otherBody;
	player.Camera = static_cast<AActor *>(condemned);
	player.ReadyWeapon = otherWeapon;
	player.PendingWeapon = static_cast<AWeapon *>(condemned);

	player.FixPointers(condemned, nullptr);

	EXPECT_EQ(player.Body, otherBody);
	EXPECT_EQ(player.Camera, nullptr);
	EXPECT_EQ(player.ReadyWeapon, otherWeapon);
	EXPECT_EQ(player.PendingWeapon, nullptr);
}

}  // namespace
