// The definition language's states blocks: parsing a block into states and
// labels, and installing them into the class's record with every label
// reference resolved.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "actordefs/info.h"

class AActor;
class FObjectClass;
class FScriptScanner;
struct ActorParseRecord;
struct FLineSpecialName;

// Where a state goes when its time runs out, as the block says it; the
// installation turns each into a pointer.
enum class EStateFlow : uint8_t
{
	FallThrough,  // the next state of the block (the first after the last)
	Stop,         // none: the actor is removed
	Wait,         // the state itself
	BlockIndex,   // BlockIndex: 1-based position in the block
	Text,         // Text: a label path, resolved when the block is installed
};

struct FStateFlow
{
	EStateFlow Kind = EStateFlow::FallThrough;
	int32_t BlockIndex = 0;
	std::string Text;
};

// The states of the block being parsed, each with its flow; emptied when
// they are installed.
struct FParsedStates
{
	std::vector<FActorState> States;  // NextState unused until installed
	std::vector<FStateFlow> Flows;

	int32_t Size() const { return int32_t(States.size()); }
	void Push(const FActorState &state, const FStateFlow &flow = {});
	void Clear();
};
extern FParsedStates ParsedStates;

// Parses one block from "{" to "}"; the number of states it held.
int32_t DEF_ParseStates(FScriptScanner &sc, FActorClassInfo *info, ActorParseRecord &record);
// Moves the parsed states into the record and resolves their next states
// and the builder's targets.
void DEF_InstallStates(FScriptScanner &sc, FActorClassInfo *info, AActor *defaults, ActorParseRecord &record);
// The state a label path names for the class being defined (null: none).
FActorState *DEF_ResolveStatePath(FScriptScanner &sc, AActor *defaults, FObjectClass *cls, const char *label);
// The state of a label path in a finished class's labels, every part
// matching (null: none, also for a class without actor information).
FActorState *DEF_FindStateByLabelText(AActor *defaults, FObjectClass *cls, const char *label);
// Stores a state line's call of a line special by name: six argument words
// (the special, then one expression per argument) and the calling action.
void DEF_ParseSpecialAction(FScriptScanner &sc, FActorState &state, const FLineSpecialName &special,
                            FObjectClass *cls);
// Forgets the states of a block that was not installed.
void DEF_ClearParsedStates();
