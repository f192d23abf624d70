// Sector actions: who may set an action off, the chain's order and result,
// the chain surviving specials that remove actions, and the movement code
// raising enter and exit as a player walks between rooms.
#include "objects/a_sectoraction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "core/dobject.h"
#include "maps/p_level.h"
#include "play/actors/p_player.h"
#include "play/actors/p_trymove.h"
#include "play/world/p_lnspec.h"
#include "tests/support/levelfixture.h"

namespace
{
constexpr int RecordedSpecial = 80;

struct FSpecialRun
{
	AActor *Activator;
	int32_t Arg0;
};
std::vector<FSpecialRun> Runs;
int32_t SpecialResult = 1;
// Destroyed by the special when it runs with argument 1 of this value's TID.
std::vector<AActor *> DestroyWhenRun;

int32_t RecordingSpecial(FLine *line, AActor *activator, bool backSide, int32_t arg0, int32_t arg1, int32_t,
                         int32_t, int32_t)
{
	EXPECT_EQ(line, nullptr);
	EXPECT_FALSE(backSide);
	Runs.push_back({activator, arg0});
	if (arg1 > 0 && size_t(arg1) <= DestroyWhenRun.size())
		DestroyWhenRun[size_t(arg1) - 1]->Destroy();
	return SpecialResult;
}

FMapFixture TwoRooms()
{
	std::vector<FMapPolygon> rooms = {TestRoom(0, 0, 256, 256, 0), TestRoom(256, 0, 512, 256, 0)};
	return FMapFixture{"two rooms", rooms, MapFromPolygons(rooms, "WALL")};
}

class FActionLevel : public FLevelFixture
{
public:
	FActionLevel() : FLevelFixture(TwoRooms())
	{
		State.Hold(LineSpecialHandlers[RecordedSpecial], RecordingSpecial).Hold(Runs).Hold(SpecialResult, 1);
		State.Hold(DestroyWhenRun).Hold(G_Players);
		for (FObjectClass *type : {&ASectorAction::StaticClass, &ASecActEnter::StaticClass,
		                           &ASecActExit::StaticClass, &ASecActUse::StaticClass,
		                           &ASecActHitFloor::StaticClass, &ASecActEyesDive::StaticClass})
			UseClass(*type->ActorInfo);
		UseClass(LevelWalkerInfo);
	}

	// An action of the class in the side room running the recorded special
	// with argument 0 as given.
	ASectorAction *Action(FObjectClass &type, int32_t arg0, uint8_t special = RecordedSpecial)
	{
		auto *action = static_cast<ASectorAction *>(Spawn(type, 384, 128));
		action->Special = special;
		action->args[0] = arg0;
		return action;
	}

	static FSector &SideRoom() { return SectorAt(384, 128); }

	static std::vector<int32_t> RunArgs()
	{
		std::vector<int32_t> args;
		for (const FSpecialRun &run : Runs)
			args.push_back(run.Arg0);
		return args;
	}
};

enum ETriggerer
{
	Player,
	Monster,
	CrossingMonster,  // ACTIVATEMCROSS
	CrossingMissile,  // ACTIVATEPCROSS
};

AActor *MakeTriggerer(FActionLevel &level, ETriggerer kind)
{
	AActor *thing = level.Spawn<ALevelWalker>(128, 128);
	switch (kind)
	{
	case Player: thing->playerrecord = &G_Players[0]; break;
	case Monster: break;
	case CrossingMonster: thing->flagword2 |= AActor::MF2_ACTIVATEMCROSS; break;
	case CrossingMissile:
		thing->flagword1 |= AActor::MF_MISSILE;
		thing->flagword2 |= AActor::MF2_ACTIVATEPCROSS;
		break;
	}
	return thing;
}

TEST(SectorAction, WhoSetsOffWhichAction)
{
	enum EAction
	{
		Plain,
		Ambush,
		Dormant,            // placed dormant (deactivated)
		DormantActivated,   // placed dormant, then activated
	};
	struct Case
	{
		uint32_t Event;
		FObjectClass *Type;
		ETriggerer Triggerer;
		EAction Options;
		bool Runs;
	} const cases[] = {
		{SECSPAC_Enter, &ASecActEnter::StaticClass, Player, Plain, true},
		{SECSPAC_Exit, &ASecActExit::StaticClass, Player, Plain, true},
		{SECSPAC_HitFloor, &ASecActHitFloor::StaticClass, Player, Plain, true},
		{SECSPAC_EyesDive, &ASecActEyesDive::StaticClass, Player, Plain, true},
		// An action hears only its own event, even among several bits.
		{SECSPAC_Exit, &ASecActEnter::StaticClass, Player, Plain, false},
		{SECSPAC_Use | SECSPAC_UseWall, &ASecActUse::StaticClass, Player, Plain, true},
		{SECSPAC_UseWall, &ASecActUse::StaticClass, Player, Plain, false},
		{SECSPAC_Enter, &ASecActEnter::StaticClass, Monster, Plain, false},
		{SECSPAC_Enter, &ASecActEnter::StaticClass, Monster, Ambush, false},
		{SECSPAC_Enter, &ASecActEnter::StaticClass, CrossingMonster, Plain, false},
		{SECSPAC_Enter, &ASecActEnter::StaticClass, CrossingMonster, Ambush, true},
		{SECSPAC_Enter, &ASecActEnter::StaticClass, CrossingMissile, Plain, false},
		{SECSPAC_Enter, &ASecActEnter::StaticClass, CrossingMissile, Ambush, false},
		{SECSPAC_Enter, &ASecActEnter::StaticClass, CrossingMissile, Dormant, true},
		{SECSPAC_Enter, &ASecActEnter::StaticClass, CrossingMissile, DormantActivated, false},
		// Players set it off whatever its state.
		{SECSPAC_Enter, &ASecActEnter::StaticClass, Player, Dormant, true},
		{SECSPAC_Enter, &ASecActEnter::StaticClass, Player, DormantActivated, true},
		// The base class reacts to nothing.
		{SECSPAC_Enter, &ASectorAction::StaticClass, Player, Plain, false},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(std::string(c.Type->TypeName.GetText()) + " event " + std::to_string(c.Event) + " triggerer " +
		             std::to_string(c.Triggerer) + " options " + std::to_string(c.Options));
		FActionLevel level;
		ASectorAction *action = level.Action(*c.Type, 7);
		if (c.Options == Ambush)
			action->flagword1 |= AActor::MF_AMBUSH;
		if (c.Options == Dormant || c.Options == DormantActivated)
			action->Deactivate(nullptr);
		if (c.Options == DormantActivated)
			action->Activate(nullptr);
		AActor *triggerer = MakeTriggerer(level, c.Triggerer);
		ASSERT_EQ(FActionLevel::SideRoom().ActionChain, action);
		EXPECT_EQ(FActionLevel::SideRoom().ActionChain->TriggerAction(triggerer, c.Event), c.Runs);
		ASSERT_EQ(Runs.size(), c.Runs ? 1u : 0u);
		if (c.Runs)
		{
			EXPECT_EQ(Runs[0].Activator, triggerer);
		}
	}
}

TEST(SectorAction, TheChainRunsNewestFirstAndAnswersForAllOfIt)
{
	struct Case
	{
		std::vector<uint8_t> Specials;  // in the order spawned; 0 none
		int32_t Result;                  // what the special returns
		bool Answer;
		std::vector<int32_t> Ran;        // argument 0 of each run: the spawn index
	} const cases[] = {
		{{RecordedSpecial, RecordedSpecial}, 1, true, {1, 0}},
		{{RecordedSpecial, RecordedSpecial, RecordedSpecial}, 0, false, {2, 1, 0}},
		// An action without a special says nothing but passes the event on.
		{{RecordedSpecial, 0}, 1, true, {0}},
		{{0, RecordedSpecial}, 1, true, {1}},
		{{0}, 1, false, {}},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::PrintToString(c.Specials));
		FActionLevel level;
		SpecialResult = c.Result;
		for (size_t i = 0; i < c.Specials.size(); ++i)
			level.Action(ASecActEnter::StaticClass, int32_t(i), c.Specials[i]);
		AActor *player = MakeTriggerer(level, Player);
		EXPECT_EQ(FActionLevel::SideRoom().ActionChain->TriggerAction(player, SECSPAC_Enter), c.Answer);
		EXPECT_EQ(FActionLevel::RunArgs(), c.Ran);
	}
}

// A special may remove the action running it or the one after it: the walk
// goes on past both, the removed one is skipped, and the chain no longer
// holds either.
TEST(SectorAction, ActionsRemovedByASpecialDuringTheWalk)
{
	struct Case
	{
		const char *What;
		int Remover;  // the spawn index whose special removes
		int Removed;  // the spawn index it removes
		std::vector<int32_t> Ran;
	} const cases[] = {
		{"itself", 1, 1, {2, 1, 0}},
		{"the next", 2, 1, {2, 0}},
		{"the last", 2, 0, {2, 1}},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.What);
		FActionLevel level;
		std::vector<ASectorAction *> actions;
		for (int32_t i = 0; i < 3; ++i)
			actions.push_back(level.Action(ASecActEnter::StaticClass, i));
		DestroyWhenRun = {actions[size_t(c.Removed)]};
		actions[size_t(c.Remover)]->args[1] = 1;
		AActor *player = MakeTriggerer(level, Player);
		EXPECT_TRUE(FActionLevel::SideRoom().ActionChain->TriggerAction(player, SECSPAC_Enter));
		EXPECT_EQ(FActionLevel::RunArgs(), c.Ran);
		int count = 0;
		for (ASectorAction *walk = FActionLevel::SideRoom().ActionChain; walk != nullptr; walk = walk->NextAction())
		{
			EXPECT_NE(walk, actions[size_t(c.Removed)]);
			++count;
		}
		EXPECT_EQ(count, 2);
		DestroyWhenRun.clear();
	}
}

// The movement code raises the events: walking in runs the enter action,
// walking out the exit action; a monster walking in runs nothing.
TEST(SectorAction, WalkingIntoTheRoomAndOutAgain)
{
	FActionLevel level;
	level.Action(ASecActEnter::StaticClass, 1);
	level.Action(ASecActExit::StaticClass, 2);
	AActor *player = MakeTriggerer(level, Player);
	AActor *monster = level.Spawn<ALevelWalker>(128, 64);

	ASSERT_TRUE(P_AttemptMove(monster, Units(300), Units(64), false, false));
	EXPECT_EQ(FActionLevel::RunArgs(), std::vector<int32_t>{});
	ASSERT_TRUE(P_AttemptMove(player, Units(300), Units(160), false, false));
	EXPECT_EQ(FActionLevel::RunArgs(), std::vector<int32_t>{1});
	ASSERT_TRUE(P_AttemptMove(player, Units(200), Units(160), false, false));
	EXPECT_EQ(FActionLevel::RunArgs(), (std::vector<int32_t>{1, 2}));
}
}  // namespace
