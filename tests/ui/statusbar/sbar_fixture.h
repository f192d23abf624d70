// What the base status bar's tests share: a recording screen of any size that
// also records texture fills and cycles two pages, the test font as every
// standard font, the bar's globals put back after each test, and a picture
// list whose every place holds a picture of its own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/recordingcanvas.h"
#include "tests/support/scopedstate.h"
#include "ui/statusbar/sbar.h"

// Records FillWithTexture too, and has two pages so that a count set to the
// page count differs from one set to 1.
class FPagedScreen : public FRecordingScreen
{
public:
	static constexpr int Pages = 2;

	FPagedScreen(int width, int height) : FRecordingScreen(width, height) {}
	int NumPages() override { return Pages; }
	void FillWithTexture(int left, int top, int right, int bottom, FTexture *texture, int originX,
		int originY) override;

	struct FFill
	{
		int Left, Top, Right, Bottom;
		FTexture *Texture;
	};
	std::vector<FFill> Fills;
};

class StatusBarTest : public testing::Test
{
protected:
	void SetUp() override;
	void TearDown() override;

	// Makes a new screen of that size current; the clean factors follow it.
	FPagedScreen &UseScreen(int width, int height);
	// Registers a picture under the name; the registry owns it.
	FTexture *AddPicture(const char *name, int width = 8, int height = 8);
	// Fills the bar's Pics with pictures "SBP0" to "SBP32", 8 x 8 except
	// position 13 (6 wide) and 16 (10 wide), whose widths measure places.
	void FillPics(FBaseStatusBar &bar);
	// The Pics position of a picture, or -1.
	int PicIndexOf(const FTexture *texture) const;

	FScopedState State;
	std::unique_ptr<FPagedScreen> Screen;
	FTestFont Font;
	FTexture *PicList[33] = {};
};
