// Actor class records: state durations, label paths and lookups, owners and
// the savegame form of a state reference, replacement chains, editor numbers
// and sprite registration.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "actordefs/info.h"
#include "core/m_alloc.h"
#include "core/name.h"
#include "platform/i_error.h"
#include "render/r_sprites.h"
#include "tests/actordefs/actordefs_support.h"
#include "tests/core/archive_support.h"
#include "tests/support/capture.h"

namespace
{
// Checks the records that tie actor classes to their states, labels, replacements, editor numbers
// and sprites. Label tests hang a small hand-made tree on the trooper's record and query it
// through the class or an actor. Savegame tests push a state pointer through an archive and may
// alter the bytes before reading them back. Errors thrown on the way are turned into text for
// comparison. The records and tables are shared by the whole program, so tests that change them
// keep a scoped state to put them back.
std::string RecoverableMessage(const std::function<void()> &run)
{
	try
	{
		run();
	}
	catch (const CRecoverableError &error)
	{
		return error.GetMessage();
	}
	// A fixed text makes a missing throw show up as a failed comparison; other exception types
	// pass through.
	return "(no error)";
}

// A label of a hand-made tree: name, state, sub-labels.
struct FLabelSpec
{
	int32_t Name;
	FActorState *State;
	std::vector<FLabelSpec> Children;
};

// Levels are given in ascending name order, as installation leaves them.
FActorStateLabels *MakeLevel(const std::vector<FLabelSpec> &specs)
{
	// No specs means a null pointer, not a level of length zero. It also ends the recursion for
	// labels without children.
	if (specs.empty())
		return nullptr;
	FActorStateLabels *level = FActorStateLabels::Allocate(int32_t(specs.size()));
	// Sub-levels are built while their parent's entry is filled in, so the caller receives one
	// tree and has to destroy it from the top.
	for (size_t i = 0; i < specs.size(); ++i)
		level->Labels[i] = {specs[i].Name, specs[i].State, MakeLevel(specs[i].Children)};
	return level;
}

// The trooper's labels for a test: Spawn, See, and Death with a Fire child
// that has a state and an Ice child that has none.
struct FTrooperLabels
{
	FTrooperLabels()
	{
		LinkTestRecords(State);
		// Sets the new tree for the life of this object and remembers the pointer it replaces.
		State.Hold(TrooperInfo.StateLabels,
		           MakeLevel({{NAME_Spawn, &TrooperStates[0], {}},
		                      {NAME_See, &TrooperStates[1], {}},
		                      {NAME_Death, &TrooperStates[2],
		                       {{NAME_Ice, nullptr, {}}, {NAME_Fire, &TrooperStates[3], {}}}}}));
		// Each level is in index order: Ice 30 before Fire 109; Spawn 89, See 90, Death 95.
	}
	// The body runs before the State member is destroyed, so StateLabels still points at the
	// hand-made tree when it is freed; the earlier pointer comes back after that.
	~FTrooperLabels() { DestroyStateLabels(TrooperInfo.StateLabels); }

	FScopedState State;
};

TEST(StateLabels, DurationsAreStoredInOneOrTwoBytes)
{
	struct FCase
	{
		int32_t Tics;
		uint8_t TicsLow, Misc1;
		bool Long;
	};
	// The stored number is the duration plus one. Up to 254 it fits in TicsLow; from 255 on Misc1
	// takes the high byte, so 300 is stored as 301 = 1 * 256 + 45. TicsLow is 0 for both -1 and
	// 255, and the long flag tells them apart.
	const FCase cases[] = {
		{-1, 0, 0, false}, {0, 1, 0, false}, {254, 255, 0, false},
		{255, 0, 1, true}, {300, 45, 1, true}, {65534, 255, 255, true},
	};
	for (const FCase &c : cases)
	{
		FActorState state{};
		ASSERT_TRUE(state.SetTics(c.Tics)) << c.Tics;
		EXPECT_EQ(state.GetTics(), c.Tics);
		EXPECT_EQ(state.TicsLow, c.TicsLow) << c.Tics;
		EXPECT_EQ(state.Misc1, c.Misc1) << c.Tics;
		EXPECT_EQ(state.HasLongTics(), c.Long) << c.Tics;
	}
	// Plus one, 65535 would need a third byte and -2 would be negative. A refusal has to leave the
	// old duration and the offset in Misc1 as they were.
	for (int32_t refused : {65535, -2})
	{
		FActorState state = NativeState("TROO", 'C', 7, nullptr, nullptr);
		state.Misc1 = 3;
		EXPECT_FALSE(state.SetTics(refused)) << refused;
		EXPECT_EQ(state.GetTics(), 7);
		EXPECT_EQ(state.GetOffsetX(), 3);
	}
	// A short duration leaves Misc1 as the weapon offset; a long one hides it.
	EXPECT_EQ(TrooperStates[2].GetTics(), 300);
	EXPECT_EQ(TrooperStates[2].GetOffsetX(), 0);
	EXPECT_TRUE(TrooperStates[2].IsBright());
	// The bright flag shares a byte with the frame number, so it must be masked out for C to read
	// as 2.
	EXPECT_EQ(TrooperStates[2].GetFrame(), 2);
}

TEST(StateLabels, SplitsPathsAndTheOldDeathLabels)
{
	const int32_t foo = NameTable.Lookup("Foo");
	struct FCase
	{
		const char *Text;
		std::vector<int32_t> Names;
	};
	// The old names are translated only as the first part of a path: XDeath.Foo grows to three
	// names, while the XDeath in Death.XDeath stays as it is. The lower-case entries show that
	// case does not matter.
	const FCase cases[] = {
		{"XDeath.Foo", {NAME_Death, NAME_Extreme, foo}},
		{"Burn", {NAME_Death, NAME_Fire}},
		{"ice", {NAME_Death, NAME_Ice}},
		{"Disintegrate", {NAME_Death, NAME_Disintegrate}},
		{"Death.XDeath", {NAME_Death, NAME_XDeath}},
		{"see", {NAME_See}},
		{"", {NAME_None}},
	};
	TArray<int32_t> names;
	// A leftover entry shows that the split replaces the array's contents and does not append to
	// them.
	names.Push(12345);
	for (const FCase &c : cases)
	{
		SplitStateLabelPath(c.Text, names);
		EXPECT_EQ(std::vector<int32_t>(names.begin(), names.end()), c.Names) << c.Text;
	}
}

TEST(StateLabels, FindsByPathExactlyOrByTheDeepestLabel)
{
	FTrooperLabels labels;
	// A class without a tree of its own (start-up may have given it one).
	FScopedState state;
	state.Hold(SergeantInfo.StateLabels);
	const int32_t unknown = NameTable.Lookup("NoSuchLabel");
	struct FCase
	{
		std::vector<int32_t> Path;
		// Exact needs the whole path to match. Loose accepts the deepest label that was reached.
		FActorState *Exact, *Loose;
	};
	FActorState *death = &TrooperStates[2];
	// With Death matched and the next name unknown, the loose search gives the state of Death. Ice
	// is found but has no state, so the result is null: a matched label without a state does not
	// fall back to its parent.
	const FCase cases[] = {
		{{NAME_Death, NAME_Fire}, &TrooperStates[3], &TrooperStates[3]},
		{{NAME_Death, NAME_Ice}, nullptr, nullptr},  // the child exists without a state
		{{NAME_Death, unknown}, nullptr, death},
		{{NAME_See, NAME_Fire}, nullptr, &TrooperStates[1]},  // See has no children
		{{NAME_Death, NAME_Fire, NAME_Fire}, nullptr, &TrooperStates[3]},
		{{unknown}, nullptr, nullptr},
		{{NAME_Spawn}, &TrooperStates[0], &TrooperStates[0]},
	};
	for (const FCase &c : cases)
	{
		const int32_t count = int32_t(c.Path.size());
		EXPECT_EQ(TrooperInfo.FindStateByPath(count, c.Path.data(), true), c.Exact) << c.Path.size();
		EXPECT_EQ(TrooperInfo.FindStateByPath(count, c.Path.data(), false), c.Loose) << c.Path.size();
	}
	// An empty path names no label, so even the loose search gives null.
	EXPECT_EQ(TrooperInfo.FindStateByPath(0, cases[0].Path.data(), false), nullptr);
	EXPECT_EQ(SergeantInfo.FindState(NAME_Spawn), nullptr) << "no tree";
}

TEST(StateLabels, ActorQueriesUseTheClassTree)
{
	FTrooperLabels labels;
	DObject *object = ATestTrooper::StaticClass.CreateObject();
	AActor *trooper = static_cast<AActor *>(object);
	EXPECT_EQ(trooper->FindState(NAME_See), &TrooperStates[1]);
	EXPECT_EQ(trooper->FindSubState(NAME_Death, NAME_Fire, true), &TrooperStates[3]);
	EXPECT_EQ(trooper->FindSubState(NAME_See, NAME_Fire, false), &TrooperStates[1]);
	EXPECT_EQ(trooper->FindSubState(NAME_See, NAME_Fire, true), nullptr);
	// The loose search needs at least its first label to match; Pain is not in the tree.
	EXPECT_EQ(trooper->FindSubState(NAME_Pain, NAME_Fire, false), nullptr);
	EXPECT_TRUE(trooper->HasDeathSubLabels());
	// Only children without states: no special deaths.
	TrooperInfo.StateLabels->Labels[2].Children->Labels[1].State = nullptr;
	// Labels[2] is Death and its child 1 is Fire, the only sub-label that had a state. Having
	// children is therefore not enough; one of them must lead to a state.
	EXPECT_FALSE(trooper->HasDeathSubLabels());
	object->Destroy();
	DObject::DestroyPendingObjects();
}

TEST(StateLabels, ChangeLabelStateNeverCreates)
{
	FTrooperLabels labels;
	// A class without a tree of its own (start-up may have given it one).
	FScopedState state;
	state.Hold(SergeantInfo.StateLabels);
	TrooperInfo.ChangeLabelState(NAME_See, &TrooperStates[3]);
	EXPECT_EQ(TrooperInfo.FindState(NAME_See), &TrooperStates[3]);
	TrooperInfo.ChangeLabelState(NAME_Pain, &TrooperStates[3]);
	EXPECT_EQ(TrooperInfo.FindState(NAME_Pain), nullptr);
	// Still Spawn, See and Death: the change to Pain was dropped and no label was added for it.
	EXPECT_EQ(TrooperInfo.StateLabels->NumLabels, 3);
	SergeantInfo.ChangeLabelState(NAME_See, &TrooperStates[3]);
	EXPECT_EQ(SergeantInfo.StateLabels, nullptr);
}

TEST(ActorClassInfo, ReplacementChainsEndAndKeepTheirLinks)
{
	FScopedState state;
	// Whole records are kept because the test rewrites the links of all three in both directions.
	state.Keep(TrooperInfo).Keep(SergeantInfo).Keep(RocketInfo);
	EXPECT_EQ(TrooperInfo.GetReplacement(), &TrooperInfo);

	TrooperInfo.Replacement = &SergeantInfo;
	SergeantInfo.Replacement = &RocketInfo;
	// The walk goes through the sergeant to the last class in the chain, not just one step.
	EXPECT_EQ(TrooperInfo.GetReplacement(), &RocketInfo);
	RocketInfo.Replacee = &SergeantInfo;
	SergeantInfo.Replacee = &TrooperInfo;
	EXPECT_EQ(RocketInfo.GetReplacee(), &TrooperInfo);

	// A and B replace each other: the walk ends where it meets its start again.
	SergeantInfo.Replacement = &TrooperInfo;
	EXPECT_EQ(TrooperInfo.GetReplacement(), &TrooperInfo);
	EXPECT_EQ(SergeantInfo.GetReplacement(), &SergeantInfo);
	// Ending the loop must not cost the records their links, or a later query would give another
	// answer.
	EXPECT_EQ(TrooperInfo.Replacement, &SergeantInfo);
	EXPECT_EQ(SergeantInfo.Replacement, &TrooperInfo);
}

// A class made at run time from the trooper, once per program.
FObjectClass *RuntimeTrooper()
{
	// The function-local static makes the class on first use and hands out the same one
	// afterwards, so the name is derived only once.
	static FObjectClass *type = [] {
		FScopedState state;
		LinkTestRecords(state);
		std::vector<uint8_t> defaults(ATestTrooper::StaticClass.Size);
		// The trooper may have no defaults at this point, so a zero-filled block of its size is
		// put in place while the class is derived.
		state.Hold(ATestTrooper::StaticClass.Defaults, defaults.data());
		return ATestTrooper::StaticClass.DeriveClass(FNameRef("TestRuntimeTrooper"),
		                                             ATestTrooper::StaticClass.Size);
	}();
	return type;
}

TEST(ActorClassInfo, FindsOwnersNativesFirstThenRunTimeClasses)
{
	FScopedState state;
	LinkTestRecords(state);
	FActorClassInfo *runtime = RuntimeTrooper()->ActorInfo;
	ASSERT_NE(runtime, nullptr);
	auto *ownStates = static_cast<FActorState *>(M_CallocChecked(2, sizeof(FActorState)));
	// The pointer and the count change together, since ownership is decided by whether a state
	// lies within that range.
	state.Hold(runtime->OwnedStates, ownStates).Hold(runtime->NumOwnedStates, 2);
	state.OnExit([ownStates] { free(ownStates); });

	EXPECT_EQ(FindStateOwner(&AActorStates[AActor::S_ActorSpawn]), &AActorClassInfo);
	EXPECT_EQ(FindStateOwner(&RocketStates[127]), &RocketInfo);
	EXPECT_EQ(FindStateOwner(&ownStates[1]), runtime);
	EXPECT_EQ(FindStateOwner(ownStates + 2), nullptr) << "one past the end";
	// A state that belongs to no class's array has no owner.
	FActorState loose{};
	EXPECT_EQ(FindStateOwner(&loose), nullptr);

	// A run-time record that lists a native array loses to the native.
	runtime->OwnedStates = TrooperStates;
	// The count is still 2, so state 1 lies in both ranges and only the order of the search
	// decides.
	EXPECT_EQ(FindStateOwner(&TrooperStates[1]), &TrooperInfo);
	// Put back because the ancestor checks below expect the class to own its own two states again.
	runtime->OwnedStates = ownStates;

	// The search starts at the given class and climbs. It reaches the trooper from its child, but
	// not the unrelated rocket, and it does not go down from the trooper to the child.
	EXPECT_EQ(FindStateOwnerInAncestors(&TrooperStates[3], runtime), &TrooperInfo);
	EXPECT_EQ(FindStateOwnerInAncestors(&ownStates[0], runtime), runtime);
	EXPECT_EQ(FindStateOwnerInAncestors(&RocketStates[0], runtime), nullptr);
	EXPECT_EQ(FindStateOwnerInAncestors(&ownStates[0], &TrooperInfo), nullptr);
}

FBytes Archived(FActorState *state)
{
	FArchiveWriter writer;
	SerializeState(*writer, state);
	return writer.Bytes();
}

FActorState *Unarchived(const FBytes &bytes)
{
	FArchiveReader reader(bytes);
	// Starts at a real state, so a null result must have been written by the read and cannot be
	// left over.
	FActorState *state = &RocketStates[5];
	SerializeState(*reader, state);
	return state;
}

TEST(ActorClassInfo, StateReferencesRoundTripThroughSavegames)
{
	FScopedState state;
	LinkTestRecords(state);
	const FBytes null = Archived(nullptr);
	const FBytes actorFirst = Archived(&AActorStates[0]);
	// A null pointer is written as the actor class with a reserved index in the last byte; the
	// bytes before it name the class.
	EXPECT_EQ(null.back(), NullStateIndex);
	EXPECT_EQ(FBytes(null.begin(), null.end() - 1), FBytes(actorFirst.begin(), actorFirst.end() - 1))
		<< "both name the actor class";
	// Rocket state 127 has the same index as the null mark, and only the class name keeps the two
	// apart. The cast gives the list one element type.
	for (FActorState *original : {(FActorState *)nullptr, &RocketStates[127], &TrooperStates[3], &AActorStates[4]})
		EXPECT_EQ(Unarchived(Archived(original)), original);
}

TEST(ActorClassInfo, DamagedStateReferencesAreRefused)
{
	FScopedState state;
	LinkTestRecords(state);
	FBytes trooper = Archived(&TrooperStates[3]);
	// Overwrites the index byte with the count, one past the last state, and leaves the class name
	// intact.
	trooper.back() = TrooperStateCount;
	EXPECT_EQ(RecoverableMessage([&] { Unarchived(trooper); }), "Class TestTrooper has no state 4");
	// 127 is reserved only for the actor class.
	trooper.back() = NullStateIndex;
	EXPECT_EQ(RecoverableMessage([&] { Unarchived(trooper); }), "Class TestTrooper has no state 127");
	FBytes actor = Archived(&AActorStates[0]);
	actor.back() = AActor::NumNativeActorStates;
	EXPECT_EQ(RecoverableMessage([&] { Unarchived(actor); }), "Class Actor has no state 5");

	// A class without a record reads as no state.
	FBytes sergeant = Archived(nullptr);
	state.Hold(AActor::StaticClass.ActorInfo, nullptr);
	// These bytes name the actor class, as a null reference does. Index 1 is an ordinary state
	// there, so the null result comes from the absent record and not from the reserved index.
	sergeant.back() = 1;
	EXPECT_EQ(Unarchived(sergeant), nullptr);
}

TEST(ActorClassInfo, AnUnownedStateCannotBeSaved)
{
	FScopedState state;
	LinkTestRecords(state);
	FSpriteRecord records[2] = {{"TNT1", 0, 0}, {"POSS", 0, 0}};
	// A table of two known sprites makes the names in the message predictable.
	state.Hold(SpriteTable, FSpriteTable{records, 2});
	FActorState loose = NativeState("TNT1", 'C', 12, nullptr, nullptr, true);
	// The message takes its sprite name from this index, so it says POSS although the state was
	// made with TNT1. The star after the frame marks it as bright.
	loose.Sprite = 1;
	const std::string named = RecoverableMessage([&] { Archived(&loose); });
	EXPECT_NE(named.find("Cannot find owner for state "), std::string::npos) << named;
	EXPECT_NE(named.find(":\nPOSS C*  12 ["), std::string::npos) << named;
	// Index 2 is one past the table's end, which the message shows as question marks; it must not
	// read a record there.
	loose.Sprite = 2;
	loose.Frame &= uint8_t(~STATEF_Bright);
	const std::string unnamed = RecoverableMessage([&] { Archived(&loose); });
	EXPECT_NE(unnamed.find(":\n???? C   12 ["), std::string::npos) << unnamed;
}

TEST(ActorClassInfo, NativeRecordsListInRegistrationOrderWithoutNulls)
{
	const TArray<FActorClassInfo *> infos = NativeActorClassInfos();
	// Other classes linked into the program are listed too, so the loop picks out the three test
	// records and keeps their relative order.
	std::vector<FActorClassInfo *> tests;
	for (FActorClassInfo *info : infos)
	{
		ASSERT_NE(info, nullptr);
		if (info == &TrooperInfo || info == &SergeantInfo || info == &RocketInfo)
			tests.push_back(info);
	}
	EXPECT_EQ(tests, (std::vector<FActorClassInfo *>{&TrooperInfo, &SergeantInfo, &RocketInfo}));
	EXPECT_NE(std::find(infos.begin(), infos.end(), &AActorClassInfo), infos.end());
}

TEST(ActorClassInfo, RegistersEachSpriteNameOnceInOrder)
{
	FActorState states[4] = {
		NativeState("QZAA", 'A', 1, nullptr, nullptr), NativeState("QZAA", 'B', 1, nullptr, nullptr),
		NativeState("QZAB", 'A', 1, nullptr, nullptr), NativeState("QZAA", 'C', 1, nullptr, nullptr)};
	// Copied before registration, so these two do not carry sprite numbers assigned by the first
	// call.
	FActorState again[2] = {states[2], states[0]};
	const uint32_t before = SpriteTable.Count;
	RegisterStateSprites(states, 4);
	const uint32_t first = before == 0 ? 2 : before;  // the table starts with TNT1 and ----
	// Four states bring only two new names. On an empty table QZAA becomes 2, QZAB 3, and the
	// count 4.
	EXPECT_EQ(SpriteTable.Count, first + 2);
	EXPECT_EQ(states[0].Sprite, first);
	EXPECT_EQ(states[1].Sprite, first);
	EXPECT_EQ(states[2].Sprite, first + 1);
	EXPECT_EQ(states[3].Sprite, first);
	// Known names must give the numbers they already have, in whatever order they arrive, and must
	// not lengthen the table.
	RegisterStateSprites(again, 2);
	EXPECT_EQ(again[0].Sprite, first + 1);
	EXPECT_EQ(again[1].Sprite, first);
	EXPECT_EQ(SpriteTable.Count, first + 2);
	EXPECT_STREQ(SpriteTable.Records[first + 1].Name, "QZAB");
}

TEST(EditorNumbers, SharedBucketsRepeatsRemovalAndClearing)
{
	RegisterClassesOnce();
	FScopedState state;
	// Clears the map on the way out, so that later tests do not find these numbers.
	state.OnExit(ClearEditorNumberMap);
	ClearEditorNumberMap();
	RegisterEditorNumber(0, &ATestTrooper::StaticClass);
	// 0, 256 and 512 differ by multiples of 256, and the lookup has to compare the whole number to
	// tell them apart.
	RegisterEditorNumber(256, &ATestRocket::StaticClass);
	EXPECT_EQ(FindClassByEditorNum(0), &ATestTrooper::StaticClass);
	EXPECT_EQ(FindClassByEditorNum(256), &ATestRocket::StaticClass);
	EXPECT_EQ(FindClassByEditorNum(512), nullptr);

	FOutputCapture output(1);
	// A repeated number draws a warning that names the new class first, and the later registration
	// wins.
	RegisterEditorNumber(0, &ATestSergeant::StaticClass);
	EXPECT_NE(output.Finish().find("Warning: TestSergeant and TestTrooper both have teskednum 0.\n"),
	          std::string::npos);
	EXPECT_EQ(FindClassByEditorNum(0), &ATestSergeant::StaticClass);

	RemoveEditorNumber(0);
	// The trooper registered earlier under 0 does not reappear, and the entry for 256 survives the
	// removal.
	EXPECT_EQ(FindClassByEditorNum(0), nullptr);
	EXPECT_EQ(FindClassByEditorNum(256), &ATestRocket::StaticClass);
	// This number was not registered; removing it has to be harmless.
	RemoveEditorNumber(77);
	ClearEditorNumberMap();
	EXPECT_EQ(FindClassByEditorNum(256), nullptr);
}
}  // namespace
