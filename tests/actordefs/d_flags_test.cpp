// Flags by name: the tables and their directory, flag lines of ACTOR bodies
// (each word set and cleared, prefixes, the two-bit bounce flag, the old
// flags that write properties, the refusals) and A_ChangeFlag on a live
// actor of a loaded level, including the list bits of a linked actor.
#include <gtest/gtest.h>

#include <strings.h>

#include <cctype>
#include <set>
#include <string>

#include "actordefs/d_actions.h"
#include "actordefs/d_expressions.h"
#include "actordefs/d_flags.h"
#include "actordefs/d_genericactions.h"
#include "actordefs/defaults.h"
#include "core/dthinker.h"
#include "core/name.h"
#include "core/sc_man.h"
#include "maps/p_level.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_mobj.h"
#include "tests/actordefs/actordefs_support.h"
#include "tests/support/capture.h"
#include "tests/support/levelfixture.h"
#include "tests/support/outputtext.h"

namespace
{
std::string Error(int line, const std::string &message)
{
	return "Script error, \"TEST\" line " + std::to_string(line) + ":\n" + message + "\n";
}

// Fields of a class's default instance, which is never constructed.
using FWordReader = uint32_t (*)(const FObjectClass *cls);
template <typename T, uint32_t T::*Field>
DEFAULTS_ACCESS uint32_t ReadWord(const FObjectClass *cls)
{
	return reinterpret_cast<const T *>(cls->Defaults)->*Field;
}
DEFAULTS_ACCESS const AActor *DefaultsOf(const char *name)
{
	return reinterpret_cast<const AActor *>(ClassNamed(name)->Defaults);
}
DEFAULTS_ACCESS fixed_t GravityOf(const char *name)
{
	return DefaultsOf(name)->gravity;
}

class FlagTables : public testing::Test
{
protected:
	void SetUp() override { PrepareActorInfoOnce(); }
};

TEST_F(FlagTables, EachTableIsSortedWithUniqueUpperCaseNames)
{
	const auto directory = DEF_FlagDirectory();
	ASSERT_EQ(directory.size(), 3u);
	const FObjectClass *classes[] = {&AActor::StaticClass, &AInventory::StaticClass, &AWeapon::StaticClass};
	const size_t sizes[] = {140, 12, 16};
	std::set<uint32_t> oldFlags;
	for (size_t t = 0; t < 3; ++t)
	{
		const FFlagTable &table = directory[t];
		EXPECT_EQ(table.Class, classes[t]);
		ASSERT_EQ(table.Rows.size(), sizes[t]);
		std::set<std::string> names;
		for (size_t i = 0; i < table.Rows.size(); ++i)
		{
			const FFlagRow &row = table.Rows[i];
			SCOPED_TRACE(row.Name);
			EXPECT_TRUE(names.insert(row.Name).second);
			for (const char *c = row.Name; *c != '\0'; ++c)
				EXPECT_FALSE(islower(static_cast<unsigned char>(*c)));
			if (i > 0)
			{
				EXPECT_LT(strcasecmp(table.Rows[i - 1].Name, row.Name), 0);
			}
			// Reachable by its name in any case through its own prefix.
			std::string lower(row.Name);
			for (char &c : lower)
				c = char(tolower(static_cast<unsigned char>(c)));
			EXPECT_EQ(DEF_LookUpFlag(table.Class, table.Class->TypeName.GetText(), lower.c_str()), &row);
			if (row.Word == EFlagWord::None)
				oldFlags.insert(row.Mask + 10 * t);
			else
				EXPECT_NE(row.Mask, 0u);
		}
	}
	// Five old flags, all in the actor table, each its own selector.
	EXPECT_EQ(oldFlags, (std::set<uint32_t>{0, 1, 2, 3, 4}));
	// No inventory or weapon flag hides behind an actor flag of its name.
	for (const FFlagTable &table : directory.subspan(1))
		for (const FFlagRow &row : table.Rows)
			EXPECT_EQ(DEF_LookUpFlag(&AWeapon::StaticClass, row.Name, nullptr), &row) << row.Name;
}

struct FWordCase
{
	const char *Parent;
	const char *Flag;
	FWordReader Word;
	uint32_t Mask;
};

// One flag of each word set by a class and cleared by its child; nothing
// else of the word changes.
TEST_F(FlagTables, AFlagLineSetsAndClearsItsBitsInItsWord)
{
	FDefinitionsScope scope;
	const FWordCase cases[] = {
		{"Actor", "SHOOTABLE", ReadWord<AActor, &AActor::flagword1>, 0x4},
		{"Actor", "ICECORPSE", ReadWord<AActor, &AActor::flagword1>, 0x80000000},
		{"Actor", "REFLECTIVE", ReadWord<AActor, &AActor::flagword2>, 0x80000000},
		{"Actor", "TESKBOUNCE", ReadWord<AActor, &AActor::flagword2>, 0x100004},
		{"Actor", "PUFFONACTORS", ReadWord<AActor, &AActor::flagword3>, 0x40000000},
		{"Actor", "NOBOUNCESOUND", ReadWord<AActor, &AActor::flagword4>, 0x80000000},
		{"Actor", "NEVERFAST", ReadWord<AActor, &AActor::flagword5>, 0x10000},
		{"Actor", "FORCEXYBILLBOARD", ReadWord<AActor, &AActor::drawflags>, 0x20000},
		{"Actor", "VISIBILITYPULSE", ReadWord<AActor, &AActor::effectbits>, 0x40},
		{"Inventory", "IGNORESKILL", ReadWord<AInventory, &AInventory::ItemFlags>, 0x4000},
		{"Weapon", "Weapon.EXPLOSIVE", ReadWord<AWeapon, &AWeapon::WeaponFlags>, 0x40000000},
		{"Weapon", "ammo_optional", ReadWord<AWeapon, &AWeapon::WeaponFlags>, 0x20},
	};
	int n = 0;
	for (const FWordCase &c : cases)
	{
		SCOPED_TRACE(c.Flag);
		const std::string set = "S" + std::to_string(n), cleared = "C" + std::to_string(n);
		++n;
		ASSERT_EQ(ParseDefinitions("ACTOR " + set + " : " + c.Parent + "\n{\n +" + c.Flag + "\n}\nACTOR " +
		                           cleared + " : " + set + " { -" + c.Flag + " }\n"),
		          "");
		const uint32_t parent = c.Word(ClassNamed(c.Parent));
		EXPECT_EQ(c.Word(ClassNamed(set.c_str())), parent | c.Mask);
		EXPECT_EQ(c.Word(ClassNamed(cleared.c_str())), parent & ~c.Mask);
	}
}

// Inventory and weapon flags alone or with their prefix in any case; the
// prefix of a class the actor is not is refused, as is a name its table
// does not have.
TEST_F(FlagTables, PrefixesPickTheTableTheClassMayUse)
{
	FDefinitionsScope scope;
	const FWordReader item = ReadWord<AInventory, &AInventory::ItemFlags>;
	const FWordReader weapon = ReadWord<AWeapon, &AWeapon::WeaponFlags>;
	ASSERT_EQ(ParseDefinitions("ACTOR Q1 : Inventory { +QUIET }\nACTOR Q2 : Inventory { +Inventory.QUIET }\n"
	                           "ACTOR Q3 : Inventory { +iNVENTORY.quiet }\nACTOR B1 : Weapon { +Weapon.BFG }\n"
	                           "ACTOR B2 : Weapon { +BFG +Actor.SOLID +inventory.INVBAR }\n"),
	          "");
	const uint32_t items = item(&AInventory::StaticClass);
	for (const char *name : {"Q1", "Q2", "Q3"})
		EXPECT_EQ(item(ClassNamed(name)), items | 0x8) << name;
	EXPECT_EQ(weapon(ClassNamed("B1")), weapon(&AWeapon::StaticClass) | 0x10000000);
	EXPECT_EQ(weapon(ClassNamed("B2")), weapon(&AWeapon::StaticClass) | 0x10000000);
	const FWordReader word1 = ReadWord<AActor, &AActor::flagword1>;
	EXPECT_NE(word1(ClassNamed("B2")) & AActor::MF_SOLID, 0u);
	EXPECT_EQ(item(ClassNamed("B2")), item(&AWeapon::StaticClass) | 0x40);

	struct FRefusal
	{
		const char *Text;
		std::string Error;
	} refusals[] = {
		{"ACTOR Foo { +INVENTORY.QUIET }", Error(1, "\"INVENTORY.QUIET\" is an unknown flag")},
		{"ACTOR Foo : Inventory\n{\n -Weapon.BFG\n}", Error(3, "\"Weapon.BFG\" is an unknown flag")},
		{"ACTOR Foo : Weapon { +Weapon.SOLID }", Error(1, "\"Weapon.SOLID\" is an unknown flag")},
		{"ACTOR Foo { +Thing.SOLID }", Error(1, "\"Thing.SOLID\" is an unknown flag")},
		{"ACTOR Foo { +QUIET }", Error(1, "\"QUIET\" is an unknown flag")},
		{"ACTOR Foo\n{\n +NOSUCHFLAG\n}", Error(3, "\"NOSUCHFLAG\" is an unknown flag")},
		{"ACTOR Foo { +SOL }", Error(1, "\"SOL\" is an unknown flag")},
	};
	for (const FRefusal &r : refusals)
	{
		FDefinitionsScope inner;
		EXPECT_EQ(ParseDefinitions(r.Text), r.Error) << r.Text;
	}
}

// The two-bit bounce flag clears both bits; clearing the second game's bit
// after it leaves the third game's.
TEST_F(FlagTables, TheTwoBitBounceFlag)
{
	FDefinitionsScope scope;
	ASSERT_EQ(ParseDefinitions("ACTOR B1 { +TESKBOUNCE -MORVANEBOUNCE }\nACTOR B2 { +TESKBOUNCE -TESKBOUNCE }\n"
	                           "ACTOR B3 { +MORVANEBOUNCE +TALVOBOUNCE -TESKBOUNCE }\n"),
	          "");
	const FWordReader word2 = ReadWord<AActor, &AActor::flagword2>;
	const uint32_t base = word2(&AActor::StaticClass) & ~uint32_t(0x100004);
	EXPECT_EQ(word2(ClassNamed("B1")), base | 0x100000);
	EXPECT_EQ(word2(ClassNamed("B2")), base);
	EXPECT_EQ(word2(ClassNamed("B3")), base);
}

// The old flags write properties and leave every flag word alone.
DEFAULTS_ACCESS void ExpectOldFlagProperties()
{
	const AActor *set = DefaultsOf("OldSet");
	const AActor *cleared = DefaultsOf("OldCleared");
	EXPECT_EQ(set->damagetype, NAME_Ice);  // the later of the two damage flags
	EXPECT_EQ(set->gravity, 0x2000);
	EXPECT_EQ(set->maxtargetrange, 896 << 16);
	EXPECT_EQ(set->meleethreshold, 196 << 16);
	EXPECT_EQ(DefaultsOf("OldFire")->damagetype, NAME_Fire);
	EXPECT_EQ(cleared->damagetype, NAME_None);
	EXPECT_EQ(cleared->gravity, 0x10000);
	EXPECT_EQ(cleared->maxtargetrange, 0);
	EXPECT_EQ(cleared->meleethreshold, 0);
	const AActor *actor = DefaultsOf("Actor");
	for (const AActor *d : {set, cleared})
	{
		EXPECT_EQ(d->flagword1, actor->flagword1);
		EXPECT_EQ(d->flagword2, actor->flagword2);
		EXPECT_EQ(d->flagword3, actor->flagword3);
		EXPECT_EQ(d->flagword4, actor->flagword4);
		EXPECT_EQ(d->flagword5, actor->flagword5);
		EXPECT_EQ(d->drawflags, actor->drawflags);
		EXPECT_EQ(d->effectbits, actor->effectbits);
	}
}

TEST_F(FlagTables, OldFlagsWriteTheirProperties)
{
	FDefinitionsScope scope;
	ASSERT_EQ(ParseDefinitions("ACTOR OldSet { +FIREDAMAGE +ICEDAMAGE +LOWGRAVITY +SHORTMISSILERANGE "
	                           "+LONGMELEERANGE }\nACTOR OldFire : OldSet { -ICEDAMAGE +firedamage }\n"
	                           "ACTOR OldCleared : OldSet { -FIREDAMAGE -LOWGRAVITY -SHORTMISSILERANGE "
	                           "-LONGMELEERANGE }\nACTOR LowThenNot { +LOWGRAVITY -LOWGRAVITY }\n"),
	          "");
	ExpectOldFlagProperties();
	EXPECT_EQ(GravityOf("LowThenNot"), 0x10000);
}

// The stored expression 1.
int32_t ParseValueOne()
{
	FScriptScanner sc;
	sc.SC_OpenFromMemory("TEST", "1", 1);
	return DEF_ParseExpression(sc, false, nullptr);
}

// Runs A_ChangeFlag(text, value) on the actor, its argument words {flag
// name, value expression} at the end of the words; what it printed.
std::string RunChangeFlag(AActor *actor, const char *text, int32_t value)
{
	TArray<int32_t> &words = ActionCallWords.ActionArgumentWords;
	FActorState state = NativeState("TNT1", 'A', -1, A_ChangeFlag, nullptr);
	state.ParameterIndex = int32_t(words.Size()) + 1;
	words.Push(FNameRef(text).GetIndex());
	words.Push(value);
	CurrentActionState = &state;
	FOutputCapture output(1);
	A_ChangeFlag(actor);
	CurrentActionState = nullptr;
	return output.Finish();
}

// Outside a level the list bits change and the actor stays in no list.
TEST_F(FlagTables, ListBitsOfAnActorOutsideALevel)
{
	FScopedState state;
	LinkTestRecords(state);
	state.Hold(CurrentActionState).Hold(ActionCallWords);
	state.OnExit([] { DThinker::ClearAllThinkers(); });
	FDefinitionsScope scope;
	const int32_t one = ParseValueOne();
	AActor *actor = static_cast<AActor *>(ATestTrooper::StaticClass.CreateObject());
	for (const char *flag : {"NOBLOCKMAP", "NOSECTOR"})
	{
		for (const int32_t value : {one, 0, one})
		{
			EXPECT_EQ(RunChangeFlag(actor, flag, value), "");
			EXPECT_EQ(actor->blocklinks, nullptr);
			EXPECT_EQ(actor->touchlist, nullptr);
			EXPECT_EQ(actor->cursector, nullptr);
		}
	}
	EXPECT_EQ(actor->flagword1 & (AActor::MF_NOBLOCKMAP | AActor::MF_NOSECTOR),
	          AActor::MF_NOBLOCKMAP | AActor::MF_NOSECTOR);
	actor->Destroy();
}

// A_ChangeFlag on actors of a loaded level.
class ChangeFlag : public testing::Test
{
protected:
	ChangeFlag() : Map(CorridorMap(2))
	{
		Map.State.Hold(CurrentActionState).Hold(ActionCallWords);
		One = ParseValueOne();
	}

	std::string Change(AActor *actor, const char *text, bool set) { return RunChangeFlag(actor, text, set ? One : 0); }

	static bool InCell(AActor *actor)
	{
		bool found = false;
		FSeenThings seen;
		FSeenWalk walk(seen);
		P_ForEachThingInBlock(P_BlockColumn(actor->X), P_BlockRow(actor->Y), [&](AActor *thing) {
			found |= thing == actor;
			return true;
		}, seen);
		return found;
	}

	static int InSector(const AActor *actor)
	{
		int count = 0;
		for (const FSector &sector : Level.Sectors)
			for (const AActor *other = sector.ThingList; other != nullptr; other = other->sectornext)
				count += other == actor;
		return count;
	}

	FDefinitionsScope Definitions;
	FLevelFixture Map;
	int32_t One = 0;
};

DEFAULTS_ACCESS uint32_t DefaultFlags1(const FObjectClass &cls)
{
	return reinterpret_cast<const AActor *>(cls.Defaults)->flagword1;
}

TEST_F(ChangeFlag, ChangesTheLiveActorOnly)
{
	AActor *crate = Map.Spawn<ALevelCrate>(64, 64);
	ASSERT_NE(crate->flagword1 & AActor::MF_SOLID, 0u);
	EXPECT_EQ(Change(crate, "SOLID", false), "");
	EXPECT_EQ(crate->flagword1 & AActor::MF_SOLID, 0u);
	EXPECT_NE(DefaultFlags1(ALevelCrate::StaticClass) & AActor::MF_SOLID, 0u);
	EXPECT_EQ(Change(crate, "solid", true), "");
	EXPECT_NE(crate->flagword1 & AActor::MF_SOLID, 0u);

	EXPECT_EQ(Change(crate, "Actor.MORVANEBOUNCE", true), "");
	EXPECT_EQ(crate->flagword2 & 0x100004u, 0x4u);
	EXPECT_EQ(Change(crate, "LOWGRAVITY", true), "");
	EXPECT_EQ(crate->gravity, 0x2000);
	EXPECT_EQ(Change(crate, "LOWGRAVITY", false), "");
	EXPECT_EQ(crate->gravity, 0x10000);

	// Unknown names, and prefixes of tables the crate may not use, print a
	// line per call and change nothing.
	const uint32_t words[] = {crate->flagword1, crate->flagword2, crate->flagword3};
	for (const char *text : {"NOSUCHFLAG", "Inventory.QUIET", "SOLID.", ".SOLID", "Actor..SOLID"})
	{
		const std::string expected = std::string("Unknown flag '") + text + "' in 'LevelCrate'\n";
		EXPECT_EQ(Change(crate, text, true), expected);
		EXPECT_EQ(Change(crate, text, false), expected);
	}
	EXPECT_EQ(crate->flagword1, words[0]);
	EXPECT_EQ(crate->flagword2, words[1]);
	EXPECT_EQ(crate->flagword3, words[2]);

	// Without its two argument words the call does nothing.
	FActorState bare = NativeState("TNT1", 'A', -1, A_ChangeFlag, nullptr);
	CurrentActionState = &bare;
	A_ChangeFlag(crate);
	CurrentActionState = nullptr;
	EXPECT_NE(crate->flagword1 & AActor::MF_SOLID, 0u);
}

// Turning a list bit on takes the actor out of that list at once and
// turning it off puts it back; destroying it afterwards leaves no link.
TEST_F(ChangeFlag, ListBitsRelinkALinkedActor)
{
	AActor *crate = Map.Spawn<ALevelCrate>(64, 64);
	ASSERT_TRUE(InCell(crate));
	ASSERT_EQ(InSector(crate), 1);

	Change(crate, "NOBLOCKMAP", true);
	EXPECT_FALSE(InCell(crate));
	EXPECT_EQ(crate->blocklinks, nullptr);
	EXPECT_EQ(InSector(crate), 1);
	Change(crate, "NOSECTOR", true);
	EXPECT_EQ(InSector(crate), 0);
	EXPECT_EQ(crate->touchlist, nullptr);
	Change(crate, "NOBLOCKMAP", false);
	EXPECT_TRUE(InCell(crate));
	EXPECT_EQ(InSector(crate), 0);
	Change(crate, "NOSECTOR", false);
	EXPECT_EQ(InSector(crate), 1);
	EXPECT_NE(crate->touchlist, nullptr);

	Change(crate, "NOBLOCKMAP", true);
	crate->Destroy();
	AActor *other = Map.Spawn<ALevelCrate>(64, 64);
	EXPECT_TRUE(InCell(other));
	EXPECT_EQ(InSector(other), 1);
	EXPECT_EQ(InSector(crate), 0);
}

// A definition's call (declared as the package declares it), read by the
// states parser: the flag's name with its prefix and an expression for the
// value, run when the actor enters its state.
TEST_F(ChangeFlag, ADefinedStateChangesTheActorThatEntersIt)
{
	ASSERT_EQ(ParseDefinitions("ACTOR FlagCrate : LevelCrate\n{\n"
	                           " action native A_ChangeFlag(string flagname, eval int value);\n States\n {\n Spawn:\n"
	                           "  TNT1 A 0 A_ChangeFlag(\"Actor.NOGRAVITY\", health > 0)\n"
	                           "  TNT1 A 0 A_ChangeFlag(\"SOLID\", 1 - 1)\n"
	                           "  TNT1 A 0 A_ChangeFlag(\"Weapon.BFG\", 1)\n"
	                           "  TNT1 A -1\n  Stop\n }\n}\n"),
	          "");
	AActor *crate = Map.Spawn(*ClassNamed("FlagCrate"), 64, 64);
	FOutputCapture output(1);
	ASSERT_TRUE(P_EnterState(crate, ClassNamed("FlagCrate")->ActorInfo->FindState(NAME_Spawn)));
	EXPECT_EQ(output.Finish(), "Unknown flag 'Weapon.BFG' in 'FlagCrate'\n");
	EXPECT_NE(crate->flagword1 & AActor::MF_NOGRAVITY, 0u);
	EXPECT_EQ(crate->flagword1 & AActor::MF_SOLID, 0u);
	EXPECT_NE(DefaultFlags1(*ClassNamed("FlagCrate")) & AActor::MF_SOLID, 0u);
	EXPECT_EQ(DefaultFlags1(*ClassNamed("FlagCrate")) & AActor::MF_NOGRAVITY, 0u);
}
}  // namespace
