// Native declarations as start-up reads them: the test family's records,
// sprites and long durations, inherited and dropped labels, the per-game
// numbers, the game-set and speed lists, and registration objects that
// leave their lists when they go.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "core/m_random.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "game/d_gameprofile.h"
#include "render/r_sprites.h"
#include "tests/games/shared/nativefamily.h"
#include "tests/support/objectclasses.h"
#include "tests/support/scopedstate.h"

namespace
{
using namespace NativeTestFamily;

// Start-up's reading of the native records, once per program.
void ReadNativeRecordsOnce()
{
	// The classes are registered before InitActorInfo runs. The local static runs it on the first
	// call alone, so every test can start with this call, in whatever order the tests run.
	RegisterClassesOnce();
	static const bool read = (InitActorInfo(), true);
	(void)read;
}

// Gives the four letters of a state's sprite. It works only once start-up has turned the packed
// letters of the built table into an index of SpriteTable.
std::string SpriteOf(const FActorState &state)
{
	// Letters still packed, such as "NTST" (0x5453544E), lie far above the table's count, so an
	// unread state yields "?" instead of a read past the records.
	if (state.Sprite >= SpriteTable.Count)
		return "?";
	// The explicit length of four means the name needs no terminator.
	return std::string(SpriteTable.Records[state.Sprite].Name, 4);
}

// The defaults are raw storage read as an actor, so the type must be an actor class whose Defaults
// are not null.
DEFAULTS_ACCESS fixed_t DefaultSpeed(const FObjectClass &type)
{
	return reinterpret_cast<const AActor *>(type.Defaults)->speed;
}

TEST(NativeDeclarations, ClassRecordsCarryNameParentSizeAndPointers)
{
	ReadNativeRecordsOnce();
	const FObjectClass &parent = ANativeTestParent::StaticClass;
	const FObjectClass &child = ANativeTestChild::StaticClass;
	EXPECT_STREQ(parent.TypeName.GetText(), "NativeTestParent");
	EXPECT_EQ(parent.ParentClass, &AActor::StaticClass);
	EXPECT_EQ(child.ParentClass, &parent);
	EXPECT_EQ(child.Size, sizeof(ANativeTestChild));
	// Stops the test here, because the next lines index the list.
	ASSERT_NE(parent.DeclaredPointers, nullptr);
	// The field follows the actor's own.
	EXPECT_GE(parent.DeclaredPointers[0], sizeof(AActor));
	EXPECT_LT(parent.DeclaredPointers[0], sizeof(ANativeTestParent));
	// Partner is the only pointer the parent declares, so the end mark comes straight after its
	// offset.
	EXPECT_EQ(parent.DeclaredPointers[1], ObjectPointerListEnd);
	EXPECT_EQ(child.DeclaredPointers, nullptr) << "the child adds no pointer";
	EXPECT_EQ(parent.ActorInfo, &ParentInfo);
	EXPECT_EQ(child.ActorInfo, &ChildInfo);
	EXPECT_NE(FRandomStream::FindStream("NativeTest"), nullptr);
	const TArray<FActorClassInfo *> infos = NativeActorClassInfos();
	EXPECT_NE(std::find(infos.begin(), infos.end(), &ParentInfo), infos.end());
	EXPECT_NE(std::find(infos.begin(), infos.end(), &ChildInfo), infos.end());
}

TEST(NativeDeclarations, StatesTakeSpriteNumbersAndLongDurations)
{
	ReadNativeRecordsOnce();
	// The asserts guard the indexing below, which goes up to state 59.
	ASSERT_EQ(ParentInfo.NumOwnedStates, NumParentStates);
	ASSERT_EQ(ParentInfo.OwnedStates, ParentStates());
	EXPECT_EQ(ChildInfo.OwnedStates, nullptr);
	EXPECT_EQ(ChildInfo.NumOwnedStates, 0);
	const FActorState *states = ParentStates();
	EXPECT_EQ(SpriteOf(states[0]), "NTST");
	// State 59 is the last of the 43 filler states, which start at 17: 17 + 43 = 60.
	EXPECT_EQ(SpriteOf(states[NumParentStates - 1]), "FILL");
	EXPECT_EQ(states[0].Sprite, states[LongStateIndex].Sprite) << "one number per name";

	// 700 tics: 701 stored as 0xBD in the tics byte and 0x02 in the next one.
	const FActorState &longState = states[LongStateIndex];
	EXPECT_TRUE(longState.HasLongTics());
	EXPECT_EQ(longState.TicsLow, 0xBD);
	EXPECT_EQ(longState.Misc1, 0x02);
	EXPECT_EQ(longState.GetTics(), 700);
	// The "Wait" line continues with Then(0), an index and not a label.
	EXPECT_EQ(longState.NextState, &states[0]);

	// Tics byte 1 lasts no tic and goes on; byte 0 lasts forever.
	EXPECT_EQ(states[NoTicsStateIndex].TicsLow, 1);
	EXPECT_EQ(states[NoTicsStateIndex].GetTics(), 0);
	EXPECT_EQ(states[NoTicsStateIndex].NextState, &states[ForeverStateIndex]);
	EXPECT_EQ(states[ForeverStateIndex].TicsLow, 0);
	EXPECT_EQ(states[ForeverStateIndex].GetTics(), -1);
	EXPECT_EQ(states[ForeverStateIndex].NextState, nullptr);
}

TEST(NativeDeclarations, LabelsAreInheritedDroppedAndIndexTheParentsTable)
{
	ReadNativeRecordsOnce();
	const FActorState *states = ParentStates();
	// The expected indices are the first indices of the parent's lines: Missile 6, Pain 8, Death
	// 10.
	EXPECT_EQ(ParentInfo.FindState(NAME_Missile), &states[6]);
	EXPECT_EQ(ParentInfo.FindState(NAME_Pain), &states[8]);
	EXPECT_EQ(ParentInfo.FindState(NAME_Death), &states[10]);
	EXPECT_EQ(ChildInfo.FindState(NAME_Missile), nullptr) << "255 drops the inherited Missile";
	// The child has no table of its own, so its index 52 counts in the parent's table.
	EXPECT_EQ(ChildInfo.FindState(NAME_Pain), &states[ChildPainIndex]);
	// SetChildDefaults names neither See nor Spawn, so both come from the parent.
	EXPECT_EQ(ChildInfo.FindState(NAME_See), &states[2]);
	EXPECT_EQ(ChildInfo.FindState(NAME_Spawn), &states[0]);
}

TEST(NativeDeclarations, NumbersEnterOnlyTheGamesOfTheFilter)
{
	ReadNativeRecordsOnce();
	FScopedState state;
	state.Keep(GameProfile);
	// The numbers entered for the last game would otherwise stay in both tables for later tests.
	state.OnExit([] {
		ClearEditorNumberMap();
		std::fill(std::begin(SpawnIDClasses), std::end(SpawnIDClasses), nullptr);
	});
	struct FCase
	{
		uint32_t GameType;
		bool ChildPresent;
	};
	// The child's filter names Morvane alone, while the parent's admits any game. Nothing is
	// cleared between the passes, so the third case also shows that InitActorNumbers takes out the
	// child's numbers entered by the second.
	for (const FCase &c : {FCase{GAME_Tesk, false}, FCase{GAME_Morvane, true}, FCase{GAME_Talvo, false}})
	{
		SCOPED_TRACE(c.GameType);
		GameProfile.GameType = c.GameType;
		InitActorNumbers();
		EXPECT_EQ(FindClassByEditorNum(ParentEditorNumber), &ANativeTestParent::StaticClass);
		EXPECT_EQ(SpawnIDClasses[ParentSpawnID], &ANativeTestParent::StaticClass);
		const FObjectClass *child = c.ChildPresent ? &ANativeTestChild::StaticClass : nullptr;
		EXPECT_EQ(FindClassByEditorNum(ChildEditorNumber), child);
		EXPECT_EQ(SpawnIDClasses[ChildSpawnID], child);
	}
}

TEST(NativeDeclarations, GameSetRunsOncePerPassAndSpeedSetterWritesBothSpeeds)
{
	ReadNativeRecordsOnce();
	FScopedState state;
	// Puts the child back to its normal speed even when an assert ends the test early.
	state.OnExit([] { ApplySpeedDefaults(0); });
	// Other tests apply the game defaults too, so only the difference between two readings counts.
	const int32_t before = GameSetRuns();
	ApplyGameDefaults();
	EXPECT_EQ(GameSetRuns(), before + 1);

	// DefaultSpeed reads through this pointer.
	ASSERT_NE(ANativeTestChild::StaticClass.Defaults, nullptr);
	ApplySpeedDefaults(1);
	EXPECT_EQ(DefaultSpeed(ANativeTestChild::StaticClass), ChildFastSpeed);
	ApplySpeedDefaults(0);
	EXPECT_EQ(DefaultSpeed(ANativeTestChild::StaticClass), ChildNormalSpeed);
}

// It has static storage, so the lambdas below can count in it without a capture.
int32_t ScopedGameSetRuns = 0;

TEST(NativeDeclarations, RegistrationsLeaveTheirListsWhenTheyGo)
{
	ReadNativeRecordsOnce();
	FScopedState state;
	// The entry below points the child's ActorInfo at scopedInfo and leaves it null when it goes,
	// while other tests expect ChildInfo there.
	state.Hold(ANativeTestChild::StaticClass.ActorInfo);
	// Declared outside the inner block so that it outlives the entry that refers to it.
	FActorClassInfo scopedInfo =
		NativeActorInfo(ANativeTestChild::StaticClass, nullptr, GAMEFILTER_Any, 0, -1, nullptr);
	// Set here as well as at its definition, so that a repeated run in the same program starts
	// from zero.
	ScopedGameSetRuns = 0;
	{
		FNativeActorEntry entry(scopedInfo);
		FNativeGameSetter gameSet([] { ++ScopedGameSetRuns; });
		FNativeSpeedSetter speedSet([](int32_t) { ++ScopedGameSetRuns; });
		EXPECT_EQ(ANativeTestChild::StaticClass.ActorInfo, &scopedInfo);
		const TArray<FActorClassInfo *> infos = NativeActorClassInfos();
		// The last index is Size() - 1, which an empty list does not have.
		ASSERT_GT(infos.Size(), 0u);
		EXPECT_EQ(infos[infos.Size() - 1], &scopedInfo) << "entries join at the end";
		ApplyGameDefaults();
		ApplySpeedDefaults(0);
		// One run from the game setter and one from the speed setter.
		EXPECT_EQ(ScopedGameSetRuns, 2);
	}
	const TArray<FActorClassInfo *> infos = NativeActorClassInfos();
	EXPECT_EQ(std::find(infos.begin(), infos.end(), &scopedInfo), infos.end());
	EXPECT_EQ(ANativeTestChild::StaticClass.ActorInfo, nullptr);
	ApplyGameDefaults();
	ApplySpeedDefaults(0);
	// Still 2: neither lambda ran after its registration object was destroyed.
	EXPECT_EQ(ScopedGameSetRuns, 2);

	// The lists still take new entries at their ends.
	{
		// The same record joins a second time, which shows that taking out the last entry left an
		// end that new ones can be added to and found at.
		FNativeActorEntry again(scopedInfo);
		const TArray<FActorClassInfo *> later = NativeActorClassInfos();
		EXPECT_EQ(later[later.Size() - 1], &scopedInfo);
	}
}
}  // namespace
