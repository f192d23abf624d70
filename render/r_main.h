// The renderer's start-up, the 3D view window and the view state that the
// frame display, the console and the crash report read.
#pragma once

#include <cstdint>

#include "console/c_cvars.h"
#include "core/basictypes.h"
#include "maps/r_defs.h"

class DCanvas;
class FTexture;
struct FViewBorder;
class FArchive;

void R_Init();
void R_Shutdown();
// Lumps in the sprite, flat, texture and high-resolution ranges plus
// texture-directory entries.
int R_CountTextureLumps();

// Field of view in degrees (clamped to 5..170); asks for a view-size change.
void R_SetFOV(float degrees);
void R_ApplyViewSize();
extern bool ViewSizeChangePending;

// The canvas the renderer draws into.
extern DCanvas *RenderTargetCanvas;

// The 3D view window inside the screen.
extern int ViewAreaLeft;
extern int ViewAreaTop;
extern int ViewAreaWidth;
extern int ViewAreaHeight;
extern bool ViewFillsScreen;

// Frames still to come in which the border around a smaller view is redrawn.
extern int ViewBorderRefreshCount;
void R_RefreshViewBorder(bool accelerated2D);

// The next frame takes the view position without interpolating; with an
// actor, the view starts afresh from that actor's position.
class AActor;
void R_ResetViewInterpolation(AActor *actor = nullptr);
// Forgets the view positions saved for the actor.
void R_RemovePastViewer(AActor *actor);

float R_GetLightVisibility();
void R_SetLightVisibility(float visibility);

// Sets the sky textures' scaling and placement up again.
void R_PrepareSky();
// Loads the lump as the default colour map, or builds one from the palette.
void R_SetDefaultColormap(const char *lumpName);

// Cycle counts of the last frame.
struct FRenderCycles
{
	uint32_t Wall;
	uint32_t Plane;
	uint32_t Masked;
	uint32_t Scan;
};

extern FRenderCycles RenderCycleCounts;

// The view position (x, y, z) and angle.
extern fixed_t ViewOrigin[3];
extern angle_t ViewYawAngle;

// Sines of 8192 steps per turn, 16.16, indexed by an angle shifted right by
// AngleToFineShift; the cosine of step i is entry i + FineAngles / 4.
constexpr int FineAngles = 8192;
constexpr int AngleToFineShift = 19;
extern fixed_t FineSineTable[FineAngles + FineAngles / 4];

// The subsector that holds a map point; the only one on a map without nodes.
FSubsector *R_SubsectorAtPoint(fixed_t x, fixed_t y);

// Savegame parts: the view interpolation records and the camera textures.
void R_SerializeInterpolations(FArchive &arc);
void R_SerializeCameraTextures(FArchive &arc);

// View size 3..12 (10 full width above the bar, 11 and 12 the whole screen).
EXTERN_CVAR(Int, screenblocks)
// "width x height" of the view window, written when the size is applied.
EXTERN_CVAR(String, r_viewsize)
// Frames for which only the top part of the border is redrawn.
extern int ViewBorderTopRefreshCount;
// The window a view size gives on a screen of width x height whose status
// bar starts at barTop: left, top, width, height.
struct FViewWindow
{
	int Left, Top, Width, Height;
};
FViewWindow R_ViewWindowFor(int blocks, int width, int height, int barTop);
// Fills a screen rectangle (right and bottom exclusive) with the level's
// border flat, or colour 0 when it has none.
void R_FillBorderFlat(int x1, int y1, int x2, int y2);

// The eight pictures of a border, in the order the game profile names them.
enum EBorderPicture
{
	BP_TopLeft,
	BP_Top,
	BP_TopRight,
	BP_Left,
	BP_Right,
	BP_BottomLeft,
	BP_Bottom,
	BP_BottomRight,
};
// One picture of the border, null when the data has none of that name.
FTexture *R_BorderPicture(const FViewBorder &border, EBorderPicture which);

// The field of view in degrees, as R_SetFOV last set it.
extern float R_FieldOfView;
// Counts the changes of view window, field of view and light visibility:
// per-view tables are rebuilt when it differs from the count they were
// built at, and never otherwise.
extern uint32_t R_ViewSetupSerial;
// The fraction of the current tic that has passed at this frame, 16.16.
extern fixed_t R_TicFraction;

// The view's base blend from the sector the view is in (alpha 0 for none).
struct FViewBlend
{
	uint8_t Red, Green, Blue;
	float Alpha;
};
extern FViewBlend R_ViewBaseBlend;

// The sky: texture numbers and how the drawer scales them. Short skies are
// stretched to SkyStretchHeight rows of texture unless the level forbids it
// or r_stretchsky is off.
struct FSkySetup
{
	int Texture1, Texture2;  // texture ids, 0 none
	bool Stretch;
	// Texture rows per 16.16 sky unit, for each texture: 1.0 unstretched.
	fixed_t RowScale1, RowScale2;
	// The level's scroll speeds (sky columns per tic) in 16.16, and the bits
	// of the speeds they were made from: the frame compares the bits and
	// converts again only when a speed changed.
	fixed_t Scroll1, Scroll2;
	uint32_t ScrollBits1, ScrollBits2;
};
// The sky's scroll in columns at a level time (tics), for the first or the
// second sky.
enum class ESkyLayer
{
	First,
	Second,
};
int64_t R_SkyScroll(ESkyLayer layer, int32_t levelTime);
constexpr int SkyStretchHeight = 228;
extern FSkySetup R_Sky;
EXTERN_CVAR(Bool, r_stretchsky)
// Soul translucency and the fuzz choice that the style decoder follows.
EXTERN_CVAR(Bool, r_drawfuzz)
// Accepted for the options menu; the column drawers have one method.
EXTERN_CVAR(Int, r_columnmethod)
EXTERN_CVAR(Int, r_detail)

// Rotates and moves the floor or ceiling flat of the line's front (or back)
// sector so it lines up with the line; nonzero when it did.
int R_AlignFlat(int lineIndex, int backSide, int ceiling);

// Camera textures: none can be defined, so every target is refused.
void R_SetCameraTexture(AActor *viewpoint, int textureId, int fov);
