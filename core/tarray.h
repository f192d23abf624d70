// The growable array behind the engine's lists and tables.
//
// Elements are moved with memcpy and realloc, so only trivially copyable types
// may be stored. Capacity grows to 16 first and then by half, but always at
// least to the size asked for. A size the 32-bit count cannot hold ends the
// program with the allocator's own message, as running out of memory does.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "core/m_alloc.h"
#include "core/m_error.h"

template <typename T>
class TArray
{
	static_assert(std::is_trivially_copyable_v<T>, "TArray moves its elements with memcpy");

public:
	TArray() = default;
	TArray(const TArray &other) { CopyFrom(other); }
	TArray(TArray &&other) noexcept { TakeFrom(other); }
	~TArray() { free(Items); }

	TArray &operator=(const TArray &other)
	{
		if (this != &other)
		{
			Count = 0;
			CopyFrom(other);
		}
		return *this;
	}

	TArray &operator=(TArray &&other) noexcept
	{
		if (this != &other)
		{
			free(Items);
			TakeFrom(other);
		}
		return *this;
	}

	unsigned int Size() const { return Count; }
	unsigned int Capacity() const { return Most; }

	T &operator[](unsigned int index) { return Items[index]; }
	const T &operator[](unsigned int index) const { return Items[index]; }

	T *Data() { return Items; }
	const T *Data() const { return Items; }
	T *begin() { return Items; }
	T *end() { return Items + Count; }
	const T *begin() const { return Items; }
	const T *end() const { return Items + Count; }

	// Appends a copy and returns its index.
	unsigned int Push(const T &item)
	{
		// The item may live in this array; copy it before a reallocation.
		const T copy = item;
		Grow(1);
		Items[Count] = copy;
		return Count++;
	}

	// Inserts a copy before index, moving the later elements up; an index
	// past the end appends.
	void Insert(unsigned int index, const T &item)
	{
		const T copy = item;
		Grow(1);
		if (index > Count)
			index = Count;
		memmove(static_cast<void *>(Items + index + 1), Items + index, size_t(Count - index) * sizeof(T));
		Items[index] = copy;
		Count++;
	}

	// Removes the element at index, moving the later elements down; an index
	// past the end removes nothing.
	void Delete(unsigned int index)
	{
		if (index >= Count)
			return;
		memmove(static_cast<void *>(Items + index), Items + index + 1, size_t(Count - index - 1) * sizeof(T));
		Count--;
	}

	// Removes the last element into item; false when the array is empty.
	bool Pop(T &item)
	{
		if (Count == 0)
			return false;
		item = Items[--Count];
		return true;
	}

	// Makes room for extra more elements without changing the size.
	void Grow(unsigned int extra)
	{
		const uint64_t needed = uint64_t(Count) + extra;
		if (needed <= Most)
			return;
		uint64_t capacity = Most == 0 ? 16 : uint64_t(Most) + Most / 2;
		if (capacity < needed)
			capacity = needed;
		if (capacity > UINT32_MAX)
			capacity = needed;
		Reallocate(capacity);
	}

	// New elements are zero-filled.
	void Resize(unsigned int count)
	{
		if (count > Count)
		{
			Grow(count - Count);
			memset(static_cast<void *>(Items + Count), 0, size_t(count - Count) * sizeof(T));
		}
		Count = count;
	}

	// Empties the array and keeps its capacity.
	void Clear() { Count = 0; }

	// Gives back the capacity beyond the size; an empty array frees its block.
	void ShrinkToFit()
	{
		if (Most == Count)
			return;
		if (Count == 0)
		{
			free(Items);
			Items = nullptr;
			Most = 0;
			return;
		}
		Reallocate(Count);
	}

private:
	T *Items = nullptr;
	unsigned int Count = 0;
	unsigned int Most = 0;

	void Reallocate(uint64_t capacity)
	{
		// A capacity past the 32-bit count, or a byte size past size_t, is
		// reported as the allocator reports a size nobody can have.
		size_t bytes;
		if (capacity > UINT32_MAX || __builtin_mul_overflow(size_t(capacity), sizeof(T), &bytes))
			I_DieWithError("Could not realloc %zu bytes", SIZE_MAX);
		Items = static_cast<T *>(M_ReallocChecked(Items, bytes));
		Most = static_cast<unsigned int>(capacity);
	}

	void CopyFrom(const TArray &other)
	{
		if (other.Count > Most)
			Reallocate(other.Count);
		if (other.Count != 0)
			memcpy(static_cast<void *>(Items), other.Items, size_t(other.Count) * sizeof(T));
		Count = other.Count;
	}

	void TakeFrom(TArray &other)
	{
		Items = other.Items;
		Count = other.Count;
		Most = other.Most;
		other.Items = nullptr;
		other.Count = other.Most = 0;
	}
};
