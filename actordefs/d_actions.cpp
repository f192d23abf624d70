// What actions share at run time: the argument words every call stored at
// load time, the resolution of jump operands and the jump itself, state
// chains (an item's states run at once, without tics), and the call of a
// line special from a state.
//
// Jumps and chains can start one another without bound when a definition
// jumps onto its own zero-tic state or an item's pickup gives the item again;
// both nest only to a fixed depth, so such text stalls one actor instead of
// overflowing the stack.
#include "actordefs/d_actions.h"
#include "actordefs/d_actionargs.h"

#include <string>

#include "actordefs/d_expressions.h"
#include "actordefs/d_genericactions.h"
#include "core/m_print.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "play/actors/p_playerpawn.h"
#include "play/world/p_lnspec.h"

FActionCallWords ActionCallWords;
StateChainRecord *ActiveStateChain = nullptr;

FRandomStream CustomActorfireRandom("CustomActorfire");
FRandomStream CustomMeleeRandom("CustomMelee");
FRandomStream CustomBulletRandom("CustomBullet");
FRandomStream CustomJumpRandom("CustomJump");
FRandomStream CustomWpBulletRandom("CustomWpBullet");
FRandomStream CustomWpJumpRandom("CustomWpJump");
FRandomStream CustomWpPunchRandom("CustomWpPunch");
FRandomStream ThrowGrenadeRandom("ThrowGrenade");
FRandomStream CustomRailgunRandom("CustomRailgun");
FRandomStream SpawnDebrisRandom("SpawnDebris");
FRandomStream SpawnItemExRandom("SpawnItemEx");
FRandomStream BurstRandom("Burst");

namespace
{
// How deep jumps and chains run inside one another now; the scopes below
// keep them exact on every way out.
int32_t NestedJumps = 0;
int32_t NestedChains = 0;

class FNestingScope
{
public:
	explicit FNestingScope(int32_t &depth) : Depth(depth) { ++Depth; }
	~FNestingScope() { --Depth; }
	FNestingScope(const FNestingScope &) = delete;
	FNestingScope &operator=(const FNestingScope &) = delete;

private:
	int32_t &Depth;
};

const char *ClassNameOf(AActor *actor)
{
	return actor != nullptr ? actor->FetchClass()->TypeName.GetText() : "(none)";
}

bool IsNameIndex(int32_t index)
{
	return index >= 0 && index < NameTable.Count();
}

FNameRef NameAt(int32_t index)
{
	return FNameRef(EPredefinedName(index));
}

// The state n after the calling one, inside the array that holds it.
FActorState *StateAfter(FActorState *callingState, int32_t n)
{
	if (callingState == nullptr)
		return nullptr;
	const FActorClassInfo *owner = FindStateOwner(callingState);
	if (owner == nullptr)
		return nullptr;
	const int64_t index = callingState - owner->OwnedStates;
	if (index + n >= owner->NumOwnedStates)
		return nullptr;
	return callingState + n;
}

// The jump-label entry at word k, or null when it does not lie wholly
// inside JumpLabelWords or names something that is not a name.
const int32_t *LabelEntryAt(int64_t k)
{
	const TArray<int32_t> &words = ActionCallWords.JumpLabelWords;
	const int64_t size = words.Size();
	if (k < 1 || k + 2 > size)
		return nullptr;
	const int32_t *entry = &words[unsigned(k)];
	const int32_t count = entry[1];
	if (count < 1 || k + 2 + count > size)
		return nullptr;
	if (!IsNameIndex(entry[0]))
		return nullptr;
	for (int32_t i = 0; i < count; ++i)
		if (!IsNameIndex(entry[2 + i]))
			return nullptr;
	return entry;
}

void ReportMissingTarget(AActor *actor, const int32_t *entry)
{
	std::string text = "Jump target '";
	if (entry[0] != 0)
		text.append(NameAt(entry[0]).GetText()).append("::");
	for (int32_t i = 0; i < entry[1]; ++i)
	{
		if (i > 0)
			text.push_back('.');
		text.append(NameAt(entry[2 + i]).GetText());
	}
	text.append("' not found in ").append(ClassNameOf(actor)).append("\n");
	C_PrintAtLevel(PL_GENERAL, "%s", text.c_str());
}

FActorState *LabelTarget(AActor *actor, int64_t k)
{
	const int32_t *entry = LabelEntryAt(k);
	if (entry == nullptr)
		return nullptr;
	FObjectClass *type = entry[0] != 0 ? FObjectClass::FindClassByName(NameAt(entry[0])) : actor->FetchClass();
	if (type == nullptr || type->ActorInfo == nullptr)
		return nullptr;
	FActorState *state = type->ActorInfo->FindStateByPath(entry[1], entry + 2, false);
	if (state == nullptr)
		ReportMissingTarget(actor, entry);
	return state;
}

// The player whose weapon layer runs the calling state, with the layer.
FPlayer *WeaponLayerOwner(AActor *actor, const FActorState *callingState, int32_t &layer)
{
	if (actor == nullptr || callingState == nullptr)
		return nullptr;
	FPlayer *player = actor->playerrecord;
	if (player == nullptr || player->body != actor)
		return nullptr;
	for (const int32_t candidate : {PLAYERSPRITE_Weapon, PLAYERSPRITE_Flash})
	{
		if (player->weaponLayers[candidate].state == callingState)
		{
			layer = candidate;
			return player;
		}
	}
	return nullptr;
}

void JumpWeaponLayer(FPlayer *player, int32_t layer, FActorState *callingState, int32_t operand)
{
	if (player->activeWeapon == nullptr)
		return;
	if (FActorState *target = DEF_ResolveJumpTarget(player->activeWeapon, callingState, operand))
		P_SetWeaponSprite(player, layer, target);
}
}  // namespace

int32_t DEF_GetActionParamIndex(int32_t count, FActorState **state)
{
	if (state != nullptr)
		*state = CurrentActionState;
	if (CurrentActionState == nullptr || CurrentActionState->ParameterIndex <= 0 || count < 0)
		return -1;
	const int64_t first = int64_t(CurrentActionState->ParameterIndex) - 1;
	if (first + count > int64_t(ActionCallWords.ActionArgumentWords.Size()))
		return -1;
	return int32_t(first);
}

FActorState *DEF_ResolveJumpTarget(AActor *actor, FActorState *callingState, int32_t operand)
{
	if (operand == 0)
		return nullptr;
	if (operand > 0)
		return StateAfter(callingState, operand);
	if (actor == nullptr)
		return nullptr;
	return LabelTarget(actor, -int64_t(operand));
}

void DEF_PerformJump(AActor *actor, FActorState *callingState, int32_t operand)
{
	// A chain's jump only moves the chain on; its loop enters the state.
	if (ActiveStateChain != nullptr && callingState == ActiveStateChain->State)
	{
		if (FActorState *target = DEF_ResolveJumpTarget(ActiveStateChain->Item, callingState, operand))
			ActiveStateChain->State = target;
		return;
	}
	if (NestedJumps >= MaxNestedStateJumps)
	{
		C_PrintAtLevel(PL_GENERAL, "State jumps nested too deeply in %s\n", ClassNameOf(actor));
		return;
	}
	FNestingScope nesting(NestedJumps);
	int32_t layer = 0;
	if (FPlayer *player = WeaponLayerOwner(actor, callingState, layer))
	{
		JumpWeaponLayer(player, layer, callingState, operand);
		return;
	}
	if (actor == nullptr)
		return;
	if (FActorState *target = DEF_ResolveJumpTarget(actor, callingState, operand))
		P_EnterState(actor, target);
}

bool DEF_CallStateChain(AActor *item, AActor *actor, FActorState *first)
{
	if (first == nullptr)
		return false;
	if (NestedChains >= MaxNestedStateChains)
	{
		C_PrintAtLevel(PL_GENERAL, "State chains nested too deeply in %s\n",
		               ClassNameOf(item != nullptr ? item : actor));
		return false;
	}
	FNestingScope nesting(NestedChains);
	StateChainRecord record{first, item, 0};
	FActiveStateChainScope active(&record);
	bool result = false;
	FActorState *state = first;
	for (int32_t run = 1;; ++run)
	{
		record.State = state;
		CurrentActionState = state;
		if (state->Action != nullptr)
		{
			record.Result = 1;
			state->Action(actor);
			result |= record.Result != 0;
		}
		if (run >= MaxStateChainStates)
			return result;
		if (record.State != state)
		{
			if (record.State == nullptr)
				return result;
			state = record.State;
			continue;
		}
		FActorState *next = state->NextState;
		if (next == state)
			return false;
		if (next == nullptr)
			return result;
		state = next;
	}
}

void A_CallSpecial(AActor *actor)
{
	constexpr int32_t BlockWords = 6;
	const int32_t index = DEF_GetActionParamIndex(BlockWords);
	if (index < 0)
		return;
	int32_t words[BlockWords];
	for (int32_t i = 0; i < BlockWords; ++i)
		words[i] = ActionCallWords.ActionArgumentWords[unsigned(index + i)];
	const int32_t special = words[0];
	if (special < 0 || special >= LineSpecialCount)
		return;
	int32_t args[5];
	for (int32_t i = 0; i < 5; ++i)
		args[i] = DEF_EvaluateExpressionInt(words[1 + i], actor, nullptr);
	const LineSpecialFunc handler = LineSpecialHandlers[size_t(special)];
	if (handler == nullptr)
		return;
	const int32_t acted = handler(nullptr, actor, false, args[0], args[1], args[2], args[3], args[4]);
	if (ActiveStateChain != nullptr)
		ActiveStateChain->Result = acted != 0 ? 1 : 0;
}

FActionArguments DEF_ActionArguments(AActor *actor, int32_t count, FActorState **callingState)
{
	const int32_t index = DEF_GetActionParamIndex(count, callingState);
	if (index < 0)
		return {nullptr, actor};
	return {&ActionCallWords.ActionArgumentWords[unsigned(index)], actor};
}

const FObjectClass *DEF_ActorClassOfName(int32_t word)
{
	if (word <= 0 || word >= NameTable.Count())
		return nullptr;
	const FObjectClass *type = FObjectClass::FindClassByName(FNameRef(EPredefinedName(word)));
	if (type == nullptr || !type->IsDescendantOf(&AActor::StaticClass))
		return nullptr;
	return type;
}
