// The automap: whether it is shown, its window onto the map, its ticking and
// key handler, and the marks saved with the level. The drawing (am_draw.cpp)
// reads the window, scales and marks from the one FAutomapState below and
// writes back the frame it drew into.
#pragma once

#include <cstdint>

#include "console/c_cvars.h"
#include "core/basictypes.h"

class FArchive;
class FTexture;
class AActor;
struct FInputEvent;

// `am_rotate` (0 never, 1 always, 2 while overlaid), `am_overlay`
// (EAutomapOverlay) and `am_cheat` (EAutomapCheat; not saved, refused in a
// network game without `sv_cheats`).
EXTERN_CVAR(Int, am_rotate)
EXTERN_CVAR(Int, am_overlay)
EXTERN_CVAR(Int, am_cheat)

// Set while the automap is shown, full screen or as an overlay.
extern bool AM_Active;
// Called by the frame display when the screen size changes; may be null.
extern void (*AutomapScreenSizeHook)();
// Clear while the full-screen automap covers the 3D view; set while the
// automap is an overlay or closed.
extern bool G_ViewShown;

// Automap coordinates and scales are 20.12 fixed point: world 16.16 shifted
// right by 4, so one map unit is AutomapUnit.
constexpr int32_t AutomapUnit = 4096;
// The map-to-frame scale before the first level set-up (0.2).
constexpr int32_t AutomapInitialScale = 819;
// The per-tic zoom multipliers: about 1.02 either way.
constexpr int32_t AutomapZoomGrow = 4177;
constexpr int32_t AutomapZoomShrink = 4015;
// A last followed x that forces the next follow step to move the window.
constexpr fixed_t AutomapNoFollowPosition = 0x7FFFFFFF;
constexpr int AutomapMarkCount = 10;
// The x of an empty mark slot.
constexpr int32_t AutomapEmptyMark = -1;
// The ints of the marks' savegame form: the next index, then x and y of each.
constexpr int AutomapMarkWords = 1 + 2 * AutomapMarkCount;

// What `am_overlay` asks of the toggle.
enum EAutomapOverlay : int32_t
{
	AMO_FullScreen = 0,     // opens full screen
	AMO_ThenFullScreen = 1, // opens as an overlay; the next toggle goes full screen
	AMO_OverlayOnly = 2,    // opens as an overlay; the next toggle closes
};

// How much `am_cheat` shows (the drawing reads AM_CheatLevel, not the variable).
enum EAutomapCheat : int32_t
{
	AMC_None = 0,
	AMC_AllLines = 1,   // every line and the detailed player arrow
	AMC_Things = 2,     // also things
	AMC_ThingBoxes = 3, // and more: also thing boxes
};

struct FAutomapMark
{
	int32_t X = AutomapEmptyMark;
	int32_t Y = 0;
};

// A rectangle of the map, automap units; Right and Top are kept equal to
// X + W and Y + H after every change.
struct FAutomapWindow
{
	int32_t X = 0, Y = 0, W = 0, H = 0;
	int32_t Right = 0, Top = 0;
};

struct FAutomapState
{
	// The automap was closed (or never opened); opening closes it first when
	// this is false.
	bool Stopped = true;
	bool Follow = true;
	bool Grid = false;
	bool WholeMap = false;

	FAutomapWindow Window;
	// Saved on opening and by the whole-map toggle.
	FAutomapWindow Saved;

	// Frame pixels per map unit (20.12), and its inverse kept equal to
	// AM_Div(AutomapUnit, Scale).
	int32_t Scale = AutomapInitialScale;
	int32_t InverseScale = 20485;
	int32_t MinScale = 0, MaxScale = 0;
	// The multipliers applied to Scale and InverseScale each tic; AutomapUnit
	// is no zoom.
	int32_t ZoomScale = AutomapUnit;
	int32_t ZoomInverse = AutomapUnit;
	// Automap units per tic.
	int32_t PanX = 0, PanY = 0;
	// The camera position (16.16) at the last follow step.
	fixed_t LastX = AutomapNoFollowPosition, LastY = 0;

	// The level's vertex bounds, automap units.
	int32_t MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;

	// The background page tiling offset, 20.12 pixels, in (-page size, 0].
	int32_t ScrollX = 0, ScrollY = 0;

	int NextMark = 0;
	FAutomapMark Marks[AutomapMarkCount];
	// Texture ids of "AMMNUM0".."AMMNUM9", looked up at every opening; -1 when
	// missing.
	int MarkDigits[AutomapMarkCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
	// Made from "AUTOPAGE" at opening and deleted at closing; null when the lump
	// is missing or holds an empty picture.
	FTexture *Page = nullptr;

	// The screen rectangle of the last draw; the drawing sets it.
	int32_t FrameX = 0, FrameY = 0, FrameW = 0, FrameH = 0;
};
// The one automap state. A test resets it with Hold(Automap, FAutomapState{})
// after closing the automap (the page is owned).
extern FAutomapState Automap;

// 20.12 products and quotients. AM_Div saturates to 0x7FFFFFFF (same signs) or
// -0x80000000 when the quotient would not fit.
int32_t AM_Mul(int32_t a, int32_t b);
int32_t AM_Div(int32_t a, int32_t b);

// The camera the automap follows: the console player's, else (while the
// console player is not in the game) the first player's in the game; null
// when there is none.
AActor *AM_Camera();
// True when the map turns with the camera's facing (`am_rotate`).
bool AM_Rotates();
// `am_cheat` as the drawing must read it: 0 in a network game while
// `sv_cheats` is off, whatever the variable holds.
int32_t AM_CheatLevel();
// True while the automap is drawn over the 3D view.
inline bool AM_IsOverlay() { return AM_Active && G_ViewShown; }
// The status bar's top row, or the screen height when the bar top is outside
// 1..screen height (no status bar built yet).
int AM_BarTop();
// The window centre in 16.16 world coordinates.
void AM_GetWindowCentre(fixed_t &x, fixed_t &y);
// The angle the map turns by while it rotates: 90 degrees minus the
// camera's angle (0 without a camera).
angle_t AM_RotationAngle();
// Turns (x, y) by the angle with 16.16 products of the fine tables.
void AM_Rotate(int32_t &x, int32_t &y, angle_t angle);

// Line flags the drawing uses for "seen": LF_Mapped (maps/r_defs.h), set by
// the renderer as lines are drawn.

void AM_DrawMap();
void AM_Tick();
// Opens, switches between overlay and full screen, or closes the automap.
void AM_OpenOrClose();
// Sets the automap up for a new level: marks cleared, bounds and scales
// computed.
void AM_PrepareLevel();
void AM_Close();
// True when the automap took the event.
bool AM_HandleKey(const FInputEvent *event);
// Writes or reads the automap marks.
void AM_SerializeMarks(FArchive &arc);
