// The stair builder. A stair has no object of its own: it is its step
// floors and the lock and chain fields of their sectors, which the floors
// release when the last step stops. Heights are summed in 64 bits, since a
// long stair of tall steps passes the 32-bit range, and wrapped where they
// become distances.
#include "play/world/p_stairs.h"

#include "core/m_wideint.h"
#include "game/d_gameflags.h"
#include "maps/p_level.h"
#include "maps/r_defs.h"
#include "play/world/p_floors.h"
#include "play/world/p_tagiterate.h"

namespace
{
// compat_stairs in EffectiveCompatFlags: the tag is scanned in index order
// and the scan goes on after the last step built, not after the start.
constexpr uint32_t CompatStairs = 0x2;

struct FStair
{
	int Direction = MOVE_Up;
	int64_t StepSize = 0;
	fixed_t Speed = 0;
	int32_t Delay = 0;
	int32_t Reset = 0;
	int32_t TicsPerStep = 0;
	int32_t Crush = -1;
	bool IgnoreTexture = false;
	EStairMode Mode = STAIRS_ByLines;
};

fixed_t Wrap(int64_t value)
{
	return fixed_t(uint32_t(uint64_t(value)));
}

int64_t Magnitude(int64_t value)
{
	return value < 0 ? -value : value;
}

// Tics of movement for one step height; a speed too small for the 16.16
// quotient gives the largest count, negative when the signs differ.
int32_t TicsPerStep(fixed_t stepHeight, fixed_t speed)
{
	const int64_t height = stepHeight, rate = speed;
	if (Magnitude(rate) <= (Magnitude(height) >> 15))
		return (height < 0) != (rate < 0) ? -StairTicsPerStepMax - 1 : StairTicsPerStepMax;
	return int32_t((height * FRACUNIT / rate) >> FRACBITS);
}

int32_t IndexOf(const FSector &sector)
{
	return int32_t(&sector - &Level.Sectors[0]);
}

bool Busy(const FSector &sector)
{
	return sector.FloorMover != nullptr || sector.StairLock != StairLockFree;
}

DFloor *MakeStep(FSector &sector, const FStair &stair, int64_t height)
{
	DFloor *step = new DFloor(&sector);
	step->type = FLOOR_BuildStair;
	step->direction = stair.Direction;
	step->resetTics = stair.Reset;
	step->pauseLeft = 0;
	step->startDist = sector.FloorPlane.D;
	step->stepDelay = stair.Delay;
	step->ticsPerStep = step->stepLeft = stair.TicsPerStep;
	step->speed = stair.Speed;
	step->crush = stair.Crush;
	step->destDist = sector.FloorPlane.DistanceFor(0, 0, Wrap(height));
	return step;
}

// The synchronised speed: as many times the given speed as the step has step
// sizes to go, so that every step arrives with the first. Magnitudes keep a
// step that starts beyond its destination moving towards it.
fixed_t SyncedSpeed(const FSector &sector, const FStair &stair, int64_t height)
{
	if (stair.StepSize == 0)
		return stair.Speed;
	const int64_t floor = sector.FloorPlane.HeightAt(sector.SoundOriginX, sector.SoundOriginY);
	return WideQuotientSaturated32(WideMulSigned(stair.Speed, Magnitude(height - floor)),
		Magnitude(stair.StepSize));
}

// The next step across the lines current faces; every line that leads to a
// sector of the stair's texture adds a step height, also when that sector
// is busy and passed over.
FSector *NextByLines(const FSector &current, int64_t &height, const FStair &stair, int texture)
{
	for (uint16_t i = 0; current.Lines != nullptr && i < current.LineCount; ++i)
	{
		const FLine *line = current.Lines[i];
		if (line == nullptr || (line->Flags & LF_TwoSided) == 0 || line->FrontSector != &current)
			continue;
		FSector *next = line->BackSector;
		if (next == nullptr || (!stair.IgnoreTexture && next->FloorTexture != texture))
			continue;
		height += stair.StepSize;
		if (!Busy(*next))
			return next;
	}
	return nullptr;
}

// The next step by alternating specials. A busy neighbour becomes the
// current sector and the walk goes on from it; busy sectors can form a
// ring, so a run of more busy passes than twice the level's lines ends it.
FSector *NextBySpecials(FSector *&current, FSector *&previous, int64_t &height, const FStair &stair)
{
	const int64_t limit = 2 * int64_t(Level.Lines.Size());
	for (int64_t busyPasses = 0;; ++busyPasses)
	{
		const int wanted = (current->Special & 0xff) == StairSpecialA ? StairSpecialB : StairSpecialA;
		FSector *next = current->NeighbourWithSpecial(wanted, previous);
		if (next == nullptr)
			return nullptr;
		height += stair.StepSize;
		if (!Busy(*next))
			return next;
		if (busyPasses >= limit)
			return nullptr;
		previous = current;
		current = next;
	}
}

// Builds one stair from start; the index of the last sector given a step.
int32_t BuildStair(FSector &start, const FStair &stair)
{
	// The first step is silent and leaves its sector unlocked.
	int64_t height = int64_t(start.FloorPlane.HeightAt(0, 0)) + stair.StepSize;
	MakeStep(start, stair, height);
	const int texture = start.FloorTexture;
	FSector *current = &start;
	FSector *previous = nullptr;
	int32_t last = IndexOf(start);
	for (;;)
	{
		FSector *next = stair.Mode == STAIRS_ByLines ? NextByLines(*current, height, stair, texture)
		                                             : NextBySpecials(current, previous, height, stair);
		if (next == nullptr)
			break;
		next->StairLock = StairLockMoving;
		current->NextStairSector = int16_t(IndexOf(*next));
		next->PrevStairSector = int16_t(last);
		next->NextStairSector = -1;
		DFloor *step = MakeStep(*next, stair, height);
		step->StartSound();
		if (stair.Mode == STAIRS_SyncSpecials)
			step->speed = SyncedSpeed(*next, stair, height);
		last = IndexOf(*next);
		previous = current;
		current = next;
	}
	start.PrevStairSector = -1;
	return last;
}

int32_t NextStart(int32_t tag, int32_t after, bool linear)
{
	return linear ? P_NextSectorWithTagLinear(tag, after) : P_NextSectorWithTag(tag, after);
}

bool KnownMode(EStairMode mode)
{
	return mode >= STAIRS_ByLines && mode <= STAIRS_SyncSpecials;
}
}  // namespace

bool EV_StartStairs(int32_t tag, EStairDirection direction, FLine *line, fixed_t stepHeight, fixed_t speed,
	int32_t delay, int32_t reset, bool ignoreTexture, EStairMode mode)
{
	if (speed == 0 || !KnownMode(mode))
		return false;
	FStair stair;
	const bool up = direction == STAIRS_Up;
	stair.Direction = up ? MOVE_Up : MOVE_Down;
	stair.StepSize = up ? int64_t(stepHeight) : -int64_t(stepHeight);
	stair.Speed = speed;
	stair.Delay = delay;
	stair.Reset = reset;
	stair.TicsPerStep = TicsPerStep(stepHeight, speed);
	stair.Crush = mode == STAIRS_ByLines && speed == StairCrushSpeed ? StairCrush : -1;
	stair.IgnoreTexture = ignoreTexture;
	stair.Mode = mode;
	if (tag == 0)
	{
		if (line == nullptr || line->BackSector == nullptr || Busy(*line->BackSector))
			return false;
		BuildStair(*line->BackSector, stair);
		return true;
	}
	const bool linear = (EffectiveCompatFlags & CompatStairs) != 0;
	bool result = false;
	for (int32_t index = NextStart(tag, -1, linear); index >= 0;)
	{
		FSector &start = Level.Sectors[size_t(index)];
		int32_t after = index;
		if (!Busy(start))
		{
			const int32_t last = BuildStair(start, stair);
			result = true;
			if (linear)
				after = last;
		}
		index = NextStart(tag, after, linear);
	}
	return result;
}
