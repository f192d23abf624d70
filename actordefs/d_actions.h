// The action table the definition language can name, the argument words of
// every action call, state jumps and state chains.
#pragma once

#include <cstdint>
#include <span>

#include "actordefs/info.h"
#include "core/tarray.h"

class AActor;

// One row of the action table: the name text calls it by, the function and
// the parameter letters its body reads (as declared: upper case required,
// lower case optional, '+' variadic; compared without case).
struct FActionRow
{
	const char *Name;
	FActionFunction Function;
	const char *ParameterKinds;
};

// The row of that name (any case), or null.
const FActionRow *DEF_FindActionFunction(const char *name);
// Every row, sorted by name without case.
std::span<const FActionRow> DEF_ActionRows();

// The words every action call and every jump label of every definition
// stores; they live for the whole run.
struct FActionCallWords
{
	TArray<int32_t> ActionArgumentWords;
	TArray<int32_t> JumpLabelWords;  // word 0 is a dummy once used
};
extern FActionCallWords ActionCallWords;

// A colour argument's word: the colour in the low 24 bits with this bit set,
// "none" as ColorNone, and 0 when an optional colour was left out.
constexpr int32_t ColorGivenBit = 0x01000000;
constexpr int32_t ColorNone = -1;

// For the action running now, the 0-based position of its first argument
// word, or -1 when it has no block of count words; state, when given,
// receives CurrentActionState.
int32_t DEF_GetActionParamIndex(int32_t count, FActorState **state = nullptr);

// A jump operand (a state argument's word): 0 no jump, n > 0 the state n
// after the calling one in its own array, -k the jump-label entry at word k
// of JumpLabelWords: {class name index or 0, count, count label names}.
// The state it names, or null; an offset leaving the calling state's array
// or an entry leaving JumpLabelWords is null too.
FActorState *DEF_ResolveJumpTarget(AActor *actor, FActorState *callingState, int32_t operand);
// Jumps for the action running in callingState: the running chain's state,
// a player's weapon layer, or the actor itself, whichever runs that state.
void DEF_PerformJump(AActor *actor, FActorState *callingState, int32_t operand);

// A zero-tic jump onto its own state would enter itself without end; past
// this many jumps inside one another the next one is refused.
constexpr int32_t MaxNestedStateJumps = 1000;

// The state chain running now: its current state, the item whose class owns
// the states, and whether the action that runs now succeeded (0 or 1).
struct StateChainRecord
{
	FActorState *State;
	AActor *Item;
	uint8_t Result;
};
// Null outside a chain; actions that report success set Result through it.
extern StateChainRecord *ActiveStateChain;

// Makes a record the active chain for its lifetime and puts the previous
// one back on every way out.
class FActiveStateChainScope
{
public:
	explicit FActiveStateChainScope(StateChainRecord *record) : Previous(ActiveStateChain)
	{
		ActiveStateChain = record;
	}
	~FActiveStateChainScope() { ActiveStateChain = Previous; }
	FActiveStateChainScope(const FActiveStateChainScope &) = delete;
	FActiveStateChainScope &operator=(const FActiveStateChainScope &) = delete;

private:
	StateChainRecord *const Previous;
};

// A chain of states runs at once, without tics, for this many states at most.
constexpr int32_t MaxStateChainStates = 10000;
// Chains started from inside chains (an item whose pickup gives itself)
// nest at most this deep.
constexpr int32_t MaxNestedStateChains = 64;
// Runs the states from first for the item at once; true when any action in
// them succeeded. A chain ending on a state that loops onto itself is false.
bool DEF_CallStateChain(AActor *item, AActor *actor, FActorState *first);

// Calls the line special of the state's block {special, five expressions}
// with the actor as activator; a running chain takes its result.
void A_CallSpecial(AActor *actor);
