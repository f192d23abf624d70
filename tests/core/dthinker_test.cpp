// Thinkers: the order of a tic, fresh thinkers, changes to the lists while
// they run, the walker, and the destroyers used between levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/dthinker.h"
#include "platform/i_error.h"
#include "play/actors/b_bot.h"
#include "tests/core/objectmodel_support.h"

namespace
{
// Every DLogThinker appends here, so the order of entries is the order in which thinkers ran.
// Tic() empties it first and returns a copy, so each expected log covers exactly one tic.
std::vector<std::string> Log;

class DLogThinker : public DThinker
{
	DECLARE_OBJECT_CLASS(DLogThinker, DThinker)
public:
	DLogThinker() = default;
	DLogThinker(int statnum, const char *name) : DThinker(statnum), Name(name) {}
	~DLogThinker() override { ++Deleted; }

	void Tick() override
	{
		// The name goes in before the callback runs, so a thinker that creates, moves or destroys
		// others is still logged ahead of whatever its change causes.
		Log.push_back(Name);
		if (OnTick)
			OnTick();
	}

	void BeforeFirstTick() override
	{
		Log.push_back("first " + Name);
		if (OnFirstTick)
			OnFirstTick();
	}

	// Takes its partner with it, as an actor takes its inventory.
	void Destroy() override
	{
		// One Destroy call can therefore take two thinkers out of a list, and the partner goes
		// first. The clearing test relies on this to remove the thinker that would come next.
		if (Partner != nullptr)
			Partner->Destroy();
		DThinker::Destroy();
	}

	std::string Name;
	std::function<void()> OnTick;
	std::function<void()> OnFirstTick;
	DLogThinker *Partner = nullptr;
	// Counts destructor runs, not Destroy calls, so it shows which objects were really freed.
	static int Deleted;
};
DEFINE_OBJECT_CLASS(DLogThinker, Partner)
int DLogThinker::Deleted = 0;

class DOtherThinker : public DThinker
{
	DECLARE_OBJECT_CLASS(DOtherThinker, DThinker)
public:
	using DThinker::DThinker;
};
DEFINE_OBJECT_CLASS(DOtherThinker)

using FLog = std::vector<std::string>;

class Thinkers : public testing::Test
{
protected:
	void SetUp() override
	{
		RegisterClassesOnce();
		DThinker::ClearAllThinkers();
		Log.clear();
		// Must follow the clearing above: leftovers freed there would otherwise be counted against
		// the new test.
		DLogThinker::Deleted = 0;
	}

	void TearDown() override
	{
		DThinker::ClearAllThinkers();
		// ClearAllThinkers leaves this list alone, so it is emptied by hand. The loop ends only
		// because Destroy unlinks the thinker; otherwise the same one would come back forever.
		while (DThinker *kept = DThinker::FirstInStatList(STAT_TRAVELLING))
			kept->Destroy();
		DObject::DestroyPendingObjects();
	}

	static DLogThinker *Make(int statnum, const char *name) { return new DLogThinker(statnum, name); }

	// Runs a tic and returns what it logged.
	static FLog Tic()
	{
		Log.clear();
		DThinker::TickAllThinkers();
		return Log;
	}
};

TEST_F(Thinkers, TicRunsStatsInOrderThenThoseMadeDuringIt)
{
	// Created in the order 40, 32, 127, so a log in stat order cannot come from creation order.
	DLogThinker *spawner = Make(40, "b");
	Make(32, "a");
	Make(127, "c");
	EXPECT_EQ(Tic(), (FLog{"first a", "a", "first b", "b", "first c", "c"}));

	DLogThinker *spawned = nullptr;
	// The null check limits this to one spawn; without it every later tic would add another
	// thinker.
	spawner->OnTick = [&] {
		if (spawned == nullptr)
			spawned = Make(35, "new");
	};
	BotSupportCycles = 5;
	BotItemChecks = 7;
	// Stat 35 was already passed when stat 40 made the new thinker, yet it still runs this tic,
	// after stat 127. From the next tic on it runs in its own place, between 32 and 40.
	EXPECT_EQ(Tic(), (FLog{"a", "b", "c", "first new", "new"}));
	EXPECT_EQ(BotSupportCycles, 0);
	EXPECT_EQ(BotItemChecks, 0);
	EXPECT_EQ(DThinker::FirstInStatList(35), spawned);
	EXPECT_FALSE(spawned->ObjectFlags & OF_FreshThinker);
	EXPECT_EQ(Tic(), (FLog{"a", "new", "b", "c"}));
}

TEST_F(Thinkers, LowStatsNeverTick)
{
	DLogThinker *idle = Make(5, "idle");
	Make(40, "busy");
	// Uses up the "first busy" entry, so the next log holds plain ticks only.
	Tic();
	EXPECT_EQ(Tic(), FLog{"busy"});
	EXPECT_EQ(DThinker::FirstInStatList(5), idle);
	EXPECT_TRUE(idle->ObjectFlags & OF_FreshThinker);
}

TEST_F(Thinkers, DestroyedBeforeItsFirstTickItNeverTicks)
{
	DLogThinker *quitter = Make(40, "quitter");
	Make(40, "stayer");
	// The thinker dies between its two calls: "first quitter" is logged, its Tick is skipped, and
	// the run still goes on to "stayer".
	quitter->OnFirstTick = [quitter] { quitter->Destroy(); };
	EXPECT_EQ(Tic(), (FLog{"first quitter", "first stayer", "stayer"}));
	EXPECT_EQ(Tic(), FLog{"stayer"});
}

TEST_F(Thinkers, RunVisitsEveryOtherThinkerOnceWhenOneChangesItsSuccessor)
{
	const struct
	{
		const char *change;
		std::function<void(DLogThinker *)> apply;
		// Ticks the successor gets in the tic that changes it. Destroyed gives 0; moved to 60, a
		// list not yet reached, gives 1; moved to 32, a list already passed, gives 0.
		int successorTicks;
	} cases[] = {
		{"destroy", [](DLogThinker *t) { t->Destroy(); }, 0},
		{"move to a later stat", [](DLogThinker *t) { t->MoveToStatList(60); }, 1},
		{"move to an earlier stat", [](DLogThinker *t) { t->MoveToStatList(32); }, 0},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.change);
		DLogThinker *first = Make(40, "first");
		DLogThinker *successor = Make(40, "successor");
		Make(40, "third");
		Make(60, "later");
		// Gets the first ticks over with before OnTick is set, so the change happens during a run
		// over thinkers that have already ticked.
		Tic();
		first->OnTick = [&] { c.apply(successor); };

		const FLog log = Tic();
		for (const char *name : {"first", "third", "later"})
			EXPECT_EQ(std::count(log.begin(), log.end(), name), 1) << name;
		EXPECT_EQ(std::count(log.begin(), log.end(), "successor"), c.successorTicks);
		// Needed before the next round: OnTick holds references to this round's variables, and
		// leftover thinkers would log the same names again.
		DThinker::ClearAllThinkers();
	}
}

TEST_F(Thinkers, StatNumbersPastTheLastBecomeTheLast)
{
	DLogThinker *moved = Make(40, "moved");
	moved->MoveToStatList(200);
	EXPECT_EQ(DThinker::FirstInStatList(40), nullptr);
	EXPECT_EQ(DThinker::FirstInStatList(127), moved);

	DLogThinker *made = Make(1000, "made");
	// "moved" was at the head of list 127, so removing it shows that "made", created with 1000,
	// landed in the same list. Looking up 500 ends there too.
	moved->Destroy();
	EXPECT_EQ(DThinker::FirstInStatList(127), made);
	EXPECT_EQ(DThinker::FirstInStatList(500), made);
	EXPECT_EQ(Tic(), (FLog{"first made", "made"}));
}

TEST_F(Thinkers, WalkerCoversOneStatOrEveryTickingStat)
{
	DLogThinker *low = Make(5, "low");
	DLogThinker *main32 = Make(32, "main32");
	DLogThinker *main127 = Make(127, "main127");
	// Splits the thinkers in two: main32 and main127 have ticked, while fresh32 and other, made
	// afterwards, are still fresh. The walker has to find both kinds, within a stat the ticked
	// ones first.
	Tic();
	DLogThinker *fresh32 = Make(32, "fresh32");
	DOtherThinker *other = new DOtherThinker(40);

	const auto walk = [](FThinkerWalker &walker) {
		std::vector<DThinker *> found;
		while (DThinker *thinker = walker.Next())
			found.push_back(thinker);
		return found;
	};
	using FFound = std::vector<DThinker *>;

	// 128 is one past the last stat and selects all ticking stats, so "low" in stat 5 is left out.
	// The 200 below does the same.
	FThinkerWalker everywhere(&DLogThinker::StaticClass, 128);
	EXPECT_EQ(walk(everywhere), (FFound{main32, fresh32, main127}));
	EXPECT_EQ(walk(everywhere), (FFound{main32, fresh32, main127}));  // back at the start

	FThinkerWalker anyThinker(&DThinker::StaticClass, 200);
	EXPECT_EQ(walk(anyThinker), (FFound{main32, fresh32, other, main127}));

	FThinkerWalker oneStat(&DLogThinker::StaticClass, 5);
	EXPECT_EQ(walk(oneStat), FFound{low});

	// The third argument is a thinker to start behind, so main32 itself is not returned.
	FThinkerWalker afterMain32(&DLogThinker::StaticClass, 128, main32);
	EXPECT_EQ(walk(afterMain32), (FFound{fresh32, main127}));

	FThinkerWalker restarted(&DLogThinker::StaticClass, 32);
	EXPECT_EQ(restarted.Next(), main32);
	restarted.Restart();
	EXPECT_EQ(walk(restarted), (FFound{main32, fresh32}));
}

TEST_F(Thinkers, ClearingKeepsStat4AndSurvivesDestroysThatTakeTheNextThinker)
{
	DLogThinker *keeper = Make(STAT_TRAVELLING, "keeper");
	DLogThinker *owner = Make(50, "owner");
	// Destroying the owner also destroys "item", the next in the list. A clearing loop that had
	// remembered "item" as its next step would go on from a destroyed thinker and could miss
	// "after".
	owner->Partner = Make(50, "item");
	Make(50, "after");
	Make(10, "idle");

	DThinker::ClearAllThinkers();
	EXPECT_EQ(DThinker::FirstInStatList(50), nullptr);
	EXPECT_EQ(DThinker::FirstInStatList(10), nullptr);
	EXPECT_EQ(DThinker::FirstInStatList(STAT_TRAVELLING), keeper);
	// Owner, item, after and idle; the keeper is not among them.
	EXPECT_EQ(DLogThinker::Deleted, 4);
}

TEST_F(Thinkers, KeepingTravellersLeavesStat33AliveAndUnlinked)
{
	DLogThinker *traveller = Make(STAT_HUB_TRAVELLERS, "traveller");
	DLogThinker *keeper = Make(STAT_TRAVELLING, "keeper");
	Make(50, "other");

	DThinker::ClearThinkersKeepTravellers();
	EXPECT_EQ(DThinker::FirstInStatList(STAT_HUB_TRAVELLERS), nullptr);
	EXPECT_EQ(DThinker::FirstInStatList(50), nullptr);
	EXPECT_EQ(DThinker::FirstInStatList(STAT_TRAVELLING), keeper);
	EXPECT_EQ(traveller->NextNode, nullptr);
	EXPECT_FALSE(traveller->ObjectFlags & OF_PendingDestroy);
	EXPECT_EQ(DLogThinker::Deleted, 1);

	// It is in no list any more, so TearDown could not find it.
	traveller->Destroy();
}

TEST_F(Thinkers, FreshThinkerThatAlreadyTickedIsAnError)
{
	DLogThinker *broken = Make(40, "broken");
	// No tic has run, so the thinker is still in the fresh list while its flag claims otherwise,
	// which is the contradiction the tic must report.
	broken->ObjectFlags &= ~OF_FreshThinker;
	try
	{
		DThinker::TickAllThinkers();
		ADD_FAILURE() << "no error raised";
	}
	catch (const CRecoverableError &error)
	{
		EXPECT_STREQ(error.GetMessage(), "There is a thinker in the fresh list that has already ticked.\n");
	}
}
}  // namespace
