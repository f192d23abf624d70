// The pain elemental's launching of lost souls, one in front or two to the
// sides while it attacks and three as it dies. A soul that would not fit is
// killed at once by its launcher instead of being removed unseen.
#include "games/tesk/a_teskactions.h"

#include <cstdint>

#include "actordefs/d_actions.h"
#include "actordefs/defaults.h"
#include "core/dthinker.h"
#include "core/m_fixed.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "game/d_gameflags.h"
#include "games/tesk/a_teskmonsterattacks.h"
#include "maps/r_defs.h"
#include "objects/a_commonactions.h"
#include "play/actors/actor.h"
#include "play/actors/p_actionfunctions.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_map.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_teleportmove.h"
#include "render/r_main.h"

namespace
{
constexpr uint32_t CompatLimitPain = 0x4;
constexpr int32_t SoulLimit = 20;
constexpr fixed_t SoulStartHeight = 8 * FRACUNIT;
constexpr fixed_t CeilingPushDown = 2 * FRACUNIT;
constexpr fixed_t SoulPrestep = 4 * FRACUNIT;
constexpr angle_t SideAngle = 0x20000000;     // 45 degrees
constexpr angle_t QuarterAngle = 0x40000000;  // 90 degrees
constexpr const char *DefaultSoulClass = "LostSoul";
// A stat past the last walks every stat's list.
constexpr int EveryActorStat = MAX_STATNUM + 1;

// The class the action's optional argument names, else the lost soul.
const FObjectClass *SoulClass()
{
	const int32_t index = DEF_GetActionParamIndex(1);
	if (index >= 0)
	{
		const int32_t word = ActionCallWords.ActionArgumentWords[unsigned(index)];
		if (word > 0 && word < NameTable.Count())
		{
			if (const FObjectClass *type = TESK_ActorClassNamed(FNameRef(EPredefinedName(word)).GetText()))
				return type;
		}
	}
	return TESK_ActorClassNamed(DefaultSoulClass);
}

bool SoulLimitReached(const FObjectClass *type)
{
	if ((EffectiveCompatFlags & CompatLimitPain) == 0)
		return false;
	int32_t count = 0;
	FThinkerWalker walker(&AActor::StaticClass, EveryActorStat);
	while (DThinker *thinker = walker.Next())
	{
		if (static_cast<AActor *>(thinker)->FetchClass() == type && ++count >= SoulLimit)
			return true;
	}
	return false;
}

// Against the ceiling a floater is pushed down and damped instead.
bool NoRoomAbove(AActor *actor)
{
	if (int64_t(actor->Z) + SoulStartHeight + actor->height <= actor->CeilingZ)
		return false;
	if ((actor->flagword1 & AActor::MF_FLOAT) != 0)
	{
		actor->MomZ -= CeilingPushDown;
		actor->flagword1 |= AActor::MF_INFLOAT;
		actor->flagword4 |= AActor::MF4_VERTICALDRAG;
	}
	return true;
}

DEFAULTS_ACCESS fixed_t ClassRadius(const FObjectClass *type)
{
	return type->Defaults != nullptr ? reinterpret_cast<const AActor *>(type->Defaults)->radius : 0;
}

bool SoulFits(AActor *soul)
{
	const FSector *sector = soul->cursector;
	if (sector != nullptr)
	{
		if (int64_t(soul->Z) > int64_t(sector->CeilingPlane.HeightAt(soul->X, soul->Y)) - soul->height)
			return false;
		if (soul->Z < sector->FloorPlane.HeightAt(soul->X, soul->Y))
			return false;
	}
	return P_TestThingPosition(soul, soul->X, soul->Y);
}

// Launches one soul of the class from the pain elemental along the angle.
void P_PainShootSkull(AActor *actor, angle_t angle, const FObjectClass *type)
{
	if (type == nullptr || actor->damagetype == NAME_Massacre)
		return;
	if (NoRoomAbove(actor))
		return;
	if (SoulLimitReached(type))
		return;
	const int64_t prestep = SoulPrestep + (3 * (int64_t(actor->radius) + ClassRadius(type))) / 2;
	const fixed_t step = fixed_t(prestep);
	const fixed_t x = actor->X + FixedMul(step, FineSineTable[(angle >> AngleToFineShift) + FineAngles / 4]);
	const fixed_t y = actor->Y + FixedMul(step, FineSineTable[angle >> AngleToFineShift]);
	if (P_IsPathBlockedByLine(actor, x, y))
		return;
	AActor *soul = P_CreateActor(type, x, y, actor->Z + SoulStartHeight, true);
	if (soul == nullptr)
		return;
	if (!SoulFits(soul))
	{
		P_InflictDamage(soul, actor, actor, KillAllDamageAmount, FNameRef(), 0);
		return;
	}
	soul->CopyFriendliness(actor, true);
	A_SkullAttack(soul);
}
}  // namespace

void A_PainAttack(AActor *actor)
{
	if (actor->target == nullptr)
		return;
	const FObjectClass *type = SoulClass();
	A_FaceTarget(actor);
	P_PainShootSkull(actor, actor->Angle, type);
}

void A_DualPainAttack(AActor *actor)
{
	if (actor->target == nullptr)
		return;
	const FObjectClass *type = SoulClass();
	A_FaceTarget(actor);
	P_PainShootSkull(actor, actor->Angle + SideAngle, type);
	P_PainShootSkull(actor, actor->Angle - SideAngle, type);
}

void A_PainDie(AActor *actor)
{
	const FObjectClass *type = SoulClass();
	if (actor->target != nullptr && P_AreAllies(actor, actor->target))
		actor->flagword1 &= ~uint32_t(AActor::MF_FRIENDLY);
	A_NoBlocking(actor);
	P_PainShootSkull(actor, actor->Angle + QuarterAngle, type);
	P_PainShootSkull(actor, actor->Angle + 2 * QuarterAngle, type);
	P_PainShootSkull(actor, actor->Angle + 3 * QuarterAngle, type);
}
