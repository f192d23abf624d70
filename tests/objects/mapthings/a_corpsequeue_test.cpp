// The corpse queue: pushing out the oldest corpse, trimming when the size
// drops, turning queuing off, taking a corpse out again, a corpse destroyed
// by other means, a count read back wrong from a savegame, and the level's
// teardown with corpses still queued.
#include "objects/mapthings/a_corpsequeue.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/c_cvars.h"
#include "core/dobject.h"
#include "core/dthinker.h"
#include "objects/a_commonactions.h"
#include "tests/core/archive_support.h"
#include "tests/objects/mapthings/commonactions_support.h"

namespace
{
// Gathers the queue in the walker's order, which the tests read as oldest first: index 0 is the
// entry whose Count stands for the whole queue. The pointers are a snapshot, so fetch them again
// after a call that may add or drop entries.
std::vector<DCorpsePointer *> Entries()
{
	std::vector<DCorpsePointer *> entries;
	FThinkerWalker walker(&DCorpsePointer::StaticClass, STAT_CORPSEPOINTER);
	while (DThinker *entry = walker.Next())
		entries.push_back(static_cast<DCorpsePointer *>(entry));
	return entries;
}

// Gives one element per entry, so a corpse queued twice appears twice and an entry whose corpse
// has gone appears as null.
std::vector<AActor *> QueuedCorpses()
{
	std::vector<AActor *> corpses;
	for (DCorpsePointer *entry : Entries())
		corpses.push_back(entry->Corpse);
	return corpses;
}

bool Pending(const AActor *actor)
{
	return (actor->ObjectFlags & OF_PendingDestroy) != 0;
}

class FQueueLevel : public FCommonLevel
{
public:
	FQueueLevel()
	{
		// The tests assign sv_corpsequeuesize and expect the queue to be trimmed at once, with no
		// further queue call, so the cvar's callback has to be live.
		if (!C_AreCVarCallbacksEnabled())
			C_EnableCVarCallbacks();
		// The cvar outlives a level, and a case may have left it at 0 or 10; each level starts
		// again from 64.
		sv_corpsequeuesize = 64;
	}

	std::vector<AActor *> Queue(int count)
	{
		std::vector<AActor *> corpses;
		for (int i = 0; i < count; ++i)
		{
			// Lays the corpses out in rows of 100, 8 apart: i = 99 goes to (892, 100) and i = 100
			// starts the next row at (100, 108).
			corpses.push_back(Monster(100 + 8 * (i % 100), 100 + 8 * (i / 100)));
			A_QueueCorpse(corpses.back());
		}
		return corpses;
	}
};

TEST(CorpseQueue, TheQueueKeepsTheNewestCorpsesUpToItsSize)
{
	struct FCase
	{
		const char *What;
		int32_t SizeBefore;
		int Queued;
		int32_t SizeAfter;  // set after queuing; 64 leaves it
		int ExpectRemoved;  // the oldest this many go
		int ExpectEntries;
	} cases[] = {
		{"a third corpse pushes out the first", 2, 3, 64, 1, 2},
		{"64 to 10 with 30 queued removes 20", 64, 30, 10, 20, 10},
		{"a size of 0 queues nothing", 0, 3, 64, 0, 0},
		{"setting 0 removes nothing", 64, 5, 0, 0, 5},
		{"a negative size is 0", -3, 2, 64, 0, 0},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.What);
		FQueueLevel level;
		sv_corpsequeuesize = c.SizeBefore;
		const std::vector<AActor *> corpses = level.Queue(c.Queued);
		sv_corpsequeuesize = c.SizeAfter;
		// With 30 queued and 20 to remove, corpse 19 must be pending and corpse 20 must not.
		for (int i = 0; i < c.Queued; ++i)
			EXPECT_EQ(Pending(corpses[size_t(i)]), i < c.ExpectRemoved) << "corpse " << i;
		const std::vector<DCorpsePointer *> entries = Entries();
		ASSERT_EQ(entries.size(), size_t(c.ExpectEntries));
		// A size of 0 or less leaves no first entry to read a count from.
		if (entries.empty())
			continue;
		EXPECT_EQ(entries[0]->Count, uint32_t(c.ExpectEntries));
		EXPECT_EQ(QueuedCorpses().back(), corpses.back());
		// The survivors are the tail of what was queued: 30 queued with 10 left puts corpses[20]
		// at the front.
		EXPECT_EQ(QueuedCorpses().front(), corpses[size_t(c.Queued - c.ExpectEntries)]);
	}
}

TEST(CorpseQueue, DequeuingTakesTheEntryOutAndLeavesTheActor)
{
	FQueueLevel level;
	const std::vector<AActor *> corpses = level.Queue(3);
	// This one was never queued, so taking it out must change neither the order nor the count.
	AActor *stranger = level.Monster();
	A_DeQueueCorpse(stranger);
	EXPECT_EQ(QueuedCorpses(), corpses);
	EXPECT_EQ(Entries()[0]->Count, 3u);

	// The first entry hands the count on.
	A_DeQueueCorpse(corpses[0]);
	EXPECT_EQ(QueuedCorpses(), (std::vector<AActor *>{corpses[1], corpses[2]}));
	EXPECT_EQ(Entries()[0]->Count, 2u);
	// Taking out the last entry leaves the first in place, and its count must still drop from 2 to
	// 1.
	A_DeQueueCorpse(corpses[2]);
	EXPECT_EQ(QueuedCorpses(), (std::vector<AActor *>{corpses[1]}));
	EXPECT_EQ(Entries()[0]->Count, 1u);
	for (AActor *corpse : corpses)
		EXPECT_FALSE(Pending(corpse));
}

TEST(CorpseQueue, ACorpseDestroyedElsewhereLeavesAnEntryThatStillCounts)
{
	FQueueLevel level;
	sv_corpsequeuesize = 2;
	const std::vector<AActor *> corpses = level.Queue(2);
	corpses[0]->Destroy();
	DObject::DestroyPendingObjects();
	EXPECT_EQ(QueuedCorpses(), (std::vector<AActor *>{nullptr, corpses[1]}));
	EXPECT_EQ(Entries()[0]->Count, 2u);

	// The null entry still fills one of the two places, so the third corpse pushes that entry out
	// and not corpses[1].
	AActor *third = level.Queue(1)[0];
	EXPECT_EQ(QueuedCorpses(), (std::vector<AActor *>{corpses[1], third}));
	EXPECT_FALSE(Pending(corpses[1]));
}

TEST(CorpseQueue, AnEntryArchivesItsCorpseThenItsCount)
{
	FQueueLevel level;
	level.Queue(1);
	DCorpsePointer *entry = Entries()[0];
	AActor *corpse = entry->Corpse;
	// With no corpse set, the archive holds just a null reference ahead of the count.
	entry->Corpse = nullptr;
	// Four different bytes show the order in which they are written.
	entry->Count = 0x01020304;
	FArchiveWriter out;
	entry->Serialize(*out);
	const FBytes bytes = out.Bytes();
	ASSERT_GE(bytes.size(), 5u);
	// A null reference, then the count big-endian.
	EXPECT_EQ(FBytes(bytes.end() - 4, bytes.end()), (FBytes{1, 2, 3, 4}));
	entry->Corpse = corpse;
	entry->Count = 1;
}

// Reads the first entry back from an archive that holds the count.
void LoadFirstEntryCount(uint32_t count)
{
	DCorpsePointer *first = Entries()[0];
	AActor *corpse = first->Corpse;
	first->Corpse = nullptr;
	const uint32_t actual = first->Count;
	first->Count = count;
	FArchiveWriter out;
	first->Serialize(*out);
	// Putting the real count back first proves that the wrong one comes from the archive: 4 is
	// written as 1000, set back to 4, then read as 1000.
	first->Count = actual;
	FArchiveReader in(out.Bytes());
	first->Serialize(*in);
	ASSERT_EQ(first->Count, count);
	first->Corpse = corpse;
}

TEST(CorpseQueue, ACountReadBackWrongIsReplacedByTheEntriesThere)
{
	struct FCase
	{
		const char *What;
		uint32_t Count;
	} cases[] = {{"too many", 1000}, {"none", 0}, {"the largest", 0xFFFFFFFF}};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.What);
		FQueueLevel level;
		const std::vector<AActor *> corpses = level.Queue(4);
		LoadFirstEntryCount(c.Count);
		// Trimming has to go by the four entries present, so exactly one corpse goes whether the
		// stored count says 1000 or 0.
		sv_corpsequeuesize = 3;
		EXPECT_EQ(QueuedCorpses(), (std::vector<AActor *>{corpses[1], corpses[2], corpses[3]}));
		EXPECT_TRUE(Pending(corpses[0]));
		EXPECT_EQ(Entries()[0]->Count, 3u);

		// The checks just above show the count corrected again, so it is spoiled anew before each
		// operation.
		LoadFirstEntryCount(c.Count);
		A_DeQueueCorpse(corpses[1]);
		EXPECT_EQ(Entries()[0]->Count, 2u);
		LoadFirstEntryCount(c.Count);
		A_DeQueueCorpse(corpses[3]);
		EXPECT_EQ(Entries()[0]->Count, 1u);
		LoadFirstEntryCount(c.Count);
		// Only corpses[2] is still queued here. With a size of 3, the third new corpse pushes it
		// out and leaves the three new ones.
		const std::vector<AActor *> more = level.Queue(3);
		EXPECT_EQ(QueuedCorpses(), (std::vector<AActor *>{more[0], more[1], more[2]}));
		EXPECT_EQ(Entries()[0]->Count, 3u);
	}
}

TEST(CorpseQueue, TheTeardownDestroysEveryCorpseOnceAndNoEntryDestroysOne)
{
	{
		FQueueLevel level;
		const std::vector<AActor *> corpses = level.Queue(6);
		// One corpse is on its way out, another queued twice.
		corpses[2]->Destroy();
		A_QueueCorpse(corpses[4]);
		// Six actors make seven entries: corpses[4] has two, and the entry of the destroyed
		// corpses[2] is still there.
		ASSERT_EQ(Entries().size(), 7u);
		EXPECT_EQ(ACommonMonster::Destroys, 1);
		DThinker::ClearAllThinkers();
		EXPECT_TRUE(Entries().empty());
		// One destroy came before the teardown, which may add only five more; a second destroy of
		// corpses[2] or corpses[4] would give 7.
		EXPECT_EQ(ACommonMonster::Destroys, 6);
	}
}
}  // namespace
