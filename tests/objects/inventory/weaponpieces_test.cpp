// Weapon pieces: each taken piece adds its bit to the toucher's holder and
// gives the weapon's ammunition; the last one gives the weapon itself,
// announced by the weapon's text and sound, without more ammunition. With
// weapon stay a piece stays in the map and a held piece is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "actordefs/classmeta.h"
#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "actordefs/labelbuilder.h"
#include "core/dobject.h"
#include "core/dthinker.h"
#include "core/objectclass.h"
#include "game/d_gameflags.h"
#include "tests/core/archive_support.h"
#include "tests/core/error_support.h"
#include "tests/objects/inventory/inventory_support.h"
#include "tests/objects/inventory/weapon_fixture.h"
#include "tests/support/actorrecords.h"

namespace
{
// Three pieces (health 3); gives 10 shells and 5 cells.
class APieceGun : public AWeapon
{
	DECLARE_OBJECT_CLASS(APieceGun, AWeapon)
};
// One class serves for every piece of the gun; PlacePiece gives each object its own bit.
class APieceOfGun : public AWeaponPiece
{
	DECLARE_OBJECT_CLASS(APieceOfGun, AWeaponPiece)
};
}  // namespace

DEFINE_OBJECT_CLASS(APieceGun)
DEFINE_OBJECT_CLASS(APieceOfGun)

namespace
{
// Small enough that nothing is cut off: three pieces bring 30 shells and 15 cells, below the
// maxima of 50 and 300.
constexpr int32_t ShellsGiven = 10;
constexpr int32_t CellsGiven = 5;
// The two sounds differ, so a test can tell whether the weapon or the piece announced itself.
constexpr uint16_t GunSound = 11;
constexpr uint16_t PieceSound = 12;
const char *const GunText = "The whole gun";
const char *const PieceText = "A piece of the gun";

DEFAULTS_ACCESS void PieceGunDefaults()
{
	// The labels borrow the fixture's gun states, so the record below needs no state table.
	DEF_SetStateLabel("Spawn", &GunStates[GUN_Ready]);
	DEF_SetStateLabel("Ready", &GunStates[GUN_Ready]);
	DEF_SetStateLabel("Select", &GunStates[GUN_Select]);
	DEF_SetStateLabel("Deselect", &GunStates[GUN_Deselect]);
	DEF_SetStateLabel("Fire", &GunStates[GUN_Fire]);
	// For a weapon made of pieces the default health is the number of pieces: 3 asks for the bits
	// 1, 2 and 4, a full mask of 7.
	SetDefaultInt(DP_Health, 3);
	SetDefaultInt(DP_WeaponAmmoGive1, ShellsGiven);
	SetDefaultInt(DP_WeaponAmmoGive2, CellsGiven);
	auto *gun = reinterpret_cast<AWeapon *>(DefaultsBeingDefined);
	gun->AmmoType1 = &AWpnShells::StaticClass;
	gun->AmmoType2 = &AWpnCells::StaticClass;
	gun->PickupSound = GunSound;
}

DEFAULTS_ACCESS void PieceDefaults()
{
	// The flag also shows what became of a piece: it is gone from one that was taken away and
	// still set on one that stays in the map.
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_PICKUPITEM));
	auto *piece = reinterpret_cast<AWeaponPiece *>(DefaultsBeingDefined);
	// The link from piece to weapon. The tests expect the holder to take over this class and the
	// ammunition to be the amounts set for it.
	piece->WeaponClass = &APieceGun::StaticClass;
	piece->PickupSound = PieceSound;
}

FActorClassInfo PieceGunInfo = {&APieceGun::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0, -1,
                                nullptr, nullptr, nullptr, PieceGunDefaults};
FActorClassInfo PieceOfGunInfo = {&APieceOfGun::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0, -1,
                                  nullptr, nullptr, nullptr, PieceDefaults};

FActorClassInfo *NativeInfoOf(const FObjectClass *type)
{
	for (FActorClassInfo *info : NativeActorClassInfos())
	{
		if (info->Class == type)
			return info;
	}
	return nullptr;
}

// A reference into the class's built defaults, so a test can change the piece count through
// State.Hold. The defaults must have been built, which FPieceWorld does.
DEFAULTS_ACCESS int32_t &DefaultHealthOf(FObjectClass &type)
{
	return reinterpret_cast<AActor *>(type.Defaults)->health;
}

// The weapon fixture with the piece classes built, the weapon's and the
// piece's pickup texts, and the sounds recorded.
class FPieceWorld
{
public:
	// The fixture member is complete before this body runs, so its rooms, actors and gun states
	// exist already. Everything changed here is registered with the fixture's State and undone
	// together with the rest, before the fixture's own earlier entries.
	FPieceWorld()
	{
		FScopedState &state = World.State;
		for (const FObjectClass *type : {&AWeaponPiece::StaticClass, &AWeaponHolder::StaticClass})
		{
			FActorClassInfo *info = NativeInfoOf(type);
			// A fatal assertion cannot be used in a constructor, so a missing record is reported
			// as a failure and then skipped by the check below.
			EXPECT_NE(info, nullptr);
			if (info != nullptr)
				Use(*info);
		}
		// The engine's piece and holder classes come first, then the classes built on them.
		Use(PieceGunInfo);
		Use(PieceOfGunInfo);
		APieceGun::StaticClass.Meta.SetString(AIMETA_PickupMessage, GunText);
		APieceOfGun::StaticClass.Meta.SetString(AIMETA_PickupMessage, PieceText);
		// The texts belong to the static classes and would otherwise outlast this world.
		state.OnExit([] {
			APieceGun::StaticClass.Meta.Clear();
			APieceOfGun::StaticClass.Meta.Clear();
		});
		state.Hold(RecordSounds, true);
		// Starts from an empty list, as the record of sounds is shared by all tests.
		PlayedSounds.clear();
		state.OnExit([] { PlayedSounds.clear(); });
		// A case that wants weapon stay has to turn it on after the world is built, or this line
		// turns it off again.
		sv_weaponstay = false;
	}

	// A map piece with the bit of piece number n.
	APieceOfGun *PlacePiece(int n)
	{
		// Place and not Spawn, so that the piece counts as one the map placed and weapon stay can
		// apply to it.
		APieceOfGun *piece = World.Place<APieceOfGun>();
		// Piece 1 has bit 1, piece 3 has bit 4 and piece 32 has 0x80000000; n must be from 1 to
		// 32. The shift is unsigned so that the top bit is well defined.
		piece->PieceValue = uint32_t(1) << (n - 1);
		return piece;
	}
	AWeaponHolder *Holder() const { return HolderOf(World.Body); }
	// Takes the owner, as some tests let the monster collect the pieces. Null means that the owner
	// has no holder yet.
	static AWeaponHolder *HolderOf(AActor *owner)
	{
		return static_cast<AWeaponHolder *>(owner->FindInventory(&AWeaponHolder::StaticClass));
	}
	// No item counts as 0, so sums can be compared before the first ammunition arrives.
	int32_t Carried(const FObjectClass *type) const
	{
		const AInventory *item = World.Body->FindInventory(type);
		return item != nullptr ? item->Amount : 0;
	}

	FWeaponFixture World;

private:
	// The record is hooked and the old defaults are registered for their return before new ones
	// are built.
	void Use(FActorClassInfo &info)
	{
		World.State.Hold(info.Class->ActorInfo, &info);
		HoldBuiltDefaults(World.State, &info);
		info.BuildDefaults();
	}
};

// A count of n needs the lowest n bits: 3 gives 7. 32 is tested on its own because shifting a
// 32-bit value by 32 is undefined in C++; counts outside 0 to 32 give an empty mask.
TEST(WeaponPiece, CompleteMasksOfEveryCount)
{
	struct FCase
	{
		int32_t Count;
		uint32_t Mask;
	} const cases[] = {{0, 0}, {1, 1}, {3, 7}, {31, 0x7fffffff}, {32, 0xffffffff}, {33, 0}, {-1, 0}};
	for (const FCase &c : cases)
		EXPECT_EQ(WPN_CompletePieceMask(c.Count), c.Mask) << c.Count;
}

// Any order, with and without weapon stay: every piece gives the weapon's
// ammunition, the third the weapon, which adds none of its own and keeps
// its class's gifts.
TEST(WeaponPiece, ThreePiecesInAnyOrderMakeTheWeapon)
{
	struct FCase
	{
		const char *What;
		bool WeaponStay;
		int Order[3];
	} const cases[] = {
		{"in order", false, {1, 2, 3}},
		{"last first", false, {3, 1, 2}},
		{"middle first, weapon stay", true, {2, 3, 1}},
		{"in order, weapon stay", true, {1, 2, 3}},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.What);
		// A new world for each case, so that no pieces or ammunition carry over.
		FPieceWorld world;
		sv_weaponstay = c.WeaponStay;
		uint32_t mask = 0;
		for (int i = 0; i < 3; ++i)
		{
			SCOPED_TRACE(i);
			APieceOfGun *piece = world.PlacePiece(c.Order[i]);
			PlayedSounds.clear();
			ASSERT_TRUE(piece->PickUpBy(world.World.Body));
			// Gathers the expected bits in the order taken: 2, 3, 1 gives 2, then 6, then 7.
			mask |= piece->PieceValue;
			ASSERT_NE(world.Holder(), nullptr);
			EXPECT_EQ(world.Holder()->PiecesHeld, mask);
			EXPECT_EQ(world.Holder()->WeaponClass, &APieceGun::StaticClass);
			// After the third piece this is 30 and not 40: the finished weapon adds nothing to
			// what its last piece brought.
			EXPECT_EQ(world.Carried(&AWpnShells::StaticClass), ShellsGiven * (i + 1));
			EXPECT_EQ(world.Carried(&AWpnCells::StaticClass), CellsGiven * (i + 1));
			EXPECT_EQ((piece->flagword1 & AActor::MF_PICKUPITEM) != 0, c.WeaponStay);
			auto *gun = static_cast<AWeapon *>(world.World.Body->FindInventory(&APieceGun::StaticClass));
			const bool last = i == 2;
			EXPECT_EQ(gun != nullptr, last);
			// Also holds for the first two pieces, where both sides are null.
			EXPECT_EQ(piece->FullWeapon, gun);
			EXPECT_STREQ(piece->GetPickupText(), last ? GunText : PieceText);
			// The sound is started by hand here, so the last one recorded belongs to this piece.
			piece->StartPickupSound(world.World.Body);
			ASSERT_FALSE(PlayedSounds.empty());
			EXPECT_EQ(PlayedSounds.back().Id, last ? GunSound : PieceSound);
			if (gun != nullptr)
			{
				// The weapon gave no ammunition when it was handed over, yet its own amounts must
				// read 10 and 5 afterwards.
				EXPECT_EQ(gun->AmmoGive1, ShellsGiven);
				EXPECT_EQ(gun->AmmoGive2, CellsGiven);
			}
		}
	}
}

// A piece held already is taken again only for the ammunition it brings,
// and never while it stays in the map.
TEST(WeaponPiece, AHeldPieceIsTakenOnlyForItsAmmunition)
{
	struct FCase
	{
		const char *What;
		bool WeaponStay;
		bool AmmoFull;
		bool Taken;
	} const cases[] = {
		{"ammunition wanted", false, false, true},
		{"ammunition full", false, true, false},
		{"weapon stay", true, false, false},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.What);
		FPieceWorld world;
		sv_weaponstay = c.WeaponStay;
		ASSERT_TRUE(world.PlacePiece(2)->PickUpBy(world.World.Body));
		if (c.AmmoFull)
		{
			// Both kinds are filled, since a piece brings both and room for either could be a
			// reason to take it.
			for (const FObjectClass *type : {&AWpnShells::StaticClass, &AWpnCells::StaticClass})
			{
				AInventory *ammo = world.World.Body->FindInventory(type);
				ASSERT_NE(ammo, nullptr);
				ammo->Amount = ammo->MaxAmount;
			}
		}
		const int32_t shellsBefore = world.Carried(&AWpnShells::StaticClass);
		// A second object with the same bit. The holder's mask stays at 2, as setting a bit twice
		// changes nothing, and only the ammunition can grow, from 10 shells to 20.
		EXPECT_EQ(world.PlacePiece(2)->PickUpBy(world.World.Body), c.Taken);
		EXPECT_EQ(world.Holder()->PiecesHeld, 2u);
		EXPECT_EQ(world.Carried(&AWpnShells::StaticClass), shellsBefore + (c.Taken ? ShellsGiven : 0));
		EXPECT_EQ(world.World.Body->FindInventory(&APieceGun::StaticClass), nullptr);
	}
}

// A weapon of 32 pieces completes (its mask needs all 32 bits); one the
// toucher carries already is not given twice.
TEST(WeaponPiece, TheLastOfThirtyTwoAndAWeaponCarriedAlready)
{
	for (const bool carried : {false, true})
	{
		SCOPED_TRACE(carried);
		FPieceWorld world;
		// Changes the piece count in the class's defaults, so it has to follow the building of the
		// world. State puts the 3 back.
		world.World.State.Hold(DefaultHealthOf(APieceGun::StaticClass), 32);
		if (carried)
			world.World.Give<APieceGun>(world.World.Body, 1);
		// Taking one real piece makes the holder exist, which the next line needs.
		ASSERT_TRUE(world.PlacePiece(1)->PickUpBy(world.World.Body));
		// Stands in for pieces 1 to 31, leaving just the top bit to be added.
		world.Holder()->PiecesHeld = 0x7fffffff;
		APieceOfGun *last = world.PlacePiece(32);
		ASSERT_TRUE(last->PickUpBy(world.World.Body));
		EXPECT_EQ(world.Holder()->PiecesHeld, 0xffffffffu);
		// With the weapon carried already the last piece still completes the mask but brings no
		// weapon, so it keeps its own text.
		EXPECT_EQ(last->FullWeapon != nullptr, !carried);
		EXPECT_NE(world.World.Body->FindInventory(&APieceGun::StaticClass), nullptr);
		EXPECT_STREQ(last->GetPickupText(), carried ? PieceText : GunText);
	}
}

// The native base names no weapon: there is nothing to complete.
TEST(WeaponPiece, APieceOfNoWeaponIsRefused)
{
	FPieceWorld world;
	auto *piece = world.World.Place<APieceOfGun>();
	piece->WeaponClass = nullptr;
	// The piece has a valid bit, so the missing weapon class is the one thing that can refuse it.
	// The refusal must come before a holder is made.
	piece->PieceValue = 1;
	EXPECT_FALSE(piece->PickUpBy(world.World.Body));
	EXPECT_EQ(world.Holder(), nullptr);
}
}  // namespace

namespace
{
// A staying piece that completed a monster's weapon comes back with its
// fields and its weapon, and the holder with its pieces.
TEST(WeaponPiece, PieceAndHolderComeBackFromTheArchive)
{
	FPieceWorld world;
	// With weapon stay the taken piece remains as an object in the map and can be written.
	sv_weaponstay = true;
	APieceOfGun *piece = nullptr;
	// Piece 2 comes last, so the piece kept for the archive has bit 2 and is the one holding the
	// full weapon.
	for (int n : {3, 1, 2})
	{
		piece = world.PlacePiece(n);
		ASSERT_TRUE(piece->PickUpBy(world.World.Monster));
	}
	ASSERT_NE(piece->FullWeapon, nullptr);
	AWeaponHolder *holder = FPieceWorld::HolderOf(world.World.Monster);
	ASSERT_NE(holder, nullptr);
	FArchiveWriter writer;
	DObject *object = piece;
	writer->ArchiveObjectRef(object, &AWeaponPiece::StaticClass);
	object = holder;
	writer->ArchiveObjectRef(object, &AWeaponHolder::StaticClass);
	const FBytes bytes = writer.Bytes();
	// Destroys the originals, the fixture's body and monster among them, so what is read below can
	// come from the bytes alone. World's actor pointers must not be used after this.
	DThinker::ClearAllThinkers();

	FArchiveReader reader(bytes);
	DObject *readPiece = nullptr;
	DObject *readHolder = nullptr;
	// Read in the order written: the piece, then the holder.
	reader->ArchiveObjectRef(readPiece, &AWeaponPiece::StaticClass);
	reader->ArchiveObjectRef(readHolder, &AWeaponHolder::StaticClass);
	auto *pieceBack = dynamic_cast<APieceOfGun *>(readPiece);
	ASSERT_NE(pieceBack, nullptr);
	EXPECT_EQ(pieceBack->PieceValue, 2u);
	EXPECT_EQ(pieceBack->WeaponClass, &APieceGun::StaticClass);
	ASSERT_NE(pieceBack->FullWeapon, nullptr);
	EXPECT_EQ(pieceBack->FullWeapon->FetchClass(), &APieceGun::StaticClass);
	auto *holderBack = dynamic_cast<AWeaponHolder *>(readHolder);
	ASSERT_NE(holderBack, nullptr);
	EXPECT_EQ(holderBack->PiecesHeld, 7u);
	EXPECT_EQ(holderBack->WeaponClass, &APieceGun::StaticClass);
}

// A weapon type read back that is no weapon refuses the savegame, naming
// the class.
TEST(WeaponPiece, ArchivedWeaponTypesOfTheWrongKindAreRefused)
{
	for (const bool ofHolder : {false, true})
	{
		SCOPED_TRACE(ofHolder);
		FPieceWorld world;
		ASSERT_TRUE(world.PlacePiece(1)->PickUpBy(world.World.Monster));
		AWeaponHolder *holder = FPieceWorld::HolderOf(world.World.Monster);
		ASSERT_NE(holder, nullptr);
		APieceOfGun *piece = world.World.Spawn<APieceOfGun>();
		AInventory *written = piece;
		if (ofHolder)
		{
			// Shells are an inventory class but not a weapon. The value is swapped in after the
			// pickup, which needed the right class to make the holder.
			holder->WeaponClass = &AWpnShells::StaticClass;
			written = holder;
		}
		else
			piece->WeaponClass = &AWpnShells::StaticClass;
		FArchiveWriter writer;
		DObject *object = written;
		writer->ArchiveObjectRef(object, &AInventory::StaticClass);
		const FBytes bytes = writer.Bytes();
		FArchiveReader reader(bytes);
		const std::string message = RaisedMessage([&] {
			DObject *read = nullptr;
			reader->ArchiveObjectRef(read, &AInventory::StaticClass);
		});
		// The read was broken off by the error, so the objects it had already made are removed
		// here.
		reader->DestroyObjectsRead();
		// Looks for the class name without its leading A, anywhere in the message.
		EXPECT_NE(message.find("WpnShells"), std::string::npos) << message;
	}
}
}  // namespace
