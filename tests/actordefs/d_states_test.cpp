// States blocks: text to states and labels, the argument words of action
// calls and jump operands, and the errors of blocks that would otherwise
// install states pointing outside any array.
//
// Each case parses one block for a class derived for it (from the actor or
// the test trooper), with a few test actions declared in its symbol table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "actordefs/d_actions.h"
#include "actordefs/d_numbers.h"
#include "actordefs/d_parse.h"
#include "actordefs/d_states.h"
#include "actordefs/labelbuilder.h"
#include "core/dthinker.h"
#include "core/m_error.h"
#include "core/sc_man.h"
#include "render/r_sprites.h"
#include "tests/actordefs/actordefs_support.h"
#include "tests/support/actorrecords.h"
#include "tests/support/classdump.h"

namespace
{
void TestLook(AActor *) {}
void TestAll(AActor *) {}
void TestOptional(AActor *) {}
void TestJump(AActor *) {}
void TestGo(AActor *) {}

// Declarations as a definition would give them, letters and all; entered
// once into the actor's table under names the package does not use.
const FActionRow TestRows[] = {
	{"T_Look", TestLook, ""},
	{"T_All", TestAll, "CFIMTSXY"},
	{"T_Optional", TestOptional, "Ifl"},
	{"T_OptionalFirst", TestOptional, "il"},
	{"T_Jump", TestJump, "Xl+"},
	{"T_Go", TestGo, "L"},
};

void DeclareTestActionsOnce()
{
	static const bool declared = [] {
		for (const FActionRow &row : TestRows)
			AActor::StaticClass.Symbols.AddSymbol(new FDefActionSymbol(FNameRef(row.Name), row.ParameterKinds, &row));
		return true;
	}();
	(void)declared;
}

std::string TestActionName(FActionFunction function)
{
	for (const FActionRow &row : TestRows)
		if (row.Function == function)
			return row.Name;
	return "?";
}

struct FBlockResult
{
	FObjectClass *Class = nullptr;  // Thing, while the case's scope lasts
	std::string Error;              // the whole script error, empty when none
};

// The lines a states block is wrapped in before its own first line.
constexpr int BlockFirstLine = 4;

class StatesBlockTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		PrepareActorInfoOnce();
		DeclareTestActionsOnce();
		State.Hold(ActionCallWords.ActionArgumentWords).Hold(ActionCallWords.JumpLabelWords);
	}

	// Parses a states block as the block of ACTOR Thing (derived from the
	// trooper or the actor); call it inside a definitions scope.
	static FBlockResult ParseBlock(const char *block, bool fromTrooper = false)
	{
		const std::string text = std::string("ACTOR Thing") + (fromTrooper ? " : TestTrooper" : "") +
		                         "\n{\n States\n" + block + "\n}\n";
		FBlockResult result;
		result.Error = ParseDefinitions(text, "DECORATE");
		result.Class = ClassNamed("Thing");
		return result;
	}

	static std::string States(const FObjectClass *type)
	{
		return JoinLines(DescribeOwnedStates(*type->ActorInfo, TestActionName));
	}
	static std::string Labels(const FObjectClass *type) { return JoinLines(DescribeStateLabels(*type->ActorInfo)); }

	// The argument words of the first state's call.
	static std::vector<int32_t> CallWords(const FObjectClass *type, int32_t count)
	{
		const FActorState &state = type->ActorInfo->OwnedStates[0];
		std::vector<int32_t> words;
		const TArray<int32_t> &all = ActionCallWords.ActionArgumentWords;
		if (state.ParameterIndex == 0)
			return words;
		for (int32_t i = 0; i < count && unsigned(state.ParameterIndex - 1 + i) < all.Size(); ++i)
			words.push_back(all[unsigned(state.ParameterIndex - 1 + i)]);
		return words;
	}

	FScopedState State;
};

struct FStatesCase
{
	const char *Text;
	bool FromTrooper;
	const char *States;
	const char *Labels;
};

TEST_F(StatesBlockTest, TextBecomesStatesAndLabels)
{
	const FStatesCase cases[] = {
		// The last state without a flow keyword goes back to the first.
		{"{\n Spawn:\n  TROO A 4\n  TROO B -1 T_Look\n}", false, "0: TROO A 4 -> 1; 1: TROO B -1 T_Look -> 0",
		 "Spawn -> 0"},
		// Frames ABCD are four states sharing the line; LOOP goes to the label.
		{"{\n Spawn:\n  TNT1 A 1\n See:\n  TROO ABCD 4\n  Loop\n}", false,
		 "0: TNT1 A 1 -> 1; 1: TROO A 4 -> 2; 2: TROO B 4 -> 3; 3: TROO C 4 -> 4; 4: TROO D 4 -> 1",
		 "Spawn -> 0; See -> 1"},
		{"{\n Spawn:\n  TROO A 2 Bright\n  Wait\n Death:\n  TROO [ 3\n  fail\n}", false,
		 "0: TROO A 2 bright -> 0; 1: TROO [ 3 -> 1", "Spawn -> 0; Death -> 1"},
		// A later flow keyword overrides an earlier one on the same state.
		{"{\n Spawn:\n  TROO A 2\n  Goto Death\n  Stop\n Death:\n  TROO B 3\n  Stop\n}", false,
		 "0: TROO A 2 -> stop; 1: TROO B 3 -> stop", "Spawn -> 0; Death -> 1"},
		// Two labels on one state; STOP after a label leaves it empty, and an
		// empty Spawn of a direct child of the actor is the lasting state.
		{"{\n Spawn:\n  Stop\n See:\n Pain:\n  TROO E 2\n  Stop\n}", false, "0: TROO E 2 -> stop",
		 "Spawn -> Actor:0; See -> 0; Pain -> 0"},
		// ... while below the trooper it is the actor's one-tic state.
		{"{\n Spawn:\n  Stop\n}", true, "",
		 "Spawn -> Actor:2; See -> TestTrooper:1; Melee -> TestTrooper:2; Death -> TestTrooper:3; "
		 "Death.Fire -> TestTrooper:2"},
		// Without a Spawn label the parent's labels stand.
		{"{\n See:\n  TROO A 1\n  Loop\n}", false, "0: TROO A 1 -> 0", "Spawn -> Actor:0; See -> 0"},
		{"{\n Pain:\n  TROO E 2\n  Goto Super::See\n Death:\n  Goto Super::Death\n}", true,
		 "0: TROO E 2 -> TestTrooper:1",
		 "Spawn -> TestTrooper:0; See -> TestTrooper:1; Pain -> 0; Melee -> TestTrooper:2; "
		 "Death -> TestTrooper:3; Death.Fire -> TestTrooper:2"},
		// Offsets, a label leading to a label, a state leading to a label
		// whose target is itself still a path.
		{"{\n Spawn:\n  TROO A 1\n  TROO B 1\n  Goto Spawn+1\n Missile:\n  Goto Death\n Death:\n  Goto See+0x1\n"
		 " See:\n  TROO C 1\n  TROO D 1 T_Look\n  Stop\n Melee:\n  TROO E 1\n  Goto Missile\n}",
		 false, "0: TROO A 1 -> 1; 1: TROO B 1 -> 1; 2: TROO C 1 -> 3; 3: TROO D 1 T_Look -> stop; 4: TROO E 1 -> 3",
		 "Spawn -> 0; See -> 2; Melee -> 4; Missile -> 3; Death -> 3"},
		{"{\n Spawn:\n  \"----\" A 5\n  PISG A 254 Offset(-3, 200)\n  PISG B 255\n  PISG C 65534\n  Stop\n}", false,
		 "0: ---- A 5 -> 1; 1: PISG A 254 -> 2; 2: PISG B 255 -> 3; 3: PISG C 65534 -> stop", "Spawn -> 0"},
		// Sub-labels, old death names and a label defined by its path.
		{"{\n Spawn:\n  TROO A -1\n XDeath:\n Death.Fire:\n  TROO B 1\n  Stop\n Death:\n  TROO C 1\n  Stop\n}", false,
		 "0: TROO A -1 -> 1; 1: TROO B 1 -> stop; 2: TROO C 1 -> stop",
		 "Spawn -> 0; Death -> 2; Death.Fire -> 1; Death.Extreme -> 1"},
	};
	for (const FStatesCase &c : cases)
	{
		SCOPED_TRACE(c.Text);
		FDefinitionsScope scope;
		const FBlockResult result = ParseBlock(c.Text, c.FromTrooper);
		ASSERT_EQ(result.Error, "");
		ASSERT_NE(result.Class, nullptr);
		EXPECT_EQ(States(result.Class), c.States);
		EXPECT_EQ(Labels(result.Class), c.Labels);
	}
}

TEST_F(StatesBlockTest, DurationsAndOffsetsShareTheirBytes)
{
	FDefinitionsScope scope;
	const FBlockResult result =
	    ParseBlock("{\n Spawn:\n  \"----\" A 5\n  PISG A 254 Offset(-3, 200)\n  PISG B 255\n  PISG C -1\n  Stop\n}");
	ASSERT_EQ(result.Error, "");
	const FActorState *states = result.Class->ActorInfo->OwnedStates;
	EXPECT_EQ(states[0].Sprite, 1u) << "\"----\" keeps the sprite";
	EXPECT_EQ(states[1].GetOffsetX(), -3);
	EXPECT_EQ(states[1].GetOffsetY(), 200);
	EXPECT_FALSE(states[1].HasLongTics());
	EXPECT_TRUE(states[2].HasLongTics());
	EXPECT_EQ(states[2].TicsLow, 0);
	EXPECT_EQ(states[2].Misc1, 1);
	EXPECT_EQ(states[3].TicsLow, 0);
	EXPECT_EQ(states[3].GetTics(), -1);
}

TEST_F(StatesBlockTest, ALabelKeepsAStateOfAnotherClass)
{
	// Patches and defaults may aim a label at any class's state; it is a
	// state, not a path waiting to be resolved.
	FDefinitionsScope scope;
	FObjectClass *type = AActor::StaticClass.DeriveClass(FNameRef("Thing"), AActor::StaticClass.Size);
	FActorClassInfo *info = type->ActorInfo;
	auto *defaults = reinterpret_cast<AActor *>(type->Defaults);
	DEF_PrimeLabelBuilder(AActorClassInfo.StateLabels);
	DEF_SetStateLabel("Pain", &RocketStates[3]);
	const char text[] = "{\n Spawn:\n  TROO A 1\n  Goto Pain\n}";
	FScriptScanner sc;
	sc.SC_OpenFromMemory("DECORATE", text, strlen(text));
	sc.SC_UseCTokens(true);
	ActorParseRecord record;
	DEF_ParseStates(sc, info, record);
	DEF_InstallStates(sc, info, defaults, record);
	DEF_InstallStateLabels(info, defaults);
	EXPECT_EQ(States(type), "0: TROO A 1 -> TestRocket:3");
	EXPECT_EQ(Labels(type), "Spawn -> 0; Pain -> TestRocket:3");
}

struct FErrorCase
{
	const char *Text;
	bool FromTrooper;
	int Line;  // of the block
	const char *Message;
};

TEST_F(StatesBlockTest, RefusesWhatWouldLeaveTheArrays)
{
	const FErrorCase cases[] = {
		{"{\n Spawn:\n  TROO A 65535\n}", false, 3, "State duration must be in the range [-1,65534]"},
		{"{\n Spawn:\n  TROO A -2\n}", false, 3, "State duration must be in the range [-1,65534]"},
		{"{\n  TROO A 1\n  Loop\n}", false, 3, "LOOP without a label"},
		{"{\n Spawn:\n  TROO A 1\n Death:\n}", false, 5, "Label Death has no state"},
		{"{\n Spawn:\n}", false, 3, "Label Spawn has no state"},
		// Resolving happens when the ACTOR block closes, a line after the block.
		{"{\n Spawn:\n  Goto See\n See:\n  Goto Spawn\n}", false, 7, "Label Spawn leads back to itself"},
		{"{\n Spawn:\n  TROO A 1\n  Goto Spawn+-5\n}", false, 6, "Attempt to get invalid state Spawn+-5 from actor Thing."},
		{"{\n Spawn:\n  TROO A 1\n  Goto Super::Death+40\n}", true, 6,
		 "Attempt to get invalid state Death+40 from actor TestTrooper."},
		{"{\n Spawn:\n  TROO A 1\n  Goto Nowhere+1\n}", false, 6, "Attempt to get invalid state Nowhere+1 from actor Thing."},
		{"{\n Spawn:\n  TROO A 1 T_Go(2147483647)\n  TROO B 1\n}", false, 5, "A_Jump offset out of range in Thing"},
		{"{\n Spawn:\n  TROO A 1 T_Go(2)\n  TROO B 1\n}", false, 5, "A_Jump offset out of range in Thing"},
		{"{\n Goto Spawn\n}", false, 2, "GOTO before first state"},
		{"{\n Stop\n}", false, 2, "STOP before first state"},
		{"{\n Wait\n}", false, 2, "Wait before first state"},
		{"{\n Loop\n}", false, 2, "LOOP before first state"},
		{"{\n Spawn:\n  TROOP A 1\n}", false, 3, "Sprite names must be exactly 4 characters\n"},
		{"{\n Spawn:\n  TROO A_ 1\n}", false, 3, "Frames must be A-Z, [, \\, or ]"},
		{"{\n Spawn:\n  TROO A 255 Offset(1, 2)\n}", false, 3,
		 "You cannot use OFFSET with a state duration larger than 254!"},
		{"{\n Spawn:\n  TROO A 1 A_Nothing\n}", false, 3, "Invalid state parameter a_nothing\n"},
		{"{\n Spawn:\n  TROO A 1 T_Look(1)\n}", false, 3, "You cannot pass parameters to 't_look'\n"},
		{"{\n Spawn:\n  TROO A 1 T_Go\n}", false, 4, "Expected '(', got '}'."},
		{"{\n Spawn:\n  TROO A 1 T_Go(-1)\n}", false, 3, "Negative jump offsets are not allowed"},
		{"{\n Spawn:\n  TROO AB 1 T_Go(1)\n}", false, 3,
		 "You cannot use state jumps commands with a jump offset on multistate definitions\n"},
		{"{\n Spawn:\n  TROO A 1 T_Go(\"Nobody::See\")\n}", false, 3, "Nobody is an unknown class."},
		{"{\n Spawn:\n  TROO A 1 T_Go(\"Object::See\")\n}", false, 3, "Object is not an actor class, so it has no states."},
		{"{\n Spawn:\n  TROO A 1 T_Go(\"TestRocket::Spawn\")\n}", false, 3,
		 "Thing is not derived from TestRocket so cannot access its states."},
		{"{\n Spawn:\n  TROO A 1 T_Go(\"Super::Nope\")\n}", true, 3,
		 "Jump to unknown state 'Nope' in class 'TestTrooper'"},
		{"{\n Spawn:\n  TROO A 1 T_All(\"none\", 1.5x", false, 3, "Bad numeric constant \"1.5x\"."},
	};
	for (const FErrorCase &c : cases)
	{
		SCOPED_TRACE(c.Text);
		FDefinitionsScope scope;
		const FBlockResult result = ParseBlock(c.Text, c.FromTrooper);
		const std::string line = std::to_string(c.Line + BlockFirstLine - 1);
		EXPECT_EQ(result.Error, "Script error, \"DECORATE\" line " + line + ":\n" + c.Message + "\n");
	}
}

struct FArgumentsCase
{
	const char *Call;
	std::vector<int32_t> Words;      // the call's block; empty: no block
	std::vector<int32_t> JumpLabels;  // JumpLabelWords afterwards
};

TEST_F(StatesBlockTest, ArgumentsAreStoredByLetter)
{
	// Names the words refer to, as the name table numbers them.
	const int32_t rocket = FNameRef("TestRocket").GetIndex();
	const int32_t plain = FNameRef("Plain").GetIndex();
	const int32_t trooper = FNameRef("TestTrooper").GetIndex();
	const FArgumentsCase cases[] = {
		// c f i m t s x y; the unknown sound is 0; x stores the index of the
		// constant 1 (the first stored after 0), y the folded !2, which is 0.
		{"T_All(\"#ff0000\", 1.5, -7, \"TestRocket\", \"\", \"nosuchsound\", 1, 2)",
		 {0x01FF0000, 0x18000, -7, rocket, 0, 0, 1, 0}, {}},
		{"T_All(\"none\", -0.1, 0x10, \"\", \"Plain\", \"\", 1, 2)", {-1, -6553, 16, 0, plain, 0, 1, 0}, {}},
		{"T_All(\"none\", 1e10, 0, \"\", \"\", \"\", 1, 2)", {-1, INT32_MAX, 0, 0, 0, 0, 1, 0}, {}},
		{"T_All(\"none\", nan, 0, \"\", \"\", \"\", 1, 2)", {-1, 0, 0, 0, 0, 0, 1, 0}, {}},
		// Optional parameters left out keep 0; a lower-case first one may
		// drop the parentheses and with them the block.
		{"T_Optional(5)", {5, 0, 0}, {}},
		{"T_Optional(5, 0.25)", {5, 0x4000, 0}, {}},
		{"T_Optional(5, 0.5, 2)", {5, 0x8000, 2}, {}},
		{"T_OptionalFirst", {}, {}},
		// The count word of a variadic call counts what was written; 128 is
		// the first expression stored (each case's expressions are rolled
		// back with it).
		{"T_Jump(128)", {1, 1, 0}, {}},
		{"T_Jump(128, \"See\", \"Death.Fire\", 1)", {4, 1, -1, -4, 1},
		 {0, 0, 1, NAME_See, 0, 2, NAME_Death, NAME_Fire}},
		// Jump operands: none, an offset, labels with and without a class.
		{"T_Go(0)", {0}, {}},
		{"T_Go(\"None\")", {0}, {}},
		{"T_Go(\"\")", {0}, {}},
		{"T_Go(\"XDeath\")", {-1}, {0, 0, 2, NAME_Death, NAME_Extreme}},
	};
	for (const FArgumentsCase &c : cases)
	{
		SCOPED_TRACE(c.Call);
		FDefinitionsScope scope;
		const std::string text = std::string("{\n Spawn:\n  TROO A 1 ") + c.Call + "\n  TROO B 1\n  TROO C 1\n}";
		const FBlockResult result = ParseBlock(text.c_str());
		ASSERT_EQ(result.Error, "");
		EXPECT_EQ(CallWords(result.Class, int32_t(c.Words.size())), c.Words);
		EXPECT_EQ(result.Class->ActorInfo->OwnedStates[0].ParameterIndex == 0, c.Words.empty());
		const TArray<int32_t> &labels = ActionCallWords.JumpLabelWords;
		EXPECT_EQ(std::vector<int32_t>(labels.begin(), labels.end()), c.JumpLabels);
	}

	// A class part stores the class: Super the parent, a named ancestor itself.
	for (const char *call : {"T_Go(\"Super::See\")", "T_Go(\"TestTrooper::Melee\")"})
	{
		SCOPED_TRACE(call);
		FDefinitionsScope scope;
		const std::string text = std::string("{\n Spawn:\n  TROO A 1 ") + call + "\n}";
		const FBlockResult result = ParseBlock(text.c_str(), true);
		ASSERT_EQ(result.Error, "");
		ASSERT_GE(ActionCallWords.JumpLabelWords.Size(), 3u);
		EXPECT_EQ(ActionCallWords.JumpLabelWords[1], trooper);
		EXPECT_EQ(ActionCallWords.JumpLabelWords[2], 1);
	}
}

TEST_F(StatesBlockTest, CopiedFramesShareOneArgumentBlock)
{
	FDefinitionsScope scope;
	const FBlockResult result = ParseBlock("{\n Spawn:\n  TROO ABC 1 T_Optional(7)\n  Stop\n}");
	ASSERT_EQ(result.Error, "");
	const FActorState *states = result.Class->ActorInfo->OwnedStates;
	EXPECT_EQ(States(result.Class),
	          "0: TROO A 1 T_Optional -> 1; 1: TROO B 1 T_Optional -> 2; 2: TROO C 1 T_Optional -> stop");
	EXPECT_NE(states[0].ParameterIndex, 0);
	EXPECT_EQ(states[1].ParameterIndex, states[0].ParameterIndex);
	EXPECT_EQ(states[2].ParameterIndex, states[0].ParameterIndex);
	EXPECT_EQ(ActionCallWords.ActionArgumentWords.Size(), 3u);
}

struct FSpecialCase
{
	const char *Call;
	std::vector<int32_t> Words;  // empty: refused with Error
	const char *Error;
};

TEST_F(StatesBlockTest, LineSpecialCallsStoreTheSpecialAndOneWordPerArgument)
{
	const FActionRow *callSpecial = DEF_FindActionFunction("A_CallSpecial");
	ASSERT_NE(callSpecial, nullptr);
	const FSpecialCase cases[] = {
		// Each argument word is the index of its stored, shared expression.
		{"Door_Open(1, 16)", {11, 1, 2, 0, 0, 0}, ""},
		{"ACS_Execute(1, 2, 3, 4, 5,)", {80, 1, 2, 3, 4, 5}, ""},
		{"Line_Mirror", {182, 0, 0, 0, 0, 0}, ""},
		{"Teleport_EndGame()", {75, 0, 0, 0, 0, 0}, ""},
		{"Door_Open(1)", {}, "Too few arguments to door_open"},
		{"Door_Open", {}, "Too few arguments to door_open"},
		{"Teleport_EndGame(1)", {}, "Too many arguments to teleport_endgame"},
		{"Teleport(1, 2)", {}, "Too many arguments to teleport"},
		{"ACS_Execute(1, 2, 3, 4, 5, 6)", {}, "Expected ')', got '6'."},
	};
	for (const FSpecialCase &c : cases)
	{
		SCOPED_TRACE(c.Call);
		FDefinitionsScope scope;
		const std::string text = std::string("{\n Spawn:\n  TNT1 A 1 ") + c.Call + "\n  Stop\n}";
		const FBlockResult result = ParseBlock(text.c_str());
		if (c.Words.empty())
		{
			EXPECT_EQ(ErrorText(result.Error), std::string(c.Error) + "\n");
			continue;
		}
		ASSERT_EQ(result.Error, "");
		EXPECT_EQ(CallWords(result.Class, 6), c.Words);
		EXPECT_EQ(result.Class->ActorInfo->OwnedStates[0].Action, callSpecial->Function);
	}
}

TEST_F(StatesBlockTest, LongLabelChainsAndDeepLabelsAreRefusedBeforeTheyExhaustTheStack)
{
	std::string block = "{\n Spawn:\n  TNT1 A 1\n";
	for (int i = 0; i < 1002; ++i)
		block += " L" + std::to_string(i) + ":\n  Goto L" + std::to_string(i + 1) + "\n";
	block += " L1002:\n  TNT1 A 1\n}";
	{
		FDefinitionsScope scope;
		const FBlockResult result = ParseBlock(block.c_str());
		EXPECT_EQ(ErrorText(result.Error), "Label L1000 leads through more than 1000 labels\n");
	}

	std::string deep = "a";
	for (int i = 0; i < 64; ++i)
		deep += ".a";
	{
		FDefinitionsScope scope;
		const FBlockResult nested = ParseBlock(("{\n " + deep + ":\n  TNT1 A 1\n}").c_str());
		EXPECT_EQ(ErrorText(nested.Error), "Label " + deep + " is nested too deeply\n");
	}
	FDefinitionsScope scope;
	const FBlockResult deepest = ParseBlock(("{\n " + deep.substr(2) + ":\n  TNT1 A 1\n}").c_str());
	EXPECT_EQ(deepest.Error, "");
}

TEST_F(StatesBlockTest, ASubclassRedefiningALabelRedirectsItsParentsJump)
{
	FDefinitionsScope scope;
	// The actors go before their classes do.
	FScopedState actors;
	actors.OnExit([] { DThinker::ClearAllThinkers(); });
	const char text[] = "ACTOR Parent\n{\n States\n {\n Spawn:\n  TNT1 A 1 T_Go(\"See\")\n  Stop\n"
	                    " See:\n  TNT1 B 1\n  Stop\n }\n}\n"
	                    "ACTOR Child : Parent\n{\n States\n {\n See:\n  TNT1 C 1\n  Stop\n }\n}\n";
	ASSERT_EQ(ParseDefinitions(text, "DECORATE"), "");
	FObjectClass *parent = ClassNamed("Parent");
	FObjectClass *child = ClassNamed("Child");
	ASSERT_NE(child, nullptr);
	FActorState *call = &parent->ActorInfo->OwnedStates[0];
	const int32_t operand = ActionCallWords.ActionArgumentWords[unsigned(call->ParameterIndex - 1)];
	auto *parentActor = static_cast<AActor *>(parent->CreateObject());
	auto *childActor = static_cast<AActor *>(child->CreateObject());
	EXPECT_EQ(DEF_ResolveJumpTarget(parentActor, call, operand), &parent->ActorInfo->OwnedStates[1]);
	EXPECT_EQ(DEF_ResolveJumpTarget(childActor, call, operand), &child->ActorInfo->OwnedStates[0]);
}

TEST(DefinitionNumbers, FixedPointGoesThroughSinglePrecision)
{
	struct FCase
	{
		double Value;
		int32_t Fixed;
	};
	const FCase cases[] = {
		{1.5, 0x18000}, {-1.5, -0x18000}, {0.1, 6553}, {-0.1, -6553}, {32767.0, 32767 << 16},
		{40000.0, INT32_MAX}, {-40000.0, INT32_MIN}, {1e300, INT32_MAX}, {-1e300, INT32_MIN},
	};
	for (const FCase &c : cases)
		EXPECT_EQ(DEF_FixedFromFloat(c.Value), c.Fixed) << c.Value;
	EXPECT_EQ(DEF_FixedFromFloat(std::nan("")), 0);
}
}  // namespace
