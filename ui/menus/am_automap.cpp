// The automap's state and everything but its drawing: opening and closing,
// the window onto the map with its follow, pan and zoom steps, the whole-map
// toggle, the key handler, the ten marks and their savegame form, and the
// level set-up that finds the map's bounds and scale limits.
//
// All arithmetic is 20.12 fixed point. Products of a screen size and a scale
// are taken in 64 bits and saturated, because a degenerate map saturates the
// scales and a plain product would overflow.
#include "ui/menus/am_automap.h"

#include <algorithm>
#include <cstdlib>

#include "console/c_cheatguard.h"
#include "console/c_dispatch.h"
#include "core/farchive.h"
#include "core/m_error.h"
#include "core/m_print.h"
#include "core/stringtable.h"
#include "core/w_wad.h"
#include "game/g_gamestate.h"
#include "maps/p_level.h"
#include "platform/i_inputevent.h"
#include "play/actors/actor.h"
#include "play/actors/p_player.h"
#include "render/r_main.h"
#include "render/r_tables.h"
#include "ui/statusbar/sbar.h"
#include "video/v_texture.h"
#include "video/v_video.h"

// Keeps a window onto the level in map units and turns key presses into movement of it. Key
// handlers only record a pan step or a zoom factor in Automap; AM_Tick applies them each tic,
// first following the camera, then zooming, then panning and clamping. AM_PrepareLevel has to run
// before the map is opened, because ResetView sizes the window from the inverse scale it sets.
// Scale is in pixels per map unit, and InverseScale turns pixels back into map units. World
// positions are 16.16, so they are shifted right by 4 on the way in and left by 4 on the way out.
bool AM_Active = false;
void (*AutomapScreenSizeHook)() = nullptr;
bool G_ViewShown = true;
FAutomapState Automap;

CVAR(Int, am_rotate, 0, CVF_Saved)
CVAR(Int, am_overlay, 0, CVF_Saved)
// A value set while cheats are refused would reveal the map to one player of
// a network game.
CUSTOM_CVAR(Int, am_cheat, 0, 0)
{
	// The test against 0 lets the assignment below settle at once even if it runs this callback
	// again.
	if (Game.NetworkGame && !sv_cheats && self != 0)
		self = 0;
}

namespace
{

// The automap's keys by key number.
enum : int16_t
{
	AMK_Zero = 11,
	AMK_Minus = 12,
	AMK_Equals = 13,
	AMK_KeypadMinus = 74,
	AMK_KeypadPlus = 78,
	AMK_Up = 200,
	AMK_Left = 203,
	AMK_Right = 205,
	AMK_Down = 208,
};
// A pan key moves the window this many frame pixels per tic.
constexpr int32_t PanPixelsPerTic = 4;
// The panning steps are for a 320 x 200 screen.
constexpr int64_t PanBaseWidth = 320;
constexpr int64_t PanBaseHeight = 200;
// 0.7: the starting scale leaves the map a little smaller than the screen.
constexpr int32_t StartScaleDivisor = 2867;
// At the largest scale this many map units fill the screen height.
constexpr int32_t MaxScaleMapUnits = 32 * AutomapUnit;

int ScreenWidth()
{
	// Without a frame buffer the sizes are 0 and the page count is 1, so level set-up can run
	// before there is a screen.
	return ScreenFrameBuffer != nullptr ? ScreenFrameBuffer->Width : 0;
}

int ScreenHeight()
{
	return ScreenFrameBuffer != nullptr ? ScreenFrameBuffer->Height : 0;
}

int ScreenPages()
{
	return ScreenFrameBuffer != nullptr ? ScreenFrameBuffer->NumPages() : 1;
}

int32_t Saturate(int64_t value)
{
	return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// A screen size times a scale: the window size in automap units.
int32_t ScreenSpan(int pixels, int32_t scale)
{
	return Saturate(int64_t(pixels) * scale);
}

int32_t InverseOf(int32_t scale)
{
	// A zero scale would be a division by zero, so its inverse is the largest value instead.
	return scale == 0 ? INT32_MAX : AM_Div(AutomapUnit, scale);
}

void UpdateEdges(FAutomapWindow &window)
{
	// Right and Top are derived from the other four fields, so whatever moves or resizes the
	// window must call this afterwards.
	window.Right = Saturate(int64_t(window.X) + window.W);
	window.Top = Saturate(int64_t(window.Y) + window.H);
}

int32_t CentreX(const FAutomapWindow &window)
{
	return Saturate(int64_t(window.X) + window.W / 2);
}

int32_t CentreY(const FAutomapWindow &window)
{
	return Saturate(int64_t(window.Y) + window.H / 2);
}

void PlaceCentre(FAutomapWindow &window, int32_t x, int32_t y)
{
	// W and H must already be set, since the origin is found by stepping back half the size from
	// the centre.
	window.X = Saturate(int64_t(x) - window.W / 2);
	window.Y = Saturate(int64_t(y) - window.H / 2);
	UpdateEdges(window);
}

// Without a camera the window looks at the middle of the map.
void CentreOnCamera(FAutomapWindow &window)
{
	const AActor *camera = AM_Camera();
	if (camera == nullptr)
	{
		PlaceCentre(window, int32_t((int64_t(Automap.MinX) + Automap.MaxX) / 2),
			int32_t((int64_t(Automap.MinY) + Automap.MaxY) / 2));
		return;
	}
	// World coordinates have 16 fraction bits and the automap 12, hence the shift by 4.
	PlaceCentre(window, camera->X >> 4, camera->Y >> 4);
}

void EraseMarks()
{
	for (FAutomapMark &mark : Automap.Marks)
		mark = FAutomapMark{};
	Automap.NextMark = 0;
}

// Keeps a scroll value in (-size, 0] with a remainder, so a huge step costs
// no more than a small one.
int32_t WrapScroll(int32_t scroll, int pageSize)
{
	// The page size must not be 0; LoadGraphics drops such a page. For a page 64 wide, a scroll of
	// +10 leaves 10 and becomes -54, while -70 becomes -6.
	const int64_t span = int64_t(pageSize) * AutomapUnit;
	int64_t wrapped = int64_t(scroll) % span;
	if (wrapped > 0)
		wrapped -= span;
	return int32_t(wrapped);
}

void ScrollBackground(int32_t dx, int32_t dy)
{
	// The step comes in map units and is stored in pixels. It is subtracted because the background
	// moves against the window.
	Automap.ScrollX = Saturate(int64_t(Automap.ScrollX) - AM_Mul(dx, Automap.Scale));
	Automap.ScrollY = Saturate(int64_t(Automap.ScrollY) - AM_Mul(dy, Automap.Scale));
	const FTexture *page = Automap.Page;
	if (page == nullptr)
		return;
	Automap.ScrollX = WrapScroll(Automap.ScrollX, page->Width);
	Automap.ScrollY = WrapScroll(Automap.ScrollY, page->Height);
}

void TrackCamera()
{
	const AActor *camera = AM_Camera();
	if (camera == nullptr)
		return;
	// AutomapNoFollowPosition in LastX makes this test fail, which is how other code forces a
	// recentring on the next tic. The scroll step measured from that marker may be huge, and
	// WrapScroll brings it back within one page.
	if (camera->X == Automap.LastX && camera->Y == Automap.LastY)
		return;
	PlaceCentre(Automap.Window, camera->X >> 4, camera->Y >> 4);
	int32_t dx = int32_t((int64_t(camera->X) - Automap.LastX) >> 4);
	// Taken as old minus new, the reverse of dx, because screen rows count downwards while map Y
	// grows upwards. With Y mirrored the turn must be mirrored too, so the angle below is the
	// negative of AM_RotationAngle.
	int32_t dy = int32_t((int64_t(Automap.LastY) - camera->Y) >> 4);
	if (AM_Rotates())
		AM_Rotate(dx, dy, camera->Angle - ANGLE_90);
	ScrollBackground(dx, dy);
	Automap.LastX = camera->X;
	Automap.LastY = camera->Y;
}

struct FBox
{
	int32_t Left, Bottom, Right, Top;
};

// The map bounds, or while the map rotates the box around their corners
// turned about the pivot.
FBox PanLimits(int32_t pivotX, int32_t pivotY)
{
	FBox box{Automap.MinX, Automap.MinY, Automap.MaxX, Automap.MaxY};
	if (!AM_Rotates())
		return box;
	const int32_t xs[2] = {Automap.MinX, Automap.MaxX};
	const int32_t ys[2] = {Automap.MinY, Automap.MaxY};
	// The box starts inside out so that the first turned corner sets all four sides.
	box = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
	for (int32_t cornerX : xs)
	{
		for (int32_t cornerY : ys)
		{
			int32_t x = Saturate(int64_t(cornerX) - pivotX);
			int32_t y = Saturate(int64_t(cornerY) - pivotY);
			AM_Rotate(x, y, AM_RotationAngle());
			x = Saturate(int64_t(x) + pivotX);
			y = Saturate(int64_t(y) + pivotY);
			box.Left = std::min(box.Left, x);
			box.Right = std::max(box.Right, x);
			box.Bottom = std::min(box.Bottom, y);
			box.Top = std::max(box.Top, y);
		}
	}
	return box;
}

// Keeps the window's centre, not its edges, within low to high, so up to half the window may hang
// over the map's border. With limits 0 to 1000 and size 400, an origin of 900 has its centre at
// 1100 and comes back as 800.
int32_t ClampCentre(int32_t origin, int32_t size, int32_t low, int32_t high)
{
	const int64_t centre = int64_t(origin) + size / 2;
	if (centre > high)
		return Saturate(int64_t(high) - size / 2);
	if (centre < low)
		return Saturate(int64_t(low) - size / 2);
	return origin;
}

// Runs even when no pan key is held: the clamp at its end also keeps the window on the map after
// following, and ResetView relies on it when the map opens.
void ApplyPanning()
{
	if (Automap.PanX != 0 || Automap.PanY != 0)
	{
		// Panning and following exclude each other. Clearing the last position makes TrackCamera
		// recentre when following is turned on again.
		Automap.Follow = false;
		Automap.LastX = AutomapNoFollowPosition;
	}
	int32_t dx = int32_t(int64_t(Automap.PanX) * ScreenWidth() / PanBaseWidth);
	int32_t dy = int32_t(int64_t(Automap.PanY) * ScreenHeight() / PanBaseHeight);
	if (AM_Rotates())
	{
		const AActor *camera = AM_Camera();
		// Undoes the map's rotation, so that a pan goes the way it looks on screen. With the
		// camera facing east (angle 0) the turn is -90 degrees, and a step up the screen, (0, 1),
		// becomes (1, 0), which is east.
		AM_Rotate(dx, dy, camera != nullptr ? camera->Angle - ANGLE_90 : 0);
	}
	FAutomapWindow &window = Automap.Window;
	const FBox limits = PanLimits(CentreX(window), CentreY(window));
	// The old origin is kept so that the background scrolls by the distance really moved after
	// clamping; at the map's border it stands still.
	const int32_t oldX = window.X, oldY = window.Y;
	window.X = Saturate(int64_t(window.X) + dx);
	window.Y = Saturate(int64_t(window.Y) + dy);
	window.X = ClampCentre(window.X, window.W, limits.Left, limits.Right);
	window.Y = ClampCentre(window.Y, window.H, limits.Bottom, limits.Top);
	UpdateEdges(window);
	ScrollBackground(Saturate(int64_t(window.X) - oldX), Saturate(int64_t(oldY) - window.Y));
}

void ApplyZoom()
{
	// The key handlers set ZoomScale and ZoomInverse together, so testing one is enough. While a
	// zoom key is held the factor is applied again on every tic, until a limit is reached.
	if (Automap.ZoomInverse == AutomapUnit)
		return;
	Automap.Scale = AM_Mul(Automap.Scale, Automap.ZoomScale);
	if (Automap.Scale < Automap.MinScale)
		Automap.Scale = Automap.MinScale;
	else if (Automap.Scale > Automap.MaxScale)
		Automap.Scale = Automap.MaxScale;
	Automap.InverseScale = InverseOf(Automap.Scale);
}

void ResetView()
{
	Automap.LastX = AutomapNoFollowPosition;
	Automap.PanX = Automap.PanY = 0;
	Automap.ZoomScale = Automap.ZoomInverse = AutomapUnit;
	Automap.Stopped = false;
	AM_Active = true;
	FAutomapWindow &window = Automap.Window;
	// The size has to come first, as centring uses W and H, and the clamp in ApplyPanning needs
	// the centred window.
	window.W = ScreenSpan(ScreenWidth(), Automap.InverseScale);
	window.H = ScreenSpan(ScreenHeight(), Automap.InverseScale);
	CentreOnCamera(window);
	// The whole-map toggle divides by the frame width before any draw.
	Automap.FrameX = Automap.FrameY = 0;
	Automap.FrameW = ScreenWidth();
	Automap.FrameH = AM_BarTop();
	ApplyPanning();
	// Saved last, so that the toggle has a clamped window with a valid size to go back to.
	Automap.Saved = window;
}

void LoadGraphics()
{
	// The digits are looked up on every opening, but the page is loaded only when there is none.
	// Automap owns the page, and AM_Close deletes it.
	for (int i = 0; i < AutomapMarkCount; ++i)
	{
		char name[16];
		snprintf(name, sizeof(name), "AMMNUM%d", i);
		Automap.MarkDigits[i] = R_LookupTexture(name, USE_Graphic, LOOKUP_AnyUseType);
	}
	if (Automap.Page != nullptr)
		return;
	const int lump = W_FindLumpNum("AUTOPAGE");
	if (lump < 0)
		return;
	Automap.Page = R_CreateTextureFromLump(lump, USE_AutoPage);
	// An empty page would make the tiling step by nothing.
	if (Automap.Page != nullptr && (Automap.Page->Width == 0 || Automap.Page->Height == 0))
	{
		delete Automap.Page;
		Automap.Page = nullptr;
	}
}

void Open()
{
	// Closing first frees the old page and puts the view state back before everything is set up
	// again.
	if (!Automap.Stopped)
		AM_Close();
	ResetView();
	LoadGraphics();
	G_ViewShown = am_overlay != AMO_FullScreen;
}

void ToggleWholeMap()
{
	Automap.WholeMap = !Automap.WholeMap;
	FAutomapWindow &window = Automap.Window;
	if (Automap.WholeMap)
	{
		// The current window is remembered before the scale drops to the one that fits the whole
		// map.
		Automap.Saved = window;
		Automap.Scale = Automap.MinScale;
		Automap.InverseScale = InverseOf(Automap.Scale);
		return;
	}
	window.W = Automap.Saved.W;
	window.H = Automap.Saved.H;
	// A followed camera may have moved meanwhile, so only the saved size is reused and the
	// position is taken afresh.
	if (Automap.Follow)
		CentreOnCamera(window);
	else
	{
		window.X = Automap.Saved.X;
		window.Y = Automap.Saved.Y;
		UpdateEdges(window);
	}
	// The scale itself is not saved but worked out from the restored width: a frame of 320 pixels
	// over 640 map units gives 0.5, stored as 2048.
	Automap.Scale = AM_Div(Automap.FrameW << 12, window.W);
	Automap.InverseScale = InverseOf(Automap.Scale);
}

void PrintText(const char *key)
{
	C_Print("%s\n", LANG_Lookup(key));
}

bool MarkDigitsExist()
{
	return Automap.MarkDigits[0] != -1;
}

bool HandleCharacter(int character)
{
	switch (character)
	{
	case 'c':
		// The marks are erased even when there are no digit pictures; the key then counts as not
		// handled and no message appears.
		EraseMarks();
		if (!MarkDigitsExist())
			return false;
		PrintText("AMSTR_MARKSCLEARED");
		return true;
	case 'f':
		Automap.Follow = !Automap.Follow;
		Automap.LastX = AutomapNoFollowPosition;
		PrintText(Automap.Follow ? "AMSTR_FOLLOWON" : "AMSTR_FOLLOWOFF");
		return true;
	case 'g':
		Automap.Grid = !Automap.Grid;
		PrintText(Automap.Grid ? "AMSTR_GRIDON" : "AMSTR_GRIDOFF");
		return true;
	case 'm':
	{
		if (!MarkDigitsExist())
			return false;
		FAutomapMark &mark = Automap.Marks[Automap.NextMark];
		mark.X = CentreX(Automap.Window);
		mark.Y = CentreY(Automap.Window);
		// Wraps round, so once all the marks are used the oldest is overwritten. The message shows
		// the number after the step: the first mark prints 1 and the tenth prints 0.
		Automap.NextMark = (Automap.NextMark + 1) % AutomapMarkCount;
		C_Print("%s %d\n", LANG_Lookup("AMSTR_MARKEDSPOT"), Automap.NextMark);
		return true;
	}
	default:
		return false;
	}
}

bool HandleKeyDown(const FInputEvent &event)
{
	// Scaling by the inverse keeps the pan speed the same in pixels at every zoom. At scale 0.5
	// the inverse is 2, so 4 pixels make a step of 8 map units.
	const int32_t panStep = Saturate(int64_t(PanPixelsPerTic) * Automap.InverseScale);
	switch (event.Code)
	{
	case AMK_Minus:
	case AMK_KeypadMinus:
		Automap.ZoomScale = AutomapZoomShrink;
		Automap.ZoomInverse = AutomapZoomGrow;
		return true;
	case AMK_Equals:
	case AMK_KeypadPlus:
		Automap.ZoomScale = AutomapZoomGrow;
		Automap.ZoomInverse = AutomapZoomShrink;
		return true;
	case AMK_Zero:
		ToggleWholeMap();
		return true;
	case AMK_Up:
	case AMK_Down:
		// While following, the arrow keys are reported as not handled, which leaves them free for
		// other uses.
		if (Automap.Follow)
			return false;
		Automap.PanY = event.Code == AMK_Up ? panStep : -panStep;
		return true;
	case AMK_Left:
	case AMK_Right:
		if (Automap.Follow)
			return false;
		Automap.PanX = event.Code == AMK_Right ? panStep : -panStep;
		return true;
	default:
		return HandleCharacter(event.Character);
	}
}

void HandleKeyUp(const FInputEvent &event)
{
	switch (event.Code)
	{
	case AMK_Minus:
	case AMK_KeypadMinus:
	case AMK_Equals:
	case AMK_KeypadPlus:
		Automap.ZoomScale = Automap.ZoomInverse = AutomapUnit;
		return;
	case AMK_Up:
	case AMK_Down:
		if (!Automap.Follow)
			Automap.PanY = 0;
		return;
	case AMK_Left:
	case AMK_Right:
		if (!Automap.Follow)
			Automap.PanX = 0;
		return;
	default:
		return;
	}
}

void ToggleMapCommand(FCommandArgs &, AActor *, int)
{
	// Only leaves a request; the map is not opened or closed here.
	Game.PendingAction = GA_ToggleMap;
}

FConsoleCommand ToggleMap("togglemap", ToggleMapCommand);

}  // namespace

int32_t AM_Mul(int32_t a, int32_t b)
{
	// The product is formed in 64 bits, but the result is cut to 32 without saturating, so callers
	// must keep it in range.
	return int32_t((int64_t(a) * b) >> 12);
}

int32_t AM_Div(int32_t a, int32_t b)
{
	const int64_t magnitudeA = std::llabs(int64_t(a));
	const int64_t magnitudeB = std::llabs(int64_t(b));
	// True when the quotient would not fit in 32 bits, and for every a when b is 0. Otherwise |a|
	// is below |b| * 2^19, so |a| * 2^12 / |b| stays below 2^31. The sign of the saturated result
	// comes from a ^ b.
	if ((magnitudeA >> 19) >= magnitudeB)
		return (a ^ b) >= 0 ? INT32_MAX : INT32_MIN;
	return int32_t((int64_t(a) << 12) / b);
}

AActor *AM_Camera()
{
	const auto cameraOf = [](const FPlayer &player) -> AActor * {
		return player.viewTarget != nullptr ? player.viewTarget : player.body;
	};
	const int console = Game.ConsolePlayerNumber;
	// The console player comes first, then the first player in the game. The result can still be
	// null if that player has neither a view target nor a body, so callers check it.
	if (console >= 0 && console < MAXPLAYERS && G_PlayerInGame[console])
		return cameraOf(G_Players[console]);
	for (int i = 0; i < MAXPLAYERS; ++i)
	{
		if (G_PlayerInGame[i])
			return cameraOf(G_Players[i]);
	}
	return nullptr;
}

bool AM_Rotates()
{
	return am_rotate == 1 || (am_rotate == 2 && G_ViewShown);
}

int32_t AM_CheatLevel()
{
	// Checked again on reading, because the variable's own check runs only when it is set: a value
	// from before a network game would otherwise still count.
	if (Game.NetworkGame && !sv_cheats)
		return AMC_None;
	return am_cheat;
}

int AM_BarTop()
{
	const int height = ScreenHeight();
	// A bar position off the screen means that the map may use the full height.
	if (ST_BarTop < 1 || ST_BarTop > height)
		return height;
	return ST_BarTop;
}

void AM_GetWindowCentre(fixed_t &x, fixed_t &y)
{
	// Shifted as unsigned, so bits beyond the 16.16 range simply drop off.
	x = fixed_t(uint32_t(CentreX(Automap.Window)) << 4);
	y = fixed_t(uint32_t(CentreY(Automap.Window)) << 4);
}

angle_t AM_RotationAngle()
{
	const AActor *camera = AM_Camera();
	// Turns the camera's direction to point up the screen; the unsigned angle wraps, so facing 180
	// degrees gives 270.
	return camera != nullptr ? ANGLE_90 - camera->Angle : 0;
}

void AM_Rotate(int32_t &x, int32_t &y, angle_t angle)
{
	const int64_t sine = FineSineTable[angle >> AngleToFineShift];
	// The cosine is the sine a quarter turn further on. The table runs a quarter past the full
	// turn, so the index needs no wrapping.
	const int64_t cosine = FineSineTable[(angle >> AngleToFineShift) + FineAngles / 4];
	// Both results are worked out before either is stored, since x and y are references and each
	// is needed twice.
	const int64_t turnedX = (x * cosine - y * sine) >> 16;
	const int64_t turnedY = (x * sine + y * cosine) >> 16;
	x = Saturate(turnedX);
	y = Saturate(turnedY);
}

void AM_Close()
{
	delete Automap.Page;
	Automap.Page = nullptr;
	AM_Active = false;
	Automap.Stopped = true;
	ViewBorderRefreshCount = ScreenPages();
	G_ViewShown = true;
}

void AM_OpenOrClose()
{
	if (Game.GameState != GS_Level)
		return;
	ST_RedrawCount = ScreenPages();
	if (!AM_Active)
	{
		// A map without vertices has nothing to show or to bound the window.
		if (Level.Vertices.Size() == 0)
			return;
		Open();
		return;
	}
	// With this overlay setting the command cycles through three states: map over the view, map
	// alone, closed.
	if (am_overlay == AMO_ThenFullScreen && G_ViewShown)
	{
		G_ViewShown = false;
		ST_RedrawCount = ScreenPages();
		return;
	}
	AM_Close();
}

void AM_Tick()
{
	if (!AM_Active)
		return;
	// Following comes before panning, so a pan in the same tic moves on from the camera's position
	// and the clamp has the last word.
	if (Automap.Follow)
		TrackCamera();
	ApplyZoom();
	ApplyPanning();
}

bool AM_HandleKey(const FInputEvent *event)
{
	if (event == nullptr)
		return false;
	if (event->Kind == IEV_KeyUp)
	{
		// Releases are handled even while the map is closed and never claimed, so that a held pan
		// or zoom can end and other handlers still see the key.
		HandleKeyUp(*event);
		return false;
	}
	if (event->Kind != IEV_KeyDown || !AM_Active)
		return false;
	return HandleKeyDown(*event);
}

void AM_PrepareLevel()
{
	EraseMarks();
	int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
	for (const FVertex &vertex : Level.Vertices)
	{
		minX = std::min(minX, vertex.X);
		minY = std::min(minY, vertex.Y);
		maxX = std::max(maxX, vertex.X);
		maxY = std::max(maxY, vertex.Y);
	}
	Automap.MinX = minX >> 4;
	Automap.MinY = minY >> 4;
	Automap.MaxX = maxX >> 4;
	Automap.MaxY = maxY >> 4;
	const int32_t mapWidth = Saturate(int64_t(Automap.MaxX) - Automap.MinX);
	const int32_t mapHeight = Saturate(int64_t(Automap.MaxY) - Automap.MinY);
	// The smaller of the two fits shows the whole map above the status bar. For 320 x 168 pixels
	// and a map of 3200 x 1600 units they are 409 and 430, so MinScale is 409, about 0.1 pixels
	// per unit.
	Automap.MinScale = std::min(AM_Div(ScreenWidth() << 12, mapWidth), AM_Div(AM_BarTop() << 12, mapHeight));
	Automap.MaxScale = AM_Div(ScreenHeight() << 12, MaxScaleMapUnits);
	// Dividing by 0.7 enlarges: 409 becomes 584, so the map opens about 1.43 times closer than the
	// whole-map fit. If that passes MaxScale, as on a tiny map, the fit itself is used.
	Automap.Scale = AM_Div(Automap.MinScale, StartScaleDivisor);
	if (Automap.Scale > Automap.MaxScale)
		Automap.Scale = Automap.MinScale;
	Automap.InverseScale = Automap.Scale == 0 ? 0 : AM_Div(AutomapUnit, Automap.Scale);
}

void AM_SerializeMarks(FArchive &arc)
{
	int32_t next = Automap.NextMark;
	arc.SerializeInt32(next);
	// Loading goes into a copy, so the live marks stay untouched until the index has been checked.
	// The order, index first and then X and Y of each mark, is the savegame format.
	FAutomapMark marks[AutomapMarkCount];
	std::copy(std::begin(Automap.Marks), std::end(Automap.Marks), marks);
	for (FAutomapMark &mark : marks)
		arc.SerializeInt32(mark.X).SerializeInt32(mark.Y);
	if (!arc.IsLoading())
		return;
	// The value is used as an index into Marks by the next mark placed, so it must be in range.
	if (next < 0 || next >= AutomapMarkCount)
		I_RaiseError("Savegame gives the automap the next mark %d, outside 0 to %d\n", next,
			AutomapMarkCount - 1);
	Automap.NextMark = next;
	std::copy(std::begin(marks), std::end(marks), Automap.Marks);
}
