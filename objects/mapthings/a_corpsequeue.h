// The corpse queue: a level keeps at most sv_corpsequeuesize queued corpses,
// and queuing one more removes the oldest from the level. Each entry is a
// thinker of a list that never ticks, so the list's order is the queue's,
// oldest first; the first entry holds the number of entries.
#pragma once

#include <cstdint>

#include "console/c_cvars.h"
#include "core/dthinker.h"

class AActor;

// The stat list of the entries (below the ticking lists).
constexpr int STAT_CORPSEPOINTER = 3;

EXTERN_CVAR(Int, sv_corpsequeuesize)

class DCorpsePointer : public DThinker
{
	DECLARE_OBJECT_CLASS(DCorpsePointer, DThinker)
public:
	// For the archive, which links the entry itself.
	DCorpsePointer();
	// Appends an entry for the corpse; when that makes the queue longer than
	// sv_corpsequeuesize, the oldest entries go with their corpses.
	explicit DCorpsePointer(AActor *corpse);

	// Hands the queue's count on and leaves the queue. The corpse stays: only
	// the queue's own removals take it along, so the level's teardown, which
	// destroys every thinker itself, never has one destroyed under its walk.
	void Destroy() override;
	// The corpse, then the count. A count read back is not trusted: the next
	// use of the queue counts its entries instead.
	void Serialize(FArchive &arc) override;

	// Leaves the queue and removes the corpse from the level (unless it is
	// already on its way out).
	void RemoveWithCorpse();

	// Called on the first entry: after a load, its count becomes the number
	// of entries (leaving out one that is joining) before anything relies on
	// it.
	void Settle(const DCorpsePointer *uncounted);

	AActor *Corpse = nullptr;
	uint32_t Count = 0;  // the number of entries; meaningful in the first entry only

private:
	// The count bookkeeping of an entry that goes: the first entry's count
	// drops, or the next entry becomes the first.
	void LeaveQueue();

	bool CountFromArchive = false;  // not archived: set on every entry read back
};

// The oldest entry, or null for an empty queue.
DCorpsePointer *P_FirstCorpseEntry();
// Removes the oldest entries with their corpses until at most limit are left.
void P_TrimCorpseQueue(uint32_t limit);
