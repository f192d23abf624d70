// Floors, ceilings and skies of the 3D view. The wall pass marks, per
// column, the rows where a plane shows; rows of planes that look alike
// (height, picture, light, offsets, scales, rotation, sky box) share one
// record, and the records are drawn as horizontal spans afterwards.
#pragma once

#include <cstdint>

#include "core/basictypes.h"

class ASkyViewpoint;
struct FColormap;
struct FSector;

constexpr uint16_t PlaneRowUnused = 0xFFFF;
// Records a frame may hold at most; a view that needs more leaves the rest of
// its planes undrawn rather than take memory without bound.
constexpr unsigned MaxPlanes = 8192;
// Buckets of the search for a record by its look.
constexpr unsigned PlaneHashBuckets = 128;

struct FVisPlane
{
	fixed_t Height;
	int Picture;         // texture id of the flat, after animation
	int Light;           // 0..255
	fixed_t XOffset, YOffset;
	fixed_t XScale, YScale;  // texture units per map unit
	angle_t Rotation;
	ASkyViewpoint *SkyBox;   // a sky or stacked plane shown through this viewpoint
	int SkyTexture;          // non-zero: a sky plane drawn with this texture
	const FColormap *Colormap;
	int MinX, MaxX;          // the columns the record may mark; MinX > MaxX while none
	int MarkedMinX, MarkedMaxX;  // the columns marked; MarkedMinX > MarkedMaxX while none
	uint16_t *Top, *Bottom;  // per column; Top PlaneRowUnused when unmarked
};

// Marks rows top..bottom of column x (one of the record's MinX..MaxX) as
// showing the plane; nothing when the range is empty or there is no record.
inline void R_MarkPlane(FVisPlane *plane, int x, int top, int bottom)
{
	if (plane == nullptr || top > bottom)
		return;
	plane->Top[x] = uint16_t(top);
	plane->Bottom[x] = uint16_t(bottom);
	if (x < plane->MarkedMinX)
		plane->MarkedMinX = x;
	if (x > plane->MarkedMaxX)
		plane->MarkedMaxX = x;
}

// Empties the plane list for a frame.
void R_ClearPlanes();
// A view drawn inside another (a sky box) keeps its planes after the outer
// view's: the begin call returns what the end call needs to drop them again.
int R_BeginNestedPlanes();
void R_EndNestedPlanes(int saved);

// The plane record for the floor or ceiling of a sector, or null when there
// is no room for another one this frame.
FVisPlane *R_FindPlane(const FSector *sector, bool ceiling);
// A record for the columns start..stop of the plane: the same one when none
// of them is marked yet, else a copy with no columns marked (null: no room).
FVisPlane *R_CheckPlane(FVisPlane *plane, int start, int stop);

// Draws every plane of the current view; sky planes seen through a sky box
// draw its scene.
void R_DrawPlanes();

// The sky texture a sector shows.
int R_SkyTextureFor(const FSector *sector);

// Sized from the view window; call before each frame. The records themselves
// are made as frames need them.
void R_SizePlanes(int width, int height);
// True when the last frame needed more than MaxPlanes records and dropped some.
bool R_PlanesOverflowed();
// Records the pool holds now, used or not.
unsigned R_PlanePoolSize();
