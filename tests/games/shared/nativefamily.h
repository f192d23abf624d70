// A family declared the way the games declare theirs, for the declaration
// tests and for decodump: a parent with a table of 60 states (one of them
// 700 tics long, one forever, one of no tics), a child of a game of its own
// without a table, a speed setter on the child and a game-set function.
#pragma once

#include <cstdint>

#include "games/shared/a_nativedecl.h"
#include "play/actors/actor.h"

class ANativeTestParent : public AActor
{
	DECLARE_OBJECT_CLASS(ANativeTestParent, AActor)
public:
	AActor *Partner;
};

class ANativeTestChild : public ANativeTestParent
{
	DECLARE_OBJECT_CLASS(ANativeTestChild, ANativeTestParent)
};

namespace NativeTestFamily
{
constexpr int32_t NumParentStates = 60;
constexpr int32_t LongStateIndex = 14;       // the 700-tic state
constexpr int32_t ForeverStateIndex = 16;    // tics byte 0
constexpr int32_t NoTicsStateIndex = 15;     // tics byte 1
constexpr int32_t ChildPainIndex = 52;       // the child's Pain, a state of the parent's table
constexpr int16_t ParentEditorNumber = 23101;
constexpr int16_t ChildEditorNumber = 23102;
constexpr uint8_t ParentSpawnID = 201;
constexpr uint8_t ChildSpawnID = 202;
constexpr fixed_t ChildNormalSpeed = 10 * FRACUNIT;
constexpr fixed_t ChildFastSpeed = 20 * FRACUNIT;
constexpr int32_t ParentHealth = 40;

extern FActorClassInfo ParentInfo, ChildInfo;
FActorState *ParentStates();
// How often the game-set function has run.
int32_t GameSetRuns();
}  // namespace NativeTestFamily
