// Pushers and sector friction. Strengths come from maps and scripts, so
// every product is taken in 64 bits or wrapped through unsigned 32-bit
// arithmetic (the device's result) and a point pusher's reach saturates
// instead of wrapping into a small or negative box.
#include "play/world/p_pusher.h"

#include <algorithm>

#include "core/farchive.h"
#include "core/m_error.h"
#include "core/m_fixed.h"
#include "game/g_gamevars.h"
#include "maps/p_level.h"
#include "maps/r_defs.h"
#include "play/actors/actor.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_player.h"
#include "play/actors/p_sight.h"
#include "play/actors/p_trymove.h"
#include "play/world/a_pointpusher.h"
#include "play/world/p_scroll.h"
#include "play/world/p_tagiterate.h"
#include "render/r_tables.h"

DEFINE_OBJECT_CLASS(DPusher, source)

namespace
{
// Strengths are whole map units; a push is one shifted into 16.16 and
// halved again by the fall-off's step.
constexpr int PushShift = 9;
// Each unit of strength reaches two map units: 10 gives 10 x 2^17 = 1310720, which is 20 units in
// 16.16. Shifting a distance back by the same amount gives the strength lost there.
constexpr int PointReachShift = 17;
constexpr int PointSpeedShift = 8;
// A byte angle's step in the fine table.
constexpr int ByteAngleToFine = FineAngles / 256;

// The friction of amount 0 and the two formulas' terms.
constexpr int64_t FrictionScale = 7864;
constexpr int64_t FrictionDivisor = 128;
constexpr fixed_t LowestFriction = 0xD001;
constexpr fixed_t HighestFriction = 0x10000;
// The formula reaches the same pair at amount 200, friction 65536 with move factor 602, so capping
// higher amounts causes no jump.
constexpr int32_t HighestFrictionMoveFactor = 602;
constexpr int32_t LeastMoveFactor = 32;
// The move factor's two straight lines through the friction above
// LowestFriction: falling from the normal floor up (slippery floors move
// slowly), rising below it (sludge).
constexpr int64_t SlipperyTop = 12433, SlipperyShift = 10, SlipperyDivisor = 4352, SlipperyBase = 568;
constexpr int64_t SludgeScale = 10, SludgeOffset = 28670, SludgeDivisor = 128;

FSeenThings PushSeen;

// The index may be up to a full circle, so the table has to go on for another quarter turn.
fixed_t FineCosineAt(uint32_t fine)
{
	return FineSineTable[fine + FineAngles / 4];
}

fixed_t FineSineAt(uint32_t fine)
{
	return FineSineTable[fine];
}

// (trig x magnitude) >> 16 with the product wrapped to 32 bits.
int32_t ScaledTrig(fixed_t trig, int32_t magnitude)
{
	// The unsigned product may overflow without harm; going back to signed before the shift keeps
	// the sign of the direction.
	return int32_t(uint32_t(trig) * uint32_t(magnitude)) >> FRACBITS;
}

fixed_t Wrap(int64_t value)
{
	return fixed_t(uint32_t(uint64_t(value)));
}

fixed_t Saturate(int64_t value)
{
	return fixed_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// A height transfer whose heights count as a water surface here.
const FSector *WaterSector(const FSector &sector)
{
	// A height sector with the ignore flag counts as none, and the callers then go by the thing's
	// own floor.
	if (sector.HeightSector == nullptr || (sector.HeightSector->MoreFlags & SECF_IgnoreHeightSec) != 0)
		return nullptr;
	return sector.HeightSector;
}

bool Pushable(const AActor *thing)
{
	return (thing->flagword2 & AActor::MF2_WINDTHRUST) != 0 && (thing->flagword1 & AActor::MF_NOCLIP) == 0;
}

// The share of the full wind a thing at or below the water surface gets: a
// player by its eyes, anything else by its top, which stands for them.
int WindShareBelowSurface(const AActor *thing, fixed_t water)
{
	if (thing->playerrecord != nullptr)
		return thing->playerrecord->eyeZ < water ? 0 : 1;
	// The sum is taken in 64 bits so that a tall thing near the top of the height range does not
	// wrap to below the surface.
	return int64_t(thing->Z) + thing->height < water ? 0 : 1;
}

// 2 for the full wind, 1 for half, 0 for none.
int WindShare(const AActor *thing, const FSector &sector)
{
	const FSector *water = WaterSector(sector);
	// Without water the ground decides: a thing above its floor gets the full wind, one standing
	// on it half.
	if (water == nullptr)
		return thing->FloorZ < thing->Z ? 2 : 1;
	// The height is taken at the thing's own position, because the surface may be sloped. A thing
	// exactly at the surface counts as in the water.
	const fixed_t surface = water->FloorPlane.HeightAt(thing->X, thing->Y);
	if (thing->Z > surface)
		return 2;
	return WindShareBelowSurface(thing, surface);
}

bool CurrentReaches(const AActor *thing, const FSector &sector)
{
	const FSector *water = WaterSector(sector);
	// Without water the sector's own floor acts as the surface, so the current then moves only
	// things that are not above the floor.
	const FSector &surfaceSector = water != nullptr ? *water : sector;
	return thing->Z <= surfaceSector.FloorPlane.HeightAt(thing->X, thing->Y);
}

void AddPush(AActor *thing, int32_t pushX, int32_t pushY)
{
	// The shift is done unsigned because the push may be negative, and the inner Wrap restores the
	// sign: 10 adds 5120 to the momentum and -10 takes 5120 away.
	thing->MomX = Wrap(int64_t(thing->MomX) + Wrap(int64_t(uint32_t(pushX) << PushShift)));
	thing->MomY = Wrap(int64_t(thing->MomY) + Wrap(int64_t(uint32_t(pushY) << PushShift)));
}

bool IsSectorIndex(int32_t index)
{
	return index >= 0 && index < Level.Sectors.Size();
}

template <typename Action>
void ForEachSectorOfTag(int32_t tag, Action action)
{
	for (int32_t index = P_NextSectorWithTag(tag, -1); index >= 0; index = P_NextSectorWithTag(tag, index))
		action(index);
}
}  // namespace

// The sector index is stored unchecked although Tick reads the sector with it, so the caller must
// pass a valid one.
DPusher::DPusher(EPushKind pushKind, const FLine *line, int32_t strength, int32_t byteAngle, AActor *marker,
                 int32_t affected)
    : DThinker(STAT_PUSHER), kind(pushKind), source(marker), affectee(affected)
{
	if (line != nullptr)
	{
		// The line's extent is cut to whole map units, so its length becomes the strength.
		xmag = line->Dx >> FRACBITS;
		ymag = line->Dy >> FRACBITS;
		magnitude = P_RoughDistance(xmag, ymag);
	}
	else
	{
		SetStrength(strength, byteAngle);
	}
	// Without a marker the radius and position stay 0; wind and current do not use them.
	if (source == nullptr)
		return;
	// From strength 16384 up the product no longer fits 32 bits, and the reach stays at the
	// largest value.
	radius = Saturate(int64_t(magnitude) << PointReachShift);
	// The position is copied once. If the marker moves later, the push still comes from the old
	// spot, while the sight check uses the marker itself.
	x = source->X;
	y = source->Y;
}

// Angle 64 is a quarter turn, and 320 means the same because only the low 8 bits count. The radius
// is not updated, so this alone does not change a point pusher's reach.
void DPusher::SetStrength(int32_t strength, int32_t byteAngle)
{
	const uint32_t fine = uint32_t(byteAngle & 0xFF) * ByteAngleToFine;
	xmag = ScaledTrig(FineCosineAt(fine), strength);
	ymag = ScaledTrig(FineSineAt(fine), strength);
	magnitude = strength;
}

void DPusher::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	// The kind is stored as one byte and goes through a local copy, so that a loaded value can be
	// checked below. The order of the calls is the savegame's layout.
	uint8_t kindByte = uint8_t(kind);
	arc.SerializeByte(kindByte);
	arc.ArchiveObjectRef(source);
	arc.SerializeInt32(xmag).SerializeInt32(ymag).SerializeInt32(magnitude).SerializeInt32(radius);
	arc.SerializeInt32(x).SerializeInt32(y).SerializeInt32(affectee);
	if (!arc.IsLoading())
		return;
	kind = kindByte;
	if (kind != PUSH_Point && kind != PUSH_Wind && kind != PUSH_Current)
		I_RaiseError("Savegame: DPusher of kind %d\n", int(kindByte));
	// This has to be caught on loading, because Tick uses the index without a check.
	if (!IsSectorIndex(affectee))
		I_RaiseError("Savegame: DPusher of sector %d, the level has %d\n", int(affectee), int(Level.Sectors.Size()));
	if (kind == PUSH_Point && source == nullptr)
		I_RaiseError("Savegame: DPusher of a point without a source\n");
}

void DPusher::Tick()
{
	// The flag is read anew each tic, so clearing it rests the pusher without removing it, and
	// setting it again wakes it.
	if (!var_pushers || (Level.Sectors[size_t(affectee)].Special & PUSH_MASK) == 0)
		return;
	if (kind == PUSH_Point)
	{
		PushAroundPoint();
		return;
	}
	PushSectorThings();
}

void DPusher::PushSectorThings()
{
	const FSector &sector = Level.Sectors[size_t(affectee)];
	// Pushing changes only momentum and moves nothing yet, so the chain stays intact during the
	// walk.
	for (FSecnode *node = sector.TouchingThings; node != nullptr; node = node->sectorNext)
	{
		AActor *thing = node->thing;
		if (thing == nullptr || !Pushable(thing))
			continue;
		if (kind == PUSH_Current)
		{
			if (CurrentReaches(thing, sector))
				AddPush(thing, xmag, ymag);
			continue;
		}
		const int share = WindShare(thing, sector);
		if (share == 2)
			AddPush(thing, xmag, ymag);
		else if (share == 1)
			AddPush(thing, xmag >> 1, ymag >> 1);
	}
}

void DPusher::PushAroundPoint()
{
	// The marker went away: nothing is left to push from.
	if (source == nullptr)
		return;
	fixed_t box[4];
	box[BOXTOP] = Saturate(int64_t(y) + radius);
	box[BOXBOTTOM] = Saturate(int64_t(y) - radius);
	box[BOXLEFT] = Saturate(int64_t(x) - radius);
	box[BOXRIGHT] = Saturate(int64_t(x) + radius);
	// Cells of the box can hold the same thing more than once; the record of things seen keeps it
	// from being pushed twice in one tic.
	FSeenWalk seen(PushSeen);
	P_ForEachCellOfBox(box, [&](int64_t column, int64_t row) {
		return P_ForEachThingInBlock(
			column, row,
			[&](AActor *thing) {
				PushOne(thing);
				return true;
			},
			PushSeen);
	});
}

void DPusher::PushOne(AActor *thing)
{
	if (!Pushable(thing))
		return;
	const fixed_t distance = P_RoughDistance(Wrap(int64_t(thing->X) - x), Wrap(int64_t(thing->Y) - y));
	// At strength 10 and a distance of 8 units the loss is 4, leaving 6 x 256 = 1536; at 20 units
	// nothing is left. The product replaces a shift because the difference may be negative.
	const int64_t speed = (int64_t(magnitude) - (distance >> PointReachShift)) * (int64_t(1) << PointSpeedShift);
	// The speed is tested first, so things out of reach do not cost a sight check.
	if (speed <= 0 || source == nullptr || !P_HasLineOfSight(thing, source, SIGHT_SkipVisibility))
		return;
	// The angle runs from the thing to the point, which pulls; the half turn added for an
	// APointPusher makes it push away.
	angle_t angle = R_VectorAngle(thing->X, thing->Y, x, y);
	if (source->FetchClass()->IsDescendantOf(&APointPusher::StaticClass))
		angle += ANGLE_180;
	const uint32_t fine = angle >> AngleToFineShift;
	thing->MomX = Wrap(int64_t(thing->MomX) + ((speed * FineCosineAt(fine)) >> FRACBITS));
	thing->MomY = Wrap(int64_t(thing->MomY) + ((speed * FineSineAt(fine)) >> FRACBITS));
}

// Pushers already on tagged sectors take the new values and are remembered; the remaining tagged
// sectors then get a new one. The sectors' push flag is not set here, so without it the pushers
// stay idle.
void P_SetPushersOfTag(int32_t tag, int32_t strength, int32_t byteAngle, EPushKind kind)
{
	std::vector<FAffecteeThinker> &found = P_RememberedAffectees();
	FThinkerWalker walker(&DPusher::StaticClass, MAX_STATNUM + 1);
	for (DThinker *thinker = walker.Next(); thinker != nullptr; thinker = walker.Next())
	{
		DPusher *pusher = static_cast<DPusher *>(thinker);
		if (pusher->kind != kind || !IsSectorIndex(pusher->affectee) ||
		    Level.Sectors[size_t(pusher->affectee)].Tag != tag)
			continue;
		pusher->SetStrength(strength, byteAngle);
		found.push_back({pusher->affectee, pusher});
	}
	ForEachSectorOfTag(tag, [&](int32_t index) {
		const bool has = std::any_of(found.begin(), found.end(),
		                             [&](const FAffecteeThinker &entry) { return entry.Affectee == index; });
		if (!has)
			new DPusher(kind, nullptr, strength, byteAngle, nullptr, index);
	});
	// The list is shared with the scroller functions, which expect to find it empty.
	found.clear();
}

FSectorFriction P_FrictionOfAmount(int64_t amount)
{
	// Amount 100 gives 786400 / 128 = 6143, plus 53249 makes 59392. The 64-bit amount keeps the
	// product of any 32-bit argument from overflowing.
	const int64_t friction = FrictionScale * amount / FrictionDivisor + LowestFriction;
	if (friction > HighestFriction)
		return {HighestFriction, HighestFrictionMoveFactor};
	// Reached from amount -867 downwards.
	if (friction < 0)
		return {0, LeastMoveFactor};
	const int64_t above = friction - LowestFriction;
	// For amount 100 the upper line gives (12433 - 6143) x 1024 / 4352 + 568 = 2048. For amount 50
	// the lower one gives (30710 - 28670) / 128 = 15, which is then raised to 32.
	const int64_t moveFactor = friction >= DefaultFriction
	                               ? ((SlipperyTop - above) << SlipperyShift) / SlipperyDivisor + SlipperyBase
	                               : (SludgeScale * above - SludgeOffset) / SludgeDivisor;
	return {fixed_t(friction), int32_t(std::max<int64_t>(moveFactor, LeastMoveFactor))};
}

void P_SetSectorFriction(int32_t tag, int32_t amount, EFrictionFlag flag)
{
	const FSectorFriction result = P_FrictionOfAmount(amount);
	ForEachSectorOfTag(tag, [&](int32_t index) {
		FSector &sector = Level.Sectors[size_t(index)];
		sector.Friction = result.Friction;
		sector.MoveFactor = result.MoveFactor;
		// With FRICTION_KeepFlag only the two numbers change and the sector's special bits stay as
		// they were.
		if (flag != FRICTION_AlterFlag)
			return;
		// The resulting friction is compared, not the amount, so the flag always agrees with the
		// number just stored.
		if (result.Friction == DefaultFriction)
			sector.Special &= uint16_t(~FRICTION_MASK);
		else
			sector.Special |= FRICTION_MASK;
	});
}
