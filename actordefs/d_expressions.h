// Stored expressions of the definition language: parsed once while the
// definitions load, evaluated for an actor whenever an action or a property
// reads them. Index 0 is always the constant 0.
#pragma once

#include <cstddef>
#include <cstdint>

class AActor;
class FObjectClass;
class FScriptScanner;

enum class EExpressionOp : uint32_t
{
	Constant = 1,
	Variable = 2,
	BitNot,
	LogicalNot,
	Negate,
	Multiply,
	Divide,
	Remainder,
	Add,
	Subtract,
	ShiftLeft,
	ShiftRight,
	Less,
	Greater,
	LessEqual,
	GreaterEqual,
	Equal,
	NotEqual,
	BitAnd,
	BitXor,
	BitOr,
	LogicalAnd,
	LogicalOr,
	Conditional,
	Random,
	Random2,
	Sin,
	Cos,
	SpecialCall,
	Holder,
};

// The actor fields an expression may read, by number.
enum class EExpressionVariable : int32_t
{
	Alpha,
	Angle,
	Args,
	CeilingZ,
	FloorZ,
	Health,
	Pitch,
	Special,
	TID,
	TIDtoHate,
	WaterLevel,
	X,
	Y,
	Z,
	MomX,
	MomY,
	MomZ,
};

// Deeper trees (and deeper nesting of the text) are refused, so that no
// walk over a tree recurses without bound.
constexpr int32_t MaxExpressionDepth = 256;
// The most arguments a line special call takes.
constexpr int32_t SpecialCallArgs = 5;

// Parses one expression at the scanner's position (wrapped in a logical not
// when negate is set) in the context of the class being defined; the index
// of the stored expression.
int32_t DEF_ParseExpression(FScriptScanner &sc, bool negate, FObjectClass *cls);

// The value of stored expression `expression` for the actor; the class is
// the actor's when not given. An index no expression has gives 0, 0.0, 1.
int32_t DEF_EvaluateExpressionInt(int32_t expression, AActor *actor, FObjectClass *cls = nullptr);
double DEF_EvaluateExpressionFloat(int32_t expression, AActor *actor, FObjectClass *cls = nullptr);
int32_t DEF_EvaluateExpressionNot(int32_t expression, AActor *actor, FObjectClass *cls = nullptr);

// How float arguments become engine numbers. Scripts may pass NaN, the
// infinities or values far past the engine's ranges, so none of these is a
// plain cast: angles wrap round the circle (NaN and the infinities 0), map
// units saturate to 16.16 (NaN 0).
uint32_t DEF_AngleOfUnits(double angleUnits);
uint32_t DEF_AngleOfDegrees(double degrees);
int32_t DEF_FixedOfUnits(double mapUnits);

// False when the stored expression reads the actor or calls a line special,
// so that it cannot stand for a named constant.
bool DEF_ExpressionIsConstant(int32_t expression);

// How many expressions are stored, and dropping those past a count (the
// definitions' roll-back).
size_t DEF_StoredExpressionCount();
void DEF_TruncateExpressions(size_t count);

// A double truncated toward zero into 32 bits, saturating; NaN gives 0.
int32_t DEF_TruncateToInt(double value);
