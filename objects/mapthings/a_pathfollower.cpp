// Interpolation points, path followers, actor movers and moving cameras.
//
// Positions are turned into single-precision floats, interpolated and turned
// back by truncation, and the segment time steps in single precision too, so
// that a path runs the same on every machine: keep those steps in float.
//
// A travel time of 0 would make the step infinite; it counts as one eighth
// of a second. The hold-until tic is archived as a distance from the current
// game tic, since the tic counter itself starts again in a new session.
#include "objects/mapthings/a_pathfollower.h"

#include <cmath>
#include <numbers>

#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "core/dobject.h"
#include "core/farchive.h"
#include "core/m_error.h"
#include "core/m_misc.h"
#include "core/m_print.h"
#include "game/d_net.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_trymove.h"
#include "play/world/p_lnspec.h"
#include "render/r_tables.h"

// Carries actors along chains of linked map points, one step per game tic. At start a follower
// finds its first point by TID, has the chain linked and parks its start points in target and
// previoustarget, where Activate picks them up. Each Tick applies a pending hold, places the
// follower through the virtual Interpolate and, only if that succeeds, lets Advance step the
// segment time and change points. Movers and cameras build on the base Interpolate to drag a
// passenger or face a thing. The link and visit marks live on the points, so followers sharing a
// path share them.
DEFINE_OBJECT_CLASS(AInterpolationPoint, Next)
DEFINE_OBJECT_CLASS(AInterpolationSpecial)
DEFINE_OBJECT_CLASS(APathFollower, PreviousPoint, CurrentPoint)
DEFINE_OBJECT_CLASS(AActorMover)
DEFINE_OBJECT_CLASS(AMovingCamera, Activator)

namespace
{
enum : int16_t
{
	InterpolationPointNumber = 9070,
	PathFollowerNumber = 9071,
	MovingCameraNumber = 9072,
	ActorMoverNumber = 9074,
	InterpolationSpecialNumber = 9075,
};

// The style index that draws nothing.
constexpr int32_t InvisibleRenderStyle = 0;
// One degree in angle units, and the pitch limits of a point.
constexpr int64_t AngleUnitsPerDegree = 11930464;
constexpr int32_t PointPitchMax = int32_t(0x3F49F4A0);   // +89 degrees
constexpr int32_t PointPitchMin = int32_t(0xC0B60B60);   // -89 degrees
constexpr int64_t PointPitchLimit = 90 * AngleUnitsPerDegree;
// How far a segment gets per tic for each eighth of a second of travel time.
constexpr float SegmentStepPerEighth = 8.0f / 35.0f;
// How far ahead a curve is looked at for the direction at its start.
constexpr float LookAheadTime = 0.1f;
// Half a turn is 2^31 angle units, so pi/4 radians (45 degrees) becomes about 536870912.
constexpr double AngleUnitsPerRadian = 2147483648.0 / std::numbers::pi;

bool IsGone(const AActor *actor)
{
	return actor == nullptr || (actor->ObjectFlags & OF_PendingDestroy) != 0;
}

void SetPathThingDefaults(int32_t flags1)
{
	SetDefaultInt(DP_FlagsSet1, flags1);
	SetDefaultInt(DP_FlagsSet3, int32_t(AActor::MF3_DONTSPLASH));
	SetDefaultInt(DP_RenderStyle, InvisibleRenderStyle);
	// The actor's own spawn state removes it after a tic; path things stay.
	SetDefaultInt(DP_SpawnState, AActor::S_ActorNone);
}

void SetPointDefaults()
{
	SetPathThingDefaults(int32_t(AActor::MF_NOBLOCKMAP | AActor::MF_NOGRAVITY));
}

void SetSpecialDefaults()
{
	SetPathThingDefaults(int32_t(AActor::MF_NOSECTOR | AActor::MF_NOBLOCKMAP));
}

void SetFollowerDefaults()
{
	SetPathThingDefaults(int32_t(AActor::MF_NOSECTOR | AActor::MF_NOBLOCKMAP | AActor::MF_NOGRAVITY));
}

constexpr FActorClassInfo PathInfo(FObjectClass *type, int16_t editorNumber, void (*defaults)())
{
	return FActorClassInfo{type, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0, editorNumber, nullptr,
	                       nullptr, nullptr, defaults};
}

FActorClassInfo InterpolationPointInfo =
	PathInfo(&AInterpolationPoint::StaticClass, InterpolationPointNumber, SetPointDefaults);
FActorClassInfo InterpolationSpecialInfo =
	PathInfo(&AInterpolationSpecial::StaticClass, InterpolationSpecialNumber, SetSpecialDefaults);
FActorClassInfo PathFollowerInfo = PathInfo(&APathFollower::StaticClass, PathFollowerNumber, SetFollowerDefaults);
FActorClassInfo ActorMoverInfo = PathInfo(&AActorMover::StaticClass, ActorMoverNumber, SetFollowerDefaults);
FActorClassInfo MovingCameraInfo = PathInfo(&AMovingCamera::StaticClass, MovingCameraNumber, SetFollowerDefaults);
// Objects in one source file are initialised from top to bottom, so each info record is filled
// before the entry built from its address.
FNativeActorClassInfo InterpolationPointEntry(&InterpolationPointInfo);
FNativeActorClassInfo InterpolationSpecialEntry(&InterpolationSpecialInfo);
FNativeActorClassInfo PathFollowerEntry(&PathFollowerInfo);
FNativeActorClassInfo ActorMoverEntry(&ActorMoverInfo);
FNativeActorClassInfo MovingCameraEntry(&MovingCameraInfo);

// Two arguments make one TID: low 44 and high 1 give 44 + 256 = 300.
int32_t TidOf(int32_t low, int32_t high)
{
	return low + high * 256;
}

// A reference that should hold a point but may hold anything (a savegame,
// another class's use of the field): only a live point counts.
AInterpolationPoint *AsPoint(AActor *actor)
{
	// The null test inside IsGone must come first, since the class is read through the pointer.
	// The class test is what makes the cast below valid.
	if (IsGone(actor) || !actor->FetchClass()->IsDescendantOf(&AInterpolationPoint::StaticClass))
		return nullptr;
	return static_cast<AInterpolationPoint *>(actor);
}

// The first live actor of any class with the TID; null for TID 0.
AActor *FirstWithTid(int32_t tid)
{
	if (tid == 0)
		return nullptr;
	for (AActor *actor = AActor::TIDHash[tid & (AActor::NumTIDChains - 1)]; actor != nullptr; actor = actor->tidnext)
	{
		// Different TIDs can share a hash chain, so the chain alone proves nothing and the TID is
		// compared too.
		if (actor->TID == tid && !IsGone(actor))
			return actor;
	}
	return nullptr;
}

float ToFloat(fixed_t value)
{
	// A float holds 24 significant bits, so a coordinate of 256 units or more can lose its lowest
	// bits here: the raw value 16777217 becomes 16777216.
	return float(value) / 65536.0f;
}

// The scale is 65536 for plain values and 32768 for doubled ones: a doubled 200.0 times 32768 is
// 6553600, which is 100 units. Results out of range are held at the 32-bit limits.
fixed_t ToFixed(float units, float scale)
{
	return SaturateToInt32(double(units * scale));
}

float Lerp(float from, float to, float t)
{
	return from + (to - from) * t;
}

// Twice the Catmull-Rom value at t; the caller folds in the half.
float CurveTwice(float p0, float p1, float p2, float p3, float t)
{
	// At t = 0 this is 2 * p1 and at t = 1 it is 2 * p2, so the curve passes through both ends of
	// the segment. For 0, 0, 64, 64 at t = 0.5 it is 32 + 48 - 16 = 64, which halves to 32.
	return 2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t +
	       (3 * p1 - p0 - 3 * p2 + p3) * t * t * t;
}

// A positive dz gives a positive pitch. Both callers pass the drop rather than the climb, so
// looking down is positive. A purely vertical direction gives 0, not a right angle.
int32_t PitchOfDirection(double dx, double dy, double dz)
{
	const double distance = std::sqrt(dx * dx + dy * dy);
	if (distance == 0)
		return 0;
	return SaturateToInt32(std::atan2(dz, distance) * AngleUnitsPerRadian);
}

int32_t GameTic()
{
	return Net.GameTicCount;
}

void ArchivePoint(FArchive &arc, AInterpolationPoint *&point)
{
	arc.ArchiveObjectRef(point);
}
}  // namespace

// --- Interpolation points -------------------------------------------------

AInterpolationPoint *AInterpolationPoint::FindPoint(int32_t tid, const AInterpolationPoint *skip)
{
	// TID 0 means no link, so a point with both link arguments at 0 ends its path.
	if (tid == 0)
		return nullptr;
	for (AActor *actor = TIDHash[tid & (NumTIDChains - 1)]; actor != nullptr; actor = actor->tidnext)
	{
		// Skipping the asking point keeps it from becoming its own successor when its link names
		// its own TID; another point with that TID is still found.
		if (actor->TID != tid || actor == skip)
			continue;
		if (AInterpolationPoint *point = AsPoint(actor))
			return point;
	}
	return nullptr;
}

void AInterpolationPoint::FormChain()
{
	for (AInterpolationPoint *point = this; point != nullptr && (point->flagword1 & MF_AMBUSH) == 0;
	     point = point->Next)
	{
		// The mark is set before the link is followed, so a looped path ends the walk when it
		// comes back here. A second follower on the same path finds the marks and keeps the
		// existing links.
		point->flagword1 |= MF_AMBUSH;
		const int32_t nextTid = TidOf(point->args[3], point->args[4]);
		point->Next = FindPoint(nextTid, point);
		if (point->Next == nullptr && nextTid != 0)
			C_Print("Can't find target for camera node %d\n", int(point->TID));
		// Argument 0 in degrees as a 32-bit angle: past 180 it wraps to
		// below -90.
		const int64_t pitch = int32_t(uint32_t(uint64_t(point->args[0]) * AngleUnitsPerDegree));
		// An argument of 91 is above the limit and becomes +89 degrees; 181 wraps to about -179
		// and becomes -89; 350 wraps to about -10 and is kept.
		if (pitch <= -PointPitchLimit)
			point->Pitch = PointPitchMin;
		else if (pitch > PointPitchLimit)
			point->Pitch = PointPitchMax;
		else
			point->Pitch = int32_t(pitch);
	}
}

void AInterpolationPoint::BeginPlay()
{
	Super::BeginPlay();
	Next = nullptr;
}

void AInterpolationPoint::Tick() {}

// FormChain skips a point whose MF_AMBUSH is already set, so that flag must stay clear until the
// chain is formed.
void AInterpolationPoint::ApplyMapThingFlags() {}

void AInterpolationPoint::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	ArchivePoint(arc, Next);
}

void AInterpolationSpecial::Tick() {}

// --- Path followers ------------------------------------------------------

void APathFollower::BeginPlay()
{
	Super::BeginPlay();
	Active = 0;
	JustArrived = 0;
	PreviousPoint = CurrentPoint = nullptr;
	SegmentTime = 0;
	HoldUntilTic = 0;
}

void APathFollower::BeforeFirstTick()
{
	Super::BeforeFirstTick();
	// The call is virtual, so movers and cameras run their own look-up here as well as the path
	// search.
	PostBeginPlay();
}

void APathFollower::PostBeginPlay()
{
	const int32_t firstTid = TidOf(args[0], args[1]);
	AInterpolationPoint *first = AInterpolationPoint::FindPoint(firstTid, nullptr);
	if (first == nullptr)
	{
		// With no target, Activate finds no current point and leaves the follower at rest.
		target = nullptr;
		C_Print("PathFollower %d: Can't find interpolation pt %d\n", int(TID), int(firstTid));
		return;
	}
	target = first;
	// The links must exist before the start points are chosen, because FindStartPoints walks Next.
	first->FormChain();
	FindStartPoints(first);
}

void APathFollower::FindStartPoints(AInterpolationPoint *first)
{
	if (IsStraight())
	{
		if (first->Next == nullptr)
			C_Print("PathFollower %d: Path needs at least 2 nodes\n", int(TID));
		previoustarget = nullptr;
		return;
	}
	// A curve segment needs the point before it, its two ends and the point after it. Links are
	// counted, not distinct points, so a short loop passes as well.
	if (first->Next == nullptr || first->Next->Next == nullptr || first->Next->Next->Next == nullptr)
	{
		C_Print("PathFollower %d: Path needs at least 4 nodes\n", int(TID));
		return;
	}
	if (first->Next == first)
	{
		previoustarget = first;
		return;
	}
	// A looped curve starts at its first point with the point before it
	// behind; the marks stay, so a second follower of the same loop finds
	// the first point marked and starts one point on.
	if (first->counter1 == 0)
	{
		first->counter1 = 1;
		AInterpolationPoint *before = first;
		AInterpolationPoint *point = first->Next;
		// The walk ends at the end of an open path or at a marked point. For the loop A, B, C, D,
		// A it stops at A with before at D, so the follower starts at A with D behind it.
		while (point != nullptr && point->counter1 == 0)
		{
			point->counter1 = 1;
			before = point;
			point = point->Next;
		}
		if (point == first)
		{
			previoustarget = before;
			target = first;
			return;
		}
	}
	// On an open path A, B, C, D the first point only shapes the curve: travel starts at B, with A
	// behind.
	previoustarget = first;
	target = first->Next;
}

void APathFollower::Activate(AActor *)
{
	if (Active != 0)
		return;
	// The start points are read afresh, so activating a stopped follower begins the path again
	// instead of resuming it.
	PreviousPoint = AsPoint(previoustarget);
	CurrentPoint = AsPoint(target);
	if (CurrentPoint == nullptr)
		return;
	NewNode();
	// The specials run by NewNode may have removed the follower or its point, so both are checked
	// again before use.
	if (CurrentPoint == nullptr || IsGone(this))
		return;
	P_MoveThingTo(this, CurrentPoint->X, CurrentPoint->Y, CurrentPoint->Z);
	Active = 1;
	SegmentTime = 0;
	HoldUntilTic = 0;
	// Counts as an arrival, so the first Tick applies the hold time of the start point too.
	JustArrived = 1;
}

void APathFollower::Deactivate(AActor *)
{
	Active = 0;
}

void APathFollower::NewNode()
{
	const int32_t tid = CurrentPoint != nullptr ? CurrentPoint->TID : 0;
	// Things without a TID all hold 0, so searching for 0 would run specials that belong to no
	// point.
	if (tid == 0)
		return;
	// A special may remove things of the chain: the next link is read first.
	for (AActor *actor = TIDHash[tid & (NumTIDChains - 1)]; actor != nullptr;)
	{
		AActor *next = actor->tidnext;
		if (actor->TID == tid && !IsGone(actor) &&
		    actor->FetchClass()->IsDescendantOf(&AInterpolationSpecial::StaticClass))
		{
			if (actor->Special != 0)
				P_ExecuteLineSpecial(actor->Special, nullptr, nullptr, false, actor->args[0], actor->args[1],
				                     actor->args[2], actor->args[3], actor->args[4]);
		}
		actor = next;
	}
}

void APathFollower::Tick()
{
	// The view of a camera is drawn between where the tic started and
	// where it ended.
	ticstartx = X;
	ticstarty = Y;
	ticstartz = Z;
	// An idle follower leaves only after its start position is stored, so start and end agree and
	// it is drawn standing still.
	if (Active == 0)
		return;
	if (CurrentPoint == nullptr || IsGone(CurrentPoint))
	{
		CurrentPoint = nullptr;
		// Deactivate is virtual: for a mover this also gives the passenger its flags back.
		Deactivate(this);
		return;
	}
	if (JustArrived != 0)
	{
		JustArrived = 0;
		const int32_t hold = CurrentPoint->args[2];
		if (hold != 0)
		{
			// Holds count eighths of a second at 35 tics a second: 8 gives 35 tics, 4 gives 17.
			// The sum is made in 64 bits so that a large hold is clamped instead of overflowing.
			HoldUntilTic = ClampToInt32(int64_t(GameTic()) + int64_t(hold) * 35 / 8);
			// The last step usually ended a little short of the point, so the follower is set
			// exactly on it for the wait.
			P_MoveThingTo(this, CurrentPoint->X, CurrentPoint->Y, CurrentPoint->Z);
		}
	}
	if (HoldUntilTic > GameTic())
		return;
	if ((!IsStraight() && PreviousPoint == nullptr) || CurrentPoint->Next == nullptr)
	{
		Deactivate(this);
		return;
	}
	// A refused step leaves the segment time alone, so a blocked mover tries the same place again
	// on the next tic.
	if (!Interpolate())
		return;
	Advance();
}

void APathFollower::Advance()
{
	const int32_t travel = CurrentPoint->args[1] != 0 ? CurrentPoint->args[1] : 1;
	SegmentTime += SegmentStepPerEighth / float(travel);
	if (!(SegmentTime > 1.0f))
		return;
	// The excess carries over to keep the pace even: with travel time 1, five steps reach about
	// 1.143, and the next segment starts at 0.143.
	SegmentTime -= 1.0f;
	// Must be stored before CurrentPoint moves on, since the next curve segment uses it as its
	// point behind.
	PreviousPoint = CurrentPoint;
	JustArrived = 1;
	CurrentPoint = CurrentPoint->Next;
	if (CurrentPoint != nullptr)
		NewNode();
	if (IsGone(this))
		return;
	// Stops when no full segment is left: a straight path needs one more point, a curve needs two.
	if (CurrentPoint == nullptr || CurrentPoint->Next == nullptr ||
	    (!IsStraight() && CurrentPoint->Next->Next == nullptr))
		Deactivate(this);
}

void APathFollower::PlaceStraight(float t)
{
	const AInterpolationPoint *from = CurrentPoint;
	const AInterpolationPoint *to = CurrentPoint->Next;
	// Each place is worked out from the end points and not from the last place, so rounding does
	// not build up along the segment.
	X = ToFixed(Lerp(ToFloat(from->X), ToFloat(to->X), t), 65536.0f);
	Y = ToFixed(Lerp(ToFloat(from->Y), ToFloat(to->Y), t), 65536.0f);
	Z = ToFixed(Lerp(ToFloat(from->Z), ToFloat(to->Z), t), 65536.0f);
}

bool APathFollower::PlaceOnCurve(float t)
{
	const AInterpolationPoint *p0 = PreviousPoint;
	const AInterpolationPoint *p1 = CurrentPoint;
	const AInterpolationPoint *p2 = CurrentPoint->Next;
	const AInterpolationPoint *p3 = p2->Next;
	// Nothing has been written yet, so on failure the follower keeps its position.
	if (p0 == nullptr || p3 == nullptr)
		return false;
	X = ToFixed(CurveTwice(ToFloat(p0->X), ToFloat(p1->X), ToFloat(p2->X), ToFloat(p3->X), t), 32768.0f);
	Y = ToFixed(CurveTwice(ToFloat(p0->Y), ToFloat(p1->Y), ToFloat(p2->Y), ToFloat(p3->Y), t), 32768.0f);
	Z = ToFixed(CurveTwice(ToFloat(p0->Z), ToFloat(p1->Z), ToFloat(p2->Z), ToFloat(p3->Z), t), 32768.0f);
	return true;
}

bool APathFollower::Interpolate()
{
	const fixed_t fromX = X, fromY = Y, fromZ = Z;
	// At a segment time of 0 no step of this segment has been made, so the old position says
	// nothing about its direction.
	const bool remembered = (PathFlags() & PATHF_FaceMovement) != 0 && SegmentTime > 0;
	if (CurrentPoint == nullptr || CurrentPoint->Next == nullptr)
		return false;
	// The thing is unlinked before its position changes and linked again after, even when the
	// curve could not be placed.
	P_UnlinkThing(this);
	bool placed = true;
	if (IsStraight())
		PlaceStraight(SegmentTime);
	else
		placed = PlaceOnCurve(SegmentTime);
	P_LinkThingIntoMap(this);
	if (!placed)
		return false;
	if ((PathFlags() & (PATHF_SetAngle | PATHF_SetPitch)) == 0)
		return true;
	if ((PathFlags() & PATHF_FaceMovement) != 0)
		FaceMovement(fromX, fromY, fromZ, remembered);
	else
		FacePoints(SegmentTime);
	return true;
}

void APathFollower::FaceMovement(fixed_t fromX, fixed_t fromY, fixed_t fromZ, bool remembered)
{
	double dx = 0, dy = 0, dz = 0;
	if (IsStraight())
	{
		// A straight segment has one direction throughout, so its two ends are enough. The
		// differences are taken in double because two far coordinates can differ by more than 32
		// bits hold.
		dx = double(CurrentPoint->Next->X) - CurrentPoint->X;
		dy = double(CurrentPoint->Next->Y) - CurrentPoint->Y;
		dz = double(CurrentPoint->Next->Z) - CurrentPoint->Z;
	}
	else if (SegmentTime <= 0 || !remembered)
	{
		// Nothing travelled yet: look a little way along the curve, then put
		// the follower back as it was.
		const fixed_t nowX = X, nowY = Y, nowZ = Z;
		const float time = SegmentTime;
		const int32_t flags = args[2];
		// With these flags off, the nested Interpolate returns before it turns the follower, so it
		// does not come back into this function.
		args[2] = flags & ~(PATHF_SetAngle | PATHF_SetPitch | PATHF_FaceMovement);
		SegmentTime = time + LookAheadTime;
		// Named with its class to bypass the overrides: a mover's passenger must not be dragged
		// along by a mere look ahead.
		APathFollower::Interpolate();
		dx = double(X) - nowX;
		dy = double(Y) - nowY;
		dz = double(Z) - nowZ;
		args[2] = flags;
		SegmentTime = time;
		P_UnlinkThing(this);
		X = nowX;
		Y = nowY;
		Z = nowZ;
		P_LinkThingIntoMap(this);
	}
	else
	{
		dx = double(X) - fromX;
		dy = double(Y) - fromY;
		dz = double(Z) - fromZ;
	}
	if ((PathFlags() & PATHF_SetAngle) != 0)
		Angle = R_VectorAngle(0, 0, SaturateToInt32(dx), SaturateToInt32(dy));
	if ((PathFlags() & PATHF_SetPitch) != 0)
		Pitch = PitchOfDirection(dx, dy, -dz);
}

void APathFollower::FacePoints(float t)
{
	const AInterpolationPoint *from = CurrentPoint;
	const AInterpolationPoint *to = CurrentPoint->Next;
	if ((PathFlags() & PATHF_SetAngle) != 0)
	{
		// The difference as a signed 32-bit value: the turn goes the short way.
		const int32_t turn = int32_t(uint32_t(to->Angle) - uint32_t(from->Angle));
		// From 350 to 10 degrees the turn is +20, so at t = 0.5 the angle is 0, not 180. The
		// unsigned sum wraps past the full circle.
		Angle = angle_t(uint32_t(from->Angle) + uint32_t(SaturateToInt32(double(turn) * double(t))));
	}
	if ((PathFlags() & PATHF_SetPitch) == 0)
		return;
	if (IsStraight())
	{
		Pitch = SaturateToInt32(double(from->Pitch) + (double(to->Pitch) - from->Pitch) * double(t));
		return;
	}
	const AInterpolationPoint *p0 = PreviousPoint;
	const AInterpolationPoint *p3 = to->Next;
	if (p0 == nullptr || p3 == nullptr)
		return;
	const double td = t;
	// The same curve as CurveTwice, but worked in double; the half is applied in the last step.
	const double twice = 2.0 * from->Pitch + (double(to->Pitch) - p0->Pitch) * td +
	                     (2.0 * p0->Pitch - 5.0 * from->Pitch + 4.0 * to->Pitch - p3->Pitch) * td * td +
	                     (3.0 * from->Pitch - p0->Pitch - 3.0 * to->Pitch + p3->Pitch) * td * td * td;
	Pitch = SaturateToInt32(twice * 0.5);
}

void APathFollower::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	arc.SerializeByte(Active).SerializeByte(JustArrived);
	ArchivePoint(arc, PreviousPoint);
	ArchivePoint(arc, CurrentPoint);
	arc.SerializeFloat(SegmentTime);
	// Saved at tic 1000 with a hold until 1035, this is 35; loaded at tic 10, the hold runs until
	// 45.
	int32_t holdDistance = ClampToInt32(int64_t(HoldUntilTic) - GameTic());
	arc.SerializeInt32(holdDistance);
	if (!arc.IsLoading())
		return;
	// Advance takes 1 off as soon as the time passes 1, so a running follower stays within this
	// range. The finite test also catches a NaN, which would pass both comparisons.
	if (!std::isfinite(SegmentTime) || SegmentTime < 0 || SegmentTime > 1)
		I_RaiseError("Savegame: path follower %d has segment time %g\n", int(TID), double(SegmentTime));
	Active = Active != 0 ? 1 : 0;
	JustArrived = JustArrived != 0 ? 1 : 0;
	HoldUntilTic = ClampToInt32(int64_t(GameTic()) + holdDistance);
}

// --- Actor movers --------------------------------------------------------

AActor *AActorMover::MovedActor() const
{
	return IsGone(seektarget) ? nullptr : seektarget;
}

void AActorMover::PostBeginPlay()
{
	Super::PostBeginPlay();
	seektarget = FirstWithTid(args[3]);
	if (seektarget == nullptr)
	{
		C_Print("ActorMover %d: Can't find target %d\n", int(TID), int(args[3]));
		return;
	}
	counter1 = int32_t(seektarget->flagword1);
	counter2 = int32_t(seektarget->flagword2);
}

void AActorMover::Activate(AActor *activator)
{
	AActor *moved = MovedActor();
	if (moved == nullptr || Active != 0 || AsPoint(target) == nullptr)
		return;
	Super::Activate(activator);
	// Specials at the first point may have removed the passenger or kept the base from starting,
	// so nothing is changed on it until both are checked.
	moved = MovedActor();
	if (moved == nullptr || Active == 0)
		return;
	// Taken again at activation, as the flags may have changed since the start, and before the
	// lines below alter them; Deactivate writes these words back.
	counter1 = int32_t(moved->flagword1);
	counter2 = int32_t(moved->flagword2);
	moved->flagword1 |= MF_NOGRAVITY;
	if ((PathFlags() & PATHF_MoverNonSolid) != 0)
	{
		// The blockmap flag changes between unlinking and linking, so the thing leaves the lists
		// under its old flags and enters them under the new ones.
		P_UnlinkThing(moved);
		moved->flagword1 = (moved->flagword1 & ~MF_SOLID) | MF_NOBLOCKMAP;
		P_LinkThingIntoMap(moved);
	}
	if ((moved->flagword3 & MF3_ISMONSTER) != 0)
		moved->flagword2 |= MF2_INVULNERABLE | MF2_DORMANT;
	Interpolate();
	// The passenger has just jumped to the path; moving its tic start along keeps the jump from
	// being drawn as a slide.
	moved->ticstartx = moved->X;
	moved->ticstarty = moved->Y;
	moved->ticstartz = moved->Z;
}

bool AActorMover::Interpolate()
{
	AActor *moved = MovedActor();
	// Reports success without moving the mover, so the segment time runs on and the specials along
	// the path still run.
	if (moved == nullptr)
		return true;
	if (!Super::Interpolate())
		return false;
	const fixed_t oldZ = moved->Z;
	// The move call is given only X and Y, so the height is set beforehand and put back if the
	// move is refused.
	moved->Z = Z;
	if (!P_AttemptMove(moved, X, Y, true, false))
	{
		moved->Z = oldZ;
		return false;
	}
	if ((PathFlags() & PATHF_SetAngle) != 0)
		moved->Angle = Angle;
	if ((PathFlags() & PATHF_SetPitch) != 0)
		moved->Pitch = Pitch;
	return true;
}

void AActorMover::Deactivate(AActor *activator)
{
	// The saved words are valid only while a passenger is carried; a second call would overwrite
	// its current flags with old ones.
	if (Active == 0)
		return;
	Super::Deactivate(activator);
	AActor *moved = MovedActor();
	if (moved == nullptr)
		return;
	P_UnlinkThing(moved);
	// The whole word is restored, not single bits, and between unlinking and linking because it
	// may bring the passenger back into the blockmap.
	moved->flagword1 = uint32_t(counter1);
	P_LinkThingIntoMap(moved);
	moved->flagword2 = uint32_t(counter2);
}

// --- Moving cameras ------------------------------------------------------

void AMovingCamera::PostBeginPlay()
{
	Super::PostBeginPlay();
	Activator = nullptr;
	seektarget = nullptr;
	if (args[3] == 0)
		return;
	seektarget = FirstWithTid(args[3]);
	if (seektarget == nullptr)
		C_Print("MovingCamera %d: Can't find thing %d\n", int(TID), int(args[3]));
}

bool AMovingCamera::Interpolate()
{
	if (!Super::Interpolate())
		return false;
	const AActor *watched = IsGone(seektarget) ? nullptr : seektarget;
	if (watched == nullptr)
		return true;
	// Replaces whatever angle the base set, even without PATHF_SetAngle; pitch follows the thing
	// only with its flag.
	Angle = R_VectorAngle(X, Y, watched->X, watched->Y);
	if ((PathFlags() & PATHF_SetPitch) != 0)
	{
		const double dx = double(watched->X) - X;
		const double dy = double(watched->Y) - Y;
		// Aims at the middle of the thing: a camera at height 100 over a thing at 0 that is 56
		// tall gets 100 - 28 = 72, a look downwards.
		const double dz = double(Z) - watched->Z - watched->height / 2;
		Pitch = PitchOfDirection(dx, dy, dz);
	}
	return true;
}

void AMovingCamera::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	arc.ArchiveObjectRef(Activator);
}
