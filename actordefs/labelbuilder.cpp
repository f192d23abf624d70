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
		FStateLabelNode &node = nodes.emplace_back(FStateLabelNode{label.Name, label.State, {}});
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

// Leaves out unnamed nodes and nodes with neither a state nor sub-labels.
FActorStateLabels *BuildLabelTree(std::vector<FStateLabelNode> &nodes)
{
	std::erase_if(nodes, [](const FStateLabelNode &node) {
		return node.Name == NAME_None || (node.Target == nullptr && node.Children.empty());
	});
	if (nodes.empty())
		return nullptr;
	FActorStateLabels *level = FActorStateLabels::Allocate(int32_t(nodes.size()));
	for (size_t i = 0; i < nodes.size(); ++i)
		level->Labels[i] = {nodes[i].Name, nodes[i].Target, BuildLabelTree(nodes[i].Children)};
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
			node = &level->emplace_back(FStateLabelNode{name, nullptr, {}});
		level = &node->Children;
	}
	return node;
}
}  // namespace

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
	DEF_FindOrAddLabel(label)->Target = state;
}

FActorState *DEF_FindBuilderLabel(const char *label)
{
	const FStateLabelNode *node = WalkBuilderPath(label, false);
	return node != nullptr ? node->Target : nullptr;
}

DEFAULTS_ACCESS void DEF_InstallStateLabels(FActorClassInfo *info, AActor *defaults)
{
	FStateLabelNode *spawn = DEF_FindOrAddLabel("Spawn");
	FActorState *const actorSpawn = &AActorStates[AActor::S_ActorSpawn];
	if (spawn->Target == actorSpawn && info->Class->ParentClass == &AActor::StaticClass)
		spawn->Target = &AActorStates[AActor::S_ActorNone];
	if (spawn->Target == nullptr)
		spawn->Target = actorSpawn;

	DestroyStateLabels(info->StateLabels);
	info->StateLabels = BuildLabelTree(LabelBuilder);
	DEF_ClearLabelBuilder();

	defaults->spawnlabelstate = info->FindState(NAME_Spawn);
	defaults->seelabelstate = info->FindState(NAME_See);
	defaults->meleelabelstate = info->FindState(NAME_Melee);
	defaults->missilelabelstate = info->FindState(NAME_Missile);
}
