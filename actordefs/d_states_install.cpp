// Installing a parsed states block: the states move into the class's record,
// every flow becomes a next-state pointer and every label the builder holds
// as a block position or a path becomes a state.
//
// Label paths are resolved through one another (a GOTO to a label whose own
// target is a GOTO gets the final state), so the order in which states and
// labels are visited does not matter; a ring of such labels is an error
// rather than a guess. An offset must land inside the array of the state it
// starts from: states of one class are not laid out next to another's.
#include "actordefs/d_states.h"

#include <cstdlib>
#include <cstring>

#include "actordefs/d_parse.h"
#include "actordefs/labelbuilder.h"
#include "core/m_alloc.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "core/sc_man.h"
#include "play/actors/actor.h"

namespace
{
// Labels leading to labels are followed by recursion; a chain this long is
// refused before it can exhaust the stack.
constexpr int MaxLabelChain = 1000;

const char *ClassName(const FObjectClass *cls)
{
	return cls->TypeName.GetText();
}

// Marks a builder node as being resolved for as long as the resolution runs,
// however it ends.
class FResolvingMark
{
public:
	explicit FResolvingMark(FStateLabelNode &node) : Node(node) { Node.Resolving = true; }
	~FResolvingMark() { Node.Resolving = false; }
	FResolvingMark(const FResolvingMark &) = delete;
	FResolvingMark &operator=(const FResolvingMark &) = delete;

private:
	FStateLabelNode &Node;
};

class FStatePathResolver
{
public:
	FStatePathResolver(FScriptScanner &sc, AActor *defaults, FObjectClass *cls)
	    : Sc(sc), Defaults(defaults), Class(cls)
	{
	}

	FActorState *Resolve(const std::string &text);
	// The final state of a builder node aimed at a label path; the node then
	// holds that state.
	FActorState *ResolveNode(FStateLabelNode &node, const std::string &label);

private:
	FScriptScanner &Sc;
	AActor *Defaults;
	FObjectClass *Class;
	int Depth = 0;  // labels being resolved through one another now

	FObjectClass *FindClassPart(const std::string &part);
	FActorState *FindInBuilder(const std::string &label);
	FActorState *Offset(FActorState *found, int64_t offset, const std::string &label, FObjectClass *owner);
};

FObjectClass *FStatePathResolver::FindClassPart(const std::string &part)
{
	if (strcasecmp(part.c_str(), "Super") == 0)
		return Class->ParentClass;
	FObjectClass *named = FObjectClass::FindClassNamed(part.c_str());
	if (named == nullptr)
		Sc.SC_RaiseScriptError("%s is an unknown class.", part.c_str());
	if (!named->IsDescendantOf(&AActor::StaticClass))
		Sc.SC_RaiseScriptError("%s is not an actor class, so it has no states.", part.c_str());
	if (!Class->IsDescendantOf(named))
		Sc.SC_RaiseScriptError("%s is not derived from %s so cannot access its states.", ClassName(Class),
		                       part.c_str());
	return named;
}

FActorState *FStatePathResolver::Resolve(const std::string &text)
{
	FObjectClass *owner = Class;
	std::string label = text;
	const size_t separator = text.find("::");
	if (separator != std::string::npos)
	{
		owner = FindClassPart(text.substr(0, separator));
		label = text.substr(separator + 2);
	}
	int64_t offset = 0;
	const std::string written = label;
	const size_t plus = label.find('+');
	if (plus != std::string::npos)
	{
		offset = strtoll(label.c_str() + plus + 1, nullptr, 0);
		label.resize(plus);
	}
	FActorState *found = owner == Class ? FindInBuilder(label)
	                                    : DEF_FindStateByLabelText(Defaults, owner, label.c_str());
	if (found == nullptr && offset != 0)
		Sc.SC_RaiseScriptError("Attempt to get invalid state %s from actor %s.", written.c_str(), ClassName(owner));
	if (found == nullptr || offset == 0)
		return found;
	return Offset(found, offset, written, owner);
}

// A label of the class being defined; one still aimed at a path is resolved
// first, so a chain of GOTOs ends at its final state.
FActorState *FStatePathResolver::FindInBuilder(const std::string &label)
{
	FStateLabelNode *node = DEF_FindBuilderNode(label.c_str());
	if (node == nullptr)
		return nullptr;
	switch (node->Target.Kind)
	{
	case ELabelTarget::State:
		return node->Target.State;
	case ELabelTarget::Text:
		return ResolveNode(*node, label);
	default:
		return nullptr;
	}
}

FActorState *FStatePathResolver::ResolveNode(FStateLabelNode &node, const std::string &label)
{
	if (node.Resolving)
		Sc.SC_RaiseScriptError("Label %s leads back to itself", label.c_str());
	if (Depth >= MaxLabelChain)
		Sc.SC_RaiseScriptError("Label %s leads through more than %d labels", label.c_str(), MaxLabelChain);
	FActorState *state;
	{
		FResolvingMark mark(node);
		++Depth;
		const std::string text = node.Target.Text;
		state = Resolve(text);
		--Depth;
	}
	node.Target = FStateLabelTarget::OfState(state);
	return state;
}

FActorState *FStatePathResolver::Offset(FActorState *found, int64_t offset, const std::string &label,
                                        FObjectClass *owner)
{
	const FActorClassInfo *array = FindStateOwnerInAncestors(found, Class->ActorInfo);
	if (array == nullptr)
		array = FindStateOwner(found);
	if (array == nullptr)
		Sc.SC_RaiseScriptError("Attempt to get invalid state %s from actor %s.", label.c_str(), ClassName(owner));
	const int64_t index = found - array->OwnedStates;
	if (offset < -index || offset >= array->NumOwnedStates - index)
		Sc.SC_RaiseScriptError("Attempt to get invalid state %s from actor %s.", label.c_str(), ClassName(owner));
	return found + offset;
}

FActorState *StateAtBlockIndex(FScriptScanner &sc, FActorClassInfo *info, int32_t index, const std::string &label)
{
	if (index < 1 || index > info->NumOwnedStates)
		sc.SC_RaiseScriptError("Label %s has no state", label.c_str());
	return &info->OwnedStates[index - 1];
}

void MoveParsedStates(FActorClassInfo *info, const FParsedStates &parsed)
{
	const int32_t count = parsed.Size();
	if (count == 0)
		return;
	auto *states = static_cast<FActorState *>(M_AllocChecked(sizeof(FActorState) * size_t(count)));
	memcpy(static_cast<void *>(states), parsed.States.data(), sizeof(FActorState) * size_t(count));
	for (int32_t i = 0; i < count; ++i)
	{
		states[i].NextState = nullptr;
	}
	// A record made at run time has no array of its own before its block;
	// the states property refuses a second one.
	info->OwnedStates = states;
	info->NumOwnedStates = count;
	RegisterStateSprites(states, count);
}

void ResolveFlows(FScriptScanner &sc, FActorClassInfo *info, const FParsedStates &parsed, FStatePathResolver &paths)
{
	FActorState *states = info->OwnedStates;
	const int32_t count = parsed.Size();
	for (int32_t i = 0; i < count; ++i)
	{
		const FStateFlow &flow = parsed.Flows[size_t(i)];
		switch (flow.Kind)
		{
		case EStateFlow::FallThrough:
			states[i].NextState = &states[(i + 1) % count];
			break;
		case EStateFlow::Stop:
			states[i].NextState = nullptr;
			break;
		case EStateFlow::Wait:
			states[i].NextState = &states[i];
			break;
		case EStateFlow::BlockIndex:
			states[i].NextState = StateAtBlockIndex(sc, info, flow.BlockIndex, "LOOP");
			break;
		case EStateFlow::Text:
			states[i].NextState = paths.Resolve(flow.Text);
			break;
		}
	}
}
}  // namespace

FActorState *DEF_FindStateByLabelText(AActor *, FObjectClass *cls, const char *label)
{
	const FActorClassInfo *info = cls != nullptr ? cls->ActorInfo : nullptr;
	if (info == nullptr)
		return nullptr;
	TArray<int32_t> names;
	SplitStateLabelPath(label, names);
	return info->FindStateByPath(int32_t(names.Size()), names.Data(), true);
}

FActorState *DEF_ResolveStatePath(FScriptScanner &sc, AActor *defaults, FObjectClass *cls, const char *label)
{
	FStatePathResolver paths(sc, defaults, cls);
	return paths.Resolve(label != nullptr ? label : "");
}

void DEF_InstallStates(FScriptScanner &sc, FActorClassInfo *info, AActor *defaults, ActorParseRecord &)
{
	// Taken out first, so that an error below leaves nothing half-installed
	// behind for the next class.
	const FParsedStates parsed = std::move(ParsedStates);
	ParsedStates.Clear();
	MoveParsedStates(info, parsed);

	DEF_ForEachBuilderNode([&](FStateLabelNode &node, const std::vector<int32_t> &path) {
		if (node.Target.Kind == ELabelTarget::BlockIndex)
			node.Target = FStateLabelTarget::OfState(
			    StateAtBlockIndex(sc, info, node.Target.BlockIndex, DEF_LabelPathText(path)));
	});

	FStatePathResolver paths(sc, defaults, info->Class);
	ResolveFlows(sc, info, parsed, paths);

	DEF_ForEachBuilderNode([&](FStateLabelNode &node, const std::vector<int32_t> &path) {
		if (node.Target.Kind == ELabelTarget::Text)
			paths.ResolveNode(node, DEF_LabelPathText(path));
	});
}
