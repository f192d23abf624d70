// The definition language's states blocks: parsing a block into states and
// labels, and installing them into the class's record with every label
// reference resolved.
#pragma once

#include <cstdint>

class AActor;
class FObjectClass;
class FScriptScanner;
struct ActorParseRecord;
struct FActorClassInfo;
struct FActorState;

// Parses one block from "{" to "}"; the number of states it held.
int32_t DEF_ParseStates(FScriptScanner &sc, FActorClassInfo *info, ActorParseRecord &record);
// Moves the parsed states into the record and resolves their next states
// and the builder's targets.
void DEF_InstallStates(FScriptScanner &sc, FActorClassInfo *info, AActor *defaults, ActorParseRecord &record);
// The state a label path names for the class being defined (null: none).
FActorState *DEF_ResolveStatePath(FScriptScanner &sc, AActor *defaults, FObjectClass *cls, const char *label);
// Forgets the states of a block that was not installed.
void DEF_ClearParsedStates();
