// Stored expressions of the definition language: a recursive-descent parser
// over C-like tokens that folds every node as it is built, the shared list
// of roots, and the evaluator the readers wrap. Trees are owned by unique
// pointers so that a script error in the middle of a parse frees whatever
// had been built; depth is bounded so that nothing recurses as deep as the
// text nests.
#include "actordefs/d_expressions.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "actordefs/d_linespecials.h"
#include "actordefs/d_parse.h"
#include "core/m_exitlist.h"
#include "core/m_misc.h"
#include "core/m_random.h"
#include "core/objectclass.h"
#include "core/sc_man.h"
#include "play/actors/actor.h"
#include "play/world/p_lnspec.h"
#include "render/r_main.h"

// Script text enters through DEF_ParseExpression and leaves as a number, the index of a tree in
// Stored; the evaluators turn that number back into a value for one actor. Operators are built
// through Make, which folds by calling the same Evaluate that play uses, so a folded result
// follows the same arithmetic. Equal trees share one number, which works because a stored tree is
// not changed afterwards. EnsureStarted puts the constant 0 at number 0 before a parse. Numbers
// dropped by truncating or clearing count as 0 until later parses hand them out again.
FRandomStream ExpressionRandom("EX_Random");

namespace
{

// Float has meaning only with IsFloat set, Int only without it. Floats are single precision, so
// each float result is narrowed as soon as it is made, not just at the end.
struct FExpressionValue
{
	bool IsFloat = false;
	int32_t Int = 0;
	float Float = 0.0f;
};

// What Value holds depends on Op: the number itself in a Constant, an EExpressionVariable in a
// Variable, the special's number in a SpecialCall. A Holder computes nothing; it gives its parent
// room for more than two children.
struct FExpressionNode
{
	EExpressionOp Op = EExpressionOp::Constant;
	FExpressionValue Value;
	std::unique_ptr<FExpressionNode> Left, Right;
	// Not owned. Only Random and Random2 use it, and the stream must outlast every evaluation of
	// the tree.
	FRandomStream *Stream = nullptr;
	// Levels of the tree from this node down, a leaf being 1.
	int32_t Depth = 1;
};

using FNodePtr = std::unique_ptr<FExpressionNode>;

// Callers keep indices into this list, so roots are removed from the back only and the others keep
// their numbers.
std::vector<FNodePtr> Stored;
bool ExitRegistered = false;

void ClearExpressions()
{
	while (!Stored.empty())
		Stored.pop_back();
}

// Degrees to a 32-bit angle, wrapping; a product no integer can hold is 0.
constexpr double DegreesToAngle = 11930464.0;
constexpr double FixedUnit = 65536.0;
constexpr double AngleToDegrees = 360.0 / 4294967296.0;

FExpressionValue IntValue(int32_t value)
{
	FExpressionValue result;
	result.Int = value;
	return result;
}

FExpressionValue FloatValue(double value)
{
	FExpressionValue result;
	result.IsFloat = true;
	result.Float = float(value);
	return result;
}

// Truth tests come through here too, and the fraction is cut off: 0.5 as a condition is 0 and so
// false, 1.5 is true.
int32_t AsInt(const FExpressionValue &value)
{
	if (!value.IsFloat)
		return value.Int;
	return DEF_TruncateToInt(double(value.Float));
}

double AsDouble(const FExpressionValue &value) { return value.IsFloat ? double(value.Float) : double(value.Int); }

// Keeps the low 32 bits: 2147483647 + 1 becomes -2147483648 instead of overflowing a signed
// integer.
int32_t WrapInt(int64_t value) { return int32_t(uint32_t(uint64_t(value))); }

bool IsZero(const FExpressionValue &value)
{
	if (!value.IsFloat)
		return value.Int == 0;
	uint32_t bits;
	std::memcpy(&bits, &value.Float, sizeof(bits));
	return bits == 0;
}

FExpressionValue ReadVariable(const FExpressionNode &node, AActor *actor, bool *divided);
FExpressionValue Evaluate(const FExpressionNode &node, AActor *actor, bool *divided);

FExpressionValue Arithmetic(EExpressionOp op, const FExpressionValue &a, const FExpressionValue &b, bool *divided)
{
	const bool mixed = a.IsFloat || b.IsFloat;
	// Tested before the integer and float paths part, because an integer division by 0 is
	// undefined in C++. The 0 returned has the type the result would have had.
	if ((op == EExpressionOp::Divide || op == EExpressionOp::Remainder) && IsZero(b))
	{
		*divided = true;
		return mixed ? FloatValue(0.0) : IntValue(0);
	}
	if (mixed)
	{
		// An integer beside a float is narrowed to single precision as well, so above 16777216 it
		// may lose its low bits.
		const float x = float(AsDouble(a)), y = float(AsDouble(b));
		switch (op)
		{
		case EExpressionOp::Multiply: return FloatValue(x * y);
		case EExpressionOp::Divide: return FloatValue(x / y);
		case EExpressionOp::Remainder: return FloatValue(std::fmod(x, y));
		case EExpressionOp::Add: return FloatValue(x + y);
		default: return FloatValue(x - y);
		}
	}
	// 64 bits hold the sum, difference and product of any two 32-bit values. They also hold
	// -2147483648 / -1, which would overflow in 32 bits; the quotient 2147483648 then wraps back
	// to -2147483648.
	const int64_t x = a.Int, y = b.Int;
	switch (op)
	{
	case EExpressionOp::Multiply: return IntValue(WrapInt(x * y));
	case EExpressionOp::Divide: return IntValue(WrapInt(x / y));
	case EExpressionOp::Remainder: return IntValue(WrapInt(x % y));
	case EExpressionOp::Add: return IntValue(WrapInt(x + y));
	default: return IntValue(WrapInt(x - y));
	}
}

FExpressionValue Shift(EExpressionOp op, int32_t value, int32_t count)
{
	// Only the low eight bits of the count matter: 256 shifts by 0 and -1 by 255. C++ leaves
	// shifts by 32 or more undefined, so to the left they give 0 and to the right they stop at 31,
	// leaving only the sign: -8 >> 40 is -1.
	const uint32_t bits = uint32_t(count) & 0xFF;
	if (op == EExpressionOp::ShiftLeft)
		return IntValue(bits >= 32 ? 0 : int32_t(uint32_t(value) << bits));
	return IntValue(value >> (bits > 31 ? 31 : bits));
}

FExpressionValue Compare(EExpressionOp op, const FExpressionValue &a, const FExpressionValue &b)
{
	// With a float on either side both are compared in single precision, so 16777217 == 16777216.0
	// holds. Two integers are compared as doubles, which represent them exactly.
	const bool mixed = a.IsFloat || b.IsFloat;
	const double x = mixed ? double(float(AsDouble(a))) : double(a.Int);
	const double y = mixed ? double(float(AsDouble(b))) : double(b.Int);
	switch (op)
	{
	case EExpressionOp::Less: return IntValue(x < y);
	case EExpressionOp::Greater: return IntValue(x > y);
	case EExpressionOp::LessEqual: return IntValue(x <= y);
	case EExpressionOp::GreaterEqual: return IntValue(x >= y);
	case EExpressionOp::Equal: return IntValue(x == y);
	default: return IntValue(x != y);
	}
}

FExpressionValue Bitwise(EExpressionOp op, int32_t a, int32_t b)
{
	switch (op)
	{
	case EExpressionOp::BitAnd: return IntValue(a & b);
	case EExpressionOp::BitXor: return IntValue(a ^ b);
	default: return IntValue(a | b);
	}
}

// The bounds may come in either order and both can be drawn. For 10 and 3, low is 3 and range is
// 7; a byte of 13 gives 13 % 8 = 5, so the result is 8.
FExpressionValue DrawRandom(FRandomStream &stream, int32_t a, int32_t b)
{
	const int64_t low = a < b ? a : b;
	// 64 bits are needed: from the lowest to the highest integer the range is 4294967295, and
	// range + 1 below no longer fits 32 bits even unsigned.
	const int64_t range = int64_t(a < b ? b : a) - low;
	uint32_t drawn;
	if (range <= 255)
	{
		drawn = uint32_t(stream.NextByte());
	}
	else
	{
		// One statement for each byte fixes the order of the draws. In a single expression C++
		// leaves that order open, and the same stream could give different numbers.
		drawn = uint32_t(stream.NextByte()) << 24;
		drawn |= uint32_t(stream.NextByte()) << 16;
		drawn |= uint32_t(stream.NextByte()) << 8;
		drawn |= uint32_t(stream.NextByte());
	}
	return IntValue(int32_t(low + int64_t(uint64_t(drawn) % uint64_t(range + 1))));
}

// For an integer the unsigned product wraps by itself: -90 gives 3221225536, within 64 units of
// three quarters of a turn.
uint32_t AngleOfDegrees(const FExpressionValue &value)
{
	if (!value.IsFloat)
		return uint32_t(value.Int) * uint32_t(DegreesToAngle);
	return DEF_AngleOfDegrees(double(value.Float));
}

FExpressionValue Trigonometry(EExpressionOp op, const FExpressionValue &degrees)
{
	uint32_t fine = AngleOfDegrees(degrees) >> AngleToFineShift;
	// The cosine is the sine a quarter turn further on. The index is not wrapped after the
	// addition, so FineSineTable has to reach a quarter turn past the full one.
	if (op == EExpressionOp::Cos)
		fine += FineAngles / 4;
	return FloatValue(double(FineSineTable[fine]) / FixedUnit);
}

FExpressionValue CallSpecial(const FExpressionNode &node, AActor *actor, bool *divided)
{
	// The first argument is node.Left; the others hang on a chain of Holders from node.Right, each
	// with an argument on its left and the next link on its right. Slots the script did not fill
	// stay 0.
	int32_t args[SpecialCallArgs] = {};
	int count = 0;
	const FExpressionNode *argument = node.Left.get();
	const FExpressionNode *link = node.Right.get();
	while (argument != nullptr && count < SpecialCallArgs)
	{
		args[count++] = AsInt(Evaluate(*argument, actor, divided));
		argument = link != nullptr ? link->Left.get() : nullptr;
		link = link != nullptr ? link->Right.get() : nullptr;
	}
	return IntValue(P_ExecuteLineSpecial(node.Value.Int, nullptr, actor, false, args[0], args[1], args[2], args[3],
	                                     args[4]));
}

FExpressionValue ReadVariable(const FExpressionNode &node, AActor *actor, bool *divided)
{
	int32_t index = 0;
	// Brings any index into 0 to 4: 7 gives 2, and -1 gives (-1 + 5) % 5 = 4. It is evaluated
	// before the actor is tested, so a random draw inside the index happens with or without an
	// actor.
	if (node.Left != nullptr)
		index = ((AsInt(Evaluate(*node.Left, actor, divided)) % 5) + 5) % 5;
	if (actor == nullptr)
		return IntValue(0);
	switch (EExpressionVariable(node.Value.Int))
	{
	case EExpressionVariable::Alpha: return FloatValue(actor->alpha / FixedUnit);
	// Read as unsigned, while Pitch is read as signed: the bits 0xC0000000 are 270 degrees here
	// and -90 there.
	case EExpressionVariable::Angle: return FloatValue(double(uint32_t(actor->Angle)) * AngleToDegrees);
	case EExpressionVariable::Args: return IntValue(actor->args[index]);
	case EExpressionVariable::CeilingZ: return FloatValue(actor->CeilingZ / FixedUnit);
	case EExpressionVariable::FloorZ: return FloatValue(actor->FloorZ / FixedUnit);
	case EExpressionVariable::Health: return IntValue(actor->health);
	case EExpressionVariable::Pitch: return FloatValue(double(int32_t(actor->Pitch)) * AngleToDegrees);
	case EExpressionVariable::Special: return IntValue(actor->Special);
	case EExpressionVariable::TID: return IntValue(actor->TID);
	case EExpressionVariable::TIDtoHate: return IntValue(actor->TIDtoHate);
	case EExpressionVariable::WaterLevel: return IntValue(actor->WaterLevel);
	case EExpressionVariable::X: return FloatValue(actor->X / FixedUnit);
	case EExpressionVariable::Y: return FloatValue(actor->Y / FixedUnit);
	case EExpressionVariable::Z: return FloatValue(actor->Z / FixedUnit);
	case EExpressionVariable::MomX: return FloatValue(actor->MomX / FixedUnit);
	case EExpressionVariable::MomY: return FloatValue(actor->MomY / FixedUnit);
	case EExpressionVariable::MomZ: return FloatValue(actor->MomZ / FixedUnit);
	}
	return IntValue(0);
}

// Division by zero sets *divided and gives 0: folding turns it into a
// script error, play goes on with the 0.
FExpressionValue Evaluate(const FExpressionNode &node, AActor *actor, bool *divided)
{
	const EExpressionOp op = node.Op;
	switch (op)
	{
	case EExpressionOp::Constant:
	case EExpressionOp::Holder:
		return node.Value;
	case EExpressionOp::Variable:
		return ReadVariable(node, actor, divided);
	case EExpressionOp::BitNot:
		return IntValue(~AsInt(Evaluate(*node.Left, actor, divided)));
	case EExpressionOp::LogicalNot:
		return IntValue(AsInt(Evaluate(*node.Left, actor, divided)) == 0);
	case EExpressionOp::Negate:
	{
		const FExpressionValue value = Evaluate(*node.Left, actor, divided);
		if (value.IsFloat)
			return FloatValue(-value.Float);
		// Negated as unsigned, so that -2147483648 gives itself instead of overflowing.
		return IntValue(int32_t(0u - uint32_t(value.Int)));
	}
	case EExpressionOp::Conditional:
	{
		const bool chosen = AsInt(Evaluate(*node.Left, actor, divided)) != 0;
		const FExpressionNode &alternatives = *node.Right;
		// Only the chosen branch is evaluated; draws and special calls in the other one do not
		// happen, unlike those in the operands of && and ||.
		return Evaluate(chosen ? *alternatives.Left : *alternatives.Right, actor, divided);
	}
	case EExpressionOp::Random:
	{
		// The bounds are evaluated in separate statements so that draws nested in them happen in a
		// fixed order, left before right.
		const int32_t a = AsInt(Evaluate(*node.Left, actor, divided));
		const int32_t b = AsInt(Evaluate(*node.Right, actor, divided));
		return DrawRandom(*node.Stream, a, b);
	}
	case EExpressionOp::Random2:
		if (node.Left == nullptr)
			return IntValue(node.Stream->SignedSpread());
		return IntValue(node.Stream->SignedSpreadMask(AsInt(Evaluate(*node.Left, actor, divided))));
	case EExpressionOp::Sin:
	case EExpressionOp::Cos:
		return Trigonometry(op, Evaluate(*node.Left, actor, divided));
	case EExpressionOp::SpecialCall:
		return CallSpecial(node, actor, divided);
	default:
		break;
	}
	// Both sides always, so that draws of random numbers never depend on the
	// other side's value.
	const FExpressionValue a = Evaluate(*node.Left, actor, divided);
	const FExpressionValue b = Evaluate(*node.Right, actor, divided);
	switch (op)
	{
	case EExpressionOp::ShiftLeft:
	case EExpressionOp::ShiftRight: return Shift(op, AsInt(a), AsInt(b));
	case EExpressionOp::Less:
	case EExpressionOp::Greater:
	case EExpressionOp::LessEqual:
	case EExpressionOp::GreaterEqual:
	case EExpressionOp::Equal:
	case EExpressionOp::NotEqual: return Compare(op, a, b);
	case EExpressionOp::BitAnd:
	case EExpressionOp::BitXor:
	case EExpressionOp::BitOr: return Bitwise(op, AsInt(a), AsInt(b));
	case EExpressionOp::LogicalAnd: return IntValue(AsInt(a) != 0 && AsInt(b) != 0);
	case EExpressionOp::LogicalOr: return IntValue(AsInt(a) != 0 || AsInt(b) != 0);
	default: return Arithmetic(op, a, b, divided);
	}
}

// Integer 1 and float 1.0 are different, because arithmetic depends on the type: 1 / 2 is 0 but
// 1.0 / 2 is 0.5.
bool ValuesEqual(const FExpressionValue &a, const FExpressionValue &b)
{
	if (a.IsFloat != b.IsFloat)
		return false;
	return a.IsFloat ? a.Float == b.Float : a.Int == b.Int;
}

// The order of operands counts, so health + 1 and 1 + health are stored as two trees. Depth needs
// no comparison, as equal shapes have equal depths.
bool NodesEqual(const FExpressionNode *a, const FExpressionNode *b)
{
	if (a == nullptr || b == nullptr)
		return a == b;
	if (a->Op != b->Op || !ValuesEqual(a->Value, b->Value) || a->Stream != b->Stream)
		return false;
	return NodesEqual(a->Left.get(), b->Left.get()) && NodesEqual(a->Right.get(), b->Right.get());
}

// Looks for variables and special calls. Random draws do not count, so random(1, 8) holds no
// run-time value here although its result varies.
bool HoldsRunTimeValue(const FExpressionNode *node)
{
	if (node == nullptr)
		return false;
	if (node->Op == EExpressionOp::Variable || node->Op == EExpressionOp::SpecialCall)
		return true;
	return HoldsRunTimeValue(node->Left.get()) || HoldsRunTimeValue(node->Right.get());
}

struct FVariableName
{
	const char *Name;
	EExpressionVariable Variable;
};

// The names have to be in lower case: ParseIdentifier lowers the script's word and then compares
// exactly.
constexpr FVariableName VariableNames[] = {
    {"alpha", EExpressionVariable::Alpha},       {"angle", EExpressionVariable::Angle},
    {"args", EExpressionVariable::Args},         {"ceilingz", EExpressionVariable::CeilingZ},
    {"floorz", EExpressionVariable::FloorZ},     {"health", EExpressionVariable::Health},
    {"pitch", EExpressionVariable::Pitch},       {"special", EExpressionVariable::Special},
    {"tid", EExpressionVariable::TID},           {"tidtohate", EExpressionVariable::TIDtoHate},
    {"waterlevel", EExpressionVariable::WaterLevel}, {"x", EExpressionVariable::X},
    {"y", EExpressionVariable::Y},               {"z", EExpressionVariable::Z},
    {"momx", EExpressionVariable::MomX},         {"momy", EExpressionVariable::MomY},
    {"momz", EExpressionVariable::MomZ},
};

// One parser serves one expression. Nesting starts at 0 and is not wound back when a script error
// breaks off the parse.
class FExpressionParser
{
public:
	FExpressionParser(FScriptScanner &sc, FObjectClass *cls) : Sc(sc), Class(cls) {}

	// The last alternative is parsed by this method again, so a ? b : c ? d : e groups as a ? b :
	// (c ? d : e).
	FNodePtr ParseConditional()
	{
		Enter();
		FNodePtr condition = ParseBinary(0);
		if (!Sc.SC_TryToken('?'))
		{
			--Nesting;
			return condition;
		}
		FNodePtr first = ParseConditional();
		Sc.SC_RequireToken(':');
		FNodePtr second = ParseConditional();
		// The condition will take the left child, so both alternatives share the right one through
		// a Holder. Evaluate and Fold rely on this layout.
		FNodePtr holder = Make(EExpressionOp::Holder, std::move(first), std::move(second));
		--Nesting;
		return Make(EExpressionOp::Conditional, std::move(condition), std::move(holder));
	}

	// Takes ownership of the children. The result may be another node than the one made here, a
	// constant or a chosen branch, so callers may set fields on it only for operators that Fold
	// does not replace.
	FNodePtr Make(EExpressionOp op, FNodePtr left, FNodePtr right = nullptr)
	{
		auto node = std::make_unique<FExpressionNode>();
		node->Op = op;
		node->Left = std::move(left);
		node->Right = std::move(right);
		return Fold(std::move(node));
	}

	FNodePtr Constant(FExpressionValue value)
	{
		auto node = std::make_unique<FExpressionNode>();
		node->Value = value;
		return node;
	}

private:
	// Each level of the grammar from the or-expression (0) to the
	// multiplicative one; the unary level follows the last.
	static constexpr int LevelCount = 10;

	// Writes *op only when it returns true. A higher level binds tighter, and operators on the
	// same level group from the left.
	static bool OperatorAt(int level, int token, EExpressionOp *op)
	{
		struct FRow { int Level; int Token; EExpressionOp Op; };
		static constexpr FRow rows[] = {
		    {0, TK_OrOr, EExpressionOp::LogicalOr},     {1, TK_AndAnd, EExpressionOp::LogicalAnd},
		    {2, '|', EExpressionOp::BitOr},             {3, '^', EExpressionOp::BitXor},
		    {4, '&', EExpressionOp::BitAnd},            {5, TK_Eq, EExpressionOp::Equal},
		    {5, TK_Neq, EExpressionOp::NotEqual},       {6, '<', EExpressionOp::Less},
		    {6, '>', EExpressionOp::Greater},           {6, TK_Leq, EExpressionOp::LessEqual},
		    {6, TK_Geq, EExpressionOp::GreaterEqual},   {7, TK_LShift, EExpressionOp::ShiftLeft},
		    {7, TK_RShift, EExpressionOp::ShiftRight},  {8, '+', EExpressionOp::Add},
		    {8, '-', EExpressionOp::Subtract},          {9, '*', EExpressionOp::Multiply},
		    {9, '/', EExpressionOp::Divide},            {9, '%', EExpressionOp::Remainder},
		};
		for (const FRow &row : rows)
		{
			if (row.Level == level && row.Token == token)
			{
				*op = row.Op;
				return true;
			}
		}
		return false;
	}

	// For 1 + 2 * 3, level 8 gets 1 from level 9 and sees the plus; level 9 then takes 2 * 3 whole
	// and folds it to 6, and Make folds the sum to 7. The loop makes equal levels group from the
	// left: 10 - 4 - 3 is 3.
	FNodePtr ParseBinary(int level)
	{
		if (level == LevelCount)
			return ParseUnary();
		FNodePtr left = ParseBinary(level + 1);
		for (;;)
		{
			if (!Sc.SC_NextToken())
				return left;
			EExpressionOp op;
			if (!OperatorAt(level, Sc.TokenKind, &op))
			{
				// The token belongs to a weaker level or to the caller, as a closing bracket or
				// comma does; each outer level reads it again and decides for itself.
				Sc.SC_PushBack();
				return left;
			}
			FNodePtr right = ParseBinary(level + 1);
			left = Make(op, std::move(left), std::move(right));
		}
	}

	FNodePtr ParseUnary()
	{
		Sc.SC_RequireAnyToken();
		switch (Sc.TokenKind)
		{
		// The operand is a primary, not another unary, so -a * b is (-a) * b and a second sign
		// needs parentheses, as in -(-1).
		case '~': return Make(EExpressionOp::BitNot, ParsePrimaryToken());
		case '!': return Make(EExpressionOp::LogicalNot, ParsePrimaryToken());
		case '-': return Make(EExpressionOp::Negate, ParsePrimaryToken());
		case '+': return ParsePrimaryToken();
		default: return ParsePrimary();
		}
	}

	FNodePtr ParsePrimaryToken()
	{
		Sc.SC_RequireAnyToken();
		return ParsePrimary();
	}

	// Expects its first token to be read already and works from Sc.TokenKind; the callers do that
	// reading.
	FNodePtr ParsePrimary()
	{
		switch (Sc.TokenKind)
		{
		case '(':
		{
			FNodePtr inner = ParseConditional();
			Sc.SC_RequireToken(')');
			return inner;
		}
		case TK_IntConst: return Constant(IntValue(Sc.IntValue));
		case TK_FloatConst: return Constant(FloatValue(Sc.FloatValue));
		case TK_Class: return ParseClassConstant();
		case TK_Identifier: return ParseIdentifier();
		default:
			Sc.SC_RaiseScriptError("Unexpected token %s",
			                       FScriptScanner::SC_TokenKindName(Sc.TokenKind, Sc.TokenText).GetChars());
		}
	}

	FNodePtr ParseClassConstant()
	{
		Sc.SC_RequireToken(TK_NameConst);
		// Copied because the following tokens replace the scanner's text, while the error message
		// below still needs this name.
		const std::string className = Sc.TokenText;
		FObjectClass *cls = FObjectClass::FindClassNamed(className.c_str());
		if (cls == nullptr)
			Sc.SC_RaiseScriptError("Unknown class '%s'", className.c_str());
		Sc.SC_RequireToken('.');
		Sc.SC_RequireToken(TK_Identifier);
		const FDefConstantSymbol *constant = ConstantOf(cls, Sc.TokenText);
		if (constant == nullptr)
			Sc.SC_RaiseScriptError("'%s' is not a constant value in class '%s'", Sc.TokenText,
			                       className.c_str());
		return Constant(IntValue(constant->Value));
	}

	// Gives null both for a missing symbol and for one of another kind. NoCreate keeps misspelt
	// script words out of the name table.
	static const FDefConstantSymbol *ConstantOf(FObjectClass *cls, const char *name)
	{
		const FNameRef symbolName(name, ENameLookup::NoCreate);
		return dynamic_cast<const FDefConstantSymbol *>(cls->Symbols.FindSymbol(symbolName, true));
	}

	FRandomStream *ParseStream()
	{
		if (!Sc.SC_TryToken('['))
			return &ExpressionRandom;
		Sc.SC_RequireToken(TK_Identifier);
		FRandomStream *stream = FRandomStream::FindStream(Sc.TokenText);
		Sc.SC_RequireToken(']');
		return stream;
	}

	FNodePtr ParseIdentifier()
	{
		const std::string text = Sc.TokenText;
		if (strcasecmp(text.c_str(), "random") == 0)
		{
			FRandomStream *stream = ParseStream();
			Sc.SC_RequireToken('(');
			FNodePtr a = ParseConditional();
			Sc.SC_RequireToken(',');
			FNodePtr b = ParseConditional();
			Sc.SC_RequireToken(')');
			FNodePtr node = Make(EExpressionOp::Random, std::move(a), std::move(b));
			// The stream can be set after Make because Fold leaves Random nodes in place even with
			// constant bounds; random(3, 3) still draws from its stream.
			node->Stream = stream;
			return node;
		}
		if (strcasecmp(text.c_str(), "random2") == 0)
		{
			FRandomStream *stream = ParseStream();
			Sc.SC_RequireToken('(');
			FNodePtr mask;
			// With empty parentheses the mask stays null, and Evaluate takes the missing left
			// child as the sign to draw without a mask.
			if (!Sc.SC_TryToken(')'))
			{
				mask = ParseConditional();
				Sc.SC_RequireToken(')');
			}
			FNodePtr node = Make(EExpressionOp::Random2, std::move(mask));
			node->Stream = stream;
			return node;
		}
		if (strcasecmp(text.c_str(), "cos") == 0 || strcasecmp(text.c_str(), "sin") == 0)
		{
			const EExpressionOp op = strcasecmp(text.c_str(), "cos") == 0 ? EExpressionOp::Cos : EExpressionOp::Sin;
			Sc.SC_RequireToken('(');
			FNodePtr angle = ParseConditional();
			Sc.SC_RequireToken(')');
			return Make(op, std::move(angle));
		}
		std::string lower = text;
		for (char &c : lower)
			c = char(std::tolower(static_cast<unsigned char>(c)));
		int32_t minArgs = 0, maxArgs = 0;
		// The order of lookups decides clashes: specials come first, then constants of the class,
		// then variables. A class constant called health therefore hides the actor's health in
		// that class's expressions.
		const int32_t special = LineSpecialArgsByName(lower.c_str(), &minArgs, &maxArgs);
		if (special != 0)
			return ParseSpecialCall(special, minArgs, maxArgs);
		if (Class != nullptr)
		{
			const FDefConstantSymbol *constant = ConstantOf(Class, text.c_str());
			if (constant != nullptr)
				return Constant(IntValue(constant->Value));
		}
		for (const FVariableName &variable : VariableNames)
		{
			if (lower == variable.Name)
				return ParseVariable(variable.Variable);
		}
		Sc.SC_RaiseScriptError("Unknown value '%s'", text.c_str());
	}

	FNodePtr ParseVariable(EExpressionVariable variable)
	{
		FNodePtr index;
		if (variable == EExpressionVariable::Args)
		{
			Sc.SC_RequireToken('[');
			index = ParseConditional();
			Sc.SC_RequireToken(']');
		}
		FNodePtr node = Make(EExpressionOp::Variable, std::move(index));
		node->Value = IntValue(int32_t(variable));
		return node;
	}

	FNodePtr ParseSpecialCall(int32_t special, int32_t minArgs, int32_t maxArgs)
	{
		Sc.SC_RequireToken('(');
		std::vector<FNodePtr> args;
		for (;;)
		{
			// An argument is parsed before any comma is looked for, so args[0] exists further
			// down. The upper limit is checked for each argument, which stops an overlong list
			// early.
			args.push_back(ParseConditional());
			if (int32_t(args.size()) > maxArgs || int32_t(args.size()) > SpecialCallArgs)
				Sc.SC_RaiseScriptError("Too many arguments to action special");
			if (!Sc.SC_TryToken(','))
				break;
		}
		Sc.SC_RequireToken(')');
		if (int32_t(args.size()) < minArgs)
			Sc.SC_RaiseScriptError("Not enough arguments to action special");
		// The links are built from the last argument backwards.
		FNodePtr link;
		// For arguments 7, 8, 9 this makes a Holder of 9, then a Holder of 8 linked to it, and
		// stops before index 0; the 7 becomes the call's left child. CallSpecial walks the chain
		// in the same order.
		for (size_t i = args.size(); i-- > 1;)
			link = Make(EExpressionOp::Holder, std::move(args[i]), std::move(link));
		FNodePtr node = Make(EExpressionOp::SpecialCall, std::move(args[0]), std::move(link));
		node->Value = IntValue(special);
		return node;
	}

	void Enter()
	{
		// Bounds the parser's own recursion through parentheses, arguments and branches. Fold's
		// limit cannot do that, since it sees nodes only once their children are complete.
		if (++Nesting > MaxExpressionDepth)
			Sc.SC_RaiseScriptError("Expression is too complex");
	}

	static bool IsConstant(const FExpressionNode *node)
	{
		return node != nullptr && node->Op == EExpressionOp::Constant;
	}

	FNodePtr Fold(FNodePtr node)
	{
		const EExpressionOp op = node->Op;
		const bool unary = op == EExpressionOp::BitNot || op == EExpressionOp::LogicalNot || op == EExpressionOp::Negate;
		// Depends on the order of EExpressionOp: the values from Multiply to LogicalOr have to be
		// exactly the operators with two operands that need neither actor nor stream.
		const bool binary = op >= EExpressionOp::Multiply && op <= EExpressionOp::LogicalOr;
		if (op == EExpressionOp::Conditional && IsConstant(node->Left.get()))
		{
			// Both branches were folded before this point, so 1 ? 2 : 1 / 0 is still a script
			// error. The branch not chosen is freed with the node.
			const bool chosen = AsInt(node->Left->Value) != 0;
			return std::move(chosen ? node->Right->Left : node->Right->Right);
		}
		if ((unary && IsConstant(node->Left.get())) ||
		    (binary && IsConstant(node->Left.get()) && IsConstant(node->Right.get())))
		{
			bool divided = false;
			// No actor is needed, because the operands are constants.
			const FExpressionValue value = Evaluate(*node, nullptr, &divided);
			if (divided)
				Sc.SC_RaiseScriptError("Division by zero");
			return Constant(value);
		}
		int32_t depth = 0;
		if (node->Left != nullptr)
			depth = node->Left->Depth;
		if (node->Right != nullptr && node->Right->Depth > depth)
			depth = node->Right->Depth;
		node->Depth = depth + 1;
		// A long chain such as x + x + x nests no text, so Enter does not count it, yet each
		// operator makes the tree one level deeper. This limit bounds the recursion of evaluating,
		// comparing and freeing it.
		if (node->Depth > MaxExpressionDepth)
			Sc.SC_RaiseScriptError("Expression is too complex");
		return node;
	}

	FScriptScanner &Sc;
	// May be null; plain identifiers are then not looked up as class constants.
	FObjectClass *Class;
	int32_t Nesting = 0;
};

// When an equal tree is already stored, the new one is freed on return and the old number is given
// out. The search is linear over all roots.
int32_t Store(FNodePtr root)
{
	for (size_t i = 0; i < Stored.size(); ++i)
	{
		if (NodesEqual(Stored[i].get(), root.get()))
			return int32_t(i);
	}
	Stored.push_back(std::move(root));
	return int32_t(Stored.size() - 1);
}

void EnsureStarted()
{
	if (!Stored.empty())
		return;
	// The list may be emptied and started again, but the exit function is registered only once.
	if (!ExitRegistered)
	{
		M_AddExitFunction(ClearExpressions, "ClearExpressions");
		ExitRegistered = true;
	}
	Stored.reserve(16);
	// A default node is the integer constant 0, so a script's plain 0 matches it in Store and gets
	// number 0.
	Stored.push_back(std::make_unique<FExpressionNode>());
}

const FExpressionNode *StoredAt(int32_t expression)
{
	// The cast turns negative numbers into very large ones, so one comparison rejects both ends.
	if (uint32_t(expression) >= Stored.size())
		return nullptr;
	return Stored[size_t(expression)].get();
}

} // namespace

uint32_t DEF_AngleOfUnits(double angleUnits)
{
	constexpr double Turn = 4294967296.0;
	if (!std::isfinite(angleUnits))
		return 0;
	// The fraction goes first: a tiny negative value plus Turn could round up to Turn itself,
	// which does not fit 32 bits. The remainder keeps the sign of its input, so -1 becomes
	// 4294967295.
	double wrapped = std::fmod(std::trunc(angleUnits), Turn);
	if (wrapped < 0)
		wrapped += Turn;
	return uint32_t(wrapped);
}

uint32_t DEF_AngleOfDegrees(double degrees)
{
	return DEF_AngleOfUnits(degrees * DegreesToAngle);
}

// 1.5 map units give 98304.
int32_t DEF_FixedOfUnits(double mapUnits)
{
	return SaturateToInt32(mapUnits * FixedUnit);
}

int32_t DEF_TruncateToInt(double value)
{
	if (std::isnan(value))
		return 0;
	// Converting a double outside the integer's range is undefined in C++, so both ends are
	// clamped before the cast. Inside the range the fraction is dropped towards zero: -2.9 gives
	// -2.
	if (value >= 2147483647.0)
		return std::numeric_limits<int32_t>::max();
	if (value <= -2147483648.0)
		return std::numeric_limits<int32_t>::min();
	return int32_t(value);
}

// Reads as far as the expression goes and leaves the next token for the caller. With negate the
// whole expression is wrapped in a logical not, so a constant 5 is stored as 0. A script error
// leaves before Store, so no partial tree enters the list.
int32_t DEF_ParseExpression(FScriptScanner &sc, bool negate, FObjectClass *cls)
{
	EnsureStarted();
	FExpressionParser parser(sc, cls);
	FNodePtr root = parser.ParseConditional();
	if (negate)
		root = parser.Make(EExpressionOp::LogicalNot, std::move(root));
	return Store(std::move(root));
}

// A number outside the list counts as constant, in line with the evaluators, which give it a fixed
// value.
bool DEF_ExpressionIsConstant(int32_t expression)
{
	return !HoldsRunTimeValue(StoredAt(expression));
}

size_t DEF_StoredExpressionCount() { return Stored.size(); }

// Meant for a count taken earlier from DEF_StoredExpressionCount. Numbers from count upwards must
// no longer be used, since later parses give them to other expressions. A count of 0 removes the
// reserved root too, and the next parse puts it back.
void DEF_TruncateExpressions(size_t count)
{
	while (Stored.size() > count)
		Stored.pop_back();
}

int32_t DEF_EvaluateExpressionInt(int32_t expression, AActor *actor, FObjectClass *)
{
	const FExpressionNode *node = StoredAt(expression);
	if (node == nullptr)
		return 0;
	// Evaluate needs somewhere to report a division by zero, but at run time the flag is not
	// looked at.
	bool divided = false;
	return AsInt(Evaluate(*node, actor, &divided));
}

double DEF_EvaluateExpressionFloat(int32_t expression, AActor *actor, FObjectClass *)
{
	const FExpressionNode *node = StoredAt(expression);
	if (node == nullptr)
		return 0.0;
	bool divided = false;
	return AsDouble(Evaluate(*node, actor, &divided));
}

// A number outside the list gives 1, the negation of the 0 that the other evaluators return. The
// value is cut to an integer first, so 0.5 also gives 1.
int32_t DEF_EvaluateExpressionNot(int32_t expression, AActor *actor, FObjectClass *)
{
	const FExpressionNode *node = StoredAt(expression);
	if (node == nullptr)
		return 1;
	bool divided = false;
	return AsInt(Evaluate(*node, actor, &divided)) == 0;
}
