// What the generic action functions share to read their calls: the running
// call's argument block, read word by word through the stored expressions,
// and the actor class an argument names.
#pragma once

#include <cstdint>

#include "actordefs/d_actions.h"
#include "actordefs/d_expressions.h"
#include "core/basictypes.h"

class AActor;
class FObjectClass;
struct FActorState;

struct FActionArguments
{
	const int32_t *Words;
	AActor *Actor;

	explicit operator bool() const { return Words != nullptr; }
	int32_t Int(int n) const { return DEF_EvaluateExpressionInt(Words[n], Actor); }
	bool Flag(int n) const { return DEF_EvaluateExpressionNot(Words[n], Actor) != 0; }
	double Float(int n) const { return DEF_EvaluateExpressionFloat(Words[n], Actor); }
	fixed_t Units(int n) const { return DEF_FixedOfUnits(Float(n)); }
	int32_t Word(int n) const { return Words[n]; }
};

// The running action's argument block of count words, or an empty one; the
// calling state too when asked for.
FActionArguments DEF_ActionArguments(AActor *actor, int32_t count, FActorState **callingState = nullptr);

// The actor class an argument word names; null for none, an unknown class or
// one that is no actor.
const FObjectClass *DEF_ActorClassOfName(int32_t word);
