// Stored expressions of the definition language: parsed once while the
// definitions load, evaluated for an actor whenever an action or a property
// reads them. Index 0 is always the constant 0.
#pragma once

#include <cstdint>

class AActor;
class FObjectClass;
class FScriptScanner;

// Parses one expression at the scanner's position (wrapped in a logical not
// when negate is set) in the context of the class being defined; the index
// of the stored expression.
int32_t DEF_ParseExpression(FScriptScanner &sc, bool negate, FObjectClass *cls);

// The value of stored expression `expression` for the actor; the class is
// the actor's when not given. An index no expression has gives 0, 0.0, 1.
int32_t DEF_EvaluateExpressionInt(int32_t expression, AActor *actor, FObjectClass *cls = nullptr);
double DEF_EvaluateExpressionFloat(int32_t expression, AActor *actor, FObjectClass *cls = nullptr);
int32_t DEF_EvaluateExpressionNot(int32_t expression, AActor *actor, FObjectClass *cls = nullptr);
