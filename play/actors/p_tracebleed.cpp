// Where a bleeding actor's blood decals are sprayed from and which way: from
// its middle along a given direction, away from the attacker (tilted along
// the attacker's fall or climb), or in a random direction from "TraceBleed".
// The sprays themselves are in p_bloodspray.cpp.
#include "play/actors/p_effect.h"

#include <cmath>

#include "core/m_random.h"
#include "play/actors/actor.h"
#include "play/actors/p_maputl.h"
#include "render/r_tables.h"

namespace
{
fixed_t MiddleOf(const AActor *actor)
{
	return fixed_t(uint32_t(actor->Z) + uint32_t(actor->height / 2));
}
}  // namespace

void P_TraceBleedAngle(int32_t damage, AActor *actor, angle_t angle, int32_t pitch)
{
	if (actor == nullptr)
		return;
	P_SprayBloodDecals(damage, actor->X, actor->Y, MiddleOf(actor), actor, angle, pitch);
}

void P_TraceBleedFrom(int32_t damage, AActor *actor, AActor *attacker)
{
	if (actor == nullptr || attacker == nullptr || (attacker->flagword3 & AActor::MF3_BLOODLESSIMPACT) != 0)
		return;
	int32_t pitch = 0;
	if (attacker->MomZ != 0)
	{
		// atan2 rather than atan of the quotient: an attacker right above
		// or below the victim is at distance 0.
		const fixed_t distance = P_RoughDistance(fixed_t(uint32_t(actor->X) - uint32_t(attacker->X)),
		                                         fixed_t(uint32_t(actor->Y) - uint32_t(attacker->Y)));
		const double slope = std::atan2(double(attacker->MomZ), double(distance));
		pitch = -int32_t(slope * 2147483648.0 / M_PI);
	}
	const angle_t angle = R_VectorAngle(attacker->X, attacker->Y, actor->X, actor->Y);
	P_TraceBleedAngle(damage, actor, angle, pitch);
}

void P_TraceBleedRandom(int32_t damage, AActor *actor)
{
	if (actor == nullptr)
		return;
	const int angleDraw = TraceBleedRandom.NextByte();
	const int pitchDraw = TraceBleedRandom.NextByte();
	P_TraceBleedAngle(damage, actor, angle_t(uint32_t(angleDraw) << 24), int32_t(uint32_t(pitchDraw - 128) << 16));
}
