// The vertical auto-aim. A walk along the aim's direction narrows a window of
// pitches through every opening it passes and takes the first shootable
// thing seen inside it, or, by sv_smartaim, the best one of the walk. Each
// aim keeps its window in its own record: nothing run during the walk can
// aim again, but nothing needs to rely on that.
#include "play/actors/p_aim.h"

#include <algorithm>
#include <utility>
#include <cstdint>

#include "core/m_fixed.h"
#include "game/d_userinfo.h"
#include "game/g_level.h"
#include "maps/r_defs.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_map.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_player.h"
#include "render/r_main.h"
#include "render/r_tables.h"

CVAR(Int, sv_smartaim, 0, CVF_Saved | CVF_ServerInfo)

AActor *AimTarget = nullptr;
angle_t AimPitch = 0;
fixed_t ShootZ = 0;

namespace
{
// The height of a shot of anything but a player above the shooter's middle.
constexpr fixed_t NonPlayerShotRaise = 8 * FRACUNIT;

// sv_smartaim levels.
enum ESmartAim : int32_t
{
	SMARTAIM_First = 0,
	SMARTAIM_PreferMonsters = 1,
	SMARTAIM_ForgetFriends = 2,
	SMARTAIM_ForgetOthers = 3,
};

fixed_t SaturatedFixed(int64_t value)
{
	return fixed_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

int32_t Signed(angle_t angle)
{
	return int32_t(angle);
}

// The pitch (down positive) from the shot's start to a height at a distance.
int32_t PitchTo(fixed_t dist, fixed_t z)
{
	return -Signed(R_VectorAngle(0, ShootZ, dist, z));
}

bool ThroughGhosts(const AActor *shooter)
{
	const AWeapon *weapon = P_ShooterWeapon(shooter);
	return weapon != nullptr && (weapon->flagword2 & AActor::MF2_THRUGHOST) != 0;
}

angle_t DefaultAimRange(const AActor *shooter)
{
	const FPlayer *player = shooter->playerrecord;
	if (player == nullptr || !G_FreelookAllowed())
		return AimRangeWidest;
	return std::clamp(player->playerInfo.AimDistance, AimRangeNarrowest, AimRangeWidest);
}

// Where a walk along an angle ends, and how far it goes.
struct FTraceReach
{
	fixed_t EndX, EndY;
	fixed_t Distance;
};

FTraceReach ReachAlong(fixed_t x, fixed_t y, angle_t angle, fixed_t distance);

struct FAimCandidate
{
	AActor *Thing = nullptr;
	int32_t Pitch = 0;
};

class FAimWalk
{
public:
	FAimWalk(AActor *shooter, angle_t vrange, bool aimAtFriends)
		: Shooter(shooter),
		  TopPitch(Signed(angle_t(shooter->Pitch) - vrange)),
		  BottomPitch(Signed(angle_t(shooter->Pitch) + vrange)),
		  AtFriends(aimAtFriends)
	{
	}

	void Run(fixed_t x1, fixed_t y1, const FTraceReach &reach)
	{
		Range = reach.Distance;
		StartX = x1;
		StartY = y1;
		P_NudgeTraceStart(StartX, StartY);
		Dx = fixed_t(uint32_t(reach.EndX) - uint32_t(StartX));
		Dy = fixed_t(uint32_t(reach.EndY) - uint32_t(StartY));
		P_TraceIntercepts(x1, y1, reach.EndX, reach.EndY, PT_AddLines | PT_AddThings,
			[this](const FIntercept &in) { return in.isLine ? OnLine(in) : OnThing(in); });
	}

	// The thing aimed at, falling back on the candidates of the walk.
	FAimCandidate Result() const
	{
		if (Taken.Thing != nullptr)
			return Taken;
		if (Other.Thing != nullptr)
			return Other;
		return Friend;
	}

private:
	fixed_t DistanceAt(fixed_t fraction) const { return SaturatedFixed(int64_t(Range) * fraction >> FRACBITS); }

	bool OnLine(const FIntercept &in)
	{
		const FLine *line = in.target.line;
		if ((line->Flags & LF_TwoSided) == 0 || line->BackSector == nullptr ||
		    (line->Flags & LF_BlockEverything) != 0)
			return false;
		P_ComputeLineOpening(line, fixed_t(uint32_t(int64_t(StartX) + FixedMul(in.fraction, Dx))),
			fixed_t(uint32_t(int64_t(StartY) + FixedMul(in.fraction, Dy))));
		if (OpeningBottom >= OpeningTop)
			return false;
		const fixed_t dist = DistanceAt(in.fraction);
		BottomPitch = std::min(BottomPitch, PitchTo(dist, OpeningBottom));
		TopPitch = std::max(TopPitch, PitchTo(dist, OpeningTop));
		return TopPitch < BottomPitch;
	}

	bool OnThing(const FIntercept &in)
	{
		AActor *thing = in.target.thing;
		if (thing == Shooter || (thing->flagword1 & AActor::MF_SHOOTABLE) == 0)
			return true;
		if ((thing->flagword3 & AActor::MF3_GHOST) != 0 && ThroughGhosts(Shooter))
			return true;
		const fixed_t dist = DistanceAt(in.fraction);
		const int32_t top = PitchTo(dist, SaturatedFixed(int64_t(thing->Z) + thing->height));
		if (top > BottomPitch)
			return true;
		const int32_t bottom = PitchTo(dist, thing->Z);
		if (bottom < TopPitch)
			return true;
		const int32_t pitch = std::min(bottom, BottomPitch) / 2 + std::max(top, TopPitch) / 2;
		return Consider(thing, pitch);
	}

	// Whether the walk goes on after the thing in the window.
	bool Consider(AActor *thing, int32_t pitch)
	{
		const int32_t smart = sv_smartaim;
		if (smart == SMARTAIM_First || AtFriends)
		{
			Taken = {thing, pitch};
			return false;
		}
		if (P_AreAllies(Shooter, thing))
		{
			if (smart < SMARTAIM_ForgetFriends)
				Friend = {thing, pitch};
			return true;
		}
		if ((thing->flagword3 & AActor::MF3_ISMONSTER) != 0)
		{
			Taken = {thing, pitch};
			return false;
		}
		if (smart < SMARTAIM_ForgetOthers)
			Other = {thing, pitch};
		return true;
	}

	AActor *const Shooter;
	int32_t TopPitch, BottomPitch;  // the window still open, down positive
	const bool AtFriends;
	fixed_t Range = 0;
	fixed_t StartX = 0, StartY = 0, Dx = 0, Dy = 0;
	FAimCandidate Taken, Friend, Other;
};
FTraceReach ReachAlong(fixed_t x, fixed_t y, angle_t angle, fixed_t distance)
{
	const uint32_t fine = angle >> AngleToFineShift;
	const int64_t units = distance >> FRACBITS;
	const int64_t dx = units * FineSineTable[fine + FineAngles / 4];
	const int64_t dy = units * FineSineTable[fine];
	// The largest part of the way that keeps both coordinates inside 32 bits,
	// in 16.16: going on past the edge would wrap to the far side of the map.
	int64_t part = FRACUNIT;
	for (const auto &[start, delta] : {std::pair<int64_t, int64_t>{x, dx}, {y, dy}})
	{
		const int64_t room = delta > 0 ? INT32_MAX - start : delta < 0 ? start - INT32_MIN : 0;
		const int64_t magnitude = delta < 0 ? -delta : delta;
		if (magnitude > room)
			part = std::min(part, (room << FRACBITS) / magnitude);
	}
	if (part == FRACUNIT)
		return {fixed_t(x + dx), fixed_t(y + dy), distance};
	return {fixed_t(x + (dx * part >> FRACBITS)), fixed_t(y + (dy * part >> FRACBITS)),
		fixed_t(int64_t(distance) * part >> FRACBITS)};
}

}  // namespace

AWeapon *P_ShooterWeapon(const AActor *shooter)
{
	if (shooter == nullptr || shooter->playerrecord == nullptr)
		return nullptr;
	return shooter->playerrecord->activeWeapon;
}

fixed_t P_ShotHeight(AActor *shooter)
{
	int64_t z = int64_t(shooter->Z) + shooter->height / 2 - shooter->footclip;
	const FPlayer *player = shooter->playerrecord;
	if (player != nullptr && shooter->FetchClass()->IsDescendantOf(&APlayerPawn::StaticClass))
		z += FixedMul(player->crouchScale, static_cast<APlayerPawn *>(shooter)->attackzoffset);
	else
		z += NonPlayerShotRaise;
	return SaturatedFixed(z);
}

angle_t P_FindAimTarget(AActor *shooter, angle_t angle, fixed_t distance, angle_t vrange, bool aimAtFriends)
{
	AimTarget = nullptr;
	if (shooter == nullptr)
	{
		AimPitch = 0;
		return 0;
	}
	ShootZ = P_ShotHeight(shooter);
	if (vrange == 0)
		vrange = DefaultAimRange(shooter);
	AttackRange = distance;
	FAimWalk walk(shooter, vrange, aimAtFriends);
	walk.Run(shooter->X, shooter->Y, ReachAlong(shooter->X, shooter->Y, angle, distance));
	const FAimCandidate found = walk.Result();
	AimTarget = found.Thing;
	AimPitch = found.Thing != nullptr ? angle_t(found.Pitch) : angle_t(shooter->Pitch);
	return AimPitch;
}
