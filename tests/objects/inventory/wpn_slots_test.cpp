// The weapon slot table: its ini form, the commands that change it, and the
// cycling and slot selection that walk it for a player.
#include <gtest/gtest.h>

#include <string>

#include "console/c_dispatch.h"
#include "console/configfile.h"
#include "console/gameconfigfile.h"
#include "console/m_config.h"
#include "core/m_argv.h"
#include "core/objectclass.h"
#include "game/d_files.h"
#include "game/g_gamestate.h"
#include "objects/inventory/wpn_slots.h"
#include "tests/objects/inventory/weapon_fixture.h"
#include "tests/support/capture.h"
#include "tests/support/tempdir.h"

namespace
{
// The table as text, "slot:Name Name|slot:Name", empty slots left out.
std::string SlotText()
{
	std::string text;
	for (int slot = 0; slot < NumWeaponSlots; ++slot)
	{
		// Each slot is packed from index 0, so a null first entry means the whole slot is empty
		// and can be skipped without looking further.
		if (WeaponSlots.Slots[slot][0] == nullptr)
			continue;
		// The bar goes before every slot but the first, so the text has no trailing separator and
		// compares equal to the string SetSlots was given.
		if (!text.empty())
			text += '|';
		text += std::to_string(slot) + ':';
		// A full slot has no null after its last class, so the index bound must be tested before
		// the entry is read.
		for (int i = 0; i < WeaponsPerSlot && WeaponSlots.Slots[slot][i] != nullptr; ++i)
			text += std::string(i > 0 ? " " : "") + WeaponSlots.Slots[slot][i]->TypeName.GetText();
	}
	return text;
}

// Fills the table from "slot:Name Name|slot:Name" (the form SlotText gives).
void SetSlots(const std::string &text)
{
	// The table is emptied first, so it holds exactly what the text names. An empty text skips the
	// loop and leaves every slot empty.
	WPN_ClearAllSlots();
	size_t start = 0;
	while (start < text.size())
	{
		size_t end = text.find('|', start);
		if (end == std::string::npos)
			end = text.size();
		const std::string part = text.substr(start, end - start);
		// The slot is a single digit, which covers 0 to 9. In "3:WpnGun WpnCells" the slot is '3'
		// - '0' = 3 and the first name starts at offset 2, after the colon.
		const int slot = part[0] - '0';
		size_t word = 2;
		while (word < part.size())
		{
			size_t stop = part.find(' ', word);
			if (stop == std::string::npos)
				stop = part.size();
			// An unknown name or a full slot makes the add answer false. Checking it here shows a
			// mistyped setup as a failure instead of a quietly smaller table.
			EXPECT_TRUE(WPN_SlotAddByName(slot, part.substr(word, stop - word).c_str())) << part;
			word = stop + 1;
		}
		// For the last part end is the size of the text, so start lands one past it and the loop
		// stops.
		start = end + 1;
	}
}

// Nine classes the registry knows; eight fill a slot.
const char NineClasses[] = "WpnGun WpnPoweredGun WpnBadFrameGun WpnShells WpnCells WpnBigShells WpnPawn WpnMonster Actor";
// The same list without Actor. When NineClasses is put into one slot, Actor is therefore the class
// that finds no room.
const char EightClasses[] = "WpnGun WpnPoweredGun WpnBadFrameGun WpnShells WpnCells WpnBigShells WpnPawn WpnMonster";

class WeaponSlotTable : public testing::Test
{
protected:
	WeaponSlotTable()
	{
		// The tests overwrite all four: SetSlots fills WeaponSlots, Commands assigns KeyConfMode
		// and WeaponSectionName, and the section test points GameConfig at a local object.
		World.State.Hold(WeaponSlots).Hold(WeaponSectionName).Hold(KeyConfMode).Hold(GameConfig);
		Game.GameState = GS_FullConsole;
	}

	// Runs a console line and answers what it printed.
	static std::string Run(const char *line)
	{
		// The capture must be open before the command runs and finished after it, so the string
		// holds the output of this one line.
		FOutputCapture out(1);
		C_RunCommand(line, 0);
		return out.Finish();
	}

	// A section holding the one entry, read by the loader.
	static int LoadEntry(const std::string &key, const std::string &value)
	{
		FConfigFile config;
		// A new config has no section yet, so the first selection passes true to create it. The
		// section is selected again before loading, as the save test also does before it reads
		// entries.
		config.SelectSection("Slots", true);
		config.SetEntryValue(key.c_str(), value.c_str());
		config.SelectSection("Slots");
		return WPN_LoadSlots(&config);
	}

	FWeaponFixture World;
};

// A key counts only in the exact form Slot[digit], in upper or lower case. Two digits, a sign, a
// letter, a missing bracket or trailing text make the loader ignore it.
TEST_F(WeaponSlotTable, IniKeysAndValues)
{
	struct FCase
	{
		const char *Key;
		// The two padded values sit on either side of the length limit. 505 spaces and the 6
		// letters of WpnGun make 511 characters and fit; with 506 the last letter is cut, and the
		// rest names no class.
		std::string Value;
		// Counts the keys accepted, not the classes added, so a well-formed key whose names are
		// all unknown still gives 1.
		int WantKeys;
		std::string WantSlots;
	} const cases[] = {
		{"Slot[3]", "WpnGun", 1, "3:WpnGun"},
		{"slot[0]", "WpnGun", 1, "0:WpnGun"},
		{"SLOT[9]", "WpnGun", 1, "9:WpnGun"},
		{"Slot[10]", "WpnGun", 0, ""},
		{"Slot[a]", "WpnGun", 0, ""},
		{"Slot[3]x", "WpnGun", 0, ""},
		{"Slot[3", "WpnGun", 0, ""},
		{"Slot[-1]", "WpnGun", 0, ""},
		{"Weapon[3]", "WpnGun", 0, ""},
		// Unknown names and repeats are skipped; any class is taken.
		{"Slot[2]", "  WpnGun NoSuchClass WpnGun   WpnCells ", 1, "2:WpnGun WpnCells"},
		{"Slot[2]", NineClasses, 1, std::string("2:") + EightClasses},
		// A key with no class still counts as read.
		{"Slot[4]", "NoSuchClass", 1, ""},
		// Only the first 511 characters of a value are read.
		{"Slot[5]", std::string(505, ' ') + "WpnGun", 1, "5:WpnGun"},
		{"Slot[5]", std::string(506, ' ') + "WpnGun", 1, ""},
	};
	for (const FCase &c : cases)
	{
		// Loading starts from an empty table.
		SetSlots("7:WpnBadFrameGun");
		EXPECT_EQ(LoadEntry(c.Key, c.Value), c.WantKeys) << c.Key << "=" << c.Value;
		// Cases that want an empty string also show that the earlier slot 7 entry is gone, even
		// when the loader accepted no key at all.
		EXPECT_EQ(SlotText(), c.WantSlots) << c.Key << "=" << c.Value;
	}
}

// Saves a table with gaps and one full slot, checks the exact entries, then loads them into a
// cleared table. Slot numbers, the order within a slot and repeats across slots must all survive.
TEST_F(WeaponSlotTable, SaveWritesFilledSlotsAndReloadsThem)
{
	const std::string table = std::string("1:WpnBadFrameGun|3:WpnGun WpnPoweredGun|9:") + EightClasses;
	SetSlots(table);
	FConfigFile config;
	config.SelectSection("Slots", true);
	WPN_SaveSlots(&config);

	// Selected again so that NextEntry starts at the first entry of the section after the save has
	// written to it.
	config.SelectSection("Slots");
	std::string written;
	const char *key;
	const char *value;
	while (config.NextEntry(key, value))
		written += std::string(key) + "=" + value + "\n";
	// The whole text is compared, so a line for an empty slot or a different slot order would fail
	// here.
	EXPECT_EQ(written, std::string("Slot[1]=WpnBadFrameGun\nSlot[3]=WpnGun WpnPoweredGun\nSlot[9]=") + EightClasses +
	                       "\n");

	WPN_ClearAllSlots();
	config.SelectSection("Slots");
	// Three keys were written, for slots 1, 3 and 9, so three are read back.
	EXPECT_EQ(WPN_LoadSlots(&config), 3);
	EXPECT_EQ(SlotText(), table);
}

TEST_F(WeaponSlotTable, Operations)
{
	// The gun sits at slot 2, index 0 and at slot 5, index 1. The search goes up from slot 0 and
	// must report the first of the two.
	SetSlots("2:WpnGun|5:WpnBadFrameGun WpnGun");
	int slot = -1;
	int index = -1;
	ASSERT_TRUE(WPN_FindSlotOfClass(&AWpnGun::StaticClass, &slot, &index));
	EXPECT_EQ(slot, 2) << "the lowest slot";
	EXPECT_EQ(index, 0);
	EXPECT_FALSE(WPN_FindSlotOfClass(nullptr, &slot, &index)) << "null is in no slot";
	EXPECT_FALSE(WPN_FindSlotOfClass(&AWpnCells::StaticClass, &slot, &index));

	// AddUnique looks through the whole table, not just the named slot: slot 7 is empty, but the
	// gun in slot 2 is enough to turn it away. Plain WPN_SlotAdd lets one class sit in several
	// slots.
	EXPECT_EQ(WPN_SlotAddUnique(7, &AWpnGun::StaticClass), SLOTADD_AlreadyPresent);
	EXPECT_EQ(WPN_SlotAddUnique(10, &AWpnCells::StaticClass), SLOTADD_Refused);
	EXPECT_EQ(WPN_SlotAddUnique(-1, &AWpnCells::StaticClass), SLOTADD_Refused);
	EXPECT_EQ(WPN_SlotAddUnique(7, nullptr), SLOTADD_Refused);
	EXPECT_EQ(WPN_SlotAddUnique(7, &AWpnCells::StaticClass), SLOTADD_Added);
	EXPECT_FALSE(WPN_SlotAdd(-1, &AWpnShells::StaticClass));
	EXPECT_FALSE(WPN_SlotAddByName(3, "NoSuchClass"));
	WPN_SlotClear(-1);
	WPN_SlotClear(10);
	// One comparison covers all the calls above: the refused adds and the clears of slots -1 and
	// 10 left no trace, and only the cells went into slot 7.
	EXPECT_EQ(SlotText(), "2:WpnGun|5:WpnBadFrameGun WpnGun|7:WpnCells");

	SetSlots(std::string("4:") + EightClasses);
	// Adding a class the slot already holds succeeds even when the slot is full, so the check for
	// a repeat has to come before the check for room.
	EXPECT_TRUE(WPN_SlotAdd(4, &AWpnGun::StaticClass)) << "already there";
	EXPECT_FALSE(WPN_SlotAdd(4, &AActor::StaticClass)) << "full";
	EXPECT_EQ(WPN_SlotAddUnique(4, &AActor::StaticClass), SLOTADD_Refused);
}

// Builds the text setslot prints when it is given no usable slot. Every slot gets a line, empty
// ones too, and only slot 3 can show names because each case in Commands starts with just that
// slot filled.
std::string UsageWith(const std::string &slots)
{
	std::string text = "Usage: setslot [slot] [weapons]\nCurrent slot assignments:\n";
	for (int slot = 0; slot < NumWeaponSlots; ++slot)
	{
		text += " Slot " + std::to_string(slot) + ":";
		if (slot == 3 && !slots.empty())
			text += " " + slots;
		text += "\n";
	}
	return text;
}

TEST_F(WeaponSlotTable, Commands)
{
	struct FCase
	{
		// Setslot reads its slot as a whole number: "03" is slot 3, while "x" and "3x" bring up
		// the usage text. With a slot and no names it clears the slot, and with names it replaces
		// what was there.
		std::string Line;
		bool KeyConf;
		const char *Section;
		// Setslot and addslot take any known class and pass over unknown names in silence, but
		// report a class that finds the slot full. Addslotdefault also demands a weapon, so
		// WpnShells is turned down although the class exists.
		std::string WantOutput;
		std::string WantSlots;
	} const cases[] = {
		{"setslot", false, "", UsageWith("WpnGun WpnCells"), "3:WpnGun WpnCells"},
		{"setslot 10 WpnGun", false, "", UsageWith("WpnGun WpnCells"), "3:WpnGun WpnCells"},
		{"setslot -1 WpnGun", false, "", UsageWith("WpnGun WpnCells"), "3:WpnGun WpnCells"},
		{"setslot x WpnGun", false, "", UsageWith("WpnGun WpnCells"), "3:WpnGun WpnCells"},
		{"setslot 3x WpnGun", false, "", UsageWith("WpnGun WpnCells"), "3:WpnGun WpnCells"},
		{"setslot 3", false, "", "Slot 3 cleared\n", ""},
		{"setslot 03 WpnBadFrameGun NoSuchClass WpnMonster", false, "", "", "3:WpnBadFrameGun WpnMonster"},
		{std::string("setslot 1 ") + NineClasses, false, "", "Could not add Actor to slot 1\n",
		 std::string("1:") + EightClasses + "|3:WpnGun WpnCells"},
		{"addslot 3 WpnBadFrameGun", false, "", "", "3:WpnGun WpnCells WpnBadFrameGun"},
		{"addslot 3 NoSuchClass", false, "", "", "3:WpnGun WpnCells"},
		{"addslot 3", false, "", "Usage: addslot <slot> <weapon>\n", "3:WpnGun WpnCells"},
		{"addslot 12 WpnGun", false, "", "Usage: addslot <slot> <weapon>\n", "3:WpnGun WpnCells"},
		{"addslot 3 WpnGun WpnBadFrameGun", false, "", "Usage: addslot <slot> <weapon>\n", "3:WpnGun WpnCells"},
		// Defaults go only where no slot has the class, whichever slot is named.
		{"addslotdefault 6 WpnGun", false, "", "", "3:WpnGun WpnCells"},
		{"addslotdefault 3 WpnGun", false, "", "", "3:WpnGun WpnCells"},
		{"addslotdefault 6 WpnBadFrameGun", false, "", "", "3:WpnGun WpnCells|6:WpnBadFrameGun"},
		{"addslotdefault 6 WpnShells", false, "", "WpnShells is not a weapon\n", "3:WpnGun WpnCells"},
		{"addslotdefault 6 NoSuchClass", false, "", "NoSuchClass is not a weapon\n", "3:WpnGun WpnCells"},
		{"addslotdefault 6", false, "", "Usage: addslotdefault <slot> <weapon>\n", "3:WpnGun WpnCells"},
		{"addslotdefault 10 WpnBadFrameGun", false, "", "Usage: addslotdefault <slot> <weapon>\n",
		 "3:WpnGun WpnCells"},
		// Game data must name its section first.
		{"setslot 3", true, "", "You need to use weaponsection before using setslot\n", "3:WpnGun WpnCells"},
		{"addslotdefault 6 WpnBadFrameGun", true, "", "You need to use weaponsection before using addslotdefault\n",
		 "3:WpnGun WpnCells"},
		{"setslot 3", true, "variant", "Slot 3 cleared\n", ""},
		{"weaponsection", false, "", "Usage: weaponsection <ini name>\n", "3:WpnGun WpnCells"},
		{"weaponsection a b", false, "", "Usage: weaponsection <ini name>\n", "3:WpnGun WpnCells"},
	};
	for (const FCase &c : cases)
	{
		SetSlots("3:WpnGun WpnCells");
		// Set only around the command, so the checks and the next case's setup run with the mode
		// off.
		KeyConfMode = c.KeyConf;
		// Assigned directly instead of through weaponsection, which would also load a section and
		// change the table the case starts from.
		WeaponSectionName = c.Section;
		EXPECT_EQ(Run(c.Line.c_str()), c.WantOutput) << c.Line;
		KeyConfMode = false;
		EXPECT_EQ(SlotText(), c.WantSlots) << c.Line;
	}
}

TEST_F(WeaponSlotTable, WeaponSectionNamesAndLoadsItsSection)
{
	FTempDir dir;
	// 26 letters, 10 digits and 4 more letters make 40 characters, over the limit, so the command
	// has to cut the name. The ini holds a section for the cut name only, and loading slot 4
	// proves the cut came before the lookup.
	const std::string name40 = "abcdefghijklmnopqrstuvwxyz0123456789WXYZ";
	const std::string name32 = name40.substr(0, MaxWeaponSectionLength);
	// The plain Tesk.WeaponSlots section would give slot 1. No case wants that, so falling back to
	// it would show up at once.
	dir.Write("q.ini", "[Tesk.WeaponSlots]\nSlot[1]=WpnGun\n[Tesk.other.WeaponSlots]\nSlot[2]=WpnGun\n[Tesk." + name32 +
	                       ".WeaponSlots]\nSlot[4]=WpnBadFrameGun\n[Tesk.empty.WeaponSlots]\n");
	// Kept in a named string because argv holds its character pointer, and a temporary would be
	// gone before SetFromArgv reads it.
	const std::string path = dir.File("q.ini");
	const char *argv[] = {"quorl", "-config", path.c_str()};
	// The config object takes its file from the -config argument when it is constructed, so the
	// arguments must be set before that line. They are put back to the bare program name right
	// after.
	ProgramArgs.SetFromArgv(3, argv);
	FGameConfigFile config;
	const char *plain[] = {"quorl"};
	ProgramArgs.SetFromArgv(1, plain);
	GameConfig = &config;

	struct FCase
	{
		// The control character case splits its literal in two, because \x01 followed directly by
		// b would be read as the single escape \x01b.
		std::string Line;
		std::string WantOutput;
		std::string WantSection;
		// A section that exists but has no keys empties the table, while a section that does not
		// exist leaves the table as it was.
		std::string WantSlots;
	} const cases[] = {
		{"weaponsection other", "", "other", "2:WpnGun"},
		{"weaponsection " + name40, "", name32, "4:WpnBadFrameGun"},
		{"weaponsection empty", "", "empty", ""},
		// No such section: the name is kept, the table too.
		{"weaponsection missing", "", "missing", "7:WpnCells"},
		// Names that would break the section header change nothing.
		{"weaponsection \"a]b\"", "Usage: weaponsection <ini name>\n", "before", "7:WpnCells"},
		{"weaponsection \"a[b\"", "Usage: weaponsection <ini name>\n", "before", "7:WpnCells"},
		{"weaponsection \"a\x01" "b\"", "Usage: weaponsection <ini name>\n", "before", "7:WpnCells"},
	};
	for (const FCase &c : cases)
	{
		SetSlots("7:WpnCells");
		WeaponSectionName = "before";
		EXPECT_EQ(Run(c.Line.c_str()), c.WantOutput) << c.Line;
		EXPECT_EQ(WeaponSectionName.GetChars(), c.WantSection) << c.Line;
		EXPECT_EQ(SlotText(), c.WantSlots) << c.Line;
	}

	// The cut name is also the section the slots are written back to.
	Run(("weaponsection " + name40).c_str());
	// Slot 4 came from the file and slot 6 is new, so the written section must carry both.
	WPN_SlotAddByName(6, "WpnGun");
	config.WriteGameSections("Tesk");
	ASSERT_TRUE(config.SelectSection(("Tesk." + name32 + ".WeaponSlots").c_str()));
	EXPECT_STREQ(config.GetEntryValue("Slot[4]"), "WpnBadFrameGun");
	EXPECT_STREQ(config.GetEntryValue("Slot[6]"), "WpnGun");
	// Without the second argument SelectSection does not create a section, so false means nothing
	// was written under the uncut name.
	EXPECT_FALSE(config.SelectSection(("Tesk." + name40 + ".WeaponSlots").c_str()));
}

// The player carries the three guns (the gun brings its powered twin and
// the shells) and cells, which are no weapon.
class WeaponSelection : public WeaponSlotTable
{
public:
	WeaponSelection()
	{
		World.Give<AWpnGun>(World.Body, 1);
		World.Give<AWpnBadFrameGun>(World.Body, 1);
		// The cells are carried with an amount of 0 however they arrived, so the body has an
		// inventory item of a slotted class that is no weapon.
		if (World.Body->FindInventory(&AWpnCells::StaticClass) == nullptr)
			World.Give<AWpnCells>(World.Body, 0);
		World.Body->FindInventory(&AWpnCells::StaticClass)->Amount = 0;
		Gun = Carried(&AWpnGun::StaticClass);
		Powered = Carried(&AWpnPoweredGun::StaticClass);
		BadFrame = Carried(&AWpnBadFrameGun::StaticClass);
	}

	AWeapon *Carried(const FObjectClass *type)
	{
		// The cast is unchecked, so only weapon classes may be passed. The check is an EXPECT
		// because the ASSERT forms need a function that returns void.
		auto *weapon = static_cast<AWeapon *>(World.Body->FindInventory(type));
		EXPECT_NE(weapon, nullptr) << type->TypeName.GetText();
		return weapon;
	}

	// Readies the weapon with that many shells and no change pending.
	void Ready(AWeapon *weapon, int32_t shells)
	{
		// Relies on the shells the constructor's gun brought along; the result of the lookup is
		// used without a null test.
		World.Body->FindInventory(&AWpnShells::StaticClass)->Amount = shells;
		World.Player->activeWeapon = weapon;
		// NoWeaponChange is not the same as null: a null nextWeapon counts as a pending change to
		// no weapon, as the end of Cycling shows.
		World.Player->nextWeapon = NoWeaponChange;
	}

	static const char *NameOf(const AWeapon *weapon)
	{
		// Names are compared instead of pointers so that a failure prints readable text and a null
		// weapon becomes "none".
		return weapon != nullptr ? const_cast<AWeapon *>(weapon)->FetchClass()->TypeName.GetText() : "none";
	}

	AWeapon *Gun;
	AWeapon *Powered;
	AWeapon *BadFrame;
};

TEST_F(WeaponSelection, Cycling)
{
	// The gun sits in two slots; the cells in a slot are carried but no weapon.
	SetSlots("1:WpnBadFrameGun|2:WpnCells WpnGun|6:WpnPoweredGun|8:WpnGun");
	struct FCase
	{
		const char *Why;
		AWeapon *WeaponSelection::*Ready;  // null member: no ready weapon
		AWeapon *WeaponSelection::*Pending;
		// The shells decide which weapons can fire: with 5 all three can, with 1 the powered gun
		// is passed over, and with 0 only WpnBadFrameGun is left.
		int32_t Shells;
		AWeapon *WeaponSelection::*WantNext;
		AWeapon *WeaponSelection::*WantPrev;
	} const cases[] = {
		{"nothing ready: from the first and the last position", nullptr, nullptr, 5, &WeaponSelection::BadFrame,
		 &WeaponSelection::Gun},
		{"nothing ready, only the free gun fires", nullptr, nullptr, 0, &WeaponSelection::BadFrame,
		 &WeaponSelection::BadFrame},
		{"the non-weapon is passed over, backwards wraps", &WeaponSelection::BadFrame, nullptr, 5,
		 &WeaponSelection::Gun, &WeaponSelection::Gun},
		{"the gun counts at its lowest slot", &WeaponSelection::Gun, nullptr, 5, &WeaponSelection::Powered,
		 &WeaponSelection::BadFrame},
		{"weapons without ammunition are passed over", &WeaponSelection::Gun, nullptr, 1,
		 &WeaponSelection::Gun, &WeaponSelection::BadFrame},
		{"nothing else fires: the ready weapon", &WeaponSelection::BadFrame, nullptr, 0,
		 &WeaponSelection::BadFrame, &WeaponSelection::BadFrame},
		{"a pending change is the start", &WeaponSelection::BadFrame, &WeaponSelection::Powered, 5,
		 &WeaponSelection::Gun, &WeaponSelection::Gun},
	};
	for (const FCase &c : cases)
	{
		// Ready resets nextWeapon, so a pending weapon has to be set after it.
		Ready(c.Ready != nullptr ? this->*c.Ready : nullptr, c.Shells);
		if (c.Pending != nullptr)
			World.Player->nextWeapon = this->*c.Pending;
		// Both calls must start from the same state, so cycling only answers a weapon and leaves
		// the player alone. In the third case a stored change to the gun would make the backward
		// step give WpnBadFrameGun instead.
		EXPECT_STREQ(NameOf(WPN_CycleNext(World.Player)), NameOf(this->*c.WantNext)) << c.Why;
		EXPECT_STREQ(NameOf(WPN_CyclePrev(World.Player)), NameOf(this->*c.WantPrev)) << c.Why;
	}

	// A null pending weapon is in no slot, nor is a ready weapon outside
	// every slot: the answer stays the ready weapon.
	Ready(BadFrame, 5);
	World.Player->nextWeapon = nullptr;
	EXPECT_EQ(WPN_CycleNext(World.Player), BadFrame);
	Ready(Gun, 5);
	SetSlots("1:WpnBadFrameGun");
	EXPECT_EQ(WPN_CycleNext(World.Player), Gun);
	EXPECT_EQ(WPN_CyclePrev(World.Player), Gun);
}

// A slot key walks down the indexes of one slot and wraps at 0. In slot 3 the gun at index 1 leads
// to WpnBadFrameGun at 0, and from there the walk wraps to the powered gun at 3, with the cells at
// 2 never chosen.
TEST_F(WeaponSelection, SlotKeys)
{
	SetSlots("3:WpnBadFrameGun WpnGun WpnCells WpnPoweredGun|5:WpnBadFrameGun WpnGun|1:WpnBadFrameGun");
	struct FCase
	{
		const char *Why;
		int Slot;
		// The powered gun is not in slot 5, but its sister is at index 1, so the walk goes on to
		// index 0. Treated as coming from outside, it would have answered the gun.
		AWeapon *WeaponSelection::*Ready;
		int32_t Shells;
		AWeapon *WeaponSelection::*Want;
	} const cases[] = {
		{"from outside: the highest index that fires", 3, nullptr, 5, &WeaponSelection::Powered},
		{"from outside, the non-weapon passed over", 3, nullptr, 0, &WeaponSelection::BadFrame},
		{"another slot's weapon ready", 1, &WeaponSelection::Gun, 5, &WeaponSelection::BadFrame},
		{"downwards from the ready weapon", 3, &WeaponSelection::Gun, 5, &WeaponSelection::BadFrame},
		{"downwards wraps within the slot", 3, &WeaponSelection::BadFrame, 5, &WeaponSelection::Powered},
		{"nothing else fires", 3, &WeaponSelection::BadFrame, 0, &WeaponSelection::BadFrame},
		{"a powered weapon starts at its sister", 5, &WeaponSelection::Powered, 5, &WeaponSelection::BadFrame},
		{"no such slot", 10, &WeaponSelection::Gun, 5, &WeaponSelection::Gun},
		{"no such slot below 0", -1, &WeaponSelection::Gun, 5, &WeaponSelection::Gun},
		{"no such slot, nothing ready", 10, nullptr, 5, nullptr},
		{"an empty slot", 7, &WeaponSelection::Gun, 5, &WeaponSelection::Gun},
	};
	for (const FCase &c : cases)
	{
		Ready(c.Ready != nullptr ? this->*c.Ready : nullptr, c.Shells);
		// A null member pointer must not be applied to the object, so it is turned into a null
		// weapon first.
		AWeapon *want = c.Want != nullptr ? this->*c.Want : nullptr;
		EXPECT_STREQ(NameOf(WPN_SelectFromSlot(c.Slot, World.Player)), NameOf(want)) << c.Why;
	}
}

TEST_F(WeaponSelection, CurrentWeaponsPlace)
{
	SetSlots("4:WpnBadFrameGun WpnGun");
	int slot = -1;
	int index = -1;
	Ready(Powered, 5);
	ASSERT_TRUE(WPN_FindSlotOf(World.Player, &slot, &index)) << "a powered weapon by its sister";
	// Packs both results into one number: slot 4, index 1 gives 41, and index 0 gives 40 below.
	EXPECT_EQ(slot * 10 + index, 41);
	Ready(Gun, 5);
	World.Player->nextWeapon = BadFrame;
	ASSERT_TRUE(WPN_FindSlotOf(World.Player, &slot, &index)) << "the pending weapon";
	EXPECT_EQ(slot * 10 + index, 40);
	// The powered gun itself is in no slot here. As the ready weapon it was found through the gun,
	// but as the pending one it is not.
	World.Player->nextWeapon = Powered;
	EXPECT_FALSE(WPN_FindSlotOf(World.Player, &slot, &index)) << "only a ready weapon falls back to its sister";
	Ready(nullptr, 5);
	EXPECT_FALSE(WPN_FindSlotOf(World.Player, &slot, &index));
}
}  // namespace
