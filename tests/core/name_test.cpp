// The name hash and the name table.
#include <gtest/gtest.h>

#include <cctype>
#include <new>
#include <string>
#include <vector>

#include "core/name.h"
#include "core/namehash.h"

namespace
{
// Made during static initialisation, before any test runs and whatever the
// order in which files are initialised.
const FNameRef EarlyName("communicator");

// A text's position here is the index its name must have, so the order is checked as well as the
// spelling. Entry 0, "None", is also what a failed lookup returns.
const char *const ExpectedPredefined[] = {
	"None", "Super", "Object", "Actor", "Untranslated", "Tesk", "Morvane", "Talvo", "Vendil", "Blood",
	"BloodSplatter", "AxeBlood", "Spray", "Ghost", "Reflective", "Mana", "Armor", "Auto", "Weapon", "Voice",
	"Item", "Body", "SoundSlot5", "SoundSlot6", "SoundSlot7", "Platform", "PlatformMetal", "Silence", "Lava",
	"Water", "Ice", "Earth", "PlatformMetal2", "DoorNormal", "DoorHeavy", "DoorMetal", "DoorCreak",
	"DoorMetal2", "Wind", "BulletPuff", "Fatso", "Arachnotron", "BaronOfHell", "Cyberdemon",
	"SpiderMastermind", "Ironlich", "Minotaur", "Sorcerer2", "Berserk", "Soulsphere", "Megasphere",
	"TeskPlayer", "MorvanePlayer", "VendilPlayer", "FighterPlayer", "ClericPlayer", "MagePlayer",
	"ChickenPlayer", "PigPlayer", "ArtiPoisonBag1", "ArtiPoisonBag2", "ArtiPoisonBag3", "QuestItem",
	"ArtiHealth", "ArtiSuperHealth", "MedicalKit", "MedPatch", "ArtiFly", "Clip", "Shell", "RocketAmmo",
	"Cell", "Mana1", "Mana2", "ClipOfBullets", "PoisonBolts", "ElectricBolts", "HEGrenadeRounds",
	"PhosphorusGrenadeRounds", "MiniMissiles", "EnergyPod", "VendilCrossbow", "AssaultGun", "FlameThrower",
	"MiniMissileLauncher", "VendilGrenadeLauncher", "Mauler", "Chicken", "Pig", "Spawn", "See", "Pain",
	"Melee", "Missile", "Crash", "Death", "Raise", "Wound", "Heal", "Crush", "Yes", "No", "Greetings",
	"XDeath", "Burn", "Disintegrate", "Select", "Deselect", "Ready", "Fire", "Hold", "AltFire", "AltHold",
	"Flash", "AltFlash", "Active", "Inactive", "Pickup", "Use", "Drop", "Drowning", "Slime", "Telefrag",
	"Falling", "Suicide", "Exit", "Railgun", "Poison", "Electric", "BFGSplash", "DrainLife", "Massacre",
	"Extreme", "Random", "Random2", "Cos", "Sin", "Alpha", "Angle", "Args", "CeilingZ", "FloorZ", "Health",
	"Pitch", "Special", "TID", "TIDtoHate", "WaterLevel", "X", "Y", "Z", "MomX", "MomY", "MomZ", "MapSpot",
	"PatrolPoint", "PatrolSpecial", "Communicator",
};

std::string Upper(std::string text)
{
	// The cast matters where char is signed: a byte such as 0xC9 would reach toupper as a negative
	// number, which it doesn't accept.
	for (char &c : text)
		c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
	return text;
}
}  // namespace

TEST(NameHash, KnownValuesIgnoringCase)
{
	// One text per length remainder after the groups of four, and one with
	// bytes above 127, which must be taken as unsigned and left as they are.
	const struct
	{
		const char *text;
		uint32_t hash;
	} cases[] = {
		{"jump", 0x1EEFA611},
		{"mlook", 0xA2B62D8B},
		{"attack", 0x5622BF42},
		{"SpawnHealth", 0xF5F720D3},
		{"\xC9t\xE9", 0xC24036D6},
	};
	// The lengths 4, 5, 6 and 11 leave remainders 0, 1, 2 and 3. The last text has three bytes and
	// so no full group at all.
	for (const auto &c : cases)
	{
		EXPECT_EQ(MakeNameHash(c.text), c.hash) << c.text;
		EXPECT_EQ(MakeNameHash(Upper(c.text).c_str()), c.hash) << c.text;
	}
	// Only the first four bytes may count, so "jumping" cut at 4 has the hash of "jump".
	EXPECT_EQ(MakeNameHashLen("jumping", 4), 0x1EEFA611u);
	EXPECT_EQ(MakeNameHash(""), 0u);
	EXPECT_EQ(MakeNameHash(nullptr), 0u);
	// A null text gives 0 even with a length, so the length must not be used before the null
	// check.
	EXPECT_EQ(MakeNameHashLen(nullptr, 4), 0u);
}

TEST(NameTable, PredefinedNamesTakeTheFirstIndexesInOrder)
{
	static_assert(std::size(ExpectedPredefined) == NUM_PREDEFINED_NAMES);
	// EarlyName was looked up in lower case before main; it equals the constant only if the table
	// puts its predefined names in before serving a first lookup.
	EXPECT_EQ(EarlyName, NAME_Communicator);
	for (int i = 0; i < NUM_PREDEFINED_NAMES; ++i)
	{
		EXPECT_STREQ(FNameRef(EPredefinedName(i)).GetText(), ExpectedPredefined[i]);
		// A text has one index, so a text listed at two positions would fail at one of them.
		EXPECT_EQ(FNameRef(ExpectedPredefined[i]).GetIndex(), i);
	}
	EXPECT_EQ(FNameRef("none"), NAME_None);
	EXPECT_EQ(FNameRef("NONE"), NAME_None);
	EXPECT_EQ(FNameRef(static_cast<const char *>(nullptr)), NAME_None);
}

TEST(NameTable, FirstSpellingIsKeptAndNoCreateAddsNothing)
{
	FNameTable table;
	const int32_t fooBar = table.Lookup("FooBar");
	// A table of its own starts with just the predefined names, so the first new name gets the
	// index right after them.
	EXPECT_EQ(fooBar, NUM_PREDEFINED_NAMES);
	EXPECT_EQ(table.Lookup("foobar"), fooBar);
	EXPECT_STREQ(table.TextAt(fooBar), "FooBar");

	// The count is also the next free index, which is why "unheard" must receive exactly this
	// value once it is really added.
	const int32_t count = table.Count();
	EXPECT_EQ(table.Lookup("Unheard", ENameLookup::NoCreate), 0);
	EXPECT_EQ(table.LookupLen("Unheard", 7, ENameLookup::NoCreate), 0);
	EXPECT_EQ(table.Count(), count);
	EXPECT_EQ(table.Lookup("unheard"), count);

	// Only a null text is "None"; the empty text is a name like any other.
	const int32_t empty = table.Lookup("");
	EXPECT_GT(empty, 0);
	EXPECT_EQ(table.Lookup(""), empty);
}

TEST(NameTable, LengthFormMatchesOnlyWholeNames)
{
	FNameTable table;
	// The first five characters are "Spawn", a predefined name; the first four are only its
	// beginning and must not match it.
	EXPECT_EQ(table.LookupLen("SpawnHealth", 5), NAME_Spawn);
	EXPECT_EQ(table.LookupLen("SpawnHealth", 4, ENameLookup::NoCreate), 0);
	const int32_t spaw = table.LookupLen("SpawnHealth", 4);
	// The source text goes on after the fourth character, so the stored copy needs a terminator of
	// its own.
	EXPECT_STREQ(table.TextAt(spaw), "Spaw");
	EXPECT_EQ(table.Lookup("spaw"), spaw);
	EXPECT_EQ(table.Lookup("Spawn"), NAME_Spawn);
}

TEST(NameTable, NamesSurviveNewBlocksAndEntryGrowth)
{
	// Enough names to fill several text blocks and regrow the entry array,
	// with one name too long for a shared block in the middle.
	FNameTable table;
	std::vector<std::string> texts;
	for (int i = 0; i < 2000; ++i)
		texts.push_back("Name" + std::to_string(i));
	// The long text takes position 700 and moves "Name700" to 701; indexes follow the positions in
	// this list, not the numbers in the names.
	texts.insert(texts.begin() + 700, std::string(5000, 'q'));

	std::vector<int32_t> indexes;
	for (const std::string &text : texts)
		indexes.push_back(table.Lookup(text.c_str()));
	// Checked only after the last name is in, so that texts and indexes from early lookups have
	// been through the later growth.
	for (size_t i = 0; i < texts.size(); ++i)
	{
		ASSERT_EQ(indexes[i], NUM_PREDEFINED_NAMES + int32_t(i));
		ASSERT_EQ(table.Lookup(Upper(texts[i]).c_str()), indexes[i]);
		ASSERT_EQ(table.TextAt(indexes[i]), texts[i]);
	}
	EXPECT_STREQ(table.TextAt(NAME_Communicator), "Communicator");
}

TEST(NameTable, LookupAfterDestructionAllocatesAfresh)
{
	// What a static destructor that runs after the table's own sees.
	alignas(FNameTable) unsigned char storage[sizeof(FNameTable)];
	// Built by hand in local storage, so the destructor can be called while the memory stays
	// available for the lookups that follow.
	FNameTable *table = new (storage) FNameTable;
	table->Lookup("Before");
	table->~FNameTable();
	EXPECT_EQ(table->Count(), 0);
	const int32_t after = table->Lookup("After");
	EXPECT_STREQ(table->TextAt(after), "After");
	// The lookup after the first destruction allocated again, so a second destructor call has to
	// release that.
	table->~FNameTable();
}
