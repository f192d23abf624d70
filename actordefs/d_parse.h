// The definition language's lumps and top-level items: DECORATE lumps and
// their includes, constant, enumeration and native-class declarations,
// exported action declarations and ACTOR blocks, with the dispatch of an
// ACTOR body's lines to the property, flag and states readers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "actordefs/d_dropitems.h"
#include "core/objectclass.h"

class AActor;
class FClassSymbolTable;
struct FActorState;
class FScriptScanner;
struct FActionRow;
struct FActorClassInfo;

// A named constant of a class's symbol table (kind 0).
struct FDefConstantSymbol : FClassSymbol
{
	FDefConstantSymbol(FNameRef name, int32_t value) : FClassSymbol(name), Value(value) {}
	int32_t Value;
};

// An exported action declared for a class (kind 1): the parameter letters
// as declared (upper case required, lower case optional, '+' variadic) and
// the action table's row.
struct FDefActionSymbol : FClassSymbol
{
	FDefActionSymbol(FNameRef name, const char *letters, const FActionRow *row)
	    : FClassSymbol(name), Letters(letters), Row(row)
	{
	}
	std::string Letters;
	const FActionRow *Row;
};

// What one ACTOR block collects while it is read; handed to every property,
// flag and states handler.
struct ActorParseRecord
{
	FActorClassInfo *Info = nullptr;
	uint8_t DropItemsDeclared = 0;
	uint8_t StatesDeclared = 0;
	std::vector<FDropItem> DropItems;  // the drop items declared, in order
};

// Includes nested deeper than this are refused.
constexpr int MaxIncludeDepth = 64;
// The editor numbers an ACTOR header may give (-1: none).
constexpr int32_t MinEditorNumber = -1;
constexpr int32_t MaxEditorNumber = 32767;

// Parses the top-level items of the scanner's text to its end.
void DEF_ParseLump(FScriptScanner &sc);
// The declarations, after their keyword (const, enum, class, action): a
// constant or an enumeration into a class's table, a native class with its
// exported actions, one exported action of a class.
void DEF_ParseConstant(FScriptScanner &sc, FClassSymbolTable &symbols, FObjectClass *cls);
void DEF_ParseEnum(FScriptScanner &sc, FClassSymbolTable &symbols, FObjectClass *cls);
void DEF_ParseNativeClass(FScriptScanner &sc);
void DEF_ParseActionDeclaration(FScriptScanner &sc, FObjectClass *cls);
// Every class the text defines is made here: the name must be a usable,
// unused class name and the registry must have room for it. The check alone
// is DEF_CheckNewClassName.
FObjectClass *DEF_DeriveActorClass(FScriptScanner &sc, FObjectClass *parent, const char *name);
void DEF_CheckNewClassName(FScriptScanner &sc, const char *name);
// One ACTOR block, after the word ACTOR.
void DEF_ParseActor(FScriptScanner &sc);
// One property line of an ACTOR body; the property's name is the current token.
void DEF_ParseActorProperty(FScriptScanner &sc, ActorParseRecord &record);
// Ends an ACTOR block: states and labels installed, drop items registered.
void DEF_FinishActorStates(FScriptScanner &sc, ActorParseRecord &record);
// One flag line after its '+' or '-' (sign +1 or -1).
void DEF_ParseActorFlag(FScriptScanner &sc, ActorParseRecord &record, int sign);
// The kinds of old-style decoration block: the plain one has no keyword.
enum EOldDecorationKind : uint8_t
{
	OLDDECO_Plain = 0,
	OLDDECO_Breakable = 1,
	OLDDECO_Pickup = 2,
	OLDDECO_Projectile = 3,
};
// A frame without a rate in a frames string lasts this long.
constexpr int32_t OldDecorationFrameTics = 4;
// The states one old-style block may define with its frames strings.
constexpr int32_t MaxOldDecorationStates = 1024;
// One old-style block, after its keyword (at its class name for a plain one).
void DEF_ParseOldDecoration(FScriptScanner &sc, EOldDecorationKind kind);
// The next token, a frames string, appended to states as states with their
// frame, brightness and duration (no sprite, action or next state yet).
void DEF_ParseFrameList(std::vector<FActorState> &states, FScriptScanner &sc);
// The checks that run after the last lump.
void DEF_FinishDefinitions();

// Test support, never called by the program: a mark of what the definitions
// hold now, and the roll-back to it (classes derived since with everything
// they own, symbols added to older tables, replacement links of older
// records, the argument and jump-label words, the stored expressions, the
// states and labels being built, the include stack).
struct FDefinitionsMark
{
	unsigned int ClassCount;
	size_t SymbolCount;
	size_t ReplacementCount;
	unsigned int ArgumentWordCount;
	unsigned int JumpLabelWordCount;
	size_t ExpressionCount;
};
FDefinitionsMark DEF_MarkDefinitions();
void DEF_RollBackDefinitions(const FDefinitionsMark &mark);
