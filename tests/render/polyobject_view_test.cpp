// Polyobjects in the 3D view: a polyobject's segs are drawn by the subsector
// that holds it, at the place the polyobject is now, and never where the
// node builder filed them; walls nearer to the eye still hide them.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "play/world/po_man.h"
#include "tests/render/view_support.h"
#include "tests/support/scopedstate.h"

namespace
{
constexpr uint8_t DoorColor = TestCubeIndex(5, 0, 5);

// West room x -256..0 and east room x 0..256 (its north wall at y = 128),
// open to each other below y = 128; the west room's wall at x = 0 above
// that. A one-sided door line faces west at x = 128, filed with the east
// room's segs.
class PolyobjectView : public FRoomViewTest
{
protected:
	void SetUp() override
	{
		FRoomViewTest::SetUp();
		State.OnExit([] { V_ClearTextureRegistry(); });
		State.Hold(Polyobjects, &Poly).Hold(PolyobjectCount, 1);
		Door = AddSolidTexture(DoorColor);
		const int west = Map.AddSector(0, 128, 255, Floor, Ceiling);
		const int east = Map.AddSector(0, 128, 255, Floor, Ceiling);
		const FLevelCorner nw{-256, 256}, n{0, 256}, s{0, -256}, sw{-256, -256};
		const FLevelCorner ne{256, 128}, nm{0, 128}, se{256, -256};
		Map.AddLine(nw, n, west, -1, Wall);
		Map.AddLine(n, nm, west, -1, Wall);
		Map.AddLine(nm, s, west, east, 0);
		Map.AddLine(s, sw, west, -1, Wall);
		Map.AddLine(sw, nw, west, -1, Wall);
		Map.AddLine(nm, ne, east, -1, Wall);
		Map.AddLine(ne, se, east, -1, Wall);
		Map.AddLine(se, s, east, -1, Wall);
		const int doorLine = Map.AddLine({128, 32}, {128, -32}, east, -1, Door);
		Map.SplitInTwo(0, 0, 0, -1);
		Map.Publish();
		for (FSeg &seg : Level.Segs)
		{
			if (seg.Linedef == &Level.Lines[size_t(doorLine)])
			{
				seg.Flags |= SEGF_Polyobject;
				Poly.SegList = {&seg};
			}
		}
		ASSERT_EQ(Poly.SegList.size(), 1u);
	}

	// The colour in the middle of a 320 x 240 view from (-200, 0) at eye
	// height 41 towards (x, y).
	uint8_t MiddleTowards(double x, double y)
	{
		const double turns = std::atan2(y, x + 200) / (2 * std::numbers::pi);
		const angle_t angle = angle_t(int64_t(std::llround(turns * 4294967296.0)));
		FViewCanvas canvas(320, 240);
		canvas.Draw(ViewFrom(-200, 0, 41, angle));
		return canvas.At(160, 120);
	}

	void MoveDoorTo(int x, int top, int bottom)
	{
		FSeg &seg = *Poly.SegList[0];
		*seg.StartVertex = {x * FRACUNIT, top * FRACUNIT};
		*seg.EndVertex = {x * FRACUNIT, bottom * FRACUNIT};
	}

	FTestLevel Map;
	FScopedState State;
	FPolyobject Poly{};
	int Door = 0;
};
}  // namespace

TEST_F(PolyobjectView, ASubsectorDrawsItsPolyobjectAndNoOtherDrawsItsSegs)
{
	// Filed with the east room but held by none: not drawn at all.
	EXPECT_EQ(MiddleTowards(128, 0), WallColor);
	Level.Subsectors[1].Polyobj = &Poly;
	EXPECT_EQ(MiddleTowards(128, 0), DoorColor);
	// Moved, it is drawn where it is now.
	MoveDoorTo(64, 96, 32);
	EXPECT_EQ(MiddleTowards(64, 64), DoorColor);
	EXPECT_EQ(MiddleTowards(128, 0), WallColor);
	Level.Subsectors[1].Polyobj = nullptr;
	Level.Subsectors[0].Polyobj = &Poly;
	EXPECT_EQ(MiddleTowards(64, 64), DoorColor);
}

TEST_F(PolyobjectView, AWallNearerToTheEyeHidesAPolyobjectBehindIt)
{
	Level.Subsectors[1].Polyobj = &Poly;
	// Slid north out of the east room, behind the west room's wall above
	// y = 128 as seen from the eye.
	MoveDoorTo(64, 220, 180);
	EXPECT_EQ(MiddleTowards(64, 200), WallColor);
}
