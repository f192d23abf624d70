// The thinkers and sector settings a level starts with: one pass over the
// sectors (lights, delayed doors, friction, floor scrolling, secrets, the
// sky field), then four over the lines (texture and flat scrollers,
// friction, pushers, light and property transfers), then the open scripts.
// Classic maps reach this through their translation table only, so nothing
// here reads a classic number.
#include "play/world/p_specials.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "console/c_cvars.h"
#include "game/g_level.h"
#include "maps/p_level.h"
#include "maps/r_defs.h"
#include "play/actors/actor.h"
#include "play/world/a_pointpusher.h"
#include "play/world/p_doors.h"
#include "play/world/p_lighting.h"
#include "play/world/p_lighttransfer.h"
#include "play/world/p_pusher.h"
#include "play/world/p_scroll.h"
#include "play/world/p_tagiterate.h"
#include "scripting/p_script.h"

// Read in ApplyHeightTransfer while the level is being set up, so a change of the setting reaches
// the sectors' flags only when these specials are created again.
EXTERN_CVAR(Bool, forcewater)

namespace
{
constexpr int OpenScriptType = 1;

// Sector types.
constexpr int SectorPhasedLight = 1;
constexpr int SectorPhasedSequence = 2;
constexpr int SectorScrollFirst = 201, SectorScrollLast = 224;
constexpr int SectorCarryWestFirst = 225, SectorCarryWestLast = 229;
// The low byte is the type; the bits above it carry flags such as the secret one, and have to
// survive when a type is removed.
constexpr uint16_t SectorTypeMask = 0x00FF;

// A phased light on its own: its level, and its phase from the light.
constexpr int32_t PhasedLightLevel = 48;
constexpr int32_t PhasedPhaseMask = 63;
constexpr int32_t StrobeBrightTics = 5, StrobeFastDimTics = 15, StrobeSlowDimTics = 35;
// The low-friction floor.
constexpr fixed_t IceFriction = 0xF900;
constexpr int32_t IceMoveFactor = 617;
// The sky field that takes the sky from a line (or the level's own sky).
constexpr int32_t SkyFromLevel = 0x10000;
constexpr fixed_t HalfUnit = FRACUNIT / 2;

// What is left of a sector's special after its type was acted on.
enum ETypeAfter
{
	TYPE_Kept,       // the type stays (its damage, its currents)
	TYPE_Cleared,    // only the bits above the type stay
	// CreateSectorSpecials writes nothing more here: DPhased clears the type in its constructors,
	// and SetIce puts the friction flag in its place.
	TYPE_ByStarter,  // the starter decides
};

void StartPhasedLight(FSector &sector, int32_t)
{
	// The brighter the sector, the earlier its phase: light 255 gives phase 0 and light 200 gives
	// 55. Darker sectors wrap through the mask, so light 100 gives 155 & 63 = 27.
	new DPhased(&sector, PhasedLightLevel, (255 - sector.LightLevel) & PhasedPhaseMask);
}
// This constructor follows the chain through the neighbours and clears the type of each sector it
// takes in. When the sector pass reaches those later, they match no rule and don't start a second
// chain.
void StartPhasedSequence(FSector &sector, int32_t) { new DPhased(&sector); }
void StartLightFlash(FSector &sector, int32_t) { new DLightFlash(&sector); }
// The dim time and the sync are template arguments so that each variant is a plain function whose
// address fits the rule table.
template <int32_t DimTics, EStrobeSync Sync>
void StartStrobe(FSector &sector, int32_t)
{
	new DStrobe(&sector, StrobeBrightTics, DimTics, Sync);
}
void StartGlow(FSector &sector, int32_t) { new DGlow(&sector); }
void StartFireFlicker(FSector &sector, int32_t) { new DFireFlicker(&sector); }
void StartAutoClose(FSector &sector, int32_t) { P_StartDoorAutoClose(&sector); }
void StartDelayedRaise(FSector &sector, int32_t) { P_StartDoorDelayedRaise(&sector); }
void SetIce(FSector &sector, int32_t)
{
	sector.Friction = IceFriction;
	sector.MoveFactor = IceMoveFactor;
	// The type gives way to the friction flag, while the bits above the type, the secret flag
	// among them, stay as they were.
	sector.Special = uint16_t((sector.Special & ~SectorTypeMask) | FRICTION_MASK);
}
void StartWestScroll(FSector &, int32_t index)
{
	new DScroller(SCROLL_Floor, -4 * FRACUNIT, 0, ScrollNoControl, index, SCROLL_Steady);
}
// Low bits of 0 mean no line was named; ApplyStaticSettings puts a line's index plus 1 there.
void SetSkyField(FSector &sector, int32_t) { sector.Sky = SkyFromLevel; }

struct FSectorTypeRule
{
	int Type;
	// The index is there for starters that make a DScroller, which names its sector by index; the
	// others work on the reference alone.
	void (*Start)(FSector &sector, int32_t index);
	ETypeAfter After;
};

// The search takes the first entry with the sector's type, so a type listed twice would run its
// first rule only. A type with no entry leaves the special untouched.
const FSectorTypeRule SectorTypeRules[] = {
	{SectorPhasedLight, StartPhasedLight, TYPE_ByStarter},
	{SectorPhasedSequence, StartPhasedSequence, TYPE_ByStarter},
	{65, StartLightFlash, TYPE_Cleared},
	{66, StartStrobe<StrobeFastDimTics, STROBE_Random>, TYPE_Cleared},
	{67, StartStrobe<StrobeSlowDimTics, STROBE_Random>, TYPE_Cleared},
	{68, StartStrobe<StrobeFastDimTics, STROBE_Random>, TYPE_Kept},
	{72, StartGlow, TYPE_Cleared},
	{74, StartAutoClose, TYPE_ByStarter},
	{76, StartStrobe<StrobeSlowDimTics, STROBE_InSync>, TYPE_Cleared},
	{77, StartStrobe<StrobeFastDimTics, STROBE_InSync>, TYPE_Cleared},
	{78, StartDelayedRaise, TYPE_ByStarter},
	{79, SetIce, TYPE_ByStarter},
	{81, StartFireFlicker, TYPE_Cleared},
	{84, StartWestScroll, TYPE_Kept},
	{104, StartStrobe<StrobeFastDimTics, STROBE_Random>, TYPE_Kept},
	{200, SetSkyField, TYPE_Kept},
};

// The floor scrolling of types 201 to 224 in half map units per tic.
constexpr int8_t SectorScrollHalves[SectorScrollLast - SectorScrollFirst + 1][2] = {
	{0, 1}, {0, 2}, {0, 4}, {-1, 0}, {-2, 0}, {-4, 0}, {0, -1}, {0, -2}, {0, -4}, {1, 0}, {2, 0}, {4, 0},
	{1, 1}, {2, 2}, {4, 4}, {-1, 1}, {-2, 2}, {-4, 4}, {-1, -1}, {-2, -2}, {-4, -4}, {1, -1}, {2, -2}, {4, -4},
};

// The sector must be an element of Level.Sectors, as the index is a pointer difference; callers
// test for null first.
int32_t SectorIndex(const FSector *sector)
{
	return int32_t(sector - Level.Sectors.begin());
}

template <typename Action>
void ForEachSectorOfTag(int32_t tag, Action action)
{
	for (int32_t index = P_NextSectorWithTag(tag, -1); index >= 0; index = P_NextSectorWithTag(tag, index))
		action(index);
}

// Types that scroll the floor by a table or a power of two.
bool StartTableScroll(int type, int32_t index)
{
	if (type >= SectorScrollFirst && type <= SectorScrollLast)
	{
		// Type 201 is row 0, half a unit along y. Type 209 is row 8, {0, -4}: -4 halves, or -2
		// units along y.
		const int8_t *halves = SectorScrollHalves[type - SectorScrollFirst];
		new DScroller(SCROLL_Floor, halves[0] * HalfUnit, halves[1] * HalfUnit, ScrollNoControl, index, SCROLL_Steady);
		return true;
	}
	if (type >= SectorCarryWestFirst && type <= SectorCarryWestLast)
	{
		// Each type doubles the one before: 225 moves half a unit, 227 moves 32768 << 2 = 2 units
		// and 229 moves 8. The shift is done on the positive value and negated afterwards.
		new DScroller(SCROLL_Floor, -(HalfUnit << (type - SectorCarryWestFirst)), 0, ScrollNoControl, index,
		              SCROLL_Steady);
		return true;
	}
	return false;
}

void CreateSectorSpecials()
{
	// The total is counted here alone; a level entered again counts anew.
	LevelState.TotalSecrets = 0;
	for (int32_t index = 0; index < Level.Sectors.Size(); ++index)
	{
		FSector &sector = Level.Sectors[size_t(index)];
		if (sector.Special == 0)
			continue;
		// Counted before the type is looked at, so a secret sector counts whatever its type, even
		// with none. A phased chain started from an earlier sector keeps the high byte, so its
		// secrets still count.
		if ((sector.Special & SECRET_MASK) != 0)
			++LevelState.TotalSecrets;
		const int type = sector.Special & SectorTypeMask;
		// A scrolling type keeps its whole special and skips the rule table.
		if (StartTableScroll(type, index))
			continue;
		const auto rule = std::find_if(std::begin(SectorTypeRules), std::end(SectorTypeRules),
		                               [&](const FSectorTypeRule &entry) { return entry.Type == type; });
		if (rule == std::end(SectorTypeRules))
			continue;
		// The starter runs before the type is cleared, so it still sees the full special.
		rule->Start(sector, index);
		if (rule->After == TYPE_Cleared)
			sector.Special &= uint16_t(~SectorTypeMask);
	}
}

// ---- Scrollers ---------------------------------------------------------------

// Line specials.
constexpr int LineScrollLeft = 100, LineScrollRight = 101, LineScrollUp = 102, LineScrollDown = 103;
constexpr int LineScrollBySides = 221, LineScrollByLine = 222, LineScrollFloor = 223, LineScrollCeiling = 224;
constexpr int LineScrollByOffsets = 225;
constexpr int LineFriction = 219;
constexpr int LineWind = 218, LineCurrent = 220, LinePointPush = 227;
constexpr int LineWallLight = 16, LineStaticInit = 190, LineHeightTransfer = 209;
constexpr int LineFloorLight = 210, LineCeilingLight = 211;

// One step of a wall speed is 1024, a 64th of a unit, so an argument of 64 scrolls one unit a tic.
constexpr int WallSpeedShift = 10;
constexpr int PlaneSpeedShift = 11;
// A line's vector counts for a 32nd of its length: a line of 320 units gives a speed of 10.
constexpr int LineVectorShift = 5;
// Plane speeds are stored around this value, so that 128 stands still and smaller arguments run
// backwards.
constexpr int32_t ArgCentre = 128;
// args[1] of the plane scrollers.
constexpr int32_t ScrollDisplace = 0x01, ScrollAccelerate = 0x02, ScrollByLine = 0x04;
// args[2] of the floor scroller: which of the two kinds it makes.
constexpr int32_t FloorScrollCarryOnly = 1;

// Shifts as unsigned, because the plane speeds below the centre are negative and a large argument
// may overflow; the bits then wrap instead.
fixed_t Shifted(int32_t value, int shift)
{
	return fixed_t(uint32_t(value) << shift);
}

// Unsigned subtraction lets the lowest 32-bit value wrap to itself, where a signed negation would
// overflow.
fixed_t Negated(fixed_t value)
{
	return fixed_t(0u - uint32_t(value));
}

void AddWallScroller(const FLine &line, fixed_t dx, fixed_t dy)
{
	if (line.SideFront < 0)
		return;
	new DScroller(SCROLL_Side, dx, dy, ScrollNoControl, line.SideFront, SCROLL_Steady);
}

// The speed, control and acceleration of specials 222 to 224.
struct FLineScroll
{
	fixed_t Dx, Dy;
	// Index of the sector that controls the scroller, or ScrollNoControl.
	int32_t Control;
	EScrollAccel Accel;
};

FLineScroll LineScrollOf(const FLine &line, int special)
{
	const int32_t bits = line.Args[1];
	FLineScroll scroll{};
	// Either bit asks for control by the line's front sector. Without a front sector the scroller
	// is uncontrolled, though Accel still follows its own bit.
	const bool controlled = (bits & (ScrollDisplace | ScrollAccelerate)) != 0 && line.FrontSector != nullptr;
	scroll.Control = controlled ? SectorIndex(line.FrontSector) : ScrollNoControl;
	scroll.Accel = (bits & ScrollAccelerate) != 0 ? SCROLL_Accelerative : SCROLL_Steady;
	// Special 222 takes its speed from the line's vector whatever its bits say; args[3] and
	// args[4] are then not read.
	if ((bits & ScrollByLine) != 0 || special == LineScrollByLine)
	{
		scroll.Dx = line.Dx >> LineVectorShift;
		scroll.Dy = line.Dy >> LineVectorShift;
		return scroll;
	}
	// Arguments 160 and 96 give 32 << 11 = 65536 and -65536, one unit forwards in x and one
	// backwards in y.
	scroll.Dx = Shifted(line.Args[3] - ArgCentre, PlaneSpeedShift);
	scroll.Dy = Shifted(line.Args[4] - ArgCentre, PlaneSpeedShift);
	return scroll;
}

void AddPlaneScrollers(const FLine &line, int special)
{
	const FLineScroll scroll = LineScrollOf(line, special);
	const int32_t tag = line.Args[0];
	// The caller chooses dx because its sign depends on the kind: the floor and ceiling kinds take
	// it negated, the carry kind as computed. dy is the same for each.
	auto add = [&](EScrollKind kind, fixed_t dx) {
		ForEachSectorOfTag(tag, [&](int32_t index) {
			new DScroller(kind, dx, scroll.Dy, scroll.Control, index, scroll.Accel);
		});
	};
	if (special == LineScrollCeiling)
	{
		add(SCROLL_Ceiling, Negated(scroll.Dx));
		return;
	}
	// With args[2] at 0 only the floor kind is made, with 1 only the carry kind, and with 2 or
	// more both.
	if (line.Args[2] != FloorScrollCarryOnly)
		add(SCROLL_Floor, Negated(scroll.Dx));
	if (line.Args[2] > 0)
		add(SCROLL_Carry, scroll.Dx);
}

// Every other line of the id scrolls its front side along and across itself
// by this line's vector; a line without length has no direction to scroll
// along and gets none.
void AddLineRelativeScrollers(int32_t lineIndex, const FLine &line)
{
	const FLineScroll scroll = LineScrollOf(line, LineScrollByLine);
	const int32_t id = line.Args[0];
	for (int32_t target = P_NextLineWithId(id, -1); target >= 0; target = P_NextLineWithId(id, target))
	{
		const FLine &other = Level.Lines[size_t(target)];
		// The controlling line may bear the id it names, and is passed over here.
		if (target == lineIndex || other.SideFront < 0 || !P_LineHasLength(&other))
			continue;
		new DScroller(scroll.Dx, scroll.Dy, &other, scroll.Control, scroll.Accel);
	}
}

// True when the special is one of the scrollers (and so stays removed).
bool CreateLineScroller(int32_t lineIndex, const FLine &line, int special)
{
	const int32_t wallSpeed = line.Args[0];
	switch (special)
	{
	case LineScrollLeft:
		AddWallScroller(line, Shifted(wallSpeed, WallSpeedShift), 0);
		return true;
	case LineScrollRight:
		AddWallScroller(line, Negated(Shifted(wallSpeed, WallSpeedShift)), 0);
		return true;
	case LineScrollUp:
		AddWallScroller(line, 0, Shifted(wallSpeed, WallSpeedShift));
		return true;
	case LineScrollDown:
		AddWallScroller(line, 0, Negated(Shifted(wallSpeed, WallSpeedShift)));
		return true;
	case LineScrollBySides:
		// A nonzero args[0] makes no scroller, yet the special still counts as handled and is
		// removed. Opposite arguments cancel out: 64 against 32 leaves a speed of half a unit.
		if (line.Args[0] == 0)
			AddWallScroller(line, Shifted(line.Args[1] - line.Args[2], WallSpeedShift),
			                Shifted(line.Args[4] - line.Args[3], WallSpeedShift));
		return true;
	case LineScrollByLine:
		AddLineRelativeScrollers(lineIndex, line);
		return true;
	case LineScrollFloor:
	case LineScrollCeiling:
		AddPlaneScrollers(line, special);
		return true;
	case LineScrollByOffsets:
		if (line.SideFront >= 0)
		{
			// The side's offsets at level start serve as the speed. They are passed by value, so a
			// later change of the offsets does not alter the speed handed over here.
			const FSide &side = Level.Sides[size_t(line.SideFront)];
			AddWallScroller(line, Negated(side.TextureOffset), side.RowOffset);
		}
		return true;
	default:
		return false;
	}
}

void CreateLineScrollers()
{
	for (int32_t index = 0; index < Level.Lines.Size(); ++index)
	{
		FLine &line = Level.Lines[size_t(index)];
		const uint8_t special = line.Special;
		// Taken off first and put back only when it was no scroller, so a scroller's special can't
		// be activated during play. A scroller line that made nothing, for want of a front side
		// say, loses its special too.
		line.Special = 0;
		if (!CreateLineScroller(index, line, special))
			line.Special = special;
	}
}

// ---- Friction --------------------------------------------------------------

constexpr int32_t MostFrictionAmount = 200;

// The rough length of the line (16.16) in 64 bits: a line of the map's
// full width is longer than 32768 units, which 32 bits would wrap negative.
int64_t LineRoughLength(const FLine &line)
{
	const int64_t a = std::llabs(int64_t(line.Dx)), b = std::llabs(int64_t(line.Dy));
	// The longer side plus half the shorter: 64 by 48 units gives 64 + 48 - 24 = 88, where the
	// true length is 80. Lines along an axis come out exact.
	return a < b ? a + b - (a >> 1) : a + b - (b >> 1);
}

int32_t LineLengthUnits(const FLine &line)
{
	return int32_t(LineRoughLength(line) >> FRACBITS);
}

void CreateLineFriction()
{
	for (FLine &line : Level.Lines)
	{
		if (line.Special != LineFriction)
			continue;
		// An explicit amount is capped, so 250 becomes 200; an amount of 0 takes the line's length
		// in whole units, without that cap.
		const int32_t amount = line.Args[1] != 0 ? std::min(line.Args[1], MostFrictionAmount) : LineLengthUnits(line);
		P_SetSectorFriction(line.Args[0], amount, FRICTION_KeepFlag);
		line.Special = 0;
	}
}

// ---- Pushers ---------------------------------------------------------------

bool IsPushMarker(const AActor *thing)
{
	// FetchClass needs a non-const pointer; the actor itself isn't changed. Classes derived from
	// either marker count as well.
	FObjectClass *type = const_cast<AActor *>(thing)->FetchClass();
	return type->IsDescendantOf(&APointPusher::StaticClass) || type->IsDescendantOf(&APointPuller::StaticClass);
}

AActor *FirstPushMarker(const FSector &sector)
{
	for (AActor *thing = sector.ThingList; thing != nullptr; thing = thing->sectornext)
	{
		if (IsPushMarker(thing))
			return thing;
	}
	return nullptr;
}

void AddPointPushers(const FLine &line)
{
	// The pusher gets the address of the line, so this must be a reference to an element of
	// Level.Lines; a copy in the caller's loop would be gone afterwards.
	const FLine *vector = line.Args[3] != 0 ? &line : nullptr;
	const int32_t magnitude = line.Args[2];
	const int32_t tid = line.Args[1];
	if (line.Args[0] != 0)
	{
		ForEachSectorOfTag(line.Args[0], [&](int32_t index) {
			AActor *source = FirstPushMarker(Level.Sectors[size_t(index)]);
			// Only the sector's first marker is asked: if a tid is given and that marker has
			// another, the sector gets no pusher. A tid of 0 accepts whichever marker is first.
			if (source == nullptr || (tid != 0 && source->TID != tid))
				return;
			new DPusher(PUSH_Point, vector, magnitude, 0, source, index);
		});
		return;
	}
	if (tid == 0)
		return;
	// A chain holds every tid with the same remainder, hence the test of the tid below. The
	// unsigned cast keeps the remainder of a negative tid inside the table.
	for (AActor *thing = AActor::TIDHash[uint32_t(tid) % AActor::NumTIDChains]; thing != nullptr;
	     thing = thing->tidnext)
	{
		if (thing->TID != tid || !IsPushMarker(thing) || thing->cursector == nullptr)
			continue;
		new DPusher(PUSH_Point, vector, magnitude, 0, thing, SectorIndex(thing->cursector));
	}
}

void AddSectorPushers(const FLine &line, EPushKind kind)
{
	const FLine *vector = line.Args[3] != 0 ? &line : nullptr;
	ForEachSectorOfTag(line.Args[0], [&](int32_t index) {
		new DPusher(kind, vector, line.Args[1], line.Args[2], nullptr, index);
	});
}

// The things must already be in their sectors and in the tid table, since point pushers are found
// through both. Unlike scrollers and friction, these lines keep their special.
void CreateLinePushers()
{
	for (const FLine &line : Level.Lines)
	{
		if (line.Special == LineCurrent)
			AddSectorPushers(line, PUSH_Current);
		else if (line.Special == LineWind)
			AddSectorPushers(line, PUSH_Wind);
		else if (line.Special == LinePointPush)
			AddPointPushers(line);
	}
}

// ---- Transfers -------------------------------------------------------------

// args[1] of the static settings.
constexpr int32_t StaticGravity = 0, StaticDamage = 2, StaticSky = 255;
constexpr float LengthToGravity = 1.5258789e-07f;
constexpr int32_t MostDamageAmount = INT16_MAX;

// args[1] of the height transfer and the control sector's flags they set.
struct FHeightTransferBit
{
	int32_t Arg;
	uint16_t Flag;
};
// Its lighting stays the sector's own (the renderer reads it).
constexpr uint16_t SECF_KeepOwnLight = 0x08;
constexpr int32_t HeightTransferUnderWater = 0x08;
constexpr FHeightTransferBit HeightTransferBits[] = {
	{0x02, SECF_FakeFloorOnly},
	{0x04, SECF_ClipFakePlanes},
	{HeightTransferUnderWater, SECF_UnderWater},
	{0x10, SECF_IgnoreHeightSec},
	{0x20, SECF_KeepOwnLight},
};

void ApplyStaticSettings(int32_t lineIndex, const FLine &line)
{
	// Measured once, as the length belongs to the line and is the same for each tagged sector.
	const int64_t length = LineRoughLength(line);
	ForEachSectorOfTag(line.Args[0], [&](int32_t index) {
		FSector &sector = Level.Sectors[size_t(index)];
		switch (line.Args[1])
		{
		case StaticGravity:
			sector.GravityFactor = float(length) * LengthToGravity;
			return;
		case StaticDamage:
			// Capped before the cast to 16 bits: a length of 40000 units gives 32767 instead of a
			// negative damage.
			sector.DamageAmount = int16_t(std::min<int64_t>(length >> FRACBITS, MostDamageAmount));
			sector.DamageCode = 0;
			return;
		case StaticSky:
			sector.Sky = (lineIndex + 1) | SkyFromLevel;
			return;
		default:
			return;
		}
	});
}

void ApplyHeightTransfer(const FLine &line)
{
	FSector *control = line.FrontSector;
	if (control == nullptr)
		return;
	const int32_t bits = line.Args[1];
	// The flags go to the control sector and not to the tagged ones, so lines that share a front
	// sector add up their flags.
	for (const FHeightTransferBit &bit : HeightTransferBits)
	{
		if ((bits & bit.Arg) != 0)
			control->MoreFlags |= bit.Flag;
	}
	// Applies only where the line didn't ask for water itself, which keeps forced water
	// distinguishable from the map's own.
	if ((bits & HeightTransferUnderWater) == 0 && forcewater)
		control->MoreFlags |= SECF_ForcedUnderWater;
	// When several lines name the same tag, the last one in line order decides the height sector.
	ForEachSectorOfTag(line.Args[0], [&](int32_t index) { Level.Sectors[size_t(index)].HeightSector = control; });
}

void CreateTransfers()
{
	for (int32_t index = 0; index < Level.Lines.Size(); ++index)
	{
		const FLine &line = Level.Lines[size_t(index)];
		switch (line.Special)
		{
		case LineWallLight:
			if (line.FrontSector != nullptr)
				new DWallLightTransfer(line.FrontSector, line.Args[0], uint8_t(line.Args[1] & 0xFF));
			break;
		case LineStaticInit:
			ApplyStaticSettings(index, line);
			break;
		case LineHeightTransfer:
			ApplyHeightTransfer(line);
			break;
		case LineFloorLight:
		case LineCeilingLight:
			if (line.FrontSector != nullptr)
				new DLightTransfer(line.FrontSector, line.Args[0],
				                   line.Special == LineFloorLight ? TRANSFER_Floors : TRANSFER_Ceilings);
			break;
		default:
			break;
		}
	}
}
}  // namespace

// Needs the level's sectors, sides, lines and things in place. The scripts come last, so that they
// start with the effects made and the sector settings applied.
void P_CreateLevelSpecials()
{
	CreateSectorSpecials();
	CreateLineScrollers();
	CreateLineFriction();
	CreateLinePushers();
	CreateTransfers();
	P_StartScriptsOfType(OpenScriptType, nullptr, 0, 0, 0);
}
