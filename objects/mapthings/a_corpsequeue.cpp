// The corpse queue. The first entry's count says how many entries there are;
// one read back from a savegame could say anything, so after a load the
// queue counts its entries once before it relies on the count, and every
// loop over it stops at an empty queue whatever a count says.
#include "objects/mapthings/a_corpsequeue.h"

#include "core/farchive.h"
#include "objects/a_commonactions.h"
#include "play/actors/actor.h"

// Queuing a corpse constructs an entry, which joins the end of the thinker list, raises the count
// held in the first entry and trims from the front. Entries leave through Destroy or
// RemoveWithCorpse, and both use LeaveQueue to keep that count right. Settle has to run on the
// first entry before its count is read or changed, because a loaded count is replaced there.
DEFINE_OBJECT_CLASS(DCorpsePointer, Corpse)

CUSTOM_CVAR(Int, sv_corpsequeuesize, 64, CVF_Saved | CVF_ServerInfo)
{
	if (self >= 1)
		P_TrimCorpseQueue(uint32_t(int32_t(self)));
}

namespace
{
DCorpsePointer *EntryAfter(const DCorpsePointer *entry)
{
	FThinkerWalker walker(&DCorpsePointer::StaticClass, STAT_CORPSEPOINTER);
	bool passed = false;
	while (DThinker *next = walker.Next())
	{
		if (passed)
			return static_cast<DCorpsePointer *>(next);
		// Updated after the test above, so the walk returns the entry behind the match and not the
		// match itself.
		passed = next == entry;
	}
	return nullptr;
}

bool IsQueued(const DThinker *entry)
{
	return entry->NextNode != nullptr;
}
}  // namespace

DCorpsePointer *P_FirstCorpseEntry()
{
	FThinkerWalker walker(&DCorpsePointer::StaticClass, STAT_CORPSEPOINTER);
	return static_cast<DCorpsePointer *>(walker.Next());
}

void P_TrimCorpseQueue(uint32_t limit)
{
	for (;;)
	{
		DCorpsePointer *first = P_FirstCorpseEntry();
		if (first == nullptr)
			return;
		first->Settle(nullptr);
		if (first->Count <= limit)
			return;
		first->RemoveWithCorpse();
	}
}

DCorpsePointer::DCorpsePointer() : DThinker(STAT_CORPSEPOINTER) {}

DCorpsePointer::DCorpsePointer(AActor *corpse) : DThinker(STAT_CORPSEPOINTER), Corpse(corpse)
{
	DCorpsePointer *first = P_FirstCorpseEntry();
	// The base constructor has already linked this entry, so finding itself first means the queue
	// was empty.
	if (first == this || first == nullptr)
	{
		Count = 1;
		return;
	}
	// This entry is already in the list, so it is left out here and added below: three loaded
	// entries settle to 3, then become 4.
	first->Settle(this);
	++first->Count;
	const int32_t limit = sv_corpsequeuesize;
	if (limit >= 1)
		P_TrimCorpseQueue(uint32_t(limit));
}

void DCorpsePointer::Settle(const DCorpsePointer *uncounted)
{
	if (!CountFromArchive)
		return;
	FThinkerWalker walker(&DCorpsePointer::StaticClass, STAT_CORPSEPOINTER);
	uint32_t entries = 0;
	while (DThinker *entry = walker.Next())
	{
		entries += entry != uncounted ? 1 : 0;
		auto *loaded = static_cast<DCorpsePointer *>(entry);
		loaded->Count = 0;
		loaded->CountFromArchive = false;
	}
	Count = entries;
}

void DCorpsePointer::Destroy()
{
	if ((ObjectFlags & OF_PendingDestroy) == 0 && IsQueued(this))
		LeaveQueue();
	Super::Destroy();
}

void DCorpsePointer::LeaveQueue()
{
	DCorpsePointer *first = P_FirstCorpseEntry();
	first->Settle(nullptr);
	if (first != this)
	{
		if (first->Count > 0)
			--first->Count;
		return;
	}
	// The count moves on with the front: if 5 entries were queued, the next one starts with 4.
	if (DCorpsePointer *next = EntryAfter(this))
		next->Count = Count > 0 ? Count - 1 : 0;
}

void DCorpsePointer::RemoveWithCorpse()
{
	AActor *corpse = Corpse;
	Corpse = nullptr;
	if (IsQueued(this) && (ObjectFlags & OF_PendingDestroy) == 0)
		LeaveQueue();
	if (corpse != nullptr && (corpse->ObjectFlags & OF_PendingDestroy) == 0)
		corpse->Destroy();
	// Calling this class's own Destroy here could run LeaveQueue again and lower the count twice.
	Super::Destroy();
}

void DCorpsePointer::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	arc.ArchiveObjectRef(Corpse);
	arc.SerializeInt32(Count);
	if (arc.IsLoading())
		CountFromArchive = true;
}

void A_QueueCorpse(AActor *actor)
{
	if (sv_corpsequeuesize <= 0)
		return;
	new DCorpsePointer(actor);
}

void A_DeQueueCorpse(AActor *actor)
{
	FThinkerWalker walker(&DCorpsePointer::StaticClass, STAT_CORPSEPOINTER);
	while (DThinker *next = walker.Next())
	{
		auto *entry = static_cast<DCorpsePointer *>(next);
		if (entry->Corpse != actor)
			continue;
		// With the link cleared first, RemoveWithCorpse drops just the entry and leaves the actor
		// in the level.
		entry->Corpse = nullptr;
		entry->RemoveWithCorpse();
		return;
	}
}
