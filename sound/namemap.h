// A map from 32-bit keys (in practice name indices) to 32-bit values: an open
// hash table in one node array whose collision chains live inside the array.
// A node that sits in another key's main position is moved away when that
// key arrives, so every chain starts at its own main position and a lookup
// touches only that one chain.
#pragma once

#include <cstdint>

class FNameMap
{
public:
	struct FNode
	{
		FNode *Next;  // next node of the chain, null at its end
		uint32_t Key;
		uint32_t Value;
		bool InUse;   // free nodes have it clear
	};

	FNameMap();
	~FNameMap();
	FNameMap(const FNameMap &) = delete;
	FNameMap &operator=(const FNameMap &) = delete;

	// The node of a key, or null when the key is absent.
	FNode *Find(uint32_t key) const;
	// Adds a node for the key and returns it with its value for the caller to
	// set. It does not look for an existing node: find first.
	FNode *Insert(uint32_t key);

	// Adds every entry of other (the keys must not be here yet).
	void InsertAllOf(const FNameMap &other);

	uint32_t Size() const { return NodeCount; }
	uint32_t Count() const { return UsedCount; }

private:
	FNode *MainPosition(uint32_t key) const { return &Nodes[key & (NodeCount - 1)]; }
	FNode *FindFreeNode();
	void Rehash();
	void Allocate(uint32_t size);

	FNode *Nodes = nullptr;
	FNode *LastFree = nullptr;  // free nodes are searched for below this one
	uint32_t NodeCount = 0;     // a power of two
	uint32_t UsedCount = 0;
};
