// The view window of every screen size on the default screen with its
// status bar, and the field-of-view request that only a change makes.
#include <gtest/gtest.h>

#include <cmath>

#include "render/r_main.h"

TEST(RenderViewSize, WindowsForEveryScreenSize)
{
	// 320 x 240 with a 32-row bar: the bar's top is row 208.
	struct Case
	{
		int Blocks;
		FViewWindow Window;
	} const cases[] = {
		{2, {112, 73, 96, 62}},  // clamped to 3
		{3, {112, 73, 96, 62}},
		{4, {96, 63, 128, 82}},
		{5, {80, 52, 160, 104}},
		{6, {64, 42, 192, 124}},
		{7, {48, 32, 224, 144}},
		{8, {32, 21, 256, 166}},
		{9, {16, 11, 288, 186}},
		{10, {0, 0, 320, 208}},
		{11, {0, 0, 320, 240}},
		{12, {0, 0, 320, 240}},
		{13, {0, 0, 320, 240}},  // clamped to 12
	};
	for (const Case &c : cases)
	{
		const FViewWindow w = R_ViewWindowFor(c.Blocks, 320, 240, 208);
		EXPECT_EQ(w.Left, c.Window.Left) << c.Blocks;
		EXPECT_EQ(w.Top, c.Window.Top) << c.Blocks;
		EXPECT_EQ(w.Width, c.Window.Width) << c.Blocks;
		EXPECT_EQ(w.Height, c.Window.Height) << c.Blocks;
	}
	// No bar yet: the view may use every row.
	const FViewWindow noBar = R_ViewWindowFor(10, 320, 240, 0);
	EXPECT_EQ(noBar.Height, 240);
}

TEST(RenderViewSize, FieldOfViewIsClampedAndOnlyAChangeAsksForANewSize)
{
	R_SetFOV(90.0f);
	ViewSizeChangePending = false;
	R_SetFOV(90.0f);
	EXPECT_FALSE(ViewSizeChangePending);

	struct Case
	{
		float Asked, Got;
	} const cases[] = {{60.0f, 60.0f}, {1.0f, 5.0f}, {400.0f, 170.0f}, {std::nanf(""), 5.0f}};
	for (const Case &c : cases)
	{
		R_SetFOV(90.0f);
		ViewSizeChangePending = false;
		R_SetFOV(c.Asked);
		EXPECT_EQ(R_FieldOfView, c.Got) << c.Asked;
		EXPECT_TRUE(ViewSizeChangePending) << c.Asked;
	}
	R_SetFOV(90.0f);
	ViewSizeChangePending = false;
}
