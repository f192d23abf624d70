// Ceilings and crushers. Destinations are ceiling-plane distances fixed at
// the start, made at the vertex the height came from, so a sloped ceiling
// keeps its tilt. Heights are summed in 64 bits and wrapped to 32, as the
// plane arithmetic does.
#include "play/world/p_ceilings.h"

#include <iterator>

#include "core/farchive.h"
#include "core/m_error.h"
#include "game/d_gameprofile.h"
#include "maps/p_level.h"
#include "maps/r_defs.h"
#include "play/world/p_lnspec.h"
#include "play/world/p_tagiterate.h"
#include "render/r_interpolate.h"
#include "sound/s_sndseq.h"

// Starts, runs, stops and saves the movers that raise, lower and crush with sector ceilings. A
// line special turns its arguments into a type, speeds and a height for EV_StartCeiling, which
// picks the sectors and gives each free one a DCeiling through StartOne. Tick then moves the plane
// step by step until it arrives, and the mover either turns round or applies its pending change
// and destroys itself. The sector's CeilingMover link keeps a second mover off the plane, so it
// has to be tested before StartOne runs. Stopping leaves the mover in place with direction 0, to
// be resumed by tag.
DEFINE_OBJECT_CLASS(DCeiling)

namespace
{
// Every thinker list, for the tag walks of stopping and restarting.
constexpr int AllTickingStats = 128;

// Indexed by soundMode, so the order must follow ECeilingSoundMode. EV_StartCeiling and Serialize
// keep the mode within range for it.
constexpr const char *SoundModeSequences[] = {"CeilingNormal", "CeilingSemiSilent", "Silence"};

// Keeps the low 32 bits: a sum of 33000 units comes back as -32536.
fixed_t Wrap(int64_t value)
{
	return fixed_t(uint32_t(value));
}

// The start vertex of the sector's first line; a sector without lines uses
// the level's first vertex, as map loading does.
const FVertex *ReferenceVertex(const FSector &sector)
{
	if (sector.LineCount != 0 && sector.Lines != nullptr && sector.Lines[0] != nullptr)
		return sector.Lines[0]->StartVertex;
	if (Level.Vertices.Size() != 0)
		return &Level.Vertices[0];
	return nullptr;
}

// A missing vertex counts as the map origin. For a flat ceiling the point makes no difference.
fixed_t VertexX(const FVertex *vertex)
{
	return vertex != nullptr ? vertex->X : 0;
}

fixed_t VertexY(const FVertex *vertex)
{
	return vertex != nullptr ? vertex->Y : 0;
}

// On a slope the same height at another vertex gives another distance, so height and vertex must
// come from the same goal.
fixed_t CeilingDistanceAt(const FSector &sector, const FVertex *vertex, fixed_t height)
{
	return sector.CeilingPlane.DistanceFor(VertexX(vertex), VertexY(vertex), height);
}

// Where the ceiling is going: the height it was made from, the vertex, and
// whether the move goes up.
struct FCeilingGoal
{
	fixed_t Height = 0;
	const FVertex *Vertex = nullptr;
	int Direction = MOVE_Down;
	// False when the height wrapped: no sector's plane is there.
	bool Fits = true;
};

bool FitsIn32(int64_t value)
{
	return value >= INT32_MIN && value <= INT32_MAX;
}

// The query reports the vertex along with the height, and both are kept because the distance is
// made at that vertex.
FCeilingGoal GoalFromQuery(fixed_t (FSector::*query)(FVertex **) const, const FSector &sector, int direction)
{
	FVertex *vertex = nullptr;
	const fixed_t height = (sector.*query)(&vertex);
	return {height, vertex, direction};
}

// Measures from the ceiling's own height at the reference vertex: 128 with a delta of -64 gives
// 64. A sum past 32 bits still yields a goal, at the wrapped height, but with Fits false.
FCeilingGoal ByValue(const FSector &sector, int64_t delta, int direction)
{
	const FVertex *vertex = ReferenceVertex(sector);
	const int64_t own = sector.CeilingPlane.HeightAt(VertexX(vertex), VertexY(vertex));
	return {Wrap(own + delta), vertex, direction, FitsIn32(own + delta)};
}

// The gap is in whole units above the highest point of the sector's own floor: a gap of 8 over a
// floor peaking at 16 gives 24. Being 64-bit, it is scaled without overflow.
FCeilingGoal CrushBottom(const FSector &sector, int64_t gap)
{
	FVertex *vertex = nullptr;
	const int64_t floor = sector.FloorHighPoint(&vertex);
	return {Wrap(floor + gap * FRACUNIT), vertex, MOVE_Down, FitsIn32(floor + gap * FRACUNIT)};
}

// The direction comes from the type, not from where the height lies; only CEIL_MoveToValue
// compares the two. A goal can therefore lie behind the ceiling's direction of travel.
FCeilingGoal GoalOf(ECeilingType type, const FSector &sector, fixed_t height)
{
	switch (type)
	{
	case CEIL_LowerByValue:
	// Widened before the minus sign, since the lowest 32-bit value has no positive counterpart in
	// 32 bits.
	case CEIL_LowerInstant: return ByValue(sector, -int64_t(height), MOVE_Down);
	case CEIL_RaiseByValue:
	case CEIL_RaiseInstant: return ByValue(sector, height, MOVE_Up);
	case CEIL_MoveToValue:
	{
		const FVertex *vertex = ReferenceVertex(sector);
		const fixed_t own = sector.CeilingPlane.HeightAt(VertexX(vertex), VertexY(vertex));
		// An equal height counts as up; nothing is left to travel, so the first tic lands it.
		return {height, vertex, height < own ? MOVE_Down : MOVE_Up};
	}
	case CEIL_LowerToHighestFloor: return GoalFromQuery(&FSector::HighestNeighbourFloor, sector, MOVE_Down);
	case CEIL_CrushAndRaise:
	case CEIL_CrushRaiseAndStay: return CrushBottom(sector, CeilingCrushGap);
	case CEIL_LowerAndCrush:
		// The fourth game's crushers come all the way down to the floor.
		return CrushBottom(sector, GameProfile.GameType == GAME_Vendil ? 0 : CeilingCrushGap);
	case CEIL_RaiseToNearest: return GoalFromQuery(&FSector::NearestCeilingAbove, sector, MOVE_Up);
	case CEIL_LowerToLowest: return GoalFromQuery(&FSector::LowestNeighbourCeiling, sector, MOVE_Down);
	case CEIL_LowerToFloor: return GoalFromQuery(&FSector::FloorHighPoint, sector, MOVE_Down);
	case CEIL_RaiseToHighest: return GoalFromQuery(&FSector::HighestNeighbourCeiling, sector, MOVE_Up);
	case CEIL_LowerToHighest: return GoalFromQuery(&FSector::HighestNeighbourCeiling, sector, MOVE_Down);
	case CEIL_RaiseToLowest: return GoalFromQuery(&FSector::LowestNeighbourCeiling, sector, MOVE_Up);
	case CEIL_LowerToNearest: return GoalFromQuery(&FSector::NearestCeilingBelow, sector, MOVE_Down);
	case CEIL_RaiseToHighestFloor: return GoalFromQuery(&FSector::HighestNeighbourFloor, sector, MOVE_Up);
	case CEIL_RaiseToFloor: return GoalFromQuery(&FSector::FloorHighPoint, sector, MOVE_Up);
	case CEIL_RaiseByTexture: return ByValue(sector, sector.ShortestUpperTexture(), MOVE_Up);
	case CEIL_LowerByTexture: return ByValue(sector, -int64_t(sector.ShortestUpperTexture()), MOVE_Down);
	default: return {};
	}
}

// These two types aim at a floor height, so the numeric model is looked for among neighbouring
// floors instead of ceilings.
bool UsesFloorModel(ECeilingType type)
{
	return type == CEIL_LowerToFloor || type == CEIL_RaiseToFloor;
}

// Without the numeric flag the model is the sector in front of the triggering line; with it, a
// neighbour already at the goal height. Null means no change is made.
const FSector *ChangeModel(const DCeiling &ceiling, const FSector &sector, const FLine *line, const FCeilingGoal &goal,
	int32_t change)
{
	if ((change & CeilingChangeNumeric) == 0)
		return line != nullptr ? line->FrontSector : nullptr;
	if (!goal.Fits)
		return nullptr;
	return UsesFloorModel(ceiling.type) ? sector.NeighbourFloorAt(goal.Height) : sector.NeighbourCeilingAt(goal.Height);
}

// Records what the ceiling turns into on arrival and replaces its type with a change type. The
// original type is gone afterwards, so anything that depends on it has to run first.
void ApplyChange(DCeiling &ceiling, const FSector &sector, const FLine *line, const FCeilingGoal &goal,
	int32_t change)
{
	const int32_t what = change & CeilingChangeMask;
	if (what == 0)
		return;
	const FSector *model = ChangeModel(ceiling, sector, line, goal, change);
	if (model == nullptr)
		return;
	// The ceiling texture is taken even when the model was found by its floor height.
	ceiling.endTexture = model->CeilingTexture;
	switch (what)
	{
	case 1:
		ceiling.endSpecial = 0;
		ceiling.type = CEIL_ChangeTextureAndSpecial0;
		return;
	case 2:
		ceiling.endSpecial = model->Special;
		ceiling.type = CEIL_ChangeTextureAndSpecial;
		return;
	default: ceiling.type = CEIL_ChangeTexture; return;
	}
}

bool IsInstant(ECeilingType type)
{
	return type == CEIL_LowerInstant || type == CEIL_RaiseInstant;
}

// The sector must have no ceiling mover: the constructor takes the link without testing it, and
// also turns on the smoothing that may be removed below.
void StartOne(FSector &sector, ECeilingType type, const FLine *line, int32_t tag, fixed_t speed, fixed_t speed2,
	fixed_t height, int32_t crush, ECeilingSoundMode silent, int32_t change)
{
	DCeiling *ceiling = new DCeiling(&sector, speed, speed2, silent);
	// The instant types take the whole distance in their one step.
	if (IsInstant(type))
		ceiling->speed = height;
	const FCeilingGoal goal = GoalOf(type, sector, height);
	const fixed_t dist = CeilingDistanceAt(sector, goal.Vertex, goal.Height);
	if (goal.Direction == MOVE_Down)
		ceiling->bottomDist = dist;
	else
		ceiling->topDist = dist;
	// A crusher needs both ends. Its goal gave the bottom; the top is where the ceiling stands
	// now, so it climbs back to its starting height.
	if (type == CEIL_CrushAndRaise || type == CEIL_CrushRaiseAndStay)
		ceiling->topDist = sector.CeilingPlane.D;
	ceiling->direction = goal.Direction;
	ceiling->tag = tag;
	ceiling->crush = crush;
	ceiling->type = type;

	// A distance covered by the first step is a jump, so it is not smoothed. That includes goals
	// already passed: lowering from 128 to a neighbour at 200 leaves -72, and the first step puts
	// the plane straight at 200.
	const int64_t remaining = goal.Direction == MOVE_Down ? int64_t(sector.CeilingPlane.D) - ceiling->bottomDist
														  : int64_t(ceiling->topDist) - sector.CeilingPlane.D;
	if (remaining <= ceiling->speed)
		R_RemoveInterpolation(INTERP_CeilingHeight, &sector);

	// Has to follow the assignment of type above, since it both reads the type to find the model
	// and overwrites it.
	ApplyChange(*ceiling, sector, line, goal, change);
	ceiling->StartSound();
}

// Stopped ceilings are visited as well as moving ones, so the actions test the direction
// themselves.
template <typename Action>
void ForEachCeilingOfTag(int32_t tag, Action action)
{
	FThinkerWalker walker(&DCeiling::StaticClass, AllTickingStats);
	while (DThinker *thinker = walker.Next())
	{
		DCeiling *ceiling = static_cast<DCeiling *>(thinker);
		if (ceiling->tag == tag)
			action(*ceiling);
	}
}

// Zero is valid: a stopped ceiling can be saved.
bool ValidDirection(int32_t value)
{
	return value >= -1 && value <= 1;
}

void Refuse(const char *what, int64_t value)
{
	I_RaiseError("Savegame: Ceiling with %s %lld\n", what, static_cast<long long>(value));
}
}  // namespace

DCeiling::DCeiling(FSector *target) : DMovingCeiling(target)
{
}

// The first move runs at speed1 whichever way it goes; speed2 comes into use only when a crusher
// turns upwards.
DCeiling::DCeiling(FSector *target, fixed_t speed1, fixed_t speed2, ECeilingSoundMode silent)
	: DMovingCeiling(target), speed(speed1), downSpeed(speed1), upSpeed(speed2), soundMode(silent)
{
}

// Reading and writing share this one sequence, so the order and width of the fields are the
// savegame format. Each value that selects a branch or an array entry is checked as soon as it is
// read.
void DCeiling::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	uint8_t typeByte = uint8_t(type);
	arc.SerializeByte(typeByte);
	if (arc.IsLoading() && typeByte >= CEIL_TypeCount)
		Refuse("type", typeByte);
	type = ECeilingType(typeByte);
	arc.SerializeInt32(bottomDist).SerializeInt32(topDist).SerializeInt32(speed);
	arc.SerializeInt32(downSpeed).SerializeInt32(upSpeed).SerializeInt32(crush);
	int32_t mode = soundMode;
	arc.SerializeInt32(mode);
	if (arc.IsLoading() && (mode < CEILSOUND_Normal || mode > CEILSOUND_Silent))
		Refuse("sound mode", mode);
	soundMode = ECeilingSoundMode(mode);
	arc.SerializeInt32(direction);
	if (arc.IsLoading() && !ValidDirection(direction))
		Refuse("direction", direction);
	arc.SerializeInt32(endTexture).SerializeInt32(endSpecial).SerializeInt32(tag);
	arc.SerializeInt32(savedDirection);
	if (arc.IsLoading() && !ValidDirection(savedDirection))
		Refuse("saved direction", savedDirection);
}

// A sequence set on the sector wins over the sound mode, so even a silent ceiling plays it.
void DCeiling::StartSound()
{
	if (sector->SoundSequence >= 0)
	{
		SN_StartSectorSequence(sector, sector->SoundSequence, SEQKIND_Platform, 0, false);
		return;
	}
	SN_StartSectorSequenceNamed(sector, SoundModeSequences[soundMode], 0);
}

// Direction 0 matches neither branch, which is how a stopped ceiling stays still while keeping its
// sector.
void DCeiling::Tick()
{
	if (direction == MOVE_Up)
		TickUp();
	else if (direction == MOVE_Down)
		TickDown();
}

// Also restores the full speed after a crusher was slowed. A sequence that is still looping is
// left to run on instead of being started afresh at each turn.
void DCeiling::Reverse(int newDirection, fixed_t newSpeed)
{
	direction = newDirection;
	speed = newSpeed;
	if (!SN_SectorSequenceLooping(sector))
		StartSound();
}

// Only the types set by ApplyChange change anything; for the first of them endSpecial is 0, which
// clears the sector's special.
bool DCeiling::ApplyEndChange()
{
	switch (type)
	{
	case CEIL_ChangeTextureAndSpecial0:
	case CEIL_ChangeTextureAndSpecial:
		sector->Special = uint16_t(endSpecial);
		sector->CeilingTexture = endTexture;
		return true;
	case CEIL_ChangeTexture: sector->CeilingTexture = endTexture; return true;
	default: return false;
	}
}

// The sound is stopped first, while the mover still stands; callers must not touch the object
// afterwards.
void DCeiling::Finish()
{
	SN_StopSectorSequence(sector);
	Destroy();
}

void DCeiling::TickUp()
{
	// A rising ceiling is never reported as crushed, so any other result just means it is still on
	// its way.
	if (MoveSectorPlane(speed, topDist, -1, MOVE_Ceiling, MOVE_Up) != MoveArrived)
		return;
	if (type == CEIL_CrushAndRaise)
	{
		Reverse(MOVE_Down, downSpeed);
		return;
	}
	ApplyEndChange();
	Finish();
}

// With a negative crush a blocked step is undone and tried again next tic, so the ceiling waits
// for the thing to leave.
void DCeiling::TickDown()
{
	const EMoveResult result = MoveSectorPlane(speed, bottomDist, crush, MOVE_Ceiling, MOVE_Down);
	if (result == MoveCrushed)
	{
		// Only the classic slow crushers creep once they meet something.
		const bool slows = type == CEIL_CrushAndRaise || type == CEIL_LowerAndCrush;
		// Both speeds must be exactly one unit per tic. The slow speed then lasts until the
		// ceiling turns or finishes.
		if (slows && downSpeed == FRACUNIT && upSpeed == FRACUNIT)
			speed = CeilingCrushSlowSpeed;
		return;
	}
	if (result != MoveArrived)
		return;
	// Arrival is also reported when the landing step was blocked and undone, so a crusher can turn
	// just short of its bottom.
	if (type == CEIL_CrushAndRaise || type == CEIL_CrushRaiseAndStay)
	{
		Reverse(MOVE_Up, upSpeed);
		return;
	}
	ApplyEndChange();
	Finish();
}

// Returns true only when a new mover was made; waking a stopped ceiling does not count.
bool EV_StartCeiling(ECeilingType type, FLine *line, int32_t tag, fixed_t speed, fixed_t speed2, fixed_t height,
	int32_t crush, ECeilingSoundMode silent, int32_t change)
{
	// A type past the start types would hold the ceiling without moving it
	// for the rest of the level.
	if (type < 0 || type >= CEIL_StartTypeCount)
		return false;
	if (silent < CEILSOUND_Normal || silent > CEILSOUND_Silent)
		silent = CEILSOUND_Normal;
	if (tag == 0)
	{
		if (line == nullptr || line->BackSector == nullptr)
			return false;
		FSector &sector = *line->BackSector;
		// A tag made from the sector's index lets this one ceiling be found again without a map
		// tag. The subtraction needs the sector to be an element of Level.Sectors.
		const int32_t manualTag = int32_t(&sector - &Level.Sectors[0]) | CeilingManualTagBit;
		// Comes before the busy test because a stopped ceiling still holds the link: using the
		// line again wakes it, then returns false.
		P_RestartStoppedCeilings(manualTag);
		if (sector.CeilingMover != nullptr)
			return false;
		StartOne(sector, type, line, manualTag, speed, speed2, height, crush, silent, change);
		return true;
	}
	if (type == CEIL_CrushAndRaise)
		P_RestartStoppedCeilings(tag);
	bool result = false;
	for (int32_t index = P_NextSectorWithTag(tag, -1); index >= 0; index = P_NextSectorWithTag(tag, index))
	{
		FSector &sector = Level.Sectors[size_t(index)];
		// A busy sector is passed over without failing the others that share the tag.
		if (sector.CeilingMover != nullptr)
			continue;
		StartOne(sector, type, line, tag, speed, speed2, height, crush, silent, change);
		result = true;
	}
	return result;
}

// Halts ceilings of whatever type under the tag, not just crushers, and is true when at least one
// was moving.
bool EV_StopCeilingCrusher(int32_t tag)
{
	bool stopped = false;
	ForEachCeilingOfTag(tag, [&stopped](DCeiling &ceiling) {
		// Stopping twice would otherwise save 0 as the direction, and a restart could no longer
		// move the ceiling.
		if (ceiling.direction == 0)
			return;
		SN_StopSectorSequence(ceiling.GetSector());
		ceiling.savedDirection = ceiling.direction;
		ceiling.direction = 0;
		stopped = true;
	});
	return stopped;
}

void P_RestartStoppedCeilings(int32_t tag)
{
	ForEachCeilingOfTag(tag, [](DCeiling &ceiling) {
		// A moving ceiling is left alone, since its saved direction may be out of date.
		if (ceiling.direction != 0)
			return;
		ceiling.direction = ceiling.savedDirection;
		ceiling.StartSound();
	});
}

namespace
{
// generic_ceiling's flag for up, its crush flag and the crush it gives.
constexpr int32_t GenericCeilingUp = 0x8;
constexpr int32_t GenericCeilingCrushes = 0x10;
constexpr int32_t GenericCeilingCrush = 20;
constexpr int32_t GenericCeilingChangeMask = 7;

// The default crush of -1 makes the ceiling back off from things instead of damaging them.
int32_t Ceiling(ECeilingType type, FLine *line, int32_t tag, fixed_t speed, fixed_t speed2, fixed_t height,
	int32_t crush = -1, ECeilingSoundMode silent = CEILSOUND_Normal, int32_t change = 0)
{
	return EV_StartCeiling(type, line, tag, speed, speed2, height, crush, silent, change) ? 1 : 0;
}

// Half of SpecialSpeed by one shift less, so that a script's argument too
// large for the speed wraps the same way.
fixed_t HalfSpeed(int32_t arg)
{
	return int32_t(uint32_t(arg) << 12);
}

// generic_ceiling's targets, each as (up, down).
struct FGenericTarget
{
	ECeilingType Up, Down;
};

// The row number is the special's arg3.
constexpr FGenericTarget GenericTargets[] = {
	{CEIL_RaiseByValue, CEIL_LowerByValue},              // 0 and any unknown: by value
	{CEIL_RaiseToHighest, CEIL_LowerToHighest},          // 1
	{CEIL_RaiseToLowest, CEIL_LowerToLowest},            // 2
	{CEIL_RaiseToNearest, CEIL_LowerToNearest},          // 3
	{CEIL_RaiseToHighestFloor, CEIL_LowerToHighestFloor},  // 4
	{CEIL_RaiseToFloor, CEIL_LowerToFloor},              // 5
	{CEIL_RaiseByTexture, CEIL_LowerByTexture},          // 6
};
}  // namespace

// The second speed can be 0 here, as a one-way move never turns.
QUORL_TAGGED_LINE_SPECIAL(LS_CeilingLowerByValue)
{
	(void)arg3, (void)arg4;
	return Ceiling(CEIL_LowerByValue, line, tag, SpecialSpeed(arg1), 0, SpecialHeight(arg2));
}
QUORL_TAGGED_LINE_SPECIAL(LS_CeilingRaiseByValue)
{
	(void)arg3, (void)arg4;
	return Ceiling(CEIL_RaiseByValue, line, tag, SpecialSpeed(arg1), 0, SpecialHeight(arg2));
}
// The rise takes half the speed of the descent, so the two never both equal one unit and this
// crusher does not slow down on contact.
QUORL_TAGGED_LINE_SPECIAL(LS_CeilingCrushAndRaise)
{
	(void)arg3, (void)arg4;
	return Ceiling(CEIL_CrushAndRaise, line, tag, SpecialSpeed(arg1), HalfSpeed(arg1), 0, arg2);
}
// It never rises, but the equal second speed matters: the slowdown in TickDown requires both to be
// one unit.
QUORL_TAGGED_LINE_SPECIAL(LS_CeilingLowerAndCrush)
{
	(void)arg3, (void)arg4;
	return Ceiling(CEIL_LowerAndCrush, line, tag, SpecialSpeed(arg1), SpecialSpeed(arg1), 0, arg2);
}
QUORL_TAGGED_LINE_SPECIAL(LS_CeilingCrushStop)
{
	(void)line, (void)arg1, (void)arg2, (void)arg3, (void)arg4;
	return EV_StopCeilingCrusher(tag) ? 1 : 0;
}
QUORL_TAGGED_LINE_SPECIAL(LS_CeilingCrushRaiseAndStay)
{
	(void)arg3, (void)arg4;
	return Ceiling(CEIL_CrushRaiseAndStay, line, tag, SpecialSpeed(arg1), HalfSpeed(arg1), 0, arg2);
}
QUORL_TAGGED_LINE_SPECIAL(LS_CeilingMoveToValue)
{
	(void)arg4;
	return Ceiling(CEIL_MoveToValue, line, tag, SpecialSpeed(arg1), 0,
		SpecialSignedHeight(SpecialHeight(arg2), arg3));
}
QUORL_TAGGED_LINE_SPECIAL(LS_CeilingMoveToValueTimes8)
{
	(void)arg4;
	return Ceiling(CEIL_MoveToValue, line, tag, SpecialSpeed(arg1), 0,
		SpecialSignedHeight(SpecialHeight8(arg2), arg3));
}
QUORL_TAGGED_LINE_SPECIAL(LS_CeilingLowerToHighestFloor)
{
	(void)arg2, (void)arg3, (void)arg4;
	return Ceiling(CEIL_LowerToHighestFloor, line, tag, SpecialSpeed(arg1), 0, 0);
}
// No speed is passed, because StartOne uses the height as the speed of the single step.
QUORL_TAGGED_LINE_SPECIAL(LS_CeilingLowerInstant)
{
	(void)arg1, (void)arg3, (void)arg4;
	return Ceiling(CEIL_LowerInstant, line, tag, 0, 0, SpecialHeight8(arg2));
}
QUORL_TAGGED_LINE_SPECIAL(LS_CeilingRaiseInstant)
{
	(void)arg1, (void)arg3, (void)arg4;
	return Ceiling(CEIL_RaiseInstant, line, tag, 0, 0, SpecialHeight8(arg2));
}
QUORL_TAGGED_LINE_SPECIAL(LS_CeilingCrushRaiseAndStayA)
{
	(void)arg4;
	return Ceiling(CEIL_CrushRaiseAndStay, line, tag, SpecialSpeed(arg1), SpecialSpeed(arg2), 0, arg3);
}
QUORL_TAGGED_LINE_SPECIAL(LS_CeilingCrushAndRaiseA)
{
	(void)arg4;
	return Ceiling(CEIL_CrushAndRaise, line, tag, SpecialSpeed(arg1), SpecialSpeed(arg2), 0, arg3);
}
QUORL_TAGGED_LINE_SPECIAL(LS_CeilingCrushAndRaiseSilentA)
{
	(void)arg4;
	return Ceiling(CEIL_CrushAndRaise, line, tag, SpecialSpeed(arg1), SpecialSpeed(arg2), 0, arg3,
		CEILSOUND_SemiSilent);
}
QUORL_TAGGED_LINE_SPECIAL(LS_CeilingRaiseByValueTimes8)
{
	(void)arg3, (void)arg4;
	return Ceiling(CEIL_RaiseByValue, line, tag, SpecialSpeed(arg1), 0, SpecialHeight8(arg2));
}
QUORL_TAGGED_LINE_SPECIAL(LS_CeilingLowerByValueTimes8)
{
	(void)arg3, (void)arg4;
	return Ceiling(CEIL_LowerByValue, line, tag, SpecialSpeed(arg1), 0, SpecialHeight8(arg2));
}
// An arg3 outside 1 to 6 falls back to row 0, by value. For example, arg3 5 with arg4 26 (16 + 8 +
// 2) raises to the floor with crush 20 and change 2.
QUORL_TAGGED_LINE_SPECIAL(LS_GenericCeiling)
{
	const bool known = arg3 >= 1 && arg3 < int32_t(std::size(GenericTargets));
	const FGenericTarget &target = GenericTargets[known ? size_t(arg3) : 0];
	const ECeilingType type = (arg4 & GenericCeilingUp) != 0 ? target.Up : target.Down;
	const int32_t crush = (arg4 & GenericCeilingCrushes) != 0 ? GenericCeilingCrush : -1;
	return Ceiling(type, line, tag, SpecialSpeed(arg1), SpecialSpeed(arg1), SpecialHeight(arg2), crush,
		CEILSOUND_Normal, arg4 & GenericCeilingChangeMask);
}
// Here arg3 only chooses between normal and silent, and the crush damage comes from arg4.
QUORL_TAGGED_LINE_SPECIAL(LS_GenericCrusher)
{
	return Ceiling(CEIL_CrushAndRaise, line, tag, SpecialSpeed(arg1), SpecialSpeed(arg2), 0, arg4,
		arg3 != 0 ? CEILSOUND_Silent : CEILSOUND_Normal);
}
QUORL_TAGGED_LINE_SPECIAL(LS_CeilingRaiseToNearest)
{
	(void)arg2, (void)arg3, (void)arg4;
	return Ceiling(CEIL_RaiseToNearest, line, tag, SpecialSpeed(arg1), 0, 0);
}
QUORL_TAGGED_LINE_SPECIAL(LS_CeilingLowerToLowest)
{
	(void)arg2, (void)arg3, (void)arg4;
	return Ceiling(CEIL_LowerToLowest, line, tag, SpecialSpeed(arg1), 0, 0);
}
QUORL_TAGGED_LINE_SPECIAL(LS_CeilingLowerToFloor)
{
	(void)arg2, (void)arg3, (void)arg4;
	return Ceiling(CEIL_LowerToFloor, line, tag, SpecialSpeed(arg1), 0, 0);
}
QUORL_TAGGED_LINE_SPECIAL(LS_CeilingCrushRaiseAndStaySilA)
{
	(void)arg4;
	return Ceiling(CEIL_CrushRaiseAndStay, line, tag, SpecialSpeed(arg1), SpecialSpeed(arg2), 0, arg3,
		CEILSOUND_SemiSilent);
}

