// The jump and check actions. A jump is never a success of an item's state
// chain, so every one of them clears the running chain's result first,
// whether it jumps or not, even when the call has no argument block.
#include "actordefs/d_jumpactions.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "actordefs/d_actions.h"
#include "actordefs/d_expressions.h"
#include "actordefs/d_genericactions.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "objects/inventory/a_inventory.h"
#include "objects/inventory/wpn_ammo.h"
#include "play/actors/actor.h"
#include "play/actors/p_aim.h"
#include "play/actors/p_bullet.h"
#include "play/actors/p_player.h"
#include "play/actors/p_sight.h"
#include "render/r_sprites.h"
#include "render/r_tables.h"

namespace
{
void ClearChainResult()
{
	if (ActiveStateChain != nullptr)
		ActiveStateChain->Result = 0;
}

// The caller must have checked Present() first: with an index of -1 the cast to unsigned makes a
// huge array index.
int32_t ArgumentWord(int32_t index, int32_t n)
{
	return ActionCallWords.ActionArgumentWords[unsigned(index + n)];
}

// The calling state and the first argument word of a call of count words;
// -1 when the call has no such block (index 0 is a block).
struct FJumpCall
{
	FActorState *State = nullptr;
	int32_t Index = -1;

	bool Present() const { return Index >= 0; }
	int32_t Word(int32_t n) const { return ArgumentWord(Index, n); }
};

// Clears the result before looking for the block, so a call that finds none has still cleared it.
// The lookup also fills in the calling state that JumpTo needs later.
FJumpCall BeginJump(int32_t count)
{
	ClearChainResult();
	FJumpCall call;
	call.Index = DEF_GetActionParamIndex(count, &call.State);
	return call;
}

// stateWord is a position within the block. The word stored there is what goes to DEF_PerformJump.
void JumpTo(AActor *actor, const FJumpCall &call, int32_t stateWord)
{
	DEF_PerformJump(actor, call.State, call.Word(stateWord));
}

// An actor may still hold a player record whose body is another actor; that does not count.
bool IsPlayerBody(const AActor *actor)
{
	return actor->playerrecord != nullptr && actor->playerrecord->body == actor;
}

// What a player's body means by its target: the thing its auto-aim finds.
AActor *AimedTarget(AActor *actor)
{
	// The returned slope is dropped; the call is made for the AimTarget it leaves behind.
	P_AutoAimSlope(actor);
	return AimTarget;
}

// The rough distance in 64 bits: two positions far apart on a large map
// differ by more than a 16.16 number holds.
int64_t RoughDistance64(const AActor *a, const AActor *b)
{
	const int64_t dx = std::llabs(int64_t(b->X) - int64_t(a->X));
	const int64_t dy = std::llabs(int64_t(b->Y) - int64_t(a->Y));
	// The longer side plus half the shorter: 300 and 400 give 700 - 150 = 550, where the true
	// distance is 500.
	return dx < dy ? dx + dy - (dx >> 1) : dx + dy - (dy >> 1);
}

// The block is class, amount, state. Only the search uses owner; the amount is evaluated for
// actor, and actor is the one that jumps.
void JumpIfInventoryOf(AActor *actor, AActor *owner)
{
	const FJumpCall call = BeginJump(3);
	if (!call.Present() || owner == nullptr)
		return;
	const int32_t nameWord = call.Word(0);
	if (nameWord <= 0 || nameWord >= NameTable.Count())
		return;
	const FObjectClass *type = FObjectClass::FindClassByName(FNameRef(EPredefinedName(nameWord)));
	if (type == nullptr)
		return;
	AInventory *item = owner->FindInventory(type);
	if (item == nullptr)
		return;
	const int32_t amount = DEF_EvaluateExpressionInt(call.Word(1), actor);
	// An amount of 0 or less asks for a full stack: with a maximum of 200, holding 50 fails and
	// holding 200 passes.
	const bool enough = amount > 0 ? item->Amount >= amount : item->Amount >= item->MaxAmount;
	if (enough)
		JumpTo(actor, call, 2);
}

bool WithinFieldOfView(const AActor *actor, const AActor *target, angle_t half)
{
	const angle_t toTarget = R_VectorAngle(actor->X, actor->Y, target->X, target->Y);
	// Unsigned subtraction wraps, so a target slightly clockwise of the facing gives a difference
	// just below a full turn.
	const angle_t d = toTarget - actor->Angle;
	// With a half-width of 45 degrees, differences of 30 and 330 pass, one to each side, and 180
	// fails.
	return d <= half || d >= angle_t(0u - half);
}
}  // namespace

angle_t DEF_HalfFieldOfView(double degrees)
{
	if (std::isnan(degrees) || degrees <= 0.0 || degrees >= FullFieldOfViewDegrees)
		return 0;
	// 90 degrees gives 1073741760 / 2 = 536870880, an eighth of a turn. Below 360 the product
	// still fits in 32 bits.
	return angle_t(degrees * JumpAngleUnitsPerDegree) / 2;
}

// The block holds its own length: word 0 is the count of words after it, word 1 the chance, and
// the states start at word 2. It is therefore looked up twice, first for the count alone and then
// whole.
void A_Jump(AActor *actor)
{
	const FJumpCall head = BeginJump(1);
	if (!head.Present())
		return;
	const int32_t count = head.Word(0);
	// A count of 1 leaves no room for a state, and INT32_MAX would overflow in count + 1.
	if (count <= 1 || count == INT32_MAX)
		return;
	const FJumpCall call = BeginJump(count + 1);
	if (!call.Present())
		return;
	const int32_t chance = DEF_EvaluateExpressionInt(call.Word(1), actor);
	if (chance <= 0)
	{
		// A chance of 0 still uses up one random byte, so the generator advances although no jump
		// can follow.
		CustomJumpRandom.NextByte();
		return;
	}
	// A chance of 64 passes for bytes 0 to 63, a quarter of them. From 256 up the jump is certain
	// and no byte is drawn here.
	if (chance < 256 && CustomJumpRandom.NextByte() >= chance)
		return;
	const int32_t states = count - 1;
	// With a count of 4 there are three states; a byte of 200 picks 200 % 3 = 2, which is word 4.
	// A single state draws no byte.
	const int32_t pick = states == 1 ? 0 : CustomJumpRandom.NextByte() % states;
	JumpTo(actor, call, 2 + pick);
}

void A_JumpIf(AActor *actor)
{
	const FJumpCall call = BeginJump(2);
	if (call.Present() && DEF_EvaluateExpressionInt(call.Word(0), actor) != 0)
		JumpTo(actor, call, 1);
}

void A_JumpIfHealthLower(AActor *actor)
{
	const FJumpCall call = BeginJump(2);
	if (call.Present() && actor->health < DEF_EvaluateExpressionInt(call.Word(0), actor))
		JumpTo(actor, call, 1);
}

void A_JumpIfCloser(AActor *actor)
{
	const FJumpCall call = BeginJump(2);
	if (!call.Present())
		return;
	AActor *target = IsPlayerBody(actor) ? AimedTarget(actor) : actor->target;
	if (target == nullptr)
		return;
	const int64_t distance = DEF_FixedOfUnits(DEF_EvaluateExpressionFloat(call.Word(0), actor));
	// Height plays no part, and a target at exactly the given distance does not cause a jump.
	if (RoughDistance64(actor, target) < distance)
		JumpTo(actor, call, 1);
}

void A_JumpIfInventory(AActor *actor)
{
	JumpIfInventoryOf(actor, actor);
}

void A_JumpIfInTargetInventory(AActor *actor)
{
	JumpIfInventoryOf(actor, actor->target);
}

// Here the state is word 0 and the field of view word 1. A player's body ignores the field of
// view, since having an aimed target is enough.
void A_JumpIfTargetInLOS(AActor *actor)
{
	const FJumpCall call = BeginJump(2);
	if (!call.Present())
		return;
	if (IsPlayerBody(actor))
	{
		if (AimedTarget(actor) != nullptr)
			JumpTo(actor, call, 0);
		return;
	}
	AActor *target = actor->target;
	if (target == nullptr || !P_HasLineOfSight(actor, target, SIGHT_SkipVisibility))
		return;
	const angle_t half = DEF_HalfFieldOfView(DEF_EvaluateExpressionFloat(call.Word(1), actor));
	if (half == 0 || WithinFieldOfView(actor, target, half))
		JumpTo(actor, call, 0);
}

void A_JumpIfNoAmmo(AActor *actor)
{
	const FJumpCall call = BeginJump(1);
	// Does nothing while an item's state chain runs, beyond the clearing done by BeginJump.
	if (!call.Present() || ActiveStateChain != nullptr || !IsPlayerBody(actor))
		return;
	AWeapon *weapon = actor->playerrecord->activeWeapon;
	if (weapon == nullptr)
		return;
	const EWeaponFireMode mode = weapon->bAltFire ? FIREMODE_Alternate : FIREMODE_Primary;
	if (!WPN_HasAmmo(weapon, mode, false, true))
		JumpTo(actor, call, 0);
}

void A_CheckFloor(AActor *actor)
{
	const FJumpCall call = BeginJump(1);
	if (call.Present() && actor->Z <= actor->FloorZ)
		JumpTo(actor, call, 0);
}

// Jumps only when no playing player's view target has a line of sight to the actor; one that sees
// it ends the check. Players without a view target are passed over.
void A_CheckSight(AActor *actor)
{
	const FJumpCall call = BeginJump(1);
	for (int i = 0; i < MAXPLAYERS; ++i)
	{
		if (G_PlayerInGame[i] == 0)
			continue;
		AActor *camera = G_Players[i].viewTarget;
		if (camera != nullptr && P_HasLineOfSight(camera, actor, SIGHT_SkipVisibility))
			return;
	}
	if (call.Present())
		JumpTo(actor, call, 0);
}

void A_PlayerSkinCheck(AActor *actor)
{
	const FJumpCall call = BeginJump(1);
	if (!call.Present() || !IsPlayerBody(actor))
		return;
	// Peers send the skin number: one outside the table names no skin.
	const int32_t skin = actor->playerrecord->playerInfo.Skin;
	// The sign is tested first because a negative number cast to unsigned would only be caught by
	// its size.
	if (skin < 0 || unsigned(skin) >= Skins.Size())
		return;
	if (Skins[unsigned(skin)].OtherGame)
		JumpTo(actor, call, 0);
}
