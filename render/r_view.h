// The frame being drawn: where it is drawn from, into which window, and the
// tables that follow from the window's size and the field of view. The view
// set-up writes it once per frame; the BSP walk, the walls, the planes and
// the masked pass only read it.
//
// Coordinates in view space keep the map's full 16.16 precision: two points
// on one line through the eye then project to the same column, so a wall
// seen edge-on leaves no crack between its neighbours. Any two points of a
// map are less than 2^33 apart, so the products of the projection fit 64
// bits; the column loop scales its one wide product down before dividing.
#pragma once

#include <cstdint>

#include "core/basictypes.h"
#include "core/tarray.h"
#include "maps/r_defs.h"

class AActor;
class DCanvas;
struct FColormap;

// Where a view is drawn from and how it is lit.
struct FViewPoint
{
	fixed_t X = 0, Y = 0, Z = 0;
	angle_t Angle = 0;
	int32_t Pitch = 0;         // positive looks down
	float FOV = 90.0f;         // degrees over the 4:3 area's width
	int ExtraLight = 0;        // each unit adds 16 to every light level
	int FixedColormap = 0;     // 1..31 that light table, 32..35 a special map
	AActor *Camera = nullptr;  // drawn from inside: its own sprite is left out
};

struct FRenderFrame
{
	uint8_t *Origin = nullptr;  // the window's top-left pixel
	int Pitch = 0;
	int Width = 0, Height = 0;
	fixed_t X = 0, Y = 0, Z = 0;
	angle_t Angle = 0;
	fixed_t Sin = 0, Cos = 0;
	fixed_t CenterXFrac = 0, CenterYFrac = 0;  // 16.16 pixels
	int CenterY = 0;                            // the horizon row, clamped
	int64_t FocalX8 = 0;                        // pixels, 8 fraction bits
	fixed_t FocalX = 0, FocalY = 0;             // 16.16 pixels
	int ExtraLight = 0;
	const uint8_t *FixedMap = nullptr;          // every pixel through this when set
	AActor *Camera = nullptr;
	int SkyBoxDepth = 0;                        // 0 for the player's own view
};

extern FRenderFrame RenderFrame;

// The view window's columns and rows; sized when the window is.
extern TArray<int16_t> ViewCeilingClip;  // the lowest row still covered from above
extern TArray<int16_t> ViewFloorClip;    // the highest row still covered from below
// The rows a view may draw in, per column: below ViewWindowTop and above
// ViewWindowBottom (the whole window, or a sky box's plane).
extern TArray<int16_t> ViewWindowTop;
extern TArray<int16_t> ViewWindowBottom;
// Per column: the angle from the view direction, and its tangent (16.16).
extern TArray<angle_t> ViewColumnAngle;
extern TArray<fixed_t> ViewColumnSlope;

// Draws the level from the view point into a window of the locked canvas.
// The window is clipped to the canvas; nothing is drawn without a level.
void R_RenderViewToCanvas(DCanvas *canvas, int left, int top, int width, int height, const FViewPoint &view);

// A view-space position (16.16 map units): Side to the right, Depth ahead.
struct FViewSpacePoint
{
	int64_t Side, Depth;
};
FViewSpacePoint R_ToViewSpace(fixed_t x, fixed_t y);

// Flat height of a plane (slopes are drawn flat at their height at the
// plane's reference point). The walk asks for them several times per wall,
// so a level plane is worked out here and only a slope takes the call.
fixed_t R_SlopedPlaneHeight(const FSectorPlane &plane, const FSector *sector, fixed_t texZ);
inline fixed_t R_LevelPlaneHeight(const FSectorPlane &plane, const FSector *sector, fixed_t texZ)
{
	if ((plane.A | plane.B) != 0)
		return R_SlopedPlaneHeight(plane, sector, texZ);
	if (plane.C == 0 || plane.InvC == 0)
		return texZ;
	const int64_t height = (-int64_t(plane.D) * plane.InvC) >> FRACBITS;
	return fixed_t(height < INT32_MIN ? INT32_MIN : height > INT32_MAX ? INT32_MAX : height);
}
inline fixed_t R_FloorHeight(const FSector *sector)
{
	return R_LevelPlaneHeight(sector->FloorPlane, sector, sector->FloorTexZ);
}
inline fixed_t R_CeilingHeight(const FSector *sector)
{
	return R_LevelPlaneHeight(sector->CeilingPlane, sector, sector->CeilingTexZ);
}
