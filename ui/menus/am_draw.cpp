// The automap drawing: the colour slots and their three sets, the drawing's
// variables, the vector shapes, the clipping of lines to the frame, the
// choice of each line's colour, and AM_DrawMap that puts them on the screen.
//
// Geometry stays in 20.12 fixed point. Conversions to frame pixels and the
// clipping's products are taken in 64 bits: at the largest scale a line of a
// few thousand units already overflows 32 bits, and savegame marks may hold
// any value.
#include "ui/menus/am_draw.h"

#include <algorithm>
#include <cmath>

#include "core/dthinker.h"
#include "core/palettematcher.h"
#include "game/d_userinfotext.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "game/g_levelflags.h"
#include "maps/p_level.h"
#include "maps/r_defs.h"
#include "objects/inventory/a_keys.h"
#include "objects/inventory/a_powerupkinds.h"
#include "play/actors/actor.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_player.h"
#include "render/r_blendstyle.h"
#include "render/r_main.h"
#include "render/r_sprites.h"
#include "render/r_tables.h"
#include "render/r_translate.h"
#include "ui/menus/am_automap.h"
#include "ui/menus/am_mapmarker.h"
#include "video/v_draw.h"
#include "video/v_palette.h"
#include "video/v_texture.h"
#include "video/v_video.h"

// Turns the level, players, things, markers and marks into lines and pictures on the screen
// whenever AM_DrawMap runs. A map line is shifted to 20.12, turned about the window centre,
// clipped by AM_ClipToFrame and only then offset by the frame's corner and drawn; a picture goes
// through AM_DrawPicture, which turns its point itself and leaves the clipping to the drawer. The
// steps share the Automap state and this colour table, so the colours, the frame and the fitted
// window must be set, in that order, before map geometry is drawn. Colours are picked again on
// every draw, so a changed variable shows on the next one.
FAutomapColor AutomapColors[AMS_Count];

// The am_ov variables feed the overlay set and the other colours here the full-screen custom set.
// Full screen ignores both while am_usecustomcolors is off, and that switch also decides, overlay
// included, whether teleport lines and individual locks get colours of their own.
CVAR(Color, am_backcolor, 0x6C5440, CVF_Saved)
CVAR(Color, am_yourcolor, 0xFCE8D8, CVF_Saved)
CVAR(Color, am_wallcolor, 0x2C1808, CVF_Saved)
CVAR(Color, am_secretwallcolor, 0x000000, CVF_Saved)
CVAR(Color, am_tswallcolor, 0x888888, CVF_Saved)
CVAR(Color, am_fdwallcolor, 0x887058, CVF_Saved)
CVAR(Color, am_cdwallcolor, 0x4C3820, CVF_Saved)
CVAR(Color, am_thingcolor, 0xFCFCFC, CVF_Saved)
CVAR(Color, am_thingcolor_friend, 0xFCFCFC, CVF_Saved)
CVAR(Color, am_thingcolor_monster, 0xFCFCFC, CVF_Saved)
CVAR(Color, am_thingcolor_item, 0xFCFCFC, CVF_Saved)
CVAR(Color, am_gridcolor, 0x8B5A2B, CVF_Saved)
CVAR(Color, am_xhaircolor, 0x808080, CVF_Saved)
CVAR(Color, am_notseencolor, 0x6C6C6C, CVF_Saved)
CVAR(Color, am_lockedcolor, 0x007800, CVF_Saved)
CVAR(Color, am_intralevelcolor, 0x0000FF, CVF_Saved)
CVAR(Color, am_interlevelcolor, 0xFF0000, CVF_Saved)
CVAR(Color, am_secretsectorcolor, 0xFF00FF, CVF_Saved)
CVAR(Color, am_ovyourcolor, 0xFCE8D8, CVF_Saved)
CVAR(Color, am_ovwallcolor, 0x00FF00, CVF_Saved)
CVAR(Color, am_ovthingcolor, 0xE88800, CVF_Saved)
CVAR(Color, am_ovthingcolor_friend, 0xE88800, CVF_Saved)
CVAR(Color, am_ovthingcolor_monster, 0xE88800, CVF_Saved)
CVAR(Color, am_ovthingcolor_item, 0xE88800, CVF_Saved)
CVAR(Color, am_ovotherwallscolor, 0x008844, CVF_Saved)
CVAR(Color, am_ovunseencolor, 0x00226E, CVF_Saved)
CVAR(Color, am_ovtelecolor, 0xFFFF00, CVF_Saved)
CVAR(Bool, am_usecustomcolors, true, CVF_Saved)
// 0 never, 1 found secrets, 2 every secret sector.
CVAR(Int, am_map_secrets, 1, CVF_Saved)
CVAR(Bool, am_drawmapback, true, CVF_Saved)
// The status bar's automap lines read these.
CVAR(Bool, am_showsecrets, true, CVF_Saved)
CVAR(Bool, am_showmonsters, true, CVF_Saved)
CVAR(Bool, am_showitems, false, CVF_Saved)
CVAR(Bool, am_showtime, true, CVF_Saved)
CVAR(Bool, am_showtotaltime, false, CVF_Saved)
// Kept for configuration files that carry it; the drawing does not use it.
CVAR(Float, am_ovtrans, 1.0f, CVF_Saved)

namespace
{

// Shapes are in automap units around the point they mark and face along positive x, so turning
// them by a thing's angle points them the right way. Here the shaft runs from 16 units behind the
// point (-65536 / 4096) to about 18.3 ahead of it.
constexpr FAutomapLine PlayerArrowLines[] = {
	{-65536, 0, 74898, 0},          {74898, 0, 37449, 18724},       {74898, 0, 37449, -18724},
	{-65536, 0, -84260, 18724},     {-65536, 0, -84260, -18724},    {-46812, 0, -65536, 18724},
	{-46812, 0, -65536, -18724},
};
// The player arrow with narrower barbs (12483 against 18724); the strokes after the first seven
// are extra marks along the shaft.
constexpr FAutomapLine CheatArrowLines[] = {
	{-65536, 0, 74898, 0},           {74898, 0, 37449, 12483},         {74898, 0, 37449, -12483},
	{-65536, 0, -84260, 12483},      {-65536, 0, -84260, -12483},      {-46812, 0, -65536, 12483},
	{-46812, 0, -65536, -12483},     {-37449, 0, -37449, -12483},      {-37449, -12483, -24966, -12483},
	{-24966, -12483, -24966, 18724}, {-12483, 0, -12483, -12483},      {-12483, -12483, 0, -12483},
	{0, -12483, 0, 18724},           {12483, 18724, 12483, -10699},    {12483, -10699, 14823, -13039},
	{14823, -13039, 19972, -10699},
};
// Listed at unit size, with the tip one map unit ahead; ThingTriangleScale brings the tip to 16
// units.
constexpr FAutomapLine ThingTriangleLines[] = {
	{-2048, -2867, 4096, 0},
	{4096, 0, -2048, 2867},
	{-2048, 2867, -2048, -2867},
};
// Reaches one map unit each way, so scaling by a radius in automap units gives the thing's true
// extent: a radius of 20 units draws a box 40 units wide.
constexpr FAutomapLine ThingBoxLines[] = {
	{-4096, -4096, 4096, -4096},
	{4096, -4096, 4096, 4096},
	{4096, 4096, -4096, 4096},
	{-4096, 4096, -4096, -4096},
};

// The grid's cell: 128 map units, the blockmap's.
constexpr int32_t GridStep = 128 * AutomapUnit;
// What the almost-background slot moves each component of the background by.
constexpr int AlmostBackgroundStep = 16;

// The specials whose lines get their own colours.
constexpr int SpecialLockedDoor = 13;         // door_lockedraise: lock in the fourth argument
constexpr int SpecialTeleport = 70;
constexpr int SpecialTeleportNoFog = 71;
constexpr int SpecialTeleportNewMap = 74;
constexpr int SpecialTeleportEndGame = 75;
constexpr int SpecialLockedExecute = 83;      // lock in the fifth argument
constexpr int SpecialGenericDoor = 202;       // lock in the fifth argument
constexpr int SpecialTeleportLine = 215;
constexpr int SpecialExitNormal = 243;
constexpr int SpecialExitSecret = 244;
// The activation type that lets only monsters cross.
constexpr uint32_t ActivationMonsterCross = 2;

// The sides a point lies beyond, combined as bits, so a point past the top left corner gives 9.
// Two ends whose codes share a bit lie beyond the same side, and the line between them cannot be
// visible. Top is the upper side of the screen in both tests, although y grows upwards on the map
// and downwards in the frame.
enum EOutCode : int
{
	OC_Left = 1,
	OC_Right = 2,
	OC_Bottom = 4,
	OC_Top = 8,
};

struct FDefaultColor
{
	EAutomapSlot Slot;
	uint8_t Red, Green, Blue;
};
// The two teleport slots have no entry because AM_LineColor returns them only while
// am_usecustomcolors is on, when this set is not used.
constexpr FDefaultColor DefaultColors[] = {
	{AMS_Background, 0, 0, 0},          {AMS_YourArrow, 255, 255, 255},
	{AMS_Wall, 252, 0, 0},              {AMS_SecretWall, 252, 0, 0},
	{AMS_SecretSector, 252, 0, 0},      {AMS_TwoSided, 128, 128, 128},
	{AMS_FloorChange, 188, 120, 72},    {AMS_CeilingChange, 252, 252, 0},
	{AMS_LockedDoor, 252, 252, 0},      {AMS_Unseen, 108, 108, 108},
	{AMS_Thing, 116, 252, 108},         {AMS_FriendThing, 116, 252, 108},
	{AMS_MonsterThing, 116, 252, 108},  {AMS_ItemThing, 116, 252, 108},
	{AMS_Grid, 76, 76, 76},             {AMS_Crosshair, 128, 128, 128},
	{AMS_AlmostBackground, 16, 16, 16},
};

// Holds the variable's address and not its value, so the colour is read anew each time the set is
// applied.
struct FColorChoice
{
	EAutomapSlot Slot;
	FColorCVar *Variable;
};
// The background and crosshair slots are read only on the full-screen path, so they need no entry
// here.
const FColorChoice OverlayColors[] = {
	{AMS_YourArrow, &am_ovyourcolor},
	{AMS_Wall, &am_ovwallcolor},
	{AMS_SecretWall, &am_ovwallcolor},
	{AMS_SecretSector, &am_ovwallcolor},
	{AMS_TwoSided, &am_ovunseencolor},
	{AMS_FloorChange, &am_ovotherwallscolor},
	{AMS_CeilingChange, &am_ovotherwallscolor},
	{AMS_LockedDoor, &am_ovotherwallscolor},
	{AMS_Unseen, &am_ovunseencolor},
	{AMS_IntraTeleport, &am_ovtelecolor},
	{AMS_InterTeleport, &am_ovtelecolor},
	{AMS_Thing, &am_ovthingcolor},
	{AMS_FriendThing, &am_ovthingcolor_friend},
	{AMS_MonsterThing, &am_ovthingcolor_monster},
	{AMS_ItemThing, &am_ovthingcolor_item},
};
// The almost-background slot is missing because it is derived from am_backcolor;
// SetAlmostBackground must follow this set.
const FColorChoice CustomColors[] = {
	{AMS_Background, &am_backcolor},
	{AMS_YourArrow, &am_yourcolor},
	{AMS_Wall, &am_wallcolor},
	{AMS_SecretWall, &am_secretwallcolor},
	{AMS_SecretSector, &am_secretsectorcolor},
	{AMS_TwoSided, &am_tswallcolor},
	{AMS_FloorChange, &am_fdwallcolor},
	{AMS_CeilingChange, &am_cdwallcolor},
	{AMS_LockedDoor, &am_lockedcolor},
	{AMS_Unseen, &am_notseencolor},
	{AMS_IntraTeleport, &am_intralevelcolor},
	{AMS_InterTeleport, &am_interlevelcolor},
	{AMS_Thing, &am_thingcolor},
	{AMS_FriendThing, &am_thingcolor_friend},
	{AMS_MonsterThing, &am_thingcolor_monster},
	{AMS_ItemThing, &am_thingcolor_item},
	{AMS_Grid, &am_gridcolor},
	{AMS_Crosshair, &am_xhaircolor},
};

constexpr uint32_t OpaqueAlpha = 0xFF000000u;

// Gives both forms the drawing calls take, the nearest palette index and an opaque 0xAARRGGBB
// value: (252, 0, 0) becomes 0xFFFC0000 beside its index. Components must lie in 0..255, or they
// spill into their neighbours' bits.
FAutomapColor RgbColor(int red, int green, int blue)
{
	return {PaletteMatcher.Pick(red, green, blue),
	        OpaqueAlpha | uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue)};
}

FAutomapColor VariableColor(const FColorCVar &variable)
{
	return {variable.GetIndex(), OpaqueAlpha | (variable.GetColor() & 0xFFFFFFu)};
}

// Picked once, on the first draw that uses the default set: the game palette
// is loaded by then and does not change.
const FAutomapColor *DefaultSet()
{
	static FAutomapColor set[AMS_Count];
	static bool picked = false;
	if (picked)
		return set;
	for (const FDefaultColor &entry : DefaultColors)
		set[entry.Slot] = RgbColor(entry.Red, entry.Green, entry.Blue);
	picked = true;
	return set;
}

// Dark components go up and the rest go down, so the result stays within 0..255 and always differs
// from the input by 16: 5 becomes 21 and 100 becomes 84.
int AlmostComponent(int component)
{
	return component < AlmostBackgroundStep ? component + AlmostBackgroundStep
	                                        : component - AlmostBackgroundStep;
}

void SetAlmostBackground()
{
	const uint32_t back = am_backcolor.GetColor();
	AutomapColors[AMS_AlmostBackground] = RgbColor(AlmostComponent(int(back >> 16 & 0xFF)),
	                                               AlmostComponent(int(back >> 8 & 0xFF)),
	                                               AlmostComponent(int(back & 0xFF)));
}

// Writes only the slots listed in the choices; the others keep what an earlier set-up left in
// them.
void ApplyChoices(const FColorChoice *choices, size_t count)
{
	for (size_t i = 0; i < count; ++i)
		AutomapColors[choices[i].Slot] = VariableColor(*choices[i].Variable);
}

// Clamping keeps a far point on its own side of the frame, where a plain narrowing could wrap it
// to the opposite side.
int32_t SaturateToInt(int64_t value)
{
	return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Map to frame pixels: 64-bit differences and products, so a point far
// outside the window cannot wrap back into it.
int32_t FrameX(int32_t x)
{
	// Both factors carry 12 fraction bits, so the product carries 24 and the shift leaves whole
	// pixels. At the scale 819, a point 64 units right of the window's edge gives 262144 * 819 >>
	// 24 = 12.
	return SaturateToInt(((int64_t(x) - Automap.Window.X) * Automap.Scale) >> 24);
}

int32_t FrameY(int32_t y)
{
	// The subtraction flips the axis, since map y grows upwards and frame rows grow downwards. A
	// point exactly on the window's bottom edge gives FrameH, one row past the last visible one,
	// and FrameCode counts it as outside.
	return SaturateToInt(Automap.FrameH - (((int64_t(y) - Automap.Window.Y) * Automap.Scale) >> 24));
}

// Works on map coordinates before any scaling. Points on the window's edge count as inside, so
// this test never rejects a line that merely touches the border.
int WindowCode(int32_t x, int32_t y)
{
	const FAutomapWindow &window = Automap.Window;
	int code = 0;
	if (y > window.Top)
		code |= OC_Top;
	else if (y < window.Y)
		code |= OC_Bottom;
	if (x < window.X)
		code |= OC_Left;
	else if (x > window.Right)
		code |= OC_Right;
	return code;
}

// The visible range is 0..FrameW - 1 and 0..FrameH - 1, so a coordinate equal to the width or
// height is already outside.
int FrameCode(int64_t x, int64_t y)
{
	int code = 0;
	if (y < 0)
		code |= OC_Top;
	else if (y >= Automap.FrameH)
		code |= OC_Bottom;
	if (x < 0)
		code |= OC_Left;
	else if (x >= Automap.FrameW)
		code |= OC_Right;
	return code;
}

// Moves (x, y) onto the frame border its code names first (top, bottom,
// right, left); the other end stays.
void MoveToBorder(int code, int64_t &x, int64_t &y, int64_t otherX, int64_t otherY)
{
	const int64_t width = Automap.FrameW;
	const int64_t height = Automap.FrameH;
	// The division is sound only because the caller has rejected lines whose ends share a code:
	// the other end is not beyond this side, so the two coordinates differ. The ends were
	// saturated to 32 bits, which keeps the products within 64. Clipping (100, -50) against (200,
	// 50) gives x = 100 + 100 * -50 / -100 = 150 at y = 0.
	if (code & OC_Top) {
		x = x + (otherX - x) * y / (y - otherY);
		y = 0;
		return;
	}
	if (code & OC_Bottom) {
		x = x + (otherX - x) * (y - height) / (y - otherY);
		y = height - 1;
		return;
	}
	if (code & OC_Right) {
		y = y + (otherY - y) * (width - 1 - x) / (otherX - x);
		x = width - 1;
		return;
	}
	// Reached only when left is the one bit set, so the code passed in must not be zero.
	y = y + (otherY - y) * (-x) / (otherX - x);
	x = 0;
}

// Compares the plane equations and not heights, so a slope beside a flat floor counts as different
// even where the two meet.
bool PlanesDiffer(const FSectorPlane &a, const FSectorPlane &b)
{
	return a.A != b.A || a.B != b.B || a.C != b.C || a.D != b.D;
}

// WasSecret marks a sector that was secret at some time, while the SECRET_MASK bits of Special
// tell whether it still is. In mode 1 the sector shows only once those bits are clear; other
// values of am_map_secrets than 1 and 2 show nothing.
bool ShowsSecretSector(const FSector &sector)
{
	if (sector.WasSecret == 0)
		return false;
	if (am_map_secrets == 2)
		return true;
	return am_map_secrets == 1 && (sector.Special & SECRET_MASK) == 0;
}

// A teleport line that only monsters can cross is left out, so it is coloured by the later rules
// like an ordinary line.
bool IsIntraTeleport(const FLine &line)
{
	const uint32_t activation = (line.Flags & LF_ActivationMask) >> LF_ActivationShift;
	return (line.Special == SpecialTeleport || line.Special == SpecialTeleportNoFog ||
	        line.Special == SpecialTeleportLine) &&
	       activation != ActivationMonsterCross;
}

bool IsInterTeleport(const FLine &line)
{
	return line.Special == SpecialTeleportNewMap || line.Special == SpecialTeleportEndGame ||
	       line.Special == SpecialExitNormal || line.Special == SpecialExitSecret;
}

// The lock a locked line names; 0 when the line is no locked door.
int LineLock(const FLine &line)
{
	if (line.Special == SpecialLockedDoor)
		return line.Args[3];
	if (line.Special == SpecialLockedExecute || line.Special == SpecialGenericDoor)
		return line.Args[4];
	return 0;
}

// A generic door counts as locked only when it names a lock, while the other two specials count
// even with lock 0. Such a line still goes to LockedColor, which falls back to the common slot
// when the lock has no colour.
bool IsLockedLine(const FLine &line)
{
	if (line.Special == SpecialLockedDoor || line.Special == SpecialLockedExecute)
		return true;
	return line.Special == SpecialGenericDoor && line.Args[4] != 0;
}

FLineColor SlotColor(EAutomapSlot slot)
{
	return {slot, false, {}};
}

// The lock's colour is returned by value with the slot AMS_None, so a caller must test Custom
// before treating AMS_None as "do not draw". A negative result from P_LockColor means that there
// is no colour to use.
FLineColor LockedColor(const FLine &line)
{
	if (!am_usecustomcolors)
		return SlotColor(AMS_LockedDoor);
	const int32_t rgb = P_LockColor(LineLock(line));
	if (rgb < 0)
		return SlotColor(AMS_LockedDoor);
	return {AMS_None, true, RgbColor(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF)};
}

// Leaves the point alone unless the map rotates. It reads the window, so it gives the right place
// only after FitWindow has run for this frame. With the camera facing east (angle 0) the map turns
// by 90 degrees, and a point 10 units east of the centre lands 10 units above it.
void TurnAboutCentre(int32_t &x, int32_t &y)
{
	if (!AM_Rotates())
		return;
	const int64_t cx = int64_t(Automap.Window.X) + Automap.Window.W / 2;
	const int64_t cy = int64_t(Automap.Window.Y) + Automap.Window.H / 2;
	int32_t dx = SaturateToInt(x - cx);
	int32_t dy = SaturateToInt(y - cy);
	AM_Rotate(dx, dy, AM_RotationAngle());
	x = SaturateToInt(cx + dx);
	y = SaturateToInt(cy + dy);
}

void DrawClipped(const FAutomapLine &line, const FAutomapColor &color)
{
	FFrameLine clipped;
	if (!AM_ClipToFrame(line, clipped))
		return;
	// The clipped ends are relative to the frame, whose corner is not the screen's corner under an
	// overlay.
	ScreenFrameBuffer->DrawLine(Automap.FrameX + clipped.X1, Automap.FrameY + clipped.Y1,
	                            Automap.FrameX + clipped.X2, Automap.FrameY + clipped.Y2, color.Index,
	                            color.Color);
}

// Scales first, then turns about the shape's own origin, then moves to (x, y); moving earlier
// would swing the shape around the map origin. A scale of 0 means the listed size, not an empty
// shape. The point must already be turned about the window centre, as DrawShapeAt does.
void DrawShape(const FAutomapShape &shape, int32_t scale, angle_t angle, const FAutomapColor &color,
               int32_t x, int32_t y)
{
	for (int i = 0; i < shape.Count; ++i) {
		FAutomapLine line = shape.Lines[i];
		if (scale != 0) {
			line.X1 = AM_Mul(scale, line.X1);
			line.Y1 = AM_Mul(scale, line.Y1);
			line.X2 = AM_Mul(scale, line.X2);
			line.Y2 = AM_Mul(scale, line.Y2);
		}
		if (angle != 0) {
			AM_Rotate(line.X1, line.Y1, angle);
			AM_Rotate(line.X2, line.Y2, angle);
		}
		line = {SaturateToInt(int64_t(line.X1) + x), SaturateToInt(int64_t(line.Y1) + y),
		        SaturateToInt(int64_t(line.X2) + x), SaturateToInt(int64_t(line.Y2) + y)};
		DrawClipped(line, color);
	}
}

// The vertical lines (vertical true) or the horizontal ones of the grid,
// over the square around the window that covers it at any rotation.
void DrawGridDirection(bool vertical, const FAutomapColor &color)
{
	const FAutomapWindow &window = Automap.Window;
	// Floats hold the squares, which would overflow 32-bit integers for windows of ordinary size.
	const float w = float(window.W);
	const float h = float(window.H);
	const int64_t side = int64_t(std::sqrt(w * w + h * h));
	// The square's side is the window's diagonal and it shares the window's centre. A window of
	// 400 by 300 units gives a side of 500, reaching 50 units past the left and right edges and
	// 100 past the bottom and top, so the corners stay covered while the map turns.
	const int64_t left = int64_t(window.X) - (side - window.W) / 2;
	const int64_t bottom = int64_t(window.Y) - (side - window.H) / 2;
	// The blockmap origin is 16.16 and is shifted to automap units, so the grid lines up with the
	// blocks and not with the map's zero point.
	const int64_t origin = int64_t(vertical ? Level.Blockmap.OriginX : Level.Blockmap.OriginY) >> 4;
	const int64_t first = vertical ? left : bottom;
	int64_t start = first;
	const int64_t remainder = (start - origin) % GridStep;
	if (remainder != 0)
		start += GridStep - remainder;
	for (int64_t position = start; position < first + side; position += GridStep) {
		FAutomapLine line = vertical
			? FAutomapLine{SaturateToInt(position), SaturateToInt(bottom), SaturateToInt(position),
			               SaturateToInt(bottom + side)}
			: FAutomapLine{SaturateToInt(left), SaturateToInt(position), SaturateToInt(left + side),
			               SaturateToInt(position)};
		TurnAboutCentre(line.X1, line.Y1);
		TurnAboutCentre(line.X2, line.Y2);
		DrawClipped(line, color);
	}
}

void DrawLines(bool revealed)
{
	for (int32_t i = 0; i < Level.Lines.Size(); ++i) {
		const FLine &line = Level.Lines[i];
		const FLineColor color = AM_LineColor(line, revealed);
		// Both parts are needed: a lock's own colour comes with the slot AMS_None and must still
		// be drawn, and AMS_None must not be used to index the colour table.
		if (color.Slot == AMS_None && !color.Custom)
			continue;
		FAutomapLine drawn{line.StartVertex->X >> 4, line.StartVertex->Y >> 4, line.EndVertex->X >> 4,
		                   line.EndVertex->Y >> 4};
		TurnAboutCentre(drawn.X1, drawn.Y1);
		TurnAboutCentre(drawn.X2, drawn.Y2);
		DrawClipped(drawn, color.Custom ? color.Color : AutomapColors[color.Slot]);
	}
}

// The turn a shape drawn at a thing's angle gets on top of that angle.
angle_t ShapeTurn()
{
	return AM_Rotates() ? AM_RotationAngle() : 0;
}

// Turns only the position. The angle passed in must already hold the map's own turn, usually
// through ShapeTurn, or the shape would keep its world direction on a rotated map.
void DrawShapeAt(const FAutomapShape &shape, int32_t scale, angle_t angle, const FAutomapColor &color,
                 fixed_t worldX, fixed_t worldY)
{
	int32_t x = worldX >> 4;
	int32_t y = worldY >> 4;
	TurnAboutCentre(x, y);
	DrawShape(shape, scale, angle, color, x, y);
}

void DrawSinglePlayerArrow()
{
	const AActor *camera = AM_Camera();
	if (camera == nullptr)
		return;
	// On a rotating map the camera's angle and the turn cancel, camera angle + (90 - camera angle)
	// = 90 degrees, so the arrow points straight up.
	const angle_t angle = AM_Rotates() ? ANGLE_90 : camera->Angle;
	const FAutomapShape &shape = AM_CheatLevel() != AMC_None ? AM_CheatArrow : AM_PlayerArrow;
	DrawShapeAt(shape, 0, angle, AutomapColors[AMS_YourArrow], camera->X, camera->Y);
}

// The fraction is cut and not rounded, so 0.5 gives 127; the clamp keeps values outside 0..1 from
// spilling into other components in RgbColor.
int ColorComponent(float fraction)
{
	return std::clamp(int(fraction * 255.0f), 0, 255);
}

// The player's own colour, or almost the background for a see-through body.
FAutomapColor PlayerArrowColor(int player, const AActor &body)
{
	if (body.alpha < FRACUNIT)
		return AutomapColors[AMS_AlmostBackground];
	float hue = 0, saturation = 0, value = 0;
	D_GetPlayerColorHSV(player, &hue, &saturation, &value);
	float red = 0, green = 0, blue = 0;
	V_HSVtoRGB(&red, &green, &blue, hue, saturation, value);
	return RgbColor(ColorComponent(red), ColorComponent(green), ColorComponent(blue));
}

// In deathmatch only teammates and the player being watched show, unless a
// demo plays back.
bool ShowsPlayerArrow(int player, const AActor *camera)
{
	if (deathmatch == 0 || Game.DemoPlayback)
		return true;
	const int console = Game.ConsolePlayerNumber;
	// Without a valid console player body the teammate test is skipped, and only the watched
	// player can still pass.
	AActor *consoleBody = console >= 0 && console < MAXPLAYERS ? G_Players[console].body : nullptr;
	if (consoleBody != nullptr && P_IsTeammate(G_Players[player].body, consoleBody))
		return true;
	return camera != nullptr && camera->playerrecord == &G_Players[player];
}

void DrawMultiplayerArrows()
{
	const AActor *camera = AM_Camera();
	for (int i = 0; i < MAXPLAYERS; ++i) {
		const AActor *body = G_Players[i].body;
		if (!G_PlayerInGame[i] || body == nullptr || !ShowsPlayerArrow(i, camera))
			continue;
		// The sum of the two angles may pass a full circle and wraps, which is still the right
		// direction.
		DrawShapeAt(AM_PlayerArrow, 0, body->Angle + ShapeTurn(), PlayerArrowColor(i, *body), body->X, body->Y);
	}
}

void DrawPlayerArrows()
{
	if (Game.MultiplayerGame) {
		DrawMultiplayerArrows();
		return;
	}
	DrawSinglePlayerArrow();
}

// A corpse is sorted like any other thing and not as a monster. A living monster counts as hostile
// only with MF_COUNTKILL set and MF_FRIENDLY clear, so one that is not counted as a kill gets the
// friendly colour.
EAutomapSlot ThingSlot(const AActor &thing)
{
	const bool touchPickup = (thing.flagword1 & AActor::MF_PICKUPITEM) != 0;
	if ((thing.flagword3 & AActor::MF3_ISMONSTER) == 0)
		return touchPickup ? AMS_ItemThing : AMS_Thing;
	if ((thing.flagword1 & AActor::MF_CORPSE) != 0)
		return touchPickup ? AMS_ItemThing : AMS_Thing;
	const bool hostile = (thing.flagword1 & AActor::MF_COUNTKILL) != 0 && (thing.flagword1 & AActor::MF_FRIENDLY) == 0;
	return hostile ? AMS_MonsterThing : AMS_FriendThing;
}

// The triangle is drawn 16 times its listed size.
constexpr int32_t ThingTriangleScale = 16 * AutomapUnit;

void DrawThingShapes()
{
	const bool boxes = AM_CheatLevel() > AMC_Things;
	for (int32_t i = 0; i < Level.Sectors.Size(); ++i) {
		for (const AActor *thing = Level.Sectors[i].ThingList; thing != nullptr; thing = thing->sectornext) {
			const FAutomapColor &color = AutomapColors[ThingSlot(*thing)];
			DrawShapeAt(AM_ThingTriangle, ThingTriangleScale, thing->Angle + ShapeTurn(), color, thing->X, thing->Y);
			// The box gets the map's turn without the thing's angle, because a thing's extent
			// stays aligned to the world axes whichever way it faces.
			if (boxes)
				DrawShapeAt(AM_ThingBox, thing->radius >> 4, ShapeTurn(), color, thing->X, thing->Y);
		}
	}
}

// Asks the console player's inventory and not the camera's, so watching someone else does not
// bring in their scanner. The scanner counts only on a level whose map is revealed.
bool ScannerShowsThings(bool revealed)
{
	if (!revealed)
		return false;
	const int console = Game.ConsolePlayerNumber;
	if (console < 0 || console >= MAXPLAYERS || G_Players[console].body == nullptr)
		return false;
	return G_Players[console].body->FindInventory(&APowerScanner::StaticClass) != nullptr;
}

// A picture and whether it is drawn mirrored.
struct FMarkerPicture
{
	FTexture *Texture = nullptr;
	bool Flip = false;
};

FMarkerPicture FramePicture(const FSpriteFrame *frame)
{
	if (frame == nullptr)
		return {};
	// Bit 0 of Flip belongs to the first view, the same one taken from Texture[0].
	return {R_GetTexture(frame->Texture[0]), (frame->Flip & 1) != 0};
}

// The marker's own sprite frame, or the picture it names: a sprite frame's
// picture stands for its first view. A sprite or picture number outside the
// tables gives none.
FMarkerPicture MarkerPicture(const AActor &marker)
{
	if (marker.pictureoverride == MapMarkerOwnSprite)
		return FramePicture(R_GetSpriteFrame(marker.spriteindex, marker.frameindex));
	FTexture *texture = TextureRegistry.Translated(marker.pictureoverride);
	if (texture == nullptr || texture->Rotations == NoRotations)
		return {texture, false};
	// Rotations is an index into SpriteFrames here, so it is checked against the table before use.
	if (texture->Rotations >= SpriteFrames.Size())
		return {};
	return FramePicture(&SpriteFrames[texture->Rotations]);
}

// The second argument: 0 always, 1 once the place's sector was drawn.
bool MarkerPlaceShown(const AActor &marker, const AActor &place)
{
	if (marker.args[1] == 0)
		return true;
	return marker.args[1] == 1 && place.cursector != nullptr && (place.cursector->MoreFlags & SECF_Drawn) != 0;
}

// A fill colour only means something to a style that fills.
int MarkerFillColor(const AActor &marker)
{
	if ((FBlendStyle::FromPacked(marker.renderstyle).Flags & STYLEF_FillColor) == 0)
		return -1;
	return int(marker.stencilcolor >> 24);
}

// The look comes from the marker and the position from the place, so one marker can show the same
// picture at many things.
void DrawMarkerAt(const AActor &marker, const FMarkerPicture &picture, const AActor &place)
{
	if (!MarkerPlaceShown(marker, place))
		return;
	AM_DrawPicture(picture.Texture, place.X >> 4, place.Y >> 4, 0, picture.Flip, marker.xscale, marker.yscale,
	               marker.translation, marker.alpha, MarkerFillColor(marker), marker.renderstyle);
}

void DrawMapMarkers()
{
	FThinkerWalker walker(&AMapMarker::StaticClass, STAT_MapMarker);
	while (DThinker *thinker = walker.Next()) {
		const AActor &marker = *static_cast<AActor *>(thinker);
		if ((marker.flagword2 & AActor::MF2_DORMANT) != 0)
			continue;
		const FMarkerPicture picture = MarkerPicture(marker);
		if (picture.Texture == nullptr)
			continue;
		const int32_t tid = marker.args[0];
		// With no tid the marker stands for itself; otherwise the picture is drawn at each actor
		// carrying that tid.
		if (tid == 0) {
			DrawMarkerAt(marker, picture, marker);
			continue;
		}
		for (const AActor *place = AActor::TIDHash[tid & (AActor::NumTIDChains - 1)]; place != nullptr;
		     place = place->tidnext) {
			// Different tids can share a hash chain, so the tid has to be compared for each actor
			// on it.
			if (place->TID == tid)
				DrawMarkerAt(marker, picture, *place);
		}
	}
}

// The marks sit a little above their point so the digit does not hide it.
constexpr int MarkYOffset = -3;

void DrawMarks()
{
	for (int i = 0; i < AutomapMarkCount; ++i) {
		const FAutomapMark &mark = Automap.Marks[i];
		if (mark.X == AutomapEmptyMark)
			continue;
		// A digit with no texture is passed over inside AM_DrawPicture, so the other marks still
		// appear.
		AM_DrawPicture(R_GetTexture(Automap.MarkDigits[i]), mark.X, mark.Y, MarkYOffset, false, FRACUNIT, FRACUNIT,
		               0, FRACUNIT, -1, STYLE_Normal);
	}
}

void ClearFrame()
{
	const FAutomapColor &back = AutomapColors[AMS_Background];
	ScreenFrameBuffer->ClearRect(Automap.FrameX, Automap.FrameY, Automap.FrameX + Automap.FrameW,
	                             Automap.FrameY + Automap.FrameH, back.Index, back.Color);
}

// Tiles the background page from the scroll offset (in (-page size, 0]),
// or clears the frame without a page.
void PaintBackground()
{
	FTexture *page = Automap.Page;
	// A page of zero width or height would keep the loops below from advancing, so it is treated
	// like a missing one.
	if (page == nullptr || !am_drawmapback || page->Width == 0 || page->Height == 0) {
		ClearFrame();
		return;
	}
	// The offset is never positive, so the first tile starts at or before the edge and no gap is
	// left: a page 64 wide scrolled by -10 pixels lands at -10, 54, 118 and so on. Only the
	// full-screen map comes here, whose frame starts at (0, 0), so the frame corner is not added.
	// Clipping at FrameH keeps the last row off the status bar.
	for (int64_t y = Automap.ScrollY >> 12; y < Automap.FrameH; y += page->Height) {
		for (int64_t x = Automap.ScrollX >> 12; x < Automap.FrameW; x += page->Width)
			V_DrawTagged(ScreenFrameBuffer, page, int(x), int(y), DRAW_ClipBottom, Automap.FrameH, DRAW_TopOffset, 0,
			             DRAW_LeftOffset, 0, DRAW_End);
	}
}

// Picture sizes in pixels: the texture's size over its own scale (rounded
// half up), times the clean factor and the scale. 0 when the texture scale
// is not above 0.
int64_t PictureSize(int size, fixed_t textureScale, int cleanFactor, fixed_t scale)
{
	if (textureScale <= 0)
		return 0;
	// Adding half the divisor rounds the size before it is enlarged. A size of 33 at texture scale
	// 2.0 is 16.5 and becomes 17; with a clean factor of 3 and a scale of one half the result is 3
	// * 17 / 2, cut to 25.
	const int64_t scaled = (int64_t(size) * FRACUNIT + textureScale / 2) / textureScale;
	return (int64_t(cleanFactor) * scaled * scale) >> 16;
}

// Farther than this from the frame a picture cannot reach it, and its place
// would not fit the drawer's integers.
constexpr int64_t PictureReach = int64_t(1) << 24;

// Sets the frame the draw uses: the 3D view window under an overlay, else
// the screen above the status bar.
void SetFrame(bool overlay)
{
	if (overlay) {
		Automap.FrameX = ViewAreaLeft;
		Automap.FrameY = ViewAreaTop;
		Automap.FrameW = ViewAreaWidth;
		Automap.FrameH = ViewAreaHeight;
		return;
	}
	Automap.FrameX = 0;
	Automap.FrameY = 0;
	Automap.FrameW = ScreenFrameBuffer->Width;
	Automap.FrameH = AM_BarTop();
}

// Fits the window to the frame around its old centre.
void FitWindow()
{
	FAutomapWindow &window = Automap.Window;
	// The centre is taken before the size changes, so zooming or switching between overlay and
	// full screen keeps the same spot in the middle.
	const int64_t cx = int64_t(window.X) + window.W / 2;
	const int64_t cy = int64_t(window.Y) + window.H / 2;
	// The inverse scale is automap units per pixel: 320 pixels at 20485 give 6555200, or about
	// 1600 map units. The size is recomputed on every draw because both the frame and the scale
	// may have changed since the last one.
	window.W = SaturateToInt(int64_t(Automap.FrameW) * Automap.InverseScale);
	window.H = SaturateToInt(int64_t(Automap.FrameH) * Automap.InverseScale);
	window.X = SaturateToInt(cx - window.W / 2);
	window.Y = SaturateToInt(cy - window.H / 2);
	window.Right = SaturateToInt(int64_t(window.X) + window.W);
	window.Top = SaturateToInt(int64_t(window.Y) + window.H);
}

}  // namespace

const FAutomapShape AM_PlayerArrow = {PlayerArrowLines, int(std::size(PlayerArrowLines))};
const FAutomapShape AM_CheatArrow = {CheatArrowLines, int(std::size(CheatArrowLines))};
const FAutomapShape AM_ThingTriangle = {ThingTriangleLines, int(std::size(ThingTriangleLines))};
const FAutomapShape AM_ThingBox = {ThingBoxLines, int(std::size(ThingBoxLines))};

void AM_SetupColors(bool overlay)
{
	if (overlay) {
		ApplyChoices(OverlayColors, std::size(OverlayColors));
		return;
	}
	if (am_usecustomcolors) {
		ApplyChoices(CustomColors, std::size(CustomColors));
		SetAlmostBackground();
		return;
	}
	const FAutomapColor *set = DefaultSet();
	for (const FDefaultColor &entry : DefaultColors)
		AutomapColors[entry.Slot] = set[entry.Slot];
}

// Rejects in map space first, then converts and moves one outside end at a time to a border until
// both are inside or both lie beyond one side. Returns false when nothing is visible and then
// leaves out untouched; on true both ends are within 0..FrameW - 1 and 0..FrameH - 1, relative to
// the frame.
bool AM_ClipToFrame(const FAutomapLine &line, FFrameLine &out)
{
	if ((WindowCode(line.X1, line.Y1) & WindowCode(line.X2, line.Y2)) != 0)
		return false;
	int64_t x1 = FrameX(line.X1), y1 = FrameY(line.Y1);
	int64_t x2 = FrameX(line.X2), y2 = FrameY(line.Y2);
	int code1 = FrameCode(x1, y1);
	int code2 = FrameCode(x2, y2);
	while ((code1 | code2) != 0) {
		// This test must come before each move, as MoveToBorder divides by a difference that is
		// certain to be nonzero only when the ends share no side.
		if ((code1 & code2) != 0)
			return false;
		if (code1 != 0) {
			MoveToBorder(code1, x1, y1, x2, y2);
			code1 = FrameCode(x1, y1);
		} else {
			MoveToBorder(code2, x2, y2, x1, y1);
			code2 = FrameCode(x2, y2);
		}
	}
	out = {int32_t(x1), int32_t(y1), int32_t(x2), int32_t(y2)};
	return true;
}

// The first rule that fits wins, so the order matters. One-sided lines are settled before the
// specials, so an exit switch on a solid wall keeps the wall colour. The secret flag comes before
// locks and height changes, so a hidden door looks like plain wall without the cheat. Floors come
// before ceilings, so a line where both change gets the floor colour.
FLineColor AM_LineColor(const FLine &line, bool revealed)
{
	const bool cheat = AM_CheatLevel() != AMC_None;
	// An unseen line shows only on a revealed map, in the unseen colour and without its type. The
	// cheat skips both this test and the LF_DontDraw one below.
	if (!cheat && (line.Flags & LF_Mapped) == 0) {
		if (revealed && (line.Flags & LF_DontDraw) == 0)
			return SlotColor(AMS_Unseen);
		return SlotColor(AMS_None);
	}
	if (!cheat && (line.Flags & LF_DontDraw) != 0)
		return SlotColor(AMS_None);
	if (line.BackSector == nullptr) {
		if (line.FrontSector != nullptr && ShowsSecretSector(*line.FrontSector))
			return SlotColor(AMS_SecretSector);
		return SlotColor(AMS_Wall);
	}
	if (am_usecustomcolors && IsIntraTeleport(line))
		return SlotColor(AMS_IntraTeleport);
	if (am_usecustomcolors && IsInterTeleport(line))
		return SlotColor(AMS_InterTeleport);
	if ((line.Flags & LF_Secret) != 0)
		return SlotColor(cheat ? AMS_SecretWall : AMS_Wall);
	if (IsLockedLine(line))
		return LockedColor(line);
	if (line.FrontSector != nullptr && PlanesDiffer(line.FrontSector->FloorPlane, line.BackSector->FloorPlane))
		return SlotColor(AMS_FloorChange);
	if (line.FrontSector != nullptr &&
	    PlanesDiffer(line.FrontSector->CeilingPlane, line.BackSector->CeilingPlane))
		return SlotColor(AMS_CeilingChange);
	// A two-sided line with equal planes on both sides separates nothing visible, so only the
	// cheat shows it.
	return SlotColor(cheat ? AMS_TwoSided : AMS_None);
}

void AM_DrawPicture(FTexture *texture, int32_t x, int32_t y, int yOffset, bool flip, fixed_t xScale,
                    fixed_t yScale, uint32_t translation, fixed_t alpha, int fillColor, uint32_t style)
{
	if (texture == nullptr || texture->UseType == USE_Null || ScreenFrameBuffer == nullptr)
		return;
	TurnAboutCentre(x, y);
	// Stays in 64 bits without saturating; the reach test below discards far places before they
	// are narrowed to int.
	const int64_t screenX = Automap.FrameX + ((int64_t(x) - Automap.Window.X) * Automap.Scale >> 24);
	const int64_t screenY = int64_t(Automap.FrameY) + Automap.FrameH + yOffset -
	                        ((int64_t(y) - Automap.Window.Y) * Automap.Scale >> 24);
	const int64_t width = PictureSize(texture->Width, texture->ScaleX, CleanXfac, xScale);
	const int64_t height = PictureSize(texture->Height, texture->ScaleY, CleanYfac, yScale);
	// Sizes below one pixel, including the 0 that PictureSize returns for a bad texture scale,
	// draw nothing.
	if (width < 1 || height < 1 || width > PictureReach || height > PictureReach)
		return;
	if (screenX < -PictureReach || screenX > PictureReach || screenY < -PictureReach || screenY > PictureReach)
		return;
	const FTranslationTable *table = translation != 0 ? R_GetTranslation(translation) : nullptr;
	// Clips to the frame on all four sides, so a picture near the edge does not run over the
	// status bar or out of the 3D view window.
	V_DrawTagged(ScreenFrameBuffer, texture, int(screenX), int(screenY), DRAW_Width, width, DRAW_Height, height,
	             DRAW_ClipTop, Automap.FrameY, DRAW_ClipBottom, Automap.FrameY + Automap.FrameH, DRAW_ClipLeft,
	             Automap.FrameX, DRAW_ClipRight, Automap.FrameX + Automap.FrameW, DRAW_FlipX, int(flip),
	             DRAW_Translation, table != nullptr ? static_cast<const void *>(table->Remap) : nullptr, DRAW_Alpha,
	             alpha, DRAW_FillColor, fillColor, DRAW_Style, style, DRAW_End);
}

void AM_DrawMap()
{
	if (!AM_Active || ScreenFrameBuffer == nullptr)
		return;
	const bool revealed = (LevelState.Flags2 & LEVEL2_MapRevealed) != 0;
	const bool overlay = G_ViewShown;
	AM_SetupColors(overlay);
	SetFrame(overlay);
	// An empty frame has nothing to draw into; the frame fields have been updated by then, but the
	// window is left as it was.
	if (Automap.FrameW <= 0 || Automap.FrameH <= 0)
		return;
	// An overlay leaves the 3D view visible behind the lines, so nothing is painted under it.
	if (!overlay)
		PaintBackground();
	// Has to follow SetFrame, whose size it uses, and precede the grid and lines, which are turned
	// and scaled by the window.
	FitWindow();
	if (Automap.Grid) {
		DrawGridDirection(true, AutomapColors[AMS_Grid]);
		DrawGridDirection(false, AutomapColors[AMS_Grid]);
	}
	DrawLines(revealed);
	DrawPlayerArrows();
	if (AM_CheatLevel() >= AMC_Things || ScannerShowsThings(revealed))
		DrawThingShapes();
	DrawMapMarkers();
	if (!overlay) {
		const FAutomapColor &dot = AutomapColors[AMS_Crosshair];
		// The dot needs no frame corner, as the full-screen frame starts at (0, 0). The half
		// height is rounded up: 168 rows give row 84 and 167 rows give 84 as well.
		ScreenFrameBuffer->DrawPixel(Automap.FrameW / 2, (Automap.FrameH + 1) / 2, dot.Index, dot.Color);
	}
	// Drawn last so that the digits stay on top of lines, things and markers.
	DrawMarks();
}
