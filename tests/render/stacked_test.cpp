// Stacked sectors by pixel facts: a floor whose viewpoint is a stack point
// shows the lower area through it, seen from the eye moved by the step
// between the two points, with the floor's own flat laid over that view at
// the point's plane alpha.
#include <gtest/gtest.h>

#include "core/dthinker.h"
#include "objects/a_skyviewpoint.h"
#include "render/r_draw.h"
#include "tests/render/view_support.h"
#include "tests/support/scopedstate.h"
#include "video/v_palette.h"

namespace
{
constexpr uint8_t LowerFloorColor = TestCubeIndex(5, 5, 0);
constexpr uint8_t LowerWallColor = TestCubeIndex(0, 0, 0);

// The upper room (x, y -256..256, floor 0, ceiling 128, sector UpperRoom)
// and a lower room of the same size at (1256, 1000), floor -64 and ceiling
// 0 (sector LowerRoom), each with walls and floor of its own colour.
class RenderSkyViewpoint : public FRoomViewTest
{
protected:
	static constexpr int UpperRoom = 0, LowerRoom = 1;

	void BuildRooms(FTestLevel &map)
	{
		const int lowerWall = AddSolidTexture(LowerWallColor);
		const int lowerFloor = AddSolidTexture(LowerFloorColor);
		ASSERT_EQ(map.AddSector(0, 128, 255, Floor, Ceiling), UpperRoom);
		ASSERT_EQ(map.AddSector(-64, 0, 255, lowerFloor, Ceiling), LowerRoom);
		AddSquareRoom(map, UpperRoom, 256, Wall);
		const FLevelCorner nw{1000, 1256}, ne{1512, 1256}, se{1512, 744}, sw{1000, 744};
		map.AddLine(nw, ne, LowerRoom, -1, lowerWall);
		map.AddLine(ne, se, LowerRoom, -1, lowerWall);
		map.AddLine(se, sw, LowerRoom, -1, lowerWall);
		map.AddLine(sw, nw, LowerRoom, -1, lowerWall);
		map.SplitInTwo(500, 0, 0, -1);  // subsector 0 (the upper room) west of x = 500
		map.Publish();
	}
};

uint8_t HalfOver(uint8_t flat, uint8_t below)
{
	return R_BlendPixels(GamePalette.BlendTables[32], flat, GamePalette.BlendTables[32], below);
}

// The upper room looks through its floor into the lower room. Seen from 41
// up at the middle of the upper room, facing east, rows 151..198 of column
// 160 look at the lower room's east wall and the rows below at its floor; a
// view from the lower point itself (0 high) would meet that floor from row
// 169 on.
TEST_F(RenderSkyViewpoint, AStackedFloorShowsTheLowerAreaUnderItsFlat)
{
	struct Case
	{
		int32_t Alpha;
		uint8_t WallRow, FloorRow;  // the colours at rows 185 and 230
	};
	const Case cases[] = {
		{0, LowerWallColor, LowerFloorColor},
		{32896, HalfOver(FloorColor, LowerWallColor), HalfOver(FloorColor, LowerFloorColor)},
		{PlaneOpaque, FloorColor, FloorColor},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << "alpha " << c.Alpha);
		FScopedState state;
		state.OnExit([] { DThinker::ClearAllThinkers(); });
		FTestLevel map;
		BuildRooms(map);

		AStackPoint *top = new AStackPoint;
		AStackPoint *bottom = new AStackPoint;
		top->X = top->Y = top->Z = 0;
		bottom->X = 1256 * FRACUNIT;
		bottom->Y = 1000 * FRACUNIT;
		bottom->Z = 0;
		top->Always = bottom->Always = 1;
		top->Partner = bottom;
		bottom->Partner = top;
		bottom->PlaneAlpha = c.Alpha;
		Level.Sectors[UpperRoom].FloorSkyBox = bottom;
		Level.Sectors[LowerRoom].CeilingSkyBox = top;

		FViewCanvas canvas(320, 240);
		canvas.Draw(ViewFrom(0, 0, 41));
		SaveViewPicture(canvas.Canvas, "stacked_floor_" + std::to_string(c.Alpha));
		EXPECT_EQ(canvas.At(160, 185), c.WallRow);
		EXPECT_EQ(canvas.At(160, 230), c.FloorRow);
		EXPECT_EQ(canvas.At(160, 100), WallColor) << "the upper room's own wall";
		EXPECT_EQ(canvas.At(160, 20), CeilingColor);
	}
}

// Without a partner a stack point is seen from where it stands, and a
// viewpoint that is not always drawn leaves a flat floor alone.
TEST_F(RenderSkyViewpoint, AFlatFloorShowsAViewOnlyThroughAStackPoint)
{
	struct Case
	{
		const char *Name;
		uint8_t Always;
		uint8_t WallRow;
	};
	const Case cases[] = {{"sky viewpoint", 0, FloorColor}, {"stack point without partner", 1, LowerFloorColor}};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FScopedState state;
		state.OnExit([] { DThinker::ClearAllThinkers(); });
		FTestLevel map;
		BuildRooms(map);

		ASkyViewpoint *viewpoint = new ASkyViewpoint;
		viewpoint->X = 1256 * FRACUNIT;
		viewpoint->Y = 1000 * FRACUNIT;
		viewpoint->Z = 0;
		viewpoint->Always = c.Always;
		Level.Sectors[UpperRoom].FloorSkyBox = viewpoint;

		FViewCanvas canvas(320, 240);
		canvas.Draw(ViewFrom(0, 0, 41));
		EXPECT_EQ(canvas.At(160, 185), c.WallRow);
	}
}
}  // namespace
