// Engine state a test changes, put back when the test ends.
//
// A test names what it touches once, in one object:
//
//     FScopedState state;
//     state.Hold(Game.GameState, GS_Level).Hold(Level).Keep(Net.TicRepeatFactor);
//
// Hold saves the object and resets it (to T{}, which for an owner of engine
// state is its one reset, or to the value given); Keep saves it and leaves it
// as it is. Everything is put back in reverse order when the helper goes out
// of scope, so a failing assertion cannot leave state behind for the next test.
// Owners are moved out and back, so a level or a network state costs no copy;
// plain values and arrays of them are copied byte for byte, and arrays of
// owners (the player records) element by element.
#pragma once

#include <cstring>
#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

class FScopedState
{
public:
	FScopedState() = default;
	// Holds (saves and resets) each object.
	template <typename... T>
	explicit FScopedState(T &...objects)
	{
		(Hold(objects), ...);
	}
	FScopedState(const FScopedState &) = delete;
	FScopedState &operator=(const FScopedState &) = delete;
	~FScopedState()
	{
		for (auto restore = Restorers.rbegin(); restore != Restorers.rend(); ++restore)
			(*restore)();
	}

	// Saves object; it keeps its value until the test changes it.
	template <typename T>
	FScopedState &Keep(T &object)
	{
		if constexpr (std::is_trivially_copyable_v<T>)
		{
			auto bytes = std::make_shared<std::vector<unsigned char>>(sizeof(T));
			memcpy(bytes->data(), &object, sizeof(T));
			Restorers.push_back([&object, bytes] { memcpy(&object, bytes->data(), sizeof(T)); });
		}
		else if constexpr (std::is_array_v<T>)
		{
			using E = std::remove_extent_t<T>;
			auto saved = std::make_shared<std::vector<E>>(std::begin(object), std::end(object));
			Restorers.push_back([&object, saved] { std::move(saved->begin(), saved->end(), std::begin(object)); });
		}
		else
		{
			auto saved = std::make_shared<T>(object);
			Restorers.push_back([&object, saved] { object = std::move(*saved); });
		}
		return *this;
	}

	// Saves object and resets it: zero bytes for plain values and arrays,
	// a default-constructed object for owners and for each element of an
	// array of owners.
	template <typename T>
	FScopedState &Hold(T &object)
	{
		if constexpr (std::is_trivially_copyable_v<T>)
		{
			Keep(object);
			memset(static_cast<void *>(&object), 0, sizeof(T));
		}
		else if constexpr (std::is_array_v<T>)
		{
			Keep(object);
			for (auto &element : object)
				element = std::remove_extent_t<T>{};
		}
		else
		{
			auto saved = std::make_shared<T>(std::move(object));
			object = T{};
			Restorers.push_back([&object, saved] { object = std::move(*saved); });
		}
		return *this;
	}

	// Saves object and sets it to value.
	template <typename T, typename V>
	FScopedState &Hold(T &object, V &&value)
	{
		Keep(object);
		object = std::forward<V>(value);
		return *this;
	}

	// Runs undo when the helper goes, in its place in the reverse order (for
	// state that is restored through a call rather than a value).
	FScopedState &OnExit(std::function<void()> undo)
	{
		Restorers.push_back(std::move(undo));
		return *this;
	}

private:
	std::vector<std::function<void()>> Restorers;
};
