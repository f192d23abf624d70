// The label builder: the labels of the class being defined, collected as a
// tree of nodes by name before they become the class's sorted label tree.
// Native defaults, old-style decorations, patches and the definition
// language's states blocks all use it, one class at a time.
//
// A node's target says what it is: a state (of this class or any other), a
// position in the states block being parsed, or a label path still to be
// resolved. Keeping the kind beside the value means a state of another class
// is never mistaken for text that waits to be resolved.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class AActor;
struct FActorClassInfo;
struct FActorState;
struct FActorStateLabels;

enum class ELabelTarget : uint8_t
{
	None,
	State,       // State
	BlockIndex,  // BlockIndex: 1-based position in the block being parsed
	Text,        // Text: a label path such as Super::See or Death+2
};

struct FStateLabelTarget
{
	ELabelTarget Kind = ELabelTarget::None;
	FActorState *State = nullptr;
	int32_t BlockIndex = 0;
	std::string Text;

	static FStateLabelTarget OfState(FActorState *state);
	static FStateLabelTarget OfBlockIndex(int32_t index);
	static FStateLabelTarget OfText(const std::string &text);
	bool IsBlockIndex(int32_t index) const { return Kind == ELabelTarget::BlockIndex && BlockIndex == index; }
};

struct FStateLabelNode
{
	int32_t Name;  // name index
	FStateLabelTarget Target;
	std::vector<FStateLabelNode> Children;
	bool Resolving = false;  // its label text is being resolved now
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
// The node of a label path, or null when a name is missing; creates nothing.
FStateLabelNode *DEF_FindBuilderNode(const char *label);
// The state of a label path, null when a name is missing or the node has no
// state (yet); creates nothing.
FActorState *DEF_FindBuilderLabel(const char *label);
// Calls visit(node, path) for every node at every depth, parents first; path
// is the node's dotted label path.
template <typename F>
void DEF_ForEachBuilderNode(F &&visit);
// Turns the builder into the record's label tree, with the default Spawn
// state, and caches the Spawn, See, Melee and Missile states in defaults.
// Only state targets reach the tree: the states block resolves the others
// before this runs.
void DEF_InstallStateLabels(FActorClassInfo *info, AActor *defaults);

// The dotted path of a list of name indices ("Death.Fire").
std::string DEF_LabelPathText(const std::vector<int32_t> &names);

namespace labelbuilder_detail
{
template <typename F>
void Visit(std::vector<FStateLabelNode> &nodes, std::vector<int32_t> &path, F &visit)
{
	for (FStateLabelNode &node : nodes)
	{
		path.push_back(node.Name);
		visit(node, path);
		Visit(node.Children, path, visit);
		path.pop_back();
	}
}
}  // namespace labelbuilder_detail

template <typename F>
void DEF_ForEachBuilderNode(F &&visit)
{
	std::vector<int32_t> path;
	labelbuilder_detail::Visit(LabelBuilder, path, visit);
}
