// The position test, the overlap test and the fit test: whether an actor
// fits at a spot, what floor, ceiling and drop-off its box finds there, and
// what the things and lines it runs into do to it and it to them.
#include "play/actors/p_map.h"
#include "play/actors/p_maputl.h"

#include <algorithm>
#include <cstdlib>

#include "console/c_cvars.h"
#include "core/m_fixed.h"
#include "core/m_random.h"
#include "core/name.h"
#include "game/d_gameflags.h"
#include "game/d_gameprofile.h"
#include "game/g_level.h"
#include "game/g_levelflags.h"
#include "maps/p_level.h"
#include "play/actors/actor.h"
#include "play/actors/p_effect.h"
#include "play/actors/p_hiteffects.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "play/world/p_specials.h"
#include "render/r_main.h"
#include "sound/s_sound.h"

// The monster infighting rule: -1 none, 0 normal, 1 total. A level's
// totalinfighting or noinfighting overrides it.
CVAR(Int, infighting, 0, CVF_ServerInfo)

FPositionTest PositionTest;

// A level that sets both flags gets total infighting, because that flag is tested first. MayHurt
// looks only at the sign of the result.
int P_InfightingLevel()
{
	if ((LevelState.Flags2 & LEVEL2_TotalInfighting) != 0)
		return 1;
	if ((LevelState.Flags2 & LEVEL2_NoInfighting) != 0)
		return -1;
	return infighting;
}

namespace
{
// Drawn from in HitAsMissile alone, for the blood splatter. Another draw, or a changed condition
// before that one, shifts the numbers every later hit gets.
FRandomStream CheckThingRandom("CheckThing");

// The compatibility bit of compat_nopassover in EffectiveCompatFlags.
constexpr uint32_t CompatNoPassover = 0x10;
// Floors whose normal's z part is at most this are steeper than about 45
// degrees.
constexpr fixed_t SteepFloorNormalZ = 46340;
constexpr fixed_t RailingHeight = 32 * FRACUNIT;
constexpr fixed_t BlastedStopMomentum = 3 * FRACUNIT;
// Compared with <=, so 192 of the 256 byte values (0 to 191) spray a splatter.
constexpr int32_t SplatterChance = 191;
constexpr int RipSoundChannel = 4;
// One as a fraction with 24 bits. A line's 32-bit extent times such a fraction stays well inside
// 64 bits.
constexpr int32_t ProjectionOne = 1 << 24;

// Each test has its own record of things seen, so an overlap test started from a position test's
// callback does not mix its visits with the outer walk's.
FSeenThings PositionSeen;
FSeenThings OverlapSeen;

// The actors the results name outlive the test that found them (the last
// ripped thing for as long as a ripper flies): the object clean-up clears
// or replaces them with their objects.
void WalkPositionResults(const FReferenceTargets &targets, DObject *replacement, EReferenceScope)
{
	FPositionTest &test = PositionTest;
	// Any further actor pointer kept in the test's results has to join this list, or it would go
	// on pointing at an actor that has been cleaned up.
	for (AActor **field : {&test.TestThing, &test.TestBlockThing, &test.TestBridgeThing, &test.LastRippedThing,
	                       &test.OverlapThing})
		RedirectReference(*field, targets, replacement);
}

// The constant exists for the call in its initializer, which registers the walker during start-up;
// the comma expression turns that call into a value.
[[maybe_unused]] const bool Registered = (DObject::AddPointerHolder(WalkPositionResults), true);

// The player's height is raised by its step height while things are
// checked; it goes back on every way out.
class FRaisedHeight
{
public:
	// The height is saved whether or not it is raised, so restoring is harmless either way. A
	// player 56 units high with a step height of 24 is tested as 80 units high.
	FRaisedHeight(AActor *thing, bool raise) : Thing(thing), Saved(thing->height)
	{
		if (raise)
			thing->height = fixed_t(uint32_t(thing->height) + uint32_t(thing->maxstepheight));
	}
	~FRaisedHeight() { Restore(); }
	// May run twice: P_TestThingPosition calls it before the lines are checked, and the destructor
	// then writes the same saved value again.
	void Restore() { Thing->height = Saved; }
	FRaisedHeight(const FRaisedHeight &) = delete;
	FRaisedHeight &operator=(const FRaisedHeight &) = delete;

private:
	AActor *Thing;
	fixed_t Saved;
};

// Around a callback of a test: whatever test the callback runs, the outer
// test goes on with its own values and crossed lines.
class FOuterTestKept
{
public:
	// Copies the plain values but only the number of crossed lines. Things are checked before any
	// line, so around a thing's callback that number is 0 and lines left by an inner test are
	// dropped.
	FOuterTestKept() : Values(PositionTest), Crossed(PositionTest.CrossedSpecialLines.size()) {}
	~FOuterTestKept()
	{
		static_cast<FPositionValues &>(PositionTest) = Values;
		// The smaller of the two sizes is taken so that the list can only shrink; growing it would
		// add null lines.
		PositionTest.CrossedSpecialLines.resize(std::min(Crossed, PositionTest.CrossedSpecialLines.size()));
	}
	FOuterTestKept(const FOuterTestKept &) = delete;
	FOuterTestKept &operator=(const FOuterTestKept &) = delete;

private:
	const FPositionValues Values;
	const size_t Crossed;
};

bool PassOverDisabled()
{
	return (EffectiveCompatFlags & CompatNoPassover) != 0;
}

// Added in 64 bits, because a thing near the top of the fixed-point range would overflow: 32000
// units plus a height of 1000 is beyond 32767.
int64_t TopOf(const AActor *thing)
{
	return int64_t(thing->Z) + thing->height;
}

// These five helpers are true when at least one of the given bits is set, so a test for a whole
// group of bits needs a mask and a comparison instead.
bool Has1(const AActor *thing, uint32_t flags) { return (thing->flagword1 & flags) != 0; }
bool Has2(const AActor *thing, uint32_t flags) { return (thing->flagword2 & flags) != 0; }
bool Has3(const AActor *thing, uint32_t flags) { return (thing->flagword3 & flags) != 0; }
bool Has4(const AActor *thing, uint32_t flags) { return (thing->flagword4 & flags) != 0; }
bool Has5(const AActor *thing, uint32_t flags) { return (thing->flagword5 & flags) != 0; }

// Boxes that merely touch count as apart. With radii 16 and 20 the reach is 36: centres 36 units
// apart on one axis are clear, 35 on both axes overlap. The differences are taken in 64 bits so
// that far corners of the map cannot overflow.
bool BoxesApart(const AActor *thing, fixed_t x, fixed_t y, fixed_t radius)
{
	const int64_t reach = int64_t(thing->radius) + radius;
	return std::llabs(int64_t(thing->X) - x) >= reach || std::llabs(int64_t(thing->Y) - y) >= reach;
}

bool CanBleed(const AActor *thing)
{
	return !Has1(thing, AActor::MF_NOBLOOD) &&
	       !Has2(thing, AActor::MF2_REFLECTIVE | AActor::MF2_INVULNERABLE | AActor::MF2_DORMANT);
}

FNameRef DamageTypeOf(const AActor *thing)
{
	return FNameRef(EPredefinedName(thing->damagetype));
}

// Pass lets the walk go on to the next thing. Block ends it, unless P_TestThingPosition finds that
// the blocker can be stepped onto or lies above a player's real top.
enum class ECheck
{
	Pass,
	Block,
};

// A blasted mover hands its momentum to the monster it runs into and is blocked whatever follows.
// Both are hurt only if the monster's two momentum parts then add up to more than 3 units: 2 and 2
// hurt, 2 and 1 do not.
ECheck BlastInto(AActor *mover, AActor *thing)
{
	thing->MomX = fixed_t(uint32_t(thing->MomX) + uint32_t(mover->MomX));
	thing->MomY = fixed_t(uint32_t(thing->MomY) + uint32_t(mover->MomY));
	if (int64_t(thing->MomX) + thing->MomY <= BlastedStopMomentum)
		return ECheck::Block;
	FOuterTestKept kept;
	// The damage grows with the other party's mass: a mover of mass 400 deals 400 / 100 + 1 = 5.
	const int32_t thingDamage = mover->mass / 100 + 1;
	P_InflictDamage(thing, mover, mover, thingDamage, DamageTypeOf(mover), 0);
	P_TraceBleedFrom(thingDamage, thing, mover);
	const int32_t moverDamage = thing->mass / 100 + 1;
	// The mover takes a quarter of the amount, rounded down: a thing of mass 700 gives 8, so 2 is
	// dealt, while one of mass 100 gives 2, so 0. The bleeding below still uses the full amount.
	P_InflictDamage(mover, thing, thing, moverDamage >> 2, DamageTypeOf(mover), 0);
	P_TraceBleedFrom(moverDamage, mover, thing);
	return ECheck::Block;
}

ECheck TouchAsWalker(AActor *mover, AActor *thing)
{
	const bool predicting = mover->playerrecord != nullptr && (mover->playerrecord->stateFlags & PLF_PREDICTING) != 0;
	// A quarter of the mover's momentum is added each time a test gets here, so testing a position
	// is not free of side effects. A player that is predicting pushes nothing.
	if (Has2(thing, AActor::MF2_PUSHABLE) && !Has2(mover, AActor::MF2_CANNOTPUSH) && !predicting)
	{
		thing->MomX = fixed_t(uint32_t(thing->MomX) + uint32_t(mover->MomX >> 2));
		thing->MomY = fixed_t(uint32_t(thing->MomY) + uint32_t(mover->MomY >> 2));
	}
	// Worked out before the touch below, which may change the item's flags.
	const bool solid = Has1(thing, AActor::MF_SOLID) && !Has1(thing, AActor::MF_NOCLIP) && Has1(mover, AActor::MF_SOLID);
	// The flags are those taken when the test began, which is how P_ActorFitsHere keeps its test
	// from picking things up. A player's height is raised at this point, so taking off the step
	// height gives its real top: 56 + 24 - 24 = 56.
	if (Has1(thing, AActor::MF_PICKUPITEM) && (PositionTest.TestFlags & AActor::MF_TAKESITEMS) != 0 &&
	    int64_t(thing->Z) < TopOf(mover) - mover->maxstepheight)
	{
		FOuterTestKept kept;
		P_TryTouchItem(thing, mover);
	}
	return solid ? ECheck::Block : ECheck::Pass;
}

// Whether a missile of the shooter's may hurt the thing: false blocks it
// without damage.
bool MayHurt(AActor *thing, AActor *shooter)
{
	// A nonzero id the shooter is set to hate lets its missiles hurt the thing even where
	// infighting or species rules would spare it.
	const bool hatedById = thing->TID != 0 && thing->TID == shooter->TIDtoHate;
	const int infight = P_InfightingLevel();
	// Without infighting, a shooter that cannot itself be shot still hurts everything, while other
	// shooters hurt only monsters that are enemies or hated by id. Things that are not monsters
	// block the missile unhurt.
	if (infight < 0)
	{
		if (!Has1(shooter, AActor::MF_SHOOTABLE))
			return true;
		if (!Has3(thing, AActor::MF3_ISMONSTER))
			return false;
		return P_AreEnemies(thing, shooter) || hatedById;
	}
	// Total infighting comes before the ally, shared-hate and species rules, so none of them
	// protects anyone.
	if (infight > 0)
		return true;
	if (P_AreAllies(thing, shooter))
		return false;
	// Two actors set to hate the same id are on one side and spare each other.
	if (thing->TIDtoHate != 0 && thing->TIDtoHate == shooter->TIDtoHate)
		return false;
	if (thing->SpeciesClass() == shooter->SpeciesClass())
		return P_AreEnemies(thing, shooter) || hatedById;
	return true;
}

// The tests run from those that let the missile through untouched, by way of the missile's own
// rule and the shooter's relation to the thing, to ripping and finally the impact. The order
// matters: a return before the damage leaves the thing unhurt.
ECheck HitAsMissile(AActor *mover, AActor *thing)
{
	const int64_t top = TopOf(thing);
	if (Has2(thing, AActor::MF2_NONSHOOTABLE) ||
	    (Has3(thing, AActor::MF3_GHOST) && Has2(mover, AActor::MF2_THRUGHOST)))
		return ECheck::Pass;
	// Heights that just touch still count as a hit here: with a top at 56, a missile at 56 hits
	// and one above it flies over. The pass-over test in CheckThing lets the touching case through
	// earlier when it applies.
	if (mover->Z > top || thing->Z > TopOf(mover))
		return ECheck::Pass;
	// Masking first makes this true only when the TALVOBOUNCE bits are set and the rest of the
	// TESKBOUNCE mask is clear. Such a missile with no damage hurts nothing: it passes its shooter
	// and stops at solid things.
	if ((mover->flagword2 & AActor::MF2_TESKBOUNCE) == AActor::MF2_TALVOBOUNCE && mover->damage == 0)
	{
		if (thing == mover->target)
			return ECheck::Pass;
		return Has1(thing, AActor::MF_SOLID) ? ECheck::Block : ECheck::Pass;
	}
	int32_t rule;
	{
		// The braces end the guard right after the call, so the code below works with the outer
		// test's values again.
		FOuterTestKept kept;
		rule = mover->MissileContactRule(thing);
	}
	// 0 stops the missile without damage, 1 lets it through, and any other answer leaves the
	// decision to the tests below.
	if (rule == 0)
		return ECheck::Block;
	if (rule == 1)
		return ECheck::Pass;
	if (AActor *shooter = mover->target)
	{
		// The shooter's own body does not stop the missile, which starts out inside or close to
		// it.
		if (thing == shooter)
			return ECheck::Pass;
		// MayHurt is asked only when neither side is a player, so its rules do not shield players
		// from monsters or monsters from players.
		if (thing->playerrecord == nullptr && shooter->playerrecord == nullptr && !MayHurt(thing, shooter))
			return ECheck::Block;
	}
	if (!Has1(thing, AActor::MF_SHOOTABLE))
		return Has1(thing, AActor::MF_SOLID) ? ECheck::Block : ECheck::Pass;
	if (Has4(thing, AActor::MF4_SPECTRAL) && !Has4(mover, AActor::MF4_SPECTRAL))
		return ECheck::Pass;

	const bool bloodless = Has3(mover, AActor::MF3_BLOODLESSIMPACT);
	if (PositionTest.RipperPass)
	{
		// A ripper overlaps the same thing over several tests but hurts it once. Only the latest
		// thing is remembered, so one that comes up again after another was ripped is hurt again.
		if (thing != PositionTest.LastRippedThing)
		{
			// Set before the guard takes its copy, so that putting the values back cannot undo it.
			PositionTest.LastRippedThing = thing;
			FOuterTestKept kept;
			if (CanBleed(thing) && !bloodless)
				P_SprayRipperBlood(mover, thing);
			S_PlayNamed(mover, RipSoundChannel, "misc/ripslop", 1, ATTN_IDLE);
			const int32_t damage = mover->GetMissileDamage(3, 2);
			P_InflictDamage(thing, mover, mover->target, damage, DamageTypeOf(mover), 0);
			if (!bloodless)
				P_TraceBleedFrom(damage, thing, mover);
			if (Has2(thing, AActor::MF2_PUSHABLE) && !Has2(mover, AActor::MF2_CANNOTPUSH))
			{
				thing->MomX = fixed_t(uint32_t(thing->MomX) + uint32_t(mover->MomX >> 2));
				thing->MomY = fixed_t(uint32_t(thing->MomY) + uint32_t(mover->MomY >> 2));
			}
		}
		PositionTest.CrossedSpecialLines.clear();
		return ECheck::Pass;
	}
	FOuterTestKept kept;
	const int32_t damage = mover->GetMissileDamage(Has4(mover, AActor::MF4_VENDILDAMAGE) ? 3 : 7, 1);
	if (damage == 0)
		return ECheck::Block;
	// Negative damage heals: -20 becomes a P_AddHealth of 20, which adds up to the maximum. The
	// sign has to be turned, because P_AddHealth reads a negative amount as a percentage.
	if (damage < 0)
	{
		P_AddHealth(thing, -damage);
		return ECheck::Block;
	}
	P_InflictDamage(thing, mover, mover->target, damage, DamageTypeOf(mover), 0);
	// The draw stands last, so no number is used up when the missile does not splatter or the
	// thing cannot bleed.
	if (Has5(mover, AActor::MF5_BLOODSPLATTER) && CanBleed(thing) && !bloodless &&
	    CheckThingRandom.NextByte() <= SplatterChance)
		P_SprayBloodSplatter(mover->X, mover->Y, mover->Z, thing);
	if (!bloodless)
		P_TraceBleedFrom(damage, thing, mover);
	return ECheck::Block;
}

// Sorts out one thing near the tested spot: first whether the two boxes meet, then whether the
// mover can pass above or below, then what the contact does, by the kind of mover: charging,
// blasted, walking or missile.
ECheck CheckThing(AActor *thing)
{
	FPositionTest &test = PositionTest;
	AActor *mover = test.TestThing;
	if (thing == mover || !Has1(thing, AActor::MF_PICKUPITEM | AActor::MF_SOLID | AActor::MF_SHOOTABLE))
		return ECheck::Pass;
	if (BoxesApart(thing, test.TestX, test.TestY, mover->radius))
		return ECheck::Pass;
	// Noted before the outcome is known, so that on a block the caller can tell which thing did
	// it. It also stays set after a pass, so it means something only next to a block.
	test.TestBlockThing = thing;
	const int64_t top = TopOf(thing);
	const bool passOver = !PassOverDisabled();
	constexpr uint32_t airborne = AActor::MF_SKULLFLY | AActor::MF_MISSILE | AActor::MF_FLOAT | AActor::MF_NOGRAVITY;
	// A walking monster may take a bridge's top as its floor when that is within a step: standing
	// at 0 with a step height of 24, it accepts a top at 16 but not one at 32. P_TestThingPosition
	// later uses this height for the drop-off.
	if (passOver && !Has1(mover, airborne) && Has1(thing, AActor::MF_SOLID) &&
	    Has4(thing, AActor::MF4_ACTLIKEBRIDGE) && Has3(mover, AActor::MF3_ISMONSTER) && top >= test.TestFloorZ &&
	    top <= int64_t(mover->Z) + mover->maxstepheight)
	{
		test.TestFloorZ = fixed_t(top);
		test.TestBridgeThing = thing;
	}
	if (passOver && (Has2(mover, AActor::MF2_CANPASS) || Has4(thing, AActor::MF4_ACTLIKEBRIDGE)))
	{
		// Two DONTOVERLAP actors block each other even when one is far above the other, so this
		// has to come before the height test.
		if (Has3(mover, AActor::MF3_DONTOVERLAP) && Has3(thing, AActor::MF3_DONTOVERLAP))
			return ECheck::Block;
		// Touching is enough to pass: a mover standing at 56 on a thing whose top is 56 is clear.
		if (top <= mover->Z || TopOf(mover) <= thing->Z)
			return ECheck::Pass;
	}
	if (Has1(mover, AActor::MF_SKULLFLY))
	{
		{
			FOuterTestKept kept;
			mover->ChargeImpact(thing);
		}
		// Cleared after the guard has ended, since the guard would put the thing back. With no
		// blocker named, the caller stops at once and does not look for a step up.
		test.TestBlockThing = nullptr;
		return ECheck::Block;
	}
	if (Has2(mover, AActor::MF2_BLASTED) && Has1(thing, AActor::MF_SHOOTABLE) && !Has2(thing, AActor::MF2_BOSS) &&
	    Has3(thing, AActor::MF3_ISMONSTER))
		return BlastInto(mover, thing);
	if (!Has1(mover, AActor::MF_MISSILE))
		return TouchAsWalker(mover, thing);
	return HitAsMissile(mover, thing);
}

// Blocked by a line: a blasted mover is hurt, and a line with a special is
// pushed or hit.
bool BlockByLine(AActor *mover, FLine *line)
{
	// Set before the guard copies the values, so the line is still named as the blocker
	// afterwards.
	PositionTest.TestBlockLine = line;
	FOuterTestKept kept;
	// A mass of 100 gives 100 >> 5 = 3 points of damage, with nobody held responsible.
	if (Has2(mover, AActor::MF2_BLASTED))
		P_InflictDamage(mover, nullptr, nullptr, mover->mass >> 5, NAME_Melee, 0);
	if (line->Special == 0)
		return false;
	// A mover that can push walls stops here, so the line is not also activated as an impact.
	if (Has2(mover, AActor::MF2_CANPUSHWALLS))
	{
		P_TriggerLineSpecial(line, mover, 0, ACT_Push);
		return false;
	}
	if (Has2(mover, AActor::MF2_ACTIVATEIMPACT))
	{
		// The shooter counts as the one who activates the line, unless the level gives that to the
		// missile. A missile without a shooter activates it itself.
		const bool shooterActivates = Has1(mover, AActor::MF_MISSILE) && mover->target != nullptr &&
		                              (LevelState.Flags2 & LEVEL2_MissilesActivateImpact) == 0;
		P_TriggerLineSpecial(line, shooterActivates ? mover->target : mover, 0, ACT_Impact);
	}
	return false;
}

// Monster-blocking lines stop monsters, not players.
bool LineBlocks(const AActor *mover, const FLine *line)
{
	const uint32_t flags = line->Flags;
	if ((flags & (LF_Blocking | LF_BlockEverything)) != 0)
		return true;
	if ((flags & LF_BlockMonsters) != 0 && mover->playerrecord == nullptr && !Has3(mover, AActor::MF3_NOBLOCKMONST))
		return true;
	if ((flags & LF_BlockPlayers) != 0 && mover->playerrecord != nullptr)
		return true;
	return (flags & LF_BlockFloaters) != 0 && Has1(mover, AActor::MF_FLOAT);
}

// 46340 / 65536 is about 0.707, the cosine of 45 degrees; a level floor has 65536 and so is not
// steep.
bool IsSteep(const FSectorPlane &floor)
{
	return floor.C <= SteepFloorNormalZ;
}

// A mover already touching a steep floor is not held back by CheckLine, otherwise it could not
// move off the slope.
bool TouchesSteepFloor(const AActor *mover)
{
	for (const FSecnode *node = mover->touchlist; node != nullptr; node = node->thingNext)
	{
		if (IsSteep(node->sector->FloorPlane))
			return true;
	}
	return false;
}

// The point of the line nearest to the tested spot, where a sloped opening
// is measured, and the reference point that tells which side's floor counts
// when the floors meet there. The fraction is compared with the ends in
// floating point before it becomes an integer, so that a zero-length line or
// a spot far beyond an end cannot overflow.
void NearestOpeningPoint(const FLine *line, const AActor *mover, fixed_t point[2], fixed_t reference[2])
{
	const FPositionTest &test = PositionTest;
	const FVertex *start = line->StartVertex;
	// The start vertex is the answer for a line without length and for spots before the start, so
	// the early returns below need no more work.
	point[0] = start->X;
	point[1] = start->Y;
	reference[0] = test.TestX;
	reference[1] = test.TestY;
	const float dx = float(line->Dx), dy = float(line->Dy);
	const float lengthSquared = dx * dx + dy * dy;
	if (lengthSquared == 0)
		return;
	const float along = float(int64_t(test.TestX) - start->X) * dx + float(int64_t(test.TestY) - start->Y) * dy;
	const float r = along / lengthSquared;
	if (r <= 0)
		return;
	// A spot 32 units along a line of 128 gives r = 0.25 and m = 4194304, and the point again lies
	// 32 units from the start. At r of 1 or more, m is set to the full value directly, without
	// converting a possibly huge float.
	const int64_t m = r < 1 ? int64_t(r * float(ProjectionOne)) : ProjectionOne;
	if (m <= 0)
		return;
	if (m >= ProjectionOne)
	{
		point[0] = line->EndVertex->X;
		point[1] = line->EndVertex->Y;
		reference[0] = mover->X;
		reference[1] = mover->Y;
		return;
	}
	point[0] = fixed_t(uint32_t(start->X + ((m * line->Dx) >> 24)));
	point[1] = fixed_t(uint32_t(start->Y + ((m * line->Dy) >> 24)));
}

// Reads OpeningBottom, so it has to follow P_ComputeLineOpening. In GAME_Vendil maps without the
// extended flag, a railing counts only where the opening's floor is level with the floor of the
// mover's present sector.
bool RaiseForRailing(const AActor *mover, fixed_t x, fixed_t y)
{
	if (GameProfile.GameType != GAME_Vendil || (LevelState.Flags & LEVEL_ExtendedMap) != 0)
		return true;
	return mover->cursector != nullptr && OpeningBottom == mover->cursector->FloorPlane.HeightAt(x, y);
}

// Returns true to go on to the next line. A line that does not block narrows the gap found so far:
// the lowest ceiling, the highest floor and the lowest drop-off win.
bool CheckLine(FLine *line)
{
	FPositionTest &test = PositionTest;
	AActor *mover = test.TestThing;
	const fixed_t *box = test.TestBox;
	// Any side result but -1 means that the whole box lies on one side, so the line is not
	// crossed.
	if (!P_BoxOverlapsLineBox(box, line) || P_BoxSideOfLine(box, line) != -1)
		return true;
	if (line->BackSector == nullptr)
		return BlockByLine(mover, line);
	bool railing = false;
	// Missiles heed only lines that block everything. A railing replaces the blocking test: it
	// raises the opening's floor below instead of stopping the mover outright.
	if (!Has1(mover, AActor::MF_MISSILE) || (line->Flags & LF_BlockEverything) != 0)
	{
		if ((line->Flags & LF_Railing) != 0)
			railing = true;
		else if (LineBlocks(mover, line))
			return BlockByLine(mover, line);
	}
	// Walkers without DROPOFF may not cross onto or along a steep floor unless they already touch
	// one.
	if (!Has1(mover, AActor::MF_NOCLIP | AActor::MF_DROPOFF | AActor::MF_NOGRAVITY) &&
	    (IsSteep(line->FrontSector->FloorPlane) || IsSteep(line->BackSector->FloorPlane)) &&
	    !TouchesSteepFloor(mover))
	{
		test.TestBlockLine = line;
		return false;
	}
	fixed_t point[2] = {test.TestX, test.TestY}, reference[2] = {test.TestX, test.TestY};
	if (P_LineHasSlopedPlane(line))
		NearestOpeningPoint(line, mover, point, reference);
	P_ComputeLineOpening(line, point[0], point[1], reference[0], reference[1]);
	// An opening floor at 0 then counts as 32, so the railing acts as a step of that height.
	if (railing && RaiseForRailing(mover, point[0], point[1]))
		OpeningBottom = fixed_t(uint32_t(OpeningBottom) + uint32_t(RailingHeight));

	// Equal heights change nothing, so of several lines with the same ceiling the first one met
	// stays recorded. The block line is noted even when the test goes on to succeed.
	if (OpeningTop < test.TestCeilingZ)
	{
		test.TestCeilingZ = OpeningTop;
		test.TestCeilingSector = OpeningTopSector;
		test.TestCeilingTexture = OpeningTopSector->CeilingTexture;
		test.TestCeilingLine = test.TestBlockLine = line;
	}
	if (OpeningBottom > test.TestFloorZ)
	{
		test.TestFloorZ = OpeningBottom;
		test.TestFloorSector = OpeningBottomSector;
		test.TestFloorTexture = OpeningBottomSector->FloorTexture;
		test.TestBlockLine = line;
	}
	if (OpeningLowFloor < test.TestDropoffZ)
		test.TestDropoffZ = OpeningLowFloor;
	// Only collected here, not triggered; the list may hold lines even when a later one makes the
	// test fail.
	if (line->Special != 0)
		test.CrossedSpecialLines.push_back(line);
	return true;
}

// Everything starts from the sector under the tested centre. The ripping state is left alone on
// purpose of carrying over from test to test, and the block and bridge things are cleared later by
// the caller.
void StartTest(AActor *thing, fixed_t x, fixed_t y, FSector *sector)
{
	FPositionTest &test = PositionTest;
	P_BoxAround(test.TestBox, x, y, thing->radius);
	test.TestThing = thing;
	test.TestFlags = thing->flagword1;
	test.TestX = x;
	test.TestY = y;
	test.TestFloorZ = test.TestDropoffZ = sector->FloorPlane.HeightAt(x, y);
	test.TestCeilingZ = sector->CeilingPlane.HeightAt(x, y);
	test.TestFloorTexture = sector->FloorTexture;
	test.TestCeilingTexture = sector->CeilingTexture;
	test.TestFloorSector = test.TestCeilingSector = test.TestCenterSector = sector;
	test.TestCeilingLine = test.TestBlockLine = nullptr;
	test.CrossedSpecialLines.clear();
}
}  // namespace

// Checks the things in reach first and the lines second, leaving what it found in PositionTest.
// False with TestBlockThing set after both walks means that the spot would fit if the actor
// stepped up onto that thing.
bool P_TestThingPosition(AActor *thing, fixed_t x, fixed_t y)
{
	FPositionTest &test = PositionTest;
	const FSubsector *where = R_SubsectorAtPoint(x, y);
	// Without a level there is nowhere to fit.
	if (where == nullptr || where->Sector == nullptr)
		return false;
	StartTest(thing, x, y, where->Sector);
	FSeenWalk seen(PositionSeen);
	P_StartLineWalk();
	// A NOCLIP actor that is not charging fits anywhere, touches nothing and gets the heights of
	// the centre's sector.
	if (Has1(thing, AActor::MF_NOCLIP) && !Has1(thing, AActor::MF_SKULLFLY))
		return true;

	FRaisedHeight height(thing, thing->playerrecord != nullptr);
	test.TestBlockThing = test.TestBridgeThing = nullptr;
	AActor *stepOn = nullptr;
	constexpr uint32_t airborne = AActor::MF_SKULLFLY | AActor::MF_MISSILE | AActor::MF_FLOAT;
	// A blocker the thing may step onto, or one entirely above a player's
	// real top, does not end the walk: it goes on after the blocker.
	auto check = [&](AActor *other) {
		if (CheckThing(other) == ECheck::Pass)
			return true;
		AActor *blocker = test.TestBlockThing;
		if (blocker == nullptr || PassOverDisabled())
			return false;
		// With the thing at 0 and a step height of 24, a blocker whose top is at 20 is remembered
		// instead of ending the walk. Of several, the one with the highest base is kept. Players
		// cannot be stepped onto.
		if (blocker->playerrecord == nullptr && !Has1(thing, airborne) &&
		    TopOf(blocker) - thing->Z <= thing->maxstepheight)
		{
			if (stepOn == nullptr || blocker->Z > stepOn->Z)
				stepOn = blocker;
			test.TestBlockThing = nullptr;
			return true;
		}
		// The raised height is in force: a 56-unit player standing at 0 reaches 80, and a blocker
		// at 60 gives 20, within the step height of 24, so it is above the real top of 56.
		if (thing->playerrecord != nullptr && TopOf(thing) - blocker->Z <= thing->maxstepheight)
		{
			// Stepping up would push the player into this thing, so having found something to step
			// onto makes it a real blocker.
			if (stepOn != nullptr)
				return false;
			test.TestBlockThing = nullptr;
			return true;
		}
		return false;
	};
	const bool thingsFit = P_ForEachCellOfBox(test.TestBox, [&](int64_t column, int64_t row) {
		return P_ForEachThingInBlock(column, row, check, PositionSeen);
	});
	if (!thingsFit)
		return false;
	// The lines and the gap test below need the real height, or a player would be refused gaps
	// that it fits.
	height.Restore();
	// Started afresh, because a callback during the thing walk may have run a test with a line
	// walk of its own.
	P_StartLineWalk();
	test.TestBlockThing = nullptr;
	if (Has1(thing, AActor::MF_NOCLIP))
	{
		test.TestBlockThing = stepOn;
		return stepOn == nullptr;
	}

	// TestDropoffZ still holds the centre sector's floor, as only lines lower it. Restarting from
	// it keeps a bridge's top out of the comparison with the lines; the saved height comes back
	// below as the drop-off alone.
	const fixed_t bridgeFloor = test.TestFloorZ;
	test.TestFloorZ = test.TestDropoffZ;
	const bool linesFit = P_ForEachCellOfBox(test.TestBox, [](int64_t column, int64_t row) {
		return P_ForEachLineInBlock(column, row, CheckLine);
	});
	if (!linesFit)
		return false;
	// A gap exactly as high as the thing is enough.
	if (int64_t(test.TestCeilingZ) - test.TestFloorZ < thing->height)
		return false;
	test.TestBlockThing = stepOn;
	if (test.TestBridgeThing != nullptr)
		test.TestDropoffZ = bridgeFloor;
	return stepOn == nullptr;
}

// Looks for a solid thing in the actor's present place and hurts, touches or moves nothing. With
// stopAtFirst the first one found ends the walk; otherwise the one with the highest top is
// reported.
bool P_TestThingOverlap(AActor *thing, bool stopAtFirst)
{
	FPositionTest &test = PositionTest;
	test.OverlapThing = nullptr;
	if (Has1(thing, AActor::MF_NOCLIP))
		return true;
	test.TestFlags = stopAtFirst ? 1 : 0;
	fixed_t box[4];
	P_BoxAround(box, thing->X, thing->Y, thing->radius);
	FSeenWalk seen(OverlapSeen);
	const int64_t top = TopOf(thing);
	auto examine = [&](AActor *other) {
		if (other == thing || !Has1(other, AActor::MF_SOLID) ||
		    Has1(other, AActor::MF_CORPSE | AActor::MF_NOCLIP | AActor::MF_PICKUPITEM))
			return true;
		// An item minds only things that act like bridges.
		if (!Has4(other, AActor::MF4_ACTLIKEBRIDGE) && Has1(thing, AActor::MF_PICKUPITEM))
			return true;
		const int64_t otherTop = TopOf(other);
		// The two ends differ: a thing whose top is exactly at the actor's feet counts as
		// overlapping, one that starts exactly at its top does not.
		if (otherTop < thing->Z || other->Z >= top)
			return true;
		if (!stopAtFirst && test.OverlapThing != nullptr && otherTop < TopOf(test.OverlapThing))
			return true;
		if (BoxesApart(other, thing->X, thing->Y, thing->radius))
			return true;
		test.OverlapThing = other;
		return !stopAtFirst;
	};
	P_ForEachCellOfBox(box, [&](int64_t column, int64_t row) {
		return P_ForEachThingInBlock(column, row, examine, OverlapSeen);
	});
	return test.OverlapThing == nullptr;
}

// Only TAKESITEMS is put back: a flag a touched thing changed meanwhile
// stays changed.
bool P_ActorFitsHere(AActor *thing)
{
	const bool takesItems = Has1(thing, AActor::MF_TAKESITEMS);
	thing->flagword1 &= ~AActor::MF_TAKESITEMS;
	const bool fits = P_TestThingPosition(thing, thing->X, thing->Y);
	if (takesItems)
		thing->flagword1 |= AActor::MF_TAKESITEMS;
	if (!fits)
		return false;
	// Compared with the floor and ceiling stored in the actor, not with those the test has just
	// found.
	int64_t z = thing->Z;
	// The bob offset the actor was given, which follows the map time.
	if (Has2(thing, AActor::MF2_FLOATBOB))
		z -= BobWave[uint32_t(thing->bobphase + LevelState.LevelTime - 1) & (BobPhases - 1)];
	if (z < thing->FloorZ)
		return false;
	return thing->CeilingZ >= z + thing->height;
}

// The heights are stored even when the actor does not fit, and then cover just what was seen
// before the walk stopped. Unlike P_ActorFitsHere, it leaves TAKESITEMS on, so items may be picked
// up here.
bool P_RefreshFloorCeiling(AActor *thing)
{
	const bool fits = P_TestThingPosition(thing, thing->X, thing->Y);
	const FPositionTest &test = PositionTest;
	thing->FloorZ = test.TestFloorZ;
	thing->CeilingZ = test.TestCeilingZ;
	thing->dropfloorz = test.TestDropoffZ;
	thing->floortexture = test.TestFloorTexture;
	thing->ceilingtexture = test.TestCeilingTexture;
	thing->floorsource = test.TestFloorSector;
	thing->ceilingsource = test.TestCeilingSector;
	return fits;
}
