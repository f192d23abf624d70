// Storage for module state that must outlive every static object.
//
// Static objects of the object model (the program's argument list, the bot
// controller) take their slots while static constructors run and give them back
// while static destructors run, in an order C++ leaves open across files. The
// arrays they touch therefore start constant-initialised, before any static
// constructor, and are never destroyed: their blocks stay reachable from the
// global until the process ends.
#pragma once

template <typename T>
union TNeverDestroyed
{
	constexpr TNeverDestroyed() : Value() {}
	// Deliberately leaves Value alone.
	~TNeverDestroyed() {}

	TNeverDestroyed(const TNeverDestroyed &) = delete;
	TNeverDestroyed &operator=(const TNeverDestroyed &) = delete;

	T Value;
};
