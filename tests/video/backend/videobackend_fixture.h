// SDL's video under the dummy driver with the back end's video object, and
// the screen made and removed around each test.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include "console/c_cvars.h"
#include "console/c_dispatch.h"
#include "game/g_game.h"
#include "video/i_sdlvideo.h"
#include "video/i_video.h"
#include "tests/support/objectclasses.h"
#include "video/v_modes.h"
#include "video/v_video.h"

class VideoBackendTest : public testing::Test
{
public:
	static void SetUpTestSuite()
	{
		RegisterClassesOnce();
		if (!C_AreCVarCallbacksEnabled())
			C_EnableCVarCallbacks();
		ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
	}

	static void TearDownTestSuite() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

protected:
	void SetUp() override
	{
		// Commands wait while the game starts up.
		Game.GameState = GS_FullConsole;
		C_RunCommand("fullscreen false", 0);
		C_RunCommand("vid_displaybits 8", 0);
		if (VideoObject == nullptr)
			I_InitVideoDisplay();
	}

	void TearDown() override
	{
		I_FailNextVideoModeSets(0);
		delete ScreenFrameBuffer;
		ScreenFrameBuffer = nullptr;
		PendingVideoMode = FVideoModeRequest();
	}

	// The screen as the video subsystem sets it: a frame buffer of that size
	// that becomes the current one.
	SDLFB *MakeScreen(int width, int height, bool fullScreen = false)
	{
		DFrameBuffer *old = ScreenFrameBuffer;
		DFrameBuffer *made = VideoObject->CreateFrameBuffer(width, height, fullScreen, old);
		ScreenFrameBuffer = made;
		CurrentModeWidth = made->Width;
		CurrentModeHeight = made->Height;
		CurrentModeDepth = 8;
		return static_cast<SDLFB *>(made);
	}
};
