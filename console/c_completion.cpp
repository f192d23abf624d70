// The completion list: the names Tab offers, kept sorted without regard to case
// and counted, because a command and an alias (or a variable) may share a name.
//
// Names are interned in the name table, whose lookups work from static
// initialisers on. The list itself is built on first use, so that it exists
// before the first static command registers and is destroyed only after the
// last of them.
#include "console/c_completion.h"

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

TArray<FCompletionEntry> &CompletionList()
{
	static TArray<FCompletionEntry> list;
	return list;
}

// Index of the first entry not below text.
unsigned int LowerBound(const TArray<FCompletionEntry> &list, const char *text)
{
	unsigned int low = 0;
	unsigned int high = list.Size();
	while (low < high)
	{
		const unsigned int mid = low + (high - low) / 2;
		if (strcasecmp(list[mid].Name.GetText(), text) < 0)
			low = mid + 1;
		else
			high = mid;
	}
	return low;
}
}  // namespace

void C_AddCompletionName(const char *name)
{
	if (name == nullptr || name[0] == '\0')
		return;
	TArray<FCompletionEntry> &list = CompletionList();
	const FNameRef interned(name);
	const unsigned int at = LowerBound(list, name);
	if (at < list.Size() && list[at].Name == interned)
	{
		list[at].UseCount++;
		return;
	}
	list.Resize(list.Size() + 1);
	memmove(list.Data() + at + 1, list.Data() + at, (list.Size() - 1 - at) * sizeof(FCompletionEntry));
	list[at] = FCompletionEntry{1, interned};
}

void C_RemoveCompletionName(const char *name)
{
	if (name == nullptr || name[0] == '\0')
		return;
	TArray<FCompletionEntry> &list = CompletionList();
	// A name the table does not know cannot be listed; asking without creating
	// also keeps late static destructors from adding to the table.
	const FNameRef interned(name, ENameLookup::NoCreate);
	if (interned == FNameRef() || list.Size() == 0)
		return;
	const unsigned int at = LowerBound(list, name);
	if (at >= list.Size() || !(list[at].Name == interned))
		return;
	if (--list[at].UseCount > 0)
		return;
	memmove(list.Data() + at, list.Data() + at + 1, (list.Size() - 1 - at) * sizeof(FCompletionEntry));
	list.Resize(list.Size() - 1);
}

void C_ClearCompletionNames()
{
	CompletionList().Clear();
}

unsigned int C_CompletionCount()
{
	return CompletionList().Size();
}

const char *C_CompletionName(unsigned int index)
{
	return CompletionList()[index].Name.GetText();
}

int C_CompletionUseCount(unsigned int index)
{
	return CompletionList()[index].UseCount;
}
