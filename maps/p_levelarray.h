// The array type of the level's geometry: a run of elements allocated once
// at load, value-initialised, never grown, freed with its owner.
//
// Elements point at each other across the level's arrays, so an element's
// address must not change while the level lives: the array has no way to
// grow, and moving it moves only the ownership, never the elements. Sizes are
// signed 32-bit because the indices that map lumps, savegames and net
// commands carry are, and every count is checked far below that when loaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

template <typename T>
class TLevelArray
{
public:
	TLevelArray() = default;
	// count value-initialised elements.
	explicit TLevelArray(size_t count)
	    : Items(count > 0 ? std::make_unique<T[]>(count) : nullptr), Count(count > 0 ? int32_t(count) : 0)
	{
	}
	TLevelArray(TLevelArray &&) noexcept = default;
	TLevelArray &operator=(TLevelArray &&) noexcept = default;
	TLevelArray(const TLevelArray &) = delete;
	TLevelArray &operator=(const TLevelArray &) = delete;

	int32_t Size() const { return Count; }
	bool Empty() const { return Count == 0; }

	T &operator[](size_t index) { return Items[index]; }
	const T &operator[](size_t index) const { return Items[index]; }

	// Null when empty.
	T *data() { return Items.get(); }
	const T *data() const { return Items.get(); }
	T *begin() { return Items.get(); }
	T *end() { return Items.get() + Count; }
	const T *begin() const { return Items.get(); }
	const T *end() const { return Items.get() + Count; }

private:
	std::unique_ptr<T[]> Items;
	int32_t Count = 0;
};
