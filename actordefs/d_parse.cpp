// The definition language's lumps and top-level items: every DECORATE lump
// in lump order with the lumps it includes, the declarations of constants,
// enumerations, native classes and their exported actions, and ACTOR blocks
// from their header to the dispatch of their body's lines.
//
// Headers are read as words (a class name may carry its parent after ':'),
// bodies as C-like tokens. Every refusal is a script error naming the lump
// and line; nothing is skipped or repaired.
#include "actordefs/d_parse.h"

#include <strings.h>

#include <cstring>
#include <exception>
#include <limits>
#include <string>
#include <vector>

#include "actordefs/d_actions.h"
#include "actordefs/d_expressions.h"
#include "actordefs/d_history.h"
#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "actordefs/labelbuilder.h"
#include "core/m_error.h"
#include "core/objectclass.h"
#include "core/sc_man.h"
#include "core/w_wad.h"
#include "game/d_gameprofile.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"
#include "sound/namemap.h"

namespace
{
// The lumps being parsed, outermost first: a lump met again inside itself
// would be parsed without end.
std::vector<int> IncludeStack;

// Keeps the include stack right however the lump's parse ends.
class FIncludeScope
{
public:
	explicit FIncludeScope(int lump) { IncludeStack.push_back(lump); }
	~FIncludeScope() { IncludeStack.pop_back(); }
	FIncludeScope(const FIncludeScope &) = delete;
	FIncludeScope &operator=(const FIncludeScope &) = delete;
};

void ParseLumpNumber(int lump, const char *displayName)
{
	FScriptScanner sc(lump, displayName);
	FIncludeScope scope(lump);
	DEF_ParseLump(sc);
}

// A short name has at most 8 characters and no path.
bool CanBeShortName(const char *name)
{
	return strlen(name) <= 8 && strchr(name, '/') == nullptr;
}

void ParseInclude(FScriptScanner &sc)
{
	sc.SC_RequireToken(TK_StringConst);
	const std::string name = sc.TokenText;
	int lump = W_FindFullName(name.c_str());
	if (lump < 0 && CanBeShortName(name.c_str()))
		lump = W_FindLumpNum(name.c_str(), NSP_GLOBAL);
	if (lump < 0)
		sc.SC_RaiseScriptError("Lump '%s' not found", name.c_str());
	for (int open : IncludeStack)
	{
		if (open == lump)
			sc.SC_RaiseScriptError("Recursive include of '%s'", name.c_str());
	}
	if (IncludeStack.size() >= size_t(MaxIncludeDepth))
		sc.SC_RaiseScriptError("Includes nested too deeply");
	ParseLumpNumber(lump, name.c_str());
}

bool TokenIsActor(const FScriptScanner &sc)
{
	return sc.TokenKind == TK_Identifier && sc.SC_TokenIs("ACTOR");
}

// ---------------------------------------------------------------------------
// Declarations

void AddSymbol(FScriptScanner &sc, FClassSymbolTable &symbols, FObjectClass *cls, FClassSymbol *symbol)
{
	const FNameRef name = symbol->SymbolName;
	if (symbols.AddSymbol(symbol) == nullptr)
	{
		delete symbol;
		sc.SC_RaiseScriptError("'%s' is already defined in class '%s'.", name.GetText(), cls->TypeName.GetText());
	}
	DEF_History().NoteSymbol(&symbols, name);
}

int32_t ParseConstantValue(FScriptScanner &sc, FObjectClass *cls, FNameRef name)
{
	const int32_t expression = DEF_ParseExpression(sc, false, cls);
	if (!DEF_ExpressionIsConstant(expression))
		sc.SC_RaiseScriptError("'%s' is not a constant expression", name.GetText());
	return DEF_EvaluateExpressionInt(expression, nullptr, cls);
}

// Optional parameters have lower-case letters.
char ParameterLetter(int typeKind)
{
	switch (typeKind)
	{
	case TK_Bool:
	case TK_Int: return 'i';
	case TK_Float: return 'f';
	case TK_Class: return 'm';
	case TK_Name:
	case TK_String: return 't';
	case TK_Sound: return 's';
	case TK_State: return 'l';
	case TK_Color: return 'c';
	case TK_Ellipsis: return '+';
	default: return '\0';
	}
}

struct FParameterModifiers
{
	bool Optional = false;
	bool Eval = false;
	bool EvalNot = false;
};

FParameterModifiers ParseParameterModifiers(FScriptScanner &sc)
{
	FParameterModifiers modifiers;
	for (;;)
	{
		sc.SC_RequireAnyToken();
		switch (sc.TokenKind)
		{
		case TK_Optional: modifiers.Optional = true; break;
		case TK_Eval: modifiers.Eval = true; break;
		case TK_EvalNot: modifiers.EvalNot = true; break;
		case TK_Coerce:
		case TK_Native: break;
		default: return modifiers;
		}
	}
}

// One parameter, its type being the current token; its letter.
char ParseParameterType(FScriptScanner &sc, const FParameterModifiers &modifiers)
{
	char letter = ParameterLetter(sc.TokenKind);
	if (letter == '\0')
		sc.SC_RaiseScriptError("Unknown variable type %s", FScriptScanner::SC_TokenKindName(sc.TokenKind, sc.TokenText).GetChars());
	if (sc.TokenKind == TK_Class)
	{
		sc.SC_RequireToken('<');
		sc.SC_RequireToken(TK_Identifier);
		sc.SC_RequireToken('>');
	}
	if (modifiers.EvalNot)
		letter = 'y';
	else if (modifiers.Eval)
		letter = 'x';
	if (!modifiers.Optional && letter != '+')
		letter = char(letter - 'a' + 'A');
	return letter;
}

// A parameter's name is ignored, so a word that is a keyword elsewhere
// (mode, name, sound) names a parameter as well as any identifier.
bool IsParameterName(int kind)
{
	return kind == TK_Identifier || (kind >= TK_Action && kind <= TK_Projectile);
}

// The parameter list after "(", to its ")": one letter per parameter.
std::string ParseParameterList(FScriptScanner &sc)
{
	std::string letters;
	if (sc.SC_TryToken(')'))
		return letters;
	for (;;)
	{
		const FParameterModifiers modifiers = ParseParameterModifiers(sc);
		const char letter = ParseParameterType(sc, modifiers);
		if (letter == '+')
		{
			// Nothing before it would be left to repeat.
			if (letters.empty())
				sc.SC_RaiseScriptError("'...' must follow another parameter");
			letters += letter;
			sc.SC_RequireToken(')');
			return letters;
		}
		letters += letter;
		sc.SC_RequireAnyToken();
		if (IsParameterName(sc.TokenKind))
			sc.SC_RequireAnyToken();
		if (sc.TokenKind == ')')
			return letters;
		if (sc.TokenKind != ',')
		{
			sc.SC_RaiseScriptError("Expected ',' or ')' but got %s instead",
			                       FScriptScanner::SC_TokenKindName(sc.TokenKind, sc.TokenText).GetChars());
		}
	}
}

// ---------------------------------------------------------------------------
// ACTOR blocks

struct FActorHeader
{
	std::string Name;
	std::string Parent;  // empty: Actor
};

// The class name and parent of "Foo", "Foo:Bar", "Foo: Bar", "Foo :Bar" or
// "Foo : Bar".
FActorHeader ParseActorNames(FScriptScanner &sc)
{
	FActorHeader header;
	sc.SC_RequireString();
	const std::string word = sc.TokenText;
	const size_t colon = word.find(':');
	if (colon != std::string::npos)
	{
		header.Name = word.substr(0, colon);
		header.Parent = word.substr(colon + 1);
		if (header.Parent.empty())
		{
			sc.SC_RequireString();
			header.Parent = sc.TokenText;
		}
		return header;
	}
	header.Name = word;
	if (!sc.SC_NextString())
		return header;
	if (sc.TokenText[0] != ':')
	{
		sc.SC_PushBack();
		return header;
	}
	header.Parent = sc.TokenText + 1;
	if (header.Parent.empty())
	{
		sc.SC_RequireString();
		header.Parent = sc.TokenText;
	}
	return header;
}

FObjectClass *FindParentClass(FScriptScanner &sc, const std::string &name)
{
	if (name.empty())
		return &AActor::StaticClass;
	FObjectClass *parent = FObjectClass::FindClassNamed(name.c_str());
	if (parent == nullptr)
		sc.SC_RaiseScriptError("Parent type '%s' not found", name.c_str());
	if (parent->ActorInfo == nullptr)
		sc.SC_RaiseScriptError("Parent type '%s' is not an actor", name.c_str());
	return parent;
}

FNameMap *CopyNameMap(const FNameMap *map)
{
	if (map == nullptr)
		return nullptr;
	FNameMap *copy = new FNameMap;
	copy->InsertAllOf(*map);
	return copy;
}

// The weapon class's direct children start with the game's kick-back.
DEFAULTS_ACCESS void SetGameKickback(FObjectClass *cls)
{
	reinterpret_cast<AWeapon *>(cls->Defaults)->Kickback = GameProfile.DefaultKickback;
}

void ParseReplacement(FScriptScanner &sc, FActorClassInfo *info)
{
	if (!sc.SC_NextString())
		return;
	if (!sc.SC_TokenIs("replaces"))
	{
		sc.SC_PushBack();
		return;
	}
	sc.SC_RequireString();
	FObjectClass *replaced = FObjectClass::FindClassNamed(sc.TokenText);
	if (replaced == nullptr)
		sc.SC_RaiseScriptError("Replaced type '%s' not found", sc.TokenText);
	if (replaced->ActorInfo == nullptr)
		sc.SC_RaiseScriptError("Replaced type '%s' is not an actor", sc.TokenText);
	DEF_History().NoteReplacement(replaced->ActorInfo);
	replaced->ActorInfo->Replacement = info;
	info->Replacee = replaced->ActorInfo;
}

void ParseEditorNumber(FScriptScanner &sc, FActorClassInfo *info)
{
	if (!sc.SC_TryNumber())
		return;
	if (sc.IntValue < MinEditorNumber || sc.IntValue > MaxEditorNumber)
		sc.SC_RaiseScriptError("TeskEdNum must be in the range [-1,32767]");
	info->EditorNumber = int16_t(sc.IntValue);
}

// The header up to the body's "{": the new class with its record.
FObjectClass *ParseActorHeader(FScriptScanner &sc)
{
	const FActorHeader header = ParseActorNames(sc);
	DEF_CheckNewClassName(sc, header.Name.c_str());
	FObjectClass *parent = FindParentClass(sc, header.Parent);
	FObjectClass *cls = DEF_DeriveActorClass(sc, parent, header.Name.c_str());
	FActorClassInfo *info = cls->ActorInfo;
	DEF_PrimeLabelBuilder(parent->ActorInfo->StateLabels);
	info->DamageFactors = CopyNameMap(parent->ActorInfo->DamageFactors);
	info->PainChances = CopyNameMap(parent->ActorInfo->PainChances);

	ParseReplacement(sc, info);
	sc.SC_UseCTokens(true);
	ParseEditorNumber(sc, info);
	if (parent == &AWeapon::StaticClass)
		SetGameKickback(cls);
	return cls;
}

void ParseActorBody(FScriptScanner &sc, FObjectClass *cls)
{
	ActorParseRecord record;
	record.Info = cls->ActorInfo;
	sc.SC_RequireToken('{');
	for (;;)
	{
		sc.SC_RequireAnyToken();
		switch (sc.TokenKind)
		{
		case '+':
		case '-':
			DEF_ParseActorFlag(sc, record, sc.TokenKind == '+' ? 1 : -1);
			break;
		case TK_Identifier:
		case TK_Projectile:
			DEF_ParseActorProperty(sc, record);
			break;
		case TK_Action:
			DEF_ParseActionDeclaration(sc, cls);
			break;
		case TK_Const:
			DEF_ParseConstant(sc, cls->Symbols, cls);
			break;
		case TK_Enum:
			DEF_ParseEnum(sc, cls->Symbols, cls);
			break;
		case '}':
			DEF_FinishActorStates(sc, record);
			sc.SC_UseCTokens(false);
			return;
		default:
			sc.SC_RaiseScriptError("Unexpected '%s' in definition of '%s'", sc.TokenText, cls->TypeName.GetText());
		}
	}
}
}  // namespace

void DEF_ClearIncludeStack()
{
	IncludeStack.clear();
}

void LoadDecorations()
{
	int cursor = 0;
	for (int lump = W_NextMatch("DECORATE", &cursor, false); lump >= 0; lump = W_NextMatch("DECORATE", &cursor, false))
	{
		// A WAD's lumps have no full name: the short name names them.
		ParseLumpNumber(lump, W_LumpFullName(lump));
	}
	DEF_FinishDefinitions();
}

void DEF_ParseLump(FScriptScanner &sc)
{
	for (;;)
	{
		const FScriptBookmark start = sc.SC_Bookmark();
		if (!sc.SC_NextToken())
			return;
		switch (sc.TokenKind)
		{
		case TK_Const: DEF_ParseConstant(sc, AActor::StaticClass.Symbols, &AActor::StaticClass); break;
		case TK_Enum: DEF_ParseEnum(sc, AActor::StaticClass.Symbols, &AActor::StaticClass); break;
		case TK_Class: DEF_ParseNativeClass(sc); break;
		case TK_Pickup: DEF_ParseOldDecoration(sc, OLDDECO_Pickup); break;
		case TK_Breakable: DEF_ParseOldDecoration(sc, OLDDECO_Breakable); break;
		case TK_Projectile: DEF_ParseOldDecoration(sc, OLDDECO_Projectile); break;
		case TK_Include: ParseInclude(sc); break;
		case ';': sc.SC_RaiseScriptError("Unexpected ';'");
		default:
			if (TokenIsActor(sc))
			{
				DEF_ParseActor(sc);
				break;
			}
			sc.SC_RewindTo(start);
			DEF_ParseOldDecoration(sc, OLDDECO_Plain);
			break;
		}
	}
}

void DEF_ParseConstant(FScriptScanner &sc, FClassSymbolTable &symbols, FObjectClass *cls)
{
	sc.SC_RequireToken(TK_Int);
	sc.SC_RequireToken(TK_Identifier);
	const FNameRef name(sc.TokenText);
	sc.SC_RequireToken('=');
	const int32_t value = ParseConstantValue(sc, cls, name);
	sc.SC_RequireToken(';');
	AddSymbol(sc, symbols, cls, new FDefConstantSymbol(name, value));
}

void DEF_ParseEnum(FScriptScanner &sc, FClassSymbolTable &symbols, FObjectClass *cls)
{
	sc.SC_RequireToken('{');
	int32_t counter = 0;
	for (;;)
	{
		sc.SC_RequireAnyToken();
		if (sc.TokenKind == '}')
			break;
		sc.SC_DemandTokenKind(TK_Identifier);
		const FNameRef name(sc.TokenText);
		if (sc.SC_TryToken('='))
			counter = ParseConstantValue(sc, cls, name);
		AddSymbol(sc, symbols, cls, new FDefConstantSymbol(name, counter));
		counter = int32_t(uint32_t(counter) + 1);
		sc.SC_RequireAnyToken();
		if (sc.TokenKind == '}')
			break;
		sc.SC_DemandTokenKind(',');
	}
	sc.SC_RequireToken(';');
}

void DEF_ParseNativeClass(FScriptScanner &sc)
{
	sc.SC_RequireToken(TK_Identifier);
	const std::string name = sc.TokenText;
	sc.SC_RequireToken(TK_Extends);
	sc.SC_RequireToken(TK_Identifier);
	const std::string parentName = sc.TokenText;
	sc.SC_RequireToken(TK_Native);
	sc.SC_RequireToken('{');

	FObjectClass *cls = FObjectClass::FindClassNamed(name.c_str());
	if (cls == nullptr)
		sc.SC_RaiseScriptError("'%s' is not a native class", name.c_str());
	const FNameRef parent(parentName.c_str(), ENameLookup::NoCreate);
	if (cls->ParentClass == nullptr || parent.GetIndex() == NAME_None || !(cls->ParentClass->TypeName == parent))
		sc.SC_RaiseScriptError("'%s' does not extend '%s'", name.c_str(), parentName.c_str());

	for (;;)
	{
		sc.SC_RequireAnyToken();
		switch (sc.TokenKind)
		{
		case TK_Action: DEF_ParseActionDeclaration(sc, cls); break;
		case TK_Const: DEF_ParseConstant(sc, cls->Symbols, cls); break;
		case TK_Enum: DEF_ParseEnum(sc, cls->Symbols, cls); break;
		case '}': return;
		default:
			sc.SC_RaiseScriptError("Expected 'action', 'const' or 'enum' but got %s",
			                       FScriptScanner::SC_TokenKindName(sc.TokenKind, sc.TokenText).GetChars());
		}
	}
}

void DEF_ParseActionDeclaration(FScriptScanner &sc, FObjectClass *cls)
{
	sc.SC_RequireToken(TK_Native);
	sc.SC_RequireToken(TK_Identifier);
	const std::string name = sc.TokenText;
	const FActionRow *row = DEF_FindActionFunction(name.c_str());
	if (row == nullptr)
		sc.SC_RaiseScriptError("The function '%s' has not been exported from the executable.", name.c_str());
	sc.SC_RequireToken('(');
	const std::string letters = ParseParameterList(sc);
	sc.SC_RequireToken(';');
	// The body reads the arguments its row names; other kinds would be read
	// as something they are not (a number as a jump, a count).
	if (strcasecmp(letters.c_str(), row->ParameterKinds) != 0)
		sc.SC_RaiseScriptError("Parameters of '%s' do not match the executable", name.c_str());
	AddSymbol(sc, cls->Symbols, cls, new FDefActionSymbol(FNameRef(name.c_str()), letters.c_str(), row));
}

void DEF_CheckNewClassName(FScriptScanner &sc, const char *name)
{
	// None and the empty name are no class: FindClassByName never finds
	// them, so a second one would reach the registry's fatal check.
	if (name[0] == '\0' || FNameRef(name).GetIndex() == NAME_None)
		sc.SC_RaiseScriptError("Invalid actor name '%s'", name);
	if (FObjectClass::FindClassByName(FNameRef(name)) != nullptr)
		sc.SC_RaiseScriptError("Actor %s is already defined.", name);
}

FObjectClass *DEF_DeriveActorClass(FScriptScanner &sc, FObjectClass *parent, const char *name)
{
	DEF_CheckNewClassName(sc, name);
	// A class's index is 16 bits wide; one more would wrap to a used one.
	constexpr unsigned int maxClasses = unsigned(std::numeric_limits<decltype(FObjectClass::ClassIndex)>::max()) + 1;
	if (FObjectClass::AllClasses().Size() >= maxClasses)
		sc.SC_RaiseScriptError("Too many classes");
	return parent->DeriveClass(FNameRef(name), parent->Size);
}

void DEF_ParseActor(FScriptScanner &sc)
{
	FObjectClass *cls = nullptr;
	try
	{
		cls = ParseActorHeader(sc);
		ParseActorBody(sc, cls);
	}
	catch (const CRecoverableError &)
	{
		throw;
	}
	catch (const std::exception &)
	{
		if (cls == nullptr)
			sc.SC_RaiseScriptError("Unexpected error during parsing of actor definitions");
		sc.SC_RaiseScriptError("Unexpected error during parsing of actor %s", cls->TypeName.GetText());
	}
}
