// The definition language's top level: ACTOR headers and bodies, the
// declarations, the errors with their lines, the end of the text inside each
// construct, and the roll-back the other tests rely on.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "actordefs/d_actions.h"
#include "actordefs/d_parse.h"
#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "core/m_error.h"
#include "core/objectclass.h"
#include "core/sc_man.h"
#include "game/d_gameprofile.h"
#include "objects/inventory/a_inventory.h"
#include "sound/namemap.h"
#include "tests/actordefs/actordefs_support.h"
#include "tests/support/classdump.h"

namespace
{
// The whole script error of lump TEST.
std::string Error(int line, const std::string &message)
{
	// The whole text is compared, so the newline after the message counts. Messages that already
	// end in one, such as the unknown-property refusal, therefore end in two.
	return "Script error, \"TEST\" line " + std::to_string(line) + ":\n" + message + "\n";
}

// Null stands for two cases: no symbol of that name, or a symbol that is not a constant, because
// dynamic_cast passes a null pointer through and fails on another type. Callers check for null
// before they read Value.
const FDefConstantSymbol *ConstantOf(FObjectClass *cls, const char *name)
{
	FClassSymbol *symbol = cls->Symbols.FindSymbol(FNameRef(name, ENameLookup::NoCreate), false);
	return dynamic_cast<const FDefConstantSymbol *>(symbol);
}

// Fields of a class's default instance, which is never constructed.
DEFAULTS_ACCESS int32_t KickbackOf(const char *name)
{
	// The cast is unchecked, so the named class must derive from AWeapon; for another class the
	// read would land outside its defaults or on an unrelated field.
	return reinterpret_cast<const AWeapon *>(ClassNamed(name)->Defaults)->Kickback;
}
// Works for a class derived from any actor, since the flag word lies in the AActor part that all
// of them share. ClassNamed must find the class, as its result is used without a check.
DEFAULTS_ACCESS bool IsPickable(const char *name)
{
	return (reinterpret_cast<const AActor *>(ClassNamed(name)->Defaults)->flagword1 & AActor::MF_PICKUPITEM) != 0;
}

class DefinitionLanguage : public ::testing::Test
{
protected:
	void SetUp() override { PrepareActorInfoOnce(); }
};

// One header text and what must come of it. A refused row leaves Class null, and then Parent and
// EditorNumber are not looked at.
struct FHeaderCase
{
	const char *Text;
	const char *Class;   // the class whose header is checked
	const char *Parent;
	// A header without a number also gives -1, so the row "ACTOR Foo -1 {}" ends in the same state
	// as "ACTOR Foo {}".
	int EditorNumber;
	std::string Error;   // "" when the text is accepted
};

// Two things are checked per row: the error text of the parse, and for accepted rows the links,
// number and size of the derived class.
TEST_F(DefinitionLanguage, HeadersDeriveTheirClassOrAreRefusedWithTheirLine)
{
	const FHeaderCase cases[] = {
		{"ACTOR Foo {}", "Foo", "Actor", -1, ""},
		{"actor Foo\n{\n}\n", "Foo", "Actor", -1, ""},
		{"ACTOR Base {}\nACTOR Foo:Base {}", "Foo", "Base", -1, ""},
		{"ACTOR Base {}\nACTOR Foo : Base {}", "Foo", "Base", -1, ""},
		{"ACTOR Base {}\nACTOR Foo :Base {}", "Foo", "Base", -1, ""},
		{"ACTOR Base {}\nACTOR Foo: Base {}", "Foo", "Base", -1, ""},
		{"ACTOR Foo : TestTrooper 3001 {}", "Foo", "TestTrooper", 3001, ""},
		{"ACTOR Foo -1 {}", "Foo", "Actor", -1, ""},
		{"ACTOR Foo 32767 {}", "Foo", "Actor", 32767, ""},
		{"ACTOR Foo 0 {}", "Foo", "Actor", 0, ""},
		{"ACTOR Foo 32768 {}", nullptr, nullptr, 0, Error(1, "TeskEdNum must be in the range [-1,32767]")},
		{"ACTOR Foo -2 {}", nullptr, nullptr, 0, Error(1, "TeskEdNum must be in the range [-1,32767]")},
		{"ACTOR Actor {}", nullptr, nullptr, 0, Error(1, "Actor Actor is already defined.")},
		{"ACTOR Foo {}\n\nACTOR foo {}", nullptr, nullptr, 0, Error(3, "Actor foo is already defined.")},
		{"ACTOR None {}", nullptr, nullptr, 0, Error(1, "Invalid actor name 'None'")},
		{"ACTOR \"\" {}", nullptr, nullptr, 0, Error(1, "Invalid actor name ''")},
		{"ACTOR :Base {}", nullptr, nullptr, 0, Error(1, "Invalid actor name ''")},
		{"ACTOR Foo : Nope {}", nullptr, nullptr, 0, Error(1, "Parent type 'Nope' not found")},
		{"ACTOR Foo : Thinker {}", nullptr, nullptr, 0, Error(1, "Parent type 'Thinker' is not an actor")},
		{"ACTOR Foo replaces Nope {}", nullptr, nullptr, 0, Error(1, "Replaced type 'Nope' not found")},
		{"ACTOR Foo replaces Thinker {}", nullptr, nullptr, 0, Error(1, "Replaced type 'Thinker' is not an actor")},
		{"ACTOR Foo\n{\n ;\n}\n", nullptr, nullptr, 0, Error(3, "Unexpected ';' in definition of 'Foo'")},
		{"ACTOR Foo\n{\n healthy 5\n}\n", nullptr, nullptr, 0, Error(3, "\"healthy\" is an unknown actor property\n")},
		// The word after the dot may be a keyword of the C-like tokens.
		{"ACTOR Foo { Inventory.Color 1 }", nullptr, nullptr, 0,
		 Error(1, "\"inventory.color\" is an unknown actor property\n")},
		{"ACTOR Foo { weapon.MODE x }", nullptr, nullptr, 0, Error(1, "\"weapon.mode\" is an unknown actor property\n")},
		{"\n;", nullptr, nullptr, 0, Error(2, "Unexpected ';'")},
		// Any other first word starts an old-style block.
		{"Foo\n{\n}\n", nullptr, nullptr, 0, Error(3, "Foo does not define any animation frames")},
		{"pickup Foo {}", nullptr, nullptr, 0, Error(1, "Foo does not define any animation frames")},
	};
	for (const FHeaderCase &test : cases)
	{
		SCOPED_TRACE(test.Text);
		// Lives for one pass of the loop, including a pass that ends in continue, so the next row
		// may define Foo or Base again.
		FDefinitionsScope scope;
		// Accepted rows carry an empty Error, so this one comparison also proves that they parsed
		// without a message.
		EXPECT_EQ(ParseDefinitions(test.Text), test.Error);
		if (test.Class == nullptr)
			continue;
		FObjectClass *cls = ClassNamed(test.Class);
		// ASSERT leaves the whole test function, which protects the dereferences below but also
		// skips the remaining rows.
		ASSERT_NE(cls, nullptr);
		ASSERT_NE(cls->ActorInfo, nullptr);
		EXPECT_STREQ(cls->ParentClass->TypeName.GetText(), test.Parent);
		EXPECT_EQ(cls->ActorInfo->EditorNumber, test.EditorNumber);
		EXPECT_EQ(cls->ActorInfo->Class, cls);
		// An ACTOR adds no fields of its own, so its defaults are as large as its parent's. The
		// readers that cast defaults to a native type depend on this layout.
		EXPECT_EQ(cls->Size, cls->ParentClass->Size);
	}
}

// Marks a row whose value is not compared. A row can therefore not ask for INT32_MIN itself.
constexpr int32_t AnyValue = INT32_MIN;

// The members after Error have defaults, so a refused row can stop after its message and is then
// not searched for a constant.
struct FDeclarationCase
{
	const char *Text;
	std::string Error;
	const char *Class = nullptr;  // a constant to find
	const char *Constant = nullptr;
	int32_t Value = AnyValue;     // its value, when the text fixes it without an expression
};

// Follows each declaration to the symbol table it ends up in. Constants and enums written outside
// a class belong to Actor, which is why a duplicate at the top level is reported for class
// 'Actor'.
TEST_F(DefinitionLanguage, DeclarationsEnterTheirTableOrAreRefused)
{
	// Enum values count from 0 in each block: EA, EB, EC give 0, 1, 2, and the comma after EC adds
	// nothing. In the native Actor block the constant K does not shift the count, so KB is still
	// 1. The const rows give no Value, because theirs comes from an expression; only their
	// presence is checked.
	const FDeclarationCase cases[] = {
		{"const int Seven = 7;", "", "Actor", "Seven"},
		{"enum { EA, EB, EC, };", "", "Actor", "EC", 2},
		{"enum { EA, EB };", "", "Actor", "EB", 1},
		{"enum {};", ""},
		{"ACTOR Foo { const int Inner = 1; }", "", "Foo", "Inner"},
		{"ACTOR Foo { enum { FA, FB }; }", "", "Foo", "FB", 1},
		{"class Actor extends Thinker native { const int K = 1; enum { KA, KB }; }", "", "Actor", "KB", 1},
		{"const int X = 1;\nconst int X = 2;", Error(2, "'X' is already defined in class 'Actor'.")},
		{"enum { EA,\n EA };", Error(2, "'EA' is already defined in class 'Actor'.")},
		{"enum { EA EB };", Error(1, "Expected ',' but got identifier 'EB' instead.")},
		{"enum { , };", Error(1, "Expected identifier but got ',' instead.")},
		{"const X = 5;", Error(1, "Expected 'int' but got identifier 'X' instead.")},
		{"class Nope extends Thinker native {}", Error(1, "'Nope' is not a native class")},
		{"class Actor extends Object native {}", Error(1, "'Actor' does not extend 'Object'")},
		{"class Actor extends Nothing native {}", Error(1, "'Actor' does not extend 'Nothing'")},
		{"class Actor extends Thinker native {\n foo\n}", Error(2, "Expected 'action', 'const' or 'enum' but got identifier 'foo'")},
		{"class Actor extends Thinker native { action native A_NoSuchAction(); }",
		 Error(1, "The function 'A_NoSuchAction' has not been exported from the executable.")},
	};
	for (const FDeclarationCase &test : cases)
	{
		SCOPED_TRACE(test.Text);
		// Top-level constants go into Actor, a class that exists before and after the row. Without
		// the roll-back the second row using EA would be refused as a duplicate.
		FDefinitionsScope scope;
		EXPECT_EQ(ParseDefinitions(test.Text), test.Error);
		if (test.Class == nullptr)
			continue;
		FObjectClass *cls = ClassNamed(test.Class);
		ASSERT_NE(cls, nullptr);
		const FDefConstantSymbol *constant = ConstantOf(cls, test.Constant);
		ASSERT_NE(constant, nullptr);
		// For rows left at AnyValue, finding the constant under its name is the whole check.
		if (test.Value != AnyValue)
		{
			EXPECT_EQ(constant->Value, test.Value);
		}
	}
}

// Letters tells two outcomes apart that look alike: "" is an accepted action without parameters,
// null is a refused declaration.
struct FActionCase
{
	const char *Declaration;  // inside an ACTOR block of its own
	const char *Letters;      // as stored, or null when refused
	std::string Error = "";
};

// The name after "native".
FNameRef DeclaredName(const std::string &declaration)
{
	// Skips the word and one blank. In "action native A_Look();" the word starts at 7, so the name
	// starts at 14; the bracket at 20 ends it, giving six characters.
	const size_t start = declaration.find("native") + strlen("native ");
	// A blank ends the name as well as a bracket, since one row writes "a_look ( ) ;".
	const size_t end = declaration.find_first_of(" (", start);
	return FNameRef(declaration.substr(start, end - start).c_str());
}

// Every modifier and type gives its letter; the letters must match the
// kinds the action's body reads, whatever their case.
TEST_F(DefinitionLanguage, ActionDeclarationsStoreOneLetterPerParameter)
{
	// The rows spell out the letter code. A plain type gives a capital (int I, sound S, class M,
	// float F, state L, color C), while string and name share T. With eval the letter becomes X,
	// with evalnot Y. Optional turns the letter to lower case, "..." adds +, and coerce or a
	// parameter name adds nothing. So "eval int chance, state label, ..." becomes XL+, and
	// "optional evalnot bool f" becomes y.
	const FActionCase cases[] = {
		{"action native A_Look();", ""},
		{"action native a_look ( ) ;", ""},
		{"action native A_BasicAttack(int damage, sound meleesound, class<Actor> missile, float height);", "ISMF"},
		{"action native A_PlaySoundEx(sound s, name channel, optional bool loop, optional eval int attenuation);", "STix"},
		{"action native A_PlaySoundEx(sound, string, optional bool, optional eval int);", "STix"},
		{"action native A_SetBlend(color c, eval float a, eval int t, optional color c2);", "CXXc"},
		{"action native A_Print(string text, optional eval float time, optional name font);", "Txt"},
		{"action native A_Jump(eval int chance, state label, ...);", "XL+"},
		{"action native A_Jump(native coerce eval int chance, state mode, ...);", "XL+"},
		// Only the case differs: the body reads the same kinds.
		{"action native A_Chase(state melee, optional state missile, optional eval int flags);", "Llx"},
		{"action native A_FireBullets(eval float a, eval float b, eval int c, eval int d, optional class<Actor> e,"
		 " optional evalnot bool f, optional eval float g);",
		 "XXXXmyx"},
		{"action native A_FireBullets(eval evalnot float a, eval float b, eval int c, eval int d,"
		 " optional class<Actor> e, optional evalnot bool f, optional eval float g);",
		 nullptr, Error(1, "Parameters of 'A_FireBullets' do not match the executable")},
		{"action native A_Look(int count);", nullptr, Error(1, "Parameters of 'A_Look' do not match the executable")},
		{"action native A_Chase(int melee, int missile, eval int flags);", nullptr,
		 Error(1, "Parameters of 'A_Chase' do not match the executable")},
		{"action native A_Jump(...);", nullptr, Error(1, "'...' must follow another parameter")},
		{"action native A_Jump(eval int chance, state label, ..., int more);", nullptr,
		 Error(1, "Expected ')' but got ',' instead.")},
		{"action native A_Look(widget w);", nullptr, Error(1, "Unknown variable type identifier 'widget'")},
		{"action native A_Look(int a b);", nullptr, Error(1, "Expected ',' or ')' but got identifier 'b' instead")},
		{"action native A_BasicAttack(int damage, sound s, class missile, float h);", nullptr,
		 Error(1, "Expected '<' but got identifier 'missile' instead.")},
		{"action A_Look();", nullptr, Error(1, "Expected 'native' but got identifier 'A_Look' instead.")},
		{"action native A_Look();\naction native A_Look();", nullptr,
		 Error(2, "'A_Look' is already defined in class 'Foo'.")},
		{"action native A_NoSuchAction();", nullptr,
		 Error(1, "The function 'A_NoSuchAction' has not been exported from the executable.")},
	};
	for (const FActionCase &test : cases)
	{
		SCOPED_TRACE(test.Declaration);
		FDefinitionsScope scope;
		EXPECT_EQ(ParseDefinitions(std::string("ACTOR Foo { ") + test.Declaration + " }"), test.Error);
		if (test.Letters == nullptr)
			continue;
		// The cast gives null both when the action was not stored and when the name belongs to
		// another kind of symbol.
		const auto *action =
			dynamic_cast<const FDefActionSymbol *>(ClassNamed("Foo")->Symbols.FindSymbol(DeclaredName(test.Declaration), false));
		ASSERT_NE(action, nullptr);
		// Case matters here, because it records which parameters are optional.
		EXPECT_EQ(action->Letters, test.Letters);
		ASSERT_NE(action->Row, nullptr);
		// Case is ignored here: the executable's row fixes the kinds, while the declaration
		// decides what is optional. A_Chase stored as "Llx" must thus agree with its row letter
		// for letter, apart from case.
		EXPECT_STRCASEEQ(action->Row->ParameterKinds, test.Letters);
	}
}

// Each construct ends in a clear error when the text ends inside it, not
// in a loop or a read past the text.
TEST_F(DefinitionLanguage, TheEndOfTheTextInsideAConstructIsAnError)
{
	// Two messages occur because names in an ACTOR header are read as strings and the rest as
	// tokens. "ACTOR Foo:" still waits for a name and misses a string; "ACTOR Foo" waits for its
	// body and misses a token.
	const std::string missingToken = "Missing token (unexpected end of file).";
	const std::string missingString = "Missing string (unexpected end of file).";
	const struct
	{
		const char *Text;
		std::string Error;
	} cases[] = {
		{"ACTOR", Error(1, missingString)},
		{"ACTOR Foo:", Error(1, missingString)},
		{"ACTOR Foo replaces", Error(1, missingString)},
		{"ACTOR Foo", Error(1, missingToken)},
		{"ACTOR Foo\n{\n", Error(2, missingToken)},
		{"ACTOR Foo { const int A = 1;", Error(1, missingToken)},
		{"ACTOR Foo { enum { A,", Error(1, missingToken)},
		{"enum { A, B", Error(1, missingToken)},
		{"enum", Error(1, missingToken)},
		{"enum { A }", Error(1, missingToken)},
		{"const int A =", Error(1, missingToken)},
		{"class Actor extends Thinker native {", Error(1, missingToken)},
		{"class Actor extends", Error(1, missingToken)},
		{"#include", Error(1, missingToken)},
		{"ACTOR Foo { action native A_Jump(eval int chance,", Error(1, missingToken)},
		{"ACTOR Foo { action native A_Jump(eval", Error(1, missingToken)},
		{"class Actor extends Thinker native { action native A_Look(", Error(1, missingToken)},
	};
	for (const auto &test : cases)
	{
		SCOPED_TRACE(test.Text);
		FDefinitionsScope scope;
		EXPECT_EQ(ParseDefinitions(test.Text), test.Error);
	}
}

TEST_F(DefinitionLanguage, AReplacementTakesOverTheReplacedClassesLink)
{
	FDefinitionsScope scope;
	// Taken before the parse: replacing a class changes its info in place, so this pointer shows
	// the new link.
	FActorClassInfo *trooper = ClassNamed("TestTrooper")->ActorInfo;
	// Both replacements are accepted; a second one for the same class is no error, and their order
	// decides the result.
	ASSERT_EQ(ParseDefinitions("ACTOR First replaces TestTrooper {}\nACTOR Second replaces TestTrooper {}"), "");
	FActorClassInfo *first = ClassNamed("First")->ActorInfo;
	FActorClassInfo *second = ClassNamed("Second")->ActorInfo;
	// The replaced class has one forward link, and the later definition overwrites it.
	EXPECT_EQ(trooper->Replacement, second);
	EXPECT_EQ(second->Replacee, trooper);
	// The earlier replacement keeps its link back to the trooper, though the trooper no longer
	// points to it. The two directions need not agree.
	EXPECT_EQ(first->Replacee, trooper);
	EXPECT_EQ(trooper->GetReplacement(), second);
}

// A child's damage factors and pain chances start as its own copies of the
// parent's, so a later change to one leaves the other alone.
TEST_F(DefinitionLanguage, ADerivedClassCopiesItsParentsDamageTables)
{
	FActorClassInfo *trooper = ClassNamed("TestTrooper")->ActorInfo;
	// A local map stands in for the trooper's own table, so it must outlive every use of that
	// pointer.
	FNameMap factors;
	factors.Insert(7)->Value = 0x8000;
	factors.Insert(300)->Value = 0x20000;
	// Declared after the map and before the scope. Locals go in reverse order, so the classes are
	// rolled back first, then the trooper's pointers are put back, and the map goes last.
	FScopedState state;
	state.Hold(trooper->DamageFactors, &factors).Hold(trooper->PainChances);
	FDefinitionsScope scope;
	ASSERT_EQ(ParseDefinitions("ACTOR Child : TestTrooper {}"), "");
	const FActorClassInfo *child = ClassNamed("Child")->ActorInfo;
	ASSERT_NE(child->DamageFactors, nullptr);
	// The address must differ: equal contents alone would also be true of a child that shares its
	// parent's map.
	EXPECT_NE(child->DamageFactors, &factors);
	EXPECT_EQ(child->DamageFactors->Count(), 2u);
	ASSERT_NE(child->DamageFactors->Find(7), nullptr);
	EXPECT_EQ(child->DamageFactors->Find(7)->Value, 0x8000u);
	ASSERT_NE(child->DamageFactors->Find(300), nullptr);
	EXPECT_EQ(child->DamageFactors->Find(300)->Value, 0x20000u);
	// A parent without a table gives the child none either, not an empty map.
	EXPECT_EQ(child->PainChances, nullptr);
}

// Weapons derived straight from the weapon class take the game's kick-back;
// their children inherit their parent's. Items are picked up by touch.
TEST_F(DefinitionLanguage, WeaponsAndItemsGetTheirClassDefaults)
{
	FScopedState state;
	// The test writes to the global profile directly, so the whole of it is kept aside and put
	// back at the end for the tests that follow.
	state.Keep(GameProfile);
	FDefinitionsScope scope;
	GameProfile.DefaultKickback = 150;
	ASSERT_EQ(ParseDefinitions("ACTOR Gun : Weapon {}"), "");
	// Changed between the two parses to tell the sources apart. Gun took 150 when it was derived;
	// if BigGun asked the profile and not its parent, it would show 100.
	GameProfile.DefaultKickback = 100;
	ASSERT_EQ(ParseDefinitions("ACTOR BigGun : Gun {}\nACTOR Thing : Inventory {}\nACTOR Plain {}"), "");
	EXPECT_EQ(KickbackOf("Gun"), 150);
	EXPECT_EQ(KickbackOf("BigGun"), 150);
	EXPECT_TRUE(IsPickable("Thing"));
	// Weapons are items too, and the flag reaches BigGun through two generations.
	EXPECT_TRUE(IsPickable("BigGun"));
	EXPECT_FALSE(IsPickable("Plain"));
}

// The states property reads one block; the block's end installs its states
// and labels, and a class without a block keeps its parent's labels.
TEST_F(DefinitionLanguage, TheStatesPropertyReadsOneBlockAndTheEndInstallsIt)
{
	FDefinitionsScope scope;
	ASSERT_EQ(ParseDefinitions("ACTOR Base\n{\n STATES\n {\n Spawn:\n  TROO A -1\n  Stop\n }\n}\n"
	                           "ACTOR Child : Base {}\n"),
	          "");
	// The states call no actions, so an empty name is enough for the describer.
	const FActionNamer noNames = [](FActionFunction) { return std::string(); };
	EXPECT_EQ(JoinLines(DescribeOwnedStates(*ClassNamed("Base")->ActorInfo, noNames)), "0: TROO A -1 -> stop");
	EXPECT_EQ(JoinLines(DescribeStateLabels(*ClassNamed("Base")->ActorInfo)), "Spawn -> 0");
	// Child owns no states, yet its Spawn label leads to state 0 of Base: labels are inherited,
	// states stay with the class that declared them.
	EXPECT_EQ(ClassNamed("Child")->ActorInfo->NumOwnedStates, 0);
	EXPECT_EQ(JoinLines(DescribeStateLabels(*ClassNamed("Child")->ActorInfo)), "Spawn -> Base:0");
	// The second block is refused for being there at all, though it is empty. The line given is
	// the one of its keyword, the fifth.
	EXPECT_EQ(ParseDefinitions("ACTOR Twice\n{\n States { Spawn: TNT1 A 1\n Stop }\n States { }\n}\n"),
	          Error(5, "Multiple state declarations not allowed"));
}

// A class's index is 16 bits wide: the class after index 65535 is refused
// rather than given a used index.
TEST_F(DefinitionLanguage, TheClassIndexNeverWraps)
{
	FDefinitionsScope scope;
	FScriptScanner sc;
	// An empty text is enough: the scanner is opened only because the deriving call takes one.
	sc.SC_OpenFromMemory("TEST", "", 0);
	std::string error;
	// Counts the successes, since it goes up after the call returns. The last class made is
	// therefore "Many" plus made - 1.
	unsigned int made = 0;
	try
	{
		// The refusal is the only way out of this loop.
		for (;;)
		{
			DEF_DeriveActorClass(sc, &AActor::StaticClass, ("Many" + std::to_string(made)).c_str());
			++made;
		}
	}
	catch (const CRecoverableError &refusal)
	{
		error = refusal.GetMessage();
	}
	EXPECT_EQ(ErrorText(error), "Too many classes\n");
	// Indices 0 to 65535 make 65536 classes, counting those registered before the test began.
	EXPECT_EQ(FObjectClass::AllClasses().Size(), 65536u);
	// With no class made, made - 1 would wrap around, as the counter is unsigned.
	ASSERT_GT(made, 0u);
	EXPECT_EQ(ClassNamed(("Many" + std::to_string(made - 1)).c_str())->ClassIndex, 65535);
}

// Every test case after it starts from the same registry, so the roll-back
// must take back what a parse added to older classes too.
TEST_F(DefinitionLanguage, TheRollBackTakesBackClassesSymbolsAndLinks)
{
	// The counts and the trooper's info are taken outside the inner scope, so they describe the
	// state the roll-back must return to.
	const unsigned int classes = FObjectClass::AllClasses().Size();
	const unsigned int runtime = FObjectClass::RuntimeActorClasses().Size();
	FActorClassInfo *trooper = ClassNamed("TestTrooper")->ActorInfo;
	{
		FDefinitionsScope scope;
		// Touches each kind of thing to be taken back: symbols in the older class Actor, a link in
		// the older class TestTrooper, new classes, and a class derived from a new one.
		ASSERT_EQ(ParseDefinitions("const int Outer = 1;\n"
		                           "class Actor extends Thinker native { enum { Native1 }; }\n"
		                           "ACTOR Gone replaces TestTrooper { const int Inner = 2; }\n"
		                           "ACTOR Gone2 : Gone {}\n"),
		          "");
		// Proves that the class was there; without this the null checks after the scope would also
		// pass if nothing had been made.
		ASSERT_NE(ClassNamed("Gone2"), nullptr);
		// A failing text leaves what it made so far; that goes too.
		EXPECT_NE(ParseDefinitions("ACTOR Half replaces TestTrooper\n{\n ;"), "");
		ASSERT_NE(ClassNamed("Half"), nullptr);
	}
	EXPECT_EQ(ClassNamed("Gone"), nullptr);
	EXPECT_EQ(ClassNamed("Gone2"), nullptr);
	EXPECT_EQ(ClassNamed("Half"), nullptr);
	EXPECT_EQ(FObjectClass::AllClasses().Size(), classes);
	EXPECT_EQ(FObjectClass::RuntimeActorClasses().Size(), runtime);
	// Three steps back at once: Gone and later Half had both put themselves here, and the trooper
	// must end without a replacement.
	EXPECT_EQ(trooper->Replacement, nullptr);
	EXPECT_EQ(ConstantOf(&AActor::StaticClass, "Outer"), nullptr);
	EXPECT_EQ(ConstantOf(&AActor::StaticClass, "Native1"), nullptr);
	// The names can be used again.
	FDefinitionsScope scope;
	// Leftover symbols or classes would show here as "already defined" errors.
	EXPECT_EQ(ParseDefinitions("const int Outer = 1;\nACTOR Gone {}\nACTOR Half {}"), "");
}
}  // namespace
