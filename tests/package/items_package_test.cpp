// The first game's items on the real package: touching each health,
// armour, power-up and key pickup changes what the game has it change, and
// each lock of the package's LOCKDEFS opens with the keys it names and
// refuses others with a message and a sound that resolve.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/objectclass.h"
#include "core/stringtable.h"
#include "game/d_ticcmd.h"
#include "game/g_level.h"
#include "game/g_levelflags.h"
#include "maps/r_defs.h"
#include "objects/inventory/a_inventory.h"
#include "objects/inventory/a_keys.h"
#include "play/actors/actor.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_player.h"
#include "play/actors/p_tick.h"
#include "sound/s_soundtable.h"
#include "tests/package/package_world.h"
#include "tests/support/levelfixture.h"

namespace
{
constexpr double UnitsPerFixed = 1.0 / 65536.0;
constexpr fixed_t OneThirdSaved = 0x5555;
constexpr fixed_t HalfSaved = FRACUNIT / 2;

const FObjectClass *ClassNamed(const char *name)
{
	return FObjectClass::FindClassNamed(name);
}

class TeskItems : public testing::Test
{
protected:
	TeskItems() = default;
	explicit TeskItems(const char *map) : World(map) {}

	// A pickup of the class spawned at the player's feet and touched.
	void Take(const char *className)
	{
		APlayerPawn *body = World.Body();
		ASSERT_NE(body, nullptr);
		AActor *item = World.Spawn(className, body->X * UnitsPerFixed, body->Y * UnitsPerFixed);
		ASSERT_NE(item, nullptr);
		World.Touch(item);
	}

	void SetHealth(int32_t health)
	{
		World.Player().health = health;
		World.Body()->health = health;
	}

	AInventory *Carried(const char *className)
	{
		const FObjectClass *type = ClassNamed(className);
		EXPECT_NE(type, nullptr) << className;
		return type != nullptr ? World.Body()->FindInventory(type) : nullptr;
	}

	// The worn armour, or null when the body wears none.
	ABasicArmor *Armor()
	{
		return static_cast<ABasicArmor *>(World.Body()->FindInventory(&ABasicArmor::StaticClass));
	}

	int32_t ArmorAmount()
	{
		ABasicArmor *armor = Armor();
		return armor != nullptr ? armor->Amount : 0;
	}

	// Takes every key the body carries, so the next row starts without.
	void DropKeys()
	{
		for (AInventory *item = World.Body()->invchain; item != nullptr;)
		{
			AInventory *next = item->invchain;
			if (item->FetchClass()->IsDescendantOf(&AKey::StaticClass))
			{
				World.Body()->RemoveInventory(item);
				item->Destroy();
			}
			item = next;
		}
	}

	FPackageWorld World;
};

// The pickups map, with its six locked doors in the hall's north wall.
class TeskDoors : public TeskItems
{
protected:
	static constexpr double DoorWest = 128, DoorStep = 160, DoorMiddle = 32, WallY = 512, Before = 40;
	static constexpr angle_t North = 0x40000000;

	TeskDoors() : TeskItems("MAP06") {}

	static double DoorX(int door) { return DoorWest + DoorStep * door + DoorMiddle; }
	static fixed_t DoorCeiling(int door) { return FLevelFixture::SectorAt(DoorX(door), WallY + 8).CeilingPlane.HeightAt(0, 0); }

	// Player 1 before the door, facing it, presses use once and waits.
	void TryDoor(int door)
	{
		APlayerPawn *body = World.Body();
		ASSERT_NE(body, nullptr);
		P_MoveThingTo(body, Units(DoorX(door)), Units(WallY - Before), body->FloorZ);
		body->Angle = North;
		body->MomX = body->MomY = body->MomZ = 0;
		World.RunTics(1);
		World.Player().ticCmd.UserCmd.ButtonBits = BT_Use;
		P_AdvanceWorldTic();
		World.RunTics(35);
	}
};

// Healing stops at the item's own cap: the player's maximum for the kits,
// twice that for the bonus and the spheres. A kit at full health stays in
// the map; a bonus is taken even at its cap.
TEST_F(TeskItems, HealthPickupsHealUpToTheirCap)
{
	const struct
	{
		const char *Item;
		int32_t Before;
		int32_t After;
	} rows[] = {
		{"Stimpack", 50, 60},
		{"Stimpack", 95, 100},
		{"Medikit", 20, 45},
		{"Medikit", 90, 100},
		{"HealthBonus", 100, 101},
		{"HealthBonus", 200, 200},
		{"Soulsphere", 50, 150},
		{"Soulsphere", 150, 200},
		{"Megasphere", 10, 200},
		{"Berserk", 30, 100},
		{"Berserk", 150, 150},
	};
	for (const auto &row : rows)
	{
		SetHealth(row.Before);
		Take(row.Item);
		EXPECT_EQ(World.Player().health, row.After) << row.Item << " at " << row.Before;
		EXPECT_EQ(World.Body()->health, row.After) << row.Item << " at " << row.Before;
	}
}

// A suit replaces weaker armour and sets its share; a bonus adds a point
// up to its own cap and keeps the share of the armour worn.
TEST_F(TeskItems, ArmorPickupsSetAmountAndShare)
{
	const struct
	{
		const char *First;  // taken before, or null
		const char *Item;
		int32_t Amount;
		fixed_t Share;
	} rows[] = {
		{nullptr, "GreenArmor", 100, OneThirdSaved},
		{nullptr, "BlueArmor", 200, HalfSaved},
		{nullptr, "ArmorBonus", 1, OneThirdSaved},
		{"GreenArmor", "BlueArmor", 200, HalfSaved},
		{"BlueArmor", "GreenArmor", 200, HalfSaved},
		{"BlueArmor", "ArmorBonus", 200, HalfSaved},
		{"GreenArmor", "ArmorBonus", 101, OneThirdSaved},
		{nullptr, "Megasphere", 200, HalfSaved},
	};
	for (const auto &row : rows)
	{
		if (ABasicArmor *armor = Armor())
			armor->Amount = 0;
		if (row.First != nullptr)
			Take(row.First);
		Take(row.Item);
		const std::string what = std::string(row.First != nullptr ? row.First : "nothing") + " then " + row.Item;
		ASSERT_NE(Armor(), nullptr) << what;
		EXPECT_EQ(ArmorAmount(), row.Amount) << what;
		EXPECT_EQ(Armor()->SaveFraction, row.Share) << what;
	}
}

// The bonus at its cap leaves the armour as it is.
TEST_F(TeskItems, ArmorBonusStopsAtItsCap)
{
	Take("BlueArmor");
	for (int i = 0; i < 3; ++i)
		Take("ArmorBonus");
	ASSERT_NE(Armor(), nullptr);
	Armor()->Amount = 199;
	Take("ArmorBonus");
	Take("ArmorBonus");
	EXPECT_EQ(ArmorAmount(), 200);
}

// Each giver starts its power on the player at once, and the player shows
// it where the power has a mark of its own; the timed ones run out and
// take the mark with them, the strength stays for the level.
using FPowerMark = bool (*)(const APlayerPawn &, const FPlayer &);

bool Invulnerable(const APlayerPawn &body, const FPlayer &)
{
	return (body.flagword2 & AActor::MF2_INVULNERABLE) != 0;
}

bool Shadowed(const APlayerPawn &body, const FPlayer &)
{
	return (body.flagword1 & AActor::MF_SHADOW) != 0;
}

bool LitView(const APlayerPawn &, const FPlayer &player)
{
	return player.fixedLightmap != 0;
}

TEST_F(TeskItems, PowerupsStartAndRunOut)
{
	const struct
	{
		const char *Item;
		const char *Power;
		bool Timed;
		FPowerMark Mark;  // null: none to see
	} rows[] = {
		{"InvulnerabilitySphere", "PowerInvulnerable", true, Invulnerable},
		{"BlurSphere", "PowerInvisibility", true, Shadowed},
		{"RadSuit", "PowerIronFeet", true, nullptr},
		{"Infrared", "PowerLightAmp", true, LitView},
		{"Berserk", "PowerStrength", false, nullptr},
	};
	for (const auto &row : rows)
	{
		Take(row.Item);
		auto *power = static_cast<APowerup *>(Carried(row.Power));
		ASSERT_NE(power, nullptr) << row.Item;
		EXPECT_GT(power->EffectTics, 0) << row.Item;
		World.RunTics(1);
		EXPECT_TRUE(row.Mark == nullptr || row.Mark(*World.Body(), World.Player())) << row.Item;
		if (!row.Timed)
			continue;
		World.RunTics(power->EffectTics + 1);
		EXPECT_EQ(Carried(row.Power), nullptr) << row.Item;
		EXPECT_TRUE(row.Mark == nullptr || !row.Mark(*World.Body(), World.Player())) << row.Item;
	}
	World.RunTics(APowerup::BlinkTics);
	EXPECT_NE(Carried("PowerStrength"), nullptr);
}

TEST_F(TeskItems, TheAreaMapRevealsTheLevel)
{
	LevelState.Flags2 &= ~uint32_t(LEVEL2_MapRevealed);
	Take("Allmap");
	EXPECT_NE(LevelState.Flags2 & LEVEL2_MapRevealed, 0u);
}

// Berserk brings the fists up when the player has them.
TEST_F(TeskItems, BerserkSelectsTheFist)
{
	const FObjectClass *fist = ClassNamed("Fist");
	if (fist == nullptr)
		GTEST_SKIP() << "the package has no Fist yet";
	AInventory *carried = World.Body()->FindInventory(fist);
	ASSERT_NE(carried, nullptr) << "the player starts without the fist";
	const FPlayer &player = World.Player();
	ASSERT_NE(player.activeWeapon, carried) << "the player starts with the fist up";
	Take("Berserk");
	EXPECT_EQ(player.nextWeapon, carried);
}

// Every key is carried once touched, and every key has a number: the
// locks name all six.
TEST_F(TeskItems, KeysAreCarriedAndNumbered)
{
	const char *const keys[] = {"BlueCard", "YellowCard", "RedCard", "BlueSkull", "YellowSkull", "RedSkull"};
	for (const char *key : keys)
	{
		Take(key);
		EXPECT_NE(Carried(key), nullptr) << key;
	}
	std::vector<std::string> numbered;
	for (const FObjectClass *type : P_NumberedKeyClasses())
		numbered.emplace_back(type->TypeName.GetText());
	for (const char *key : keys)
		EXPECT_NE(std::find(numbered.begin(), numbered.end(), key), numbered.end()) << key;
}

// Each lock against each set of keys: opened or refused. A refusal's
// texts and sound resolve in the package, and the automap tells the
// colours apart.
TEST_F(TeskItems, TheLockMatrix)
{
	const std::vector<std::vector<const char *>> keySets = {
		{},
		{"RedCard"},
		{"BlueSkull"},
		{"YellowCard"},
		{"RedSkull", "BlueCard", "YellowSkull"},
		{"RedCard", "BlueCard", "YellowCard", "RedSkull", "BlueSkull", "YellowSkull"},
	};
	// Opens: one character per key set, '1' where the lock opens. Colour:
	// the locks drawn alike on the automap share a letter; '-' is drawn in
	// the map's own locked-door colour.
	const struct
	{
		int Lock;
		const char *Opens;
		char Colour;
	} locks[] = {
		{1, "010001", 'r'},   {2, "000011", 'b'},   {3, "000101", 'y'},   {4, "000011", 'r'},
		{5, "001001", 'b'},   {6, "000011", 'y'},   {100, "011111", '-'}, {101, "000001", '-'},
		{129, "010011", 'r'}, {130, "001011", 'b'}, {131, "000111", 'y'}, {229, "000011", '-'},
	};
	FLanguageTable texts{};
	LANG_ReloadAll(texts, false);
	for (size_t set = 0; set < keySets.size(); ++set)
	{
		DropKeys();
		for (const char *key : keySets[set])
			Take(key);
		for (const auto &row : locks)
		{
			const bool expected = row.Opens[set] == '1';
			for (bool remote : {false, true})
				EXPECT_EQ(P_TryLock(World.Body(), row.Lock, remote), expected)
					<< "lock " << row.Lock << ", key set " << set << (remote ? ", remote" : "");
		}
	}
	for (const auto &row : locks)
	{
		const FLock *lock = LockDefs().Find(row.Lock);
		ASSERT_NE(lock, nullptr) << row.Lock;
		for (const std::string &message : {lock->Message, lock->RemoteMessage})
		{
			ASSERT_EQ(message.rfind('$', 0), 0u) << row.Lock << ": " << message;
			EXPECT_NE(LANG_Check(texts, message.c_str() + 1), nullptr) << row.Lock << ": " << message;
		}
		const FSoundInfo *sound = SoundTable.Record(lock->LockedSound);
		ASSERT_NE(sound, nullptr) << row.Lock;
		EXPECT_GE(sound->Lump, 0) << row.Lock;
	}
	for (const auto &a : locks)
	{
		EXPECT_EQ(P_LockColor(a.Lock) < 0, a.Colour == '-') << a.Lock;
		for (const auto &b : locks)
		{
			if (a.Colour == '-' || b.Colour == '-')
				continue;
			EXPECT_EQ(P_LockColor(a.Lock) == P_LockColor(b.Lock), a.Colour == b.Colour) << a.Lock << ", " << b.Lock;
		}
	}
	LANG_FreeData(texts);
}

// A locked door refuses a key of another colour and opens for either key
// of its own: the cards at the doors that close again, the skulls at the
// doors that stay open.
TEST_F(TeskDoors, EachLockedDoorOpensOnlyForItsColour)
{
	const struct
	{
		int Door;
		const char *Wrong;
		const char *Right;
	} rows[] = {
		{0, "RedCard", "BlueCard"},     {1, "BlueSkull", "YellowCard"}, {2, "YellowCard", "RedCard"},
		{3, "RedSkull", "BlueSkull"},   {4, "BlueCard", "YellowSkull"}, {5, "YellowSkull", "RedSkull"},
	};
	for (const auto &row : rows)
	{
		const fixed_t closed = DoorCeiling(row.Door);
		DropKeys();
		Take(row.Wrong);
		TryDoor(row.Door);
		EXPECT_EQ(DoorCeiling(row.Door), closed) << "door " << row.Door << " with " << row.Wrong;
		Take(row.Right);
		TryDoor(row.Door);
		EXPECT_GT(DoorCeiling(row.Door), closed) << "door " << row.Door << " with " << row.Right;
	}
}
}  // namespace
