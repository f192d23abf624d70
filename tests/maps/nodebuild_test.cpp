// The node builder on small maps: the tree finds the right sector for every
// point, subsectors are convex and face one sector, the segs cover every line
// side exactly once, polyobject lines stay whole and are never partitions,
// and a map always gives the same tree on every machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "maps/p_nodebuild.h"
#include "tests/support/nodefixtures.h"

namespace {

// Uses EXPECT because a fatal ASSERT cannot stand in a function that returns a value. After a
// failed build the output is still returned, and the caller goes on with whatever it holds.
FNodeBuildOutput BuildFixture(const FNodeFixture &fixture)
{
	FNodeBuildOutput output;
	char error[128] = "";
	EXPECT_TRUE(P_BuildNodes(fixture.Input, output, error, sizeof error)) << fixture.Name << ": " << error;
	return output;
}

// The tree, seg, subsector and repeat tests all loop over this list, so a fixture added here must
// satisfy each of them.
std::vector<FNodeFixture> AllFixtures()
{
	return {SquareRoomFixture(), TwoRoomsWithDoorFixture(), RingRoundPillarFixture(), PolyobjectFixture(),
			LargeGridFixture(12)};
}

// Walks down from the root, which is the last node, until a child carries the NF_Subsector bit;
// the other bits are then the subsector's index. The walk ends because children have lower numbers
// than their parent, which other tests check.
int32_t SubsectorAt(const FNodeBuildOutput &output, fixed_t x, fixed_t y)
{
	// A map that needs no partition has one subsector and no root; without this the size minus one
	// would wrap round.
	if (output.Nodes.empty())
		return 0;
	uint32_t child = uint32_t(output.Nodes.size() - 1);
	for (;;)
	{
		const FNodeBuildNode &node = output.Nodes[child];
		// The side test gives 0 for right of the partition or on it and 1 for left, which is also
		// the index of the child.
		child = node.Child[P_PointOnPartitionSide(x, y, node.X, node.Y, node.DX, node.DY)];
		if (child & NF_Subsector)
			return int32_t(child & ~NF_Subsector);
	}
}

// Side 0 is the front of the line and any other side the back. The result is -1 if the line has no
// sector there.
int32_t SectorOfSeg(const FNodeFixture &fixture, const FNodeBuildSeg &seg)
{
	const FNodeBuildLine &line = fixture.Input.Lines[size_t(seg.Line)];
	return seg.Side == 0 ? line.FrontSector : line.BackSector;
}

// Whole-number square root by halving an interval, rounded down: (3, 4) gives 5 and (1, 1) gives
// 1. It uses no floating point, so it is the same everywhere. The length must be below 2^31 and
// the sum of squares must fit in 64 bits.
int64_t ApproximateLength(int64_t dx, int64_t dy)
{
	int64_t low = 0, high = int64_t(1) << 31;
	while (low + 1 < high)
	{
		// Keeps low squared at or below the sum and high squared above it, by moving whichever
		// bound the middle belongs to.
		int64_t middle = (low + high) / 2;
		(middle * middle > dx * dx + dy * dy ? high : low) = middle;
	}
	return low;
}

// Points of the half-unit grid on and beyond each partition line: the walk's
// side test on the line itself must still lead into the right sector.
std::vector<std::pair<fixed_t, fixed_t>> ProbePoints(const FNodeFixture &fixture, const FNodeBuildOutput &output)
{
	// The bounds start inside out, so the first vertex sets all four.
	fixed_t left = INT32_MAX, bottom = INT32_MAX, right = INT32_MIN, top = INT32_MIN;
	for (const FNodeBuildVertex &v : fixture.Input.Vertices)
	{
		left = std::min(left, v.X);
		right = std::max(right, v.X);
		bottom = std::min(bottom, v.Y);
		top = std::max(top, v.Y);
	}
	std::vector<std::pair<fixed_t, fixed_t>> points;
	constexpr fixed_t step = 8 * FRACUNIT;
	// The grid goes one step past the map on each side; callers drop the points that lie in no
	// sector.
	for (fixed_t y = bottom - step; y <= top + step; y += step)
	{
		for (fixed_t x = left - step; x <= right + step; x += step)
			points.push_back({x, y});
	}
	for (const FNodeBuildNode &node : output.Nodes)
	{
		// Half steps are taken only if both deltas are whole units, when halving is exact: 3 units
		// become 1.5, or 98304. Halving an odd fixed-point value would round and could push the
		// point off the partition line.
		bool halves = node.DX % FRACUNIT == 0 && node.DY % FRACUNIT == 0;
		int64_t dx = halves ? node.DX / 2 : node.DX, dy = halves ? node.DY / 2 : node.DY;
		// Runs on past both ends of the partition, since a node divides the plane along the whole
		// line: with half steps, from 4 lengths before its start to 5 after.
		for (int k = -8; k <= 10; ++k)
			points.push_back({fixed_t(node.X + k * dx), fixed_t(node.Y + k * dy)});
	}
	return points;
}

// Compares the tree walk with a search that does not use the tree, at points on and around the
// partitions.
TEST(MapsNodeBuild, TreeFindsTheSectorOfEveryPoint)
{
	for (const FNodeFixture &fixture : AllFixtures())
	{
		SCOPED_TRACE(fixture.Name);
		FNodeBuildOutput output = BuildFixture(fixture);
		int checked = 0;
		std::string mismatches;
		for (auto [x, y] : ProbePoints(fixture, output))
		{
			FSectorProbe probe = BruteForceSectorAt(fixture, x, y);
			// Skips points for which the search gives no single sector: no valid answer, on a
			// line, or outside the map.
			if (!probe.Valid || probe.OnLine || probe.Sector < 0)
				continue;
			++checked;
			const FNodeBuildSubsector &subsector = output.Subsectors[size_t(SubsectorAt(output, x, y))];
			// The first seg can speak for the whole subsector, because its fixed segs face one
			// sector and come before those of polyobjects, as a later test checks.
			int32_t found = SectorOfSeg(fixture, output.Segs[size_t(subsector.FirstSeg)]);
			// Stops adding text after about 400 characters to keep the message readable; one
			// mismatch is enough to fail.
			if (found != probe.Sector && mismatches.size() < 400)
				mismatches += "(" + std::to_string(x / 65536.0) + ", " + std::to_string(y / 65536.0) + ") in " +
							  std::to_string(probe.Sector) + " found " + std::to_string(found) + "\n";
		}
		EXPECT_GT(checked, 0);
		EXPECT_EQ(mismatches, "");
	}
}

// Little-endian fields of the generated data file; 0 past the end (the test
// then fails on the counts it checks).
uint32_t FieldAt(const std::string &bytes, size_t at, size_t size)
{
	// The bytes 34 12 give 0x1234. Each goes through uint8_t, since a char of 0x80 or more could
	// otherwise extend its sign over the higher bytes.
	uint32_t value = 0;
	for (size_t i = 0; i < size && at + size <= bytes.size(); ++i)
		value |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
	return value;
}

// The generated data's benchmark map without its nodes (MAP32), read from the
// classic lumps: about 9,000 lines and 1,600 sectors.
FNodeFixture BenchmarkMapFixture()
{
	FNodeFixture fixture;
	fixture.Name = "benchmark map";
	// If the file cannot be opened the string is empty, no lumps are found, and the lump lookups
	// below report the failure.
	std::ifstream file(QUORL_GAMEDATA_PATH, std::ios::binary);
	const std::string wad((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	// A WAD header holds a four-byte identifier, then the number of lumps, then the offset of the
	// directory.
	const uint32_t count = FieldAt(wad, 4, 4), directory = FieldAt(wad, 8, 4);
	std::vector<std::pair<std::string, std::string>> lumps;
	// Also bounded by the file's size, so a directory cut short ends the loop early.
	for (uint32_t i = 0; i < count && size_t(directory) + (i + 1) * 16 <= wad.size(); ++i)
	{
		// A directory entry has 16 bytes: offset, size and a name of eight characters.
		const size_t entry = directory + i * 16;
		const uint32_t offset = FieldAt(wad, entry, 4), size = FieldAt(wad, entry + 4, 4);
		std::string name = wad.substr(entry + 8, 8);
		// Short names are padded with zeros, which would make the comparison with "MAP32" fail; a
		// full eight-character name has no zero and stays as it is.
		name.resize(strnlen(name.c_str(), 8));
		// substr throws if the start is past the end, hence the check; a size that is too large is
		// merely cut at the end of the file.
		lumps.push_back({name, offset <= wad.size() ? wad.substr(offset, size) : std::string()});
	}
	size_t marker = 0;
	while (marker < lumps.size() && lumps[marker].first != "MAP32")
		++marker;
	// Searches only the 11 lumps after the marker, because every map uses the same lump names and
	// a search of the whole file could find those of another map. A missing lump fails the test
	// and reads as empty.
	auto lump = [&](const char *name) -> std::string {
		for (size_t i = marker + 1; i < lumps.size() && i < marker + 12; ++i)
			if (lumps[i].first == name)
				return lumps[i].second;
		ADD_FAILURE() << "no " << name << " after MAP32 in " << QUORL_GAMEDATA_PATH;
		return {};
	};
	const std::string vertexes = lump("VERTEXES"), linedefs = lump("LINEDEFS"), sidedefs = lump("SIDEDEFS");
	// Coordinates are signed 16-bit numbers: without the int16_t cast 0xFFC0 would become 65472
	// instead of -64.
	for (size_t at = 0; at + 4 <= vertexes.size(); at += 4)
		fixture.Input.Vertices.push_back({fixed_t(int16_t(FieldAt(vertexes, at, 2))) * FRACUNIT,
			fixed_t(int16_t(FieldAt(vertexes, at + 2, 2))) * FRACUNIT});
	// A linedef writes 0xFFFF for a side it lacks. That and a number past the last whole 30-byte
	// sidedef give -1, the mark for no sector; otherwise the sector number is the sidedef's last
	// two bytes.
	auto sectorOf = [&](uint32_t side) {
		return side == 0xFFFF || size_t(side) * 30 + 30 > sidedefs.size() ? -1
			: int32_t(FieldAt(sidedefs, size_t(side) * 30 + 28, 2));
	};
	// In a 14-byte linedef the vertices are at 0 and 2, the special at 6 and the two sides at 10
	// and 12.
	for (size_t at = 0; at + 14 <= linedefs.size(); at += 14)
		fixture.Input.Lines.push_back({int32_t(FieldAt(linedefs, at, 2)), int32_t(FieldAt(linedefs, at + 2, 2)),
			sectorOf(FieldAt(linedefs, at + 10, 2)), sectorOf(FieldAt(linedefs, at + 12, 2)),
			int32_t(int16_t(FieldAt(linedefs, at + 6, 2)))});
	// One zero per line, so that tests can index PolyLines by line number; this map is treated as
	// having no polyobjects.
	fixture.PolyLines.assign(fixture.Input.Lines.size(), 0);
	return fixture;
}

TEST(MapsNodeBuild, BenchmarkMapTreeHoldsEveryPointAndEverySeg)
{
	const FNodeFixture fixture = BenchmarkMapFixture();
	// Fatal, so that a missing or wrong data file stops here instead of going on to the slow point
	// search.
	ASSERT_GT(fixture.Input.Lines.size(), 8000u);
	const FNodeBuildOutput output = BuildFixture(fixture);

	// Every line side in the segs, whole: the map's lines never cross.
	std::vector<int> pieces(fixture.Input.Lines.size() * 2, 0);
	for (const FNodeBuildSeg &seg : output.Segs)
		++pieces[size_t(seg.Line) * 2 + size_t(seg.Side)];
	int lost = 0;
	for (size_t i = 0; i < fixture.Input.Lines.size(); ++i)
		for (int side = 0; side < 2; ++side)
		{
			const int32_t sector = side == 0 ? fixture.Input.Lines[i].FrontSector : fixture.Input.Lines[i].BackSector;
			// Adds one if a side with a sector has no seg, and also if a side without a sector has
			// one.
			lost += (sector >= 0) != (pieces[i * 2 + size_t(side)] > 0);
		}
	EXPECT_EQ(lost, 0);

	// Subsectors hold consecutive runs of segs and are each reached once.
	int32_t next = 0;
	for (const FNodeBuildSubsector &subsector : output.Subsectors)
	{
		// next is where the previous run ended, so a gap, an overlap or a change of order shows
		// here.
		EXPECT_EQ(subsector.FirstSeg, next);
		EXPECT_GT(subsector.SegCount, 0);
		next += subsector.SegCount;
	}
	EXPECT_EQ(size_t(next), output.Segs.size());
	std::vector<int> reached(output.Subsectors.size(), 0);
	// Each child node must have a lower number than its parent, which rules out loops and lets
	// SubsectorAt start at the last node.
	for (size_t n = 0; n < output.Nodes.size(); ++n)
		for (uint32_t child : output.Nodes[n].Child)
		{
			if (child & NF_Subsector)
				++reached[child & ~NF_Subsector];
			else
				EXPECT_LT(child, n);
		}
	// Equal only if each counter is exactly 1; a subsector reached twice or not at all lowers the
	// count.
	EXPECT_EQ(std::count(reached.begin(), reached.end(), 1), std::ptrdiff_t(reached.size()));

	// Points spread over the map, off its 64-unit grid, find their sector.
	int checked = 0, wrong = 0;
	// Gives 64 rows of 84 points, 5376 in all, of which more than 4000 must lie in a sector for
	// the result to count.
	for (int y = -3100; y < 3100; y += 97)
		for (int x = -3700; x < 3700; x += 89)
		{
			const FSectorProbe probe = BruteForceSectorAt(fixture, int64_t(x) * FRACUNIT, int64_t(y) * FRACUNIT);
			if (!probe.Valid || probe.OnLine || probe.Sector < 0)
				continue;
			++checked;
			const FNodeBuildSubsector &subsector = output.Subsectors[size_t(SubsectorAt(output, x * FRACUNIT, y * FRACUNIT))];
			wrong += SectorOfSeg(fixture, output.Segs[size_t(subsector.FirstSeg)]) != probe.Sector;
		}
	EXPECT_GT(checked, 4000);
	EXPECT_EQ(wrong, 0);
}

TEST(MapsNodeBuild, SegsCoverEachLineSideOnceAndPolyobjectLinesStayWhole)
{
	for (const FNodeFixture &fixture : AllFixtures())
	{
		SCOPED_TRACE(fixture.Name);
		FNodeBuildOutput output = BuildFixture(fixture);

		// Subsectors hold consecutive runs that use every seg exactly once.
		int32_t next = 0;
		for (const FNodeBuildSubsector &subsector : output.Subsectors)
		{
			// Each run must start where the one before ended; with the total checked below, no seg
			// is shared or left out.
			EXPECT_EQ(subsector.FirstSeg, next);
			EXPECT_GT(subsector.SegCount, 0);
			next += subsector.SegCount;
		}
		EXPECT_EQ(size_t(next), output.Segs.size());

		const std::vector<FNodeBuildLine> &lines = fixture.Input.Lines;
		for (size_t i = 0; i < lines.size(); ++i)
		{
			for (int side = 0; side < 2; ++side)
			{
				if ((side == 0 ? lines[i].FrontSector : lines[i].BackSector) < 0)
					continue;
				SCOPED_TRACE("line " + std::to_string(i) + " side " + std::to_string(side));
				std::vector<FNodeBuildSeg> pieces;
				for (const FNodeBuildSeg &seg : output.Segs)
				{
					if (seg.Line == int32_t(i) && seg.Side == side)
						pieces.push_back(seg);
				}
				// Fatal, because the checks below read the first and last piece.
				ASSERT_FALSE(pieces.empty());
				// Segs keep their sector on the right, so those of the back side run from V2 to
				// V1.
				int32_t start = side == 0 ? lines[i].V1 : lines[i].V2, end = side == 0 ? lines[i].V2 : lines[i].V1;
				if (fixture.PolyLines[i])
				{
					// A polyobject moves as a whole, so its line must come out as one seg between
					// its own two vertices, even where a partition crosses it.
					ASSERT_EQ(pieces.size(), 1u);
					EXPECT_EQ(pieces[0].V1, start);
					EXPECT_EQ(pieces[0].V2, end);
					continue;
				}
				// Segs are stored by subsector, not along their line, so the pieces are put in
				// order by their distance from the side's start.
				std::sort(pieces.begin(), pieces.end(),
						  [](const FNodeBuildSeg &a, const FNodeBuildSeg &b) { return a.Offset < b.Offset; });
				// Each piece starts where the one before ended, the first at
				// the side's start, the last ends at its end; lengths allow
				// for split points rounded to 16.16.
				EXPECT_EQ(pieces.front().V1, start);
				EXPECT_EQ(pieces.back().V2, end);
				for (size_t p = 0; p + 1 < pieces.size(); ++p)
					EXPECT_EQ(pieces[p].V2, pieces[p + 1].V1);
				// Indexes the output with vertex numbers of the input, which works only while the
				// builder keeps the input vertices in their places and adds split points after
				// them.
				const FNodeBuildVertex &a = output.Vertices[size_t(start)], &b = output.Vertices[size_t(end)];
				for (const FNodeBuildSeg &piece : pieces)
				{
					const FNodeBuildVertex &v = output.Vertices[size_t(piece.V1)];
					int64_t along = ApproximateLength(int64_t(v.X) - a.X, int64_t(v.Y) - a.Y);
					// The tolerance is one fixed-point step, 1/65536 of a unit, since both lengths
					// may be rounded.
					EXPECT_NEAR(double(piece.Offset), double(along), 1.0);
					int64_t cross = (int64_t(b.X) - a.X) * (int64_t(v.Y) - a.Y) - (int64_t(b.Y) - a.Y) * (int64_t(v.X) - a.X);
					int64_t length = ApproximateLength(int64_t(b.X) - a.X, int64_t(b.Y) - a.Y);
					// The cross product divided by the line's length is the distance of the split
					// point from the line, which must be within one fixed-point step.
					EXPECT_LE(std::abs(double(cross) / double(length)), 1.0);
				}
			}
		}
	}
}

TEST(MapsNodeBuild, SubsectorsAreConvexAndFaceOneSectorWithPolyobjectsWhereTheyLie)
{
	for (const FNodeFixture &fixture : AllFixtures())
	{
		SCOPED_TRACE(fixture.Name);
		FNodeBuildOutput output = BuildFixture(fixture);
		for (size_t s = 0; s < output.Subsectors.size(); ++s)
		{
			const FNodeBuildSubsector &subsector = output.Subsectors[s];
			// The first seg sets the sector that every other fixed seg of the subsector must face.
			int32_t sector = SectorOfSeg(fixture, output.Segs[size_t(subsector.FirstSeg)]);
			bool polyobjectSeen = false;
			for (int32_t i = subsector.FirstSeg; i < subsector.FirstSeg + subsector.SegCount; ++i)
			{
				const FNodeBuildSeg &seg = output.Segs[size_t(i)];
				bool poly = fixture.PolyLines[size_t(seg.Line)] != 0;
				// Once a polyobject's seg has been seen, no fixed one may follow, so code that
				// takes FirstSeg gets a fixed seg whenever there is one.
				EXPECT_FALSE(polyobjectSeen && !poly) << "subsector " << s << ": fixed seg after a polyobject's";
				polyobjectSeen = polyobjectSeen || poly;
				const FNodeBuildVertex &a = output.Vertices[size_t(seg.V1)], &b = output.Vertices[size_t(seg.V2)];
				if (poly)
				{
					// A polyobject's seg goes where its middle is.
					fixed_t x = fixed_t((int64_t(a.X) + b.X) / 2), y = fixed_t((int64_t(a.Y) + b.Y) / 2);
					// The seg is not cut, so it may reach into neighbouring subsectors; its middle
					// decides which one holds it.
					EXPECT_EQ(size_t(SubsectorAt(output, x, y)), s) << "polyobject seg " << i;
					continue;
				}
				EXPECT_EQ(SectorOfSeg(fixture, seg), sector) << "subsector " << s;
				double length = double(ApproximateLength(int64_t(b.X) - a.X, int64_t(b.Y) - a.Y));
				for (int32_t j = subsector.FirstSeg; j < subsector.FirstSeg + subsector.SegCount; ++j)
				{
					const FNodeBuildSeg &other = output.Segs[size_t(j)];
					// The ends of an uncut polyobject line may lie beyond this subsector, so they
					// say nothing about its shape.
					if (fixture.PolyLines[size_t(other.Line)])
						continue;
					for (int32_t vertex : {other.V1, other.V2})
					{
						const FNodeBuildVertex &v = output.Vertices[size_t(vertex)];
						// Positive for a vertex left of the seg. Divided by the length it becomes
						// a distance in fixed-point steps, so the limit of 2 allows the same small
						// error for short and long segs.
						double cross = double(int64_t(b.X) - a.X) * double(int64_t(v.Y) - a.Y) -
									   double(int64_t(b.Y) - a.Y) * double(int64_t(v.X) - a.X);
						// Nothing on the left of a seg beyond rounding.
						EXPECT_LE(cross / length, 2.0) << "subsector " << s << " seg " << i << " vertex " << vertex;
					}
				}
			}
		}
	}
}

TEST(MapsNodeBuild, TreeReachesEverySubsectorOnceAndNeverCutsAlongAPolyobject)
{
	for (const FNodeFixture &fixture : AllFixtures())
	{
		SCOPED_TRACE(fixture.Name);
		FNodeBuildOutput output = BuildFixture(fixture);
		std::vector<int> reached(output.Subsectors.size(), 0);
		// Without nodes no child refers to the only subsector, so it is marked as reached by hand.
		if (output.Nodes.empty())
		{
			EXPECT_EQ(output.Subsectors.size(), 1u);
			reached[0] = 1;
		}
		for (size_t n = 0; n < output.Nodes.size(); ++n)
		{
			const FNodeBuildNode &node = output.Nodes[n];
			for (uint32_t child : node.Child)
			{
				if (child & NF_Subsector)
				{
					// Fatal, since the index is used to write to the counters on the next line.
					ASSERT_LT(child & ~NF_Subsector, output.Subsectors.size());
					++reached[child & ~NF_Subsector];
					continue;
				}
				EXPECT_LT(child, n);
			}
			for (size_t i = 0; i < fixture.Input.Lines.size(); ++i)
			{
				if (!fixture.PolyLines[i])
					continue;
				const FNodeBuildLine &line = fixture.Input.Lines[i];
				const FNodeBuildVertex &a = fixture.Input.Vertices[size_t(line.V1)];
				const FNodeBuildVertex &b = fixture.Input.Vertices[size_t(line.V2)];
				// Zero when the vertex lies exactly on the node's line, extended without end. The
				// products are taken in 64 bits because two fixed-point values overflow 32.
				int64_t crossA = int64_t(node.DX) * (int64_t(a.Y) - node.Y) - int64_t(node.DY) * (int64_t(a.X) - node.X);
				int64_t crossB = int64_t(node.DX) * (int64_t(b.Y) - node.Y) - int64_t(node.DY) * (int64_t(b.X) - node.X);
				// Only a partition holding both ends runs along the polyobject's line; one that
				// crosses it or touches a single end is allowed.
				EXPECT_FALSE(crossA == 0 && crossB == 0) << "node " << n << " runs along polyobject line " << i;
			}
		}
		for (size_t s = 0; s < reached.size(); ++s)
			EXPECT_EQ(reached[s], 1) << "subsector " << s;
	}
}

// FNV-1a over the low four bytes of each value, lowest first, so the machine's byte order does not
// matter. A change in the order of the fields changes the fixed numbers in the test below.
uint64_t HashOutput(const FNodeBuildOutput &output)
{
	uint64_t hash = 14695981039346656037u;
	auto add = [&hash](int64_t value) {
		for (int byte = 0; byte < 4; ++byte)
		{
			hash ^= uint64_t(value >> (8 * byte)) & 0xFF;
			hash *= 1099511628211u;
		}
	};
	for (const FNodeBuildVertex &v : output.Vertices)
	{
		add(v.X);
		add(v.Y);
	}
	for (const FNodeBuildSeg &seg : output.Segs)
	{
		for (int64_t value : {int64_t(seg.V1), int64_t(seg.V2), int64_t(seg.Line), int64_t(seg.Side),
							  int64_t(seg.Angle), int64_t(seg.Offset)})
			add(value);
	}
	for (const FNodeBuildSubsector &subsector : output.Subsectors)
	{
		add(subsector.FirstSeg);
		add(subsector.SegCount);
	}
	for (const FNodeBuildNode &node : output.Nodes)
	{
		for (int64_t value : {int64_t(node.X), int64_t(node.Y), int64_t(node.DX), int64_t(node.DY)})
			add(value);
		for (const auto &box : node.Box)
		{
			for (fixed_t edge : box)
				add(edge);
		}
		add(node.Child[0]);
		add(node.Child[1]);
	}
	return hash;
}

// Builds each fixture twice and compares the whole outputs, then compares two hashes with fixed
// values to catch differences between machines.
TEST(MapsNodeBuild, SameMapGivesTheSameTreeEverywhere)
{
	for (const FNodeFixture &fixture : AllFixtures())
	{
		SCOPED_TRACE(fixture.Name);
		EXPECT_TRUE(BuildFixture(fixture) == BuildFixture(fixture));
	}
	// Fixed here from one build: a machine or compiler that builds a
	// different tree from the same map fails.
	FNodeBuildOutput ring = BuildFixture(RingRoundPillarFixture());
	// Split points are worked out and rounded, where machines are most likely to differ, so the
	// hashed map must contain some.
	EXPECT_GT(ring.Vertices.size(), RingRoundPillarFixture().Input.Vertices.size()) << "the fixture should split segs";
	EXPECT_EQ(HashOutput(ring), 9387953454573545448u);
	// Large enough that only a sample of its lines is tried at the upper nodes.
	EXPECT_EQ(HashOutput(BuildFixture(LargeGridFixture(12))), 4545770344465321951u);
}

// The grid's vertices moved to pseudo-random places over a 32768-unit square,
// as a damaged vertex lump would put them: almost every line crosses hundreds
// of others.
FNodeFixture ScrambledVertices(FNodeFixture fixture)
{
	// The seed is fixed and unsigned arithmetic wraps by definition, so the vertices land in the
	// same places on each run.
	uint32_t seed = 12345;
	for (FNodeBuildVertex &vertex : fixture.Input.Vertices)
	{
		seed = seed * 1103515245u + 12345u;
		// Takes 15 bits, giving 0 to 32767 units, the largest whole number that still fits fixed_t
		// after the multiplication by FRACUNIT.
		vertex.X = fixed_t((seed >> 8) & 0x7FFF) * FRACUNIT;
		seed = seed * 1103515245u + 12345u;
		vertex.Y = fixed_t((seed >> 8) & 0x7FFF) * FRACUNIT;
	}
	return fixture;
}

TEST(MapsNodeBuild, RefusesMapsItCannotBuild)
{
	FNodeFixture room = SquareRoomFixture();
	FNodeBuildInput badVertex = room.Input;
	// The size itself is the first index past the end, so this tests the exact border.
	badVertex.Lines[2].V2 = int32_t(badVertex.Vertices.size());
	FNodeBuildInput negativeVertex = room.Input;
	negativeVertex.Lines[0].V1 = -1;
	FNodeBuildInput noLines = room.Input;
	noLines.Lines.clear();
	FNodeBuildInput onlyPoints = room.Input;
	// The only line runs from vertex 0 to itself; it has a front sector but no direction to divide
	// by.
	onlyPoints.Lines = {{0, 0, 0, -1, 0}};
	FNodeBuildInput noSides = room.Input;
	for (FNodeBuildLine &line : noSides.Lines)
		line.FrontSector = -1;

	const struct
	{
		const char *name;
		// The table holds references, so the inputs must stay alive as named variables until the
		// loop is done.
		const FNodeBuildInput &input;
	} cases[] = {
		{"vertex past the end", badVertex}, {"negative vertex", negativeVertex}, {"no lines", noLines},
		{"zero-length line", onlyPoints},   {"no sides", noSides},
	};
	for (const auto &c : cases)
	{
		FNodeBuildOutput output;
		// Starts empty, so the check that it is not empty afterwards proves that the builder wrote
		// a reason.
		char error[128] = "";
		EXPECT_FALSE(P_BuildNodes(c.input, output, error, sizeof error)) << c.name;
		EXPECT_STRNE(error, "") << c.name;
	}
}

TEST(MapsNodeBuild, DamagedGeometryStopsAtTheFirstLimit)
{
	// Lines crossing everywhere: this took most of a minute before the build
	// stopped at its first limit, and minutes more under the sanitizer.
	const FNodeBuildInput scrambled = ScrambledVertices(LargeGridFixture(40)).Input;
	// The same grid builds with the default limits at the end of the test, so its two failures in
	// the table come from the lowered limits alone.
	const FNodeBuildInput grid = LargeGridFixture(12).Input;
	const struct
	{
		const char *Name;
		const FNodeBuildInput &Input;
		// Empty braces keep the default limits, and a case that names one field leaves the others
		// at their defaults.
		FNodeBuildLimits Limits;
		const char *Error;
	} cases[] = {
		{"scrambled vertices", scrambled, {}, "more than 32768 subsectors or nodes"},
		{"scoring work", grid, {.WorkPerSeg = 4}, "the lines cross too often to divide"},
		{"nesting", grid, {.MaxDepth = 3}, "partitions nest more than 3 deep"},
	};
	for (const auto &c : cases)
	{
		FNodeBuildOutput output;
		char error[128] = "";
		EXPECT_FALSE(P_BuildNodes(c.Input, output, error, sizeof error, c.Limits)) << c.Name;
		EXPECT_STREQ(error, c.Error) << c.Name;
		// A build that stops halfway must leave nothing behind, so a caller cannot pick up part of
		// a tree.
		EXPECT_TRUE(output == FNodeBuildOutput{}) << c.Name;
	}
	FNodeBuildOutput output;
	char error[128] = "";
	EXPECT_TRUE(P_BuildNodes(grid, output, error, sizeof error)) << "the grid builds within the usual limits: " << error;
}

TEST(MapsNodeBuild, VectorAngles)
{
	// A full turn is 2^32, so 0x40000000 is a quarter, counted from east towards north. The pair
	// shifted by 40 bits must give the same angle as (2, 1), since only the ratio counts.
	const struct
	{
		int64_t dx, dy;
		angle_t expected;
	} cases[] = {
		{1, 0, 0},
		{0, 5, 0x40000000},
		{-3, 0, 0x80000000},
		{0, -1, 0xC0000000},
		{7, 7, 0x20000000},
		{-7, 7, 0x60000000},
		{-7, -7, 0xA0000000},
		{7, -7, 0xE0000000},
		// atan(1/2) is 0.0737918 of a turn.
		{2, 1, 316933406},
		{1, 2, 0x40000000 - 316933406},
		{-2, -1, 0x80000000 + 316933406},
		{int64_t(2) << 40, int64_t(1) << 40, 316933406},
		{int64_t(1) << 32, 1, 1},
	};
	for (const auto &c : cases)
	{
		// Unsigned subtraction wraps and the cast makes the result signed, so 0xFFFFFFFF against 0
		// counts as -1 and not as nearly a full turn.
		int32_t difference = int32_t(P_VectorAngle(c.dx, c.dy) - c.expected);
		EXPECT_LE(std::abs(difference), 2) << c.dx << ", " << c.dy;
	}
}

TEST(MapsNodeBuild, PartitionSide)
{
	constexpr fixed_t unit = FRACUNIT;
	// Expected is 1 for left of the line and 0 for right of it or on it. For the point (1, 2) and
	// a line from the origin along (2, 3), 2 * 2 - 3 * 1 = 1 is positive, so it is on the left.
	const struct
	{
		fixed_t x, y, px, py, dx, dy;
		int expected;
	} cases[] = {
		{0, 5 * unit, 0, 0, unit, 0, 1},             // left of an eastward line
		{0, -5 * unit, 0, 0, unit, 0, 0},            // right of it
		{9 * unit, 0, 0, 0, unit, 0, 0},             // on it, beyond its end
		{-5 * unit, 0, 0, 0, 0, 64 * unit, 1},       // left of a northward line
		{3 * unit, 3 * unit, unit, unit, 2 * unit, 2 * unit, 0},
		{unit, 2 * unit, 0, 0, 2 * unit, 3 * unit, 1},
		// Far beyond any map: the sum wraps instead of overflowing.
		{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MIN, 0},
	};
	for (const auto &c : cases)
		EXPECT_EQ(P_PointOnPartitionSide(c.x, c.y, c.px, c.py, c.dx, c.dy), c.expected) << c.x << ", " << c.y;
}

}  // namespace
