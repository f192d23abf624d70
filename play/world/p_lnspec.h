// Line specials: the table of the 256 special numbers' handlers, the one
// checked entry through which scripts, actor definitions and thing specials
// run a special, and the activation rule that decides whether an actor that
// crosses, uses, pushes or hits a line sets its special off (and what the
// line looks like afterwards).
#pragma once

#include <array>
#include <cstdint>

#include "core/basictypes.h"

class AActor;
struct FLine;

// How a line's special is set off: the activation type a line stores in its
// flags (LF_ActivationMask) and the kind of trigger a caller reports.
enum ELineActivation : int32_t
{
	ACT_Cross = 0,
	ACT_Use,
	ACT_MonsterCross,
	ACT_Impact,
	ACT_Push,
	ACT_ProjectileCross,
	ACT_UsePass,          // stored only: use that searches on past the line
	ACT_ProjectileHit,    // stored only: takes impact and projectile crossing
	ACT_GenericMonsterCross,  // reported only: any other non-player crossing
};

// The special numbers the activation rule itself looks at.
enum ELineSpecialNumber : int32_t
{
	LSN_DoorRaise = 12,
	LSN_PlatDownWaitUpStay = 62,
	LSN_Teleport = 70,
	LSN_TeleportNoFog = 71,
	LSN_TeleportNewMap = 74,
	LSN_TeleportEndGame = 75,
	LSN_GenericFirst = 200,  // the generic movers, 200 to 205
	LSN_GenericStairs = 204,
	LSN_GenericLast = 205,
	LSN_PlatDownWaitUpStayLip = 206,
	LSN_TeleportLine = 215,
	LSN_PointPusher = 227,
	LSN_ExitNormal = 243,
	LSN_ExitSecret = 244,
};

constexpr int32_t LineSpecialCount = 256;

// The units of special arguments. A speed is in eighths of a map unit per
// tic, a height in whole units or in units of 8, a delay in tics or in
// eighths of a second; the results are 16.16 or tics.
constexpr int32_t SpecialSpeed(int32_t arg)
{
	return int32_t(uint32_t(arg) << 13);
}
constexpr int32_t SpecialHeight(int32_t arg)
{
	return int32_t(uint32_t(arg) << 16);
}
constexpr int32_t SpecialHeight8(int32_t arg)
{
	return int32_t(uint32_t(arg) << 19);
}
constexpr int32_t SpecialTics8(int32_t arg)
{
	return int32_t(int64_t(arg) * 35 / 8);
}
// A byte angle (256 to the full turn) as a binary angle.
constexpr angle_t SpecialByteAngle(int32_t arg)
{
	return angle_t(uint32_t(arg) << 24);
}
// A converted height, negated when the special's negate argument is set.
constexpr int32_t SpecialSignedHeight(int32_t height, int32_t negate)
{
	return negate != 0 ? int32_t(uint32_t(0) - uint32_t(height)) : height;
}
// The fastest door a monster may open under lax activation (a speed
// argument above it is a fast door, kept for players).
constexpr int32_t MonsterDoorSpeedMax = 63;

// A handler: the line (or null), the activator (or null), whether the
// activator is on the line's back side, and the five arguments. Nonzero when
// the special acted.
using LineSpecialFunc = int32_t (*)(FLine *line, AActor *activator, bool backSide, int32_t arg0, int32_t arg1,
                                    int32_t arg2, int32_t arg3, int32_t arg4);
// Declares a handler of that form.
#define QUORL_LINE_SPECIAL(name) \
	int32_t name(FLine *line, AActor *activator, bool backSide, int32_t arg0, int32_t arg1, int32_t arg2, \
	             int32_t arg3, int32_t arg4)
// Defines one whose first argument is the sector tag and that reads neither
// the activator nor the side.
#define QUORL_TAGGED_LINE_SPECIAL(name) \
	int32_t name(FLine *line, AActor *, bool, int32_t tag, int32_t arg1, int32_t arg2, int32_t arg3, int32_t arg4)

// Indexed by special number. Entries change only in the source (and in
// tests, which swap one for their lifetime).
extern std::array<LineSpecialFunc, LineSpecialCount> LineSpecialHandlers;

// The handler of the numbers that act only at level set-up or are read by
// map loading and the renderer; returns 0.
int32_t LS_DoNothing(FLine *line, AActor *activator, bool backSide, int32_t arg0, int32_t arg1, int32_t arg2,
                     int32_t arg3, int32_t arg4);
// Special 227 (point pushers, made when the level is set up); returns 0.
int32_t LS_PointPusher(FLine *line, AActor *activator, bool backSide, int32_t arg0, int32_t arg1, int32_t arg2,
                       int32_t arg3, int32_t arg4);
// The entries whose handlers are not built yet; returns 0.
int32_t LS_Standin(FLine *line, AActor *activator, bool backSide, int32_t arg0, int32_t arg1, int32_t arg2,
                   int32_t arg3, int32_t arg4);

// Runs special number special directly, without the activation rule, and
// returns its handler's result. The number comes from map data and compiled
// scripts: one outside 0..255 does nothing and gives 0.
int32_t P_ExecuteLineSpecial(int32_t special, FLine *line, AActor *activator, bool backSide, int32_t arg0,
                             int32_t arg1, int32_t arg2, int32_t arg3, int32_t arg4);

// Runs the line's special for the activator (may be null) from the side (0
// front, 1 back) when the activation rule allows it, then clears a one-shot
// special and flips the switch of a used or shot line. True when the special
// ran, whatever its handler answered; false when the rule refused.
bool P_TriggerLineSpecial(FLine *line, AActor *activator, int side, ELineActivation kind);
// Whether P_TriggerLineSpecial with these arguments would run the special;
// changes nothing (the bots ask it).
bool P_CanTriggerLine(const FLine *line, const AActor *activator, ELineActivation kind);
