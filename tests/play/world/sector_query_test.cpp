// What the movers' starters ask of a sector: the lowest neighbouring floor
// point (flat and sloped floors, ties, lines that do not count, a sector
// without lines), the own planes' and the neighbours' extremes and nearest
// heights on a ring of neighbours and on sloped planes, the neighbours at a
// height or with a special, the shortest texture around, the dimmest light,
// and the light and fade colour changes, which never touch a shared record.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/d_gameflags.h"
#include "maps/p_level.h"
#include "maps/r_defs.h"
#include "tests/support/palettewriter.h"
#include "tests/support/scopedstate.h"
#include "tests/support/testtexture.h"
#include "video/v_palette.h"
#include "video/v_picture.h"
#include "video/v_texture.h"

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

TEST(SectorQueryLowestFloorPoint, PicksTheLowestNeighbourBelowTheOwnFloor)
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

TEST(SectorQueryLowestFloorPoint, LinesThatDoNotLeadToANeighbourAreSkipped)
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

	// No lines: the flat's reference height, at the level's first vertex
	// (never a vertex a starter could not compute a destination at).
	FScopedState state;
	state.Hold(Level);
	Level.Vertices = TLevelArray<FVertex>(2);
	FSector bare{};
	bare.FloorTexZ = Units(-24);
	vertex = &walls.Vertices[2];
	EXPECT_EQ(bare.FindLowestFloorPoint(&vertex), Units(-24));
	EXPECT_EQ(vertex, &Level.Vertices[0]);
}

TEST(SectorQueryLowestFloorPoint, SlopedFloorsAreComparedAtEachVertex)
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

TEST(SectorQueryColors, SetColorAndSetFadeReplaceTheSharedRecordOnlyForTheirSector)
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

namespace
{
FSectorPlane FlatCeiling(int height)
{
	return {0, 0, -FRACUNIT, Units(height), -FRACUNIT};
}

// A floor (c = +1) or ceiling (c = -1) through height h0 at the origin that
// climbs by perX units per unit of x and perY per unit of y.
FSectorPlane Slope(bool floor, int h0, double perX, double perY)
{
	const fixed_t a = fixed_t(std::lround(perX * FRACUNIT));
	const fixed_t b = fixed_t(std::lround(perY * FRACUNIT));
	if (floor)
		return {-a, -b, FRACUNIT, -Units(h0), FRACUNIT};
	return {a, b, -FRACUNIT, Units(h0), -FRACUNIT};
}

// Sector indices of the query level.
constexpr int Middle = 0;       // the 64 x 64 square in the ring
constexpr int Walled = 5;       // a room of one-sided lines
constexpr int Lineless = 6;     // a sector without lines
constexpr int RingSize = 4;     // neighbours 1 to 4 around the middle

// A level built by hand. The middle sector's lines run v0 -> v1 -> v2 -> v3
// -> v0 round the square (0,0), (64,0), (64,64), (0,64), neighbour i + 1
// beyond line i, each line with a front side 2i and a back side 2i + 1.
// The walled room has the one-sided lines 4 (v4 -> v5) and 5 (v5 -> v6).
//
//   sector  floor  ceiling  light
//   middle     32       96    160
//   1          48      128    144
//   2           8       80    200
//   3          64      112     96
//   4          16       72    120
//   walled     20      100
//   lineless   (planes 5 and 70, flats' reference heights 7 and 77)
class FQueryLevel
{
public:
	FQueryLevel()
	{
		State.Hold(Level).Keep(EffectiveCompatFlags);
		EffectiveCompatFlags = 0;
		Level.Vertices = TLevelArray<FVertex>(7);
		const int corners[7][2] = {{0, 0}, {64, 0}, {64, 64}, {0, 64}, {256, 0}, {320, 0}, {320, 64}};
		for (int i = 0; i < 7; ++i)
			Level.Vertices[size_t(i)] = {Units(corners[i][0]), Units(corners[i][1])};
		Level.Sectors = TLevelArray<FSector>(7);
		const int planes[7][3] = {{32, 96, 160}, {48, 128, 144}, {8, 80, 200}, {64, 112, 96}, {16, 72, 120},
			{20, 100, 0}, {5, 70, 0}};
		for (int i = 0; i < 7; ++i)
		{
			FSector &sector = Level.Sectors[size_t(i)];
			sector.FloorPlane = FlatFloor(planes[i][0]);
			sector.CeilingPlane = FlatCeiling(planes[i][1]);
			sector.FloorTexZ = Units(planes[i][0]);
			sector.CeilingTexZ = Units(planes[i][1]);
			sector.LightLevel = uint8_t(planes[i][2]);
		}
		Level.Sectors[Lineless].FloorTexZ = Units(7);
		Level.Sectors[Lineless].CeilingTexZ = Units(77);

		Level.Lines = TLevelArray<FLine>(6);
		Level.Sides = TLevelArray<FSide>(12);
		for (int i = 0; i < RingSize; ++i)
			SetLine(i, i, (i + 1) % RingSize, Middle, i + 1);
		SetLine(4, 4, 5, Walled, -1);
		SetLine(5, 5, 6, Walled, -1);
		PublishSectorLines();
	}

	static FSector &Sector(int index) { return Level.Sectors[size_t(index)]; }
	static FVertex *Vertex(int index) { return &Level.Vertices[size_t(index)]; }
	static FSide &BackSide(int line) { return Level.Sides[size_t(2 * line + 1)]; }
	static FSide &FrontSide(int line) { return Level.Sides[size_t(2 * line)]; }

	FScopedState State;

private:
	static void SetLine(int index, int from, int to, int front, int back)
	{
		FLine &line = Level.Lines[size_t(index)];
		line = FLine{};
		line.StartVertex = Vertex(from);
		line.EndVertex = Vertex(to);
		line.Flags = back >= 0 ? LF_TwoSided : LF_Blocking;
		line.FrontSector = &Sector(front);
		line.BackSector = back >= 0 ? &Sector(back) : nullptr;
		line.SideFront = 2 * index;
		line.SideBack = back >= 0 ? 2 * index + 1 : -1;
		Level.Sides[size_t(2 * index)].Sector = line.FrontSector;
		Level.Sides[size_t(2 * index + 1)].Sector = line.BackSector;
	}
	// Each sector's lines in line order, as map loading lists them.
	static void PublishSectorLines()
	{
		std::vector<std::vector<FLine *>> perSector(size_t(Level.Sectors.Size()));
		size_t total = 0;
		for (FLine &line : Level.Lines)
		{
			for (FSector *sector : {line.FrontSector, line.BackSector})
			{
				if (sector != nullptr)
				{
					perSector[size_t(sector - Level.Sectors.data())].push_back(&line);
					++total;
				}
			}
		}
		Level.SectorLines = TLevelArray<FLine *>(total);
		size_t next = 0;
		for (size_t s = 0; s < perSector.size(); ++s)
		{
			FSector &sector = Level.Sectors[s];
			sector.Lines = perSector[s].empty() ? nullptr : &Level.SectorLines[next];
			sector.LineCount = uint16_t(perSector[s].size());
			for (FLine *line : perSector[s])
				Level.SectorLines[next++] = line;
		}
	}
};

using FHeightQuery = fixed_t (FSector::*)(FVertex **) const;

struct FHeightCase
{
	const char *Why;
	int Sector;
	FHeightQuery Query;
	fixed_t Want;
	int WantVertex;
};

// Every query with its vertex, and again without asking for one.
void CheckHeightQueries(const std::vector<FHeightCase> &cases)
{
	for (const FHeightCase &c : cases)
	{
		const FSector &sector = FQueryLevel::Sector(c.Sector);
		FVertex *vertex = FQueryLevel::Vertex(6);  // overwritten by every query
		EXPECT_EQ((sector.*c.Query)(&vertex), c.Want) << c.Why;
		EXPECT_EQ(vertex, FQueryLevel::Vertex(c.WantVertex)) << c.Why;
		EXPECT_EQ((sector.*c.Query)(nullptr), c.Want) << c.Why << " (no vertex asked for)";
	}
}
}  // namespace

TEST(SectorQueryHeights, TheRingAnswersEachQueryWithTheVertexItLiesAt)
{
	FQueryLevel level;
	CheckHeightQueries({
		{"own ceiling, flat: its height at the first line's start", Middle, &FSector::CeilingLowPoint, Units(96), 0},
		{"own floor, flat", Middle, &FSector::FloorHighPoint, Units(32), 0},
		{"highest neighbouring floor", Middle, &FSector::HighestNeighbourFloor, Units(64), 2},
		{"highest neighbouring ceiling", Middle, &FSector::HighestNeighbourCeiling, Units(128), 0},
		{"lowest neighbouring ceiling", Middle, &FSector::LowestNeighbourCeiling, Units(72), 3},
		{"lowest floor below the own", Middle, &FSector::FindLowestFloorPoint, Units(8), 1},
		{"nearest floor above (48 before 64)", Middle, &FSector::NearestFloorAbove, Units(48), 0},
		{"nearest floor below (16 before 8)", Middle, &FSector::NearestFloorBelow, Units(16), 3},
		{"nearest ceiling above (112 before 128)", Middle, &FSector::NearestCeilingAbove, Units(112), 2},
		{"nearest ceiling below (80 before 72)", Middle, &FSector::NearestCeilingBelow, Units(80), 1},
	});
}

TEST(SectorQueryHeights, ARoomOfOneSidedLinesFindsNoNeighbourAndOneWithoutLinesItsFlats)
{
	FQueryLevel level;
	CheckHeightQueries({
		{"walled: highest floor keeps its start value", Walled, &FSector::HighestNeighbourFloor, INT32_MIN, 4},
		{"walled: highest ceiling keeps its start value", Walled, &FSector::HighestNeighbourCeiling, INT32_MIN, 4},
		{"walled: lowest ceiling keeps its start value", Walled, &FSector::LowestNeighbourCeiling, INT32_MAX, 4},
		{"walled: lowest point is the own floor", Walled, &FSector::FindLowestFloorPoint, Units(20), 4},
		{"walled: nearest floor above is the own", Walled, &FSector::NearestFloorAbove, Units(20), 4},
		{"walled: nearest floor below is the own", Walled, &FSector::NearestFloorBelow, Units(20), 4},
		{"walled: nearest ceiling above is the own", Walled, &FSector::NearestCeilingAbove, Units(100), 4},
		{"walled: nearest ceiling below is the own", Walled, &FSector::NearestCeilingBelow, Units(100), 4},
		{"walled: own ceiling", Walled, &FSector::CeilingLowPoint, Units(100), 4},
		// Without lines: the flats' reference heights (the own flat planes
		// their heights), at the level's first vertex.
		{"lineless: highest floor", Lineless, &FSector::HighestNeighbourFloor, Units(7), 0},
		{"lineless: highest ceiling", Lineless, &FSector::HighestNeighbourCeiling, Units(77), 0},
		{"lineless: lowest ceiling", Lineless, &FSector::LowestNeighbourCeiling, Units(77), 0},
		{"lineless: lowest point", Lineless, &FSector::FindLowestFloorPoint, Units(7), 0},
		{"lineless: nearest floor above", Lineless, &FSector::NearestFloorAbove, Units(7), 0},
		{"lineless: nearest ceiling below", Lineless, &FSector::NearestCeilingBelow, Units(77), 0},
		{"lineless: own ceiling", Lineless, &FSector::CeilingLowPoint, Units(70), 0},
		{"lineless: own floor", Lineless, &FSector::FloorHighPoint, Units(5), 0},
	});
	// Sloped and without lines: the start values, still at a vertex.
	FQueryLevel::Sector(Lineless).FloorPlane = Slope(true, 5, 0.25, 0);
	FQueryLevel::Sector(Lineless).CeilingPlane = Slope(false, 70, 0.25, 0);
	CheckHeightQueries({
		{"lineless sloped: own ceiling", Lineless, &FSector::CeilingLowPoint, INT32_MAX, 0},
		{"lineless sloped: own floor", Lineless, &FSector::FloorHighPoint, INT32_MIN, 0},
	});
}

TEST(SectorQueryHeights, TiesKeepTheFirstLineAndItsStartVertex)
{
	FQueryLevel level;
	FQueryLevel::Sector(1).FloorPlane = FlatFloor(64);     // as high as neighbour 3
	FQueryLevel::Sector(3).CeilingPlane = FlatCeiling(128);  // as high as neighbour 1
	FQueryLevel::Sector(2).FloorPlane = FlatFloor(16);     // as near below as neighbour 4
	CheckHeightQueries({
		{"highest floor: neighbour 1 before 3", Middle, &FSector::HighestNeighbourFloor, Units(64), 0},
		{"highest ceiling: neighbour 1 before 3", Middle, &FSector::HighestNeighbourCeiling, Units(128), 0},
		{"nearest floor below: neighbour 2 before 4", Middle, &FSector::NearestFloorBelow, Units(16), 1},
		{"lowest point: neighbour 2 before 4", Middle, &FSector::FindLowestFloorPoint, Units(16), 1},
	});
}

TEST(SectorQueryHeights, SlopedPlanesAreComparedVertexByVertex)
{
	FQueryLevel level;
	FSector &middle = FQueryLevel::Sector(Middle);
	// The own floor climbs a quarter unit per unit of x (32 at x = 0, 48 at
	// x = 64); the own ceiling falls as much per unit of y (96 to 80).
	middle.FloorPlane = Slope(true, 32, 0.25, 0);
	middle.CeilingPlane = Slope(false, 96, 0, -0.25);
	// Neighbour 3 (beyond v2 -> v3) falls along x: 44 at v2, 60 at v3.
	FQueryLevel::Sector(3).FloorPlane = Slope(true, 60, -0.25, 0);
	CheckHeightQueries({
		{"own floor: its highest vertex, not its D", Middle, &FSector::FloorHighPoint, Units(48), 1},
		{"own ceiling: its lowest vertex, not its D", Middle, &FSector::CeilingLowPoint, Units(80), 2},
		{"highest floor at the sloped neighbour's end vertex", Middle, &FSector::HighestNeighbourFloor, Units(60), 3},
		// 48 beyond line 0 lies above the own floor only at v0 (16 above);
		// 44 at v2 is not above the own 48 there, 60 at v3 is 28 above.
		{"nearest floor above, own height per vertex", Middle, &FSector::NearestFloorAbove, Units(48), 0},
		// Neighbour 3's 44 at v2 is 4 below the own 48 there; 16 beyond
		// line 3 is 16 below at both its vertices.
		{"nearest floor below, own height per vertex", Middle, &FSector::NearestFloorBelow, Units(44), 2},
		{"lowest point below the own floor there", Middle, &FSector::FindLowestFloorPoint, Units(8), 1},
	});
}

TEST(SectorQueryNeighbours, AtAHeightWithASpecialAndTheDimmestLight)
{
	FQueryLevel level;
	const FSector &middle = FQueryLevel::Sector(Middle);
	FQueryLevel::Sector(3).FloorPlane = Slope(true, 60, -0.25, 0);  // 44 at v2, 60 at v3
	FQueryLevel::Sector(2).Special = 282;                           // low byte 26
	FQueryLevel::Sector(4).Special = 26;
	struct Case
	{
		const char *Why;
		const FSector *Got;
		int Want;  // sector index, -1 none
	} const cases[] = {
		{"floor at 8", middle.NeighbourFloorAt(Units(8)), 2},
		{"floor at 60, at the end vertex only", middle.NeighbourFloorAt(Units(60)), 3},
		{"no floor at 33", middle.NeighbourFloorAt(Units(33)), -1},
		{"the own floor is no neighbour's", middle.NeighbourFloorAt(Units(32)), -1},
		{"ceiling at 112", middle.NeighbourCeilingAt(Units(112)), 3},
		{"no ceiling at 96", middle.NeighbourCeilingAt(Units(96)), -1},
		{"special 26 by its low byte", middle.NeighbourWithSpecial(26, nullptr), 2},
		{"special 26 past the excluded one", middle.NeighbourWithSpecial(26, &FQueryLevel::Sector(2)), 4},
		{"no special 27", middle.NeighbourWithSpecial(27, nullptr), -1},
		{"walled: no neighbour", FQueryLevel::Sector(Walled).NeighbourFloorAt(Units(8)), -1},
	};
	for (const Case &c : cases)
		EXPECT_EQ(c.Got, c.Want < 0 ? nullptr : &FQueryLevel::Sector(c.Want)) << c.Why;

	EXPECT_EQ(middle.DimmestNeighbourLight(255), 96);
	EXPECT_EQ(middle.DimmestNeighbourLight(50), 50);
	EXPECT_EQ(FQueryLevel::Sector(Walled).DimmestNeighbourLight(200), 200);
}

TEST(SectorQueryTextures, TheShortestScaledTextureRoundsHalvesUpAndFallsBackToTextureZero)
{
	FQueryLevel level;
	level.State.OnExit([] { V_ClearTextureRegistry(); });
	V_ClearTextureRegistry();
	const fixed_t emptyRegistry = FQueryLevel::Sector(Middle).ShortestLowerTexture();
	V_EnsureTextureRegistry();
	FTexture *none = TextureRegistry[0];
	ASSERT_NE(none, nullptr);
	none->Height = 40;
	none->ScaleY = 2 * FRACUNIT;
	auto add = [](int height, fixed_t scale) {
		FTestTexture *texture = new FTestTexture(8, height);
		texture->ScaleY = scale;
		return TextureRegistry.Add(texture);
	};
	const int half = add(64, 2 * FRACUNIT), third = add(64, 3 * FRACUNIT), threeQuarters = add(64, 49152);
	const int unscaled = add(64, 0), negative = add(64, -FRACUNIT), huge = add(65535, FRACUNIT / 2);
	const int beyond = TextureRegistry.Count();

	struct Case
	{
		const char *Why;
		std::vector<int> Lower;  // the back sides' lower textures of lines 0, 1, ...
		bool ShortTex;
		fixed_t Want;
	} const cases[] = {
		{"scale 2.0", {half}, false, Units(32)},
		{"scale 3.0: 21.33 rounds to 21", {third}, false, Units(21)},
		{"scale 0.75: 85.33 rounds to 85", {threeQuarters}, false, Units(85)},
		{"scale 0 counts as 1.0", {unscaled}, false, Units(64)},
		{"a negative scale counts as 1.0", {negative}, false, Units(64)},
		{"too tall for 16.16: the largest value", {huge}, false, INT32_MAX},
		{"the smallest of several", {threeQuarters, 0, half, third}, false, Units(21)},
		{"only texture 0: its unscaled height", {0, 0, 0, 0}, false, Units(40)},
		{"texture 0 counts with compat_shortTex", {0, threeQuarters}, true, Units(20)},
		{"ids outside the registry do not count", {beyond, -1}, false, Units(40)},
	};
	for (const Case &c : cases)
	{
		for (int line = 0; line < RingSize; ++line)
			FQueryLevel::BackSide(line).BottomTexture = line < int(c.Lower.size()) ? c.Lower[size_t(line)] : -1;
		EffectiveCompatFlags = c.ShortTex ? 1 : 0;
		EXPECT_EQ(FQueryLevel::Sector(Middle).ShortestLowerTexture(), c.Want) << c.Why;
	}
	EffectiveCompatFlags = 0;

	// The front sides count too, and the upper query reads the top textures.
	FQueryLevel::FrontSide(2).TopTexture = third;
	FQueryLevel::BackSide(1).TopTexture = half;
	EXPECT_EQ(FQueryLevel::Sector(Middle).ShortestUpperTexture(), Units(21));
	// One-sided lines never count.
	FQueryLevel::FrontSide(4).BottomTexture = half;
	EXPECT_EQ(FQueryLevel::Sector(Walled).ShortestLowerTexture(), Units(40));
	EXPECT_EQ(emptyRegistry, 0) << "an empty registry has no texture 0 to fall back on";
}

TEST(SectorQueryHeights, NeighboursFarAboveOrBelowAreMeasuredWithoutOverflow)
{
	// 50000 units above does not fit a 32-bit distance: it must neither
	// beat a nearer neighbour nor be lost when it is the only one.
	FQueryLevel level;
	FQueryLevel::Sector(Middle).FloorPlane = FlatFloor(-20000);
	FQueryLevel::Sector(1).FloorPlane = FlatFloor(30000);
	FQueryLevel::Sector(2).FloorPlane = FlatFloor(-30000);
	FQueryLevel::Sector(3).FloorPlane = FlatFloor(100);
	FQueryLevel::Sector(4).FloorPlane = FlatFloor(-30000);
	FQueryLevel::Sector(Middle).CeilingPlane = FlatCeiling(30000);
	FQueryLevel::Sector(1).CeilingPlane = FlatCeiling(-25000);
	for (int i = 2; i <= RingSize; ++i)
		FQueryLevel::Sector(i).CeilingPlane = FlatCeiling(31000);
	CheckHeightQueries({
		{"the nearer of a far and a near floor above", Middle, &FSector::NearestFloorAbove, Units(100), 2},
		{"the only ceiling below, 55000 down", Middle, &FSector::NearestCeilingBelow, Units(-25000), 0},
	});
	FQueryLevel::Sector(3).FloorPlane = FlatFloor(-30000);
	CheckHeightQueries({
		{"the only floor above, 50000 up", Middle, &FSector::NearestFloorAbove, Units(30000), 0},
	});
}
