// DObject, the base of every engine object that other objects may point at,
// and its deferred destruction.
//
// Every live object holds one slot of a global object array. Destroy() only
// queues an object; once per tic DestroyPendingObjects() clears every pointer
// to the queued objects that the object model knows how to find (the declared
// pointer fields of all objects, and the places registered as pointer holders:
// the body queue, the player records and the sectors) and only then deletes them, so nothing is left pointing at freed
// memory. After StaticShutdown() destruction is immediate and untracked.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/objectclass.h"

class FArchive;

enum EObjectFlags : uint32_t
{
	OF_PendingDestroy = 0x1,   // out of the object array, queued for the clean-up
	OF_CleanupDelete = 0x2,    // being deleted by the clean-up
	OF_FreshThinker = 0x4,     // a thinker that has not ticked yet
	OF_Serialized = 0x10000000,
};

// The objects whose references are looked for. Null entries match nothing.
// The list is borrowed, not copied.
class FReferenceTargets
{
public:
	FReferenceTargets(DObject *const *objects, unsigned int count) : Objects(objects), Count(count)
	{
		for (unsigned int i = 0; i < count; ++i)
		{
			const uintptr_t address = reinterpret_cast<uintptr_t>(objects[i]);
			if (address == 0)
				continue;
			Lowest = address < Lowest ? address : Lowest;
			Highest = address > Highest ? address : Highest;
		}
	}

	// The range test settles most fields without walking the list.
	bool Matches(const void *value) const
	{
		const uintptr_t address = reinterpret_cast<uintptr_t>(value);
		if (address == 0 || address < Lowest || address > Highest)
			return false;
		for (unsigned int i = 0; i < Count; ++i)
		{
			if (Objects[i] == value)
				return true;
		}
		return false;
	}

	unsigned int Size() const { return Count; }
	DObject *operator[](unsigned int index) const { return Objects[index]; }

private:
	DObject *const *Objects;
	unsigned int Count;
	uintptr_t Lowest = UINTPTR_MAX;
	uintptr_t Highest = 0;
};

// Which player records a redirection reaches.
enum class EReferenceScope
{
	InGame,
	All,
};

class DObject;

// A walker over one place outside the objects that keeps object pointers: it
// points every reference to a target at replacement (null to clear), within
// the scope for player records.
using FPointerHolderWalker = void (*)(const FReferenceTargets &targets, DObject *replacement,
                                      EReferenceScope scope);

// The replacement is an object of the field's class or null; DObject sits at
// the start of every class, so its address is the field's value.
template <typename T>
void RedirectReference(T *&field, const FReferenceTargets &targets, DObject *replacement)
{
	if (!targets.Matches(field))
		return;
	field = static_cast<T *>(static_cast<void *>(replacement));
}

class DObject
{
public:
	DObject();
	explicit DObject(FObjectClass *type);
	// Allowed on live and on pending objects: either way every known pointer
	// to the object is cleared.
	virtual ~DObject();

	DObject(const DObject &) = delete;
	DObject &operator=(const DObject &) = delete;

	// The descriptor of the object's C++ class.
	virtual FObjectClass *GetClass() const;
	// Every class with state extends it and calls its parent's first.
	virtual void Serialize(FArchive &arc);
	// Queues the object for the end-of-tic clean-up. Subclasses extend it
	// and call it last.
	virtual void Destroy();

	// The class field, filled from GetClass() when still null. Read this, not
	// GetClass(): a class derived at run time shares its parent's C++ type,
	// whose GetClass() names the parent.
	FObjectClass *FetchClass();

	// Objects live in the checked allocator's blocks, the same blocks that
	// FObjectClass::CreateObject makes, so any object may be deleted.
	static void *operator new(size_t size);
	static void operator delete(void *block);

	// The end-of-tic clean-up.
	static void DestroyPendingObjects();
	// Points every known reference to old at replacement (which may be null)
	// at once; only the records of players in the game are changed.
	static void SubstitutePointers(DObject *old, DObject *replacement);
	static void ResetDestroyStats();
	// Adds a place outside the objects to every clean-up and substitution.
	// Called by the place's owner during static initialisation.
	static void AddPointerHolder(FPointerHolderWalker walker);
	// From now on Destroy() deletes at once. An exit function.
	static void StaticShutdown();
	// The object array's count: the slots up to the last one in use.
	static unsigned int ObjectSlotCount();

	uint32_t ObjectFlags;
	FObjectClass *Class;  // null until first needed
	uint32_t Index;       // the object's slot; meaningless once pending

	static FObjectClass StaticClass;
	static void ConstructInPlace(void *memory);

private:
	void TakeSlot();
	void ReleaseSlot();
};
