// Thinkers: objects that act once per game tic, kept in 128 stat lists.
//
// The stat number groups thinkers for iteration, saving and tick order; only
// stats 32 to 127 tick. Each stat also has a fresh list for its thinkers that
// have not ticked yet: a thinker made during a tic gets its first tic later in
// the same tic, after those that were already there.
#pragma once

#include <cstdint>

#include "core/dobject.h"

// A link of the thinker lists. A thinker in no list has a null next link.
struct Node
{
	Node *NextNode;
	Node *PrevNode;
};

constexpr int MAX_STATNUM = 127;
// Stats below this one never tick.
constexpr int STAT_FIRST_THINKING = 32;
// Stat 4 survives level changes: the bodies and inventory of travelling
// players wait there.
constexpr int STAT_TRAVELLING = 4;
// Stat 33 holds what a hub snapshot load keeps alive.
constexpr int STAT_HUB_TRAVELLERS = 33;

class DThinker : public DObject, public Node
{
	DECLARE_OBJECT_CLASS(DThinker, DObject)
public:
	// Unless thinkers are being loaded, links the thinker into the fresh list
	// of its stat; a stat above 127 (unsigned) becomes 127.
	explicit DThinker(int statnum = MAX_STATNUM);
	~DThinker() override;

	void Destroy() override;
	virtual void Tick();
	// Once, just before the first Tick().
	virtual void BeforeFirstTick();

	// Moves a linked thinker to the end of another stat's list: the fresh one
	// while it has never ticked and the stat ticks, else the main one.
	void MoveToStatList(int statnum);

	// The first thinker of the stat's main list, else of its fresh list.
	static DThinker *FirstInStatList(int statnum);
	// One game tic of every ticking thinker.
	static void TickAllThinkers();
	// Adds a function that TickAllThinkers runs before the first thinker.
	// Called by its owner during static initialisation.
	using FTicStartHook = void (*)();
	static void AddTicStartHook(FTicStartHook hook);
	// Destroys every thinker except those of stat 4, then runs the clean-up.
	static void ClearAllThinkers();
	// The same, but the thinkers of stat 33 are only unlinked, left alive
	// for the caller.
	static void ClearThinkersKeepTravellers();

	// Writes the main lists of every stat, or reads them back in place of
	// all thinkers (with hubTravel, the thinkers of stat 33 are kept alive,
	// unlinked, for the caller). A failed read leaves no thinker and no
	// object of the archive's behind.
	static void ArchiveAllThinkers(FArchive &arc, bool hubTravel);

	// A list and its two sentinels; exposed for TickOneList.
	struct FList
	{
		Node Head;
		Node Tail;
	};
	// Runs the thinkers of one list; with a destination, each fresh thinker
	// moves there first. Returns how many thinkers it went through.
	static int TickOneList(FList *list, FList *destination);

	// While set, constructed thinkers stay unlinked: the archive links them
	// itself.
	static bool LoadingThinkers;

private:
	friend class FThinkerWalker;

	void Unlink();
	void LinkAtTail(FList &list);
};

// Walks the thinkers of one class and its descendants in one stat (main list,
// then fresh list), or with a stat of 128 or more in every stat from 32 to
// 127. After returning null once it is back at its start.
class FThinkerWalker
{
public:
	FThinkerWalker(const FObjectClass *type, int statnum);
	// Begins after start when start is linked, as if in the main list.
	FThinkerWalker(const FObjectClass *type, int statnum, DThinker *start);

	DThinker *Next();
	// Back to the head of the main list of the current stat.
	void Restart();

private:
	const FObjectClass *Filter;
	Node *Current;  // the next node to look at; null for the list's head
	uint8_t Stat;
	bool AllLists;
	bool InFreshList;
};
