// Stair, pillar, floor-and-ceiling and forced-lightning specials: argument
// conversion and the starter's call.
#include "play/world/p_sectorspecials.h"

#include "maps/r_defs.h"
#include "objects/a_lightning.h"
#include "play/world/p_elevators.h"
#include "play/world/p_pillar.h"
#include "play/world/p_stairs.h"

namespace
{
constexpr int32_t NoCrush = -1;

int32_t Stairs(int32_t tag, EStairDirection direction, FLine *line, int32_t height, int32_t speed, int32_t delay,
	int32_t reset, bool ignoreTexture, EStairMode mode)
{
	return EV_StartStairs(tag, direction, line, SpecialHeight(height), SpecialSpeed(speed), delay, reset,
		ignoreTexture, mode) ? 1 : 0;
}

// A repeatable generic stair goes the other way next time. Only the line that
// still carries the special keeps the direction: a script's or a thing's call
// has no line of its own, and a line whose handler ran another number is not
// this stair's.
void FlipGenericStairs(FLine *line)
{
	if (line == nullptr || (line->Flags & LF_Repeatable) == 0 || line->Special != LSN_GenericStairs)
		return;
	line->Args[3] ^= GenericStairsUp;
}

int32_t Pillar(EPillarType type, int32_t tag, int32_t speed, fixed_t height, fixed_t height2, int32_t crush)
{
	return EV_StartPillar(type, tag, SpecialSpeed(speed), height, height2, crush) ? 1 : 0;
}

int32_t Elevator(const FLine *line, EElevatorType type, int32_t speed, int32_t height, int32_t tag)
{
	return EV_StartElevator(line, type, SpecialSpeed(speed), SpecialHeight(height), tag) ? 1 : 0;
}
}  // namespace

int32_t LS_StairsBuildDown(FLine *line, AActor *, bool, int32_t tag, int32_t speed, int32_t height, int32_t delay,
	int32_t reset)
{
	return Stairs(tag, STAIRS_Down, line, height, speed, delay, reset, false, STAIRS_AlternateSpecials);
}

int32_t LS_StairsBuildUp(FLine *line, AActor *, bool, int32_t tag, int32_t speed, int32_t height, int32_t delay,
	int32_t reset)
{
	return Stairs(tag, STAIRS_Up, line, height, speed, delay, reset, false, STAIRS_AlternateSpecials);
}

int32_t LS_StairsBuildDownSync(FLine *line, AActor *, bool, int32_t tag, int32_t speed, int32_t height,
	int32_t reset, int32_t)
{
	return Stairs(tag, STAIRS_Down, line, height, speed, 0, reset, false, STAIRS_SyncSpecials);
}

int32_t LS_StairsBuildUpSync(FLine *line, AActor *, bool, int32_t tag, int32_t speed, int32_t height,
	int32_t reset, int32_t)
{
	return Stairs(tag, STAIRS_Up, line, height, speed, 0, reset, false, STAIRS_SyncSpecials);
}

int32_t LS_GenericStairs(FLine *line, AActor *, bool, int32_t tag, int32_t speed, int32_t height, int32_t flags,
	int32_t reset)
{
	const EStairDirection direction = (flags & GenericStairsUp) != 0 ? STAIRS_Up : STAIRS_Down;
	const bool ignoreTexture = (flags & GenericStairsIgnoreTexture) != 0;
	const int32_t result = Stairs(tag, direction, line, height, speed, 0, reset, ignoreTexture, STAIRS_ByLines);
	if (result != 0)
		FlipGenericStairs(line);
	return result;
}

int32_t LS_StairsBuildUpTesk(FLine *line, AActor *, bool, int32_t tag, int32_t speed, int32_t height,
	int32_t delay, int32_t reset)
{
	return Stairs(tag, STAIRS_Up, line, height, speed, delay, reset, false, STAIRS_ByLines);
}

int32_t LS_PillarBuild(FLine *, AActor *, bool, int32_t tag, int32_t speed, int32_t height, int32_t, int32_t)
{
	return Pillar(PILLAR_Build, tag, speed, SpecialHeight(height), 0, NoCrush);
}

int32_t LS_PillarOpen(FLine *, AActor *, bool, int32_t tag, int32_t speed, int32_t floorDistance,
	int32_t ceilingDistance, int32_t)
{
	return Pillar(PILLAR_Open, tag, speed, SpecialHeight(floorDistance), SpecialHeight(ceilingDistance), NoCrush);
}

int32_t LS_PillarBuildAndCrush(FLine *, AActor *, bool, int32_t tag, int32_t speed, int32_t height, int32_t crush,
	int32_t)
{
	return Pillar(PILLAR_Build, tag, speed, SpecialHeight(height), 0, crush);
}

int32_t LS_FloorAndCeilingLowerByValue(FLine *line, AActor *, bool, int32_t tag, int32_t speed, int32_t height,
	int32_t, int32_t)
{
	return Elevator(line, ELEV_LowerByValue, speed, height, tag);
}

int32_t LS_FloorAndCeilingRaiseByValue(FLine *line, AActor *, bool, int32_t tag, int32_t speed, int32_t height,
	int32_t, int32_t)
{
	return Elevator(line, ELEV_RaiseByValue, speed, height, tag);
}

// A light switch always counts as used, so a one-shot one clears its special
// even on a level without lightning.
int32_t LS_LightForceLightning(FLine *, AActor *, bool, int32_t, int32_t, int32_t, int32_t, int32_t)
{
	P_FlashLightningNow();
	return 1;
}
