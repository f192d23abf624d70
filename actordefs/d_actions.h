// The action table the definition language can name, the argument words of
// every action call, state jumps and state chains.
#pragma once

#include <cstdint>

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

// The words every action call and every jump label of every definition
// stores; they live for the whole run.
struct FActionCallWords
{
	TArray<int32_t> ActionArgumentWords;
	TArray<int32_t> JumpLabelWords;  // word 0 is a dummy once used
};
extern FActionCallWords ActionCallWords;

// For the action running now, the 0-based position of its first argument
// word, or -1 when it has no block of count words; state, when given,
// receives CurrentActionState.
int32_t DEF_GetActionParamIndex(int32_t count, FActorState **state = nullptr);
