// The completion list: the names Tab offers, kept sorted without regard to case
// and counted, because a command and an alias (or a variable) may share a name.
//
// Names are interned in the name table, whose lookups work from static
// initialisers on. The list itself is built on first use, so that it exists
// before the first static command registers and is destroyed only after the
// last of them.
#include "console/c_completion.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "core/name.h"
#include "core/tarray.h"

namespace
{
struct FCompletionEntry
{
	int UseCount;
	FNameRef Name;
};

// A sorted run, then the names added since it was last put in order; entries
// whose count fell to zero stay in place until then. Tens of thousands of
// variables come and go at once (a large ini, the exit), and inserting or
// removing each one in a sorted array would move the whole array each time.
struct FCompletionList
{
	TArray<FCompletionEntry> Entries;
	unsigned int SortedCount = 0;
	unsigned int Unused = 0;
};

FCompletionList &CompletionList()
{
	static FCompletionList list;
	return list;
}

bool NameBelow(const FCompletionEntry &a, const FCompletionEntry &b)
{
	return strcasecmp(a.Name.GetText(), b.Name.GetText()) < 0;
}

// Index of the first sorted entry not below text.
unsigned int LowerBound(const FCompletionList &list, const char *text)
{
	unsigned int low = 0;
	unsigned int high = list.SortedCount;
	while (low < high)
	{
		const unsigned int mid = low + (high - low) / 2;
		if (strcasecmp(list.Entries[mid].Name.GetText(), text) < 0)
			low = mid + 1;
		else
			high = mid;
	}
	return low;
}

// Sorts the added names into the run, adds the counts of equal names and
// drops the unused ones.
void PutInOrder(FCompletionList &list)
{
	const unsigned int size = list.Entries.Size();
	if (list.SortedCount == size && list.Unused == 0)
		return;
	FCompletionEntry *entries = list.Entries.Data();
	std::stable_sort(entries + list.SortedCount, entries + size, NameBelow);
	std::inplace_merge(entries, entries + list.SortedCount, entries + size, NameBelow);
	unsigned int kept = 0;
	for (unsigned int i = 0; i < size; ++i)
	{
		if (kept > 0 && entries[kept - 1].Name == entries[i].Name)
		{
			entries[kept - 1].UseCount += entries[i].UseCount;
			continue;
		}
		if (kept > 0 && entries[kept - 1].UseCount == 0)
			--kept;
		entries[kept++] = entries[i];
	}
	if (kept > 0 && entries[kept - 1].UseCount == 0)
		--kept;
	list.Entries.Resize(kept);
	list.SortedCount = kept;
	list.Unused = 0;
}
}  // namespace

void C_AddCompletionName(const char *name)
{
	if (name == nullptr || name[0] == '\0')
		return;
	CompletionList().Entries.Push(FCompletionEntry{1, FNameRef(name)});
}

void C_RemoveCompletionName(const char *name)
{
	if (name == nullptr || name[0] == '\0')
		return;
	FCompletionList &list = CompletionList();
	// A name the table does not know cannot be listed; asking without creating
	// also keeps late static destructors from adding to the table.
	const FNameRef interned(name, ENameLookup::NoCreate);
	if (interned == FNameRef() || list.Entries.Size() == 0)
		return;
	if (list.SortedCount != list.Entries.Size())
		PutInOrder(list);
	const unsigned int at = LowerBound(list, name);
	if (at >= list.SortedCount || !(list.Entries[at].Name == interned) || list.Entries[at].UseCount == 0)
		return;
	if (--list.Entries[at].UseCount == 0)
		++list.Unused;
}

void C_ClearCompletionNames()
{
	FCompletionList &list = CompletionList();
	list.Entries.Clear();
	list.SortedCount = 0;
	list.Unused = 0;
}

unsigned int C_CompletionCount()
{
	FCompletionList &list = CompletionList();
	PutInOrder(list);
	return list.Entries.Size();
}

const char *C_CompletionName(unsigned int index)
{
	FCompletionList &list = CompletionList();
	PutInOrder(list);
	return list.Entries[index].Name.GetText();
}

int C_CompletionUseCount(unsigned int index)
{
	FCompletionList &list = CompletionList();
	PutInOrder(list);
	return list.Entries[index].UseCount;
}
