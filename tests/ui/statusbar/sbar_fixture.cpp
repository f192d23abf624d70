/*
 * Sets up and takes down what the status bar tests share: a recording screen installed as the
 * global one, the test font, and a list of numbered pictures. SetUp first puts the globals and
 * console variables aside in State, then gives them known values, and finally makes a 320 x 200
 * screen. A test may call UseScreen again for another size, but must do so before it builds a bar,
 * because a bar takes its place from the current screen. FillPics comes after the bar, and
 * PicIndexOf then turns a recorded texture back into its position.
 */
#include "tests/ui/statusbar/sbar_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/d_gameprofile.h"
#include "game/d_net.h"
#include "game/d_netgame.h"
#include "game/g_demo.h"
#include "game/g_gamestate.h"
#include "game/g_level.h"
#include "play/actors/p_player.h"
#include "render/r_main.h"
#include "tests/support/testtexture.h"
#include "video/v_font.h"
#include "video/v_modes.h"
#include "video/v_picture.h"
#include "video/v_texture.h"
#include "video/v_video.h"

EXTERN_CVAR(Int, con_scaletext)

void FPagedScreen::FillWithTexture(int left, int top, int right, int bottom, FTexture *texture, int, int)
{
	Fills.push_back({left, top, right, bottom, texture});
}

void StatusBarTest::SetUp()
{
	State.Hold(ScreenFrameBuffer).Hold(RenderTargetCanvas).Hold(StatusBar);
	State.Keep(ST_BarTop).Keep(ST_BarLeft).Keep(ST_RedrawCount).Keep(ST_DesyncLogged);
	State.Keep(ViewSizeChangePending).Keep(ViewBorderRefreshCount).Keep(ViewBorderTopRefreshCount);
	State.Keep(CleanXfac).Keep(CleanYfac).Keep(GameProfile).Keep(LevelState.LevelDef);
	State.Hold(Game.DemoPlayback).Hold(Game.NetworkGame).Keep(Game.ConsolePlayerNumber).Keep(DemoPlaybackVersion);
	State.Hold(G_PlayerInGame).Keep(G_Players).Keep(Net.TicRepeatFactor).Keep(NetDebugFile);
	State.Hold(SmallFont, &Font).Hold(BigFont, &Font);
	// Variables are set, not copied.
	State.OnExit([scale = bool(*st_scale), position = bool(*fawnelk), text = int(*con_scaletext),
	              blocks = int(*screenblocks)] {
		st_scale = scale;
		fawnelk = position;
		con_scaletext = text;
		screenblocks = blocks;
	});
	// Pictures made by AddPicture stay registered until the test's end, so tests need not delete
	// them.
	State.OnExit([] { V_ClearTextureRegistry(); });
	GameProfile.BorderFlat[0] = '\0';
	GameProfile.Border = nullptr;
	LevelState.LevelDef = nullptr;
	st_scale = true;
	fawnelk = false;
	con_scaletext = 0;
	UseScreen(320, 200);
}

void StatusBarTest::TearDown()
{
	// The globals let go of the screen before it goes.
	ScreenFrameBuffer = nullptr;
}

FPagedScreen &StatusBarTest::UseScreen(int width, int height)
{
	// The assignment below destroys the previous screen, so the global lets go of it first.
	// References to the old screen end here too.
	ScreenFrameBuffer = nullptr;
	Screen = std::make_unique<FPagedScreen>(width, height);
	Screen->SetFont(&Font);
	ScreenFrameBuffer = Screen.get();
	// The clean factors depend on the size, so they are worked out again for each new screen.
	V_CalcCleanFactors(width, height);
	return *Screen;
}

FTexture *StatusBarTest::AddPicture(const char *name, int width, int height)
{
	return AddTestPicture(name, width, height);
}

void StatusBarTest::FillPics(FBaseStatusBar &bar)
{
	// Room for eight characters and the terminator; the longest name here is "SBP32".
	char names[33][9];
	const char *pointers[33];
	for (int i = 0; i < 33; ++i)
	{
		snprintf(names[i], sizeof(names[i]), "SBP%d", i);
		pointers[i] = names[i];
		// Two widths differ from the common 8, so a test can see from the spacing which picture an
		// operation measured.
		PicList[i] = AddPicture(names[i], i == SBG_RightDigits ? 6 : i == SBG_ShadowWidth ? 10 : 8);
	}
	// The pictures are registered before this call, which is given nothing but their names.
	bar.Pics.Init(pointers, 33, USE_Graphic);
}

int StatusBarTest::PicIndexOf(const FTexture *texture) const
{
	// Pictures are told apart by address. A glyph of the font is not in the list and gives -1.
	for (int i = 0; i < 33; ++i)
	{
		if (PicList[i] == texture)
			return i;
	}
	return -1;
}
