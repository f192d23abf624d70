// Sound sequences: the compiled SNDSEQ definitions, the kind table through
// which movers pick a sequence by a small number, and the running sequence
// nodes of the level.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/basictypes.h"
#include "core/dobject.h"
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

// Reads every SNDSEQ lump, then the extra lump when it is not -1. Running
// sequences are halted first: they point into the records a parse frees.
void S_ParseSndSeq(int extraLump);

class AActor;
struct FSector;
struct FPolyobject;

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
// The sequence number that a kind's number selects: the kind table's entry
// for the three kinds, the number itself for any other; -1 when that names no
// finished sequence.
int32_t SN_TranslateSequence(int sequence, ESectorSequenceKind kind);

// The channel every sequence plays on, so that its sounds replace each other
// and its stop can halt them.
constexpr int SeqChannel = 4;

// One running sequence on one source. Nodes link into one list, newest first;
// a destroyed node stays there, silent and skipped, until the end-of-tic
// clean-up deletes it, and only then halts its sound or plays its stop sound.
class DSeqNode : public DObject
{
	DECLARE_OBJECT_CLASS(DSeqNode, DObject)
public:
	// Empty and unlinked, as the archive builds it before reading it.
	DSeqNode();
	~DSeqNode() override;

	void Serialize(FArchive &arc) override;
	// Hands the parent back its turn (past its random-sequence word) first.
	void Destroy() override;
	// The source's side: play once, play looping, the source's identity,
	// whether the current sound still plays there, and starting a sequence
	// number on the same source. The base has no source.
	virtual void PlayOnce() {}
	virtual void PlayLooping() {}
	virtual const void *Source() const { return nullptr; }
	virtual bool IsPlaying() { return false; }
	virtual DSeqNode *StartSibling(int32_t sequence);

	// Runs the commands due at the current level time.
	void Step();
	// Starts the sequence from its first word; the node counts as active.
	void BeginSequence(int32_t sequence);
	// The child chain from the deepest child up, then this node.
	void DestroyWithChildren();
	// A candidate for the random-sequence command, translated as a start is.
	void AppendChoice(int sequence, ESectorSequenceKind kind);
	// Moves the script forward by that many words and sets the delay end,
	// the volume and the current sound; a move past the sequence ends it.
	void PatchState(int32_t words, int32_t tics, float volume, int32_t sound);
	// Starts a sequence number on the same source, with this node's choice
	// and without stopping this node.
	DSeqNode *SpawnChild(int32_t sequence);
	// Halts the source's sound at once and gives up the stop sound: what
	// SN_HaltAllSequences asks of every node.
	void HaltNow();
	// Links at the head of the list of running nodes.
	void Link();
	bool IsLinked() const { return Linked; }

	uint32_t Position = 0;        // the next command word, a word index
	int32_t Sequence = -1;
	int32_t CurrentSound = 0;
	int32_t DelayUntil = 0;       // level time
	float Volume = 1.0f;
	// At destruction: -1 leaves the source's sound alone, 0 halts it, above 0
	// halts it and plays this sound.
	int32_t StopSound = 0;
	int32_t Attenuation = 2;
	int32_t Choice = 0;
	std::vector<int32_t> Choices;
	DSeqNode *Child = nullptr;
	DSeqNode *Parent = nullptr;
	DSeqNode *Next = nullptr;
	DSeqNode *Prev = nullptr;

protected:
	// Halts whatever the source plays on the sequence channel.
	virtual void HaltSourceSound() {}
	// The stop rules of the destructor for a source: halt, then the stop
	// sound; a node that never ran touches no sound.
	bool WantsHalt() const { return Linked && StopSound >= 0; }
	bool WantsStopSound() const { return Linked && StopSound > 0; }
	float ClampedVolume() const;

private:
	FSoundSequence *Record() const;
	// Ends the node with the corrupt-sequence message.
	void Corrupt();
	bool Linked = false;
	bool Counted = false;
};

class DSeqActorNode : public DSeqNode
{
	DECLARE_OBJECT_CLASS(DSeqActorNode, DSeqNode)
public:
	DSeqActorNode() = default;
	~DSeqActorNode() override;
	void Serialize(FArchive &arc) override;
	void PlayOnce() override;
	void PlayLooping() override;
	const void *Source() const override { return Actor; }
	bool IsPlaying() override;
	DSeqNode *StartSibling(int32_t sequence) override;
	void HaltSourceSound() override;

	AActor *Actor = nullptr;  // cleared by the clean-up when the actor goes
};

class DSeqPolyNode : public DSeqNode
{
	DECLARE_OBJECT_CLASS(DSeqPolyNode, DSeqNode)
public:
	DSeqPolyNode() = default;
	~DSeqPolyNode() override;
	void Serialize(FArchive &arc) override;
	void PlayOnce() override;
	void PlayLooping() override;
	const void *Source() const override { return Poly; }
	bool IsPlaying() override;
	DSeqNode *StartSibling(int32_t sequence) override;
	void HaltSourceSound() override;

	FPolyobject *Poly = nullptr;

private:
	const fixed_t *Origin() const;
};

class DSeqSectorNode : public DSeqNode
{
	DECLARE_OBJECT_CLASS(DSeqSectorNode, DSeqNode)
public:
	DSeqSectorNode() = default;
	~DSeqSectorNode() override;
	void Serialize(FArchive &arc) override;
	void PlayOnce() override;
	void PlayLooping() override;
	const void *Source() const override { return Sector; }
	bool IsPlaying() override;
	DSeqNode *StartSibling(int32_t sequence) override;
	void HaltSourceSound() override;

	uint8_t Looping = 0;  // 1 after a looped start
	FSector *Sector = nullptr;

private:
	const fixed_t *Origin() const;
};

// The running nodes: the list head (newest first) and the number of nodes
// that began a sequence and are not deleted yet.
struct FSeqNodeList
{
	DSeqNode *Head = nullptr;
	int32_t ActiveCount = 0;
};
extern FSeqNodeList SequenceNodes;

// Starts the source's sequence number of that kind, or one by name (the last
// sequence of that name, as a sequence number); the choice picks the
// sequence's variant in a select. Unless noStop is set the source's running
// sequences stop first. The node, or null when nothing starts; the sector
// starts keep the movers' void form, and SN_StartSectorSequenceNode gives the
// node.
void SN_StartSectorSequence(FSector *sector, int sequence, ESectorSequenceKind kind, int choice, bool noStop);
void SN_StartSectorSequenceNamed(FSector *sector, const char *name, int choice);
DSeqNode *SN_StartSectorSequenceNode(FSector *sector, int sequence, ESectorSequenceKind kind, int choice, bool noStop);
DSeqNode *SN_StartPolySequence(FPolyobject *poly, int sequence, ESectorSequenceKind kind, int choice, bool noStop);
DSeqNode *SN_StartPolySequenceNamed(FPolyobject *poly, const char *name, int choice);
DSeqNode *SN_StartActorSequence(AActor *actor, int sequence, ESectorSequenceKind kind, int choice, bool noStop);
DSeqNode *SN_StartActorSequenceNamed(AActor *actor, const char *name, int choice);
DSeqNode *SN_StartActorSequenceNameRef(AActor *actor, FNameRef name, int choice);

// Stops the source's sequences with their stop sounds.
void SN_StopSectorSequence(FSector *sector);
void SN_StopPolySequence(FPolyobject *poly);
void SN_StopActorSequence(AActor *actor);
void SN_StopSequenceOf(const void *source);
// Stops every running sequence without its stop sound.
void SN_HaltAllSequences();

// Advances every running sequence; once per frame from the channel update,
// under the audio lock.
void SN_RunSequences();
// Whether the sector's running sequence repeats by itself, so a mover that
// turns around need not start it again.
bool SN_SectorSequenceLooping(const FSector *sector);
// The name of the node's sequence, 0 when its record is gone.
FNameRef SN_NodeSequenceName(const DSeqNode *node);
// The word index of a script position of the sequence; -1 when the position
// is outside it.
int32_t SN_ScriptWordOffset(int32_t sequence, uint32_t position);
// PatchState on the n-th node of the list, when there is one.
void SN_PatchNode(int n, int32_t words, int32_t tics, float volume, int32_t sound);
// Writes or reads the running sequences; loading stops the running ones first.
void SN_ArchiveSequences(FArchive &arc);
