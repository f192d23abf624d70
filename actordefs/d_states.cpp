// States blocks of the definition language: the block's grammar, a state
// line with its action call and arguments, and the label builder's entries.
// The states stay in ParsedStates with their flow as written until the
// block's class is finished (d_states_install.cpp), because a GOTO may name
// a label further down the block.
//
// Every limit the stored form has is checked here rather than wrapped: a
// duration beyond 16 bits, a jump offset past the block, a LOOP with nowhere
// to go and a label with no state after it are script errors.
#include "actordefs/d_states.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "actordefs/d_actions.h"
#include "actordefs/d_expressions.h"
#include "actordefs/d_linespecials.h"
#include "actordefs/d_numbers.h"
#include "actordefs/d_parse.h"
#include "actordefs/labelbuilder.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "core/sc_man.h"
#include "play/actors/actor.h"
#include "sound/s_soundtable.h"
#include "video/v_palette.h"

FParsedStates ParsedStates;

void FParsedStates::Push(const FActorState &state, const FStateFlow &flow)
{
	States.push_back(state);
	Flows.push_back(flow);
}

void FParsedStates::Clear()
{
	States.clear();
	Flows.clear();
}

void DEF_ClearParsedStates()
{
	ParsedStates.Clear();
}

namespace
{
// Frame numbers a frames character may give: A..Z, [, \ and ].
constexpr int32_t MaxFrameNumber = 28;
// Sub-labels are kept as a tree and walked by recursion; deeper paths than
// this are refused rather than allowed to exhaust the stack.
constexpr size_t MaxLabelDepth = 64;
// Words of a line-special call: the special, then one per argument.
constexpr int32_t SpecialArgumentCount = 5;

// The block keeps escapes off so that a backslash in a frames word or a
// quoted sprite is itself; they come back on however the block ends.
class FEscapesOff
{
public:
	explicit FEscapesOff(FScriptScanner &sc) : Sc(sc) { Sc.SC_UseEscapes(false); }
	~FEscapesOff() { Sc.SC_UseEscapes(true); }
	FEscapesOff(const FEscapesOff &) = delete;
	FEscapesOff &operator=(const FEscapesOff &) = delete;

private:
	FScriptScanner &Sc;
};

std::string TokenString(const FScriptScanner &sc)
{
	return std::string(sc.TokenText, size_t(sc.TokenLength));
}

bool IsWord(const std::string &text, const char *word)
{
	return strcasecmp(text.c_str(), word) == 0;
}

const char *ClassName(const FObjectClass *cls)
{
	return cls->TypeName.GetText();
}

// The class named before "::" in a label path, as the class being defined
// may reach it: itself, Super or one of its ancestors by name.
FObjectClass *FindLabelClass(FScriptScanner &sc, FObjectClass *cls, const std::string &part)
{
	if (IsWord(part, "Super"))
		return cls->ParentClass;
	FObjectClass *named = FObjectClass::FindClassNamed(part.c_str());
	if (named == nullptr)
		sc.SC_RaiseScriptError("%s is an unknown class.", part.c_str());
	if (!named->IsDescendantOf(&AActor::StaticClass))
		sc.SC_RaiseScriptError("%s is not an actor class, so it has no states.", part.c_str());
	if (!cls->IsDescendantOf(named))
		sc.SC_RaiseScriptError("%s is not derived from %s so cannot access its states.", ClassName(cls),
		                       part.c_str());
	return named;
}

// The path of every builder node aimed at a block position, for messages.
std::vector<std::string> LabelsAimedAt(int32_t blockIndex)
{
	std::vector<std::string> labels;
	DEF_ForEachBuilderNode([&](FStateLabelNode &node, const std::vector<int32_t> &path) {
		if (node.Target.IsBlockIndex(blockIndex))
			labels.push_back(DEF_LabelPathText(path));
	});
	return labels;
}

void RetargetLabelsAimedAt(int32_t blockIndex, const FStateLabelTarget &target)
{
	DEF_ForEachBuilderNode([&](FStateLabelNode &node, const std::vector<int32_t> &) {
		if (node.Target.IsBlockIndex(blockIndex))
			node.Target = target;
	});
}

class FStatesBlockParser
{
public:
	FStatesBlockParser(FScriptScanner &sc, FActorClassInfo *info) : Sc(sc), Class(info->Class) {}

	int32_t Parse();

private:
	FScriptScanner &Sc;
	FObjectClass *Class;
	int32_t FirstPosition = 0;   // ParsedStates' size when the block began
	int64_t HighestJump = -1;    // highest block position a jump offset reaches
	int32_t LastState = -1;      // position of the state pushed last, -1 none
	int32_t LabelPosition = -1;  // position of the most recent label, -1 none

	int32_t Position() const { return ParsedStates.Size(); }
	std::string ReadDottedName();
	void ParseItem();
	bool ParseFlow(const std::string &word, bool afterLabel);
	void ParseGoto();
	void ParseStop();
	void SetLastFlow(const FStateFlow &flow) { ParsedStates.Flows[size_t(LastState)] = flow; }
	void ParseStateLine(const std::string &sprite);
	uint8_t FrameNumber(unsigned char c) const;
	void ParseOptionsAndAction(FActorState &state, size_t frameCount);
	void ParseOffset(FActorState &state);
	void ParseAction(FActorState &state, const std::string &name, size_t frameCount);
	void ParseArguments(FActorState &state, const FDefActionSymbol &action, const std::string &name,
	                    size_t frameCount);
	int32_t ParseArgument(char letter, size_t frameCount);
	int32_t ParseJumpOperand(size_t frameCount);
	int32_t StoreJumpLabel(const std::string &text);
	int32_t ParseNameWord();
	void FinishBlock();
};

int32_t FStatesBlockParser::Parse()
{
	Sc.SC_ExpectString("{");
	FEscapesOff escapes(Sc);
	FirstPosition = Position();
	while (Sc.SC_NextString())
	{
		if (Sc.SC_TokenIs("}"))
			break;
		Sc.SC_PushBack();
		ParseItem();
	}
	FinishBlock();
	return Position() - FirstPosition;
}

// A word, then "::" and one more word, then any number of "." and a word:
// the words joined as written.
std::string FStatesBlockParser::ReadDottedName()
{
	Sc.SC_RequireString();
	std::string name = TokenString(Sc);
	if (Sc.SC_TryString("::"))
	{
		Sc.SC_RequireString();
		name += "::" + TokenString(Sc);
	}
	while (Sc.SC_TryString("."))
	{
		Sc.SC_RequireString();
		name += "." + TokenString(Sc);
	}
	return name;
}

// One label (with what follows it), one flow keyword or one state line.
void FStatesBlockParser::ParseItem()
{
	std::string word = ReadDottedName();
	bool afterLabel = false;
	for (;;)
	{
		if (ParseFlow(word, afterLabel))
			return;
		if (!Sc.SC_NextString() || !Sc.SC_TokenIs(":"))
		{
			if (!Sc.AtEnd)
				Sc.SC_PushBack();
			ParseStateLine(word);
			return;
		}
		if (size_t(std::count(word.begin(), word.end(), '.')) >= MaxLabelDepth)
			Sc.SC_RaiseScriptError("Label %s is nested too deeply", word.c_str());
		DEF_FindOrAddLabel(word.c_str())->Target = FStateLabelTarget::OfBlockIndex(Position() + 1);
		LabelPosition = Position();
		// The block may end right after a label; the block's end refuses it.
		if (!Sc.SC_NextString())
			return;
		Sc.SC_PushBack();
		if (Sc.SC_TokenIs("}"))
			return;
		word = ReadDottedName();
		afterLabel = true;
	}
}

// A flow keyword; after a label only GOTO and STOP are keywords, and they
// apply to the labels rather than to the state before them.
bool FStatesBlockParser::ParseFlow(const std::string &word, bool afterLabel)
{
	const bool isGoto = IsWord(word, "goto");
	const bool isStop = IsWord(word, "stop");
	if (afterLabel && (isGoto || isStop))
		LastState = -1;
	if (isGoto)
	{
		ParseGoto();
		return true;
	}
	if (isStop)
	{
		ParseStop();
		return true;
	}
	if (afterLabel)
		return false;
	if (IsWord(word, "wait") || IsWord(word, "fail"))
	{
		if (LastState < 0)
			Sc.SC_RaiseScriptError("%s before first state", word.c_str());
		SetLastFlow({EStateFlow::Wait, 0, {}});
		return true;
	}
	if (IsWord(word, "loop"))
	{
		if (LastState < 0)
			Sc.SC_RaiseScriptError("LOOP before first state");
		// Without a label the loop would go to a position before the block.
		if (LabelPosition < 0)
			Sc.SC_RaiseScriptError("LOOP without a label");
		SetLastFlow({EStateFlow::BlockIndex, LabelPosition + 1, {}});
		return true;
	}
	return false;
}

void FStatesBlockParser::ParseGoto()
{
	std::string target = ReadDottedName();
	if (Sc.SC_TryString("+"))
	{
		Sc.SC_RequireNumber();
		target += "+" + TokenString(Sc);
	}
	if (LastState >= 0)
	{
		SetLastFlow({EStateFlow::Text, 0, target});
		return;
	}
	if (LabelPosition < 0)
		Sc.SC_RaiseScriptError("GOTO before first state");
	RetargetLabelsAimedAt(Position() + 1, FStateLabelTarget::OfText(target));
}

void FStatesBlockParser::ParseStop()
{
	if (LastState >= 0)
	{
		SetLastFlow({EStateFlow::Stop, 0, {}});
		return;
	}
	if (LabelPosition < 0)
		Sc.SC_RaiseScriptError("STOP before first state");
	RetargetLabelsAimedAt(Position() + 1, {});
}

uint8_t FStatesBlockParser::FrameNumber(unsigned char c) const
{
	const int32_t frame = int32_t(c & 0xDF) - 'A';
	if (frame < 0 || frame > MaxFrameNumber)
		Sc.SC_RaiseScriptError("Frames must be A-Z, [, \\, or ]");
	return uint8_t(frame);
}

void FStatesBlockParser::ParseStateLine(const std::string &sprite)
{
	if (sprite.size() != 4)
		Sc.SC_RaiseScriptError("Sprite names must be exactly 4 characters\n");
	FActorState state = {};
	state.Sprite = uint32_t(uint8_t(sprite[0])) | uint32_t(uint8_t(sprite[1])) << 8 |
	               uint32_t(uint8_t(sprite[2])) << 16 | uint32_t(uint8_t(sprite[3])) << 24;

	Sc.SC_RequireString();
	const std::string frames = TokenString(Sc);
	state.Frame = FrameNumber(frames.empty() ? 0 : uint8_t(frames[0]));

	Sc.SC_RequireNumber();
	// The stored duration is 16 bits of tics + 1: -2 would last 65534 tics
	// and 65535 forever.
	if (!state.SetTics(Sc.IntValue))
		Sc.SC_RaiseScriptError("State duration must be in the range [-1,%d]", int(MaxStateTics));

	ParseOptionsAndAction(state, frames.size());

	ParsedStates.Push(state);
	for (size_t i = 1; i < frames.size(); ++i)
	{
		FActorState copy = state;
		copy.Frame = uint8_t((state.Frame & ~STATEF_FrameMask) | FrameNumber(uint8_t(frames[i])));
		ParsedStates.Push(copy);
	}
	LastState = Position() - 1;
}

void FStatesBlockParser::ParseOptionsAndAction(FActorState &state, size_t frameCount)
{
	while (Sc.SC_NextString())
	{
		if (Sc.CrossedLine)
		{
			Sc.SC_PushBack();
			return;
		}
		if (Sc.SC_TokenIs("bright"))
		{
			state.Frame |= STATEF_Bright;
			continue;
		}
		if (Sc.SC_TokenIs("offset"))
		{
			ParseOffset(state);
			continue;
		}
		std::string name = TokenString(Sc);
		std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(tolower(c)); });
		ParseAction(state, name, frameCount);
		return;
	}
}

void FStatesBlockParser::ParseOffset(FActorState &state)
{
	// A long duration keeps its high byte where the offset would go.
	if (state.HasLongTics())
		Sc.SC_RaiseScriptError("You cannot use OFFSET with a state duration larger than %d!", int(MaxShortStateTics));
	Sc.SC_ExpectString("(");
	Sc.SC_RequireNumber();
	state.Misc1 = uint8_t(Sc.IntValue);
	Sc.SC_ExpectString(",");
	Sc.SC_RequireNumber();
	state.Misc2 = uint8_t(Sc.IntValue);
	Sc.SC_ExpectString(")");
}

void FStatesBlockParser::ParseAction(FActorState &state, const std::string &name, size_t frameCount)
{
	if (const FLineSpecialName *special = LineSpecialEntryByName(name.c_str()))
	{
		DEF_ParseSpecialAction(Sc, state, *special, Class);
		return;
	}
	const FClassSymbol *symbol = Class->Symbols.FindSymbol(FNameRef(name.c_str(), ENameLookup::NoCreate), true);
	const auto *action = dynamic_cast<const FDefActionSymbol *>(symbol);
	if (action == nullptr)
		Sc.SC_RaiseScriptError("Invalid state parameter %s\n", name.c_str());
	state.Action = action->Row != nullptr ? action->Row->Function : nullptr;
	ParseArguments(state, *action, name, frameCount);
}

void FStatesBlockParser::ParseArguments(FActorState &state, const FDefActionSymbol &action, const std::string &name,
                                        size_t frameCount)
{
	const std::string &letters = action.Letters;
	if (letters.empty())
	{
		if (Sc.SC_TryString("("))
			Sc.SC_RaiseScriptError("You cannot pass parameters to '%s'\n", name.c_str());
		return;
	}
	// Nothing would be left to repeat.
	if (letters[0] == '+')
		Sc.SC_RaiseScriptError("'...' must follow another parameter");
	if (!islower(uint8_t(letters[0])))
		Sc.SC_ExpectString("(");
	else if (!Sc.SC_TryString("("))
		return;

	TArray<int32_t> &words = ActionCallWords.ActionArgumentWords;
	const bool variadic = letters.back() == '+';
	const unsigned int countWord = words.Size();
	state.ParameterIndex = int32_t(countWord) + 1;
	words.Resize(words.Size() + unsigned(letters.size()));
	unsigned int next = countWord + (variadic ? 1 : 0);

	for (size_t i = 0; i < letters.size() && letters[i] != '+';)
	{
		// Reading an argument may push further words, so it is stored by index.
		const int32_t value = ParseArgument(letters[i], frameCount);
		words[next++] = value;
		if (variadic)
			words[countWord]++;
		const char following = i + 1 < letters.size() ? letters[i + 1] : '\0';
		if (following == '\0')
		{
			Sc.SC_ExpectString(")");
			return;
		}
		if (following == '+')
		{
			if (Sc.SC_TryString(")"))
				return;
			Sc.SC_ExpectString(",");
			words.Push(0);
			continue;
		}
		if (islower(uint8_t(following)) && Sc.SC_TryString(")"))
			return;
		Sc.SC_ExpectString(",");
		++i;
	}
}

int32_t FStatesBlockParser::ParseArgument(char letter, size_t frameCount)
{
	switch (tolower(uint8_t(letter)))
	{
	case 'c':
		Sc.SC_RequireString();
		if (Sc.SC_TokenIs("none"))
			return ColorNone;
		return int32_t(V_ParseColorName(&Sc, TokenString(Sc).c_str()) & 0xFFFFFF) | ColorGivenBit;
	case 'f':
		return DEF_ParseFixed(Sc);
	case 'i':
		Sc.SC_RequireNumber();
		return Sc.IntValue;
	case 'l':
		return ParseJumpOperand(frameCount);
	case 'm':
	case 't':
		return ParseNameWord();
	case 's':
		Sc.SC_RequireString();
		return int32_t(S_SoundIdOf(TokenString(Sc).c_str()));
	case 'x':
		return DEF_ParseExpression(Sc, false, Class);
	case 'y':
		return DEF_ParseExpression(Sc, true, Class);
	default:
		return -1;
	}
}

// Class and name texts keep their escapes, unlike the rest of the block.
int32_t FStatesBlockParser::ParseNameWord()
{
	Sc.SC_UseEscapes(true);
	Sc.SC_RequireString();
	Sc.SC_UseEscapes(false);
	if (Sc.TokenLength == 0)
		return 0;
	return FNameRef(Sc.TokenText, size_t(Sc.TokenLength)).GetIndex();
}

int32_t FStatesBlockParser::ParseJumpOperand(size_t frameCount)
{
	if (Sc.SC_TryNumber())
	{
		const int32_t offset = Sc.IntValue;
		if (offset < 0)
			Sc.SC_RaiseScriptError("Negative jump offsets are not allowed");
		if (offset > 0 && frameCount > 1)
			Sc.SC_RaiseScriptError(
			    "You cannot use state jumps commands with a jump offset on multistate definitions\n");
		// 64 bits: a huge offset must not wrap back into the block.
		HighestJump = std::max(HighestJump, int64_t(Position()) + offset);
		return offset;
	}
	Sc.SC_RequireString();
	const std::string text = TokenString(Sc);
	if (text.empty() || IsWord(text, "None"))
		return 0;
	return StoreJumpLabel(text);
}

// A jump label entry: class name index (0: the running actor's class), the
// number of names, the names. The operand is minus the entry's position.
int32_t FStatesBlockParser::StoreJumpLabel(const std::string &text)
{
	int32_t className = NAME_None;
	std::string label = text;
	const size_t separator = text.find("::");
	if (separator != std::string::npos)
	{
		FObjectClass *owner = FindLabelClass(Sc, Class, text.substr(0, separator));
		label = text.substr(separator + 2);
		className = owner->TypeName.GetIndex();
		TArray<int32_t> path;
		SplitStateLabelPath(label.c_str(), path);
		// The class being defined has no finished labels yet; its own labels
		// are checked when the jump runs, like unqualified ones.
		const bool known = owner == Class ||
		                   (owner->ActorInfo != nullptr &&
		                    owner->ActorInfo->FindStateByPath(int32_t(path.Size()), path.Data(), false) != nullptr);
		if (!known)
			Sc.SC_RaiseScriptError("Jump to unknown state '%s' in class '%s'", label.c_str(), ClassName(owner));
	}
	TArray<int32_t> names;
	SplitStateLabelPath(label.c_str(), names);
	TArray<int32_t> &words = ActionCallWords.JumpLabelWords;
	if (words.Size() == 0)
		words.Push(0);  // no entry starts at 0, which would read as "no jump"
	const int32_t entry = int32_t(words.Size());
	words.Push(className);
	words.Push(int32_t(names.Size()));
	for (int32_t name : names)
		words.Push(name);
	return -entry;
}

void FStatesBlockParser::FinishBlock()
{
	if (HighestJump >= Position())
		Sc.SC_RaiseScriptError("A_Jump offset out of range in %s", ClassName(Class));
	// A label with nothing after it would aim one past the block's last state.
	const std::vector<std::string> dangling = LabelsAimedAt(Position() + 1);
	if (!dangling.empty())
		Sc.SC_RaiseScriptError("Label %s has no state", dangling.front().c_str());
}
}  // namespace

int32_t DEF_ParseStates(FScriptScanner &sc, FActorClassInfo *info, ActorParseRecord &)
{
	return FStatesBlockParser(sc, info).Parse();
}

void DEF_ParseSpecialAction(FScriptScanner &sc, FActorState &state, const FLineSpecialName &special,
                            FObjectClass *cls)
{
	TArray<int32_t> &words = ActionCallWords.ActionArgumentWords;
	const unsigned int first = words.Size();
	words.Resize(first + 1 + SpecialArgumentCount);
	words[first] = special.Number;
	state.ParameterIndex = int32_t(first) + 1;

	int32_t count = 0;
	if (sc.SC_TryString("(") && !sc.SC_TryString(")"))
	{
		for (;;)
		{
			const int32_t expression = DEF_ParseExpression(sc, false, cls);
			words[first + 1 + unsigned(count)] = expression;
			++count;
			if (!sc.SC_TryString(",") || count == SpecialArgumentCount)
				break;
		}
		sc.SC_ExpectString(")");
	}
	const int32_t maxArgs = std::max(special.MinArgs, special.MaxArgs);
	if (count < special.MinArgs)
		sc.SC_RaiseScriptError("Too few arguments to %s", special.Name);
	if (count > maxArgs)
		sc.SC_RaiseScriptError("Too many arguments to %s", special.Name);
	const FActionRow *row = DEF_FindActionFunction("A_CallSpecial");
	state.Action = row != nullptr ? row->Function : nullptr;
}
