// The name-keyed hash map. Free nodes are found by walking a cursor down the
// array, so insertion allocates only when the array is full, and then
// doubles it.
#include "sound/namemap.h"

FNameMap::FNameMap()
{
	Allocate(1);
}

FNameMap::~FNameMap()
{
	delete[] Nodes;
	Nodes = LastFree = nullptr;
	NodeCount = UsedCount = 0;
}

void FNameMap::Allocate(uint32_t size)
{
	Nodes = new FNode[size]();
	NodeCount = size;
	UsedCount = 0;
	LastFree = Nodes + size;
}

FNameMap::FNode *FNameMap::Find(uint32_t key) const
{
	FNode *node = MainPosition(key);
	if (!node->InUse)
		return nullptr;
	for (; node != nullptr; node = node->Next)
		if (node->Key == key)
			return node;
	return nullptr;
}

FNameMap::FNode *FNameMap::FindFreeNode()
{
	while (LastFree > Nodes)
	{
		--LastFree;
		if (!LastFree->InUse)
			return LastFree;
	}
	return nullptr;
}

void FNameMap::Rehash()
{
	FNode *oldNodes = Nodes;
	const uint32_t oldCount = NodeCount;
	Allocate(oldCount == 0 ? 1 : oldCount * 2);
	for (uint32_t i = 0; i < oldCount; ++i)
		if (oldNodes[i].InUse)
			Insert(oldNodes[i].Key)->Value = oldNodes[i].Value;
	delete[] oldNodes;
}

FNameMap::FNode *FNameMap::Insert(uint32_t key)
{
	FNode *main = MainPosition(key);
	if (!main->InUse)
	{
		*main = FNode{nullptr, key, 0, true};
		++UsedCount;
		return main;
	}
	FNode *free = FindFreeNode();
	if (free == nullptr)
	{
		Rehash();
		return Insert(key);
	}
	FNode *result;
	FNode *other = MainPosition(main->Key);
	if (other == main)
	{
		// The occupant belongs here: the new key joins its chain.
		free->Next = main->Next;
		main->Next = free;
		result = free;
	}
	else
	{
		// The occupant is a guest of another chain: move it out.
		while (other->Next != main)
			other = other->Next;
		other->Next = free;
		*free = *main;
		main->Next = nullptr;
		result = main;
	}
	result->InUse = true;
	result->Key = key;
	result->Value = 0;
	++UsedCount;
	return result;
}

void FNameMap::InsertAllOf(const FNameMap &other)
{
	for (uint32_t i = 0; i < other.NodeCount; ++i)
	{
		if (other.Nodes[i].InUse)
			Insert(other.Nodes[i].Key)->Value = other.Nodes[i].Value;
	}
}
