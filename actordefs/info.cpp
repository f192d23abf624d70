// Actor class records: the label tree and its lookups, replacement chains,
// the native record list, state owners and the savegame form of a state
// reference. A label level is searched by name index, so its order is the
// order of the name table, not of the label texts.
#include "actordefs/info.h"

#include <cstdlib>
#include <cstring>
#include <functional>

#include "core/farchive.h"
#include "core/m_alloc.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "platform/i_error.h"
#include "play/actors/actor.h"
#include "render/r_sprites.h"
#include "sound/namemap.h"

// Answers questions about actor states: which state a label path names, which class owns a state
// and which record replaces another. Native records join a linked list as they are constructed,
// and FindStateOwner searches the actor record, that list and the run-time classes in turn.
// SerializeState relies on it, saving a state as its owner and an index there, and turning the
// pair back into a pointer on reading. Label lookups need levels sorted by name index, and packed
// sprite names must go through RegisterStateSprites before Sprite can index the sprite table.
FActorState *CurrentActionState;

namespace
{
constinit FNativeActorClassInfo *FirstNativeInfo = nullptr;
// Address of the pointer the next entry is stored in: the head while the list is empty, otherwise
// the last entry's Next. This appends without a walk and keeps registration order.
constinit FNativeActorClassInfo **LastNativeLink = &FirstNativeInfo;

// The replacement walk cuts each link it passes and restores it on the way
// back, so a chain that loops ends at the first record met twice.
FActorClassInfo *FollowLinks(FActorClassInfo *info, FActorClassInfo *FActorClassInfo::*link)
{
	FActorClassInfo *next = info->*link;
	if (next == nullptr)
		return info;
	// With A to B to C and back to B, all three links are null when B is met again, so B is the
	// result. Each link is put back as the calls return, so the records are changed only during
	// the walk.
	info->*link = nullptr;
	FActorClassInfo *last = FollowLinks(next, link);
	info->*link = next;
	return last;
}

const char *SpriteNameOf(uint32_t sprite)
{
	if (sprite >= SpriteTable.Count)
		return "????";
	return SpriteTable.Records[sprite].Name;
}

[[noreturn]] void RaiseUnownedState(const FActorState *state)
{
	I_RaiseError("Cannot find owner for state %p:\n%s %c%c %3d [%p] -> %p", static_cast<const void *>(state),
	             SpriteNameOf(state->Sprite), char('A' + state->GetFrame()), state->IsBright() ? '*' : ' ',
	             int(state->GetTics()), reinterpret_cast<void *>(state->Action),
	             static_cast<const void *>(state->NextState));
}

void WriteState(FArchive &arc, const FActorState *state)
{
	if (state == nullptr)
	{
		// The reader recognises null by this pair alone, so state 127 of the actor class itself
		// could not be told apart from null. In other classes index 127 is an ordinary state.
		arc.WriteClassRef(&AActor::StaticClass);
		arc.WritePackedCount(NullStateIndex);
		return;
	}
	const FActorClassInfo *owner = FindStateOwner(state);
	if (owner == nullptr)
		RaiseUnownedState(state);
	arc.WriteClassRef(owner->Class);
	// The index counts from the owner's first state, so the reference does not depend on where the
	// table lies in memory.
	arc.WritePackedCount(uint32_t(state - owner->OwnedStates));
}

FActorState *ReadState(FArchive &arc)
{
	FObjectClass *type = arc.ReadClassRef();
	// Both parts are read before either is tested, which leaves the archive past the whole
	// reference even when the result is null.
	const uint32_t index = arc.ReadPackedCount();
	if (type == &AActor::StaticClass && index == NullStateIndex)
		return nullptr;
	if (type == nullptr || type->ActorInfo == nullptr)
		return nullptr;
	const FActorClassInfo *info = type->ActorInfo;
	// The index comes from the savegame: a damaged or foreign one must not
	// make a pointer outside the class's states.
	if (info->OwnedStates == nullptr || index >= uint32_t(info->NumOwnedStates))
		I_RaiseError("Class %s has no state %u", type->TypeName.GetText(), index);
	return info->OwnedStates + index;
}
}  // namespace

// ---------------------------------------------------------------------------
// Label trees

FActorStateLabels *FActorStateLabels::Allocate(int32_t count)
{
	// Header and entries share one zeroed block, so a single free releases a level and unfilled
	// entries have null State and Children.
	const size_t bytes = sizeof(FActorStateLabels) + size_t(count) * sizeof(FActorStateLabel);
	auto *level = static_cast<FActorStateLabels *>(M_CallocChecked(1, bytes));
	level->NumLabels = count;
	level->Labels = reinterpret_cast<FActorStateLabel *>(level + 1);
	return level;
}

FActorStateLabel *FActorStateLabels::Find(int32_t name) const
{
	int32_t low = 0;
	// An empty level starts with high at -1, so the loop is skipped and the result is null.
	int32_t high = NumLabels - 1;
	while (low <= high)
	{
		const int32_t middle = (low + high) / 2;
		const int32_t found = Labels[middle].Name;
		if (found == name)
			return &Labels[middle];
		if (found < name)
			low = middle + 1;
		else
			high = middle - 1;
	}
	return nullptr;
}

void DestroyStateLabels(FActorStateLabels *labels)
{
	if (labels == nullptr)
		return;
	// Children go first, because the entries that point to them lie in the block freed below.
	for (int32_t i = 0; i < labels->NumLabels; ++i)
		DestroyStateLabels(labels->Labels[i].Children);
	free(labels);
}

void SplitStateLabelPath(const char *text, TArray<int32_t> &names)
{
	names.Clear();
	if (text == nullptr || *text == '\0')
	{
		names.Push(NAME_None);
		return;
	}
	for (const char *part = text;; )
	{
		const char *dot = strchr(part, '.');
		const size_t length = dot != nullptr ? size_t(dot - part) : strlen(part);
		const int32_t name = NameTable.LookupLen(part, length);
		// Only the first part is translated, as names is empty just then. "Burn" gives Death, Fire
		// and "Ice.Foo" gives Death, Ice, Foo, while "Pain.Ice" stays Pain, Ice.
		if (names.Size() != 0)
			names.Push(name);
		else if (name == NAME_XDeath)
			names.Push(NAME_Death), names.Push(NAME_Extreme);
		else if (name == NAME_Burn)
			names.Push(NAME_Death), names.Push(NAME_Fire);
		else if (name == NAME_Ice || name == NAME_Disintegrate)
			names.Push(NAME_Death), names.Push(name);
		else
			names.Push(name);
		if (dot == nullptr)
			return;
		part = dot + 1;
	}
}

FActorState *FActorClassInfo::FindStateByPath(int32_t count, const int32_t *names, bool exact) const
{
	if (StateLabels == nullptr || count < 1)
		return nullptr;
	const FActorStateLabels *level = StateLabels;
	const FActorStateLabel *deepest = nullptr;
	for (int32_t i = 0; i < count; ++i)
	{
		// For Death.Fire in a class whose Death has no Fire, an exact search gives null and an
		// inexact one gives Death's state. If Death is missing too, both give null. A label that
		// is found may itself hold a null state.
		const FActorStateLabel *label = level != nullptr ? level->Find(names[i]) : nullptr;
		if (label == nullptr)
			return exact || deepest == nullptr ? nullptr : deepest->State;
		deepest = label;
		level = label->Children;
	}
	return deepest->State;
}

FActorState *FActorClassInfo::FindState(int32_t name) const
{
	return FindStateByPath(1, &name, true);
}

void FActorClassInfo::ChangeLabelState(int32_t name, FActorState *state)
{
	if (StateLabels == nullptr)
		return;
	if (FActorStateLabel *label = StateLabels->Find(name))
		label->State = state;
}

FActorClassInfo *FActorClassInfo::GetReplacement()
{
	return FollowLinks(this, &FActorClassInfo::Replacement);
}

FActorClassInfo *FActorClassInfo::GetReplacee()
{
	return FollowLinks(this, &FActorClassInfo::Replacee);
}

bool FActorClassInfo::OwnsState(const FActorState *state) const
{
	// Plain < between pointers into different arrays is unspecified; the
	// library's ordering is total.
	if (OwnedStates == nullptr || state == nullptr)
		return false;
	const std::less<const FActorState *> before;
	// The range is half open: with three owned states, indices 0 to 2 pass and the address just
	// past the last is refused.
	return !before(state, OwnedStates) && before(state, OwnedStates + NumOwnedStates);
}

void FActorClassInfo::ReleaseOwnedData()
{
	// The states must come from the malloc family and the two maps from new, so this must not run
	// on a record whose table is static. Resetting each pointer makes a second call harmless.
	free(OwnedStates);
	OwnedStates = nullptr;
	NumOwnedStates = 0;
	DestroyStateLabels(StateLabels);
	StateLabels = nullptr;
	delete DamageFactors;
	DamageFactors = nullptr;
	delete PainChances;
	PainChances = nullptr;
}

// ---------------------------------------------------------------------------
// The actor's own queries

FActorState *AActor::FindState(int32_t label) const
{
	const FActorClassInfo *info = const_cast<AActor *>(this)->FetchClass()->ActorInfo;
	return info != nullptr ? info->FindState(label) : nullptr;
}

FActorState *AActor::FindSubState(int32_t label, int32_t subLabel, bool exact) const
{
	const int32_t path[2] = {label, subLabel};
	const FActorClassInfo *info = const_cast<AActor *>(this)->FetchClass()->ActorInfo;
	return info != nullptr ? info->FindStateByPath(2, path, exact) : nullptr;
}

bool AActor::HasDeathSubLabels() const
{
	const FActorClassInfo *info = const_cast<AActor *>(this)->FetchClass()->ActorInfo;
	if (info == nullptr || info->StateLabels == nullptr)
		return false;
	const FActorStateLabel *death = info->StateLabels->Find(NAME_Death);
	if (death == nullptr || death->Children == nullptr)
		return false;
	// A sub-label with a null state does not count, so the presence of a child level alone is not
	// enough.
	for (int32_t i = 0; i < death->Children->NumLabels; ++i)
		if (death->Children->Labels[i].State != nullptr)
			return true;
	return false;
}

// ---------------------------------------------------------------------------
// Native records, sprites and owners

FNativeActorClassInfo::FNativeActorClassInfo(FActorClassInfo *info) : Info(info)
{
	// Linked at once as well as at start-up: a program that spawns before
	// start-up's InitActorInfo (a test) still finds its native classes to be
	// actor classes.
	if (info != nullptr && info->Class != nullptr)
		info->Class->ActorInfo = info;
	*LastNativeLink = this;
	LastNativeLink = &Next;
}

FNativeActorClassInfo::~FNativeActorClassInfo()
{
	FNativeActorClassInfo **link = &FirstNativeInfo;
	while (*link != nullptr && *link != this)
		link = &(*link)->Next;
	if (*link == nullptr)
		return;
	*link = Next;
	// When the last entry leaves, the append position moves back to the link that led to it.
	// Otherwise the next registration would write into the destroyed entry.
	if (LastNativeLink == &Next)
		LastNativeLink = link;
}

TArray<FActorClassInfo *> NativeActorClassInfos()
{
	TArray<FActorClassInfo *> infos;
	for (const FNativeActorClassInfo *entry = FirstNativeInfo; entry != nullptr; entry = entry->Next)
		if (entry->Info != nullptr)
			infos.Push(entry->Info);
	return infos;
}

// Converts in place, so it must run once per table: a second pass would take the sprite numbers
// for packed names. Neighbouring states with the same code share one lookup.
void RegisterStateSprites(FActorState *states, int32_t count)
{
	uint32_t previousCode = 0;
	int previousIndex = -1;
	for (int32_t i = 0; i < count; ++i)
	{
		const uint32_t code = states[i].Sprite;
		// The index test forces a lookup for the first state, whose code could equal the initial
		// previousCode of 0.
		if (previousIndex < 0 || code != previousCode)
		{
			// Low byte first, the order in which PackSpriteName stores the characters.
			const char name[5] = {char(code), char(code >> 8), char(code >> 16), char(code >> 24), '\0'};
			previousIndex = FindOrAddSpriteName(name);
			// A name with a NUL inside is no sprite: such a state draws nothing.
			if (previousIndex < 0)
				previousIndex = 0;
			previousCode = code;
		}
		states[i].Sprite = uint32_t(previousIndex);
	}
}

FActorClassInfo *FindStateOwner(const FActorState *state)
{
	// A null state fails every OwnsState test, so it ends up with no owner.
	if (AActorClassInfo.OwnsState(state))
		return &AActorClassInfo;
	for (const FNativeActorClassInfo *entry = FirstNativeInfo; entry != nullptr; entry = entry->Next)
		if (entry->Info != nullptr && entry->Info->OwnsState(state))
			return entry->Info;
	for (FObjectClass *type : FObjectClass::RuntimeActorClasses())
		if (type->ActorInfo != nullptr && type->ActorInfo->OwnsState(state))
			return type->ActorInfo;
	return nullptr;
}

FActorClassInfo *FindStateOwnerInAncestors(const FActorState *state, const FActorClassInfo *info)
{
	for (const FObjectClass *type = info != nullptr ? info->Class : nullptr; type != nullptr;
	     type = type->ParentClass)
	{
		// The starting record is used as given, even if its class's ActorInfo does not point to
		// it; ancestors are reached through their classes.
		FActorClassInfo *record = type == info->Class ? const_cast<FActorClassInfo *>(info) : type->ActorInfo;
		if (record != nullptr && record->OwnsState(state))
			return record;
	}
	return nullptr;
}

// Storing leaves state alone and raises an error if no class owns it; loading overwrites it,
// possibly with null.
void SerializeState(FArchive &arc, FActorState *&state)
{
	if (arc.IsStoring())
		WriteState(arc, state);
	else
		state = ReadState(arc);
}
