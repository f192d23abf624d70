// Text form of a class's states and labels for tests and decodump.
#include "tests/support/classdump.h"

#include <cstdio>

#include "core/name.h"
#include "core/objectclass.h"
#include "render/r_sprites.h"

namespace
{
std::string SpriteName(uint32_t sprite)
{
	// A sprite index at or past the table's count is never looked up and prints as a
	// four-character placeholder.
	if (sprite >= SpriteTable.Count)
		return "????";
	return std::string(SpriteTable.Records[sprite].Name, 4);
}

// Where a state pointer goes, relative to the class described.
std::string StateReference(const FActorClassInfo &info, const FActorState *state, const char *null)
{
	if (state == nullptr)
		return null;
	// The distance from OwnedStates is the index, so the third own state reads "2".
	if (info.OwnsState(state))
		return std::to_string(state - info.OwnedStates);
	const FActorClassInfo *owner = FindStateOwner(state);
	if (owner == nullptr)
		return "?";
	// The index counts within the owner's own states, so its fifth one reads as the owner's name
	// and ":4".
	return std::string(owner->Class->TypeName.GetText()) + ":" + std::to_string(state - owner->OwnedStates);
}

void DescribeLevel(const FActorClassInfo &info, const FActorStateLabels *level, const std::string &prefix,
                   std::vector<std::string> &lines)
{
	if (level == nullptr)
		return;
	for (int32_t i = 0; i < level->NumLabels; ++i)
	{
		const FActorStateLabel &label = level->Labels[i];
		const std::string path = prefix + NameTable.TextAt(label.Name);
		// Added before the recursion, so a parent precedes its children: under the prefix "Death."
		// a label Fire gives "Death.Fire", and its children get the prefix "Death.Fire.".
		lines.push_back(path + " -> " + StateReference(info, label.State, "none"));
		DescribeLevel(info, label.Children, path + ".", lines);
	}
}
}  // namespace

std::vector<std::string> DescribeOwnedStates(const FActorClassInfo &info, const FActionNamer &namer)
{
	std::vector<std::string> lines;
	for (int32_t i = 0; i < info.NumOwnedStates; ++i)
	{
		const FActorState &state = info.OwnedStates[i];
		// Frames are lettered from A, so frame 2 prints as C.
		std::string line = std::to_string(i) + ": " + SpriteName(state.Sprite) + " " +
		                   char('A' + state.GetFrame()) + " " + std::to_string(state.GetTics());
		if (state.IsBright())
			line += " bright";
		// Calling an empty std::function throws, so the namer is tested first; without one no
		// action is shown.
		const std::string action = state.Action != nullptr && namer ? namer(state.Action) : std::string();
		if (!action.empty())
			line += " " + action;
		lines.push_back(line + " -> " + StateReference(info, state.NextState, "stop"));
	}
	return lines;
}

std::vector<std::string> DescribeStateLabels(const FActorClassInfo &info)
{
	std::vector<std::string> lines;
	DescribeLevel(info, info.StateLabels, "", lines);
	return lines;
}

std::string JoinLines(const std::vector<std::string> &lines)
{
	std::string text;
	for (const std::string &line : lines)
	{
		// Tests the text rather than the position, so an empty first line gets no separator after
		// it.
		if (!text.empty())
			text += "; ";
		text += line;
	}
	return text;
}
