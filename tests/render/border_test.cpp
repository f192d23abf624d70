// The view window applied to the screen and the border around it: filled
// outside the window down to the bar, never inside the window or over the
// bar, and only while its counter runs.
#include <gtest/gtest.h>

#include <cstring>

#include "render/r_main.h"
#include "tests/render/render_support.h"
#include "tests/support/scopedstate.h"
#include "ui/statusbar/sbar.h"
#include "video/v_video.h"

namespace
{
constexpr uint8_t Sentinel = 0xAA;

class RenderBorder : public FRenderTest
{
protected:
	DFrameBuffer Screen{320, 240};
	// After the screen, so the globals let go of it before it goes.
	FScopedState State;

	void SetUp() override
	{
		FRenderTest::SetUp();
		Screen.Lock();
		State.Hold(ScreenFrameBuffer, &Screen)
			.Hold(RenderTargetCanvas, &Screen)
			.OnExit([blocks = int(screenblocks)] { screenblocks = blocks; })  // a variable: set, not copied
			.Hold(ST_BarTop, 208);
	}
	void TearDown() override
	{
		Screen.Unlock();
		FRenderTest::TearDown();
	}
	void Fill() { memset(Screen.Buffer, Sentinel, size_t(Screen.Pitch) * size_t(Screen.Height)); }
	uint8_t At(int x, int y) const { return Screen.Buffer[y * Screen.Pitch + x]; }
};
}  // namespace

TEST_F(RenderBorder, BorderGoesAroundTheWindowWhileItsCounterRuns)
{
	screenblocks = 5;
	R_ApplyViewSize();
	EXPECT_FALSE(ViewSizeChangePending);
	EXPECT_EQ(ViewAreaLeft, 80);
	EXPECT_EQ(ViewAreaTop, 52);
	EXPECT_EQ(ViewAreaWidth, 160);
	EXPECT_EQ(ViewAreaHeight, 104);
	EXPECT_FALSE(ViewFillsScreen);
	EXPECT_STREQ(*r_viewsize, "160 x 104");
	ASSERT_GT(ViewBorderRefreshCount, 0);

	Fill();
	ViewBorderRefreshCount = 1;
	R_RefreshViewBorder(false);
	EXPECT_EQ(ViewBorderRefreshCount, 0);
	// Without a border flat the border is colour 0, on all four sides.
	const struct
	{
		int X, Y;
		uint8_t Want;
	} points[] = {
		{0, 0, 0}, {319, 51, 0}, {79, 100, 0}, {240, 100, 0}, {100, 156, 0}, {319, 207, 0},
		{80, 52, Sentinel}, {239, 155, Sentinel}, {160, 100, Sentinel},  // the window
		{0, 208, Sentinel}, {319, 239, Sentinel},                       // the bar
	};
	for (const auto &p : points)
		EXPECT_EQ(At(p.X, p.Y), p.Want) << p.X << "," << p.Y;

	// The counter has run out: nothing is drawn.
	Fill();
	R_RefreshViewBorder(false);
	EXPECT_EQ(At(0, 0), Sentinel);

	// A full-width view has no border at all.
	screenblocks = 10;
	R_ApplyViewSize();
	EXPECT_EQ(ViewAreaHeight, 208);
	Fill();
	R_RefreshViewBorder(false);
	EXPECT_EQ(ViewBorderRefreshCount, 0);
	EXPECT_EQ(At(0, 0), Sentinel);
	screenblocks = 11;
	R_ApplyViewSize();
	EXPECT_TRUE(ViewFillsScreen);
}

// The top count (the given name R_BorderTopRedrawCount) redraws only the rows
// above the window, where the console and the notify lines were, and runs
// down with the whole border's count too.
TEST_F(RenderBorder, TopCountRedrawsOnlyTheRowsAboveTheWindow)
{
	State.Keep(ViewBorderRefreshCount).Keep(ViewBorderTopRefreshCount);
	screenblocks = 5;
	R_ApplyViewSize();
	ASSERT_EQ(ViewAreaTop, 52);
	ViewBorderRefreshCount = 0;
	ViewBorderTopRefreshCount = 2;
	Fill();
	R_RefreshViewBorder(false);
	EXPECT_EQ(ViewBorderTopRefreshCount, 1);
	EXPECT_EQ(At(0, 0), 0);
	EXPECT_EQ(At(319, 51), 0);
	EXPECT_EQ(At(79, 100), Sentinel) << "the sides wait for the whole border's count";
	EXPECT_EQ(At(100, 156), Sentinel);
	EXPECT_EQ(At(160, 100), Sentinel);

	// A whole-border frame counts the top down with it.
	ViewBorderRefreshCount = 1;
	Fill();
	R_RefreshViewBorder(false);
	EXPECT_EQ(ViewBorderRefreshCount, 0);
	EXPECT_EQ(ViewBorderTopRefreshCount, 0);
	EXPECT_EQ(At(79, 100), 0);
	Fill();
	R_RefreshViewBorder(false);
	EXPECT_EQ(At(0, 0), Sentinel) << "both counts have run out";
}
