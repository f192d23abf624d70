// Running sound sequences: one node per running sequence on a sector, a
// polyobject or an actor, stepped once per sound update against the level
// time, stopped by the movers, and saved with the level.
//
// The update runs under the audio lock, so a step never loops for ever: it
// executes at most as many commands as its sequence has words (at least
// MinStepCommands) and goes on at the next update. Every word index, second
// word and select list is checked against the record before it is read, and
// everything read back from a savegame is checked before it is used.
#include "sound/s_sndseq.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

#include "console/c_dispatch.h"
#include "core/farchive.h"
#include "core/m_error.h"
#include "core/m_print.h"
#include "core/m_random.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "game/g_level.h"
#include "maps/p_level.h"
#include "maps/r_defs.h"
#include "play/actors/actor.h"
#include "play/actors/p_player.h"
#include "play/world/po_man.h"
#include "sound/s_sound.h"
#include "sound/s_soundtable.h"

// Interprets sequence scripts word by word through nodes that hold a script position, a wait time,
// a volume and a current sound. The start functions create a node for a source and link it at the
// head of SequenceNodes; SN_RunSequences then calls Step, which plays through virtual methods that
// the actor, polyobject and sector nodes supply. A random choice runs as a child node on the same
// source while its parent waits, and the child's Destroy moves the parent on. Destroyed nodes stay
// in the list until deletion, when the destructors halt sounds, play the stop sound and unlink, so
// the walks that step or stop nodes pass over pending ones.
DEFINE_OBJECT_CLASS(DSeqNode)
DEFINE_OBJECT_CLASS(DSeqActorNode, Actor)
DEFINE_OBJECT_CLASS(DSeqPolyNode)
DEFINE_OBJECT_CLASS(DSeqSectorNode)

FSeqNodeList SequenceNodes;

namespace
{
// One stream serves random delays, random volumes and choice picks, so the order in which nodes
// step decides which numbers each gets.
FRandomStream SndSeqRandom("SndSeq");

// A step of a short sequence may still pass a few restarts and selects.
constexpr size_t MinStepCommands = 16;
// Script volumes count 65536 as full: an argument of 32768 becomes 0.5.
constexpr float VolumeUnit = 1.0f / 65536.0f;
constexpr float RandomVolumeStep = 1.0f / 255.0f;
constexpr const char *PlaySequenceUsage = "Usage: playsequence <sound sequence name> [choice number]\n";

// True between Destroy and the actual deletion, while the node is still linked and can be met by a
// list walk.
bool IsPending(const DObject *object)
{
	return (object->ObjectFlags & OF_PendingDestroy) != 0;
}

// The sum is made in 64 bits and held at the int32 limits; a wrapped sum would turn negative and
// end a very long wait at once.
int32_t LevelTimePlus(int64_t tics)
{
	const int64_t until = int64_t(LevelState.LevelTime) + tics;
	return int32_t(std::clamp<int64_t>(until, INT32_MIN, INT32_MAX));
}

// Null for a number outside the table and also for a slot that holds no record, so callers test
// the pointer and not just the number.
FSoundSequence *SequenceRecord(int32_t sequence)
{
	auto &sequences = SoundSequences.Sequences;
	if (sequence < 0 || size_t(sequence) >= sequences.size())
		return nullptr;
	return sequences[size_t(sequence)].get();
}

// TNode's source member is the node's only field that differs by source.
template <class TNode, class TSource>
TNode *StartOn(TSource *source, TSource *TNode::*member, int sequence, ESectorSequenceKind kind, int choice,
	bool noStop)
{
	if (source == nullptr)
		return nullptr;
	// The stop comes before the translation, so a request whose number translates to nothing still
	// ends what the source was running.
	if (!noStop)
		SN_StopSequenceOf(source);
	const int32_t number = SN_TranslateSequence(sequence, kind);
	if (number < 0)
		return nullptr;
	TNode *node = new TNode;
	node->*member = source;
	node->BeginSequence(number);
	// Set apart from BeginSequence, which leaves Choice alone so that a Select jump keeps it.
	node->Choice = choice;
	// The node goes in at the head, behind a walk already under way, so one started from within
	// Step gets its own first step at the next update.
	node->Link();
	return node;
}

int32_t LastSequenceNamed(const char *name)
{
	if (name == nullptr)
		return -1;
	// NoCreate keeps the lookup of an unknown name from adding it to the name table; index 0 then
	// means there is no such name.
	const FNameRef known(name, ENameLookup::NoCreate);
	if (known.GetIndex() == 0)
		return -1;
	return SN_FindSequence(known);
}

void HaltOrigin(const fixed_t *origin)
{
	if (origin != nullptr)
		S_HaltOriginSound(origin, SeqChannel);
}

// The bad-savegame error for an index or count outside what it indexes.
[[noreturn]] void RaiseBadIndex(const char *what, uint32_t value, uint32_t limit)
{
	I_RaiseError("Savegame: sound sequence with %s %u, at most %u allowed\n", what, value, limit);
}

// With a count of 4, indexes 0 to 3 pass and 4 raises an error that names 3 as the highest; a
// count of 0 rejects every index.
uint32_t ReadIndex(FArchive &arc, const char *what, uint32_t count)
{
	const uint32_t index = arc.ReadPackedCount();
	if (index >= count)
		RaiseBadIndex(what, index, count == 0 ? 0 : count - 1);
	return index;
}

// Sequences are saved by name, so a load finds the right one even if its number has changed. A
// number without a record is written as a null name and comes back as -1.
void ArchiveSequenceName(FArchive &arc, int32_t &sequence)
{
	if (arc.IsStoring())
	{
		const FSoundSequence *record = SequenceRecord(sequence);
		arc.WriteNameRef(record != nullptr ? record->Name.GetText() : nullptr);
		return;
	}
	const char *text = arc.ReadNameRef();
	sequence = text != nullptr ? SN_FindSequence(FNameRef(text)) : -1;
}
}  // namespace

// ---- DSeqNode ----

DSeqNode::DSeqNode() = default;

// Runs after the source class's destructor. The halt and the stop sound belong there, since a
// virtual call made here would no longer reach the derived class.
DSeqNode::~DSeqNode()
{
	// A node that was never linked has a null Prev too; without this test it would overwrite the
	// list head.
	if (Linked)
	{
		(Prev != nullptr ? Prev->Next : SequenceNodes.Head) = Next;
		if (Next != nullptr)
			Next->Prev = Prev;
		Linked = false;
	}
	// Kept apart from Linked because a node read from a savegame is counted by Serialize before it
	// is linked, and a failed load must still give the count back.
	if (Counted)
		--SequenceNodes.ActiveCount;
}

FSoundSequence *DSeqNode::Record() const
{
	return SequenceRecord(Sequence);
}

// Clamps only what is played, not the stored volume, so relative changes add up exactly: 0.9 plus
// 0.3 minus 0.3 ends at 0.9 again, not at 0.7.
float DSeqNode::ClampedVolume() const
{
	return std::clamp(Volume, 0.0f, 1.0f);
}

// WantsHalt is asked before StopSound is replaced; after that the destructor has no stop sound of
// the sequence left to play.
void DSeqNode::HaltNow()
{
	if (WantsHalt())
		HaltSourceSound();
	StopSound = SeqNoStopCutOff;
}

void DSeqNode::Link()
{
	// Linking the head node a second time would make it its own Next, and every walk of the list
	// would run for ever.
	if (Linked)
		return;
	Prev = nullptr;
	Next = SequenceNodes.Head;
	if (Next != nullptr)
		Next->Prev = this;
	SequenceNodes.Head = this;
	Linked = true;
}

// Serves new nodes, Select jumps and loading alike. It resets all playback state, so values to be
// kept, such as those from a savegame, must be set after it; Choice, Choices and the child links
// stay as they are.
void DSeqNode::BeginSequence(int32_t sequence)
{
	const FSoundSequence *record = SequenceRecord(sequence);
	Position = 0;
	Sequence = sequence;
	DelayUntil = 0;
	StopSound = record != nullptr ? record->StopSound : 0;
	CurrentSound = 0;
	Volume = 1.0f;
	Attenuation = ATTN_IDLE;
	// A node raises ActiveCount once, however many sequences it goes through.
	if (Counted)
		return;
	Counted = true;
	++SequenceNodes.ActiveCount;
}

// Also ends the wait of a parent: its random-sequence command holds until this node lets go of it.
void DSeqNode::Destroy()
{
	if (IsPending(this))
		return;
	if (Parent != nullptr && Parent->Child == this)
	{
		// The parent still stands on its random-sequence word, say word 4; moving it to word 5
		// keeps it from picking another choice at its next step.
		++Parent->Position;
		Parent->Child = nullptr;
	}
	Parent = nullptr;
	DObject::Destroy();
}

// Destroys from the far end of the chain: for A with child B with child C the order is C, B, A.
void DSeqNode::DestroyWithChildren()
{
	for (;;)
	{
		DSeqNode *deepest = this;
		while (deepest->Child != nullptr)
			deepest = deepest->Child;
		if (deepest == this)
			break;
		// This clears the parent's Child, which is what makes the loop end. It does so only if the
		// child's Parent points back, the rule CheckLoadedNodes enforces on loaded nodes.
		deepest->Destroy();
	}
	Destroy();
}

// The source classes override this and pass noStop as true; otherwise starting the child would
// stop its own parent, which runs on the same source. Null makes Step pass over the command.
DSeqNode *DSeqNode::StartSibling(int32_t)
{
	return nullptr;
}

DSeqNode *DSeqNode::SpawnChild(int32_t sequence)
{
	return StartSibling(sequence);
}

// Numbers that do not translate are dropped, so the list may stay empty; Step then skips the
// random-sequence command.
void DSeqNode::AppendChoice(int sequence, ESectorSequenceKind kind)
{
	const int32_t number = SN_TranslateSequence(sequence, kind);
	if (number >= 0)
		Choices.push_back(number);
}

// Both words and tics are relative, to the present position and to the level time. From position
// 2, 3 words lead to 5, which needs a script of at least 6 words; a target outside the script ends
// the node.
void DSeqNode::PatchState(int32_t words, int32_t tics, float volume, int32_t sound)
{
	const FSoundSequence *record = Record();
	const int64_t position = int64_t(Position) + words;
	if (record == nullptr || position < 0 || position >= int64_t(record->Script.size()))
	{
		Corrupt();
		return;
	}
	Position = uint32_t(position);
	DelayUntil = LevelTimePlus(tics);
	Volume = volume;
	CurrentSound = sound;
}

// Ends the node, so callers return straight afterwards without touching its script again.
void DSeqNode::Corrupt()
{
	const FSoundSequence *record = Record();
	C_Print("Corrupted sound sequence: %s\n", record != nullptr ? record->Name.GetText() : "");
	Destroy();
}

// In the switch, "continue" runs the next command in the same update, "return" waits for a later
// update, and "break" treats the command as malformed. A new command must leave by the right one
// and move Position itself.
void DSeqNode::Step()
{
	// A delay of 10 tics set at time 100 runs on at time 110.
	if (LevelState.LevelTime < DelayUntil)
		return;
	// A source that went away (an actor destroyed first) ends the node
	// without a sound.
	if (Source() == nullptr)
	{
		StopSound = SeqNoStopCutOff;
		Destroy();
		return;
	}
	FSoundSequence *record = Record();
	if (record == nullptr)
	{
		Corrupt();
		return;
	}
	// A script of 5 words gets 16 commands, one of 40 words gets 40. The figure stays the same
	// when a Select jumps to another sequence.
	const size_t budget = std::max(MinStepCommands, record->Script.size());
	for (size_t executed = 0; executed < budget; ++executed)
	{
		// Taken anew on each pass, because a Select may have switched record to another sequence.
		std::vector<uint32_t> &script = record->Script;
		if (Position >= script.size())
		{
			Corrupt();
			return;
		}
		const uint32_t word = script[Position];
		const int32_t argument = SN_WordArgument(word);
		const bool hasSecond = size_t(Position) + 1 < script.size();
		const int32_t second = hasSecond ? int32_t(script[Position + 1]) : 0;
		switch (SN_WordCode(word))
		{
		case SEQ_Nop:
			++Position;
			continue;
		case SEQ_Play:
			// While the current sound is still playing, the command is passed over and its own
			// sound is not started.
			if (!IsPlaying())
			{
				CurrentSound = argument;
				PlayOnce();
			}
			++Position;
			continue;
		case SEQ_WaitUntilDone:
			// Position stays here, so the test is made again at each update until the sound has
			// ended.
			if (IsPlaying())
				return;
			CurrentSound = 0;
			++Position;
			continue;
		// Position never moves on, so the node stays here and starts the looping sound again
		// whenever it is found silent.
		case SEQ_PlayRepeat:
			if (IsPlaying())
				return;
			CurrentSound = argument;
			PlayLooping();
			return;
		case SEQ_PlayLoop:
			if (!hasSecond)
				break;
			CurrentSound = argument;
			PlayOnce();
			// Position stays on the command, so the sound starts again after the wait: with a
			// second word of 35 it plays at time 100, 135, 170 and so on.
			DelayUntil = LevelTimePlus(second);
			return;
		case SEQ_Delay:
			DelayUntil = LevelTimePlus(argument);
			CurrentSound = 0;
			++Position;
			return;
		case SEQ_DelayRand:
			if (!hasSecond)
				break;
			DelayUntil = LevelTimePlus(int64_t(argument) + SndSeqRandom.NextMod(second));
			CurrentSound = 0;
			// Passes the command and its second word, which would otherwise be run as a command.
			Position += 2;
			return;
		case SEQ_Volume:
			Volume = float(argument) * VolumeUnit;
			++Position;
			continue;
		case SEQ_VolumeRel:
			Volume += float(argument) * VolumeUnit;
			++Position;
			continue;
		case SEQ_VolumeRand:
		{
			if (!hasSecond)
				break;
			const int random = SndSeqRandom.NextByte();
			// A range of 0 leaves the base alone.
			const int part = second != 0 ? random % second : 0;
			// With an argument of 32768, a random byte of 200 and a range of 128, part is 72 and
			// the volume is 0.5 + 72/255, about 0.78.
			Volume = float(argument) * VolumeUnit + float(part) * RandomVolumeStep;
			Position += 2;
			continue;
		}
		// Position stays, so the node idles here until something outside Step stops or moves it.
		case SEQ_WaitForStop:
			return;
		case SEQ_Attenuation:
			Attenuation = argument;
			++Position;
			continue;
		case SEQ_RandomSequence:
			if (Choices.empty())
			{
				++Position;
				continue;
			}
			// The choice is still running; its Destroy clears Child and moves Position past this
			// command.
			if (Child != nullptr)
				return;
			// The random byte is reduced to the list's size: 12 with 5 choices picks index 2.
			if (DSeqNode *child = SpawnChild(Choices[size_t(SndSeqRandom.NextByte()) % Choices.size()]))
			{
				// Both links are set together, since Destroy moves the parent on only when each
				// points at the other. Volume and attenuation are handed over after the child's
				// BeginSequence has set its defaults.
				Child = child;
				child->Parent = this;
				child->Volume = Volume;
				child->Attenuation = Attenuation;
				return;
			}
			++Position;
			continue;
		case SEQ_BranchBack:
			// The argument counts words back from this command: 4 at position 6 leads to 2. More
			// than Position would wrap the unsigned index.
			if (argument < 0 || uint32_t(argument) > Position)
				break;
			Position -= uint32_t(argument);
			continue;
		case SEQ_EraseLastTwo:
			if (Position == 0)
				break;
			// Blanks the previous word and this command in the shared record, not in a copy, so
			// every node that runs the sequence sees them as Nop from now on.
			script[Position - 1] = SN_MakeWord(SEQ_Nop, 0);
			script[Position] = SN_MakeWord(SEQ_Nop, 0);
			++Position;
			continue;
		case SEQ_Select:
		{
			const int64_t pairs = argument;
			// The pairs, a choice value and a name index each, follow the command, and one more
			// word must come after them. At position 3 with 2 pairs they fill words 4 to 7, and
			// word 8 must exist, since a Select without a match goes on there.
			if (pairs < 0 || int64_t(Position) + 1 + 2 * pairs >= int64_t(script.size()))
				break;
			const uint32_t first = Position + 1;
			int32_t target = -1;
			// A pair whose value matches but whose sequence is not found does not end the search;
			// a later pair with the same value may still give one.
			for (int64_t pair = 0; pair < pairs && target < 0; ++pair)
			{
				if (int32_t(script[size_t(first + 2 * pair)]) != Choice)
					continue;
				target = SN_FindSequence(FNameRef(EPredefinedName(script[size_t(first + 2 * pair + 1)])));
			}
			if (target < 0 || SequenceRecord(target) == nullptr)
			{
				Position = uint32_t(first + 2 * pairs);
				continue;
			}
			// Volume, attenuation and stop sound start afresh from the new sequence, and nothing
			// returns to the old one.
			BeginSequence(target);
			record = Record();
			continue;
		}
		case SEQ_End:
			// If this is a child, Destroy also lets its parent go on.
			Destroy();
			return;
		default:
			break;
		}
		// Every command that breaks out of the switch is malformed.
		Corrupt();
		return;
	}
}

// Values pass through locals because loading first has to find the sequence, and BeginSequence
// then resets the fields they belong in. Storing and loading must keep the same order of items.
void DSeqNode::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	int32_t offset = int32_t(Position);
	int32_t delay = DelayUntil;
	float volume = Volume;
	int32_t attenuation = Attenuation;
	arc.SerializeInt32(offset).SerializeInt32(delay).SerializeFloat(volume);
	arc.SerializeInt32(attenuation).SerializeInt32(Choice);
	arc.ArchiveObjectRef(Child).ArchiveObjectRef(Parent);
	// The archive takes a 16-bit sound id, so the current sound is limited to that range first.
	uint16_t sound = uint16_t(std::clamp<int32_t>(CurrentSound, 0, UINT16_MAX));
	S_SerializeSoundByName(arc, sound);
	if (arc.IsStoring())
	{
		int32_t sequence = Sequence;
		ArchiveSequenceName(arc, sequence);
		arc.WritePackedCount(uint32_t(Choices.size()));
		for (int32_t &choice : Choices)
			ArchiveSequenceName(arc, choice);
		return;
	}
	// Read directly, not through ArchiveSequenceName, so that the error below can quote the name.
	const char *name = arc.ReadNameRef();
	const int32_t sequence = name != nullptr ? SN_FindSequence(FNameRef(name)) : -1;
	const FSoundSequence *record = SequenceRecord(sequence);
	if (record == nullptr)
		I_RaiseError("Unknown sound sequence '%s'\n", name != nullptr ? name : "");
	if (offset < 0 || size_t(offset) >= record->Script.size())
		RaiseBadIndex("script word", uint32_t(offset), uint32_t(record->Script.size() - 1));
	BeginSequence(sequence);
	DelayUntil = delay;
	Volume = volume;
	Attenuation = attenuation;
	Position = uint32_t(offset);
	CurrentSound = sound;
	// Each choice takes at least one byte of the archive.
	const uint32_t count = arc.ReadPackedCount();
	// Tested before the list is sized, so a damaged count cannot ask for a huge allocation.
	if (count > arc.BytesLeft())
		RaiseBadIndex("choice count", count, arc.BytesLeft());
	Choices.assign(count, -1);
	for (int32_t &choice : Choices)
		ArchiveSequenceName(arc, choice);
}

// ---- DSeqActorNode ----

// The clean-up clears Actor when the actor went first: then nothing is halted
// and nothing plays.
DSeqActorNode::~DSeqActorNode()
{
	if (Actor == nullptr)
		return;
	// The halt must come first: both use the same channel, and a later halt would cut off the stop
	// sound.
	if (WantsHalt())
		HaltSourceSound();
	if (WantsStopSound())
		S_PlayId(Actor, SeqChannel, StopSound, ClampedVolume(), Attenuation);
}

void DSeqActorNode::HaltSourceSound()
{
	// HaltNow can get here after the clean-up has cleared Actor.
	if (Actor != nullptr)
		S_HaltActorSound(Actor, SeqChannel);
}

void DSeqActorNode::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	arc.ArchiveObjectRef(Actor);
}

void DSeqActorNode::PlayOnce()
{
	S_PlayId(Actor, SeqChannel, CurrentSound, ClampedVolume(), Attenuation);
}

void DSeqActorNode::PlayLooping()
{
	S_LoopedSoundID(Actor, SeqChannel, CurrentSound, ClampedVolume(), Attenuation);
}

bool DSeqActorNode::IsPlaying()
{
	return S_IsActorPlayingSound(Actor, SeqChannel, CurrentSound);
}

// Hands on the node's own Choice, so a Select in the child decides by the same value as its
// parent.
DSeqNode *DSeqActorNode::StartSibling(int32_t sequence)
{
	return SN_StartActorSequence(Actor, sequence, SEQKIND_Sequence, Choice, true);
}

// ---- DSeqPolyNode ----

const fixed_t *DSeqPolyNode::Origin() const
{
	// Playing, asking and halting all pass this same address, which is how they refer to the same
	// sounds.
	return Poly != nullptr ? &Poly->SpotX : nullptr;
}

DSeqPolyNode::~DSeqPolyNode()
{
	if (WantsHalt())
		HaltSourceSound();
	if (WantsStopSound() && Origin() != nullptr)
		S_SoundAtOrigin(Origin(), SeqChannel, StopSound, ClampedVolume(), Attenuation);
}

void DSeqPolyNode::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	// The signed count is raised to 0 first; a negative one would turn into a huge limit and let
	// any index through.
	const uint32_t count = uint32_t(std::max<int32_t>(PolyobjectCount, 0));
	if (arc.IsStoring())
	{
		arc.WritePackedCount(Poly != nullptr ? uint32_t(Poly - Polyobjects) : NullArrayIndex);
		return;
	}
	Poly = &Polyobjects[ReadIndex(arc, "polyobject", count)];
}

void DSeqPolyNode::PlayOnce()
{
	S_SoundAtOrigin(Origin(), SeqChannel, CurrentSound, ClampedVolume(), Attenuation);
}

void DSeqPolyNode::PlayLooping()
{
	S_LoopedSoundAtOrigin(Origin(), SeqChannel, CurrentSound, ClampedVolume(), Attenuation);
}

void DSeqPolyNode::HaltSourceSound()
{
	HaltOrigin(Origin());
}

// Asks for the sound on any channel of the origin, where the actor node asks about SeqChannel
// alone.
bool DSeqPolyNode::IsPlaying()
{
	return S_OriginHasSound(Origin(), CurrentSound);
}

DSeqNode *DSeqPolyNode::StartSibling(int32_t sequence)
{
	return SN_StartPolySequence(Poly, sequence, SEQKIND_Sequence, Choice, true);
}

// ---- DSeqSectorNode ----

const fixed_t *DSeqSectorNode::Origin() const
{
	return Sector != nullptr ? &Sector->SoundOriginX : nullptr;
}

DSeqSectorNode::~DSeqSectorNode()
{
	if (WantsHalt())
		HaltSourceSound();
	if (WantsStopSound() && Origin() != nullptr)
		S_SoundAtOrigin(Origin(), SeqChannel, StopSound, ClampedVolume(), Attenuation);
}

void DSeqSectorNode::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	const uint32_t count = uint32_t(Level.Sectors.Size());
	if (arc.IsStoring())
	{
		// The sector goes out as its index in the level's array, because its address has no
		// meaning in another session.
		arc.WritePackedCount(Sector != nullptr ? uint32_t(Sector - Level.Sectors.data()) : NullArrayIndex);
		arc.SerializeByte(Looping);
		return;
	}
	Sector = &Level.Sectors[int32_t(ReadIndex(arc, "sector", count))];
	arc.SerializeByte(Looping);
	// Any byte other than 0 counts as looping, so a stored 7 becomes 1.
	Looping = Looping != 0 ? 1 : 0;
}

void DSeqSectorNode::PlayOnce()
{
	S_SoundAtOrigin(Origin(), SeqChannel, CurrentSound, ClampedVolume(), Attenuation);
	// Looping records which of the two play methods ran last; SN_SectorSequenceLooping reports it.
	Looping = 0;
}

void DSeqSectorNode::PlayLooping()
{
	S_LoopedSoundAtOrigin(Origin(), SeqChannel, CurrentSound, ClampedVolume(), Attenuation);
	Looping = 1;
}

void DSeqSectorNode::HaltSourceSound()
{
	HaltOrigin(Origin());
}

bool DSeqSectorNode::IsPlaying()
{
	return S_OriginHasSound(Origin(), CurrentSound);
}

DSeqNode *DSeqSectorNode::StartSibling(int32_t sequence)
{
	return SN_StartSectorSequenceNode(Sector, sequence, SEQKIND_Sequence, Choice, true);
}

// ---- Starting, stopping, running ----

DSeqNode *SN_StartSectorSequenceNode(FSector *sector, int sequence, ESectorSequenceKind kind, int choice, bool noStop)
{
	return StartOn(sector, &DSeqSectorNode::Sector, sequence, kind, choice, noStop);
}

void SN_StartSectorSequence(FSector *sector, int sequence, ESectorSequenceKind kind, int choice, bool noStop)
{
	SN_StartSectorSequenceNode(sector, sequence, kind, choice, noStop);
}

void SN_StartSectorSequenceNamed(FSector *sector, const char *name, int choice)
{
	const int32_t sequence = LastSequenceNamed(name);
	// An unknown name returns before StartOn, so what the sector is running goes on undisturbed.
	if (sequence < 0)
		return;
	SN_StartSectorSequenceNode(sector, sequence, SEQKIND_Sequence, choice, false);
}

DSeqNode *SN_StartPolySequence(FPolyobject *poly, int sequence, ESectorSequenceKind kind, int choice, bool noStop)
{
	return StartOn(poly, &DSeqPolyNode::Poly, sequence, kind, choice, noStop);
}

DSeqNode *SN_StartPolySequenceNamed(FPolyobject *poly, const char *name, int choice)
{
	const int32_t sequence = LastSequenceNamed(name);
	if (sequence < 0)
		return nullptr;
	return SN_StartPolySequence(poly, sequence, SEQKIND_Sequence, choice, false);
}

DSeqNode *SN_StartActorSequence(AActor *actor, int sequence, ESectorSequenceKind kind, int choice, bool noStop)
{
	return StartOn(actor, &DSeqActorNode::Actor, sequence, kind, choice, noStop);
}

DSeqNode *SN_StartActorSequenceNamed(AActor *actor, const char *name, int choice)
{
	const int32_t sequence = LastSequenceNamed(name);
	if (sequence < 0)
		return nullptr;
	return SN_StartActorSequence(actor, sequence, SEQKIND_Sequence, choice, false);
}

DSeqNode *SN_StartActorSequenceNameRef(AActor *actor, FNameRef name, int choice)
{
	// Index 0 is the empty name and is never looked up.
	const int32_t sequence = name.GetIndex() != 0 ? SN_FindSequence(name) : -1;
	if (sequence < 0)
		return nullptr;
	return SN_StartActorSequence(actor, sequence, SEQKIND_Sequence, choice, false);
}

// Finds nodes by the address of their source, so one function serves sectors, polyobjects and
// actors.
void SN_StopSequenceOf(const void *source)
{
	if (source == nullptr)
		return;
	for (DSeqNode *node = SequenceNodes.Head, *next; node != nullptr; node = next)
	{
		next = node->Next;
		// A child has the same source as its parent, so the walk may meet nodes that
		// DestroyWithChildren has already dealt with; the pending test passes them by.
		if (!IsPending(node) && node->Source() == source)
			node->DestroyWithChildren();
	}
}

void SN_StopSectorSequence(FSector *sector)
{
	SN_StopSequenceOf(sector);
}

void SN_StopPolySequence(FPolyobject *poly)
{
	SN_StopSequenceOf(poly);
}

void SN_StopActorSequence(AActor *actor)
{
	SN_StopSequenceOf(actor);
}

// The halt is done at once rather than at the node's deletion: the level's
// sectors and actors a node points at may be gone by the end of the tic.
// Nodes already destroyed give up their stop sound for the same reason.
void SN_HaltAllSequences()
{
	for (DSeqNode *node = SequenceNodes.Head, *next; node != nullptr; node = next)
	{
		next = node->Next;
		node->HaltNow();
		// Plain Destroy is enough, as children are linked in the same list and the walk reaches
		// them itself.
		if (!IsPending(node))
			node->Destroy();
	}
}

void SN_RunSequences()
{
	// ActiveCount also includes destroyed nodes not yet deleted, so it can be above 0 with nothing
	// left to step.
	if (SequenceNodes.ActiveCount <= 0 || Game.Paused != 0)
		return;
	for (DSeqNode *node = SequenceNodes.Head, *next; node != nullptr; node = next)
	{
		next = node->Next;
		if (!IsPending(node))
			node->Step();
	}
}

// The first running node found decides, which is the one linked last. The cast holds because only
// a sector node has a sector as its source.
bool SN_SectorSequenceLooping(const FSector *sector)
{
	for (DSeqNode *node = SequenceNodes.Head; node != nullptr; node = node->Next)
		if (!IsPending(node) && node->Source() == sector)
			return static_cast<DSeqSectorNode *>(node)->Looping != 0;
	return false;
}

FNameRef SN_NodeSequenceName(const DSeqNode *node)
{
	const FSoundSequence *record = node != nullptr ? SequenceRecord(node->Sequence) : nullptr;
	return record != nullptr ? record->Name : FNameRef();
}

// Gives the position back unchanged when it lies inside the sequence's script, else -1.
int32_t SN_ScriptWordOffset(int32_t sequence, uint32_t position)
{
	const FSoundSequence *record = SequenceRecord(sequence);
	if (record == nullptr || position >= record->Script.size())
		return -1;
	return int32_t(position);
}

// Counts from the list head, 0 being the head itself; a negative n or one past the end changes
// nothing.
void SN_PatchNode(int n, int32_t words, int32_t tics, float volume, int32_t sound)
{
	DSeqNode *node = SequenceNodes.Head;
	for (; node != nullptr && n > 0; --n)
		node = node->Next;
	if (node != nullptr && n == 0)
		node->PatchState(words, tics, volume, sound);
}

namespace
{
// The nodes a savegame lists must form chains of children the stop can walk:
// each link answered by its other end, no node twice, no cycle.
void CheckLoadedNodes(const std::vector<DSeqNode *> &nodes)
{
	const std::unordered_set<const DSeqNode *> listed(nodes.begin(), nodes.end());
	if (listed.size() != nodes.size())
		I_RaiseError("Savegame: a sound sequence is listed twice\n");
	for (const DSeqNode *node : nodes)
	{
		// A link must lead to a listed node that points back, or DestroyWithChildren could go
		// round for ever.
		const bool childOk = node->Child == nullptr || (listed.count(node->Child) != 0 && node->Child->Parent == node);
		const bool parentOk =
			node->Parent == nullptr || (listed.count(node->Parent) != 0 && node->Parent->Child == node);
		if (!childOk || !parentOk)
			I_RaiseError("Savegame: sound sequence links do not match\n");
		// Two nodes that are each other's parent and child pass the link test, so ancestors are
		// counted as well. Among 2 nodes a proper chain has at most 1 ancestor; the count reaching
		// 3 proves a cycle.
		size_t depth = 0;
		for (const DSeqNode *up = node->Parent; up != nullptr; up = up->Parent)
			if (++depth > nodes.size())
				I_RaiseError("Savegame: sound sequence links form a cycle\n");
	}
}

void LoadSequences(FArchive &arc)
{
	std::vector<DSeqNode *> nodes;
	for (;;)
	{
		DSeqNode *node = nullptr;
		arc.ArchiveObjectRef(node);
		if (node == nullptr)
			break;
		// The all-ones pointer is ruled out before IsLinked reads through the node. Nodes are
		// linked only after the whole list is read, so a repeated entry is left for
		// CheckLoadedNodes to find.
		if (node == reinterpret_cast<DSeqNode *>(~uintptr_t(0)) || node->IsLinked())
			I_RaiseError("Savegame: a sound sequence entry is no running sequence\n");
		nodes.push_back(node);
	}
	// Comes before the first Link, so a rejected savegame leaves nothing in the running list.
	CheckLoadedNodes(nodes);
	// Linking at the head reverses; the stored order was the list's.
	for (size_t i = nodes.size(); i-- > 0;)
		nodes[i]->Link();
}
}  // namespace

// The list goes out as its running nodes in order, ended by a null
// reference; destroyed nodes still waiting for deletion are left out.
void SN_ArchiveSequences(FArchive &arc)
{
	if (arc.IsStoring())
	{
		for (DSeqNode *node = SequenceNodes.Head; node != nullptr; node = node->Next)
			if (!IsPending(node))
				arc.ArchiveObjectRef(node);
		// The loader reads references until it meets this null; no count is stored.
		DSeqNode *end = nullptr;
		arc.ArchiveObjectRef(end);
		return;
	}
	// Whatever still runs is halted first, so the list afterwards holds no running node but those
	// from the savegame.
	SN_HaltAllSequences();
	try
	{
		LoadSequences(arc);
	}
	catch (const CRecoverableError &)
	{
		// Objects read before the error are dropped, then the error goes on to the caller.
		arc.DestroyObjectsRead();
		throw;
	}
}

CONSOLE_COMMAND(playsequence)
{
	if (args.ArgCount() < 2 || args.ArgCount() > 3)
	{
		C_Print("%s", PlaySequenceUsage);
		return;
	}
	// Text that is no number gives 0, the same as leaving the argument out.
	const long choice = args.ArgCount() > 2 ? std::strtol(args.Arg(2), nullptr, 10) : 0;
	// Without a body there is nothing to play on.
	AActor *body = G_Players[Game.ConsolePlayerNumber].body;
	if (body == nullptr)
		return;
	// A long can be wider than an int, so an oversized choice is held at the int32 limits instead
	// of being cut to some other number.
	SN_StartActorSequenceNamed(body, args.Arg(1), int(std::clamp<long>(choice, INT32_MIN, INT32_MAX)));
}
