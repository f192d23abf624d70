// The frame display: one frame of whatever the game state shows, the pause
// and loading pictures, the screen wipe between game states, and the timing
// statistics pages.
//
// A frame is drawn once per main-loop iteration, however many tics ran. While
// a wipe runs, the network layer is serviced once per wipe frame so that the
// other nodes do not wait on this one.
#include <cstdint>

#include "console/c_console.h"
#include "console/c_dispatch.h"
#include "core/stats.h"
#include "game/d_gameflags.h"
#include "game/d_gameprofile.h"
#include "game/d_main.h"
#include "game/d_net.h"
#include "game/d_netcmd.h"
#include "game/d_title.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "platform/i_system.h"
#include "play/actors/actor.h"
#include "play/actors/p_player.h"
#include "render/r_anim.h"
#include "render/r_main.h"
#include "render/r_polytest.h"
#include "ui/menus/am_automap.h"
#include "ui/menus/f_finale.h"
#include "ui/menus/m_menu.h"
#include "ui/menus/wi_intermission.h"
#include "ui/statusbar/sbar.h"
#include "video/v_draw.h"
#include "video/v_modes.h"
#include "video/v_texture.h"
#include "video/v_video.h"

int D_WipedGameState = GS_TitlePages;
int D_NoWipeFrames;
int D_FramesPresented;

namespace
{
constexpr int CrossfadeWipe = 3;
constexpr int LoadingPictureNoWipeFrames = 10;
constexpr float DefaultFieldOfView = 90.0f;
constexpr int PausePictureY = 4;

// ---- Statistics values ---------------------------------------------------

constexpr uint32_t NoBestCycles = 2147483647;

uint32_t BestWallCycles = NoBestCycles;
uint32_t BestScanCycles = NoBestCycles;
uint32_t FrameCycles;
// No cycle counter is read on this device, so the factor stays as it starts.
double SecondsPerCycle = 1e-8;

// ---- Frame steps ---------------------------------------------------------

// The player whose body the actor is, or null.
FPlayer *PlayerOfBody(const AActor *actor)
{
	if (actor == nullptr)
		return nullptr;
	for (FPlayer &player : G_Players)
	{
		if (static_cast<AActor *>(player.body) == actor)
			return &player;
	}
	return nullptr;
}

void SetUpCamera()
{
	FPlayer &player = G_Players[Game.ConsolePlayerNumber];
	if (player.viewTarget == nullptr)
		player.viewTarget = player.body;
	if (!G_ViewShown)
		return;
	const FPlayer *viewed = PlayerOfBody(player.viewTarget);
	R_SetFOV(viewed != nullptr ? viewed->currentFov : DefaultFieldOfView);
}

void ApplyPendingVideoMode()
{
	if (PendingVideoMode.Pending && VideoObject != nullptr &&
	    VideoObject->SetResolution(PendingVideoMode.Width, PendingVideoMode.Height, PendingVideoMode.Bits))
	{
		ViewSizeChangePending = true;
		if (StatusBar != nullptr)
			StatusBar->OnScreenResize();
		C_AdjustConsoleToScreen();
		if (AutomapScreenSizeHook != nullptr)
			AutomapScreenSizeHook();
	}
	PendingVideoMode.Pending = false;

	// The mode change may have replaced the frame buffer.
	RenderTargetCanvas = ScreenFrameBuffer;
	if (ViewSizeChangePending && StatusBar != nullptr)
		R_ApplyViewSize();
}

// True when a wipe is to run this frame.
bool DecideWipe(DFrameBuffer *screen)
{
	if (D_NoWipeFrames != 0)
	{
		ViewBorderRefreshCount = screen->NumPages();
		D_WipedGameState = Game.GameState;
		// A negative count keeps wipes off until someone resets it.
		if (D_NoWipeFrames > 0)
			--D_NoWipeFrames;
		return false;
	}
	if (Game.GameState == D_WipedGameState || Game.GameState == GS_FullConsole || Game.GameState == GS_TitleLevel)
		return false;

	ViewBorderRefreshCount = screen->NumPages();
	const int type = D_WipedGameState == -2 ? CrossfadeWipe : int(wipetype);
	D_WipedGameState = Game.GameState;
	return screen->WipeBegin(type);
}

// The view fills the screen's height: the bar is drawn over the view.
bool ViewIsFullHeight(const DFrameBuffer *screen)
{
	return ViewAreaHeight == screen->Height;
}

void DrawAutomap(const DFrameBuffer *screen, bool accelerated2D)
{
	// The alternative HUD takes no room, so the map may use the whole screen.
	const int savedTopLine = ST_BarTop;
	if (hud_althud && ViewIsFullHeight(screen))
		ST_BarTop = screen->Height;
	AM_DrawMap();
	ST_BarTop = savedTopLine;
	if (G_ViewShown)
		R_RefreshViewBorder(accelerated2D);
}

// Draws the status bar and returns the bar state it was drawn in.
EStatusBarState DrawStatusBar(const DFrameBuffer *screen)
{
	if (hud_althud && ViewIsFullHeight(screen))
	{
		if (ViewFillsScreen || AM_Active)
			HUD_DrawAlternative();
		return SBS_FullScreen;
	}
	const EStatusBarState state = !(ViewIsFullHeight(screen) && G_ViewShown) ? SBS_BarShown
	                              : ViewFillsScreen                             ? SBS_FullScreenHud
	                                                                            : SBS_FullScreen;
	if (StatusBar != nullptr)
		StatusBar->Draw(state);
	return state;
}

void DrawLevel(DFrameBuffer *screen)
{
	if (Net.GameTicCount <= 0)
		return;
	float blend[4] = {0.0f, 0.0f, 0.0f, 0.0f};
	if (StatusBar != nullptr)
		StatusBar->SumScreenBlend(blend);
	screen->SetBlendArea(ViewAreaLeft, ViewAreaTop, ViewAreaLeft + ViewAreaWidth, ViewAreaTop + ViewAreaHeight);
	P_ApplyPlayerSkins();
	// The view is drawn at this frame's place between two tics, with the
	// animated textures of the level's time.
	R_TicFraction = fixed_t(I_GetTicFraction(nullptr));
	R_UpdateAnimations(LevelState.LevelTime);
	screen->RenderPlayerView(&G_Players[Game.ConsolePlayerNumber]);
	const bool accelerated2D = screen->Start2DDrawing(G_ViewShown);

	if (AM_Active)
		DrawAutomap(screen, accelerated2D);
	else
		R_RefreshViewBorder(accelerated2D);

	ST_DrawOverlayLayer(StatusBar, DrawStatusBar(screen));
	C_DrawChatLine();
}

// The intermission, the finale and the title pages draw over the whole screen.
void DrawFullScreenState(DFrameBuffer *screen, void (*draw)())
{
	screen->SetBlendArea(0, 0, 0, 0);
	screen->Start2DDrawing(false);
	draw();
	C_DrawChatLine();
}

void DrawConsoleAndMenus(bool inGame)
{
	C_RenderConsole(inGame);
	M_DrawMenu();
}

// False when the frame is already presented and the display is done.
bool DrawGameState(DFrameBuffer *screen)
{
	if (PolyTestActive)
	{
		R_PolyTestDrawer();
		DrawConsoleAndMenus(false);
		return true;
	}
	switch (Game.GameState)
	{
	case GS_Level:
	case GS_TitleLevel:
		DrawLevel(screen);
		return true;
	case GS_Intermission:
		DrawFullScreenState(screen, WI_Paint);
		return true;
	case GS_Finale:
		DrawFullScreenState(screen, F_DrawStage);
		return true;
	case GS_TitlePages:
		DrawFullScreenState(screen, D_DrawTitlePage);
		return true;
	case GS_FullConsole:
		screen->SetBlendArea(0, 0, 0, 0);
		screen->Start2DDrawing(false);
		DrawConsoleAndMenus(false);
		screen->Present();
		++D_FramesPresented;
		return false;
	default:
		return true;
	}
}

FTexture *FindPicture(const char *name)
{
	return R_GetTexture(R_LookupTexture(name, USE_Graphic));
}

void DrawPausePicture(DFrameBuffer *screen)
{
	if (!Game.Paused || M_MenuOpen != 0)
		return;
	FTexture *picture = FindPicture(D_PausePictureName(GameProfile.GameType));
	if (picture == nullptr)
		return;
	const int x = (screen->Width - picture->Width * CleanXfac) / 2 + picture->LeftOffset * CleanXfac;
	V_DrawTagged(screen, picture, x, PausePictureY, DRAW_CleanSize, 1, DRAW_End);
}

void DrawLoadingPicture(DFrameBuffer *screen)
{
	if (LoadingPictureName == nullptr)
		return;
	FTexture *picture = FindPicture(LoadingPictureName);
	LoadingPictureName = nullptr;
	if (picture != nullptr)
		V_DrawTagged(screen, picture, 160 - picture->Width / 2, 100 - picture->Height / 2, DRAW_Virtual320, 1,
			DRAW_End);
	// Saving or loading took long: the next frames must not wipe from it.
	D_NoWipeFrames = LoadingPictureNoWipeFrames;
}

// The wipe advances in whole tics; the console and the menus stay on top.
void RunWipe(DFrameBuffer *screen)
{
	screen->WipeEnd();
	int lastTime = I_GetTimeTics(false);
	D_WriteNetCmdByte(NCMD_WIPEON);
	NetUpdate();
	bool done;
	do
	{
		const int now = I_WaitForTicTime(lastTime);
		done = screen->WipeStep(now - lastTime);
		lastTime = now;
		DrawConsoleAndMenus(true);
		screen->Present();
		NetUpdate();
	} while (!done);
	screen->WipeFinish();
	++D_FramesPresented;
	D_WriteNetCmdByte(NCMD_WIPEOFF);
}

void FinishFrame(DFrameBuffer *screen)
{
	NetUpdate();
	DrawConsoleAndMenus(true);
	FStat::DrawPages();
	screen->Present();
	++D_FramesPresented;
}

// ---- Statistics pages ----------------------------------------------------

double CyclesToMilliseconds(uint32_t cycles)
{
	return double(cycles) * SecondsPerCycle * 1000.0;
}

// A count of 0 means the renderer measured nothing.
void KeepBest(uint32_t &best, uint32_t count)
{
	if (count != 0 && count < best)
		best = count;
}

class FFrameTimeStat : public FStat
{
public:
	FFrameTimeStat() : FStat("fps") {}

	FRefString PageText() override
	{
		FRefString text;
		text.Printf("frame=%04.1f ms  walls=%04.1f ms  planes=%04.1f ms  masked=%04.1f ms",
			CyclesToMilliseconds(FrameCycles), CyclesToMilliseconds(RenderCycleCounts.Wall),
			CyclesToMilliseconds(RenderCycleCounts.Plane), CyclesToMilliseconds(RenderCycleCounts.Masked));
		return text;
	}
};

class FWallCyclesStat : public FStat
{
public:
	FWallCyclesStat() : FStat("wallcycles") {}

	FRefString PageText() override
	{
		KeepBest(BestWallCycles, RenderCycleCounts.Wall);
		FRefString text;
		text.Printf("%u", BestWallCycles);
		return text;
	}
};

class FScanCyclesStat : public FStat
{
public:
	FScanCyclesStat() : FStat("scancycles") {}

	FRefString PageText() override
	{
		KeepBest(BestScanCycles, RenderCycleCounts.Scan);
		FRefString text;
		text.Printf("%u", BestScanCycles);
		return text;
	}
};

// Constructed in this order, so that "stat" lists them newest first.
FFrameTimeStat FrameTimeStat;
FWallCyclesStat WallCyclesStat;
}  // namespace

CONSOLE_COMMAND(clearwallcycles) { BestWallCycles = NoBestCycles; }

namespace
{
FScanCyclesStat ScanCyclesStat;
}  // namespace

CONSOLE_COMMAND(clearscancycles) { BestScanCycles = NoBestCycles; }

const char *D_PausePictureName(uint32_t gameType)
{
	return (gameType & (GAME_Morvane | GAME_Talvo)) != 0 ? "PAUSED" : "M_PAUSE";
}

void D_RenderFrame()
{
	if (DemoNoDraw)
		return;

	SetUpCamera();
	ApplyPendingVideoMode();

	DFrameBuffer *screen = ScreenFrameBuffer;
	if (screen->LockBuffered(false))
	{
		ST_RedrawCount = screen->NumPages();
		ViewBorderRefreshCount = screen->NumPages();
	}

	const bool wiping = DecideWipe(screen);
	if (!DrawGameState(screen))
		return;
	DrawPausePicture(screen);
	DrawLoadingPicture(screen);

	// The finale may have switched wipes off while it drew.
	if (wiping && D_NoWipeFrames >= 0)
		RunWipe(screen);
	else
		FinishFrame(screen);

	FrameCycles = 0;
}
