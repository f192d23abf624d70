// The sector's own operations: the lowest neighbouring floor point (flat and
// sloped floors, ties, lines that do not count, a sector without lines) and
// the light and fade colour changes, which never touch a shared record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "maps/r_defs.h"
#include "tests/support/palettewriter.h"
#include "video/v_palette.h"

namespace
{
constexpr fixed_t Units(int units)
{
	return units * FRACUNIT;
}

FSectorPlane FlatFloor(int height)
{
	return {0, 0, FRACUNIT, -Units(height), FRACUNIT};
}

// A sector in the middle of a row of vertices, joined to its neighbours by
// the lines the test makes.
struct FSectorRow
{
	std::vector<FVertex> Vertices;
	std::vector<FSector> Sectors;
	std::vector<FLine> Lines;
	std::vector<FLine *> Own;

	FSectorRow(int vertices, int sectors) : Vertices(size_t(vertices)), Sectors(size_t(sectors))
	{
		for (int i = 0; i < vertices; ++i)
			Vertices[size_t(i)] = {Units(64 * i), Units(i % 2 == 0 ? 0 : 64)};
		Lines.reserve(16);
	}
	// A line of sector 0 from vertex a to b; other is the sector beyond (-1
	// none, 0 itself).
	void Line(int a, int b, int other, bool twoSided = true)
	{
		FLine line{};
		line.StartVertex = &Vertices[size_t(a)];
		line.EndVertex = &Vertices[size_t(b)];
		line.Flags = twoSided ? LF_TwoSided : LF_Blocking;
		line.FrontSector = &Sectors[0];
		line.BackSector = other >= 0 ? &Sectors[size_t(other)] : nullptr;
		Lines.push_back(line);
	}
	FSector &Publish()
	{
		Own.clear();
		for (FLine &line : Lines)
			Own.push_back(&line);
		Sectors[0].Lines = Own.data();
		Sectors[0].LineCount = uint16_t(Own.size());
		return Sectors[0];
	}
};
}  // namespace

TEST(SectorLowestFloorPoint, PicksTheLowestNeighbourBelowTheOwnFloor)
{
	struct Case
	{
		const char *Why;
		std::vector<int> Floors;  // sector 0 first, then its neighbours 1, 2, ...
		fixed_t Want;
		int WantVertex;
	} const cases[] = {
		{"every neighbour higher: the own floor, at the first line's start", {64, 96, 128}, Units(64), 0},
		{"the lowest of two lower neighbours", {64, 32, 0}, Units(0), 2},
		{"a tie keeps the first one met", {64, 16, 16}, Units(16), 0},
		{"a neighbour at the own height does not count", {64, 64, 96}, Units(64), 0},
	};
	for (const Case &c : cases)
	{
		FSectorRow row(4, int(c.Floors.size()));
		for (size_t i = 0; i < c.Floors.size(); ++i)
			row.Sectors[i].FloorPlane = FlatFloor(c.Floors[i]);
		row.Line(0, 1, 1);
		row.Line(2, 3, 2);
		FSector &sector = row.Publish();
		FVertex *vertex = nullptr;
		EXPECT_EQ(sector.FindLowestFloorPoint(&vertex), c.Want) << c.Why;
		EXPECT_EQ(vertex, &row.Vertices[size_t(c.WantVertex)]) << c.Why;
		EXPECT_EQ(sector.FindLowestFloorPoint(nullptr), c.Want) << c.Why << " (no vertex asked for)";
	}
}

TEST(SectorLowestFloorPoint, LinesThatDoNotLeadToANeighbourAreSkipped)
{
	FSectorRow row(6, 3);
	row.Sectors[0].FloorPlane = FlatFloor(64);
	row.Sectors[1].FloorPlane = FlatFloor(0);
	row.Sectors[2].FloorPlane = FlatFloor(8);
	row.Line(0, 1, 1, false);  // one-sided, though something lies beyond
	row.Line(1, 2, 0);         // this sector on both sides
	row.Line(2, 3, -1);        // two-sided flag without a sector beyond
	row.Line(4, 5, 2);
	FSector &sector = row.Publish();
	FVertex *vertex = nullptr;
	EXPECT_EQ(sector.FindLowestFloorPoint(&vertex), Units(8));
	EXPECT_EQ(vertex, &row.Vertices[4]);

	// Only one-sided lines: the own floor at the first line's start.
	FSectorRow walls(3, 2);
	walls.Sectors[0].FloorPlane = FlatFloor(40);
	walls.Sectors[1].FloorPlane = FlatFloor(0);
	walls.Line(1, 2, 1, false);
	FSector &closed = walls.Publish();
	EXPECT_EQ(closed.FindLowestFloorPoint(&vertex), Units(40));
	EXPECT_EQ(vertex, &walls.Vertices[1]);

	// No lines: the flat's reference height, the vertex left alone.
	FSector bare{};
	bare.FloorTexZ = Units(-24);
	FVertex *untouched = &walls.Vertices[2];
	EXPECT_EQ(bare.FindLowestFloorPoint(&untouched), Units(-24));
	EXPECT_EQ(untouched, &walls.Vertices[2]);
}

TEST(SectorLowestFloorPoint, SlopedFloorsAreComparedAtEachVertex)
{
	// Vertices along x at 0, 64, 128, 192. The own floor rises by 1 per unit
	// of x (height = x); the neighbour is flat at 100: below the own floor at
	// x = 128 and x = 192, but not below the start value, the own floor at
	// the first line's start (0), which therefore stands.
	FSectorRow row(4, 2);
	for (int i = 0; i < 4; ++i)
		row.Vertices[size_t(i)].Y = 0;
	row.Sectors[0].FloorPlane = {-FRACUNIT, 0, FRACUNIT, 0, FRACUNIT};
	row.Sectors[1].FloorPlane = FlatFloor(100);
	row.Line(0, 1, 1);
	row.Line(2, 3, 1);
	FSector &sector = row.Publish();
	EXPECT_EQ(sector.FloorPlane.HeightAt(Units(128), 0), Units(128));
	FVertex *vertex = nullptr;
	EXPECT_EQ(sector.FindLowestFloorPoint(&vertex), Units(0));
	EXPECT_EQ(vertex, &row.Vertices[0]);

	// A neighbour sloping down along x (height = 20 - x) lies below the own
	// floor everywhere but at x = 0; its lowest point, at x = 192, wins.
	row.Sectors[1].FloorPlane = {FRACUNIT, 0, FRACUNIT, -Units(20), FRACUNIT};
	EXPECT_EQ(sector.FindLowestFloorPoint(&vertex), Units(20 - 192));
	EXPECT_EQ(vertex, &row.Vertices[3]);
}

TEST(SectorColors, SetColorAndSetFadeReplaceTheSharedRecordOnlyForTheirSector)
{
	const std::string palette = BuildPlaypalLump({BuildCubeGreyPalette()});
	V_SetGamePalette(reinterpret_cast<const uint8_t *>(palette.data()));
	FColormap *shared = GetSpecialLights(0xFFFFFF, 0x000000, 0);
	FSector a{}, b{};
	a.ColorMap = b.ColorMap = shared;

	a.SetFade(0x20, 0x40, 0x60);
	EXPECT_EQ(a.ColorMap->LightColor, 0xFFFFFFu);
	EXPECT_EQ(a.ColorMap->FadeColor, 0x204060u);
	EXPECT_EQ(a.ColorMap->Desaturation, 0);
	EXPECT_EQ(b.ColorMap, shared) << "the other sector keeps its colours";
	EXPECT_EQ(shared->FadeColor, 0u) << "the shared record is never edited";

	// Each channel counts by its low byte; the fade stays.
	a.SetColor(0x1FF, 0x80, -1, 100);
	EXPECT_EQ(a.ColorMap->LightColor, 0xFF80FFu);
	EXPECT_EQ(a.ColorMap->FadeColor, 0x204060u);
	EXPECT_EQ(a.ColorMap->Desaturation, 100);
	// The fade change keeps the light colour and the desaturation.
	a.SetFade(0, 0, 0);
	EXPECT_EQ(a.ColorMap, GetSpecialLights(0xFF80FF, 0, 100));
	EXPECT_EQ(b.ColorMap, shared);

	// A sector that has no record yet starts from the plain one.
	FSector fresh{};
	fresh.SetFade(1, 2, 3);
	EXPECT_EQ(fresh.ColorMap, GetSpecialLights(0xFFFFFF, 0x010203, 0));
	FSector fresh2{};
	fresh2.SetColor(10, 20, 30, 0);
	EXPECT_EQ(fresh2.ColorMap, GetSpecialLights(0x0A141E, 0, 0));
}
