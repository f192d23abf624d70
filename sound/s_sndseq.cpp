// The SNDSEQ reader: compiles every sequence definition into command words
// and fills the kind table through which movers pick a sequence by number.
// A parse starts from nothing, so running nodes are halted first: they point
// into the records a parse frees. Every value read from a lump is clamped
// into the field that stores it, so a long delay or a huge percentage can
// never wrap into another command's meaning.
#include "sound/s_sndseq.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/sc_man.h"
#include "core/w_wad.h"
#include "game/d_gameprofile.h"
#include "sound/s_soundtable.h"

// Compiles SNDSEQ text into one array of 32-bit words per sequence and answers lookups by name or
// by kind and number. S_ParseSndSeq empties the table and passes one FSeqParser through ReadLump
// for each lump. OpenSequence takes a slot, ReadCommand or ReadSelectEntry adds words to the
// parser, and CloseSequence moves them into a record in that slot. The kind table holds slot
// numbers, written while a definition is still open, so an entry can select a slot that has no
// record; SN_TranslateSequence turns those into -1.
FSoundSequenceTable SoundSequences;

namespace
{
constexpr const char *SndSeqLumpName = "SNDSEQ";
constexpr const char *NestedError = "S_ParseSndSeq: Nested Script Error";

// Percentages to volume x 65536 and to 1/255 steps: 655.36 and 2.56 as the
// single-precision values they round to, the products in double precision.
constexpr double VolumeScale = double(655.36f);
constexpr double RandomVolumeScale = double(2.56f);

// Whatever keeps the reader's progress across lumps: a definition still open
// at the end of one lump stays open into the next.
struct FSeqParser
{
	int32_t Current = -1;  // the slot being defined, -1 for none
	char Opener = 0;       // ':' or '['
	FNameRef Name;
	FNameRef SlotName;
	int32_t StopSound = 0;
	// The script so far, without its end word; for a '[' definition, word 0 is the select word.
	std::vector<uint32_t> Words;
};

// Truncates toward zero. NaN needs its own test because it fails both comparisons, and the bounds
// are tested before the cast because converting a double outside the integer's range is undefined.
int64_t TruncateClamped(double value, int64_t low, int64_t high)
{
	if (std::isnan(value))
		return 0;
	if (value <= double(low))
		return low;
	if (value >= double(high))
		return high;
	return int64_t(value);
}

int32_t ClampedWord(int64_t value, int64_t low, int64_t high)
{
	return int32_t(value < low ? low : value > high ? high : value);
}

void Append(FSeqParser &parser, ESeqCommand code, int64_t argument = 0)
{
	parser.Words.push_back(SN_MakeWord(code, argument));
}

// Adds an operand that uses all 32 bits and carries no command code; only the command word before
// it tells that it is an operand, so the two must stay adjacent.
void AppendWhole(FSeqParser &parser, int32_t word)
{
	parser.Words.push_back(uint32_t(word));
}

int32_t RequireSound(FScriptScanner &sc)
{
	sc.SC_RequireString();
	return int32_t(S_SoundIdOf(sc.TokenText));
}

int32_t RequireNumber(FScriptScanner &sc)
{
	sc.SC_RequireNumber();
	return sc.IntValue;
}

double RequirePercent(FScriptScanner &sc)
{
	sc.SC_RequireFloat();
	return sc.FloatValue;
}

// Because 655.36f lies slightly below 655.36 and the product is truncated, 100 percent gives 65535
// and 50 gives 32767. Values from about 12800 percent up are held at SeqArgumentMax.
int64_t PercentToVolume(double percent)
{
	return TruncateClamped(percent * VolumeScale, SeqArgumentMin, SeqArgumentMax);
}

void OpenSequence(FScriptScanner &sc, FSeqParser &parser)
{
	// Also raised when the open definition was begun in an earlier lump.
	if (parser.Current >= 0)
		sc.SC_RaiseScriptError("%s", NestedError);
	parser.Opener = sc.TokenText[0];
	parser.Name = FNameRef(sc.TokenText + 1);
	parser.SlotName = FNameRef();
	parser.StopSound = 0;
	parser.Words.clear();
	auto &sequences = SoundSequences.Sequences;
	parser.Current = -1;
	for (size_t i = 0; i < sequences.size(); ++i)
	{
		if (sequences[i] && sequences[i]->Name == parser.Name)
		{
			// A redefinition keeps the slot number, so kind table entries assigned by the earlier
			// definition now select the new one, and no two finished records share a name.
			sequences[i].reset();
			parser.Current = int32_t(i);
			break;
		}
	}
	if (parser.Current < 0)
	{
		parser.Current = int32_t(sequences.size());
		sequences.emplace_back();
	}
	if (parser.Opener != '[')
		return;
	sc.SC_UseCTokens(true);
	// The pair count is not known yet; the argument stays 0 until ReadSelectEntry meets the
	// closing bracket and rewrites word 0.
	Append(parser, SEQ_Select);
}

void CloseSequence(FSeqParser &parser)
{
	auto record = std::make_unique<FSoundSequence>();
	record->Name = parser.Name;
	record->SlotName = parser.SlotName;
	record->StopSound = parser.StopSound;
	record->Script = std::move(parser.Words);
	record->Script.push_back(SN_MakeWord(SEQ_End, 0));
	SoundSequences.Sequences[size_t(parser.Current)] = std::move(record);
	// A moved-from vector has an unspecified content, so it is cleared explicitly before the next
	// definition.
	parser.Words.clear();
	parser.Current = -1;
}

bool IsKindNumber(const char *text)
{
	// Without this test the loop would accept an empty token as a number.
	if (*text == '\0')
		return false;
	for (; *text != '\0'; ++text)
		if ((*text < '0' || *text > '9') && *text != '-')
			return false;
	return true;
}

// The numbers on the rest of the line name kind entries of this sequence; a
// token on the next line belongs to the next command.
void AssignKinds(FScriptScanner &sc, FSeqParser &parser, int kind)
{
	while (sc.SC_NextString())
	{
		if (sc.CrossedLine)
		{
			sc.SC_PushBack();
			return;
		}
		if (!IsKindNumber(sc.TokenText))
			continue;
		const long long value = std::strtoll(sc.TokenText, nullptr, 10);
		// The mask keeps the number within the 64 entries of its kind, negative ones included: 70
		// becomes 6 and -1 becomes 63. Door number 5 is thus entry 1 * 64 + 5 = 69. A later
		// assignment to the same entry replaces this one.
		SoundSequences.KindTable[kind * SequencesPerKind + int(value & (SequencesPerKind - 1))] = parser.Current;
	}
}

// The position of the matched word is used directly as the kind, so the order must follow
// ESectorSequenceKind; the null ends the list.
const char *const KindWords[] = {"platform", "door", "environment", nullptr};
// The position is stored as the argument of SEQ_Attenuation ("normal" gives 1), so reordering the
// words changes what compiled scripts mean.
const char *const AttenuationWords[] = {"none", "normal", "idle", "static", "surround", nullptr};

void ReadSelectEntry(FScriptScanner &sc, FSeqParser &parser)
{
	if (sc.SC_TokenIs("]"))
	{
		// Each choice added two words after the select word and kind lines added none: three
		// choices make 7 words, and (7 - 1) / 2 = 3.
		parser.Words[0] = SN_MakeWord(SEQ_Select, int64_t(parser.Words.size() - 1) / 2);
		sc.SC_UseCTokens(false);
		CloseSequence(parser);
		return;
	}
	// The token was read as a string to test for the bracket; it goes back so that it can be read
	// again as a number or a kind word.
	sc.SC_PushBack();
	if (sc.SC_TryNumber())
	{
		AppendWhole(parser, sc.IntValue);
		sc.SC_RequireString();
		// Stores the name's index rather than a slot number, so a choice may name a sequence that
		// is defined later.
		AppendWhole(parser, FNameRef(sc.TokenText).GetIndex());
		return;
	}
	sc.SC_RequireString();
	AssignKinds(sc, parser, sc.SC_RequireMatch(KindWords));
}

using FCommandReader = void (*)(FScriptScanner &, FSeqParser &);

struct FCommandRow
{
	const char *Name;
	FCommandReader Read;
};

// Each reader must take exactly its command's arguments, since a token left over is read as the
// next command. The argument of "restart" is the count of words before it, which is also its own
// word index: after three words it is 3.
const FCommandRow Commands[] = {
	{"play", [](FScriptScanner &sc, FSeqParser &p) { Append(p, SEQ_Play, RequireSound(sc)); }},
	{"playuntildone",
		[](FScriptScanner &sc, FSeqParser &p) {
			Append(p, SEQ_Play, RequireSound(sc));
			Append(p, SEQ_WaitUntilDone);
		}},
	{"playtime",
		[](FScriptScanner &sc, FSeqParser &p) {
			Append(p, SEQ_Play, RequireSound(sc));
			Append(p, SEQ_Delay, RequireNumber(sc));
		}},
	{"playrepeat", [](FScriptScanner &sc, FSeqParser &p) { Append(p, SEQ_PlayRepeat, RequireSound(sc)); }},
	{"playloop",
		[](FScriptScanner &sc, FSeqParser &p) {
			Append(p, SEQ_PlayLoop, RequireSound(sc));
			// As a whole word the delay is not cut to the 24 bits of an argument.
			AppendWhole(p, RequireNumber(sc));
		}},
	{"delay", [](FScriptScanner &sc, FSeqParser &p) { Append(p, SEQ_Delay, RequireNumber(sc)); }},
	{"delayonce",
		[](FScriptScanner &sc, FSeqParser &p) {
			Append(p, SEQ_Delay, RequireNumber(sc));
			Append(p, SEQ_EraseLastTwo);
		}},
	{"delayrand",
		[](FScriptScanner &sc, FSeqParser &p) {
			// 64-bit locals keep high - low + 1 from overflowing. "delayrand 10 20" stores 10 and
			// a count of 11; a reversed "20 10" gives -9, which is raised to 1, leaving one
			// possible delay.
			const int64_t low = RequireNumber(sc);
			const int64_t high = RequireNumber(sc);
			Append(p, SEQ_DelayRand, low);
			AppendWhole(p, ClampedWord(high - low + 1, 1, INT32_MAX));
		}},
	{"volume", [](FScriptScanner &sc, FSeqParser &p) { Append(p, SEQ_Volume, PercentToVolume(RequirePercent(sc))); }},
	{"volumerel",
		[](FScriptScanner &sc, FSeqParser &p) { Append(p, SEQ_VolumeRel, PercentToVolume(RequirePercent(sc))); }},
	{"volumerand",
		[](FScriptScanner &sc, FSeqParser &p) {
			// "volumerand 20 50" stores a base of 13107 and a range of 76, from 30 * 2.56
			// truncated.
			const float base = float(RequirePercent(sc));
			const double high = RequirePercent(sc);
			Append(p, SEQ_VolumeRand, PercentToVolume(base));
			// A maximum below the base leaves no random part.
			AppendWhole(p, int32_t(TruncateClamped((high - double(base)) * RandomVolumeScale, 0, INT32_MAX)));
		}},
	{"stopsound",
		[](FScriptScanner &sc, FSeqParser &p) {
			// The sound goes into the record, not the script, so the last "stopsound" or
			// "nostopcutoff" of a definition decides.
			p.StopSound = RequireSound(sc);
			Append(p, SEQ_WaitForStop);
		}},
	{"attenuation",
		[](FScriptScanner &sc, FSeqParser &p) {
			sc.SC_RequireString();
			Append(p, SEQ_Attenuation, sc.SC_RequireMatch(AttenuationWords));
		}},
	{"nostopcutoff",
		[](FScriptScanner &, FSeqParser &p) {
			p.StopSound = SeqNoStopCutOff;
			Append(p, SEQ_WaitForStop);
		}},
	{"slot",
		[](FScriptScanner &sc, FSeqParser &p) {
			sc.SC_RequireString();
			p.SlotName = FNameRef(sc.TokenText);
		}},
	{"randomsequence", [](FScriptScanner &, FSeqParser &p) { Append(p, SEQ_RandomSequence); }},
	{"restart", [](FScriptScanner &, FSeqParser &p) { Append(p, SEQ_BranchBack, int64_t(p.Words.size())); }},
	{"platform", [](FScriptScanner &sc, FSeqParser &p) { AssignKinds(sc, p, SEQKIND_Platform); }},
	{"door", [](FScriptScanner &sc, FSeqParser &p) { AssignKinds(sc, p, SEQKIND_Door); }},
	{"environment", [](FScriptScanner &sc, FSeqParser &p) { AssignKinds(sc, p, SEQKIND_Environment); }},
};

void ReadCommand(FScriptScanner &sc, FSeqParser &parser)
{
	if (sc.SC_TokenIs("end"))
	{
		CloseSequence(parser);
		return;
	}
	for (const FCommandRow &row : Commands)
	{
		if (sc.SC_TokenIs(row.Name))
		{
			row.Read(sc, parser);
			return;
		}
	}
	// Reached when no row matched: an unknown word inside a definition is an error, while outside
	// one ReadLump skips it.
	sc.SC_RaiseScriptError(nullptr);
}

void ReadLump(int lump, FSeqParser &parser)
{
	FScriptScanner sc(lump, SndSeqLumpName);
	// A select left open in an earlier lump reads on in C-token mode.
	sc.SC_UseCTokens(parser.Current >= 0 && parser.Opener == '[');
	while (sc.SC_NextString())
	{
		// Tested before anything else, so an opener inside an open definition reaches the nesting
		// error instead of being read as a command.
		if (sc.TokenText[0] == ':' || sc.TokenText[0] == '[')
		{
			OpenSequence(sc, parser);
			continue;
		}
		if (parser.Current < 0)
			continue;
		if (parser.Opener == '[')
			ReadSelectEntry(sc, parser);
		else
			ReadCommand(sc, parser);
	}
}

// The third game's movers name these sequences by number without a
// definition saying so.
struct FBuiltinKind
{
	EPredefinedName Name;
	std::vector<int> Entries[NumSequenceKinds];
};

// The three lists of a row are platform, door and environment numbers. They are used as indices
// without a check, so each must stay below SequencesPerKind.
const FBuiltinKind BuiltinKinds[] = {
	{NAME_Platform, {{0, 1, 3}, {}, {}}},
	{NAME_PlatformMetal, {{2}, {}, {}}},
	{NAME_Silence, {{4}, {4}, {}}},
	{NAME_Lava, {{5}, {5}, {}}},
	{NAME_Water, {{6}, {6}, {}}},
	{NAME_Ice, {{7}, {7}, {}}},
	{NAME_Earth, {{8}, {8}, {}}},
	{NAME_PlatformMetal2, {{9}, {}, {}}},
	{NAME_DoorNormal, {{}, {0}, {}}},
	{NAME_DoorHeavy, {{}, {1}, {}}},
	{NAME_DoorMetal, {{}, {2}, {}}},
	{NAME_DoorCreak, {{}, {3}, {}}},
	{NAME_DoorMetal2, {{}, {9}, {}}},
	{NAME_Wind, {{}, {}, {10}}},
};

int32_t FirstSequenceNamed(FNameRef name)
{
	const auto &sequences = SoundSequences.Sequences;
	for (size_t i = 0; i < sequences.size(); ++i)
		if (sequences[i] && sequences[i]->Name == name)
			return int32_t(i);
	return -1;
}

void ApplyBuiltinKinds()
{
	for (const FBuiltinKind &row : BuiltinKinds)
	{
		// A name without a finished sequence leaves its entries as the lumps set them; otherwise
		// the row overrides them.
		const int32_t sequence = FirstSequenceNamed(row.Name);
		if (sequence < 0)
			continue;
		for (int kind = 0; kind < NumSequenceKinds; ++kind)
			for (int entry : row.Entries[kind])
				SoundSequences.KindTable[kind * SequencesPerKind + entry] = sequence;
	}
}
}  // namespace

uint8_t SN_WordCode(uint32_t word)
{
	return uint8_t(word & 0xFF);
}

int32_t SN_WordArgument(uint32_t word)
{
	// The shift is done on the signed value so that the sign bit is copied down and negative
	// arguments come back negative.
	return int32_t(word) >> 8;
}

uint32_t SN_MakeWord(ESeqCommand code, int64_t argument)
{
	const int32_t clamped = ClampedWord(argument, SeqArgumentMin, SeqArgumentMax);
	// Shifting as unsigned avoids a left shift of a negative value; after clamping, the eight bits
	// lost are only copies of the sign. SEQ_Delay with 35 gives 35 * 256 + 6 = 8966.
	return (uint32_t(clamped) << 8) | uint32_t(code);
}

void FSoundSequenceTable::Reset()
{
	Sequences.clear();
	// 0 is a valid slot number, so an empty entry has to be -1.
	for (int32_t &entry : KindTable)
		entry = -1;
}

int32_t SN_KindTable(int kind, uint32_t number)
{
	// A negative number converted to unsigned by the caller becomes huge and fails the same upper
	// test.
	if (kind < 0 || kind >= NumSequenceKinds || number >= uint32_t(SequencesPerKind))
		return -1;
	return SoundSequences.KindTable[kind * SequencesPerKind + int(number)];
}

int32_t SN_FindSequence(FNameRef name)
{
	const auto &sequences = SoundSequences.Sequences;
	// The test comes before the decrement, so the unsigned index reaches 0 without wrapping and an
	// empty table ends the loop at once.
	for (size_t i = sequences.size(); i-- > 0;)
		if (sequences[i] && sequences[i]->Name == name)
			return int32_t(i);
	return -1;
}

int32_t SN_TranslateSequence(int sequence, ESectorSequenceKind kind)
{
	if (kind >= SEQKIND_Platform && kind <= SEQKIND_Environment)
		sequence = SN_KindTable(kind, uint32_t(sequence));
	const auto &sequences = SoundSequences.Sequences;
	// Covers the -1 of an empty kind entry, a direct number out of range and a slot without a
	// record; the sign is tested before the cast to size_t.
	if (sequence < 0 || size_t(sequence) >= sequences.size() || !sequences[size_t(sequence)])
		return -1;
	return sequence;
}

FNameRef SN_GetSequenceSlot(int sequence, ESectorSequenceKind kind)
{
	const int32_t number = SN_TranslateSequence(sequence, kind);
	if (number < 0)
		return FNameRef();
	return SoundSequences.Sequences[size_t(number)]->SlotName;
}

void S_ParseSndSeq(int extraLump)
{
	// Running nodes point into the records this parse frees.
	SN_HaltAllSequences();
	SoundSequences.Reset();
	FSeqParser parser;
	int cursor = 0;
	for (int lump; (lump = W_NextMatch(SndSeqLumpName, &cursor, false)) >= 0;)
		ReadLump(lump, parser);
	// Read last, so its definitions and kind numbers replace those of the other lumps.
	if (extraLump != -1)
		ReadLump(extraLump, parser);
	// Has to follow all lumps, because the names are looked up among the finished sequences.
	if (GameProfile.GameType == GAME_Talvo)
		ApplyBuiltinKinds();
}
