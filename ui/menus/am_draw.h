// The automap drawing's pieces that tests and the frame display reach: the
// colour slots, the vector shapes, the clipping of a line to the frame and
// the choice of a line's colour. AM_DrawMap itself is declared with the
// automap state in am_automap.h.
#pragma once

#include <cstdint>

#include "console/c_cvars.h"
#include "core/basictypes.h"

struct FLine;
class FTexture;

EXTERN_CVAR(Bool, am_usecustomcolors)
EXTERN_CVAR(Int, am_map_secrets)
EXTERN_CVAR(Bool, am_drawmapback)
EXTERN_CVAR(Bool, am_showsecrets)
EXTERN_CVAR(Bool, am_showmonsters)
EXTERN_CVAR(Bool, am_showitems)
EXTERN_CVAR(Bool, am_showtime)
EXTERN_CVAR(Bool, am_showtotaltime)

// The colour slots the drawing paints with.
enum EAutomapSlot : int
{
	AMS_Background,
	AMS_YourArrow,
	AMS_Wall,
	AMS_SecretWall,
	AMS_SecretSector,
	AMS_TwoSided,
	AMS_FloorChange,
	AMS_CeilingChange,
	AMS_LockedDoor,
	AMS_Unseen,
	AMS_IntraTeleport,
	AMS_InterTeleport,
	AMS_Thing,
	AMS_FriendThing,
	AMS_MonsterThing,
	AMS_ItemThing,
	AMS_Grid,
	AMS_Crosshair,
	AMS_AlmostBackground,
	AMS_Count,
	// Not a slot: the line gets no colour and is not drawn.
	AMS_None = -1,
};

// A palette index for the 8-bit canvas and 0xAARRGGBB for the others.
struct FAutomapColor
{
	int Index = 0;
	uint32_t Color = 0;
	bool operator==(const FAutomapColor &) const = default;
};

// The slots, refilled before every draw. A set leaves some slots as an
// earlier draw put them, so they live on between draws; all start zero.
extern FAutomapColor AutomapColors[AMS_Count];

// Fills the slots from the overlay set (overlay true), else the custom set
// while `am_usecustomcolors` is on, else the default set.
void AM_SetupColors(bool overlay);

// A line segment of a shape or of the map, automap units (20.12).
struct FAutomapLine
{
	int32_t X1, Y1, X2, Y2;
};

struct FAutomapShape
{
	const FAutomapLine *Lines;
	int Count;
};
extern const FAutomapShape AM_PlayerArrow;
extern const FAutomapShape AM_CheatArrow;
extern const FAutomapShape AM_ThingTriangle;
extern const FAutomapShape AM_ThingBox;

// A line in frame pixels.
struct FFrameLine
{
	int32_t X1, Y1, X2, Y2;
};

// Clips a line in automap units to the frame of the last draw (the window
// and Automap.FrameW/FrameH); false when nothing of it is left.
bool AM_ClipToFrame(const FAutomapLine &line, FFrameLine &out);

// The colour a map line gets. A slot of AMS_None and a colour with Custom
// set means the lock's own colour in Color.
struct FLineColor
{
	EAutomapSlot Slot = AMS_None;
	bool Custom = false;
	FAutomapColor Color;
};
FLineColor AM_LineColor(const FLine &line, bool revealed);

// Draws a picture whose place is (x, y) in automap units, turned with the
// map, sized by the clean factors and the scales (16.16) and clipped to the
// frame. Nothing for a null or null-use texture, a texture scale of 0, a
// size below one pixel or a place too far off the frame to matter. A fill
// colour below 0 is none.
void AM_DrawPicture(FTexture *texture, int32_t x, int32_t y, int yOffset, bool flip, fixed_t xScale,
                    fixed_t yScale, uint32_t translation, fixed_t alpha, int fillColor, uint32_t style);
