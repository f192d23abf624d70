// The label builder: the labels of the class being defined, collected as a
// tree of nodes by name before they become the class's sorted label tree.
// Native defaults, old-style decorations, patches and the definition
// language's states blocks all use it, one class at a time.
#pragma once

#include <cstdint>
#include <vector>

class AActor;
struct FActorClassInfo;
struct FActorState;
struct FActorStateLabels;

struct FStateLabelNode
{
	int32_t Name;                    // name index
	FActorState *Target = nullptr;   // null: no state
	std::vector<FStateLabelNode> Children;
};

// The top level of the builder. Freed at exit with its owner.
extern std::vector<FStateLabelNode> LabelBuilder;

void DEF_ClearLabelBuilder();
// Empties the builder and fills it with a copy of a finished tree (null
// leaves it empty).
void DEF_PrimeLabelBuilder(const FActorStateLabels *labels);
// The node of a label path, creating each missing node on the way.
FStateLabelNode *DEF_FindOrAddLabel(const char *label);
// Sets a label path's state (null: none), creating its nodes.
void DEF_SetStateLabel(const char *label, FActorState *state);
// The state of a label path, null when a name is missing; creates nothing.
FActorState *DEF_FindBuilderLabel(const char *label);
// Turns the builder into the record's label tree, with the default Spawn
// state, and caches the Spawn, See, Melee and Missile states in defaults.
void DEF_InstallStateLabels(FActorClassInfo *info, AActor *defaults);
