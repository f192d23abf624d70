// The thinker lists, the thinker run of each game tic, the walker, the
// destroyers used between levels and the "think" statistics page.
//
// The run goes through a cursor that always names the next node to visit.
// Whatever takes a thinker out of its list (destroying it, moving it to another
// stat, deleting it) first moves the cursor past it, so a thinker may destroy or
// move the thinker after it and the run still visits every other thinker of the
// list exactly once.
#include "core/dthinker.h"
#include "core/d_teardown.h"

#include <cstddef>
#include <initializer_list>
#include <utility>

#include "core/farchive.h"
#include "core/m_error.h"
#include "core/refstring.h"
#include "core/stats.h"

namespace
{
// What runs before the thinkers of a tic (the bots reset their per-tic
// counters), registered by the owners during static initialisation.
constexpr unsigned int MaxTicStartHooks = 8;
constinit DThinker::FTicStartHook TicStartHooks[MaxTicStartHooks] = {};
constinit unsigned int TicStartHookCount = 0;

constexpr int NumStats = MAX_STATNUM + 1;
constexpr int FreshListBase = NumStats;

struct FThinkerLists
{
	DThinker::FList List[2 * NumStats];
};

extern FThinkerLists ThinkerLists;

// Every list starts empty: its head links to its tail. Built at compile time,
// so the lists are ready before any static constructor runs.
template <size_t... Index>
constexpr FThinkerLists MakeEmptyLists(std::index_sequence<Index...>)
{
	return FThinkerLists{{DThinker::FList{Node{&ThinkerLists.List[Index].Tail, nullptr},
	                                      Node{nullptr, &ThinkerLists.List[Index].Head}}...}};
}

constinit FThinkerLists ThinkerLists = MakeEmptyLists(std::make_index_sequence<2 * NumStats>());

constinit Node *RunCursor = nullptr;

// The "think" page's time, which nothing measures.
constinit double ThinkTimeMs = 0;

DThinker::FList &MainList(unsigned int stat)
{
	return ThinkerLists.List[stat];
}

DThinker::FList &FreshList(unsigned int stat)
{
	return ThinkerLists.List[FreshListBase + stat];
}

unsigned int ClampStat(int statnum)
{
	const unsigned int stat = unsigned(statnum);
	return stat > unsigned(MAX_STATNUM) ? unsigned(MAX_STATNUM) : stat;
}

// Only a tail sentinel has no next node.
bool IsTail(const Node *node)
{
	return node->NextNode == nullptr;
}

DThinker *ThinkerOf(Node *node)
{
	return static_cast<DThinker *>(node);
}

// Destroying the head each time, rather than walking the list, stays correct
// when one destruction takes others with it.
void DestroyList(DThinker::FList &list)
{
	while (!IsTail(list.Head.NextNode))
		ThinkerOf(list.Head.NextNode)->Destroy();
}

void DestroyAllStatsBut(unsigned int kept)
{
	for (unsigned int stat = 0; stat < unsigned(NumStats); ++stat)
	{
		if (stat == kept)
			continue;
		DestroyList(MainList(stat));
		DestroyList(FreshList(stat));
	}
}

class FThinkPage : public FStat
{
public:
	FThinkPage() : FStat("think") {}

	FRefString PageText() override
	{
		FRefString text;
		text.Printf("Think time = %04.1f ms", ThinkTimeMs);
		return text;
	}
};

FThinkPage Stat_think;
}  // namespace

DEFINE_OBJECT_CLASS(DThinker)

bool DThinker::LoadingThinkers = false;

DThinker::DThinker(int statnum) : Node{nullptr, nullptr}
{
	if (LoadingThinkers)
		return;
	LinkAtTail(FreshList(ClampStat(statnum)));
	ObjectFlags |= OF_FreshThinker;
}

DThinker::~DThinker()
{
	Unlink();
}

void DThinker::Destroy()
{
	Unlink();
	DObject::Destroy();
}

void DThinker::Tick() {}

void DThinker::BeforeFirstTick() {}

void DThinker::Unlink()
{
	if (NextNode == nullptr)
		return;
	if (RunCursor == this)
		RunCursor = NextNode;
	NextNode->PrevNode = PrevNode;
	PrevNode->NextNode = NextNode;
	NextNode = nullptr;
	PrevNode = nullptr;
}

void DThinker::LinkAtTail(FList &list)
{
	Node *last = list.Tail.PrevNode;
	NextNode = &list.Tail;
	PrevNode = last;
	last->NextNode = this;
	list.Tail.PrevNode = this;
}

void DThinker::MoveToStatList(int statnum)
{
	Unlink();
	const unsigned int stat = ClampStat(statnum);
	const bool fresh = stat >= unsigned(STAT_FIRST_THINKING) && (ObjectFlags & OF_FreshThinker);
	LinkAtTail(fresh ? FreshList(stat) : MainList(stat));
}

DThinker *DThinker::FirstInStatList(int statnum)
{
	const unsigned int stat = ClampStat(statnum);
	for (FList *list : {&MainList(stat), &FreshList(stat)})
	{
		if (!IsTail(list->Head.NextNode))
			return ThinkerOf(list->Head.NextNode);
	}
	return nullptr;
}

int DThinker::TickOneList(FList *list, FList *destination)
{
	int count = 0;
	for (Node *node = list->Head.NextNode; !IsTail(node); node = RunCursor)
	{
		DThinker *thinker = ThinkerOf(node);
		RunCursor = node->NextNode;
		++count;
		if (thinker->ObjectFlags & OF_FreshThinker)
		{
			thinker->ObjectFlags &= ~OF_FreshThinker;
			if (destination != nullptr)
			{
				thinker->Unlink();
				thinker->LinkAtTail(*destination);
			}
			thinker->BeforeFirstTick();
		}
		else if (destination != nullptr)
		{
			RunCursor = nullptr;
			I_RaiseError("There is a thinker in the fresh list that has already ticked.\n");
		}
		if (!(thinker->ObjectFlags & OF_PendingDestroy))
			thinker->Tick();
	}
	RunCursor = nullptr;
	return count;
}

void DThinker::AddTicStartHook(FTicStartHook hook)
{
	if (TicStartHookCount == MaxTicStartHooks)
		I_DieWithError("Too many tic start hooks for the thinkers");
	TicStartHooks[TicStartHookCount++] = hook;
}

void DThinker::TickAllThinkers()
{
	ThinkTimeMs = 0;
	for (unsigned int i = 0; i < TicStartHookCount; ++i)
		TicStartHooks[i]();

	for (unsigned int stat = STAT_FIRST_THINKING; stat < unsigned(NumStats); ++stat)
		TickOneList(&MainList(stat), nullptr);

	// Thinkers made in a fresh pass behind its position run in that pass; the
	// others wait for the next one.
	int ran;
	do
	{
		ran = 0;
		for (unsigned int stat = STAT_FIRST_THINKING; stat < unsigned(NumStats); ++stat)
			ran += TickOneList(&FreshList(stat), &MainList(stat));
	} while (ran != 0);
}

namespace
{
constinit bool ClearingThinkers = false;

struct FClearingScope
{
	FClearingScope() { ClearingThinkers = true; }
	~FClearingScope() { ClearingThinkers = false; }
};
}  // namespace

bool D_TearingDown()
{
	return ClearingThinkers || D_ShutdownBegun();
}

void DThinker::ClearAllThinkers()
{
	FClearingScope clearing;
	DObject::ResetDestroyStats();
	DestroyAllStatsBut(STAT_TRAVELLING);
	DObject::DestroyPendingObjects();
}

void DThinker::ClearThinkersKeepTravellers()
{
	FClearingScope clearing;
	DObject::ResetDestroyStats();
	for (FList *list : {&MainList(STAT_HUB_TRAVELLERS), &FreshList(STAT_HUB_TRAVELLERS)})
	{
		while (!IsTail(list->Head.NextNode))
			ThinkerOf(list->Head.NextNode)->Unlink();
	}
	DestroyAllStatsBut(STAT_TRAVELLING);
	DObject::DestroyPendingObjects();
}

namespace
{
void WriteAllThinkers(FArchive &arc)
{
	uint32_t usedStats = 0;
	for (unsigned int stat = 0; stat < unsigned(NumStats); ++stat)
		usedStats += IsTail(MainList(stat).Head.NextNode) ? 0 : 1;
	arc.SerializeInt32(usedStats);
	for (unsigned int stat = 0; stat < unsigned(NumStats); ++stat)
	{
		DThinker::FList &list = MainList(stat);
		if (IsTail(list.Head.NextNode))
			continue;
		uint8_t statByte = uint8_t(stat);
		arc.SerializeByte(statByte);
		for (Node *node = list.Head.NextNode; !IsTail(node); node = node->NextNode)
		{
			DThinker *thinker = ThinkerOf(node);
			arc.ArchiveObjectRef(thinker);
		}
		DThinker *end = nullptr;
		arc.ArchiveObjectRef(end);
	}
}
}  // namespace

void DThinker::ArchiveAllThinkers(FArchive &arc, bool hubTravel)
{
	if (arc.IsStoring())
	{
		WriteAllThinkers(arc);
		return;
	}
	if (hubTravel)
		ClearThinkersKeepTravellers();
	else
		ClearAllThinkers();
	LoadingThinkers = true;
	try
	{
		uint32_t usedStats = 0;
		arc.SerializeInt32(usedStats);
		for (uint32_t i = 0; i < usedStats; ++i)
		{
			uint8_t stat = 0;
			arc.SerializeByte(stat);
			// Lists above 127 are the fresh lists, which no archive holds.
			if (stat > MAX_STATNUM)
				I_RaiseError("Thinker list %u in archive is out of range\n", unsigned(stat));
			for (;;)
			{
				DThinker *thinker = nullptr;
				arc.ArchiveObjectRef(thinker);
				if (thinker == nullptr)
					break;
				if (reinterpret_cast<uintptr_t>(thinker) == ~uintptr_t(0))
					I_RaiseError("Thinker list %u in archive holds a marker\n", unsigned(stat));
				// Appending a linked thinker would tie two lists together.
				if (thinker->NextNode != nullptr)
					I_RaiseError("Thinker listed twice in archive\n");
				thinker->LinkAtTail(MainList(stat));
			}
		}
	}
	catch (const CRecoverableError &)
	{
		LoadingThinkers = false;
		arc.DestroyObjectsRead();
		ClearAllThinkers();
		throw;
	}
	LoadingThinkers = false;
}

// ---- FThinkerWalker ----

FThinkerWalker::FThinkerWalker(const FObjectClass *type, int statnum)
	: Filter(type), Current(nullptr), Stat(uint8_t(STAT_FIRST_THINKING)), AllLists(true), InFreshList(false)
{
	if (unsigned(statnum) > unsigned(MAX_STATNUM))
		return;
	Stat = uint8_t(statnum);
	AllLists = false;
}

FThinkerWalker::FThinkerWalker(const FObjectClass *type, int statnum, DThinker *start)
	: FThinkerWalker(type, statnum)
{
	if (start == nullptr || start->NextNode == nullptr)
		return;
	Current = start->NextNode;
}

DThinker *FThinkerWalker::Next()
{
	if (Filter == nullptr)
		return nullptr;
	for (;;)
	{
		DThinker::FList &list = InFreshList ? FreshList(Stat) : MainList(Stat);
		if (Current == nullptr)
			Current = list.Head.NextNode;
		while (!IsTail(Current))
		{
			DThinker *thinker = ThinkerOf(Current);
			Current = Current->NextNode;
			if (thinker->FetchClass()->IsDescendantOf(Filter))
				return thinker;
		}
		Current = nullptr;
		if (!InFreshList)
		{
			InFreshList = true;
			continue;
		}
		InFreshList = false;
		if (!AllLists)
			return nullptr;
		Stat = Stat == MAX_STATNUM ? uint8_t(STAT_FIRST_THINKING) : uint8_t(Stat + 1);
		if (Stat == STAT_FIRST_THINKING)
			return nullptr;
	}
}

void FThinkerWalker::Restart()
{
	Current = nullptr;
	InFreshList = false;
}
