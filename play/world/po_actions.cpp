// Polyobject thinkers and their starters. Special arguments come from maps
// and scripts, so the speed and distance arithmetic is done in 64 bits (or
// with unsigned wrapping where the wrapped bits are the meaning: a rotation
// speed of 128 and more turns the other way) and saturated to 32 bits; a
// mirror chain stops at a polyobject the same start already moved.
#include "play/world/po_actions.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "core/farchive.h"
#include "core/m_error.h"
#include "core/objectclass.h"
#include "maps/r_defs.h"
#include "play/world/p_lnspec.h"
#include "play/world/po_man.h"
#include "render/r_interpolate.h"
#include "render/r_tables.h"
#include "sound/s_sndseq.h"

// Drives polyobjects tic by tic through thinkers. An EV_ starter finds the polyobject by tag,
// makes a thinker its Mover, starts the door sound sequence and repeats this along the mirror
// chain. In Tick the thinker asks PO_RotatePolyobj or PO_MovePolyobj for one step; a refused step
// is not counted off remaining, so it is tried again. When remaining runs out the thinker clears
// Mover and destroys itself, except that an opened door first waits and runs a second leg back.
// Thinkers hold a tag instead of a pointer, so after a load PO_RestoreMovers has to rebuild Mover
// and the smoothing.
DEFINE_OBJECT_CLASS(DPolyAction)
DEFINE_OBJECT_CLASS(DRotatePoly)
DEFINE_OBJECT_CLASS(DMovePoly)
DEFINE_OBJECT_CLASS(DPolyDoor)

namespace
{
// A full turn less two units, and the turn that never ends.
constexpr uint32_t FullTurnRemaining = 0xFFFFFFFEu;
constexpr uint32_t EndlessTurn = 0xFFFFFFFFu;
constexpr int32_t FullTurnArgument = 0;
constexpr int32_t EndlessTurnArgument = 255;
// A move of this many tics or fewer is drawn without smoothing.
constexpr int64_t UnsmoothedMoveTics = 2;
// The last fine-angle index; reversing an index is this minus it.
constexpr int32_t LastFineIndex = FineAngles - 1;

// Clamping keeps the sign of an overdrawn distance: the lowest int32 less another step stays
// negative, where wrapping would turn it into a long way still to go.
int32_t Saturate32(int64_t value)
{
	return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
	                                   std::numeric_limits<int32_t>::max()));
}

// The result is unsigned because the lowest int32 has magnitude 2147483648, which no int32 can
// hold.
uint32_t Magnitude(int32_t value)
{
	return value < 0 ? 0u - uint32_t(value) : uint32_t(value);
}

// Negating through unsigned avoids signed overflow; the lowest int32 comes back unchanged.
int32_t WrapNegate(int32_t value)
{
	return int32_t(0u - uint32_t(value));
}

// The fine index of the opposite slide; wrapping, since a savegame may hold
// any index (no movement reads it).
int32_t ReversedIndex(int32_t index)
{
	return int32_t(uint32_t(LastFineIndex) - uint32_t(index));
}

// value with the sign of like.
int32_t WithSignOf(int32_t value, int32_t like)
{
	return like < 0 ? WrapNegate(value) : value;
}

// ((speed << 24) x direction) >> 3 on 32 bits: the product wraps, the shift
// keeps the sign.
int32_t TurnSpeed(int32_t speed, int32_t direction)
{
	// Speed 8 gives 0x08000000, shifted to 0x01000000, which is 1/256 of a turn per tic. Speed 200
	// gives 0xC8000000, negative as int32, and so -0x07000000 per tic.
	const uint32_t product = (uint32_t(speed) << 24) * uint32_t(direction);
	return int32_t(product) >> 3;
}

// Arguments 0 and 255 select the full and the endless turn; others are 1/256 turns, so 64 becomes
// 0x40000000, a quarter. Distances from 128 up do not fit a positive int32, which is why
// DRotatePoly::Tick reads remaining back as unsigned.
uint32_t TurnDistance(int32_t angle)
{
	if (angle == FullTurnArgument)
		return FullTurnRemaining;
	if (angle == EndlessTurnArgument)
		return EndlessTurn;
	return uint32_t(angle) << 24;
}

// Cosine is the sine a quarter turn further on. The index is masked before the quarter is added,
// so the table must run a quarter turn past its full circle.
fixed_t FineCosine(uint32_t fine)
{
	return FineSineTable[(fine & uint32_t(LastFineIndex)) + FineAngles / 4];
}

fixed_t FineSine(uint32_t fine)
{
	return FineSineTable[fine & uint32_t(LastFineIndex)];
}

// The modifier tells the opening sound from the closing one: doors pass 0 when they open and their
// closing flag, 1, when they go back.
void StartSequence(FPolyobject *poly, int32_t modifier)
{
	SN_StartPolySequence(poly, poly->SoundSequence, SEQKIND_Door, modifier, false);
}

// Does not return null: an unknown tag raises an error, so the starters use the result unchecked.
FPolyobject *FindOrRaise(int32_t tag, const char *starter)
{
	FPolyobject *poly = PO_FindByTag(tag);
	if (poly == nullptr)
		I_RaiseError("%s: Invalid polyobj num: %d\n", starter, int(tag));
	return poly;
}

// The polyobjects one start has moved, where a mirror chain ends.
class FStartedSet
{
public:
	explicit FStartedSet(FPolyobject *first) : Started{first} {}
	bool Contains(const FPolyobject *poly) const
	{
		return std::find(Started.begin(), Started.end(), poly) != Started.end();
	}
	void Add(FPolyobject *poly) { Started.push_back(poly); }

private:
	std::vector<FPolyobject *> Started;
};

// The mirror of current the chain goes on to, or null where it ends.
// invalidNames: a mirror number without a polyobject is this starter's
// error instead of an end.
FPolyobject *NextMirror(const FPolyobject *current, const FStartedSet &started, bool overRide,
                        const char *invalidNames)
{
	const int32_t mirror = current->MirrorTag();
	if (mirror == 0)
		return nullptr;
	FPolyobject *next = PO_FindByTag(mirror);
	if (next == nullptr)
	{
		if (invalidNames != nullptr)
			I_RaiseError("%s: Invalid polyobj num: %d\n", invalidNames, int(current->Tag));
		return nullptr;
	}
	// With overRide a busy mirror is acceptable, so only the started set ends a ring. If 1 mirrors
	// 2 and 2 mirrors 1, the step from 2 finds 1 in the set and stops; without the set the two
	// would be restarted forever.
	if ((next->Mover != nullptr && !overRide) || started.Contains(next))
		return nullptr;
	return next;
}

// Speed 0 is ruled out before the division, and 64 bits keep the lowest int32 divided by -1 from
// overflowing. Distance 8.0 at speed 4.0 gives 2 and counts as short; 12.0 gives 3 and does not.
bool IsShortMove(fixed_t distance, fixed_t speed)
{
	return speed != 0 && int64_t(distance) / int64_t(speed) <= UnsmoothedMoveTics;
}

DMovePoly *StartMove(FPolyobject *poly, fixed_t speed, angle_t angle, fixed_t distance)
{
	DMovePoly *move = new DMovePoly(poly->Tag);
	move->speed = speed;
	move->direction = int32_t(angle >> AngleToFineShift);
	move->remaining = distance;
	// Needs speed and direction already set, since the per-tic step is derived from them.
	move->SetStepAlong(uint32_t(move->direction));
	// The constructor has already registered the smoothing, so a short move has to take it off
	// again.
	if (IsShortMove(distance, speed))
		move->StopSmoothing();
	// With overRide this replaces a Mover that is still alive. The former thinker is not destroyed
	// here; its Finish and destructor see that the polyobject has another owner and leave that
	// owner in place.
	poly->Mover = move;
	StartSequence(poly, 0);
	return move;
}

DRotatePoly *StartTurn(FPolyobject *poly, int32_t speed, int32_t angle, int32_t direction)
{
	DRotatePoly *turn = new DRotatePoly(poly->Tag);
	turn->remaining = int32_t(TurnDistance(angle));
	turn->speed = TurnSpeed(speed, direction);
	poly->Mover = turn;
	StartSequence(poly, 0);
	return turn;
}

// A door of the type; mirrored doors go the opposite way.
void SetUpDoor(DPolyDoor *door, int32_t speed, angle_t angle, int32_t delay, fixed_t distance, bool mirrored)
{
	// Only waitTime is set. waitLeft stays 0, so the door starts opening on its first tic.
	door->waitTime = delay;
	if (door->doorType == PODOOR_Slide)
	{
		door->speed = speed;
		door->totalDistance = door->remaining = distance;
		// The half turn wraps in unsigned arithmetic: a door sliding at 0x40000000 has mirrors
		// sliding at 0xC0000000.
		door->doorDirection = int32_t((mirrored ? angle + ANGLE_180 : angle) >> AngleToFineShift);
		door->SetStepAlong(uint32_t(door->doorDirection));
		return;
	}
	// A swinging door is mirrored by negating its speed; the swing in remaining is the same for
	// both.
	door->speed = TurnSpeed(mirrored ? WrapNegate(speed) : speed, 1);
	door->doorDirection = mirrored ? -1 : 1;
	door->totalDistance = door->remaining = int32_t(angle);
}
}  // namespace

DPolyAction::DPolyAction() : DThinker(STAT_POLYOBJECT) {}

DPolyAction::DPolyAction(int32_t tag) : DThinker(STAT_POLYOBJECT), polyTag(tag)
{
	// Looks the polyobject up through polyTag, so the tag has to be initialized first.
	StartSmoothing();
}

DPolyAction::~DPolyAction()
{
	FPolyobject *poly = Poly();
	// A null Mover still goes on to StopSmoothing, because Finish clears Mover before the object
	// is destroyed. Another thinker as Mover means the smoothing now belongs to that one.
	if (poly == nullptr || (poly->Mover != nullptr && poly->Mover != this))
		return;
	poly->Mover = nullptr;
	StopSmoothing();
}

FPolyobject *DPolyAction::Poly() const
{
	return PO_FindByTag(polyTag);
}

// A vertex shared by two segs is registered once for each. StopSmoothing walks the same list, so
// the two sets of calls match.
void DPolyAction::StartSmoothing() const
{
	FPolyobject *poly = Poly();
	if (poly == nullptr)
		return;
	for (FSeg *seg : poly->SegList)
	{
		R_AddInterpolation(INTERP_Vertex, seg->StartVertex);
		R_AddInterpolation(INTERP_Vertex, seg->EndVertex);
	}
}

void DPolyAction::StopSmoothing() const
{
	FPolyobject *poly = Poly();
	if (poly == nullptr)
		return;
	for (FSeg *seg : poly->SegList)
	{
		R_RemoveInterpolation(INTERP_Vertex, seg->StartVertex);
		R_RemoveInterpolation(INTERP_Vertex, seg->EndVertex);
	}
}

void DPolyAction::Finish()
{
	FPolyobject *poly = Poly();
	if (poly != nullptr && poly->Mover == this)
		poly->Mover = nullptr;
	// Must come last, and callers return without touching a member afterwards.
	Destroy();
}

void DPolyAction::RefuseLoad(const char *what)
{
	I_RaiseError("Savegame: %s %s\n", GetClass()->TypeName.GetText(), what);
}

void DPolyAction::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	// The order of these calls is the savegame layout. Smoothing is not started here but in
	// PO_RestoreMovers, once it is known which thinker owns the polyobject.
	arc.SerializeInt32(polyTag).SerializeInt32(speed).SerializeInt32(remaining);
	if (arc.IsLoading() && Poly() == nullptr)
		RefuseLoad("names no polyobject of the level");
}

void DRotatePoly::Tick()
{
	if (!PO_RotatePolyobj(polyTag, angle_t(speed)))
		return;
	// An endless turn is not counted down, so it lasts until something else ends the thinker.
	if (uint32_t(remaining) == EndlessTurn)
		return;
	const uint32_t step = Magnitude(speed);
	const uint32_t left = uint32_t(remaining) - step;
	remaining = int32_t(left);
	if (left == 0)
	{
		SN_StopPolySequence(Poly());
		Finish();
		return;
	}
	// Shortens the last step so the turn ends exactly. With 0x03000000 remaining and a step of
	// 0x02000000, left is 0x01000000; speed becomes that, and the next tic reaches 0.
	if (step > left)
		speed = WithSignOf(int32_t(left), speed);
}

// The product of two 16.16 values has 32 fraction bits and needs 64-bit room; the shift brings it
// back to 16.16.
void DMovePoly::SetStepAlong(uint32_t fine)
{
	speedX = fixed_t((int64_t(speed) * FineCosine(fine)) >> FRACBITS);
	speedY = fixed_t((int64_t(speed) * FineSine(fine)) >> FRACBITS);
}

void DMovePoly::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	arc.SerializeInt32(direction).SerializeInt32(speedX).SerializeInt32(speedY);
	// Tick uses direction again to shorten the last step. A door leaves it at 0 and keeps its own
	// course in doorDirection, so doors pass this check.
	if (arc.IsLoading() && (direction < 0 || direction > LastFineIndex))
		RefuseLoad("has a direction outside the fine table");
}

void DMovePoly::Tick()
{
	if (!PO_MovePolyobj(polyTag, speedX, speedY, false))
		return;
	const int64_t step = Magnitude(speed);
	remaining = Saturate32(int64_t(remaining) - step);
	if (remaining <= 0)
	{
		SN_StopPolySequence(Poly());
		Finish();
		return;
	}
	// A distance of 20 at speed 8 leaves 12, then 4; speed drops to 4 and the x and y steps are
	// recomputed, so the third step lands on 20.
	if (remaining < step)
	{
		speed = WithSignOf(remaining, speed);
		SetStepAlong(uint32_t(direction));
	}
}

void DPolyDoor::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	arc.SerializeInt32(doorDirection).SerializeInt32(totalDistance).SerializeInt32(waitLeft).SerializeInt32(waitTime);
	uint8_t typeByte = uint8_t(doorType);
	arc.SerializeByte(typeByte).SerializeByte(closing);
	if (!arc.IsLoading())
		return;
	// The byte is checked before it becomes an EPolyDoorType, as Tick moves nothing for other
	// values.
	if (typeByte != PODOOR_Slide && typeByte != PODOOR_Swing)
		RefuseLoad("has a door type other than slide or swing");
	doorType = EPolyDoorType(typeByte);
}

void DPolyDoor::Tick()
{
	FPolyobject *poly = Poly();
	if (poly == nullptr)
		return;
	if (waitLeft != 0)
	{
		// The tic that brings the wait to 0 only starts the closing sound; movement resumes on the
		// next one. A delay of 3 thus spends three tics standing.
		waitLeft = int32_t(uint32_t(waitLeft) - 1);
		if (waitLeft == 0)
			StartSequence(poly, closing);
		return;
	}
	if (doorType == PODOOR_Slide)
		TickSlide(poly);
	else if (doorType == PODOOR_Swing)
		TickSwing(poly);
}

// A closing door that cannot crush goes back open over the way it had come.
void DPolyDoor::Reopen(FPolyobject *poly)
{
	if (doorType == PODOOR_Slide)
	{
		doorDirection = ReversedIndex(doorDirection);
		speedX = WrapNegate(speedX);
		speedY = WrapNegate(speedY);
		// What is left to reopen is what was already closed: of 128 with 96 still to go, 32 have
		// been covered, so remaining becomes 32.
		remaining = Saturate32(int64_t(totalDistance) - remaining);
	}
	else
	{
		speed = WrapNegate(speed);
		remaining = int32_t(uint32_t(totalDistance) - uint32_t(remaining));
	}
	// Counts as an opening leg again, so at its end EndLeg waits and makes another attempt to
	// close.
	closing = 0;
	StartSequence(poly, 0);
}

// Ends the door after its closing leg; after an opening leg it reverses the motion, refills
// remaining and starts the wait. Since remaining is refilled from totalDistance, closing takes as
// many steps as opening did.
void DPolyDoor::EndLeg(FPolyobject *poly)
{
	SN_StopPolySequence(poly);
	if (closing != 0)
	{
		Finish();
		return;
	}
	if (doorType == PODOOR_Slide)
	{
		speedX = WrapNegate(speedX);
		speedY = WrapNegate(speedY);
		doorDirection = ReversedIndex(doorDirection);
	}
	else
	{
		speed = WrapNegate(speed);
	}
	remaining = totalDistance;
	closing = 1;
	waitLeft = waitTime;
}

void DPolyDoor::TickSlide(FPolyobject *poly)
{
	// With nothing remaining the move is skipped, so a door of distance 0 passes through both legs
	// without moving.
	if (remaining > 0 && !PO_MovePolyobj(polyTag, speedX, speedY, false))
	{
		// Only a closing door without crush damage turns back. An opening or crushing one keeps
		// its state and pushes again next tic.
		if (poly->CrushDamage == 0 && closing != 0)
			Reopen(poly);
		return;
	}
	remaining = Saturate32(int64_t(remaining) - int64_t(Magnitude(speed)));
	if (remaining > 0)
		return;
	EndLeg(poly);
}

void DPolyDoor::TickSwing(FPolyobject *poly)
{
	if (!PO_RotatePolyobj(polyTag, angle_t(speed)))
	{
		if (poly->CrushDamage == 0 && closing != 0)
			Reopen(poly);
		return;
	}
	// All bits set marks a swing without end, the same mark as EndlessTurn; it is tested before
	// the countdown would change it.
	if (remaining == -1)
		return;
	remaining = int32_t(uint32_t(remaining) - Magnitude(speed));
	if (remaining > 0)
		return;
	EndLeg(poly);
}

bool EV_RotatePoly(FLine *, int32_t tag, int32_t speed, int32_t angle, int32_t direction, bool overRide)
{
	constexpr const char *Name = "EV_RotatePoly";
	FPolyobject *poly = FindOrRaise(tag, Name);
	if (poly->Mover != nullptr && !overRide)
		return false;
	StartTurn(poly, speed, angle, direction);
	FStartedSet started(poly);
	// Direction flips at each link, so a chain of three turns +1, -1, +1. Passing Name makes a
	// mirror number without a polyobject an error here, while moves and doors just end the chain.
	for (FPolyobject *mirror; (mirror = NextMirror(poly, started, overRide, Name)) != nullptr; poly = mirror)
	{
		direction = WrapNegate(direction);
		StartTurn(mirror, speed, angle, direction);
		started.Add(mirror);
	}
	return true;
}

bool EV_MovePoly(FLine *, int32_t tag, fixed_t speed, angle_t angle, fixed_t distance, bool overRide)
{
	FPolyobject *poly = FindOrRaise(tag, "EV_MovePoly");
	if (poly->Mover != nullptr && !overRide)
		return false;
	StartMove(poly, speed, angle, distance);
	FStartedSet started(poly);
	for (FPolyobject *mirror; (mirror = NextMirror(poly, started, overRide, nullptr)) != nullptr; poly = mirror)
	{
		// Each link adds another half turn, so mirrors alternate: the third polyobject moves the
		// same way as the first.
		angle += ANGLE_180;
		StartMove(mirror, speed, angle, distance);
		started.Add(mirror);
	}
	return true;
}

bool EV_OpenPolyDoor(FLine *, int32_t tag, int32_t speed, angle_t angle, int32_t delay, fixed_t distance,
                     EPolyDoorType type)
{
	FPolyobject *poly = FindOrRaise(tag, "EV_OpenPolyDoor");
	// A door of another type would never move, and a savegame could not
	// hold it.
	if (poly->Mover != nullptr || (type != PODOOR_Slide && type != PODOOR_Swing))
		return false;
	FStartedSet started(poly);
	// Mirrored is false for the first door and true for all later ones, so unlike in EV_MovePoly
	// the third door goes the same way as the second.
	for (bool mirrored = false; poly != nullptr; mirrored = true)
	{
		DPolyDoor *door = new DPolyDoor(poly->Tag, type);
		SetUpDoor(door, speed, angle, delay, distance, mirrored);
		poly->Mover = door;
		StartSequence(poly, 0);
		// The first pass adds a polyobject the set already holds, which does no harm because the
		// set is only searched.
		started.Add(poly);
		poly = NextMirror(poly, started, false, nullptr);
	}
	return true;
}

bool PO_IsBusy(int32_t tag)
{
	const FPolyobject *poly = PO_FindByTag(tag);
	return poly != nullptr && poly->Mover != nullptr;
}

void PO_RestoreMovers()
{
	// Cleared first, so a polyobject without a thinker in the savegame ends up idle.
	for (int32_t i = 0; i < PolyobjectCount; ++i)
		Polyobjects[i].Mover = nullptr;
	FThinkerWalker walker(&DPolyAction::StaticClass, STAT_POLYOBJECT);
	while (DThinker *thinker = walker.Next())
	{
		auto *action = static_cast<DPolyAction *>(thinker);
		if (FPolyobject *poly = PO_FindByTag(action->polyTag))
			poly->Mover = action;
	}
	// Smoothing waits for this second pass so that only the thinker that ended up as Mover
	// registers it, not each one of the tag.
	for (int32_t i = 0; i < PolyobjectCount; ++i)
	{
		if (Polyobjects[i].Mover != nullptr)
			Polyobjects[i].Mover->StartSmoothing();
	}
}

int32_t LS_PolyRotateLeft(FLine *line, AActor *, bool, int32_t a0, int32_t a1, int32_t a2, int32_t, int32_t)
{
	// Speed and angle stay raw because TurnSpeed and TurnDistance scale them. The final false
	// refuses a polyobject that already moves; the Or variants pass true and take it over.
	return EV_RotatePoly(line, a0, a1, a2, 1, false);
}

int32_t LS_PolyRotateRight(FLine *line, AActor *, bool, int32_t a0, int32_t a1, int32_t a2, int32_t, int32_t)
{
	return EV_RotatePoly(line, a0, a1, a2, -1, false);
}

int32_t LS_PolyOrRotateLeft(FLine *line, AActor *, bool, int32_t a0, int32_t a1, int32_t a2, int32_t, int32_t)
{
	return EV_RotatePoly(line, a0, a1, a2, 1, true);
}

int32_t LS_PolyOrRotateRight(FLine *line, AActor *, bool, int32_t a0, int32_t a1, int32_t a2, int32_t, int32_t)
{
	return EV_RotatePoly(line, a0, a1, a2, -1, true);
}

int32_t LS_PolyMove(FLine *line, AActor *, bool, int32_t a0, int32_t a1, int32_t a2, int32_t a3, int32_t)
{
	return EV_MovePoly(line, a0, SpecialSpeed(a1), SpecialByteAngle(a2), SpecialHeight(a3), false);
}

int32_t LS_PolyMoveTimes8(FLine *line, AActor *, bool, int32_t a0, int32_t a1, int32_t a2, int32_t a3, int32_t)
{
	return EV_MovePoly(line, a0, SpecialSpeed(a1), SpecialByteAngle(a2), SpecialHeight8(a3), false);
}

int32_t LS_PolyOrMove(FLine *line, AActor *, bool, int32_t a0, int32_t a1, int32_t a2, int32_t a3, int32_t)
{
	return EV_MovePoly(line, a0, SpecialSpeed(a1), SpecialByteAngle(a2), SpecialHeight(a3), true);
}

int32_t LS_PolyOrMoveTimes8(FLine *line, AActor *, bool, int32_t a0, int32_t a1, int32_t a2, int32_t a3, int32_t)
{
	return EV_MovePoly(line, a0, SpecialSpeed(a1), SpecialByteAngle(a2), SpecialHeight8(a3), true);
}

int32_t LS_PolyDoorSwing(FLine *line, AActor *, bool, int32_t a0, int32_t a1, int32_t a2, int32_t a3, int32_t)
{
	// The fourth argument is the delay here, while the sliding door has its distance there and its
	// delay in the fifth.
	return EV_OpenPolyDoor(line, a0, a1, SpecialByteAngle(a2), a3, 0, PODOOR_Swing);
}

int32_t LS_PolyDoorSlide(FLine *line, AActor *, bool, int32_t a0, int32_t a1, int32_t a2, int32_t a3, int32_t a4)
{
	return EV_OpenPolyDoor(line, a0, SpecialSpeed(a1), SpecialByteAngle(a2), a4, SpecialHeight(a3), PODOOR_Slide);
}
