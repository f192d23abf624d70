// Actor class information: the per-class record of states, state labels,
// replacements, editor number and spawn id; the state record every actor,
// weapon layer and item runs; the lookups on labels, numbers and owners; and
// the start-up steps that fill them.
#pragma once

#include <cstdint>
#include <vector>

#include "core/tarray.h"

class AActor;
class FArchive;
class FNameMap;
class FObjectClass;
struct FActorClassInfo;
struct FActorStateLabels;

using FActionFunction = void (*)(AActor *actor);

// The four characters of a sprite name as native state tables hold them
// until start-up turns them into sprite numbers (RegisterStateSprites).
constexpr uint32_t PackSpriteName(const char (&name)[5])
{
	return uint32_t(uint8_t(name[0])) | uint32_t(uint8_t(name[1])) << 8 | uint32_t(uint8_t(name[2])) << 16 |
	       uint32_t(uint8_t(name[3])) << 24;
}

// Frame bits of FActorState::Frame.
constexpr uint8_t STATEF_FrameMask = 0x3F;
constexpr uint8_t STATEF_Bright = 0x40;
constexpr uint8_t STATEF_LongTics = 0x80;  // Misc1 is the high byte of the duration

// Durations a state can store: -1 (forever) to this.
constexpr int32_t MaxStateTics = 65534;
// The longest duration that leaves Misc1 free for a weapon offset.
constexpr int32_t MaxShortStateTics = 254;

// One state of a state machine. The duration is kept as (tics + 1) in
// TicsLow, with Misc1 as its high byte when LongTics is set; otherwise Misc1
// and Misc2 are a weapon sprite's offsets (0: leave unchanged).
struct FActorState
{
	uint32_t Sprite;  // sprite number; 0 "TNT1" draws nothing, 1 "----" keeps the current one
	uint8_t TicsLow;
	uint8_t Misc1;
	uint8_t Misc2;
	uint8_t Frame;
	FActionFunction Action;
	FActorState *NextState;  // null: the actor is removed, the weapon layer cleared
	int32_t ParameterIndex;  // 1-based first argument word, 0 none

	int32_t GetTics() const { return (HasLongTics() ? TicsLow + 256 * Misc1 : TicsLow) - 1; }
	uint8_t GetFrame() const { return Frame & STATEF_FrameMask; }
	bool IsBright() const { return (Frame & STATEF_Bright) != 0; }
	bool HasLongTics() const { return (Frame & STATEF_LongTics) != 0; }
	// A weapon sprite's offsets, 0 for none. A long duration takes Misc1, so
	// there is no x offset then; Misc2 stays free for the y offset.
	int32_t GetOffsetX() const { return HasLongTics() ? 0 : int8_t(Misc1); }
	int32_t GetOffsetY() const { return Misc2; }
	// Stores a duration; false, changing nothing, outside -1..MaxStateTics.
	// A duration above MaxShortStateTics takes Misc1 and sets LongTics.
	constexpr bool SetTics(int32_t tics)
	{
		if (tics < -1 || tics > MaxStateTics)
			return false;
		const uint32_t stored = uint32_t(tics + 1);
		TicsLow = uint8_t(stored);
		if (tics > MaxShortStateTics)
		{
			Misc1 = uint8_t(stored >> 8);
			Frame |= STATEF_LongTics;
		}
		else
			Frame &= uint8_t(~STATEF_LongTics);
		return true;
	}
};

// A state of a native table: sprite name, frame letter, duration (which
// must fit, see SetTics), action and next state.
constexpr FActorState NativeState(const char (&sprite)[5], char frame, int32_t tics, FActionFunction action,
                                  FActorState *next, bool bright = false)
{
	FActorState state{PackSpriteName(sprite), 0, 0, 0, uint8_t((frame - 'A') | (bright ? STATEF_Bright : 0)),
	                  action, next, 0};
	state.SetTics(tics);
	return state;
}

// One entry of a label level; Children is the level of its sub-labels.
struct FActorStateLabel
{
	int32_t Name;  // name index
	FActorState *State;
	FActorStateLabels *Children;
};

// One level of a class's label tree, sorted by name index (not by text).
struct FActorStateLabels
{
	int32_t NumLabels;
	FActorStateLabel *Labels;  // in the same block, right after this header

	// An entry of that name index, or null.
	FActorStateLabel *Find(int32_t name) const;
	// A level of count entries in one block, each zero.
	static FActorStateLabels *Allocate(int32_t count);
};

// Frees a label tree with all its levels; null does nothing.
void DestroyStateLabels(FActorStateLabels *labels);

// Games a class's numbers are registered in (FActorClassInfo::GameFilter).
enum EGameFilter : uint8_t
{
	GAMEFILTER_Any = 0,
	GAMEFILTER_Tesk = 1,
	GAMEFILTER_Morvane = 2,
	GAMEFILTER_Talvo = 4,
	GAMEFILTER_Vendil = 8,
};

// The record of one actor class. Native records are static data; records
// of classes derived at run time are made by FObjectClass::DeriveClass with
// every field zero except Class and EditorNumber (-1).
struct FActorClassInfo
{
	FObjectClass *Class;
	FActorState *OwnedStates;  // null when the class uses its ancestors' states
	FActorClassInfo *Replacement;
	FActorClassInfo *Replacee;
	int32_t NumOwnedStates;
	uint8_t GameFilter;  // EGameFilter bits; 0 every game
	uint8_t SpawnID;     // 0 none
	int16_t EditorNumber;  // -1 none
	FActorStateLabels *StateLabels;
	FNameMap *DamageFactors;  // damage type to 16.16 factor; null none
	FNameMap *PainChances;    // damage type to a chance of 256; null none
	void (*DefaultsFunction)();

	// The state of the label path names[0].names[1]...; without exact the
	// deepest label found gives its state when a name is missing.
	FActorState *FindStateByPath(int32_t count, const int32_t *names, bool exact) const;
	// The state of a top-level label, or null.
	FActorState *FindState(int32_t name) const;
	// Sets the state of an existing top-level label; never creates one.
	void ChangeLabelState(int32_t name, FActorState *state);
	// The end of the replacement chain (this record when it has none). A
	// chain that loops back ends at the first record met twice.
	FActorClassInfo *GetReplacement();
	// The same over the Replacee links.
	FActorClassInfo *GetReplacee();
	// Builds the class's default instance once: the parent's first, then the
	// defaults function over a copy of it.
	void BuildDefaults();
	// Whether state is one of the first NumOwnedStates elements of OwnedStates.
	bool OwnsState(const FActorState *state) const;
	// Frees what a record made at run time owns (states, tables, labels).
	void ReleaseOwnedData();
};

// The state whose action is running: actions read their arguments through
// it. Set by whoever runs a state's action, before each call.
extern FActorState *CurrentActionState;

// The actor class's own record and its native states (AActor::ENativeState).
extern FActorClassInfo AActorClassInfo;
extern FActorState AActorStates[];

// Native records enter one list while static constructors run; the list
// head is constant-initialised, so the order files initialise in does not
// matter.
class FNativeActorClassInfo
{
public:
	explicit FNativeActorClassInfo(FActorClassInfo *info);
	// Leaves the list, so an entry that goes before the program ends (one
	// made inside a test) leaves nothing dangling behind.
	~FNativeActorClassInfo();
	FNativeActorClassInfo(const FNativeActorClassInfo &) = delete;
	FNativeActorClassInfo &operator=(const FNativeActorClassInfo &) = delete;

	FActorClassInfo *const Info;  // null entries are skipped
	FNativeActorClassInfo *Next = nullptr;
};
// The native records in registration order, null ones left out.
TArray<FActorClassInfo *> NativeActorClassInfos();

// Label paths: the dot-separated parts of text as name indices, the four
// old death labels first split into Death and a sub-label; "" gives None.
void SplitStateLabelPath(const char *text, TArray<int32_t> &names);

// The sprite numbers of a native table's packed names.
void RegisterStateSprites(FActorState *states, int32_t count);

// The class whose OwnedStates hold the state: the actor class, the native
// records in list order, then the run-time classes; null when none does.
FActorClassInfo *FindStateOwner(const FActorState *state);
// The same test on the record and its ancestors' records.
FActorClassInfo *FindStateOwnerInAncestors(const FActorState *state, const FActorClassInfo *info);

// A state reference in a savegame: owner class and index; null is the actor
// class with the index reserved for it.
constexpr uint32_t NullStateIndex = 127;
void SerializeState(FArchive &arc, FActorState *&state);

// Map editor numbers: 256 buckets by the low byte, one node per number.
class FEditorNumberMap
{
public:
	static constexpr int NumBuckets = 256;

	constexpr FEditorNumberMap() = default;
	~FEditorNumberMap() { Clear(); }
	FEditorNumberMap(const FEditorNumberMap &) = delete;
	FEditorNumberMap &operator=(const FEditorNumberMap &) = delete;

	FObjectClass *Find(int32_t number) const;
	// A number already present warns and then names the new class.
	void Register(int32_t number, FObjectClass *type);
	void Remove(int32_t number);
	void Clear();
	struct FEntry
	{
		int32_t Number;
		FObjectClass *Class;
	};
	// Every number and its class: bucket order, list order within a bucket.
	std::vector<FEntry> Entries() const;

private:
	struct FNode
	{
		FNode *Next;
		FObjectClass *Class;
		int32_t Number;
	};
	static int BucketOf(int32_t number) { return number & (NumBuckets - 1); }

	FNode *Buckets[NumBuckets] = {};
};

extern FEditorNumberMap EditorNumberMap;
FObjectClass *FindClassByEditorNum(int32_t number);
void RegisterEditorNumber(int32_t number, FObjectClass *type);
void RemoveEditorNumber(int32_t number);
void ClearEditorNumberMap();

// Classes by spawn id; entry 0 is never set.
constexpr int NumSpawnIDs = 256;
extern FObjectClass *SpawnIDClasses[NumSpawnIDs];

// Links the native records to their classes, builds the native defaults and
// reads the actor-definition lumps.
void InitActorInfo();
// Reads the actor-definition lumps (the last step of InitActorInfo).
void LoadDecorations();
// Fills the spawn-id table and the editor-number map of the current game.
void InitActorNumbers();
// The per-game default changes of native classes, once at start-up.
void ApplyGameDefaults();
// Switches the native projectiles between their normal and fast speeds.
void ApplySpeedDefaults(int32_t fastMonsters);
// The same only when the setting differs from the one the defaults have
// (they are built at normal speed).
void UpdateSpeedDefaults(int32_t fastMonsters);
