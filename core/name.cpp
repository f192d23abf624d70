// The name table: texts packed into 4 KB blocks, entries in one growable
// array, chains of entries in 1024 buckets by hash.
//
// Blocks never move, so the text pointers in the entries stay valid; the entry
// array may move, which is why chains link by index. Names are never removed.
#include "core/name.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <strings.h>

#include "core/m_alloc.h"
#include "core/namehash.h"

struct FNameTable::FNameBlock
{
	size_t Used;  // bytes in use, this header included
	FNameBlock *Prev;
};

namespace
{
const char *const PredefinedNames[] = {
#define QUORL_NAME_TEXT(name) #name,
	QUORL_PREDEFINED_NAMES(QUORL_NAME_TEXT)
#undef QUORL_NAME_TEXT
};
static_assert(sizeof(PredefinedNames) / sizeof(PredefinedNames[0]) == NUM_PREDEFINED_NAMES);

constexpr size_t BlockSize = 4096;
// A block is refilled only while its used bytes stay below this.
constexpr size_t BlockFill = BlockSize - 1;

// The entry array's first size leaves room for 256 names beyond the
// predefined ones; it then grows by 256 at a time.
constexpr int32_t FirstEntryCount = NUM_PREDEFINED_NAMES + 256;
constexpr int32_t EntryGrowth = 256;
}  // namespace

constinit FNameTable NameTable;

FNameTable::~FNameTable()
{
	while (Blocks != nullptr)
	{
		FNameBlock *prev = Blocks->Prev;
		free(Blocks);
		Blocks = prev;
	}
	free(Entries);
	// A static destructor that runs after this one may still look a name up;
	// with the pointers cleared it allocates afresh instead of writing into
	// freed blocks.
	Entries = nullptr;
	NumEntries = 0;
	MaxEntries = 0;
	std::fill(std::begin(Buckets), std::end(Buckets), -1);
	// The compiler drops stores into an object whose lifetime ends here;
	// these must reach memory for that later lookup.
	asm volatile("" : : "r"(this) : "memory");
}

void FNameTable::Init()
{
	Inited = true;
	std::fill(std::begin(Buckets), std::end(Buckets), -1);
	for (const char *text : PredefinedNames)
	{
		const uint32_t hash = MakeNameHash(text);
		Insert(text, strlen(text), hash, hash % HashSize);
	}
}

int32_t FNameTable::Lookup(const char *text, ENameLookup mode)
{
	if (text == nullptr)
	{
		if (!Inited)
			Init();
		return 0;
	}
	return LookupLen(text, strlen(text), mode);
}

int32_t FNameTable::LookupLen(const char *text, size_t length, ENameLookup mode)
{
	if (!Inited)
		Init();
	if (text == nullptr)
		return 0;

	const uint32_t hash = MakeNameHashLen(text, length);
	const int bucket = hash % HashSize;
	for (int32_t index = Buckets[bucket]; index >= 0; index = Entries[index].Next)
	{
		const FNameEntry &entry = Entries[index];
		// The stored text must end where the given one does, or "Spawn"
		// would be found for the text "Spaw".
		if (entry.Hash == hash && strncasecmp(entry.Text, text, length) == 0 &&
			strnlen(entry.Text, length + 1) == length)
		{
			return index;
		}
	}
	if (mode == ENameLookup::NoCreate)
		return 0;
	return Insert(text, length, hash, bucket);
}

const char *FNameTable::TextAt(int32_t index)
{
	if (!Inited)
		Init();
	return Entries[index].Text;
}

int32_t FNameTable::Insert(const char *text, size_t length, uint32_t hash, int bucket)
{
	if (Blocks == nullptr || Blocks->Used >= BlockFill || length + 1 > BlockFill - Blocks->Used)
	{
		// A name too long for a shared block gets one of its own.
		const size_t size = std::max(BlockSize, sizeof(FNameBlock) + length + 1);
		auto *block = static_cast<FNameBlock *>(M_AllocChecked(size));
		block->Used = sizeof(FNameBlock);
		block->Prev = Blocks;
		Blocks = block;
	}
	char *stored = reinterpret_cast<char *>(Blocks) + Blocks->Used;
	memcpy(stored, text, length);
	stored[length] = '\0';
	Blocks->Used += length + 1;

	if (NumEntries == MaxEntries)
	{
		MaxEntries = MaxEntries == 0 ? FirstEntryCount : MaxEntries + EntryGrowth;
		Entries = static_cast<FNameEntry *>(M_ReallocChecked(Entries, size_t(MaxEntries) * sizeof(FNameEntry)));
	}
	const int32_t index = NumEntries++;
	Entries[index] = FNameEntry{stored, hash, Buckets[bucket]};
	Buckets[bucket] = index;
	return index;
}
