// Views that must leave no pixel undrawn (two skies of different heights
// side by side, the eye on a wall's extension), the one case that must (a
// wall whose texture is missing), and the light table each light level is
// drawn with up close.
#include <gtest/gtest.h>

#include "render/r_light.h"
#include "render/r_tables.h"
#include "tests/render/view_support.h"
#include "tests/support/scopedstate.h"

namespace
{
constexpr uint8_t SkyColor = TestCubeIndex(5, 5, 0);
constexpr uint8_t StepColor = TestCubeIndex(5, 0, 5);
constexpr int Width = 320, Height = 240;

class RenderHoles : public FRoomViewTest
{
protected:
	void SetUp() override
	{
		FRoomViewTest::SetUp();
		Step = AddSolidTexture(StepColor);
		State.OnExit([] {
			LevelSky1Texture = 0;
			R_PrepareSky();
			R_SetLightVisibility(8.0f);
			V_ClearTextureRegistry();
		});
		State.Keep(LevelSkyFlat);
	}

	void UseSky()
	{
		LevelSkyFlat = Ceiling;
		LevelSky1Texture = AddSolidTexture(SkyColor, 256, 128);
		R_PrepareSky();
	}

	FScopedState State;
	int Step = 0;
};

std::string Describe(const FUndrawnPixels &holes)
{
	return std::to_string(holes.Count) + " undrawn pixels in " + std::to_string(holes.Columns) + " columns, first at " +
		std::to_string(holes.FirstX) + "," + std::to_string(holes.FirstY);
}
}  // namespace

// Between two sky sectors no upper wall is drawn: the front ceiling takes the
// back's height and the sky fills what lies above, whichever side is higher.
// A sky sector closed to nothing (floor and ceiling at one height, as the
// games' maps fence outdoor areas) is where the other rule left holes: the
// rows between the two ceilings got no wall, no sky and no plane.
TEST_F(RenderHoles, TwoSkyCeilingsOfDifferentHeightsLeaveNoHole)
{
	UseSky();
	// Without falloff every colour is the texture's own.
	R_SetLightVisibility(0.0f);
	struct Case
	{
		int WestFloor, WestCeiling, EastFloor, EastCeiling;
	} const cases[] = {
		{0, 128, 0, 256},
		{0, 256, 0, 128},
		{0, 96, 0, 400},
		{0, 64, 0, 0},     // closed at the floor
		{0, 200, 96, 96},  // closed, raised
		{0, 128, 48, 48},
		{48, 256, 0, 64},
	};
	for (const Case &c : cases)
	{
		FTestLevel map;
		const int west = map.AddSector(c.WestFloor, c.WestCeiling, 255, Floor, Ceiling);
		const int east = map.AddSector(c.EastFloor, c.EastCeiling, 255, Floor, Ceiling);
		AddTwoRooms(map, west, east, 256, Wall, Step);
		const std::string what = std::to_string(c.WestFloor) + ".." + std::to_string(c.WestCeiling) + " beside " +
			std::to_string(c.EastFloor) + ".." + std::to_string(c.EastCeiling);
		std::vector<FViewPoint> views;
		for (const FLevelCorner &at : {FLevelCorner{-128, 0}, FLevelCorner{-200, 100}, FLevelCorner{-40, -200}})
			for (angle_t angle : {angle_t(0), ANGLE_45 / 3, ANGLE_90 - ANGLE_45 / 2, ANGLE_270 + ANGLE_45})
				views.push_back(ViewFrom(at.X, at.Y, c.WestFloor + 41, angle));
		if (c.EastCeiling - c.EastFloor > 41)
			views.push_back(ViewFrom(128, 0, c.EastFloor + 41, ANGLE_180));
		for (const FViewPoint &view : views)
		{
			FViewPoint up = view;
			up.Pitch = -int32_t(ANGLE_90 / 6);
			for (const FViewPoint &v : {view, up})
			{
				const FUndrawnPixels holes = UndrawnPixelsIn(v);
				EXPECT_EQ(holes.Count, 0) << what << ", from " << (v.X >> FRACBITS) << "," << (v.Y >> FRACBITS)
				                          << " at angle " << std::hex << v.Angle << std::dec << ": " << Describe(holes);
			}
		}
		// No upper wall between the skies: straight ahead, the step's colour
		// starts no higher than the top of a lower wall (the east floor, 128
		// units off: 192 rows per unit at distance 1 on this window), and the
		// top row is sky or the far wall.
		FViewCanvas canvas(Width, Height);
		canvas.Draw(ViewFrom(-128, 0, c.WestFloor + 41));
		SaveViewPicture(canvas.Canvas, "two_skies_" + std::to_string(c.WestCeiling) + "_" + std::to_string(c.EastFloor) +
			"_" + std::to_string(c.EastCeiling));
		const int lowerTop = std::min(Height / 2 - (c.EastFloor - c.WestFloor - 41) * 192 / 128, Height);
		for (int y = 0; y < lowerTop - 1; ++y)
			ASSERT_NE(canvas.At(160, y), StepColor) << what << ", row " << y;
		EXPECT_TRUE(canvas.At(160, 0) == SkyColor || canvas.At(160, 0) == WallColor) << what;
	}
}

// An edge-on wall's two ends fall into the same column however far the eye
// is along its line and whichever way it looks, so the walls on either side
// meet without a crack.
TEST_F(RenderHoles, EyeOnAWallsExtensionLeavesNoCrack)
{
	FTestLevel map;
	const int west = map.AddSector(0, 128, 200, Floor, Ceiling);
	const int east = map.AddSector(0, 128, 160, Floor, Ceiling);
	// The east room is narrower: its north wall runs along y = 100 from the
	// dividing line, and the eye stands on that line's extension.
	AddTwoRooms(map, west, east, 100, Wall, Step);
	int views = 0;
	for (const int distance : {1, 7, 30, 101, 180, 255})
		for (int turn = -12; turn <= 12; ++turn)
		{
			FViewPoint view = ViewFrom(-distance, 100, 41, angle_t(int64_t(turn) * 3 * (int64_t(ANGLE_90) / 90)));
			const FUndrawnPixels holes = UndrawnPixelsIn(view);
			EXPECT_EQ(holes.Count, 0) << "eye " << distance << " units from the wall's end, turned " << turn * 3
			                          << " degrees: " << Describe(holes);
			++views;
		}
	EXPECT_EQ(views, 6 * 25);
}

// The classic renderer leaves a wall without its texture undrawn: what was on
// the canvas shows through in exactly those rows.
TEST_F(RenderHoles, MissingWallTextureLeavesTheWallUndrawn)
{
	FTestLevel map;
	const int sector = map.AddSector(0, 128, 255, Floor, Ceiling);
	const FLevelCorner nw{-256, 256}, ne{256, 256}, se{256, -256}, sw{-256, -256};
	map.AddLine(nw, ne, sector, -1, Wall);
	map.AddLine(ne, se, sector, -1, 0);  // the east wall, ahead, has none
	map.AddLine(se, sw, sector, -1, Wall);
	map.AddLine(sw, nw, sector, -1, Wall);
	map.Publish();
	const FUndrawnPixels holes = UndrawnPixelsIn(ViewFrom(0, 0, 41));
	// The east wall spans the middle columns; its rows (55..150 at the centre,
	// see the wall-rows view test) are the only undrawn ones.
	EXPECT_GT(holes.Count, 0);
	FViewCanvas canvas(Width, Height, 0);
	canvas.Draw(ViewFrom(0, 0, 41));
	EXPECT_EQ(canvas.At(160, 100), 0);
	EXPECT_EQ(canvas.At(160, 10), CeilingColor);
	EXPECT_EQ(canvas.At(160, 230), FloorColor);
	EXPECT_EQ(UndrawnPixelsIn(ViewFrom(0, 0, 41, ANGLE_90)).Count, 0) << "the north wall is drawn";
}

// Sector light in steps of 16 and four tables per step: level L starts at
// table (15 - L / 16) x 4. Without visibility the distance takes nothing
// off, so the wall ahead shows exactly that table.
TEST_F(RenderHoles, EachLightLevelDrawsWithItsClassicTable)
{
	R_SetLightVisibility(0.0f);
	for (int light = 0; light <= 256; light += 16)
	{
		const int level = std::min(light, 255);
		FTestLevel map;
		const int sector = map.AddSector(0, 128, level, Floor, Ceiling);
		AddSquareRoom(map, sector, 256, Wall);
		map.Publish();
		FViewCanvas canvas(Width, Height);
		canvas.Draw(ViewFrom(0, 0, 41));
		const int table = std::min((15 - level / 16) * 4, NUMCOLORMAPS - 1);
		EXPECT_EQ(canvas.At(160, 100), DefaultColormap[table * 256 + WallColor]) << "light " << level;
		EXPECT_EQ(canvas.At(160, 230), DefaultColormap[table * 256 + FloorColor]) << "light " << level;
		EXPECT_EQ(canvas.At(160, 10), DefaultColormap[table * 256 + CeilingColor]) << "light " << level;
	}
}
