// Archiving all thinkers: the lists per stat written and read back in order,
// what survives a load with and without hub travel, and forged lists that
// must leave no thinker and no object behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dthinker.h"
#include "tests/core/archive_support.h"
#include "tests/core/error_support.h"

namespace
{
// Writes thinkers to an archive, reads them back and compares the lists as text. The test thinker
// carries a value to recognise it by, a reference to another thinker, and a count of living
// instances that shows whether a failed or replaced load left objects behind. Running puts
// thinkers into the main lists, Written and Read go through DThinker::ArchiveAllThinkers in each
// direction, and ListsText shows the result. The lists are global, so the fixture empties them
// before and after each test.
class DArcThinker : public DThinker
{
	DECLARE_OBJECT_CLASS(DArcThinker, DThinker)
public:
	DArcThinker() { ++Alive; }
	DArcThinker(int stat, int32_t value) : DThinker(stat), Value(value) { ++Alive; }
	~DArcThinker() override { --Alive; }

	void Serialize(FArchive &arc) override
	{
		Super::Serialize(arc);
		arc.SerializeInt32(Value).ArchiveObjectRef(Buddy);
	}

	int32_t Value = 0;
	DArcThinker *Buddy = nullptr;
	static int Alive;
};
DEFINE_OBJECT_CLASS(DArcThinker, Buddy)
int DArcThinker::Alive = 0;

// Every main list's values, stat by stat, as "stat:value value;".
std::string ListsText()
{
	std::string text;
	for (int stat = 0; stat <= MAX_STATNUM; ++stat)
	{
		FThinkerWalker walker(&DArcThinker::StaticClass, stat);
		std::string line;
		for (DThinker *t = walker.Next(); t != nullptr; t = walker.Next())
			line += " " + std::to_string(static_cast<DArcThinker *>(t)->Value);
		if (!line.empty())
			text += std::to_string(stat) + ":" + line + ";";
	}
	return text;
}

// Made in the stat and moved to its main list, as a thinker that has run.
DArcThinker *Running(int stat, int32_t value)
{
	DArcThinker *thinker = new DArcThinker(0, value);
	thinker->MoveToStatList(stat < STAT_FIRST_THINKING ? stat : 0);
	if (stat >= STAT_FIRST_THINKING)
	{
		// The flag has to go before the second move, or the thinker would still count as fresh and
		// be left out of the archive.
		thinker->ObjectFlags &= ~OF_FreshThinker;
		thinker->MoveToStatList(stat);
	}
	return thinker;
}

class ThinkerArchive : public ::testing::Test
{
protected:
	void SetUp() override
	{
		RegisterClassesOnce();
		DestroyEverything();
	}
	void TearDown() override
	{
		DestroyEverything();
		EXPECT_EQ(DArcThinker::Alive, 0);
	}
	static void DestroyEverything()
	{
		DThinker::ClearAllThinkers();
		FThinkerWalker walker(&DThinker::StaticClass, STAT_TRAVELLING);
		for (DThinker *t = walker.Next(); t != nullptr; t = walker.Next())
			t->Destroy();
		// Alive falls only when a destructor runs, so the destroyed objects must be deleted before
		// TearDown checks the count.
		DObject::DestroyPendingObjects();
	}

	FBytes Written()
	{
		FArchiveWriter writer;
		DThinker::ArchiveAllThinkers(*writer, false);
		return writer.Bytes();
	}

	std::string Read(const FBytes &bytes, bool hubTravel)
	{
		// The text of the raised error comes back, or "(nothing raised)" when the load succeeds.
		return RaisedMessage([&] {
			FArchiveReader reader(bytes);
			DThinker::ArchiveAllThinkers(*reader, hubTravel);
		});
	}
};

TEST_F(ThinkerArchive, MainListsComeBackInOrderAndFreshListsAreNotWritten)
{
	DArcThinker *a = Running(40, 1);
	Running(40, 2);
	DArcThinker *c = Running(0, 3);
	Running(127, 4);
	a->Buddy = c;
	new DArcThinker(50, 99);  // fresh: not archived
	const FBytes bytes = Written();
	ASSERT_GE(bytes.size(), 5u);
	EXPECT_EQ(FBytes(bytes.begin(), bytes.begin() + 5), (FBytes{0, 0, 0, 3, 0}));  // three stats, stat 0 first

	EXPECT_EQ(Read(bytes, false), "(nothing raised)");
	// Stats come back in ascending order although stat 40 was filled first, and within a stat the
	// order of creation holds.
	EXPECT_EQ(ListsText(), "0: 3;40: 1 2;127: 4;");
	DArcThinker *first = static_cast<DArcThinker *>(DThinker::FirstInStatList(40));
	// The reference crosses lists: a thinker of stat 40 must find the newly read one of stat 0.
	ASSERT_NE(first->Buddy, nullptr);
	EXPECT_EQ(first->Buddy->Value, 3);
	EXPECT_EQ(first->ObjectFlags & OF_FreshThinker, 0u);
	EXPECT_FALSE(DThinker::LoadingThinkers);
}

TEST_F(ThinkerArchive, OnlyFreshThinkersWriteACountOfZero)
{
	new DArcThinker(40, 1);
	new DArcThinker(2, 2);
	// The four bytes are the count of stats; with a count of zero nothing follows it.
	EXPECT_EQ(Written(), (FBytes{0, 0, 0, 0}));
}

TEST_F(ThinkerArchive, StatFourSurvivesAndStatThirtyThreeIsKeptOnlyWithHubTravel)
{
	Running(40, 1);
	const FBytes bytes = Written();
	for (bool hubTravel : {false, true})
	{
		DestroyEverything();
		DArcThinker *traveller = Running(STAT_TRAVELLING, 10);
		DArcThinker *hubber = Running(STAT_HUB_TRAVELLERS, 33);
		Running(40, 20);
		EXPECT_EQ(Read(bytes, hubTravel), "(nothing raised)");
		EXPECT_EQ(ListsText(), "4: 10;40: 1;") << hubTravel;
		EXPECT_EQ(DThinker::FirstInStatList(STAT_TRAVELLING), traveller);
		// With hub travel the traveller, the unlinked hubber and the thinker read from the archive
		// are alive. Without it the hubber has been deleted, which leaves two.
		EXPECT_EQ(DArcThinker::Alive, hubTravel ? 3 : 2);
		if (hubTravel)
		{
			EXPECT_EQ(hubber->NextNode, nullptr);  // alive but unlinked
			// No list holds it any more, so DestroyEverything could not find it and the count in
			// TearDown would stay at 1.
			hubber->Destroy();
		}
	}
}

TEST_F(ThinkerArchive, ForgedListsAreRefusedAndLeaveNothingOfTheArchiveBehind)
{
	Running(40, 1);
	Running(40, 2);
	const FBytes good = Written();
	// The second thinker of stat 40 replaced by the first one again.
	const FBytes header = {0, 0, 0, 1, 40};
	FBytes twice(good.begin(), good.end() - 1);
	while (twice.back() != 1)  // cut back to the second record's code
		twice.pop_back();
	twice.pop_back();
	twice.insert(twice.end(), {3, 0, 4});
	FBytes badStat = good;
	// Byte 4 follows the four-byte count and is the number of the first stat.
	badStat[4] = 200;
	FBytes cut(good.begin(), good.end() - 3);

	const struct
	{
		const char *Label;
		FBytes Bytes;
		const char *Message;
	} cases[] = {
		{"stat above 127", badStat, "Thinker list 200 in archive is out of range\n"},
		{"listed twice", twice, "Thinker listed twice in archive\n"},
		{"cut short", cut, "Attempt to read past end of cfile"},
		{"marker", Concat({header, {44}}), "Thinker list 40 in archive holds a marker\n"},
		{"huge count", {0x7F, 0xFF, 0xFF, 0xFF}, "Attempt to read past end of cfile"},
	};
	// The huge count has no lists behind it, so the load must fail on the missing data and not act
	// on the number.
	for (const auto &c : cases)
	{
		DestroyEverything();
		// This thinker was there before the load and must outlive the failure, while whatever had
		// been read by then must go. That is why one instance is expected at the end.
		DArcThinker *traveller = Running(STAT_TRAVELLING, 10);
		EXPECT_EQ(Read(c.Bytes, false), c.Message) << c.Label;
		EXPECT_FALSE(DThinker::LoadingThinkers) << c.Label;
		EXPECT_EQ(ListsText(), "4: 10;") << c.Label;
		EXPECT_EQ(DThinker::FirstInStatList(STAT_TRAVELLING), traveller);
		EXPECT_EQ(DArcThinker::Alive, 1) << c.Label;
	}
}

TEST_F(ThinkerArchive, ThinkersReadIntoStatFourGoWithAFailedRead)
{
	Running(STAT_TRAVELLING, 5);
	FBytes bytes = Written();
	DestroyEverything();
	// The count was 1 and becomes 0x10000001, so the one real list is read into stat 4 before the
	// data runs out. Stat 4 survives a load, yet thinkers that came from the failed archive must
	// not.
	bytes[0] = 0x10;  // more stats than the archive holds
	EXPECT_EQ(Read(bytes, false), "Attempt to read past end of cfile");
	EXPECT_EQ(ListsText(), "");
	EXPECT_EQ(DArcThinker::Alive, 0);
}
}  // namespace
