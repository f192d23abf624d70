// DECORATE text through the definition language, over the native classes
// and the package's action declarations, with a few lumps of its own to
// include. Each input runs between a mark and its roll-back, so every input
// starts from the same classes. After the parse, whatever it left must hold
// together: the new classes' next states and label states are null or owned
// by some class, argument blocks lie inside the argument words, jump
// operands name entries of the jump-label words and offsets stay in their
// state's array. A broken rule traps. Then every expression the input
// stored is read through the three readers, with no actor and with scratch
// actors whose fields hold the extremes, and the roll-back must take the
// stored expressions back to the mark.
//
// Built twice from this file: as the libFuzzer harness, and with
// QUORL_FUZZ_REPLAY as decorate_replay, which runs the seeds (--seeds) and
// the files or directories it is given through the same body in any build.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "actordefs/d_actions.h"
#include "actordefs/d_expressions.h"
#include "actordefs/d_parse.h"
#include "actordefs/info.h"
#include "core/objectclass.h"
#include "core/m_random.h"
#include "core/sc_man.h"
#include "fuzz/support/fuzzsupport.h"
#include "play/actors/actor.h"
#include "play/world/p_lnspec.h"

namespace
{
// Lumps the inputs can include: one plain, one that includes itself and two
// that include each other.
const std::vector<std::pair<std::string, std::string>> IncludeLumps = {
	{"DECORATE", "ACTOR FromLump {}\n"},
	{"SELF", "#include \"SELF\"\n"},
	{"PING", "#include \"PONG\"\n"},
	{"PONG", "#include \"PING\"\n"},
};

void PutInt32(std::string &bytes, uint32_t value)
{
	for (int shift = 0; shift < 32; shift += 8)
		bytes += char((value >> shift) & 0xFF);
}

std::string IncludeWad()
{
	std::string data;
	std::string directory;
	for (const auto &[name, text] : IncludeLumps)
	{
		PutInt32(directory, uint32_t(12 + data.size()));
		PutInt32(directory, uint32_t(text.size()));
		char name8[8] = {};
		memcpy(name8, name.data(), std::min(name.size(), sizeof(name8)));
		directory.append(name8, sizeof(name8));
		data += text;
	}
	std::string wad = "PWAD";
	PutInt32(wad, uint32_t(IncludeLumps.size()));
	PutInt32(wad, uint32_t(12 + data.size()));
	return wad + data + directory;
}

// The parameter kinds of every action the package declares, by function:
// what tells the argument words of a state apart.
std::map<FActionFunction, std::string> ActionKinds;

std::string ReadText(const std::filesystem::path &path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names after "action native" in the declarations.
void NoteDeclaredKinds(const std::string &text)
{
	std::istringstream words(text);
	std::string previous, word;
	while (words >> word)
	{
		if (previous == "native" && word.find('(') != std::string::npos)
		{
			const FActionRow *row = DEF_FindActionFunction(word.substr(0, word.find('(')).c_str());
			if (row != nullptr)
				ActionKinds[row->Function] = row->ParameterKinds;
		}
		previous = word;
	}
}

void LoadPackageDeclarations()
{
	const std::filesystem::path path = std::filesystem::path(QUORL_PACKAGE_SOURCE) / "actors" / "actions.txt";
	if (!std::filesystem::exists(path))
		return;
	const std::string text = ReadText(path);
	try
	{
		FScriptScanner sc;
		sc.SC_OpenFromMemory("actors/actions.txt", text.data(), text.size());
		DEF_ParseLump(sc);
	}
	catch (const CRecoverableError &error)
	{
		// Every input would be measured against a half-declared package.
		fprintf(stderr, "the package's declarations are refused:\n%s", error.GetMessage());
		abort();
	}
	NoteDeclaredKinds(text);
}

void Setup()
{
	Fuzz_Start();
	static bool ready = false;
	if (ready)
		return;
	ready = true;
	InitActorInfo();
	const std::string wad = IncludeWad();
	Fuzz_AttachAsOnlyFile("includes.wad", reinterpret_cast<const uint8_t *>(wad.data()), wad.size());
	LoadPackageDeclarations();
}

void Check(bool holds)
{
	if (!holds)
		__builtin_trap();
}

bool OwnedOrNull(const FActorState *state)
{
	return state == nullptr || FindStateOwner(state) != nullptr;
}

void CheckLabels(const FActorStateLabels *labels)
{
	if (labels == nullptr)
		return;
	for (int32_t i = 0; i < labels->NumLabels; ++i)
	{
		Check(OwnedOrNull(labels->Labels[i].State));
		CheckLabels(labels->Labels[i].Children);
	}
}

// The starts of the jump-label entries: each is a class, a count and that
// many names, back to back after the dummy word 0.
std::set<int32_t> JumpEntryStarts()
{
	std::set<int32_t> starts;
	const TArray<int32_t> &words = ActionCallWords.JumpLabelWords;
	uint64_t at = 1;
	while (at < words.Size())
	{
		starts.insert(int32_t(at));
		Check(at + 1 < words.Size() && words[unsigned(at + 1)] >= 0);
		at += 2 + uint64_t(words[unsigned(at + 1)]);
	}
	Check(words.Size() == 0 || at == words.Size());
	return starts;
}

void CheckJumpOperand(int32_t word, int32_t stateIndex, const FActorClassInfo *info, const std::set<int32_t> &entries)
{
	if (word < 0)
		Check(entries.count(-int64_t(word)) != 0);
	if (word > 0)
		Check(int64_t(stateIndex) + word < info->NumOwnedStates);
}

void CheckArguments(const FActorState &state, int32_t stateIndex, const FActorClassInfo *info,
                    const std::set<int32_t> &entries)
{
	const TArray<int32_t> &words = ActionCallWords.ActionArgumentWords;
	Check(state.ParameterIndex >= 0 && uint32_t(state.ParameterIndex) <= words.Size());
	if (state.ParameterIndex == 0)
		return;
	const auto kinds = ActionKinds.find(state.Action);
	if (kinds == ActionKinds.end() || kinds->second.empty())
		return;
	const std::string &letters = kinds->second;
	const uint64_t start = uint64_t(state.ParameterIndex) - 1;
	const bool variadic = letters.back() == '+';
	if (variadic && letters.size() < 2)
		return;
	const uint64_t count = variadic ? uint64_t(uint32_t(words[unsigned(start)])) : letters.size();
	const uint64_t first = variadic ? start + 1 : start;
	Check(!variadic || words[unsigned(start)] >= 0);
	Check(first + count <= words.Size());
	for (uint64_t i = 0; i < count; ++i)
	{
		const size_t letter = variadic ? std::min<size_t>(size_t(i), letters.size() - 2) : size_t(i);
		if (letters[letter] == 'l' || letters[letter] == 'L')
			CheckJumpOperand(words[unsigned(first + i)], stateIndex, info, entries);
	}
}

void CheckNewClasses(const FDefinitionsMark &mark)
{
	const std::set<int32_t> entries = JumpEntryStarts();
	const FClassList classes = FObjectClass::AllClasses();
	for (unsigned int i = mark.ClassCount; i < classes.Size(); ++i)
	{
		const FActorClassInfo *info = classes[i]->ActorInfo;
		if (info == nullptr)
			continue;
		Check(info->NumOwnedStates >= 0 && (info->NumOwnedStates == 0) == (info->OwnedStates == nullptr));
		for (int32_t s = 0; s < info->NumOwnedStates; ++s)
		{
			const FActorState &state = info->OwnedStates[s];
			Check(FindStateOwner(&state) == info);
			Check(OwnedOrNull(state.NextState));
			CheckArguments(state, s, info, entries);
		}
		CheckLabels(info->StateLabels);
	}
}
// The harness has no level: a line special that an expression calls is
// answered here, so that what runs is the expression's own arithmetic.
int32_t AnswerSpecial(FLine *, AActor *, bool, int32_t arg0, int32_t, int32_t, int32_t, int32_t)
{
	return arg0;
}

// An actor whose every field an expression reads holds an extreme.
void FillExtremes(AActor &actor, int32_t extreme)
{
	actor.alpha = actor.CeilingZ = actor.FloorZ = extreme;
	actor.X = actor.Y = actor.Z = extreme;
	actor.MomX = actor.MomY = actor.MomZ = extreme;
	actor.health = actor.Pitch = extreme;
	actor.Angle = 0xFFFFFFFFu;
	for (int32_t &arg : actor.args)
		arg = extreme;
	actor.Special = 0xFF;
	actor.TID = actor.TIDtoHate = extreme < 0 ? INT16_MIN : INT16_MAX;
	actor.WaterLevel = 0xFF;
}

// The seeds of every random stream as the input found them. Each reading
// starts from them, so that the draws repeat: every input reads the streams
// alike, and the readers of one expression see the same draws.
class FStreamSeeds
{
public:
	FStreamSeeds()
	{
		for (FRandomStream *stream = FRandomStream::GetFirst(); stream != nullptr; stream = stream->GetNext())
			Seeds.emplace_back(stream, stream->GetSeed());
	}
	~FStreamSeeds() { Rewind(); }
	FStreamSeeds(const FStreamSeeds &) = delete;
	FStreamSeeds &operator=(const FStreamSeeds &) = delete;

	void Rewind() const
	{
		for (const auto &[stream, seed] : Seeds)
			stream->SetSeed(seed);
	}

private:
	std::vector<std::pair<FRandomStream *, uint32_t>> Seeds;
};

// The three readers agree on one value: the integer truncates the float,
// the negation is 1 exactly for an integer 0. An expression that reads no
// actor and calls no special reads the same for every actor.
void CheckReaders(int32_t expression, AActor *actor, const FStreamSeeds &seeds)
{
	seeds.Rewind();
	const int32_t asInt = DEF_EvaluateExpressionInt(expression, actor);
	seeds.Rewind();
	const double asFloat = DEF_EvaluateExpressionFloat(expression, actor);
	seeds.Rewind();
	const int32_t negated = DEF_EvaluateExpressionNot(expression, actor);
	Check(asInt == DEF_TruncateToInt(asFloat));
	Check(negated == (asInt == 0 ? 1 : 0));
	if (!DEF_ExpressionIsConstant(expression))
		return;
	seeds.Rewind();
	Check(asInt == DEF_EvaluateExpressionInt(expression, nullptr));
}

void CheckStoredExpressions(const FDefinitionsMark &mark)
{
	const FStreamSeeds seeds;
	const auto handlers = LineSpecialHandlers;
	LineSpecialHandlers.fill(AnswerSpecial);
	AActor lowest{}, highest{};
	FillExtremes(lowest, INT32_MIN);
	FillExtremes(highest, INT32_MAX);
	const size_t count = DEF_StoredExpressionCount();
	for (size_t index = mark.ExpressionCount; index < count; ++index)
		for (AActor *actor : {static_cast<AActor *>(nullptr), &lowest, &highest})
			CheckReaders(int32_t(index), actor, seeds);
	LineSpecialHandlers = handlers;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	Setup();
	const FDefinitionsMark mark = DEF_MarkDefinitions();
	const std::string text(reinterpret_cast<const char *>(data), size);
	Fuzz_Run([&] {
		FScriptScanner sc;
		sc.SC_OpenFromMemory("FUZZ", text.data(), text.size());
		DEF_ParseLump(sc);
	});
	CheckNewClasses(mark);
	CheckStoredExpressions(mark);
	DEF_RollBackDefinitions(mark);
	Check(DEF_StoredExpressionCount() == mark.ExpressionCount);
	return 0;
}

#ifdef QUORL_FUZZ_REPLAY
#include <algorithm>
#include <cstdio>

#include "fuzz/seeds/decorateseeds.h"

namespace
{
int Replayed = 0;

void Replay(const std::string &bytes)
{
	LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
	++Replayed;
}

void ReplayPath(const std::filesystem::path &path)
{
	if (!std::filesystem::is_directory(path))
	{
		Replay(ReadText(path));
		return;
	}
	// Subdirectories too, as libFuzzer reads a corpus (found/ holds the
	// reproducers of faults fixed since).
	std::vector<std::filesystem::path> files;
	for (const auto &entry : std::filesystem::recursive_directory_iterator(path))
		if (entry.is_regular_file())
			files.push_back(entry.path());
	std::sort(files.begin(), files.end());
	for (const std::filesystem::path &file : files)
		Replay(ReadText(file));
}
}  // namespace

// decorate_replay [--seeds] [FILE or DIRECTORY]...
int main(int argc, char **argv)
{
	for (int i = 1; i < argc; ++i)
	{
		if (strcmp(argv[i], "--seeds") == 0)
		{
			for (const auto &[name, text] : DecorateSeedTexts())
				Replay(text);
			continue;
		}
		if (!std::filesystem::exists(argv[i]))
		{
			fprintf(stderr, "decorate_replay: no such file: %s\n", argv[i]);
			return 2;
		}
		ReplayPath(argv[i]);
	}
	printf("decorate_replay: %d inputs held together\n", Replayed);
	return 0;
}
#endif
