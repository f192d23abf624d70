// Mode lists, the nearest mode, and making frame buffers with their fallbacks.
#include "tests/video/backend/videobackend_fixture.h"

#include <string>
#include <vector>

#include "tests/support/capture.h"
#include "tests/support/outputtext.h"
#include "tests/support/scopedstate.h"

namespace
{
using FSize = std::pair<int, int>;

// Restarts the driver's list with BeginModeList, then takes sizes until NextMode returns false. A
// depth without modes therefore gives an empty vector, not an error.
std::vector<FSize> ModeList(int bits, bool fullScreen)
{
	std::vector<FSize> modes;
	int width, height;
	// Starts as true so that the expectation in the loop fails if the first NextMode call leaves
	// it unwritten.
	bool letterbox = true;
	VideoObject->BeginModeList(bits, fullScreen);
	while (VideoObject->NextMode(&width, &height, &letterbox))
	{
		modes.push_back({width, height});
		EXPECT_FALSE(letterbox);
	}
	return modes;
}

class VideoModes : public VideoBackendTest
{
};

TEST_F(VideoModes, OnlyDepthEightListsModes)
{
	const std::vector<FSize> windowed = ModeList(8, false);
	ASSERT_EQ(windowed.size(), 36u);
	EXPECT_EQ(windowed.front(), FSize(320, 200));
	EXPECT_EQ(windowed[30], FSize(1400, 787));
	EXPECT_EQ(windowed.back(), FSize(1600, 1200));
	EXPECT_TRUE(ModeList(16, false).empty());
	EXPECT_TRUE(ModeList(32, true).empty());
	// The dummy driver takes any size in full screen: that is the windowed list.
	EXPECT_EQ(ModeList(8, true), windowed);
}

TEST_F(VideoModes, NearestModePrefersOneAtLeastAsLarge)
{
	struct FCase
	{
		FSize Asked, Found;
	};
	// A size that fits inside a listed mode gets one that covers it: 1400x800 skips 1400x787,
	// thirteen rows too short, and takes 1400x875. The last two fit in none, so one side may
	// shrink: 1000x1300 gives 1280x960, whose squared distance 280² + 340² = 194000 is below the
	// 222500 of 1400x1050.
	const FCase cases[] = {
		{{300, 200}, {320, 200}},     {{2000, 1500}, {1600, 1200}}, {{640, 480}, {640, 480}},
		{{1, 1}, {320, 200}},         {{1400, 800}, {1400, 875}},   {{1700, 300}, {1400, 787}},
		{{1000, 1300}, {1280, 960}},
	};
	for (const bool fullScreen : {false, true})
	{
		// I_FindNearestVideoMode has no parameter for the window state, so the setting is switched
		// to run the same cases in both.
		C_RunCommand(fullScreen ? "fullscreen true" : "fullscreen false", 0);
		for (const FCase &c : cases)
		{
			int width = c.Asked.first;
			int height = c.Asked.second;
			I_FindNearestVideoMode(&width, &height, 8);
			EXPECT_EQ(FSize(width, height), c.Found) << c.Asked.first << "x" << c.Asked.second;
		}
	}
	int width = 300, height = 200;
	I_FindNearestVideoMode(&width, &height, 16);
	EXPECT_EQ(FSize(width, height), FSize(300, 200)) << "a depth with no modes keeps the size";
}

TEST_F(VideoModes, ModeExistsOnlyForListedSizes)
{
	EXPECT_TRUE(I_VideoModeExists(320, 200, 8));
	EXPECT_TRUE(I_VideoModeExists(1400, 1050, 8));
	EXPECT_FALSE(I_VideoModeExists(321, 200, 8));
	EXPECT_FALSE(I_VideoModeExists(320, 200, 16));
}

class FrameBufferCreation : public VideoBackendTest
{
};

TEST_F(FrameBufferCreation, SameSizeAndStateKeepsTheScreen)
{
	SDLFB *first = MakeScreen(320, 200);
	ASSERT_TRUE(first->HasBuffer());
	EXPECT_EQ(first->GetSurface()->w, 320);
	EXPECT_FALSE(first->IsFullScreenMode());
	// Comparing pointers shows that the existing object came back; equal sizes alone would not
	// tell.
	EXPECT_EQ(MakeScreen(320, 200), first);
}

TEST_F(FrameBufferCreation, RefusedToggleMakesANewScreenInTheNewState)
{
	// The flash is set on the old screen and read from the new one, so the values below must have
	// been carried over.
	MakeScreen(320, 200)->SetFlashBlend(0x102030, 77);
	SDLFB *made = MakeScreen(320, 200, true);
	EXPECT_TRUE(made->IsFullScreenMode());
	uint32_t color;
	int amount;
	made->GetFlashBlend(color, amount);
	EXPECT_EQ(color, 0x102030u);
	EXPECT_EQ(amount, 77);
}

TEST_F(FrameBufferCreation, RefusedModesFallBackAndKeepTheFlash)
{
	struct FCase
	{
		int Refusals;
		int Width, Height;
		bool FullScreen;
	};
	// Each refusal moves the request one step along: the asked size, its nearest mode, then both
	// again in the other state. With 2 refusals, 300x200 and 320x200 fail in a window and 300x200
	// succeeds in full screen.
	const FCase cases[] = {
		{0, 300, 200, false},
		{1, 320, 200, false},  // the nearest listed mode
		{2, 300, 200, true},   // the other state
		{3, 320, 200, true},   // the nearest mode of the other state
	};
	for (const FCase &c : cases)
	{
		// Starting from another size forces a real mode set in each case. It must come before
		// I_FailNextVideoModeSets, or this call would use up the refusals.
		MakeScreen(640, 480)->SetFlashBlend(0xFF8000, 96);
		I_FailNextVideoModeSets(c.Refusals);
		SDLFB *made = MakeScreen(300, 200);
		SCOPED_TRACE(testing::Message() << c.Refusals << " refused");
		ASSERT_TRUE(made->HasBuffer());
		EXPECT_EQ(made->Width, c.Width);
		EXPECT_EQ(made->Height, c.Height);
		EXPECT_EQ(made->GetSurface()->w, c.Width);
		EXPECT_EQ(made->IsFullScreenMode(), c.FullScreen);
		uint32_t color;
		int amount;
		made->GetFlashBlend(color, amount);
		EXPECT_EQ(color, 0xFF8000u);
		EXPECT_EQ(amount, 96);
	}
}

TEST_F(FrameBufferCreation, FourRefusalsAreFatal)
{
	// The statement runs in a child process, so neither the exit nor the armed refusals reach the
	// other tests. Four refusals use up all four fallback steps.
	EXPECT_EXIT(
		{
			I_FailNextVideoModeSets(4);
			MakeScreen(300, 200);
		},
		testing::ExitedWithCode(255), "Could not create new screen \\(300 x 200\\)");
}

class VideoCommands : public VideoBackendTest
{
protected:
	std::string Run(const char *command)
	{
		FOutputCapture out(1);
		C_RunCommand(command, 0);
		return out.Finish();
	}
};

TEST_F(VideoCommands, ListModesInAWindow)
{
	MakeScreen(400, 225);
	const std::vector<std::string> lines = SplitLines(Run("vid_listmodes"));
	ASSERT_EQ(lines.size(), 36u);
	// No ratio is expected here, although 320 / 200 = 1.6 is the same shape as the 1280 x 800 line
	// marked 16:10.
	EXPECT_EQ(lines[0], " 320 x  200 x  8");
	// The current mode carries no colour even where its shape would.
	EXPECT_EQ(lines[2], " 400 x  225 x  8 - 16:9");
	// The literal is split because F is a hex digit: written together, \x1CF would be read as one
	// escape.
	EXPECT_EQ(lines[8], "\x1C" "F 640 x  360 x  8 - 16:9");
	EXPECT_EQ(lines[27], "\x1C" "F1280 x  800 x  8 - 16:10");
	EXPECT_EQ(lines[35], "1600 x 1200 x  8");
}

TEST_F(VideoCommands, CurrentModeAndNothingBeforeTheVideoObject)
{
	MakeScreen(320, 200);
	EXPECT_EQ(Run("vid_currentmode"), "320x200x8\n");

	FScopedState state;
	state.Hold(VideoObject);
	EXPECT_EQ(Run("vid_listmodes"), "");
	EXPECT_EQ(Run("vid_currentmode"), "");
}

TEST_F(VideoCommands, SettingsAskForAModeChange)
{
	MakeScreen(320, 200);
	C_RunCommand("vid_winscale 0.5", 0);
	EXPECT_STREQ(C_LookupCVar("vid_winscale")->GetText(), "1");
	EXPECT_TRUE(PendingVideoMode.Pending);

	// Clears the request left by vid_winscale, so that Pending can only come from the fullscreen
	// command.
	PendingVideoMode = FVideoModeRequest();
	C_RunCommand("fullscreen true", 0);
	EXPECT_TRUE(PendingVideoMode.Pending);
	EXPECT_EQ(PendingVideoMode.Width, 320);
	EXPECT_EQ(PendingVideoMode.Height, 200);
	EXPECT_EQ(PendingVideoMode.Bits, 8);
}
}  // namespace
