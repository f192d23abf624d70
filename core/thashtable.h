// THashTable: a small map from integer keys to values, for tables that are
// looked up far more often than they change (names to strings, numbers to
// records).
//
// All nodes live in one power-of-two array. A key's main node is key AND
// (size - 1); keys that collide are chained through other free nodes of the
// same array, so there is no allocation per entry. A free node has the next
// link 1; null ends a chain. Free nodes are handed out by a position that only
// moves down from the end of the array; when it reaches the start the array
// doubles and every entry is inserted again in node order. A key that sits in
// another key's main node is moved out of the way, so every chain starts at
// its own main node.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

#include "core/m_alloc.h"

template <typename KT, typename VT>
class THashTable
{
	static_assert(std::is_integral_v<KT> || std::is_enum_v<KT>, "THashTable keys are integers");

public:
	struct Node
	{
		Node *Next;
		KT Key;
		VT Value;
	};

	explicit THashTable(unsigned int size = 1) { SetNodeVector(RoundUpToPowerOfTwo(size)); }

	THashTable(const THashTable &other)
	{
		SetNodeVector(other.Size);
		CopyEntries(other);
	}

	THashTable &operator=(const THashTable &other)
	{
		if (this == &other)
			return *this;
		Clear();
		CopyEntries(other);
		return *this;
	}

	~THashTable()
	{
		DestroyValues();
		free(Nodes);
	}

	// The value of the key, or null.
	VT *CheckKey(KT key)
	{
		Node *node = FindNode(key);
		return node != nullptr ? &node->Value : nullptr;
	}
	const VT *CheckKey(KT key) const { return const_cast<THashTable *>(this)->CheckKey(key); }

	// The value of the key, inserting a default one when the key is absent.
	VT &operator[](KT key)
	{
		Node *node = FindNode(key);
		if (node == nullptr)
			node = InsertKey(key);
		return node->Value;
	}

	// Inserts a key that is not in the table yet; the new node's value is
	// default-constructed for the caller to set.
	Node *InsertKey(KT key)
	{
		for (;;)
		{
			Node *node = TryInsert(key);
			if (node != nullptr)
				return node;
			Rehash();
		}
	}

	// Removes every entry and keeps the array.
	void Clear()
	{
		DestroyValues();
		for (unsigned int i = 0; i < Size; ++i)
			Nodes[i].Next = FreeMark();
		LastFree = Nodes + Size;
	}

	unsigned int CountUsed() const
	{
		unsigned int count = 0;
		for (unsigned int i = 0; i < Size; ++i)
			count += IsFree(&Nodes[i]) ? 0 : 1;
		return count;
	}

	unsigned int NodeCount() const { return Size; }

	// Visits the used nodes in node order.
	template <typename FFunction>
	void ForEach(FFunction function) const
	{
		for (unsigned int i = 0; i < Size; ++i)
			if (!IsFree(&Nodes[i]))
				function(Nodes[i].Key, Nodes[i].Value);
	}

private:
	Node *Nodes = nullptr;
	Node *LastFree = nullptr;  // every node at or above it is in use
	unsigned int Size = 0;

	static Node *FreeMark() { return reinterpret_cast<Node *>(uintptr_t(1)); }
	static bool IsFree(const Node *node) { return node->Next == FreeMark(); }

	static unsigned int RoundUpToPowerOfTwo(unsigned int size)
	{
		unsigned int result = 1;
		while (result < size && result < 0x80000000u)
			result <<= 1;
		return result;
	}

	Node *MainNode(KT key) const { return Nodes + (size_t(key) & (Size - 1)); }

	Node *FindNode(KT key) const
	{
		Node *node = MainNode(key);
		if (IsFree(node))
			return nullptr;
		for (; node != nullptr; node = node->Next)
			if (node->Key == key)
				return node;
		return nullptr;
	}

	Node *GetFreePosition()
	{
		while (LastFree > Nodes)
		{
			--LastFree;
			if (IsFree(LastFree))
				return LastFree;
		}
		return nullptr;
	}

	// The new node, or null when the array is full.
	Node *TryInsert(KT key)
	{
		Node *main = MainNode(key);
		if (IsFree(main))
			return Occupy(main, key, nullptr);
		Node *free = GetFreePosition();
		if (free == nullptr)
			return nullptr;
		Node *othersMain = MainNode(main->Key);
		if (othersMain == main)
		{
			// The occupant belongs here: the new key joins its chain.
			Occupy(free, key, main->Next);
			main->Next = free;
			return free;
		}
		// The occupant was chained in from elsewhere: move it out.
		Node *previous = othersMain;
		while (previous->Next != main)
			previous = previous->Next;
		previous->Next = free;
		free->Key = main->Key;
		free->Next = main->Next;
		::new (static_cast<void *>(&free->Value)) VT(std::move(main->Value));
		main->Value.~VT();
		return Occupy(main, key, nullptr);
	}

	static Node *Occupy(Node *node, KT key, Node *next)
	{
		node->Key = key;
		node->Next = next;
		::new (static_cast<void *>(&node->Value)) VT();
		return node;
	}

	void SetNodeVector(unsigned int size)
	{
		size_t bytes;
		if (__builtin_mul_overflow(size_t(size), sizeof(Node), &bytes))
			bytes = SIZE_MAX;
		Nodes = static_cast<Node *>(M_AllocChecked(bytes));
		Size = size;
		for (unsigned int i = 0; i < Size; ++i)
			Nodes[i].Next = FreeMark();
		LastFree = Nodes + Size;
	}

	void Rehash()
	{
		Node *oldNodes = Nodes;
		const unsigned int oldSize = Size;
		SetNodeVector(oldSize * 2);
		for (unsigned int i = 0; i < oldSize; ++i)
		{
			Node &old = oldNodes[i];
			if (IsFree(&old))
				continue;
			// The doubled array always has room for every old entry.
			Node *node = TryInsert(old.Key);
			node->Value = std::move(old.Value);
			old.Value.~VT();
		}
		free(oldNodes);
	}

	void CopyEntries(const THashTable &other)
	{
		for (unsigned int i = 0; i < other.Size; ++i)
			if (!IsFree(&other.Nodes[i]))
				InsertKey(other.Nodes[i].Key)->Value = other.Nodes[i].Value;
	}

	void DestroyValues()
	{
		for (unsigned int i = 0; i < Size; ++i)
			if (!IsFree(&Nodes[i]))
				Nodes[i].Value.~VT();
	}
};
