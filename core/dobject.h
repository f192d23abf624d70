// DObject, the base of every engine object that other objects may point at,
// and its deferred destruction.
//
// Every live object holds one slot of a global object array. Destroy() only
// queues an object; once per tic DestroyPendingObjects() clears every pointer
// to the queued objects that the object model knows how to find (the declared
// pointer fields of all objects, the body queue, the player records and the
// sectors) and only then deletes them, so nothing is left pointing at freed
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
