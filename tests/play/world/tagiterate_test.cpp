// The walks over the sectors of a tag and the lines of an id: the hashed
// walks find what a plain scan finds, in the same order, across tags that
// share a bucket, tag 0 and the negative tag; a start outside the arrays
// ends the walk.
#include "play/world/p_tagiterate.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "maps/p_level.h"
#include "tests/support/levelfixture.h"

namespace
{
// Seven rooms in a row. With seven sectors, tags 3, 10 and -1 (0xFFFFFFFF
// % 7 = 3) share bucket 3, tag 7 shares bucket 0 with tag 0.
constexpr int16_t RowTags[] = {0, 3, -1, 10, 3, 0, 10};
constexpr int RowRooms = 7;

// The rooms' south walls carry line ids (classic lines take their tag as
// their id): ids 3, 3 + the line count and -1 land in one bucket.
FMapFixture TaggedRow(const std::vector<int16_t> &southIds)
{
	std::vector<FMapPolygon> rooms;
	for (int i = 0; i < RowRooms; ++i)
	{
		FMapPolygon room = TestRoom(int16_t(i * 64), 0, int16_t(i * 64 + 64), 64, 0);
		room.Sector.Tag = RowTags[i];
		// Corners run clockwise from the south-west one: the last edge is the
		// south wall.
		room.Edges.resize(room.Corners.size());
		room.Edges.back().Tag = southIds[size_t(i)];
		rooms.push_back(room);
	}
	return {"tagged row", rooms, MapFromPolygons(rooms, "WALL")};
}

template <class Next>
std::vector<int32_t> Walk(Next next, int32_t tag)
{
	std::vector<int32_t> found;
	for (int32_t i = next(tag, -1); i >= 0; i = next(tag, i))
	{
		found.push_back(i);
		if (found.size() > 64)
			break;  // a chain that loops
	}
	return found;
}

std::vector<int32_t> LinesWithId(int32_t id)
{
	std::vector<int32_t> found;
	for (int32_t i = 0; i < Level.Lines.Size(); ++i)
	{
		if (Level.Lines[size_t(i)].Id == id)
			found.push_back(i);
	}
	return found;
}
}  // namespace

TEST(TagIteration, HashedAndLinearWalksFindTheSameSectors)
{
	FLevelFixture level(TaggedRow({0, 0, 0, 0, 0, 0, 0}));
	ASSERT_EQ(Level.Sectors.Size(), RowRooms);
	struct FCase
	{
		int32_t Tag;
		std::vector<int32_t> Sectors;
	} cases[] = {
		{0, {0, 5}},   // tag 0 is a tag like any other
		{3, {1, 4}},   // shares its bucket with 10 and -1
		{10, {3, 6}},
		{-1, {2}},
		{7, {}},       // bucket 0, which holds only tag 0
		{17, {}},      // bucket 3, holding the others
		{65535, {}},   // not -1 read in 16 bits
		{INT_MIN, {}},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Tag);
		EXPECT_EQ(Walk(P_NextSectorWithTag, c.Tag), c.Sectors);
		EXPECT_EQ(Walk(P_NextSectorWithTagLinear, c.Tag), c.Sectors);
	}
}

TEST(TagIteration, LineIdsShareBucketsLikeTags)
{
	// 22 lines: seven rooms of three walls each and the west wall.
	const int16_t lines = 22;
	FLevelFixture level(TaggedRow({3, 0, int16_t(3 + lines), -1, 3, 0, 5}));
	ASSERT_EQ(Level.Lines.Size(), lines);
	// -1 goes to 0xFFFFFFFF % 22 = 3, with 3 and 25.
	ASSERT_EQ(uint32_t(-1) % uint32_t(lines), 3u);
	for (int32_t id : {3, 3 + lines, -1, 5, 0, 1, 47})
	{
		SCOPED_TRACE(id);
		EXPECT_EQ(Walk(P_NextLineWithId, id), LinesWithId(id));
	}
	EXPECT_EQ(Walk(P_NextLineWithId, 3).size(), 2u);
	EXPECT_EQ(Walk(P_NextLineWithId, -1).size(), 1u);
}

// Scripts hand in the start index: outside -1..count-1 nothing is found,
// and an empty level has nothing to walk.
TEST(TagIteration, StartsOutsideTheArraysFindNothing)
{
	{
		FLevelFixture level(TaggedRow({0, 0, 0, 0, 0, 0, 0}));
		const int32_t lines = Level.Lines.Size();
		for (int32_t start : {-2, INT_MIN, INT_MAX})
		{
			SCOPED_TRACE(start);
			EXPECT_EQ(P_NextSectorWithTag(0, start), -1);
			EXPECT_EQ(P_NextSectorWithTagLinear(0, start), -1);
			EXPECT_EQ(P_NextLineWithId(0, start), -1);
		}
		for (int32_t past : {0, 1})
		{
			EXPECT_EQ(P_NextSectorWithTag(0, RowRooms + past), -1);
			EXPECT_EQ(P_NextSectorWithTagLinear(0, RowRooms + past), -1);
			EXPECT_EQ(P_NextLineWithId(0, lines + past), -1);
		}
		// The last index is a start like any other.
		EXPECT_EQ(P_NextSectorWithTag(10, RowRooms - 1), -1);
		EXPECT_EQ(P_NextSectorWithTag(10, 3), 6);
		EXPECT_EQ(P_NextLineWithId(0, lines - 1), -1);
	}
	FScopedState state;
	state.Hold(Level);
	EXPECT_EQ(P_NextSectorWithTag(0, -1), -1);
	EXPECT_EQ(P_NextSectorWithTagLinear(0, -1), -1);
	EXPECT_EQ(P_NextLineWithId(0, -1), -1);
}
