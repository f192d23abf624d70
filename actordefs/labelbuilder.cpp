// The label builder and its installation. A finished level is sorted by
// name index because every lookup on it is a binary search by index.
#include "actordefs/labelbuilder.h"

#include <algorithm>

#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "play/actors/actor.h"

std::vector<FStateLabelNode> LabelBuilder;

namespace
{
void CopyLevel(const FActorStateLabels *labels, std::vector<FStateLabelNode> &nodes)
{
	if (labels == nullptr)
		return;
	for (int32_t i = 0; i < labels->NumLabels; ++i)
	{
		const FActorStateLabel &label = labels->Labels[i];
		FStateLabelNode &node =
		    nodes.emplace_back(FStateLabelNode{label.Name, FStateLabelTarget::OfState(label.State), {}});
		CopyLevel(label.Children, node.Children);
	}
}

FStateLabelNode *FindNode(std::vector<FStateLabelNode> &nodes, int32_t name)
{
	for (FStateLabelNode &node : nodes)
		if (node.Name == name)
			return &node;
	return nullptr;
}

FActorState *StateOf(const FStateLabelNode &node)
{
	return node.Target.Kind == ELabelTarget::State ? node.Target.State : nullptr;
}

// Leaves out unnamed nodes and nodes with neither a state nor sub-labels.
FActorStateLabels *BuildLabelTree(std::vector<FStateLabelNode> &nodes)
{
	std::erase_if(nodes, [](const FStateLabelNode &node) {
		return node.Name == NAME_None || (StateOf(node) == nullptr && node.Children.empty());
	});
	if (nodes.empty())
		return nullptr;
	FActorStateLabels *level = FActorStateLabels::Allocate(int32_t(nodes.size()));
	for (size_t i = 0; i < nodes.size(); ++i)
		level->Labels[i] = {nodes[i].Name, StateOf(nodes[i]), BuildLabelTree(nodes[i].Children)};
	std::sort(level->Labels, level->Labels + level->NumLabels,
	          [](const FActorStateLabel &a, const FActorStateLabel &b) { return a.Name < b.Name; });
	return level;
}

// The builder's node of a label path. With create, missing parts are added on
// the way; without, a missing part gives null.
FStateLabelNode *WalkBuilderPath(const char *label, bool create)
{
	TArray<int32_t> names;
	SplitStateLabelPath(label, names);
	std::vector<FStateLabelNode> *level = &LabelBuilder;
	FStateLabelNode *node = nullptr;
	for (int32_t name : names)
	{
		node = FindNode(*level, name);
		if (node == nullptr && !create)
			return nullptr;
		if (node == nullptr)
			node = &level->emplace_back(FStateLabelNode{name, {}, {}});
		level = &node->Children;
	}
	return node;
}
}  // namespace

FStateLabelTarget FStateLabelTarget::OfState(FActorState *state)
{
	FStateLabelTarget target;
	if (state != nullptr)
	{
		target.Kind = ELabelTarget::State;
		target.State = state;
	}
	return target;
}

FStateLabelTarget FStateLabelTarget::OfBlockIndex(int32_t index)
{
	FStateLabelTarget target;
	target.Kind = ELabelTarget::BlockIndex;
	target.BlockIndex = index;
	return target;
}

FStateLabelTarget FStateLabelTarget::OfText(const std::string &text)
{
	FStateLabelTarget target;
	target.Kind = ELabelTarget::Text;
	target.Text = text;
	return target;
}

std::string DEF_LabelPathText(const std::vector<int32_t> &names)
{
	std::string text;
	for (int32_t name : names)
	{
		if (!text.empty())
			text += '.';
		text += NameTable.TextAt(name);
	}
	return text;
}

void DEF_ClearLabelBuilder()
{
	LabelBuilder.clear();
}

void DEF_PrimeLabelBuilder(const FActorStateLabels *labels)
{
	DEF_ClearLabelBuilder();
	CopyLevel(labels, LabelBuilder);
}

FStateLabelNode *DEF_FindOrAddLabel(const char *label)
{
	return WalkBuilderPath(label, true);
}

void DEF_SetStateLabel(const char *label, FActorState *state)
{
	DEF_FindOrAddLabel(label)->Target = FStateLabelTarget::OfState(state);
}

FStateLabelNode *DEF_FindBuilderNode(const char *label)
{
	return WalkBuilderPath(label, false);
}

FActorState *DEF_FindBuilderLabel(const char *label)
{
	const FStateLabelNode *node = WalkBuilderPath(label, false);
	return node != nullptr ? StateOf(*node) : nullptr;
}

DEFAULTS_ACCESS void DEF_InstallStateLabels(FActorClassInfo *info, AActor *defaults)
{
	FStateLabelNode *spawn = DEF_FindOrAddLabel("Spawn");
	FActorState *const actorSpawn = &AActorStates[AActor::S_ActorSpawn];
	// A class without a Spawn state gets the actor's, which removes it after
	// a tic; a direct child of the actor stays instead, whether its Spawn
	// came from the actor's labels or was left empty.
	if (StateOf(*spawn) == nullptr)
		spawn->Target = FStateLabelTarget::OfState(actorSpawn);
	if (StateOf(*spawn) == actorSpawn && info->Class->ParentClass == &AActor::StaticClass)
		spawn->Target = FStateLabelTarget::OfState(&AActorStates[AActor::S_ActorNone]);

	DestroyStateLabels(info->StateLabels);
	info->StateLabels = BuildLabelTree(LabelBuilder);
	DEF_ClearLabelBuilder();

	defaults->spawnlabelstate = info->FindState(NAME_Spawn);
	defaults->seelabelstate = info->FindState(NAME_See);
	defaults->meleelabelstate = info->FindState(NAME_Melee);
	defaults->missilelabelstate = info->FindState(NAME_Missile);
}
