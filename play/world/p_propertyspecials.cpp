// The sector and line property specials. Their arguments come from maps and
// scripts and may hold any 32-bit value: products and shifts are formed in
// 64 bits and wrapped to the 32 bits the fields hold, ids that no line can
// carry match none, and the glass debris keeps inside its class's states.
#include "play/world/p_propertyspecials.h"

#include <algorithm>
#include <cstdlib>

#include "actordefs/info.h"
#include "core/m_error.h"
#include "core/m_print.h"
#include "core/m_random.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "maps/p_level.h"
#include "maps/r_defs.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "play/world/p_pusher.h"
#include "play/world/p_specials.h"
#include "play/world/p_tagiterate.h"
#include "render/r_main.h"

namespace
{
// Truncation leaves the hundredths slightly short: 50 gives 32750 where an exact half is 32768,
// and 100 gives 65500, not a whole 65536.
constexpr int64_t FixedHundredth = 655;       // 65536 / 100, truncated
// The cut fraction adds up over a turn: 90 degrees gives 1073741760, which is 64 below an exact
// quarter circle.
constexpr int64_t AngleOfOneDegree = 11930464;  // 2^32 / 360, truncated
constexpr int64_t FullScale = int64_t(1) << 32;
// 2^32 / 3 is 1431655765 and fits a signed 32-bit field, while 2^32 / 2 is 2^31 and is one too
// large for it.
constexpr fixed_t SmallestDivisibleScale = 3;
// Flat speeds are in 32nds of a unit per tic, wall speeds in 64ths.
constexpr int FlatSpeedShift = 11;
constexpr int WallSpeedShift = 10;
constexpr int32_t MaxGravityHundredths = 99;
constexpr int32_t ForceFieldSpecial = 33;

FRandomStream GlassRandom("GlassBreak");

// A 64-bit result as the 32-bit field keeps it.
int32_t Wrap(int64_t value)
{
	// Going through the unsigned types drops the upper 32 bits, so the result is the value modulo
	// 2^32: 2^31 comes back as -2^31.
	return int32_t(uint32_t(uint64_t(value)));
}

// Multiplies by a power of two instead of shifting, because the argument may be negative. A flat
// argument of 32 gives 32 x 2048 = 65536, one unit per tic; a wall needs 64 for the same speed.
int32_t SpeedOf(int32_t arg, int shift)
{
	return Wrap(int64_t(arg) * (int64_t(1) << shift));
}

// The negation is done in 64 bits because INT32_MIN has no positive 32-bit counterpart; it wraps
// back to itself here.
int32_t Negated(int32_t value)
{
	return Wrap(-int64_t(value));
}

// The search starts from -1 and goes on from the last index found until a negative one comes back.
// The result tells whether at least one sector had the tag, which some specials return to their
// caller and others ignore.
template <typename Action>
bool ForEachTaggedSector(int32_t tag, Action action)
{
	bool any = false;
	for (int32_t index = P_NextSectorWithTag(tag, -1); index >= 0; index = P_NextSectorWithTag(tag, index))
	{
		action(Level.Sectors[size_t(index)]);
		any = true;
	}
	return any;
}

// Works like ForEachTaggedSector, but hands over the line's index too, since flat alignment takes
// the index and not the line.
template <typename Action>
bool ForEachLineWithId(int32_t id, Action action)
{
	bool any = false;
	for (int32_t index = P_NextLineWithId(id, -1); index >= 0; index = P_NextLineWithId(id, index))
	{
		action(index, Level.Lines[size_t(index)]);
		any = true;
	}
	return any;
}

bool IsSectorIndex(int32_t index)
{
	return index >= 0 && index < int32_t(Level.Sectors.Size());
}

bool IsSideIndex(int32_t index)
{
	return index >= 0 && index < int32_t(Level.Sides.Size());
}

// Turns an index outside the level's sides, such as the negative one of a line without a back,
// into null, so that callers need only test the pointer.
FSide *SideAt(int32_t index)
{
	return IsSideIndex(index) ? &Level.Sides[size_t(index)] : nullptr;
}

// A zero component leaves its scale as it is.
void SetScales(fixed_t &xScale, fixed_t &yScale, fixed_t x, fixed_t y)
{
	if (x != 0)
		xScale = P_ReciprocalScale(x);
	if (y != 0)
		yScale = P_ReciprocalScale(y);
}

enum EPlane
{
	PLANE_Floor,
	PLANE_Ceiling,
};

// The offsets are replaced, not added to, so repeating a call changes nothing further. The result
// is 1 even when no sector has the tag.
int32_t SetPanning(int32_t tag, EPlane plane, fixed_t x, fixed_t y)
{
	ForEachTaggedSector(tag, [&](FSector &sector) {
		(plane == PLANE_Floor ? sector.FloorXOffset : sector.CeilingXOffset) = x;
		(plane == PLANE_Floor ? sector.FloorYOffset : sector.CeilingYOffset) = y;
	});
	return 1;
}

// The arguments are plain 16.16 scales; SetScales turns them into the stored reciprocals, and an
// axis given as 0 keeps what it has.
int32_t SetScale(int32_t tag, EPlane plane, fixed_t x, fixed_t y)
{
	ForEachTaggedSector(tag, [&](FSector &sector) {
		if (plane == PLANE_Floor)
			SetScales(sector.FloorXScale, sector.FloorYScale, x, y);
		else
			SetScales(sector.CeilingXScale, sector.CeilingYScale, x, y);
	});
	return 1;
}

// Wind and current come only from scripts: a line of those specials made its
// pusher when the level was set up.
int32_t SetPushers(const FLine *line, int32_t tag, int32_t amount, int32_t byteAngle, int32_t useLine,
	EPushKind kind)
{
	// Both tests come before any pusher is touched, so a refused call leaves the level as it was.
	if (line != nullptr || useLine != 0)
		return 0;
	P_SetPushersOfTag(tag, amount, byteAngle, kind);
	return 1;
}

int32_t AlignFlats(int32_t id, int32_t side, EPlane plane, const char *specialName)
{
	// An id without lines is raised as an error and not reported as 0, so 0 is left to mean that
	// lines were found but none could be aligned.
	if (P_NextLineWithId(id, -1) < 0)
		I_RaiseError("%s: Lineid %d is undefined", specialName, id);
	bool aligned = false;
	ForEachLineWithId(id, [&](int32_t index, FLine &) {
		// The compound assignment calls R_AlignFlat for each line even after one has succeeded; a
		// short-circuiting "or" would leave the later lines unaligned.
		aligned |= R_AlignFlat(index, side != 0, plane == PLANE_Ceiling) != 0;
	});
	return aligned ? 1 : 0;
}

// ---- Wall scrolling ---------------------------------------------------------

// The side of the line the id's sign selects.
int32_t SelectedSide(const FLine &line, bool back)
{
	return back ? line.SideBack : line.SideFront;
}

// Whether the side is the selected side of a line with the id.
bool IsSelectedSideOfId(int32_t sideIndex, int32_t id, bool back)
{
	const FSide *side = SideAt(sideIndex);
	// The side's line index is checked before it is used, so a side that belongs to no valid line
	// matches no id.
	if (side == nullptr || side->LineIndex >= Level.Lines.Size())
		return false;
	const FLine &line = Level.Lines[side->LineIndex];
	// The id alone is not enough: a scroller on the front of a matching line must stay untouched
	// when the back sides are addressed, and the other way round.
	return line.Id == id && SelectedSide(line, back) == sideIndex;
}

bool Remembered(const std::vector<FAffecteeThinker> &found, int32_t affectee)
{
	return std::any_of(found.begin(), found.end(),
	                   [&](const FAffecteeThinker &entry) { return entry.Affectee == affectee; });
}

// Works in two passes. The first gives the new speed to scrollers already on a selected side and
// remembers those sides; the second creates a scroller for each selected side not remembered. With
// three matching lines of which one already scrolls, one scroller is changed and two are made.
void SetWallScrollers(int32_t id, bool back, fixed_t dx, fixed_t dy)
{
	// This is a reference to a list that the flat scrollers and the pushers use as well. It has to
	// be empty on entry and must not be held across a call to another of its users.
	std::vector<FAffecteeThinker> &found = P_RememberedAffectees();
	FThinkerWalker walker(&DScroller::StaticClass, STAT_SCROLLER);
	for (DThinker *thinker = walker.Next(); thinker != nullptr; thinker = walker.Next())
	{
		DScroller *scroller = static_cast<DScroller *>(thinker);
		if (scroller->kind != SCROLL_Side || !IsSelectedSideOfId(scroller->affectee, id, back))
			continue;
		scroller->dx = dx;
		scroller->dy = dy;
		found.push_back({scroller->affectee, scroller});
	}
	ForEachLineWithId(id, [&](int32_t, FLine &line) {
		const int32_t side = SelectedSide(line, back);
		if (IsSideIndex(side) && !Remembered(found, side))
			new DScroller(SCROLL_Side, dx, dy, ScrollNoControl, side, SCROLL_Steady);
	});
	// Entries left behind would make the next user of the list take those indices for sides or
	// sectors that already have a thinker.
	found.clear();
}

// The walk asks for the next thinker only after the current one was destroyed, so it relies on the
// walker coping with that removal.
void DestroyWallScrollers(int32_t id, bool back)
{
	FThinkerWalker walker(&DScroller::StaticClass, STAT_SCROLLER);
	for (DThinker *thinker = walker.Next(); thinker != nullptr; thinker = walker.Next())
	{
		DScroller *scroller = static_cast<DScroller *>(thinker);
		if (scroller->kind == SCROLL_Side && IsSelectedSideOfId(scroller->affectee, id, back))
			scroller->Destroy();
	}
}

// ---- Glass ------------------------------------------------------------------

struct FGlassSwitch
{
	// Whether a switch picture on the side was really replaced; without such a change on either
	// side there is no debris and no reward.
	bool Changed = false;
	// Filled in by P_FlipSwitchTexture through a pointer; it decides whether the quest reward is
	// given.
	bool Quest = false;
};

// A side that does not exist yields both flags false, the same as a side on which nothing changed
// and no quest was reported.
FGlassSwitch FlipGlassSide(int32_t sideIndex)
{
	FGlassSwitch result;
	if (FSide *side = SideAt(sideIndex))
		result.Changed = P_FlipSwitchTexture(side, false, 0, &result.Quest);
	return result;
}

// The state n entries after the Spawn state, when the class's own states
// reach that far; else the Spawn state itself.
FActorState *JunkState(AActor *junk, int n)
{
	FActorState *spawn = junk->FindState(NAME_Spawn);
	if (spawn == nullptr)
		return nullptr;
	const FActorClassInfo *info = junk->GetClass()->ActorInfo;
	if (info == nullptr || info->OwnedStates == nullptr)
		return spawn;
	const ptrdiff_t at = spawn - info->OwnedStates;
	// The last test keeps spawn + n inside the class's own table. With 5 states and Spawn at entry
	// 1, n may be 0 to 3; 4 would point past the end and falls back to Spawn.
	if (at < 0 || at >= info->NumOwnedStates || n >= info->NumOwnedStates - at)
		return spawn;
	return spawn + n;
}

// Each piece draws from GlassRandom in a fixed order: state, angle, speed, rise, extra tics.
// Adding, dropping or reordering a draw changes the result of all later draws from the stream.
void ThrowJunk(AActor *junk)
{
	// A class of no health still has one state to pick.
	const int health = std::max(junk->health, 1);
	// The health of the class serves as the number of states to choose from: a health of 3 picks
	// entry 0, 1 or 2 counted from Spawn.
	FActorState *state = JunkState(junk, GlassRandom.NextByte() % health);
	// When the state could not be entered the piece is left alone from here on. A missing Spawn
	// state only skips the change of state, and the piece is still thrown.
	if (state != nullptr && !P_EnterState(junk, state))
		return;
	// The byte becomes the top byte of the binary angle, giving 256 directions: 64 becomes
	// 0x40000000, a quarter turn.
	const angle_t angle = angle_t(uint32_t(GlassRandom.NextByte()) << 24);
	junk->Angle = angle;
	// The speed is 0 to 3 whole units per tic; multiplied with the 16.16 sines below it gives a
	// 16.16 momentum. At 0 the piece moves only vertically.
	const int speed = GlassRandom.NextByte() & 3;
	// The cosine is read as the sine a quarter turn further on, so the table has to extend a
	// quarter beyond the full circle.
	junk->MomX = speed * FineSineTable[(angle >> AngleToFineShift) + FineAngles / 4];
	junk->MomY = speed * FineSineTable[angle >> AngleToFineShift];
	junk->MomZ = (GlassRandom.NextByte() & 7) << FRACBITS;
	// The random extra tics keep pieces that entered the same state from changing frames in step.
	junk->statetics = Wrap(int64_t(junk->statetics) + GlassRandom.NextByte());
}

void SpawnGlassJunk(const FLine &line)
{
	const FObjectClass *junkClass = FObjectClass::FindClassNamed("GlassJunk");
	// Missing debris is no failure: the line is already open and its pictures changed when this is
	// reached.
	if (junkClass == nullptr)
	{
		C_DebugPrint("No class GlassJunk: the glass breaks without debris\n");
		return;
	}
	const FSide *front = SideAt(line.SideFront);
	if (front == nullptr || front->Sector == nullptr)
		return;
	// Half the line's extent is added to its start in 64 bits, so a line near the edge of the
	// coordinate range does not overflow.
	const int64_t midX = int64_t(line.StartVertex->X) + line.Dx / 2;
	const int64_t midY = int64_t(line.StartVertex->Y) + line.Dy / 2;
	// The spot lies a fifth of the way from the line's middle towards the front sector's sound
	// origin. With the middle at 100 and the origin at 200, the pieces start at 120.
	const fixed_t x = Wrap(midX + (front->Sector->SoundOriginX - midX) / 5);
	const fixed_t y = Wrap(midY + (front->Sector->SoundOriginY - midY) / 5);
	// The pieces all start at one spot; only the random values in ThrowJunk separate them. One
	// that could not be created is skipped and the rest still appear.
	for (int i = 0; i < GlassJunkCount; ++i)
	{
		AActor *junk = P_CreateActor(junkClass, x, y, FloorSpawnZ, true);
		if (junk == nullptr)
			continue;
		// The rise is added after creation because FloorSpawnZ stands for the floor and is no
		// height to calculate with; the piece's own Z is known only now.
		junk->Z = Wrap(int64_t(junk->Z) + GlassJunkRise);
		ThrowJunk(junk);
	}
}

// A script may break the glass with no activator; then the first player in the game who has a body
// gets the reward, and null comes back when there is none.
AActor *QuestReceiver(AActor *activator)
{
	if (activator != nullptr)
		return activator;
	for (int i = 0; i < MAXPLAYERS; ++i)
	{
		if (G_PlayerInGame[i] && G_Players[i].body != nullptr)
			return G_Players[i].body;
	}
	return nullptr;
}

// A class name that is not defined is passed over silently, so one missing item does not hold back
// the others.
void GiveNamedItem(AActor *receiver, const char *className)
{
	if (const FObjectClass *type = FObjectClass::FindClassNamed(className))
		P_GiveNewItem(receiver, type);
}

void RewardQuest(AActor *activator)
{
	AActor *receiver = QuestReceiver(activator);
	if (receiver == nullptr)
		return;
	char questItem[16];
	// With number 29 this makes "QuestItem29". The 16 bytes leave room for six digits after the
	// nine letters and the terminator.
	snprintf(questItem, sizeof(questItem), "QuestItem%d", GlassQuestItemNumber);
	GiveNamedItem(receiver, questItem);
	GiveNamedItem(receiver, "UpgradeAccuracy");
	GiveNamedItem(receiver, "UpgradeStamina");
}
}  // namespace

// ---- The argument forms -------------------------------------------------------

fixed_t P_FixedFromParts(int32_t integer, int32_t hundredths)
{
	// The parts are added with their own signs: 1 and 50 give 98286, about 1.5, but -1 and 50 give
	// -32786, about -0.5. For -1.5 both must be negative.
	return Wrap(int64_t(integer) * FRACUNIT + int64_t(hundredths) * FixedHundredth);
}

angle_t P_AngleFromDegrees(int32_t degrees)
{
	// Negative degrees wrap round the circle: -90 becomes 3221225536, about 270 degrees.
	return angle_t(uint64_t(int64_t(degrees) * AngleOfOneDegree));
}

fixed_t P_ReciprocalScale(fixed_t value)
{
	if (value > -SmallestDivisibleScale && value < SmallestDivisibleScale)
		return value < 0 ? INT32_MIN : INT32_MAX;
	// A larger scale is stored as a smaller number: 65536 (1.0) stays 65536, and 131072 (2.0)
	// becomes 32768.
	return fixed_t(FullScale / value);
}

// Unlike the wall version, this makes new scrollers only when no tagged sector had one of the
// kind. If one of three sectors already scrolls, that one takes the new speed and the other two
// get nothing.
void P_SetFlatScrollersOfTag(int32_t tag, EScrollKind kind, fixed_t dx, fixed_t dy)
{
	std::vector<FAffecteeThinker> &found = P_RememberedAffectees();
	FThinkerWalker walker(&DScroller::StaticClass, STAT_SCROLLER);
	for (DThinker *thinker = walker.Next(); thinker != nullptr; thinker = walker.Next())
	{
		DScroller *scroller = static_cast<DScroller *>(thinker);
		// The index is checked before the sector is read, so a scroller with an affectee outside
		// the level is passed over.
		if (scroller->kind != kind || !IsSectorIndex(scroller->affectee) ||
		    Level.Sectors[size_t(scroller->affectee)].Tag != tag)
			continue;
		scroller->dx = dx;
		scroller->dy = dy;
		found.push_back({scroller->affectee, scroller});
	}
	// The list serves only to tell whether something was found, and that has to be read before the
	// list is emptied for its next user.
	const bool none = found.empty();
	found.clear();
	// A speed of (0, 0) with no scroller present has nothing to stop, so no idle scrollers are
	// created.
	if (!none || (dx == 0 && dy == 0))
		return;
	for (int32_t index = P_NextSectorWithTag(tag, -1); index >= 0; index = P_NextSectorWithTag(tag, index))
		new DScroller(kind, dx, dy, ScrollNoControl, index, SCROLL_Steady);
}

// ---- Sector properties ----------------------------------------------------------

int32_t LS_SectorSetRotation(FLine *, AActor *, bool, int32_t tag, int32_t arg1, int32_t arg2, int32_t, int32_t)
{
	const angle_t floor = P_AngleFromDegrees(arg1), ceiling = P_AngleFromDegrees(arg2);
	ForEachTaggedSector(tag, [&](FSector &sector) {
		sector.FloorAngle = floor;
		sector.CeilingAngle = ceiling;
	});
	return 1;
}

int32_t LS_SectorSetCeilingPanning(FLine *, AActor *, bool,
	int32_t tag, int32_t arg1, int32_t arg2, int32_t arg3, int32_t arg4)
{
	// The first pair of arguments is the x offset as whole units and hundredths, the second pair
	// the y offset.
	return SetPanning(tag, PLANE_Ceiling, P_FixedFromParts(arg1, arg2), P_FixedFromParts(arg3, arg4));
}

int32_t LS_SectorSetFloorPanning(FLine *, AActor *, bool,
	int32_t tag, int32_t arg1, int32_t arg2, int32_t arg3, int32_t arg4)
{
	return SetPanning(tag, PLANE_Floor, P_FixedFromParts(arg1, arg2), P_FixedFromParts(arg3, arg4));
}

int32_t LS_SectorSetCeilingScale(FLine *, AActor *, bool,
	int32_t tag, int32_t arg1, int32_t arg2, int32_t arg3, int32_t arg4)
{
	// An axis whose two parts are both 0 keeps its scale; 2 and 0 make 131072, which is stored as
	// 32768.
	return SetScale(tag, PLANE_Ceiling, P_FixedFromParts(arg1, arg2), P_FixedFromParts(arg3, arg4));
}

int32_t LS_SectorSetFloorScale(FLine *, AActor *, bool,
	int32_t tag, int32_t arg1, int32_t arg2, int32_t arg3, int32_t arg4)
{
	return SetScale(tag, PLANE_Floor, P_FixedFromParts(arg1, arg2), P_FixedFromParts(arg3, arg4));
}

int32_t LS_SectorSetCeilingScale2(FLine *, AActor *, bool, int32_t tag, int32_t arg1, int32_t arg2, int32_t, int32_t)
{
	// Here the arguments are already 16.16 values, so 65536 is the normal scale and no hundredths
	// are involved.
	return SetScale(tag, PLANE_Ceiling, arg1, arg2);
}

int32_t LS_SectorSetFloorScale2(FLine *, AActor *, bool, int32_t tag, int32_t arg1, int32_t arg2, int32_t, int32_t)
{
	return SetScale(tag, PLANE_Floor, arg1, arg2);
}

int32_t LS_SectorSetGravity(FLine *, AActor *, bool, int32_t tag, int32_t arg1, int32_t arg2, int32_t, int32_t)
{
	// Only the upper end of the hundredths is limited: 1 and 50 give 1.5, 0 and 150 give 0.99, and
	// a negative second argument is subtracted.
	const float gravity = float(arg1) + float(std::min(arg2, MaxGravityHundredths)) * 0.01f;
	ForEachTaggedSector(tag, [&](FSector &sector) { sector.GravityFactor = gravity; });
	return 1;
}

int32_t LS_SectorSetDamage(FLine *, AActor *, bool, int32_t tag, int32_t arg1, int32_t arg2, int32_t, int32_t)
{
	ForEachTaggedSector(tag, [&](FSector &sector) {
		// Both fields keep only the low 16 bits of their argument: 70000 is stored as 4464.
		sector.DamageAmount = int16_t(arg1);
		sector.DamageCode = int16_t(arg2);
	});
	return 1;
}

int32_t LS_SectorSetColor(FLine *, AActor *, bool,
	int32_t tag, int32_t arg1, int32_t arg2, int32_t arg3, int32_t arg4)
{
	ForEachTaggedSector(tag, [&](FSector &sector) { sector.SetColor(arg1, arg2, arg3, arg4); });
	return 1;
}

int32_t LS_SectorSetFade(FLine *, AActor *, bool, int32_t tag, int32_t arg1, int32_t arg2, int32_t arg3, int32_t)
{
	ForEachTaggedSector(tag, [&](FSector &sector) { sector.SetFade(arg1, arg2, arg3); });
	return 1;
}

int32_t LS_SectorChangeSound(FLine *, AActor *, bool, int32_t tag, int32_t arg1, int32_t, int32_t, int32_t)
{
	// Tag 0 is refused so that a call without a tag does not change every untagged sector. Unlike
	// its neighbours, this special also reports 0 when no sector matched.
	if (tag == 0)
		return 0;
	return ForEachTaggedSector(tag, [&](FSector &sector) { sector.SoundSequence = int16_t(arg1); }) ? 1 : 0;
}

int32_t LS_SectorSetFriction(FLine *, AActor *, bool, int32_t tag, int32_t arg1, int32_t, int32_t, int32_t)
{
	// The altering flag makes the sectors' friction bit follow the amount: it is cleared at 100,
	// the normal floor, and set for other amounts.
	P_SetSectorFriction(tag, arg1, FRICTION_AlterFlag);
	return 1;
}

int32_t LS_SectorSetWind(FLine *line, AActor *, bool, int32_t tag, int32_t amount, int32_t byteAngle,
	int32_t useLine, int32_t)
{
	return SetPushers(line, tag, amount, byteAngle, useLine, PUSH_Wind);
}

int32_t LS_SectorSetCurrent(FLine *line, AActor *, bool, int32_t tag, int32_t amount, int32_t byteAngle,
	int32_t useLine, int32_t)
{
	return SetPushers(line, tag, amount, byteAngle, useLine, PUSH_Current);
}

// Mode 0 scrolls the flat, 1 carries the things, 2 does both.
int32_t LS_ScrollFloor(FLine *, AActor *, bool, int32_t tag, int32_t arg1, int32_t arg2, int32_t arg3, int32_t)
{
	const fixed_t x = SpeedOf(arg1, FlatSpeedShift), y = SpeedOf(arg2, FlatSpeedShift);
	// Modes above 2 behave like 1 and only carry; a negative mode does neither, so it stops both
	// kinds.
	const bool scrollsFlat = arg3 == 0 || arg3 == 2;
	const bool carries = arg3 >= 1;
	// Both kinds are set on each call, with 0 for the one not wanted, so changing from mode 2 to 0
	// also stops the carrying. Only the picture's x speed is negated; things are carried by x as
	// given.
	P_SetFlatScrollersOfTag(tag, SCROLL_Floor, scrollsFlat ? Negated(x) : 0, scrollsFlat ? y : 0);
	P_SetFlatScrollersOfTag(tag, SCROLL_Carry, carries ? x : 0, carries ? y : 0);
	return 1;
}

int32_t LS_ScrollCeiling(FLine *, AActor *, bool, int32_t tag, int32_t arg1, int32_t arg2, int32_t, int32_t)
{
	P_SetFlatScrollersOfTag(tag, SCROLL_Ceiling, Negated(SpeedOf(arg1, FlatSpeedShift)),
	                        SpeedOf(arg2, FlatSpeedShift));
	return 1;
}

// ---- Lines and sides ----------------------------------------------------------

// A negative id selects the back sides of the lines of its absolute value.
int32_t LS_ScrollTextureBoth(FLine *, AActor *, bool, int32_t id, int32_t left, int32_t right, int32_t down,
	int32_t up)
{
	if (id == 0)
		return 0;
	const bool back = id < 0;
	// The absolute value is taken in 64 bits so that INT32_MIN becomes 2147483648, which the range
	// check below then turns away.
	const int64_t lineId = std::llabs(int64_t(id));
	if (lineId > INT16_MAX)
		return 1;  // no line carries such an id
	// Opposite directions cancel out: left 64 and right 0 give 65536, one unit per tic, while left
	// 10 and right 10 give 0.
	const fixed_t dx = Wrap((int64_t(left) - right) * (int64_t(1) << WallSpeedShift));
	const fixed_t dy = Wrap((int64_t(up) - down) * (int64_t(1) << WallSpeedShift));
	// Stopping a wall removes its scrollers, whereas a stopped flat keeps them with speed 0.
	if (dx == 0 && dy == 0)
		DestroyWallScrollers(int32_t(lineId), back);
	else
		SetWallScrollers(int32_t(lineId), back, dx, dy);
	return 1;
}

int32_t LS_TranslucentLine(FLine *, AActor *, bool, int32_t id, int32_t amount, int32_t additive, int32_t,
	int32_t)
{
	ForEachLineWithId(id, [&](int32_t, FLine &line) {
		// Only the low 8 bits are kept, so 256 becomes 0. The value is set before the type is
		// checked, so an unknown type still changes it and leaves just the sides' flags alone.
		line.Alpha = uint8_t(amount);
		if (additive != 0 && additive != 1)
		{
			C_Print("Unknown translucency type used with TranslucentLine\n");
			return;
		}
		for (FSide *side : {SideAt(line.SideFront), SideAt(line.SideBack)})
		{
			if (side == nullptr)
				continue;
			if (additive == 1)
				side->Flags |= WALLF_AddTrans;
			else
				side->Flags &= uint8_t(~WALLF_AddTrans);
		}
	});
	return 1;
}

int32_t LS_LineAlignCeiling(FLine *, AActor *, bool, int32_t id, int32_t side, int32_t, int32_t, int32_t)
{
	// The name is used only in the error raised when no line has the id.
	return AlignFlats(id, side, PLANE_Ceiling, "Sector_AlignCeiling");
}

int32_t LS_LineAlignFloor(FLine *, AActor *, bool, int32_t id, int32_t side, int32_t, int32_t, int32_t)
{
	return AlignFlats(id, side, PLANE_Floor, "Sector_AlignFloor");
}

int32_t LS_ClearForceField(FLine *, AActor *, bool, int32_t tag, int32_t, int32_t, int32_t, int32_t)
{
	// The result is 1 as soon as a sector has the tag, even if none of its lines held a force
	// field.
	return ForEachTaggedSector(tag, [](FSector &sector) {
		for (uint16_t i = 0; i < sector.LineCount; ++i)
		{
			FLine *line = sector.Lines[i];
			if (line->SideBack < 0 || line->Special != ForceFieldSpecial)
				continue;
			// With the special gone, a line shared by two tagged sectors is passed over when the
			// second one is visited.
			line->Special = 0;
			line->Flags &= ~(LF_Blocking | LF_BlockEverything);
			for (FSide *side : {SideAt(line->SideFront), SideAt(line->SideBack)})
			{
				if (side != nullptr)
					side->MidTexture = 0;
			}
		}
	}) ? 1 : 0;
}

// The line stops blocking and its switch pictures break; the special is
// spent here, so the result is 0 whatever happened.
int32_t LS_GlassBreak(FLine *line, AActor *activator, bool, int32_t noDebris, int32_t, int32_t, int32_t, int32_t)
{
	if (line == nullptr)
		return 0;
	// The line opens before the pictures are looked at, so it stops blocking even when neither
	// side has a switch picture.
	line->Flags &= ~(LF_Blocking | LF_BlockEverything);
	const FGlassSwitch front = FlipGlassSide(line->SideFront);
	line->Special = 0;
	// On a line without a back side this copy stands in for it, with Changed off so that it cannot
	// count as a second change. When there is a back side, the copy is replaced as a whole.
	FGlassSwitch back = front;
	back.Changed = false;
	if (SideAt(line->SideBack) != nullptr)
		back = FlipGlassSide(line->SideBack);
	if (!front.Changed && !back.Changed)
		return 0;
	if (noDebris == 0)
		SpawnGlassJunk(*line);
	// The two sides are joined by "or", so a pane marked on both of them gives the reward once.
	if (front.Quest || back.Quest)
		RewardQuest(activator);
	return 0;
}
