// The blockmap: a built grid lists in each cell exactly the lines that touch
// it, edges and corners included, in line order; a BLOCKMAP lump written from
// it reads back to the same lists; a corrupt lump is refused so that the
// loader builds its own.
#include <gtest/gtest.h>

#include "maps/p_blockmap.h"
#include "tests/support/bytewriter.h"
#include "tests/support/nodefixtures.h"

namespace {

// Lines along cell edges, through cell corners and ending on them.
FNodeFixture CellEdgesFixture()
{
	FNodeFixture fixture;
	fixture.Name = "cell edges";
	// On a grid of 128-unit cells starting at (0, 0) this passes through (128, 128), where four
	// cells meet, so it must also be listed in the two cells it touches only at that corner.
	fixture.AddLine({0, 0}, {256, 256});
	fixture.AddLine({0, 128}, {256, 128});
	fixture.AddLine({128, 0}, {128, 256});
	fixture.AddLine({64, 64}, {128, 128});
	// Unlike the others, this one lies wholly inside a single 128-unit cell, between x 128 and 256
	// and y 0 and 128, and touches no edge.
	fixture.AddLine({200, 10}, {250, 20});
	fixture.AddLine({0, 300}, {384, 310});
	fixture.AddLine({383, 10}, {10, 383});
	fixture.AddLine({256, 384}, {384, 256});
	return fixture;
}

std::vector<FNodeFixture> BlockmapFixtures()
{
	return {CellEdgesFixture(), RingRoundPillarFixture(), PolyobjectFixture(), LargeGridFixture(12)};
}

FBlockmap BuildBlockmap(const FNodeFixture &fixture)
{
	FBlockmap blockmap;
	// The check is not fatal, because GoogleTest's ASSERT macros need a function returning void;
	// after a failed build the caller still gets the blockmap and goes on.
	EXPECT_TRUE(P_BuildBlockmap(fixture.Input, blockmap)) << fixture.Name;
	return blockmap;
}

TEST(MapsBlockmap, EachCellListsExactlyTheLinesTouchingIt)
{
	for (const FNodeFixture &fixture : BlockmapFixtures())
	{
		SCOPED_TRACE(fixture.Name);
		FBlockmap blockmap = BuildBlockmap(fixture);
		const FNodeBuildInput &map = fixture.Input;
		// SegmentTouchesSquare is given whole map units, so the fixed-point origin is scaled down
		// once here.
		int64_t originX = blockmap.OriginX / FRACUNIT, originY = blockmap.OriginY / FRACUNIT;
		for (const FNodeBuildVertex &v : map.Vertices)
		{
			EXPECT_GE(v.X, blockmap.OriginX);
			EXPECT_GE(v.Y, blockmap.OriginY);
			// Columns and Rows are exclusive bounds: a vertex exactly 384 units right of the
			// origin falls in column 3 and needs at least four columns. The subtraction is widened
			// because two 32-bit coordinates can lie further apart than 32 bits hold.
			EXPECT_LT((int64_t(v.X) - blockmap.OriginX) >> BLOCKMAP_CELL_SHIFT, blockmap.Columns);
			EXPECT_LT((int64_t(v.Y) - blockmap.OriginY) >> BLOCKMAP_CELL_SHIFT, blockmap.Rows);
		}
		ASSERT_EQ(blockmap.CellStarts.size(), size_t(blockmap.Columns) * size_t(blockmap.Rows));
		for (int32_t row = 0; row < blockmap.Rows; ++row)
		{
			for (int32_t column = 0; column < blockmap.Columns; ++column)
			{
				// The expected list tries every line against the cell's square. Lines are added by
				// rising index, so the comparison also catches wrong order and duplicates.
				std::vector<int32_t> expected;
				for (size_t i = 0; i < map.Lines.size(); ++i)
				{
					const FNodeBuildVertex &a = map.Vertices[size_t(map.Lines[i].V1)];
					const FNodeBuildVertex &b = map.Vertices[size_t(map.Lines[i].V2)];
					if (SegmentTouchesSquare(a.X / FRACUNIT, a.Y / FRACUNIT, b.X / FRACUNIT, b.Y / FRACUNIT,
											 originX + column * 128, originY + row * 128, 128))
						expected.push_back(int32_t(i));
				}
				EXPECT_EQ(BlockmapCellLines(blockmap, column, row), expected) << "cell " << column << ", " << row;
				// Every list is ended inside the array.
				size_t start = size_t(blockmap.CellStarts[size_t(column + row * blockmap.Columns)]);
				// A list has one lead word before its entries, so a list of two lines starting at
				// 8 has its end mark at 8 + 1 + 2 = 11. The assertion must come first, as the next
				// check reads that slot.
				ASSERT_LT(start + 1 + expected.size(), blockmap.LineLists.size());
				EXPECT_EQ(blockmap.LineLists[start + 1 + expected.size()], -1);
			}
		}
	}
}

TEST(MapsBlockmap, LumpReadsBackToTheBuiltLists)
{
	for (const FNodeFixture &fixture : BlockmapFixtures())
	{
		SCOPED_TRACE(fixture.Name);
		FBlockmap built = BuildBlockmap(fixture);
		std::string lump = BlockmapLump(built);
		FBlockmap read;
		ASSERT_TRUE(P_ReadBlockmapLump(reinterpret_cast<const uint8_t *>(lump.data()), lump.size(),
									   int32_t(fixture.Input.Lines.size()), read));
		EXPECT_EQ(read.OriginX, built.OriginX);
		EXPECT_EQ(read.OriginY, built.OriginY);
		// The grid sizes must agree before the loop, which uses the built grid's bounds to index
		// the one read back.
		ASSERT_EQ(read.Columns, built.Columns);
		ASSERT_EQ(read.Rows, built.Rows);
		for (int32_t row = 0; row < built.Rows; ++row)
		{
			for (int32_t column = 0; column < built.Columns; ++column)
				EXPECT_EQ(BlockmapCellLines(read, column, row), BlockmapCellLines(built, column, row));
		}
	}
}

// A 2 x 2 grid at (-64, 32): cells 0 and 3 share one list, 1 and 2 are empty.
std::string SmallLump()
{
	std::string lump;
	for (uint16_t word : {uint16_t(-64), uint16_t(32), uint16_t(2), uint16_t(2), uint16_t(8), uint16_t(12),
						  uint16_t(12), uint16_t(8), uint16_t(0), uint16_t(0), uint16_t(2), uint16_t(0xFFFF),
						  uint16_t(0), uint16_t(0xFFFF)})
		AppendLE16(lump, word);
	return lump;
}

TEST(MapsBlockmap, ReadsSharedListsAndRefusesCorruptLumps)
{
	std::string good = SmallLump();
	FBlockmap read;
	ASSERT_TRUE(P_ReadBlockmapLump(reinterpret_cast<const uint8_t *>(good.data()), good.size(), 3, read));
	EXPECT_EQ(read.OriginX, -64 * FRACUNIT);
	EXPECT_EQ(read.OriginY, 32 * FRACUNIT);
	EXPECT_EQ(BlockmapCellLines(read, 0, 0), (std::vector<int32_t>{0, 2}));
	EXPECT_EQ(BlockmapCellLines(read, 1, 1), (std::vector<int32_t>{0, 2}));
	EXPECT_EQ(BlockmapCellLines(read, 1, 0), std::vector<int32_t>{});

	// The lump is taken by value, so each case damages its own copy. Word 5 is bytes 10 and 11,
	// low byte first.
	auto withWord = [](std::string lump, size_t index, uint16_t value) {
		lump[index * 2] = char(value & 0xFF);
		lump[index * 2 + 1] = char(value >> 8);
		return lump;
	};
	// The cut lengths are in bytes: 6 is three of the four header words, 14 stops before the last
	// cell offset, and 26 drops the final end mark. Offset 14 is one past the last word, 13.
	const struct
	{
		const char *name;
		std::string lump;
		int32_t lineCount;
	} cases[] = {
		{"shorter than the header", good.substr(0, 6), 3},
		{"no columns", withWord(good, 2, 0), 3},
		{"no rows", withWord(good, 3, 0), 3},
		{"table past the end", good.substr(0, 14), 3},
		{"huge counts", withWord(withWord(good, 2, 0xFFFF), 3, 0xFFFF), 3},
		{"offset past the end", withWord(good, 5, 14), 3},
		{"list running off the end", good.substr(0, 26), 3},
		{"list without its end", withWord(good, 13, 1), 3},
		{"line out of range", good, 2},
		{"no lines at all", good, 0},
	};
	for (const auto &c : cases)
	{
		FBlockmap out;
		// A value that differs from the default shows that a refusal resets the output and does
		// not merely leave it alone.
		out.Columns = 99;
		EXPECT_FALSE(P_ReadBlockmapLump(reinterpret_cast<const uint8_t *>(c.lump.data()), c.lump.size(),
										c.lineCount, out))
			<< c.name;
		EXPECT_TRUE(out == FBlockmap{}) << c.name;
	}
	EXPECT_FALSE(P_ReadBlockmapLump(nullptr, 0, 3, read));
}

TEST(MapsBlockmap, BuiltTwiceIsIdenticalAndRefusedWithoutGeometry)
{
	FNodeFixture grid = LargeGridFixture(12);
	EXPECT_TRUE(BuildBlockmap(grid) == BuildBlockmap(grid));
	FBlockmap none;
	EXPECT_FALSE(P_BuildBlockmap(FNodeBuildInput{}, none));
	// One past the last vertex is the smallest index that is out of range.
	grid.Input.Lines.back().V2 = int32_t(grid.Input.Vertices.size());
	EXPECT_FALSE(P_BuildBlockmap(grid.Input, none));
	EXPECT_TRUE(none == FBlockmap{});
}

}  // namespace
