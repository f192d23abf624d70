// The step after the last lump: weapon and piece names becoming classes, the
// checks of the classes made at run time with their messages, the friendly
// rule and the quest-item table.
#include <gtest/gtest.h>

#include <string>

#include "actordefs/d_parse.h"
#include "actordefs/defaults.h"
#include "actordefs/thingdef.h"
#include "core/m_error.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"
#include "tests/actordefs/actordefs_support.h"
#include "tests/support/scopedstate.h"

namespace
{
class FinishingChecks : public ::testing::Test
{
protected:
	void SetUp() override { PrepareActorInfoOnce(); }
};

// The message the finishing step raises, "" when it raises none.
std::string FinishMessage()
{
	// Only CRecoverableError is turned into text. An exception of another type leaves the function
	// and fails the running test.
	try
	{
		DEF_FinishDefinitions();
	}
	catch (const CRecoverableError &error)
	{
		return error.GetMessage();
	}
	return "";
}

// Writes FinGun with one label per letter of labels, in the order given, each followed by a frame
// of its own. "RS" gives Ready: and a frame, Select: and a frame, then a single Stop after the
// last.
std::string WeaponWithLabels(const char *body, const char *labels)
{
	std::string text = std::string("ACTOR FinGun : Weapon\n{\n") + body + "\n";
	// An empty string leaves out the whole States block, so FinGun then declares no states of its
	// own.
	if (*labels == '\0')
		return text + "}\n";
	text += "States\n{\n";
	for (const char *label = labels; *label != '\0'; ++label)
	{
		// A letter outside these four would still add a frame below, but no label in front of it.
		switch (*label)
		{
		case 'R': text += "Ready:\n"; break;
		case 'S': text += "Select:\n"; break;
		case 'D': text += "Deselect:\n"; break;
		case 'F': text += "Fire:\n"; break;
		}
		text += " TNT1 A 1\n";
	}
	return text + " Stop\n}\n}\n";
}

// Gives the gun all four labels the finishing step asks for, so a message can come only from the
// properties in body.
std::string Weapon(const char *body)
{
	return WeaponWithLabels(body, "RSDF");
}

// Classes every case may name: ammunition, an ammunition box below it and a
// second weapon, made of three pieces.
constexpr const char *Shared = "ACTOR FinAmmo : Ammo {}\n"
                               "ACTOR FinBox : FinAmmo {}\n"
                               "ACTOR FinOther : Weapon { health 3 }\n";

struct FFinishCase
{
	const char *What;
	std::string Text;
	// The whole message with its line break, or "" when the finishing step must pass.
	const char *Error;
};

TEST_F(FinishingChecks, RunTimeWeaponsAndPiecesAreCheckedInOrder)
{
	// Each text is put after Shared and may use its classes. The last four cases define FinPiece
	// before FinGun, so the piece names a weapon that has not been read yet; this works because
	// names are turned into classes only in the finishing step. With health 256, which is 0x100,
	// the low byte is 0, hence the message about 0 pieces.
	const FFinishCase cases[] = {
		{"direct ammo child", Weapon("weapon.ammotype FinAmmo\nweapon.ammotype2 FinAmmo"), ""},
		{"ammo grandchild", Weapon("weapon.ammotype FinBox"), "Invalid ammo type 'FinBox' in 'FinGun'\n"},
		{"second ammo grandchild", Weapon("weapon.ammotype2 FinBox"), "Invalid ammo type 'FinBox' in 'FinGun'\n"},
		{"unknown ammo", Weapon("weapon.ammotype NoSuchAmmo"), "Unknown ammo type 'NoSuchAmmo' in 'FinGun'\n"},
		{"no ammo class", Weapon("weapon.ammotype FinOther"), "Invalid ammo type 'FinOther' in 'FinGun'\n"},
		{"unknown sister", Weapon("weapon.sisterweapon NoSuchGun"),
		 "Unknown sister weapon type 'NoSuchGun' in 'FinGun'\n"},
		{"invalid sister", Weapon("weapon.sisterweapon FinAmmo"),
		 "Invalid sister weapon type 'FinAmmo' in 'FinGun'\n"},
		{"valid sister", Weapon("weapon.sisterweapon FinOther"), ""},
		// The ammunition is checked before the labels.
		{"ammo before labels", WeaponWithLabels("weapon.ammotype NoSuchAmmo", "R"),
		 "Unknown ammo type 'NoSuchAmmo' in 'FinGun'\n"},
		{"only ready", WeaponWithLabels("", "R"), "Weapon FinGun doesn't define a select state.\n"},
		{"no deselect", WeaponWithLabels("", "RSF"), "Weapon FinGun doesn't define a deselect state.\n"},
		{"no fire", WeaponWithLabels("", "RSD"), "Weapon FinGun doesn't define a fire state.\n"},
		{"no ready", WeaponWithLabels("", "FDS"), "Weapon FinGun doesn't define a ready state.\n"},
		{"no labels, no ammo", WeaponWithLabels("", ""), ""},
		{"piece of a weapon", "ACTOR FinPiece : WeaponPiece { weaponpiece.weapon FinOther }", ""},
		{"piece of nothing", "ACTOR FinPiece : WeaponPiece { weaponpiece.weapon NoSuchGun }",
		 "Unknown weapon type 'NoSuchGun' in 'FinPiece'\n"},
		{"piece of no weapon", "ACTOR FinPiece : WeaponPiece { weaponpiece.weapon FinAmmo }",
		 "Invalid weapon type 'FinAmmo' in 'FinPiece'\n"},
		{"piece naming none", "ACTOR FinPiece : WeaponPiece {}", ""},
		// The piece count is the low byte of the weapon's health.
		{"weapon of 32 pieces", "ACTOR FinPiece : WeaponPiece { weaponpiece.weapon FinGun }\n" + Weapon("health 32"),
		 ""},
		{"weapon of 0 pieces", "ACTOR FinPiece : WeaponPiece { weaponpiece.weapon FinGun }\n" + Weapon("health 256"),
		 "Weapon 'FinGun' of 'FinPiece' has 0 pieces; a weapon of pieces has 1 to 32\n"},
		{"weapon of 33 pieces", "ACTOR FinPiece : WeaponPiece { weaponpiece.weapon FinGun }\n" + Weapon("health 33"),
		 "Weapon 'FinGun' of 'FinPiece' has 33 pieces; a weapon of pieces has 1 to 32\n"},
		{"weapon of default health", "ACTOR FinPiece : WeaponPiece { weaponpiece.weapon FinGun }\n" + Weapon(""),
		 "Weapon 'FinGun' of 'FinPiece' has 232 pieces; a weapon of pieces has 1 to 32\n"},
	};
	for (const FFinishCase &c : cases)
	{
		SCOPED_TRACE(c.What);
		// The scope is made anew for each case, so its definitions are rolled back before the next
		// case defines FinAmmo and FinGun again.
		FDefinitionsScope scope;
		// Parsing must succeed even where a name is unknown or of the wrong kind, as those faults
		// belong to the finishing step. A failure here ends the test, while a wrong message below
		// lets the remaining cases run.
		ASSERT_EQ(ParseDefinitions(Shared + c.Text), "");
		EXPECT_EQ(FinishMessage(), c.Error);
	}
}

// The fields the tests read and hold, reached as the defaults must be.
DEFAULTS_ACCESS AWeapon *WeaponDefaults(FObjectClass *cls)
{
	// The cast is unchecked: cls must be AWeapon or a class below it.
	return reinterpret_cast<AWeapon *>(cls->Defaults);
}
// This and the accessors below return references to the fields themselves, so a test can both read
// them and hand them to FScopedState to be held.
DEFAULTS_ACCESS const FObjectClass *&AmmoType1(FObjectClass *cls)
{
	return WeaponDefaults(cls)->AmmoType1;
}
DEFAULTS_ACCESS const FObjectClass *&AmmoType2(FObjectClass *cls)
{
	return WeaponDefaults(cls)->AmmoType2;
}
DEFAULTS_ACCESS const FObjectClass *&SisterType(FObjectClass *cls)
{
	return WeaponDefaults(cls)->SisterWeaponType;
}
DEFAULTS_ACCESS FNameRef &AmmoName1(FObjectClass *cls)
{
	return WeaponDefaults(cls)->AmmoTypeName1;
}
DEFAULTS_ACCESS FNameRef &SisterName(FObjectClass *cls)
{
	return WeaponDefaults(cls)->SisterWeaponTypeName;
}
DEFAULTS_ACCESS const FObjectClass *&PieceWeapon(FObjectClass *cls)
{
	return reinterpret_cast<AWeaponPiece *>(cls->Defaults)->WeaponClass;
}
DEFAULTS_ACCESS FNameRef &PieceWeaponName(FObjectClass *cls)
{
	return reinterpret_cast<AWeaponPiece *>(cls->Defaults)->WeaponClassName;
}

DEFAULTS_ACCESS uint32_t FlagsOf(const char *name)
{
	return reinterpret_cast<const AActor *>(ClassNamed(name)->Defaults)->flagword1;
}

TEST_F(FinishingChecks, PassingClassesGetTheirNamedClassesAndLoseTheNames)
{
	FDefinitionsScope scope;
	// FinGun needs the health of 4 because FinPiece names it: with the default health it would
	// count 232 pieces and the finishing step would refuse it.
	ASSERT_EQ(ParseDefinitions(std::string(Shared) + "ACTOR FinPiece : WeaponPiece { weaponpiece.weapon FinGun }\n" +
	                           Weapon("weapon.ammotype FinAmmo\nweapon.sisterweapon FinOther\nhealth 4")),
	          "");
	ASSERT_EQ(FinishMessage(), "");
	FObjectClass *gun = ClassNamed("FinGun");
	EXPECT_EQ(AmmoType1(gun), ClassNamed("FinAmmo"));
	// No second ammunition was named, so the field stays null and no message is raised.
	EXPECT_EQ(AmmoType2(gun), nullptr);
	EXPECT_EQ(SisterType(gun), ClassNamed("FinOther"));
	// Index 0 is the empty name: once the class pointer is stored, the name it came from is
	// cleared.
	EXPECT_EQ(AmmoName1(gun).GetIndex(), 0);
	EXPECT_EQ(SisterName(gun).GetIndex(), 0);
	FObjectClass *piece = ClassNamed("FinPiece");
	EXPECT_EQ(PieceWeapon(piece), ClassNamed("FinGun"));
	EXPECT_EQ(PieceWeaponName(piece).GetIndex(), 0);
}

// Native weapons are the program's own: their names are resolved but never
// refused. Native pieces are checked all the same.
TEST_F(FinishingChecks, NativeWeaponNamesAreResolvedUncheckedButNativePiecesAreChecked)
{
	{
		FObjectClass *base = &AWeapon::StaticClass;
		// This state lives in an inner block, so its holds on the weapon end before the piece is
		// tried below.
		FScopedState state;
		// The name and the pointer are both held, since the finishing step writes both on a class
		// that outlives the test.
		state.Hold(AmmoName1(base), FNameRef("NoSuchFinAmmo")).Hold(AmmoType1(base));
		EXPECT_EQ(FinishMessage(), "");
		// A name without a class gives a null pointer and is cleared all the same.
		EXPECT_EQ(AmmoType1(base), nullptr);
		EXPECT_EQ(AmmoName1(base).GetIndex(), 0);
	}
	FObjectClass *piece = &AWeaponPiece::StaticClass;
	FScopedState state;
	// The step raises an error here, so the name may not have been cleared. Without the hold it
	// could make later finishing steps fail too.
	state.Hold(PieceWeaponName(piece), FNameRef("NoSuchFinGun")).Hold(PieceWeapon(piece));
	EXPECT_EQ(FinishMessage(), "Unknown weapon type 'NoSuchFinGun' in 'WeaponPiece'\n");
}

TEST_F(FinishingChecks, FriendlyClassesNeverCountAsKills)
{
	FDefinitionsScope scope;
	ASSERT_EQ(ParseDefinitions("ACTOR FinFriend { +FRIENDLY +COUNTKILL }\n"
	                           "ACTOR FinFoe { +COUNTKILL }\n"),
	          "");
	ASSERT_EQ(FinishMessage(), "");
	// Masking with both bits checks two things at once: MF_FRIENDLY is still set and MF_COUNTKILL
	// is gone.
	EXPECT_EQ(FlagsOf("FinFriend") & (AActor::MF_FRIENDLY | AActor::MF_COUNTKILL), AActor::MF_FRIENDLY);
	// The class without the friendly flag shows that MF_COUNTKILL is not simply removed
	// everywhere.
	EXPECT_EQ(FlagsOf("FinFoe") & AActor::MF_COUNTKILL, AActor::MF_COUNTKILL);
}

TEST_F(FinishingChecks, QuestItemTableHoldsTheDefinedQuestItemsAndAddsNoNames)
{
	// Declared before the definitions scope and so destroyed after it: the classes are rolled back
	// first, then the table gets its former entries back.
	FScopedState state;
	state.Hold(QuestItemClasses);
	FDefinitionsScope scope;
	ASSERT_EQ(ParseDefinitions("ACTOR QuestItem5 : Inventory {}\nACTOR QuestItem31 : Inventory {}\n"), "");
	ASSERT_EQ(FinishMessage(), "");
	// The index in the table is the number in the class's name, and numbers without a class stay
	// null.
	EXPECT_EQ(QuestItemClasses[5], ClassNamed("QuestItem5"));
	EXPECT_EQ(QuestItemClasses[31], ClassNamed("QuestItem31"));
	EXPECT_EQ(QuestItemClasses[6], nullptr);
	EXPECT_EQ(QuestItemClasses[1], nullptr);
	// The lookup must not create the name itself, or it would spoil the check. A result of 0 shows
	// that the finishing step looked for QuestItem6 without adding it to the name table.
	EXPECT_EQ(NameTable.Lookup("QuestItem6", ENameLookup::NoCreate), 0);
}
}  // namespace
