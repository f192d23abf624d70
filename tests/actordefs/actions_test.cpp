// The action table and what actions share at run time: argument blocks,
// jump operands and jumps with their nesting limit, state chains, and a line
// special called from a state.
#include <gtest/gtest.h>

#include <strings.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "actordefs/d_actions.h"
#include "actordefs/d_genericactions.h"
#include "actordefs/d_parse.h"
#include "core/dthinker.h"
#include "core/m_random.h"
#include "core/name.h"
#include "game/d_gameprofile.h"
#include "objects/a_commonactions.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "play/world/p_lnspec.h"
#include "tests/actordefs/actordefs_support.h"
#include "tests/support/capture.h"
#include "tests/support/outputtext.h"

namespace
{
// Checks the table that ties action names to functions and parameter letters, then runs actions
// for real. The table tests compare the rows with name lookups, with the package's own text and
// with the random streams. The run-time tests push words into ActionCallWords, build small states
// on the stack, and start them through P_EnterState, DEF_CallStateChain or a direct call. The
// actions defined here report back through the globals ActionLog and NestingSeen, and JumpToLabel
// takes its operand from JumpLabel. The fixture must set up the shared globals before a test body
// runs, since the calling state, the chain record and the word arrays are all global.
std::string Lowered(const char *text)
{
	std::string lowered(text);
	for (char &c : lowered)
		c = char(tolower(static_cast<unsigned char>(c)));
	return lowered;
}

std::string Raised(const char *text)
{
	std::string raised(text);
	// The cast matters because toupper is undefined for a negative char other than EOF.
	for (char &c : raised)
		c = char(toupper(static_cast<unsigned char>(c)));
	return raised;
}

TEST(ActionTable, EveryRowFoundByItsNameInAnyCase)
{
	std::set<std::string> names;
	for (const FActionRow &row : DEF_ActionRows())
	{
		SCOPED_TRACE(row.Name);
		// The set holds lowered names, so two rows that differ only in case count as a duplicate
		// and insert reports false.
		EXPECT_TRUE(names.insert(Lowered(row.Name)).second);
		EXPECT_NE(row.Function, nullptr);
		// The three lookups compare addresses, so they must return the table's own row; a copy
		// with equal contents would fail.
		EXPECT_EQ(DEF_FindActionFunction(row.Name), &row);
		EXPECT_EQ(DEF_FindActionFunction(Lowered(row.Name).c_str()), &row);
		EXPECT_EQ(DEF_FindActionFunction(Raised(row.Name).c_str()), &row);
		const std::string letters = row.ParameterKinds;
		EXPECT_EQ(letters.find_first_not_of("IFMTSLCXYifmtslcxy+"), std::string::npos);
		// A '+' may only close the letters: in "XL+" it stands at 2, which is the size 3 minus 1.
		// Rows without one skip the check.
		const size_t variadic = letters.find('+');
		if (variadic != std::string::npos)
		{
			EXPECT_EQ(variadic, letters.size() - 1);
		}
	}
	// The number follows the table, so adding or removing a row means changing it here.
	EXPECT_EQ(names.size(), 205u);
	const auto rows = DEF_ActionRows();
	// Each row is compared with the one before it. The order ignores case and is strict, so equal
	// neighbours fail too.
	for (size_t i = 1; i < rows.size(); ++i)
		EXPECT_LT(strcasecmp(rows[i - 1].Name, rows[i].Name), 0) << rows[i].Name;
}

TEST(ActionTable, UnknownNamesAndSharedBodies)
{
	// Each text is a near miss: a letter short, a letter too many, no prefix, empty, a trailing
	// space, an added digit. The lookup has to match the whole name.
	for (const char *name : {"A_Jum", "A_Jumpp", "Jump", "", "A_Jump ", "A_FireBullets2"})
		EXPECT_EQ(DEF_FindActionFunction(name), nullptr) << '"' << name << '"';
	EXPECT_EQ(DEF_FindActionFunction(nullptr), nullptr);

	// Exactly three pairs of names run one body.
	std::set<std::string> sharing;
	const auto rows = DEF_ActionRows();
	// Compares each pair of rows once and collects both names when the functions are equal. A new
	// alias would add its name to the set and fail the comparison below.
	for (size_t i = 0; i < rows.size(); ++i)
		for (size_t j = i + 1; j < rows.size(); ++j)
			if (rows[i].Function == rows[j].Function)
			{
				sharing.insert(rows[i].Name);
				sharing.insert(rows[j].Name);
			}
	EXPECT_EQ(sharing, (std::set<std::string>{"A_BasicAttack", "A_ComboAttack", "A_Explode", "A_ExplodeParms",
	                                          "A_Fall", "A_NoBlocking"}));
	EXPECT_EQ(DEF_FindActionFunction("A_Fall")->Function, &A_NoBlocking);
	EXPECT_EQ(DEF_FindActionFunction("a_callspecial")->Function, &A_CallSpecial);

	struct FCase
	{
		const char *Name, *Letters;
	} cases[] = {{"a_jump", "XL+"}, {"A_CALLSPECIAL", "Ixxxxx"}, {"A_BasicAttack", "ISMF"},
	             {"A_Chase", "llx"}, {"A_SpawnItemEx", "Mxxxxxxxxx"}, {"A_Look", ""}};
	for (const FCase &c : cases)
		EXPECT_STREQ(DEF_FindActionFunction(c.Name)->ParameterKinds, c.Letters) << c.Name;
}

// The package's declarations are what the parser checks text against, so
// each must name its row with exactly the row's letters.
TEST(ActionTable, ThePackageDeclaresEveryRowWithItsLetters)
{
	PrepareActorInfoOnce();
	std::ifstream file(std::string(QUORL_SOURCE_DIR) + "/package/actors/actions.txt", std::ios::binary);
	ASSERT_TRUE(file.good());
	std::ostringstream text;
	text << file.rdbuf();
	// Must exist before the parse, so that the declarations are rolled back when the test ends.
	FDefinitionsScope scope;
	// An empty string means no script error. The test stops on anything else, since the symbols
	// looked up below come from this parse.
	ASSERT_EQ(ParseDefinitions(text.str(), "actors/actions.txt"), "");
	for (const FActionRow &row : DEF_ActionRows())
	{
		SCOPED_TRACE(row.Name);
		// NoCreate keeps the test from adding a name to the name table just by asking for it.
		const FClassSymbol *symbol =
			AActor::StaticClass.Symbols.FindSymbol(FNameRef(row.Name, ENameLookup::NoCreate), false);
		// The cast gives null both for a missing symbol and for a symbol of another kind, and the
		// assertion stops the test before either is read.
		const auto *action = dynamic_cast<const FDefActionSymbol *>(symbol);
		ASSERT_NE(action, nullptr);
		EXPECT_EQ(action->Row, &row);
		EXPECT_EQ(action->Letters, row.ParameterKinds);
	}
}

TEST(ActionRandomStreams, EveryGenericStreamIsRegisteredUnderItsName)
{
	const std::pair<const char *, FRandomStream *> streams[] = {
		{"CustomActorfire", &CustomActorfireRandom}, {"CustomMelee", &CustomMeleeRandom},
		{"CustomBullet", &CustomBulletRandom},       {"CustomJump", &CustomJumpRandom},
		{"CustomWpBullet", &CustomWpBulletRandom},   {"CustomWpJump", &CustomWpJumpRandom},
		{"CustomWpPunch", &CustomWpPunchRandom},     {"ThrowGrenade", &ThrowGrenadeRandom},
		{"CustomRailgun", &CustomRailgunRandom},     {"SpawnDebris", &SpawnDebrisRandom},
		{"SpawnItemEx", &SpawnItemExRandom},         {"Burst", &BurstRandom},
	};
	// Compares addresses: the name must lead to the very stream object the actions' header
	// declares, not to another stream of the same name.
	for (const auto &[name, stream] : streams)
		EXPECT_EQ(FRandomStream::FindStream(name), stream) << name;
}

// Actions of the run-time tests, logging what they did.
std::vector<std::string> ActionLog;
int32_t JumpLabel = 0;  // the operand JumpToLabel uses
int32_t NestingSeen = 0;

// Leaves the chain's Result alone; StateChains expects a chain of just this action to succeed.
void Give(AActor *) { ActionLog.push_back("give"); }
// Writes through ActiveStateChain, so it may run only inside a state chain; outside one the
// pointer is null.
void Fail(AActor *)
{
	ActionLog.push_back("fail");
	ActiveStateChain->Result = 0;
}
// Marks its own step as failed before it jumps, so a chain that starts here can owe its success
// only to a later action.
void JumpTwo(AActor *actor)
{
	ActionLog.push_back("jump");
	ActiveStateChain->Result = 0;
	DEF_PerformJump(actor, CurrentActionState, 2);
}
// An action receives nothing but the actor, so the operand has to be put in JumpLabel before the
// state is entered.
void JumpToLabel(AActor *actor)
{
	ActionLog.push_back("jump");
	DEF_PerformJump(actor, CurrentActionState, JumpLabel);
}
// Runs the chain of its own state again from inside it, as an item whose
// pickup gives itself does.
void ChainItself(AActor *actor)
{
	++NestingSeen;
	// Remembers the record because the nested call installs its own; the check after the call
	// proves that the outer one is back before Result is written to it.
	StateChainRecord *outer = ActiveStateChain;
	const bool inner = DEF_CallStateChain(outer->Item, actor, CurrentActionState);
	EXPECT_EQ(ActiveStateChain, outer);
	// Hands the inner result outwards, so a refusal at the deepest level becomes the result of
	// each level above it.
	ActiveStateChain->Result = inner ? 1 : 0;
}

// Builds a state in which only action, successor and duration matter. The successor may be the
// state being built, since only its address is passed.
FActorState Plain(FActionFunction action, FActorState *next, int32_t tics = 0)
{
	return NativeState("TNT1", 'A', tics, action, next);
}

// The caller owns the allocated table; SetLabels takes it over and arranges for its destruction.
FActorStateLabels *OneLabel(int32_t name, FActorState *state)
{
	FActorStateLabels *labels = FActorStateLabels::Allocate(1);
	labels->Labels[0] = {name, state, nullptr};
	return labels;
}

// Gives each run-time test its own linked records and word arrays. State puts the held globals
// back when the fixture goes, so tests may change them freely.
class ActionRunTime : public testing::Test
{
protected:
	void SetUp() override
	{
		ActionLog.clear();
		NestingSeen = 0;
		LinkTestRecords(State);
		State.Keep(GameProfile).Hold(CurrentActionState).Hold(ActiveStateChain).Hold(ActionCallWords);
		State.Keep(LineSpecialHandlers).Hold(G_Players);
		GameProfile.GameType = GAME_Tesk;
		// Tests do not destroy the actors they spawn; the thinkers are cleared when State goes.
		State.OnExit([] { DThinker::ClearAllThinkers(); });
		// Jump labels never begin at word 0.
		ActionCallWords.JumpLabelWords.Push(0);
	}

	// The cast is unchecked, so type must be AActor or a class derived from it.
	AActor *Spawn(FObjectClass &type) { return static_cast<AActor *>(type.CreateObject()); }

	// A jump-label entry; its operand.
	int32_t Label(int32_t className, std::vector<int32_t> names)
	{
		TArray<int32_t> &words = ActionCallWords.JumpLabelWords;
		// The entry starts at the current end and holds a class name index (0 for the actor's own
		// class), a count, and then that many names.
		const int32_t at = int32_t(words.Size());
		words.Push(className);
		words.Push(int32_t(names.size()));
		for (int32_t name : names)
			words.Push(name);
		// The operand is the negated start of the entry. With only word 0 pushed, the first entry
		// gives -1; with one name it takes three words, so the next gives -4. An entry at word 0
		// would give 0, which means no jump.
		return -at;
	}

	void SetLabels(FActorClassInfo &info, FActorStateLabels *labels)
	{
		State.Hold(info.StateLabels, labels);
		// The field is read when the function runs, not now, so it must run while the test's
		// labels are still in place. The reference stays good because the callers pass global
		// records.
		State.OnExit([&info] { DestroyStateLabels(info.StateLabels); });
	}

	FScopedState State;
};

TEST_F(ActionRunTime, ArgumentBlockPositions)
{
	// Ten words make 0 to 9 the only valid positions for the cases below.
	for (int i = 0; i < 10; ++i)
		ActionCallWords.ActionArgumentWords.Push(i);
	FActorState state = Plain(nullptr, nullptr);
	struct FCase
	{
		// ParameterIndex counts from 1, and 0 means no block. Index 10 with one word gives
		// position 9, while index 10 with two words would need position 10 and is refused. Index
		// 0x7fffffff with two words shows that the bounds check must not overflow.
		bool HasState;
		int32_t ParameterIndex, Count, Expected;
	} cases[] = {
		{false, 1, 1, -1},  // no action running
		{true, 0, 0, -1},   // a call without a block
		{true, 1, 10, 0},   {true, 1, 11, -1}, {true, 10, 1, 9}, {true, 10, 2, -1},
		{true, 11, 1, -1},  {true, -3, 1, -1}, {true, 1, -1, -1}, {true, 0x7fffffff, 2, -1},
	};
	for (const FCase &c : cases)
	{
		state.ParameterIndex = c.ParameterIndex;
		CurrentActionState = c.HasState ? &state : nullptr;
		// Starts as a non-null pointer, so the case without a running state proves that the call
		// writes null through it.
		FActorState *seen = &state;
		EXPECT_EQ(DEF_GetActionParamIndex(c.Count, &seen), c.Expected) << c.ParameterIndex << " " << c.Count;
		EXPECT_EQ(seen, CurrentActionState);
		EXPECT_EQ(DEF_GetActionParamIndex(c.Count), c.Expected);
	}
}

TEST_F(ActionRunTime, JumpOperandsResolve)
{
	// A local state lies in no class's array. It serves both as the sergeant's own label target
	// and as a calling state from which no offset can be counted.
	FActorState sergeantSee = Plain(nullptr, nullptr);
	SetLabels(TrooperInfo, OneLabel(NAME_See, &TrooperStates[1]));
	SetLabels(SergeantInfo, OneLabel(NAME_See, &sergeantSee));
	AActor *trooper = Spawn(ATestTrooper::StaticClass);
	AActor *sergeant = Spawn(ATestSergeant::StaticClass);
	const int32_t see = Label(0, {NAME_See});
	const int32_t trooperSee = Label(FNameRef("TestTrooper").GetIndex(), {NAME_See});
	const int32_t missing = Label(0, {NAME_Death, NAME_Fire});
	const int32_t unknownClass = Label(FNameRef("NoSuchClassHere").GetIndex(), {NAME_See});
	// Taken before the malformed entries are added. It is 14 here and the words grow to 22, so the
	// operand -size - 100, or -114, still points past the end.
	const int32_t size = int32_t(ActionCallWords.JumpLabelWords.Size());
	// Entries that reach past the words or name nothing.
	const int32_t badCount = Label(0, {});
	const int32_t badName = Label(0, {-7});
	// The last entry claims more names than the words hold.
	ActionCallWords.JumpLabelWords.Push(0);
	// The count claims five names, but only one word follows it.
	ActionCallWords.JumpLabelWords.Push(5);
	ActionCallWords.JumpLabelWords.Push(NAME_See);
	// Steps back over the three words just pushed: with 22 words the entry starts at 19, so the
	// operand is -19.
	const int32_t longCount = -(int32_t(ActionCallWords.JumpLabelWords.Size()) - 3);

	struct FCase
	{
		// A positive operand is an offset from the calling state within its owner's array, and a
		// negative one points at a label entry. From TrooperStates[0], offset 3 reaches the last
		// of four states; from TrooperStates[1] it would reach index 4 and gives null.
		const char *Name;
		AActor *Actor;
		FActorState *Calling;
		int32_t Operand;
		FActorState *Expected;
	} cases[] = {
		{"zero", trooper, &TrooperStates[0], 0, nullptr},
		{"offset", trooper, &TrooperStates[0], 2, &TrooperStates[2]},
		{"offset to the last state", trooper, &TrooperStates[0], 3, &TrooperStates[3]},
		{"offset past the array", trooper, &TrooperStates[1], 3, nullptr},
		{"offset from a state no class owns", trooper, &sergeantSee, 1, nullptr},
		{"label in the actor's class", trooper, &TrooperStates[0], see, &TrooperStates[1]},
		{"a subclass's own label wins", sergeant, &TrooperStates[0], see, &sergeantSee},
		{"a named class", sergeant, &TrooperStates[0], trooperSee, &TrooperStates[1]},
		{"no actor", nullptr, &TrooperStates[0], see, nullptr},
		{"unknown class", trooper, &TrooperStates[0], unknownClass, nullptr},
		{"missing label", trooper, &TrooperStates[0], missing, nullptr},
		{"the most negative operand", trooper, &TrooperStates[0], -0x7fffffff - 1, nullptr},
		{"entry past the words", trooper, &TrooperStates[0], -size - 100, nullptr},
		{"count 0", trooper, &TrooperStates[0], badCount, nullptr},
		{"count past the words", trooper, &TrooperStates[0], longCount, nullptr},
		{"not a name", trooper, &TrooperStates[0], badName, nullptr},
	};
	for (const FCase &c : cases)
		EXPECT_EQ(DEF_ResolveJumpTarget(c.Actor, c.Calling, c.Operand), c.Expected) << c.Name;

	// Opened after the table has run, so only the messages of the next two calls are counted. The
	// class prefix appears only for an entry that names a class, while the end of the message
	// names the actor's class.
	FOutputCapture output(1);
	DEF_ResolveJumpTarget(trooper, &TrooperStates[0], missing);
	DEF_ResolveJumpTarget(sergeant, &TrooperStates[0], Label(FNameRef("TestTrooper").GetIndex(), {NAME_Pain}));
	const std::string text = output.Finish();
	EXPECT_EQ(CountOf(text, "Jump target 'Death.Fire' not found in TestTrooper\n"), 1) << text;
	EXPECT_EQ(CountOf(text, "Jump target 'TestTrooper::Pain' not found in TestSergeant\n"), 1) << text;
}

TEST_F(ActionRunTime, JumpsMoveTheActorButNotFromAWeaponLayer)
{
	AActor *actor = Spawn(ATestTrooper::StaticClass);
	P_EnterState(actor, &TrooperStates[0]);
	DEF_PerformJump(actor, &TrooperStates[0], 2);
	EXPECT_EQ(actor->curstate, &TrooperStates[2]);
	// Neither call moves the actor: operand 0 is no jump, and offset 5 from state 2 would be index
	// 7 of four.
	DEF_PerformJump(actor, &TrooperStates[0], 0);
	DEF_PerformJump(actor, &TrooperStates[2], 5);
	EXPECT_EQ(actor->curstate, &TrooperStates[2]);

	// The state a player's weapon layer runs jumps that layer (with the
	// ready weapon's states), never the body.
	P_EnterState(actor, &TrooperStates[3]);
	FPlayer &player = G_Players[0];
	player.body = reinterpret_cast<APlayerPawn *>(actor);
	actor->playerrecord = &player;
	// The flash layer now runs the state passed as the calling state below, which is what makes
	// the jump the layer's and not the body's.
	player.weaponLayers[PLAYERSPRITE_Flash].state = &TrooperStates[1];
	DEF_PerformJump(actor, &TrooperStates[1], 1);
	// The first jump was made before the test set an active weapon and the second is made with
	// one; the body must stay in state 3 both times.
	player.activeWeapon = static_cast<AWeapon *>(AWeapon::StaticClass.CreateObject());
	DEF_PerformJump(actor, &TrooperStates[1], 1);
	EXPECT_EQ(actor->curstate, &TrooperStates[3]);
	// Unhooks the actor from the player entry before the fixture tears both down.
	actor->playerrecord = nullptr;
}

TEST_F(ActionRunTime, AJumpOntoItselfStopsAtTheNestingLimit)
{
	// The Spawn label leads back to this state, so each jump enters it again and runs the same
	// action one level deeper.
	FActorState loop = Plain(JumpToLabel, &loop, 1);
	SetLabels(TrooperInfo, OneLabel(NAME_Spawn, &loop));
	JumpLabel = Label(0, {NAME_Spawn});
	AActor *actor = Spawn(ATestTrooper::StaticClass);
	FOutputCapture output(1);
	P_EnterState(actor, &loop);
	const std::string text = output.Finish();
	// The first entry runs the action without a jump and each permitted jump runs it once more. A
	// limit of 4, for instance, would log 5 runs.
	EXPECT_EQ(ActionLog.size(), size_t(MaxNestedStateJumps + 1));
	EXPECT_EQ(CountOf(text, "State jumps nested too deeply in TestTrooper\n"), 1) << text;
	// The limit counts nesting, not jumps: the next run goes as deep again.
	ActionLog.clear();
	FOutputCapture again(1);
	P_EnterState(actor, &loop);
	again.Finish();
	EXPECT_EQ(ActionLog.size(), size_t(MaxNestedStateJumps + 1));
}

TEST_F(ActionRunTime, StateChains)
{
	FActorState giveStop[1] = {Plain(Give, nullptr)};
	// The states refer to each other before they are built, which works because only their
	// addresses are used.
	FActorState giveThenSelfLoop[2] = {Plain(Give, &giveThenSelfLoop[1]), Plain(nullptr, &giveThenSelfLoop[1])};
	FActorState fail[1] = {Plain(Fail, nullptr)};
	FActorState noAction[2] = {Plain(nullptr, &noAction[1]), Plain(nullptr, nullptr)};
	FActorState cycle[2] = {Plain(Give, &cycle[1]), Plain(Give, &cycle[0])};
	// Only the first state of the pair has an action, so half of the visited states log something.
	FActorState failCycle[2] = {Plain(Fail, &failCycle[1]), Plain(nullptr, &failCycle[0])};
	struct FCase
	{
		// Actions is the number of logged calls. A cycle ends after MaxStateChainStates states and
		// keeps its success, whereas a state that loops onto itself makes the chain fail even
		// after a successful action.
		const char *Name;
		FActorState *First;
		bool Result;
		size_t Actions;
	} cases[] = {
		{"a success", giveStop, true, 1},
		{"a state looping onto itself after a success", giveThenSelfLoop, false, 1},
		{"a failure", fail, false, 1},
		{"no action", noAction, false, 0},
		{"no state", nullptr, false, 0},
		{"a two-state cycle", cycle, true, size_t(MaxStateChainStates)},
		{"a failing cycle", failCycle, false, size_t(MaxStateChainStates / 2)},
	};
	AActor *item = Spawn(ATestRocket::StaticClass);
	AActor *toucher = Spawn(ATestTrooper::StaticClass);
	for (const FCase &c : cases)
	{
		ActionLog.clear();
		EXPECT_EQ(DEF_CallStateChain(item, toucher, c.First), c.Result) << c.Name;
		EXPECT_EQ(ActionLog.size(), c.Actions) << c.Name;
		// The record must be gone after each chain, also after one that failed or never had a
		// state.
		EXPECT_EQ(ActiveStateChain, nullptr) << c.Name;
	}
}

TEST_F(ActionRunTime, AJumpInsideAChainMovesTheChainOnly)
{
	// The jump's offset counts in the owning class's array.
	State.Keep(TrooperStates);
	// The jump goes from state 0 to state 2 and passes over the failing state 1. Had it been
	// ignored, the log would read "jump", "fail".
	TrooperStates[0] = Plain(JumpTwo, &TrooperStates[1]);
	TrooperStates[1] = Plain(Fail, nullptr);
	TrooperStates[2] = Plain(Give, nullptr);
	FActorState rest = Plain(nullptr, nullptr, -1);
	AActor *item = Spawn(ATestTrooper::StaticClass);
	AActor *toucher = Spawn(ATestSergeant::StaticClass);
	P_EnterState(toucher, &rest);
	EXPECT_TRUE(DEF_CallStateChain(item, toucher, &TrooperStates[0]));
	EXPECT_EQ(ActionLog, (std::vector<std::string>{"jump", "give"}));
	// The toucher was put into a state outside the chain beforehand, so a jump that moved the
	// actor would show here.
	EXPECT_EQ(toucher->curstate, &rest);
}

TEST_F(ActionRunTime, ChainsNestAndStopAtTheirLimit)
{
	FActorState again[1] = {Plain(ChainItself, nullptr)};
	AActor *item = Spawn(ATestRocket::StaticClass);
	FOutputCapture output(1);
	// The innermost chain is refused and returns false, and ChainItself passes that out through
	// all levels.
	EXPECT_FALSE(DEF_CallStateChain(item, Spawn(ATestTrooper::StaticClass), again));
	const std::string text = output.Finish();
	// The chain beyond the limit is refused before its action runs, so the count equals the limit
	// exactly.
	EXPECT_EQ(NestingSeen, MaxNestedStateChains);
	EXPECT_EQ(CountOf(text, "State chains nested too deeply in TestRocket\n"), 1) << text;
	EXPECT_EQ(ActiveStateChain, nullptr);
}

// What the recording special saw.
struct FSpecialCall
{
	FLine *Line;
	AActor *Activator;
	bool BackSide;
	int32_t Args[5];
};
std::vector<FSpecialCall> SpecialCalls;
// What RecordSpecial returns. The fixture does not restore it, so a test that changes it sets it
// back to 0.
int32_t SpecialResult = 0;

int32_t RecordSpecial(FLine *line, AActor *activator, bool backSide, int32_t a0, int32_t a1, int32_t a2,
                      int32_t a3, int32_t a4)
{
	SpecialCalls.push_back({line, activator, backSide, {a0, a1, a2, a3, a4}});
	return SpecialResult;
}

TEST_F(ActionRunTime, CallSpecialRunsTheHandlerWithTheActor)
{
	// Special 0 gets the recorder too, so a call without a block that ran as special 0 would be
	// seen.
	for (int32_t special : {0, 80, 255})
		LineSpecialHandlers[size_t(special)] = RecordSpecial;
	// Blocks: special 80, special 255, special 300, special -1, and special 80
	// with a block one word short at the end of the words.
	for (int32_t special : {80, 255, 300, -1})
		for (int32_t word : {special, 0, 0, 0, 0, 0})
			ActionCallWords.ActionArgumentWords.Push(word);
	// The four full blocks fill words 0 to 23. This one starts at word 24 and has five of the six
	// words it needs.
	for (int32_t word : {80, 0, 0, 0, 0})
		ActionCallWords.ActionArgumentWords.Push(word);
	AActor *actor = Spawn(ATestTrooper::StaticClass);
	struct FCase
	{
		const char *Name;
		// Counts from 1 in steps of six: the blocks start at 1, 7, 13 and 19, and the short one at
		// 25.
		int32_t ParameterIndex;
		size_t Calls;
	} cases[] = {
		{"special 80", 1, 1}, {"special 255", 7, 1}, {"special 300", 13, 0},
		{"special -1", 19, 0}, {"a short block", 25, 0}, {"no block", 0, 0},
	};
	for (const FCase &c : cases)
	{
		SpecialCalls.clear();
		FActorState state = Plain(A_CallSpecial, nullptr);
		state.ParameterIndex = c.ParameterIndex;
		// The action is called directly, without a state being entered, so the test has to name
		// the running state itself.
		CurrentActionState = &state;
		A_CallSpecial(actor);
		// Asserts, because the recorded call is read by index below.
		ASSERT_EQ(SpecialCalls.size(), c.Calls) << c.Name;
		if (c.Calls == 0)
			continue;
		// A special called from a state has no line, so the handler gets null and the front side.
		EXPECT_EQ(SpecialCalls[0].Line, nullptr);
		EXPECT_EQ(SpecialCalls[0].Activator, actor);
		EXPECT_FALSE(SpecialCalls[0].BackSide);
		for (int32_t arg : SpecialCalls[0].Args)
			EXPECT_EQ(arg, 0);
	}

	// Inside a chain the handler's result is the chain's.
	FActorState call = Plain(A_CallSpecial, nullptr);
	call.ParameterIndex = 1;
	AActor *item = Spawn(ATestRocket::StaticClass);
	// The 7 shows that any nonzero result counts as success, not just 1.
	for (int32_t result : {0, 1, 7})
	{
		SpecialResult = result;
		EXPECT_EQ(DEF_CallStateChain(item, actor, &call), result != 0) << result;
	}
	SpecialResult = 0;
}
}  // namespace
