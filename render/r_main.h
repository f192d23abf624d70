// The renderer's start-up, the 3D view window and the view state that the
// frame display, the console and the crash report read.
#pragma once

#include <cstdint>

#include "core/basictypes.h"

class DCanvas;
class FArchive;
struct FSector;

// A convex area of a sector; the point lookup below finds the one that holds
// a map point, and through it the sector.
struct FSubsector
{
	FSector *Sector;
};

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

// The next frame takes the view position without interpolating.
void R_ResetViewInterpolation();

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
