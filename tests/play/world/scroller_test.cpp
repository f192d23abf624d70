// Scrollers: constant, displacement and accelerative speeds on walls, floors,
// ceilings and the carry amounts; the smoothing they ask for; speeds
// measured along a line; savegames that resume them or are refused.
#include "play/world/p_scroll.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/m_fixed.h"
#include "game/g_level.h"
#include "maps/p_level.h"
#include "render/r_interpolate.h"
#include "tests/play/world/scroll_rooms.h"

namespace
{
double ToUnits(fixed_t value)
{
	return value / 65536.0;
}

// The offsets the kind moves, in map units: x and y.
std::vector<double> Offsets(EScrollKind kind, int32_t affectee)
{
	if (kind == SCROLL_Side)
	{
		const FSide &side = Level.Sides[size_t(affectee)];
		return {ToUnits(side.TextureOffset), ToUnits(side.RowOffset)};
	}
	if (kind == SCROLL_Carry)
	{
		const int32_t *scrolls = LevelState.SectorScrolls + 2 * affectee;
		return {ToUnits(scrolls[0]), ToUnits(scrolls[1])};
	}
	const FSector &sector = Level.Sectors[size_t(affectee)];
	if (kind == SCROLL_Floor)
		return {ToUnits(sector.FloorXOffset), ToUnits(sector.FloorYOffset)};
	return {ToUnits(sector.CeilingXOffset), ToUnits(sector.CeilingYOffset)};
}

int32_t WestSide()
{
	return FLevelFixture::LineBetween(0, 0, 0, 256).SideFront;
}

// Raises the control sector's floor and ceiling by units.
void RaiseControl(double units)
{
	FSector &control = Level.Sectors[ScrollControl];
	control.FloorPlane.D = fixed_t(control.FloorPlane.D - Units(units));
	control.CeilingPlane.D = fixed_t(control.CeilingPlane.D + Units(units));
}
}  // namespace

// Each kind moves its own offsets by the same speeds: per tic for a constant
// scroller, by the control's movement for a displacement scroller (nothing
// once it stands), and by a speed growing every tic for an accelerative one.
TEST(Scroller, OffsetsMoveByTheSpeedOfEachRule)
{
	struct FCase
	{
		const char *Rule;
		int32_t Control;
		EScrollAccel Accel;
		std::vector<double> XPerTic;
	} cases[] = {
		{"constant", ScrollNoControl, SCROLL_Steady, {0.5, 1.0, 1.5, 2.0, 2.5}},
		// Floor and ceiling both move 8 a tic for three tics: 16 x 0.5.
		{"displacement", ScrollControl, SCROLL_Steady, {8, 16, 24, 24, 24}},
		{"accelerative", ScrollNoControl, SCROLL_Accelerative, {0.5, 1.5, 3.0, 5.0, 7.5}},
	};
	for (const FCase &c : cases)
	{
		for (EScrollKind kind : {SCROLL_Side, SCROLL_Floor, SCROLL_Ceiling, SCROLL_Carry})
		{
			SCOPED_TRACE(std::string(c.Rule) + " kind " + std::to_string(kind));
			FScrollLevel level(ScrollRoomsMap());
			const int32_t affectee = kind == SCROLL_Side ? WestSide() : ScrollRoom;
			new DScroller(kind, FRACUNIT / 2, FRACUNIT / 4, c.Control, affectee, c.Accel);
			std::vector<double> xs, ys;
			double carriedX = 0, carriedY = 0;
			for (int tic = 0; tic < 5; ++tic)
			{
				if (tic < 3)
					RaiseControl(8);
				LevelState.ClearSectorScrolls();
				RunTic();
				const std::vector<double> offsets = Offsets(kind, affectee);
				// The carry amounts start from 0 every tic; add them up.
				carriedX = kind == SCROLL_Carry ? carriedX + offsets[0] : offsets[0];
				carriedY = kind == SCROLL_Carry ? carriedY + offsets[1] : offsets[1];
				xs.push_back(carriedX);
				ys.push_back(carriedY * 2);
			}
			EXPECT_EQ(xs, c.XPerTic);
			EXPECT_EQ(ys, c.XPerTic) << "y runs at half the speed";
		}
	}
}

// Two carrying scrollers of one sector add up in its carry amount for the
// tic; one stopped at (0, 0) changes nothing and stays.
TEST(Scroller, CarryAmountsAddUpAndAStoppedScrollerStays)
{
	FScrollLevel level(ScrollRoomsMap());
	new DScroller(SCROLL_Carry, FRACUNIT, 0, ScrollNoControl, ScrollRoom, SCROLL_Steady);
	new DScroller(SCROLL_Carry, FRACUNIT / 2, -FRACUNIT, ScrollNoControl, ScrollRoom, SCROLL_Steady);
	auto *stopped = new DScroller(SCROLL_Floor, 0, 0, ScrollNoControl, ScrollRoom, SCROLL_Steady);
	for (int tic = 0; tic < 3; ++tic)
	{
		LevelState.ClearSectorScrolls();
		RunTic();
		EXPECT_EQ(Offsets(SCROLL_Carry, ScrollRoom), (std::vector<double>{1.5, -1.0}));
		EXPECT_EQ(Offsets(SCROLL_Carry, ScrollPool), (std::vector<double>{0, 0}));
	}
	EXPECT_EQ(Offsets(SCROLL_Floor, ScrollRoom), (std::vector<double>{0, 0}));
	EXPECT_EQ(ThinkerClasses(STAT_SCROLLER).size(), 3u);
	stopped->dx = FRACUNIT;  // a special's new speed, in place
	RunTic();
	EXPECT_EQ(Offsets(SCROLL_Floor, ScrollRoom), (std::vector<double>{1, 0}));
}

// Walls, floors and ceilings are smoothed while scrolled and no longer once
// their scroller goes; a carrying scroller moves nothing drawn. A wall
// scroller marks its side against impact decals.
TEST(Scroller, SmoothingFollowsTheScrollersLife)
{
	struct FCase
	{
		EScrollKind Kind;
		int Added;
	} cases[] = {{SCROLL_Side, 1}, {SCROLL_Floor, 1}, {SCROLL_Ceiling, 1}, {SCROLL_Carry, 0}};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(int(c.Kind));
		FScrollLevel level(ScrollRoomsMap());
		const int before = R_InterpolationCount();
		const int32_t affectee = c.Kind == SCROLL_Side ? WestSide() : ScrollRoom;
		auto *scroller = new DScroller(c.Kind, FRACUNIT, 0, ScrollNoControl, affectee, SCROLL_Steady);
		EXPECT_EQ(R_InterpolationCount(), before + c.Added);
		if (c.Kind == SCROLL_Side)
		{
			EXPECT_NE(Level.Sides[size_t(affectee)].Flags & WALLF_NoDecals, 0);
		}
		scroller->Destroy();
		DObject::DestroyPendingObjects();
		EXPECT_EQ(R_InterpolationCount(), before);
	}
}

// A line-relative scroller turns the speed into the line's frame: along
// the line and across it, over the line's length.
TEST(Scroller, LineRelativeSpeedsFollowTheLine)
{
	FScrollLevel level(ScrollRoomsMap());
	struct FCase
	{
		const char *Line;
		FLine Shape;
		double Dx, Dy;
	} cases[] = {
		{"east along x", {}, -1.0, 0.0},
		{"north along y", {}, 0.0, -1.0},
		{"diagonal", {}, -0.7071, -0.7071},
	};
	cases[0].Shape.Dx = Units(128);
	cases[1].Shape.Dy = Units(128);
	cases[2].Shape.Dx = cases[2].Shape.Dy = Units(64);
	for (FCase &c : cases)
	{
		SCOPED_TRACE(c.Line);
		c.Shape.SideFront = WestSide();
		auto *scroller = new DScroller(FRACUNIT, 0, &c.Shape, ScrollNoControl, SCROLL_Steady);
		EXPECT_NEAR(ToUnits(scroller->dx), c.Dx, 0.002);
		EXPECT_NEAR(ToUnits(scroller->dy), c.Dy, 0.002);
		EXPECT_EQ(scroller->affectee, WestSide());
		scroller->Destroy();
	}
	FLine point{};
	EXPECT_FALSE(P_LineHasLength(&point));
	EXPECT_TRUE(P_LineHasLength(&cases[2].Shape));
}

// A scroller read back goes on from the speed it had built up, as the one
// that stayed does.
TEST(Scroller, ASavedScrollerResumesItsAcceleration)
{
	FScrollLevel level(ScrollRoomsMap());
	auto *kept = new DScroller(SCROLL_Floor, FRACUNIT / 2, FRACUNIT / 8, ScrollControl, ScrollRoom, SCROLL_Accelerative);
	for (int tic = 0; tic < 4; ++tic)
	{
		RaiseControl(1);
		RunTic();
	}
	auto *read = static_cast<DScroller *>(ReadThinker(WriteThinker(kept)));
	ASSERT_NE(read, nullptr);
	EXPECT_EQ(read->vdx, kept->vdx);
	EXPECT_EQ(read->vdy, kept->vdy);
	EXPECT_EQ(read->lastHeight, kept->lastHeight);
	EXPECT_EQ(read->control, ScrollControl);
	EXPECT_EQ(read->kind, SCROLL_Floor);
	read->MoveToStatList(STAT_SCROLLER);
	const fixed_t before = Level.Sectors[ScrollRoom].FloorXOffset;
	RaiseControl(1);
	RunTic();
	// Both scrollers took the same step.
	EXPECT_EQ(Level.Sectors[ScrollRoom].FloorXOffset - before, 2 * kept->vdx);
	EXPECT_EQ(read->vdx, kept->vdx);
}

// A savegame whose scroller names a kind, an element or a control the level
// cannot have is refused, naming the class.
TEST(Scroller, RecordsTheLevelCannotHoldAreRefused)
{
	FScrollLevel level(ScrollRoomsMap());
	struct FCase
	{
		const char *Field;
		int32_t Kind, Affectee, Control;
		const char *Message;
	} cases[] = {
		{"kind", 4, ScrollRoom, ScrollNoControl, "DScroller of kind 4"},
		{"side", SCROLL_Side, 5000, ScrollNoControl, "DScroller of side 5000"},
		{"sector", SCROLL_Carry, -2, ScrollNoControl, "DScroller of sector -2"},
		{"control", SCROLL_Floor, ScrollRoom, 4, "DScroller with control sector 4"},
		{"control below -1", SCROLL_Floor, ScrollRoom, -2, "DScroller with control sector -2"},
	};
	auto *scroller = new DScroller(SCROLL_Floor, FRACUNIT, 0, ScrollNoControl, ScrollRoom, SCROLL_Steady);
	EXPECT_EQ(ThinkerRefusal(WriteThinker(scroller)), "(nothing raised)");
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Field);
		scroller->kind = c.Kind;
		scroller->affectee = c.Affectee;
		scroller->control = c.Control;
		EXPECT_NE(ThinkerRefusal(WriteThinker(scroller)).find(c.Message), std::string::npos);
	}
	scroller->kind = SCROLL_Floor;
	scroller->affectee = ScrollRoom;
	scroller->control = ScrollNoControl;
}

// A fast accelerative wall outgrows every 32-bit speed within minutes; the
// sums wrap as the device's do and the wall keeps scrolling.
TEST(Scroller, AnAcceleratingWallRunsForHoursOfPlay)
{
	FScrollLevel level(ScrollRoomsMap());
	auto *scroller = new DScroller(SCROLL_Side, 2 * FRACUNIT, -3 * FRACUNIT, ScrollNoControl, WestSide(),
	                               SCROLL_Accelerative);
	uint32_t expectedX = 0, speedX = 0;
	for (int tic = 0; tic < 200000; ++tic)
	{
		scroller->Tick();
		speedX += uint32_t(2 * FRACUNIT);
		expectedX += speedX;
	}
	EXPECT_EQ(uint32_t(Level.Sides[size_t(WestSide())].TextureOffset), expectedX);
	EXPECT_EQ(uint32_t(scroller->vdx), speedX);
}
