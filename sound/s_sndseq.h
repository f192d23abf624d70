// Sound sequences: the compiled SNDSEQ definitions, the kind table through
// which movers pick a sequence by a small number, and the running sequence
// nodes of the level.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/name.h"

class FArchive;

// The command codes of a compiled sequence word: the code in bits 0-7, a
// signed 24-bit argument in bits 8-31. Some commands take a second, whole word.
enum ESeqCommand : uint8_t
{
	SEQ_Nop = 0,
	SEQ_Play = 1,
	SEQ_WaitUntilDone = 2,
	// 3 is no command; a word holding it is corrupt.
	SEQ_PlayRepeat = 4,
	SEQ_PlayLoop = 5,          // second word: the delay in tics
	SEQ_Delay = 6,
	SEQ_DelayRand = 7,         // second word: the count of possible delays
	SEQ_Volume = 8,
	SEQ_VolumeRel = 9,
	SEQ_VolumeRand = 10,       // second word: the range in steps of 1/255
	SEQ_WaitForStop = 11,
	SEQ_Attenuation = 12,
	SEQ_RandomSequence = 13,
	SEQ_BranchBack = 14,
	SEQ_EraseLastTwo = 15,
	SEQ_Select = 16,           // followed by {choice, sequence name} pairs
	SEQ_End = 17,
};

constexpr int32_t SeqArgumentMin = -(1 << 23);
constexpr int32_t SeqArgumentMax = (1 << 23) - 1;

// A word's code and argument, and the word for a code and an argument; the
// argument is clamped into the 24 bits so that a large value cannot wrap.
uint8_t SN_WordCode(uint32_t word);
int32_t SN_WordArgument(uint32_t word);
uint32_t SN_MakeWord(ESeqCommand code, int64_t argument);

// The stop sound of a sequence that lets its last sound play out.
constexpr int32_t SeqNoStopCutOff = -1;

struct FSoundSequence
{
	FNameRef Name;
	FNameRef SlotName;      // 0 for none
	int32_t StopSound = 0;  // a sound id, 0 for none, SeqNoStopCutOff
	std::vector<uint32_t> Script;  // ends with the end word
};

constexpr int NumSequenceKinds = 3;
constexpr int SequencesPerKind = 64;

// Every compiled sequence by number. A slot is null while its definition is
// open, and stays null when the definition never ends.
struct FSoundSequenceTable
{
	std::vector<std::unique_ptr<FSoundSequence>> Sequences;
	// Sequence numbers by kind x SequencesPerKind + number, -1 for none.
	int32_t KindTable[NumSequenceKinds * SequencesPerKind];

	FSoundSequenceTable() { Reset(); }
	void Reset();
};

extern FSoundSequenceTable SoundSequences;

// The kind table's entry, -1 for none or a number outside the table.
int32_t SN_KindTable(int kind, uint32_t number);
// The number of the sequence of that name, searched from the last one down,
// or -1.
int32_t SN_FindSequence(FNameRef name);

// Stops every running sequence without its stop sound.
void SN_HaltAllSequences();
// Writes or reads the running sequences; loading stops the running ones first.
void SN_ArchiveSequences(FArchive &arc);
// Advances every running sequence; once per frame from the channel update.
void SN_RunSequences();
// Reads every SNDSEQ lump, then the extra lump when it is not -1.
void S_ParseSndSeq(int extraLump);

struct FSector;

// The kinds of sector sequence a sector's sequence number is looked up in.
enum ESectorSequenceKind : int
{
	SEQKIND_Platform = 0,
	SEQKIND_Door = 1,
	SEQKIND_Environment = 2,
	// The number is a sequence number rather than a kind table entry.
	SEQKIND_Sequence = 3,
};

// The slot name of the sequence the number selects in that kind, or 0.
FNameRef SN_GetSequenceSlot(int sequence, ESectorSequenceKind kind);

// Starts the sector's sequence number of that kind, or one by name; mode
// picks the sequence's variant. A sector runs one sequence at a time.
void SN_StartSectorSequence(FSector *sector, int sequence, ESectorSequenceKind kind, int mode, bool noStop);
void SN_StartSectorSequenceNamed(FSector *sector, const char *name, int mode);
// Stops the sector's sequence with its stop sound.
void SN_StopSectorSequence(FSector *sector);
// Whether the sector's running sequence repeats by itself, so a mover that
// turns around need not start it again.
bool SN_SectorSequenceLooping(const FSector *sector);
