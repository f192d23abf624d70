// The sector height change: after a plane of a sector moved, every thing
// that touches the sector is made to fit again. Rising floors lift things
// and whatever stands on them, lowering ceilings push things down onto what
// lies under them, and a thing that cannot be made to fit is crushed.
//
// The handlers run code that can destroy things and start other walks
// (damage, deaths, explosions, state actions, sector triggers): the walk over
// the sector's things restarts at the head each time, the pushes keep
// indices into IntersectingThings rather than references, and every thing
// is tested for the destroyed bit before it is touched after such a call.
#include "play/actors/p_heightchange.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "actordefs/classmeta.h"
#include "core/m_print.h"
#include "core/m_random.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "game/g_level.h"
#include "game/g_levelflags.h"
#include "maps/r_defs.h"
#include "play/actors/actor.h"
#include "play/actors/p_actortic.h"
#include "play/actors/p_effect.h"
#include "play/actors/p_hiteffects.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_map.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_moveshared.h"
#include "render/r_things.h"
#include "render/r_translate.h"
#include "sound/s_sound.h"

using namespace MoveShared;

namespace
{
FRandomStream CrunchRandom("DoCrunch");
// Particle directions are no part of the simulation: the unnamed stream,
// which is never saved.
FRandomStream CrushParticleRandom;

constexpr const char *GibsClassName = "RealGibs";
constexpr const char *GibsSound = "misc/fallingsplat";
constexpr int GibsSoundChannel = 4;
constexpr EPredefinedName CrushDamageType = NAME_Crush;
// Living things take crush damage on every fourth level tic.
constexpr int32_t CrushTicMask = 3;
// The blood that flies off a crushed thing: momentum per unit of a draw
// difference, and the particles sprayed with it.
constexpr int CrushBloodSpeedShift = 12;
constexpr int32_t CrushBloodParticles = 32;
constexpr int32_t CrushParticleSpread = 2;
// On extended-format maps a floor that drops this far or more in one step
// leaves the things on it in the air.
constexpr fixed_t MaxFollowedDrop = 9 * FRACUNIT;

// What one push answers.
enum class EPush
{
	Fits = 0,
	ThingStuck = 1,    // the pushed thing itself has no room
	SomethingStuck = 2,  // something it would push cannot move
};

// The state of one height change. Each call keeps its own, since a crushed
// thing's death can move another plane before the outer change is done.
struct FHeightChange
{
	FSector *MovingSector;
	int32_t CrushDamage;
	fixed_t MoveAmount;  // the plane step, not signed
	bool NoFit;
	// Where this change's part of IntersectingThings begins; emptying it
	// leaves the entries of an enclosing change alone.
	size_t Base;
};

// The things a push found above or below the pushed thing. One array for
// every push of every change: each push reads only the entries its own
// search appended, by index, since nested pushes append behind them and
// growth moves the storage.
std::vector<AActor *> IntersectingThings;
FSeenThings IntersectingSeen;
// The innermost height change under way, for P_CrushThing.
FHeightChange *CurrentChange = nullptr;

// Makes the change the current one for its lifetime and gives back its part
// of the shared array at the end.
class FCurrentChange
{
public:
	explicit FCurrentChange(FHeightChange &change) : Outer(CurrentChange) { CurrentChange = &change; }
	~FCurrentChange()
	{
		IntersectingThings.resize(std::min(CurrentChange->Base, IntersectingThings.size()));
		CurrentChange = Outer;
	}
	FCurrentChange(const FCurrentChange &) = delete;
	FCurrentChange &operator=(const FCurrentChange &) = delete;

private:
	FHeightChange *Outer;
};

int64_t TopOf(const AActor *thing)
{
	return int64_t(thing->Z) + thing->height;
}

fixed_t MiddleOf(const AActor *thing)
{
	return WrapAdd(thing->Z, thing->height / 2);
}

void EmptyIntersecting(const FHeightChange &change)
{
	IntersectingThings.resize(std::min(change.Base, IntersectingThings.size()));
}

// A thing of the ones found by a push, moved along only when it can pass
// onto others and is a monster or no heavier than the pusher.
bool CanBePushed(const AActor *other, const AActor *pusher)
{
	return Has2(other, AActor::MF2_CANPASS) && (Has3(other, AActor::MF3_ISMONSTER) || other->mass <= pusher->mass);
}

bool BoxesOverlap(const AActor *a, const AActor *b)
{
	const int64_t reach = int64_t(a->radius) + b->radius;
	return std::llabs(int64_t(a->X) - b->X) < reach && std::llabs(int64_t(a->Y) - b->Y) < reach;
}

// Appends the solid things whose boxes overlap the pusher's and that the
// test accepts. The caller reads them from the size before the call to the
// size right after it.
template <typename Accept>
void FindIntersecting(AActor *pusher, Accept accept)
{
	if (Has1(pusher, AActor::MF_NOCLIP) || !Has1(pusher, AActor::MF_SOLID))
		return;
	fixed_t box[4];
	P_BoxAround(box, pusher->X, pusher->Y, pusher->radius);
	FSeenWalk seen(IntersectingSeen);
	P_ForEachCellOfBox(box, [&](int64_t column, int64_t row) {
		return P_ForEachThingInBlock(
			column, row,
			[&](AActor *other) {
				if (other == pusher || !Has1(other, AActor::MF_SOLID) ||
				    Has1(other, AActor::MF_CORPSE | AActor::MF_PICKUPITEM) || !BoxesOverlap(other, pusher))
					return true;
				if (accept(other))
					IntersectingThings.push_back(other);
				return true;
			},
			IntersectingSeen);
	});
}

void CrushThing(FHeightChange &change, AActor *thing);

EPush PushUp(FHeightChange &change, AActor *thing)
{
	if (thing->CeilingZ < TopOf(thing))
		return EPush::ThingStuck;
	const size_t first = IntersectingThings.size();
	const int64_t top = TopOf(thing);
	FindIntersecting(thing, [&](const AActor *other) { return thing->Z <= other->Z && other->Z <= top; });
	const size_t last = IntersectingThings.size();
	for (size_t i = first; i < last; ++i)
	{
		AActor *other = IntersectingThings[i];
		if (IsDestroyed(other))
			continue;
		if (IsDestroyed(thing) || !CanBePushed(other, thing))
			return EPush::SomethingStuck;
		const fixed_t oldZ = other->Z;
		P_RefreshFloorCeiling(other);
		if (IsDestroyed(other))
			continue;
		other->Z = WrapAdd(WrapAdd(thing->Z, thing->height), 1);
		if (PushUp(change, other) != EPush::Fits)
		{
			CrushThing(change, other);
			if (!IsDestroyed(other))
				other->Z = oldZ;
			return EPush::SomethingStuck;
		}
	}
	return EPush::Fits;
}

EPush PushDown(FHeightChange &change, AActor *thing)
{
	if (thing->FloorZ >= thing->Z)
		return EPush::ThingStuck;
	const size_t first = IntersectingThings.size();
	const int64_t top = TopOf(thing);
	FindIntersecting(thing, [&](const AActor *other) {
		const int64_t otherTop = TopOf(other);
		return thing->Z < otherTop && otherTop <= top;
	});
	const size_t last = IntersectingThings.size();
	for (size_t i = first; i < last; ++i)
	{
		AActor *other = IntersectingThings[i];
		if (IsDestroyed(other))
			continue;
		if (IsDestroyed(thing) || !CanBePushed(other, thing))
			return EPush::SomethingStuck;
		const fixed_t oldZ = other->Z;
		P_RefreshFloorCeiling(other);
		if (IsDestroyed(other))
			continue;
		if (int64_t(thing->Z) - other->height >= other->Z)
			continue;
		other->Z = WrapSub(thing->Z, other->height);
		if (PushDown(change, other) != EPush::Fits)
		{
			CrushThing(change, other);
			if (!IsDestroyed(other))
				other->Z = oldZ;
			return EPush::SomethingStuck;
		}
	}
	return EPush::Fits;
}

void RunTransferTriggers(AActor *thing, fixed_t oldZ)
{
	if (!IsDestroyed(thing))
		P_CheckTransferTriggers(thing, oldZ, false);
}

// What every handler starts with: the thing's height and floor before the
// move, and its floor and ceiling after it.
struct FBefore
{
	fixed_t Z;
	fixed_t FloorZ;
	bool Fits;
};

FBefore Refit(AActor *thing)
{
	FBefore before{thing->Z, thing->FloorZ, false};
	before.Fits = P_RefreshFloorCeiling(thing);
	return before;
}

void FloorRaised(FHeightChange &change, AActor *thing)
{
	const FBefore before = Refit(thing);
	if (IsDestroyed(thing))
		return;
	const bool bobs = Has2(thing, AActor::MF2_FLOATBOB);
	if (thing->Z > thing->FloorZ && (Has1(thing, AActor::MF_NOGRAVITY) || !bobs))
		return;
	EmptyIntersecting(change);
	thing->Z = bobs ? WrapAdd(thing->Z, WrapSub(thing->FloorZ, before.FloorZ)) : thing->FloorZ;
	switch (PushUp(change, thing))
	{
	case EPush::Fits:
		break;
	case EPush::ThingStuck:
		CrushThing(change, thing);
		break;
	case EPush::SomethingStuck:
		CrushThing(change, thing);
		if (!IsDestroyed(thing))
			thing->Z = before.Z;
		return;
	}
	RunTransferTriggers(thing, before.Z);
}

bool IsExtendedMap()
{
	return (LevelState.Flags & LEVEL_ExtendedMap) != 0;
}

void FloorLowered(FHeightChange &change, AActor *thing)
{
	const FBefore before = Refit(thing);
	if (IsDestroyed(thing) || thing->MomZ != 0)
		return;
	const bool floats = Has1(thing, AActor::MF_NOGRAVITY);
	if (floats && (before.Z != before.FloorZ || Has1(thing, AActor::MF_NOLIFTDROP)))
		return;
	if (Has2(thing, AActor::MF2_FLOATBOB))
	{
		thing->Z = WrapAdd(thing->Z, WrapSub(thing->FloorZ, before.FloorZ));
	}
	else if (floats || (change.MoveAmount >= int64_t(thing->Z) - thing->FloorZ &&
	                    (!IsExtendedMap() || change.MoveAmount < MaxFollowedDrop)))
	{
		thing->Z = thing->FloorZ;
	}
	RunTransferTriggers(thing, before.Z);
}

void CeilingRaised(FHeightChange &change, AActor *thing)
{
	const FBefore before = Refit(thing);
	if (IsDestroyed(thing))
		return;
	const int64_t top = TopOf(thing);
	if (thing->Z < thing->FloorZ && top >= int64_t(thing->CeilingZ) - change.MoveAmount &&
	    !Has1(thing, AActor::MF_NOLIFTDROP))
	{
		thing->Z = thing->FloorZ;
		if (TopOf(thing) > thing->CeilingZ)
			thing->Z = WrapSub(thing->CeilingZ, thing->height);
		RunTransferTriggers(thing, before.Z);
		return;
	}
	if (!Has2(thing, AActor::MF2_CANPASS) || before.Fits || top >= thing->CeilingZ)
		return;
	if (P_TestThingOverlap(thing, true))
		return;
	const AActor *onto = PositionTest.OverlapThing;
	if (onto == nullptr || onto->Z > thing->Z)
		return;
	const int64_t highest = int64_t(thing->CeilingZ) - thing->height;
	thing->Z = fixed_t(std::min(TopOf(onto), highest));
}

void CeilingLowered(FHeightChange &change, AActor *thing)
{
	const FBefore before = Refit(thing);
	if (IsDestroyed(thing) || TopOf(thing) <= thing->CeilingZ)
		return;
	EmptyIntersecting(change);
	thing->Z = fixed_t(std::max<int64_t>(thing->FloorZ, int64_t(thing->CeilingZ) - thing->height));
	if (PushDown(change, thing) != EPush::Fits)
	{
		if (!IsDestroyed(thing) && before.FloorZ >= before.Z)
			thing->Z = thing->FloorZ;
		CrushThing(change, thing);
	}
	RunTransferTriggers(thing, before.Z);
}

using FHandler = void (*)(FHeightChange &, AActor *);

FHandler HandlerFor(fixed_t amount, bool isCeiling)
{
	const bool up = amount >= 0;
	if (isCeiling)
		return up ? CeilingRaised : CeilingLowered;
	return up ? FloorRaised : FloorLowered;
}

// The first node of the sector's list not handled yet; the list changes
// under the handlers, so it is searched from the head each time.
FSecnode *NextUnprocessed(FSector *sector)
{
	for (FSecnode *node = sector->TouchingThings; node != nullptr; node = node->sectorNext)
	{
		if (node->processed == 0)
			return node;
	}
	return nullptr;
}

// Gibs are optional data: a game without the class crushes corpses without
// them rather than failing over a missing class.
void SpawnGibs(AActor *thing)
{
	const FObjectClass *type = FObjectClass::FindClassNamed(GibsClassName);
	if (type == nullptr)
	{
		C_DebugPrint("No %s class: %s is crushed without gibs\n", GibsClassName,
		             thing->FetchClass()->TypeName.GetText());
		return;
	}
	AActor *gibs = P_CreateActor(type, thing->X, thing->Y, thing->Z, true);
	if (gibs == nullptr)
		return;
	gibs->renderstyle = thing->renderstyle;
	gibs->alpha = thing->alpha;
	gibs->height = 0;
	gibs->radius = 0;
	const uint32_t color = P_BloodColorOf(thing);
	if (color != 0)
		gibs->translation = PackTranslationId(TRANSLATION_Blood, color >> 24);
}

void CrushCorpse(AActor *thing)
{
	FActorState *crush = thing->FindState(NAME_Crush);
	if (crush != nullptr && !Has1(thing, AActor::MF_ICECORPSE))
	{
		thing->flagword1 &= ~(AActor::MF_SOLID | AActor::MF_CORPSE);
		thing->height = 0;
		thing->radius = 0;
		P_EnterState(thing, crush);
		return;
	}
	if (!Has1(thing, AActor::MF_NOBLOOD))
	{
		SpawnGibs(thing);
		if (IsDestroyed(thing))
			return;
		S_PlayNamed(thing, GibsSoundChannel, GibsSound, 1.0f, ATTN_IDLE);
	}
	if (Has1(thing, AActor::MF_ICECORPSE))
	{
		thing->MomX = thing->MomY = thing->MomZ = 0;
		thing->statetics = 1;
		return;
	}
	if (thing->playerrecord == nullptr)
	{
		thing->Destroy();
		return;
	}
	thing->drawflags |= RF_Invisible;
	thing->flagword1 |= AActor::MF_NOCLIP;
	thing->flagword3 |= AActor::MF3_DONTGIB;
}

// Blood decals, a blood actor and particles from the crushed thing's middle.
// Each draw is a statement of its own: argument order is open in C++.
void Bleed(const FHeightChange &change, AActor *thing)
{
	const fixed_t middle = MiddleOf(thing);
	const int angleDraw = TraceBleedRandom.NextByte();
	const int pitchDraw = TraceBleedRandom.NextByte();
	P_SprayBloodDecals(change.CrushDamage, thing->X, thing->Y, middle, thing, angle_t(uint32_t(angleDraw) << 24),
	                   int32_t(uint32_t(pitchDraw - 128) << 16));
	if (IsDestroyed(thing))
		return;
	const uint32_t color = P_BloodColorOf(thing);
	const FObjectClass *type = P_BloodClassOf(thing, ACMETA_BloodType, NAME_Blood);
	if (cl_bloodtype < 2 && type != nullptr)
	{
		if (AActor *blood = P_CreateActor(type, thing->X, thing->Y, middle, true))
		{
			const int speedX = CrunchRandom.SignedSpread();
			blood->MomX = int32_t(uint32_t(speedX) << CrushBloodSpeedShift);
			const int speedY = CrunchRandom.SignedSpread();
			blood->MomY = int32_t(uint32_t(speedY) << CrushBloodSpeedShift);
			P_TranslateBlood(blood, color);
		}
	}
	if (cl_bloodtype > 0)
	{
		const int draw = CrushParticleRandom.NextByte();
		P_SprayParticles(CrushBloodParticles, thing->X, thing->Y, middle, angle_t(uint32_t(draw - 128) << 24),
		                 CrushParticleSpread, color);
	}
}

void CrushLiving(FHeightChange &change, AActor *thing)
{
	change.NoFit = true;
	if (change.CrushDamage <= 0 || (LevelState.LevelTime & CrushTicMask) != 0)
		return;
	P_InflictDamage(thing, nullptr, nullptr, change.CrushDamage, CrushDamageType, 0);
	if (IsDestroyed(thing) || Has1(thing, AActor::MF_NOBLOOD) ||
	    Has2(thing, AActor::MF2_INVULNERABLE | AActor::MF2_DORMANT))
		return;
	Bleed(change, thing);
}

void CrushThing(FHeightChange &change, AActor *thing)
{
	if (IsDestroyed(thing))
		return;
	if (Has1(thing, AActor::MF_CORPSE) && !Has3(thing, AActor::MF3_DONTGIB) && thing->health <= 0)
	{
		CrushCorpse(thing);
		return;
	}
	if (Has1(thing, AActor::MF_DROPPED))
	{
		thing->Destroy();
		return;
	}
	if (Has1(thing, AActor::MF_SOLID) && !Has1(thing, AActor::MF_NOCLIP) && Has1(thing, AActor::MF_SHOOTABLE))
		CrushLiving(change, thing);
}

fixed_t Magnitude(fixed_t amount)
{
	return fixed_t(std::min<int64_t>(std::llabs(int64_t(amount)), INT32_MAX));
}
}  // namespace

bool P_ChangeSectorHeight(FSector *sector, int32_t crushDamage, fixed_t amount, bool isCeiling)
{
	if (sector == nullptr)
		return false;
	FHeightChange change{sector, crushDamage, Magnitude(amount), false, IntersectingThings.size()};
	FCurrentChange current(change);
	const FSectorPlane &plane = isCeiling ? sector->CeilingPlane : sector->FloorPlane;
	sector->SoundOriginZ = plane.HeightAt(sector->SoundOriginX, sector->SoundOriginY);
	const FHandler handler = HandlerFor(amount, isCeiling);
	for (FSecnode *node = sector->TouchingThings; node != nullptr; node = node->sectorNext)
		node->processed = 0;
	while (FSecnode *node = NextUnprocessed(sector))
	{
		node->processed = 1;
		AActor *thing = node->thing;
		if (thing != nullptr && !Has1(thing, AActor::MF_NOBLOCKMAP))
			handler(change, thing);
	}
	return change.NoFit;
}

void P_CrushThing(AActor *thing)
{
	if (thing == nullptr)
		return;
	if (CurrentChange != nullptr)
	{
		CrushThing(*CurrentChange, thing);
		return;
	}
	// Outside a height change nothing deals crush damage.
	FHeightChange none{nullptr, 0, 0, false, IntersectingThings.size()};
	CrushThing(none, thing);
}
