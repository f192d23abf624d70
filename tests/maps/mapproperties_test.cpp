// Properties every loaded map keeps, checked on each fixture: the point
// lookup agrees with the rooms the map was drawn from, every seg belongs to
// one subsector, subsectors are convex, every blockmap cell lists exactly the
// lines touching it, a lump holding the built blockmap reads back the same,
// and the built data are the same on every run and every machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "render/r_main.h"
#include "tests/maps/maps_support.h"
#include "tests/support/bytewriter.h"

namespace
{
// Each call builds fresh fixtures by value, so a test may change its copies without touching those
// of another test.
std::vector<FMapFixture> Fixtures()
{
	return {SquareRoomMap(), TwoRoomsWithDoorMap(), RingRoundPillarMap(), SharedSidesMap(), LargeGridMap(6)};
}

// Clips the segment, as a parameter t from 0 to 1, against the four sides in turn; it touches the
// box when some t is left. From (0,0) to (256,0) with a box of 128 to 256 by 0 to 128, the left
// side raises t0 to 0.5 and t1 stays 1, so it touches.
bool SegmentTouchesBox(double x1, double y1, double x2, double y2, double left, double bottom, double right, double top)
{
	double t0 = 0, t1 = 1;
	const double dx = x2 - x1, dy = y2 - y1;
	const double p[4] = {-dx, dx, -dy, dy};
	const double q[4] = {x1 - left, right - x1, y1 - bottom, top - y1};
	for (int i = 0; i < 4; ++i)
	{
		// The segment runs parallel to this side, so it sets no bound on t and must not be divided
		// by; it either lies wholly beyond the side or is not limited by it.
		if (p[i] == 0)
		{
			if (q[i] < 0)
				return false;
			continue;
		}
		const double t = q[i] / p[i];
		// A negative p means the segment comes in across this side, which raises the start; a
		// positive one means it goes out, which lowers the end.
		if (p[i] < 0)
			t0 = std::max(t0, t);
		else
			t1 = std::min(t1, t);
	}
	// Equality counts, so a segment that meets the box in a single corner point touches it.
	return t0 <= t1;
}

// CellStarts gives the index of the cell's list in LineLists. The first entry of a list is not a
// line and is skipped, and -1 ends the list, so an empty cell gives an empty vector.
std::vector<int32_t> CellLines(int32_t cell)
{
	std::vector<int32_t> lines;
	for (int32_t at = Level.Blockmap.CellStarts[cell] + 1; Level.Blockmap.LineLists[at] != -1; ++at)
		lines.push_back(Level.Blockmap.LineLists[at]);
	return lines;
}

// Expects the fixture's map to be loaded in Level already. A failed ASSERT leaves only this
// function, and the calling test goes on.
void CheckLevel(const FMapFixture &fixture)
{
	SCOPED_TRACE(fixture.Name);
	// The point lookup, on a grid that runs along every partition too.
	int checked = 0;
	for (int y = -8; y <= 840; y += 8)
	{
		for (int x = -8; x <= 840; x += 8)
		{
			// Negative covers outlines, the outside and the inside of pillars, where no room is
			// the one right answer.
			const int room = RoomAt(fixture.Rooms, x, y);
			if (room < 0)
				continue;
			const FSubsector *subsector = R_SubsectorAtPoint(x * FRACUNIT, y * FRACUNIT);
			ASSERT_NE(subsector, nullptr);
			// The pointer difference is the sector's index. RoomAt numbers the rooms that are not
			// pillars in fixture order, so the map's sectors must keep that order.
			EXPECT_EQ(subsector->Sector - Level.Sectors.data(), room) << x << ", " << y;
			++checked;
		}
	}
	// Without this the lookup check would pass even if every point had been skipped.
	EXPECT_GT(checked, 0);

	// Segs: each in exactly one subsector; each subsector convex.
	std::vector<int> owners(size_t(Level.Segs.Size()), 0);
	for (int32_t s = 0; s < Level.Subsectors.Size(); ++s)
	{
		const FSubsector &subsector = Level.Subsectors[s];
		for (int32_t i = 0; i < subsector.SegCount; ++i)
		{
			// Counts instead of marking, so that overlapping runs show as 2 and a seg left out as
			// 0 in the check further down.
			++owners[size_t(subsector.FirstSeg + i)];
			const FSeg &edge = Level.Segs[subsector.FirstSeg + i];
			for (int32_t j = 0; j < subsector.SegCount; ++j)
			{
				const FSeg &other = Level.Segs[subsector.FirstSeg + j];
				for (const FVertex *v : {other.StartVertex, other.EndVertex})
				{
					// Positive when v lies left of the edge. For an edge from (0,0) to (0,10) and
					// v at (5,0) it is 0 * 0 - 10 * 5 = -50, on the right, where the subsector
					// lies. Doubles hold products that would overflow fixed_t.
					const double cross =
						double(edge.EndVertex->X - edge.StartVertex->X) * double(v->Y - edge.StartVertex->Y) -
						double(edge.EndVertex->Y - edge.StartVertex->Y) * double(v->X - edge.StartVertex->X);
					EXPECT_LE(cross, 0.0) << "subsector " << s << " is not convex";
				}
			}
		}
	}
	for (int32_t i = 0; i < Level.Segs.Size(); ++i)
		EXPECT_EQ(owners[size_t(i)], 1) << "seg " << i;

	// The blockmap lists exactly the lines that touch each cell, in order.
	for (int32_t row = 0; row < Level.Blockmap.Rows; ++row)
	{
		for (int32_t column = 0; column < Level.Blockmap.Columns; ++column)
		{
			// Cells are 128 map units wide and the origin is fixed point: with an origin of -8,
			// column 2 starts at 248.
			const double left = double(Level.Blockmap.OriginX) / FRACUNIT + column * 128.0;
			const double bottom = double(Level.Blockmap.OriginY) / FRACUNIT + row * 128.0;
			std::vector<int32_t> expected;
			// Lines are tried in rising order, so comparing the vectors also catches a wrong order
			// or a line listed twice.
			for (int32_t l = 0; l < Level.Lines.Size(); ++l)
			{
				const FLine &line = Level.Lines[l];
				// The box includes its borders, so a line along the edge between two cells is
				// expected in both.
				if (SegmentTouchesBox(double(line.StartVertex->X) / FRACUNIT, double(line.StartVertex->Y) / FRACUNIT,
				                      double(line.EndVertex->X) / FRACUNIT, double(line.EndVertex->Y) / FRACUNIT, left,
				                      bottom, left + 128, bottom + 128))
					expected.push_back(l);
			}
			EXPECT_EQ(CellLines(column + row * Level.Blockmap.Columns), expected) << column << ", " << row;
			EXPECT_EQ(Level.Blockmap.ThingLinks[column + row * Level.Blockmap.Columns], nullptr);
		}
	}
}

// The level's blockmap as a BLOCKMAP lump.
std::string BlockmapAsLump()
{
	const int32_t cells = Level.Blockmap.Columns * Level.Blockmap.Rows;
	std::string header, lists;
	// The lump holds whole map units, so the origin survives the round trip only if it has no
	// fraction.
	AppendLE16(header, uint16_t(Level.Blockmap.OriginX >> FRACBITS));
	AppendLE16(header, uint16_t(Level.Blockmap.OriginY >> FRACBITS));
	AppendLE16(header, uint16_t(Level.Blockmap.Columns));
	AppendLE16(header, uint16_t(Level.Blockmap.Rows));
	// Offsets count 16-bit words from the start of the lump: four header words, then one per cell.
	// With 6 cells the first list starts at word 10.
	const size_t firstList = 4 + size_t(cells);
	for (int32_t cell = 0; cell < cells; ++cell)
	{
		// An empty cell still takes two words, so if the first of 6 cells is empty the offsets
		// begin 10, 12. The total must stay within 16 bits.
		AppendLE16(header, uint16_t(firstList + lists.size() / 2));
		// Stands for the leading entry that CellLines skips; without it the first line of each
		// cell would be lost on reading back.
		AppendLE16(lists, 0);
		for (int32_t line : CellLines(cell))
			AppendLE16(lists, uint16_t(line));
		AppendLE16(lists, 0xFFFF);
	}
	return header + lists;
}

TEST(MapsProperties, EveryFixtureKeepsThemInEitherFormat)
{
	FTempDir dir;
	for (const FMapFixture &fixture : Fixtures())
	{
		for (bool extended : {false, true})
		{
			// A copy for each round, so that the changed specials and the added blockmap do not
			// reach the next format.
			FClassicMap map = fixture.Map;
			map.Extended = extended;
			// Extended special 1 builds a polyobject; the door is door_raise there.
			for (FMapLinedef &line : map.Linedefs)
				line.Special = int16_t(extended && line.Special == 1 ? 12 : line.Special);
			LoadMapWad(dir, "MAP01", map);
			ASSERT_EQ(LoadLevel("MAP01"), "") << fixture.Name;
			CheckLevel(fixture);
			const std::vector<int32_t> cells(Level.Blockmap.CellStarts.data(), Level.Blockmap.CellStarts.data() + Level.Blockmap.Columns * Level.Blockmap.Rows);
			// The lists are copied out because the second load replaces the blockmap they come
			// from.
			std::vector<std::vector<int32_t>> built;
			for (int32_t cell = 0; cell < Level.Blockmap.Columns * Level.Blockmap.Rows; ++cell)
				built.push_back(CellLines(cell));
			const fixed_t originX = Level.Blockmap.OriginX, originY = Level.Blockmap.OriginY;

			// Must happen while the built level is still loaded, since the lump is made from
			// Level.
			map.Blockmap = BlockmapAsLump();
			P_FreeMapGeometry();
			LoadMapWad(dir, "MAP01", map);
			FMapLoadResult result;
			ASSERT_EQ(LoadLevel("MAP01", &result), "");
			// Shows that the lump was really used; a blockmap built again would match the first
			// one and prove nothing about reading.
			EXPECT_FALSE(result.BlockmapBuilt) << fixture.Name;
			EXPECT_EQ(Level.Blockmap.OriginX, originX);
			EXPECT_EQ(Level.Blockmap.OriginY, originY);
			// Fatal on a mismatch, because the loop below indexes the saved lists by the new cell
			// count.
			ASSERT_EQ(size_t(Level.Blockmap.Columns * Level.Blockmap.Rows), built.size());
			for (int32_t cell = 0; cell < Level.Blockmap.Columns * Level.Blockmap.Rows; ++cell)
				EXPECT_EQ(CellLines(cell), built[size_t(cell)]) << fixture.Name << " cell " << cell;
			P_FreeMapGeometry();
		}
	}
}

// FNV-1a over the built segs, subsectors, nodes and blockmap.
uint64_t BuiltDataHash()
{
	uint64_t hash = 0xcbf29ce484222325ull;
	// Takes the eight bytes by shifting, lowest first, so the machine's own byte order has no
	// effect on the hash.
	auto add = [&hash](int64_t value) {
		for (int i = 0; i < 8; ++i)
		{
			hash ^= uint8_t(uint64_t(value) >> (i * 8));
			hash *= 0x100000001b3ull;
		}
	};
	for (int32_t i = 0; i < Level.Vertices.Size(); ++i)
	{
		add(Level.Vertices[i].X);
		add(Level.Vertices[i].Y);
	}
	for (int32_t i = 0; i < Level.Segs.Size(); ++i)
	{
		const FSeg &seg = Level.Segs[i];
		// Pointers go in as indices, because addresses may differ from run to run.
		add(seg.StartVertex - Level.Vertices.data());
		add(seg.EndVertex - Level.Vertices.data());
		add(seg.Linedef - Level.Lines.data());
		add(seg.Angle);
		add(seg.Offset);
	}
	for (int32_t i = 0; i < Level.Subsectors.Size(); ++i)
	{
		add(Level.Subsectors[i].FirstSeg);
		add(Level.Subsectors[i].SegCount);
	}
	for (int32_t i = 0; i < Level.Nodes.Size(); ++i)
	{
		const FNode &node = Level.Nodes[i];
		for (fixed_t value : {node.X, node.Y, node.Dx, node.Dy})
			add(value);
		for (const auto &box : node.Bbox)
			for (fixed_t edge : box)
				add(edge);
		add(node.Children[0]);
		add(node.Children[1]);
	}
	add(Level.Blockmap.OriginX);
	add(Level.Blockmap.OriginY);
	for (int32_t cell = 0; cell < Level.Blockmap.Columns * Level.Blockmap.Rows; ++cell)
		for (int32_t line : CellLines(cell))
			add(line);
	return hash;
}

// Loads the same map twice in one process and compares the hashes, then compares the first with a
// fixed value. The fixed value depends on the fixture and on the order in which BuiltDataHash adds
// its fields.
TEST(MapsProperties, BuiltDataAreTheSameOnEveryRunAndMachine)
{
	FTempDir dir;
	LoadMapWad(dir, "MAP01", TwoRoomsWithDoorMap().Map);
	ASSERT_EQ(LoadLevel("MAP01"), "");
	const uint64_t first = BuiltDataHash();
	ASSERT_EQ(LoadLevel("MAP01"), "");
	EXPECT_EQ(BuiltDataHash(), first);
	// A machine or compiler that builds another tree fails here.
	EXPECT_EQ(first, 0x082468c07c3b8111ull) << std::hex << first;
	P_FreeMapGeometry();
}
}  // namespace
