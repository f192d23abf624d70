// The 3D view by pixel facts: where the horizon and a wall at a known
// distance fall, which colours floor, ceiling and sky give, pegging, light,
// which lines count as seen, that nothing is written outside the window, and
// the sky's scroll.
// Each view is also left as a picture in test-output/render/.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "render/r_light.h"
#include "render/r_tables.h"
#include "tests/render/view_support.h"
#include "tests/support/scopedstate.h"

namespace
{
constexpr uint8_t SkyColor = TestCubeIndex(5, 5, 0);
constexpr uint8_t BandA = TestCubeIndex(5, 0, 5);
constexpr uint8_t BandB = TestCubeIndex(0, 5, 5);

class RenderView : public FRoomViewTest
{
protected:
	void SetUp() override
	{
		FRoomViewTest::SetUp();
		// The sky flat comes back first, then the sky and the pictures go.
		State.OnExit([] {
			LevelSky1Texture = 0;
			R_PrepareSky();
			V_ClearTextureRegistry();
		});
		State.Keep(LevelSkyFlat);
	}

	// A 512-unit square room around the origin, floor 0, ceiling 128.
	void Room(int light = 255, int ceiling = 128)
	{
		const int sector = Map.AddSector(0, ceiling, light, Floor, Ceiling);
		AddSquareRoom(Map, sector, 256, Wall);
		Map.Publish();
	}

	FTestLevel Map;
	FScopedState State;
};

// The first and last row of a colour in a column, -1 when absent.
std::pair<int, int> RowsOf(const FViewCanvas &canvas, int x, uint8_t color)
{
	int first = -1, last = -1;
	for (int y = 0; y < canvas.Canvas.Height; ++y)
		if (canvas.At(x, y) == color)
		{
			if (first < 0)
				first = y;
			last = y;
		}
	return {first, last};
}
}  // namespace

TEST_F(RenderView, WallAtAKnownDistanceSpansTheExpectedRows)
{
	Room();
	FViewCanvas canvas(320, 240);
	canvas.Draw(ViewFrom(0, 0, 41));
	SaveViewPicture(canvas.Canvas, "wall_rows");

	// 320 x 240 at 90 degrees: 160 pixels per unit at distance 1 across,
	// 1.2 times that down. The east wall is 256 units away: its top (87 units
	// above the eye) and bottom (41 below) fall at 120 - 65.25 and 120 + 30.75.
	const auto [top, bottom] = RowsOf(canvas, 160, WallColor);
	EXPECT_NEAR(top, 55, 1);
	EXPECT_NEAR(bottom, 150, 1);
	EXPECT_EQ(canvas.At(160, 10), CeilingColor);
	EXPECT_EQ(canvas.At(160, 230), FloorColor);
	// The horizon: ceiling never below the centre row, floor never above it.
	for (int x = 0; x < 320; x += 7)
	{
		EXPECT_NE(canvas.At(x, 121), CeilingColor) << x;
		EXPECT_NE(canvas.At(x, 119), FloorColor) << x;
	}
	// Every pixel was drawn.
	for (int y = 0; y < 240; ++y)
		for (int x = 0; x < 320; ++x)
			ASSERT_NE(canvas.At(x, y), 77) << x << "," << y;
	EXPECT_EQ(UndrawnPixelsIn(ViewFrom(0, 0, 41)).Count, 0);
}

TEST_F(RenderView, WallSeenAlongItsLengthKeepsAStraightEdge)
{
	// The south wall of the room (y = -256) seen at grazing angles: in every
	// column where it shows, its bottom edge lies where the projection puts
	// it, to the row, and moves one way only along the wall. A scale stepped
	// too coarsely across the wall would drift or wobble here.
	Room();
	struct FGrazing
	{
		int X, Y, Degrees;
	} const views[] = {{-200, -240, 0}, {-240, -200, 20}, {200, -230, 160}, {0, -250, 5}};
	for (const FGrazing &v : views)
	{
		FViewCanvas canvas(320, 240);
		const angle_t angle = angle_t(uint64_t(v.Degrees) * 0x100000000ull / 360);
		canvas.Draw(ViewFrom(v.X, v.Y, 41, angle));
		const double a = v.Degrees * M_PI / 180.0;
		const double fx = std::cos(a), fy = std::sin(a), rx = std::sin(a), ry = -std::cos(a);
		int checked = 0, previous = -1;
		double previousDepth = 0;
		for (int x = 0; x < 320; ++x)
		{
			// The column's ray meets the wall at this depth; the 90-degree
			// view has 160 pixels per unit across and 192 down at depth 1.
			const double offset = (x + 0.5 - 160.0) / 160.0;
			const double depth = (-256.0 - v.Y) / (fy + offset * ry);
			const double hitX = v.X + depth * (fx + offset * rx);
			const double bottom = 120.0 + 192.0 * 41.0 / depth;
			if (!(depth > 0) || hitX < -250 || hitX > 250 || bottom < 1 || bottom > 238)
				continue;
			const int expected = int(std::ceil(bottom - 0.5)) - 1;
			const int drawn = RowsOf(canvas, x, WallColor).second;
			EXPECT_NEAR(drawn, expected, 1) << "view " << v.Degrees << " column " << x;
			if (previous >= 0)
			{
				if (depth < previousDepth)
					EXPECT_GE(drawn, previous) << "view " << v.Degrees << " column " << x;
				else
					EXPECT_LE(drawn, previous) << "view " << v.Degrees << " column " << x;
			}
			previous = drawn;
			previousDepth = depth;
			++checked;
		}
		EXPECT_GE(checked, 8) << "view " << v.Degrees;
	}
}

TEST_F(RenderView, LookingUpMovesTheHorizonDown)
{
	Room();
	FViewCanvas level(320, 240), up(320, 240);
	level.Draw(ViewFrom(0, 0, 64));
	FViewPoint view = ViewFrom(0, 0, 64);
	view.Pitch = -int32_t(ANGLE_45 / 4);
	up.Draw(view);
	const auto [levelTop, levelBottom] = RowsOf(level, 160, WallColor);
	const auto [upTop, upBottom] = RowsOf(up, 160, WallColor);
	EXPECT_GT(upTop, levelTop);
	EXPECT_GT(upBottom, levelBottom);
	EXPECT_NEAR(upBottom - upTop, levelBottom - levelTop, 2) << "the wall keeps its height";
}

TEST_F(RenderView, SkyFillsTheCeilingAndTheWindowKeepsToItsRectangle)
{
	const int sky = AddSolidTexture(SkyColor, 256, 128);
	LevelSkyFlat = Ceiling;
	LevelSky1Texture = sky;
	R_PrepareSky();
	Room();
	// A window inside a larger canvas: the rows and columns around it keep
	// their sentinel.
	FViewCanvas canvas(130, 110);
	R_RenderViewToCanvas(&canvas.Canvas, 10, 15, 100, 80, ViewFrom(0, 0, 41));
	SaveViewPicture(canvas.Canvas, "sky_window");
	EXPECT_EQ(canvas.At(60, 16), SkyColor);
	EXPECT_EQ(canvas.At(60, 93), FloorColor);
	EXPECT_EQ(UndrawnPixelsIn(ViewFrom(0, 0, 41)).Count, 0);
	for (int y = 0; y < 110; ++y)
		for (int x = 0; x < 130; ++x)
		{
			const bool inside = x >= 10 && x < 110 && y >= 15 && y < 95;
			if (inside)
				ASSERT_NE(canvas.At(x, y), 77) << x << "," << y;
			else
				ASSERT_EQ(canvas.At(x, y), 77) << x << "," << y;
		}
}

TEST_F(RenderView, PeggingPicksWhichEndOfTheTextureMeetsTheWall)
{
	// 64 rows: band A above band B; a 96-unit wall cuts the second copy.
	const int banded = TextureRegistry.Add(new FTestTexture(64, 64, [](int, int y) { return y < 32 ? BandA : BandB; }));
	const struct
	{
		uint32_t Flags;
		uint8_t Top, Bottom;
	} cases[] = {
		{0, BandA, BandA},                    // from the ceiling down: the 96th row is in band A
		{LF_DontPegBottom, BandB, BandB},     // from the floor up
	};
	for (const auto &c : cases)
	{
		FTestLevel level;
		const int sector = level.AddSector(0, 96, 255, Floor, Ceiling);
		const FLevelCorner nw{-256, 256}, ne{256, 256}, se{256, -256}, sw{-256, -256};
		level.AddLine(nw, ne, sector, -1, Wall);
		level.AddLine(ne, se, sector, -1, banded, 0, 0, c.Flags);
		level.AddLine(se, sw, sector, -1, Wall);
		level.AddLine(sw, nw, sector, -1, Wall);
		level.Publish();
		FViewCanvas canvas(320, 240);
		canvas.Draw(ViewFrom(0, 0, 48));
		int top = 0;
		while (top < 240 && canvas.At(160, top) == CeilingColor)
			++top;
		int bottom = 239;
		while (bottom > 0 && canvas.At(160, bottom) == FloorColor)
			--bottom;
		EXPECT_EQ(canvas.At(160, top), c.Top) << c.Flags;
		EXPECT_EQ(canvas.At(160, bottom), c.Bottom) << c.Flags;
	}
}

TEST_F(RenderView, DarkerSectorAndFixedColormap)
{
	Room(255);
	FViewCanvas bright(320, 240);
	bright.Draw(ViewFrom(0, 0, 41));
	Level.Sectors[0].LightLevel = 64;
	FViewCanvas dark(320, 240);
	dark.Draw(ViewFrom(0, 0, 41));
	SaveViewPicture(dark.Canvas, "dark_sector");
	auto brightness = [](uint8_t index) {
		const uint8_t *c = GamePalette.BaseColors + index * 4;
		return c[0] + c[1] + c[2];
	};
	EXPECT_LT(brightness(dark.At(160, 100)), brightness(bright.At(160, 100)));
	EXPECT_LT(brightness(dark.At(160, 230)), brightness(bright.At(160, 230)));

	// The lowest extra light forces the inverse map on everything.
	FViewPoint view = ViewFrom(0, 0, 41);
	view.ExtraLight = INT_MIN;
	FViewCanvas inverse(320, 240);
	inverse.Draw(view);
	EXPECT_EQ(inverse.At(160, 100), SpecialColormaps[0][WallColor]);
	R_SetViewLight(0, 0);
}

TEST_F(RenderView, OnlyLinesInViewAreMarkedSeen)
{
	Room();
	FViewCanvas canvas(320, 240);
	// Facing east from the west half: the west wall is behind the eye.
	canvas.Draw(ViewFrom(-128, 0, 41));
	const uint32_t seen[] = {LF_Mapped, LF_Mapped, LF_Mapped, 0};  // north, east, south, west
	for (int i = 0; i < 4; ++i)
		EXPECT_EQ(Level.Lines[size_t(i)].Flags & LF_Mapped, seen[i]) << "line " << i;
	EXPECT_TRUE(Level.Sectors[0].MoreFlags & SECF_Drawn);
}

TEST_F(RenderView, TwoSidedLineShowsTheStepAndTheRoomBeyond)
{
	// Two rooms split at x = 0; the eastern floor is 32 higher and its
	// ceiling 32 lower, so the line shows a lower and an upper wall.
	const int step = AddSolidTexture(BandA);
	const int west = Map.AddSector(0, 128, 255, Floor, Ceiling);
	const int east = Map.AddSector(32, 96, 255, Floor, Ceiling);
	AddTwoRooms(Map, west, east, 256, Wall, step);
	FViewCanvas canvas(320, 240);
	canvas.Draw(ViewFrom(-128, 0, 41));
	SaveViewPicture(canvas.Canvas, "two_sided");
	// From top to bottom at the centre: the upper step (its top edge is
	// above the window), the far ceiling, the far wall, the far floor, the
	// lower step, the near floor.
	std::vector<uint8_t> runs;
	for (int y = 0; y < 240; ++y)
		if (runs.empty() || runs.back() != canvas.At(160, y))
			runs.push_back(canvas.At(160, y));
	const std::vector<uint8_t> want = {BandA, CeilingColor, WallColor, FloorColor, BandA, FloorColor};
	EXPECT_EQ(runs, want);
	for (angle_t angle : {angle_t(0), ANGLE_45, ANGLE_90, ANGLE_180 + ANGLE_45})
		EXPECT_EQ(UndrawnPixelsIn(ViewFrom(-128, 0, 41, angle)).Count, 0) << angle;
}

TEST_F(RenderView, StepsThatMeetHideWhatLiesBehindThem)
{
	// West room x -256..0 (floor 0, ceiling 128), a passage to x = 64 whose
	// floor is 48, then an east room whose ceiling is 50. Seen from the west
	// at eye height 41, the passage's lower wall comes up above where the
	// east room's upper wall comes down, so every column closes though the
	// two openings overlap: the east room's own walls are neither drawn nor
	// counted as seen.
	const int step = AddSolidTexture(BandA);
	const int west = Map.AddSector(0, 128, 255, Floor, Ceiling);
	const int passage = Map.AddSector(48, 128, 255, Floor, Ceiling);
	const int east = Map.AddSector(0, 50, 255, Floor, Ceiling);
	Map.AddLine({-256, 256}, {0, 256}, west, -1, Wall);
	const int westStep = Map.AddLine({0, 256}, {0, -256}, west, passage, 0, step, step);
	Map.AddLine({0, -256}, {-256, -256}, west, -1, Wall);
	Map.AddLine({-256, -256}, {-256, 256}, west, -1, Wall);
	Map.AddLine({0, 256}, {64, 256}, passage, -1, Wall);
	const int eastStep = Map.AddLine({64, 256}, {64, -256}, passage, east, 0, step, step);
	Map.AddLine({64, -256}, {0, -256}, passage, -1, Wall);
	const int eastWalls[] = {Map.AddLine({64, 256}, {256, 256}, east, -1, Wall),
		Map.AddLine({256, 256}, {256, -256}, east, -1, Wall), Map.AddLine({256, -256}, {64, -256}, east, -1, Wall)};
	// The west room and the passage split at x = 0, both split from the east
	// room at x = 64; the root is the last node.
	Map.SplitInTwo(0, 0, 0, -1);
	FNode root = Map.Nodes[0];
	root.X = 64 * FRACUNIT;
	root.Children[0] = 0u << 1;
	root.Children[1] = (2u << 1) | NODECHILD_Subsector;
	Map.Nodes.push_back(root);
	Map.Publish();

	FViewCanvas canvas(320, 240);
	canvas.Draw(ViewFrom(-128, 0, 41));
	SaveViewPicture(canvas.Canvas, "steps_that_meet");
	std::vector<uint8_t> runs;
	for (int y = 0; y < 240; ++y)
		if (runs.empty() || runs.back() != canvas.At(160, y))
			runs.push_back(canvas.At(160, y));
	// From the top at the centre: the ceiling, the east room's upper wall,
	// the passage's lower wall, the west floor.
	const std::vector<uint8_t> want = {CeilingColor, BandA, FloorColor};
	EXPECT_EQ(runs, want);
	for (int x = 0; x < 320; ++x)
		EXPECT_EQ(RowsOf(canvas, x, WallColor).first, -1) << "column " << x;
	EXPECT_EQ(Level.Lines[size_t(westStep)].Flags & LF_Mapped, LF_Mapped);
	EXPECT_EQ(Level.Lines[size_t(eastStep)].Flags & LF_Mapped, LF_Mapped);
	for (int line : eastWalls)
		EXPECT_EQ(Level.Lines[size_t(line)].Flags & LF_Mapped, 0u) << "line " << line;
	EXPECT_EQ(UndrawnPixelsIn(ViewFrom(-128, 0, 41)).Count, 0);
}

TEST_F(RenderView, StrangeViewpointsDrawSafely)
{
	// A zero-height sector, and views outside the map, inside a wall, and at
	// the ends of the coordinate range: nothing may be written outside the
	// window (the sanitizer build checks the rest).
	Room(255, 0);
	const FViewPoint views[] = {
		ViewFrom(0, 0, 0),
		ViewFrom(0, 0, 64),
		ViewFrom(5000, 5000, 41, ANGLE_180),
		ViewFrom(256, 0, 41, ANGLE_90),
		ViewFrom(32767, -32768, 32767, ANGLE_45),
		ViewFrom(-32768, 32767, -32768, ANGLE_270 + 5),
	};
	for (const FViewPoint &view : views)
	{
		for (int32_t pitch : {0, int32_t(ANGLE_90), -int32_t(ANGLE_90)})
		{
			FViewPoint tilted = view;
			tilted.Pitch = pitch;
			FViewCanvas canvas(140, 100);
			R_RenderViewToCanvas(&canvas.Canvas, 20, 10, 100, 80, tilted);
			for (int x = 0; x < 140; ++x)
			{
				ASSERT_EQ(canvas.At(x, 0), 77);
				ASSERT_EQ(canvas.At(x, 99), 77);
			}
			for (int y = 0; y < 100; ++y)
			{
				ASSERT_EQ(canvas.At(0, y), 77);
				ASSERT_EQ(canvas.At(139, y), 77);
			}
		}
	}
}

// The sky's scroll is counted in fixed point per frame: columns = speed x
// tics, with the speed converted once when the level sets or changes it.
TEST(RenderSky, ScrollFollowsTheLevelsSpeeds)
{
	FScopedState state;
	state.Keep(LevelState.Sky1Speed).Keep(LevelState.Sky2Speed).Keep(R_Sky);
	LevelState.Sky1Speed = 0.5f;
	LevelState.Sky2Speed = -2.0f;
	R_PrepareSky();
	struct Case
	{
		ESkyLayer Layer;
		int32_t Tics;
		int64_t Columns;
	} const cases[] = {
		{ESkyLayer::First, 0, 0},
		{ESkyLayer::First, 35, 17},
		{ESkyLayer::First, 35 * 60 * 60, 63000},
		{ESkyLayer::Second, 10, -20},
	};
	for (const Case &c : cases)
		EXPECT_EQ(R_SkyScroll(c.Layer, c.Tics), c.Columns) << c.Tics;
	// A speed the level changes later counts from the next frame on.
	LevelState.Sky1Speed = float(1.5 * 0.035);
	EXPECT_NEAR(double(R_SkyScroll(ESkyLayer::First, 35 * 100)), 1.5 * 0.035 * 35 * 100, 1.0);
}
