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

#include "core/palettematcher.h"
#include "game/g_level.h"
#include "game/g_levelflags.h"
#include "maps/p_level.h"
#include "maps/r_defs.h"
#include "objects/inventory/a_keys.h"
#include "play/actors/actor.h"
#include "render/r_main.h"
#include "render/r_tables.h"
#include "ui/menus/am_automap.h"
#include "video/v_video.h"

FAutomapColor AutomapColors[AMS_Count];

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

constexpr FAutomapLine PlayerArrowLines[] = {
	{-65536, 0, 74898, 0},          {74898, 0, 37449, 18724},       {74898, 0, 37449, -18724},
	{-65536, 0, -84260, 18724},     {-65536, 0, -84260, -18724},    {-46812, 0, -65536, 18724},
	{-46812, 0, -65536, -18724},
};
constexpr FAutomapLine CheatArrowLines[] = {
	{-65536, 0, 74898, 0},           {74898, 0, 37449, 12483},         {74898, 0, 37449, -12483},
	{-65536, 0, -84260, 12483},      {-65536, 0, -84260, -12483},      {-46812, 0, -65536, 12483},
	{-46812, 0, -65536, -12483},     {-37449, 0, -37449, -12483},      {-37449, -12483, -24966, -12483},
	{-24966, -12483, -24966, 18724}, {-12483, 0, -12483, -12483},      {-12483, -12483, 0, -12483},
	{0, -12483, 0, 18724},           {12483, 18724, 12483, -10699},    {12483, -10699, 14823, -13039},
	{14823, -13039, 19972, -10699},
};
constexpr FAutomapLine ThingTriangleLines[] = {
	{-2048, -2867, 4096, 0},
	{4096, 0, -2048, 2867},
	{-2048, 2867, -2048, -2867},
};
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

struct FColorChoice
{
	EAutomapSlot Slot;
	FColorCVar *Variable;
};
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

void ApplyChoices(const FColorChoice *choices, size_t count)
{
	for (size_t i = 0; i < count; ++i)
		AutomapColors[choices[i].Slot] = VariableColor(*choices[i].Variable);
}

int32_t SaturateToInt(int64_t value)
{
	return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Map to frame pixels: 64-bit differences and products, so a point far
// outside the window cannot wrap back into it.
int32_t FrameX(int32_t x)
{
	return SaturateToInt(((int64_t(x) - Automap.Window.X) * Automap.Scale) >> 24);
}

int32_t FrameY(int32_t y)
{
	return SaturateToInt(Automap.FrameH - (((int64_t(y) - Automap.Window.Y) * Automap.Scale) >> 24));
}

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
	y = y + (otherY - y) * (-x) / (otherX - x);
	x = 0;
}

bool PlanesDiffer(const FSectorPlane &a, const FSectorPlane &b)
{
	return a.A != b.A || a.B != b.B || a.C != b.C || a.D != b.D;
}

bool ShowsSecretSector(const FSector &sector)
{
	if (sector.WasSecret == 0)
		return false;
	if (am_map_secrets == 2)
		return true;
	return am_map_secrets == 1 && (sector.Special & SECRET_MASK) == 0;
}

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

FLineColor LockedColor(const FLine &line)
{
	if (!am_usecustomcolors)
		return SlotColor(AMS_LockedDoor);
	const int32_t rgb = P_LockColor(LineLock(line));
	if (rgb < 0)
		return SlotColor(AMS_LockedDoor);
	return {AMS_None, true, RgbColor(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF)};
}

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
	ScreenFrameBuffer->DrawLine(Automap.FrameX + clipped.X1, Automap.FrameY + clipped.Y1,
	                            Automap.FrameX + clipped.X2, Automap.FrameY + clipped.Y2, color.Index,
	                            color.Color);
}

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
	const float w = float(window.W);
	const float h = float(window.H);
	const int64_t side = int64_t(std::sqrt(w * w + h * h));
	const int64_t left = int64_t(window.X) - (side - window.W) / 2;
	const int64_t bottom = int64_t(window.Y) - (side - window.H) / 2;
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
		if (color.Slot == AMS_None && !color.Custom)
			continue;
		FAutomapLine drawn{line.StartVertex->X >> 4, line.StartVertex->Y >> 4, line.EndVertex->X >> 4,
		                   line.EndVertex->Y >> 4};
		TurnAboutCentre(drawn.X1, drawn.Y1);
		TurnAboutCentre(drawn.X2, drawn.Y2);
		DrawClipped(drawn, color.Custom ? color.Color : AutomapColors[color.Slot]);
	}
}

void DrawPlayerArrow()
{
	const AActor *camera = AM_Camera();
	if (camera == nullptr)
		return;
	int32_t x = camera->X >> 4;
	int32_t y = camera->Y >> 4;
	TurnAboutCentre(x, y);
	const angle_t angle = AM_Rotates() ? ANGLE_90 : camera->Angle;
	const FAutomapShape &shape = AM_CheatLevel() != AMC_None ? AM_CheatArrow : AM_PlayerArrow;
	DrawShape(shape, 0, angle, AutomapColors[AMS_YourArrow], x, y);
}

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
	const int64_t cx = int64_t(window.X) + window.W / 2;
	const int64_t cy = int64_t(window.Y) + window.H / 2;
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

bool AM_ClipToFrame(const FAutomapLine &line, FFrameLine &out)
{
	if ((WindowCode(line.X1, line.Y1) & WindowCode(line.X2, line.Y2)) != 0)
		return false;
	int64_t x1 = FrameX(line.X1), y1 = FrameY(line.Y1);
	int64_t x2 = FrameX(line.X2), y2 = FrameY(line.Y2);
	int code1 = FrameCode(x1, y1);
	int code2 = FrameCode(x2, y2);
	while ((code1 | code2) != 0) {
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

FLineColor AM_LineColor(const FLine &line, bool revealed)
{
	const bool cheat = AM_CheatLevel() != AMC_None;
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
	return SlotColor(cheat ? AMS_TwoSided : AMS_None);
}

void AM_DrawMap()
{
	if (!AM_Active || ScreenFrameBuffer == nullptr)
		return;
	const bool revealed = (LevelState.Flags2 & LEVEL2_MapRevealed) != 0;
	const bool overlay = G_ViewShown;
	AM_SetupColors(overlay);
	SetFrame(overlay);
	if (Automap.FrameW <= 0 || Automap.FrameH <= 0)
		return;
	if (!overlay) {
		const FAutomapColor &back = AutomapColors[AMS_Background];
		ScreenFrameBuffer->ClearRect(Automap.FrameX, Automap.FrameY, Automap.FrameX + Automap.FrameW,
		                             Automap.FrameY + Automap.FrameH, back.Index, back.Color);
	}
	FitWindow();
	if (Automap.Grid) {
		DrawGridDirection(true, AutomapColors[AMS_Grid]);
		DrawGridDirection(false, AutomapColors[AMS_Grid]);
	}
	DrawLines(revealed);
	DrawPlayerArrow();
	if (!overlay) {
		const FAutomapColor &dot = AutomapColors[AMS_Crosshair];
		ScreenFrameBuffer->DrawPixel(Automap.FrameW / 2, (Automap.FrameH + 1) / 2, dot.Index, dot.Color);
	}
}
