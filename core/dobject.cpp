// The object array, deferred destruction and the clearing of references.
//
// References are found without any registration by the objects that hold
// them: each class lists the offsets of its object-pointer fields. The other
// places that keep object pointers (the body queue, the player records, the
// sectors) belong to modules above core, which register a walker over them.
// The bot controller is a static object with a slot of its own, so the object
// pass covers it.
//
// The clean-up works in rounds. Deleting an object runs its destructor, and a
// destructor may destroy further objects; those are queued for the next round,
// which clears the references to them before deleting them in turn. The
// clean-up ends when a round queues nothing more.
#include "core/dobject.h"
#include "core/d_teardown.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/m_alloc.h"
#include "core/m_error.h"
#include "core/neverdestroyed.h"
#include "core/refstring.h"
#include "core/stats.h"
#include "core/tarray.h"

namespace
{
// Plain data: static objects take slots before main and give them back after
// it, so nothing here may depend on construction or destruction order.
constinit TNeverDestroyed<TArray<DObject *>> ObjectArrayStorage;
constinit TNeverDestroyed<TArray<uint32_t>> FreeIndexStorage;
constinit TNeverDestroyed<TArray<DObject *>> PendingStorage;
// The objects of the clean-up round being processed.
constinit TNeverDestroyed<TArray<DObject *>> RoundStorage;

constinit TArray<DObject *> &ObjectArray = ObjectArrayStorage.Value;
constinit TArray<uint32_t> &FreeIndices = FreeIndexStorage.Value;
constinit TArray<DObject *> &PendingObjects = PendingStorage.Value;
constinit TArray<DObject *> &RoundObjects = RoundStorage.Value;

constinit bool ShutdownBegun = false;

// The places outside the objects that keep object pointers, registered by
// their owners during static initialisation. Plain data for the same reason
// as the arrays above.
constexpr unsigned int MaxPointerHolders = 16;
constinit FPointerHolderWalker PointerHolders[MaxPointerHolders] = {};
constinit unsigned int PointerHolderCount = 0;

// The "destroys" page: objects whose references were cleared, and the time
// that took, which nothing measures.
constinit int32_t FixedObjectCount = 0;
constinit double FixTimeMs = 0;

// Fields are read and written as raw pointer values and never dereferenced:
// they may point at objects that are already being deleted.
void RedirectObjectFields(DObject *object, const FReferenceTargets &targets, DObject *replacement)
{
	const uint32_t *offsets = object->FetchClass()->GetFullPointers();
	for (; *offsets != ObjectPointerListEnd; ++offsets)
	{
		char *field = reinterpret_cast<char *>(object) + *offsets;
		void *value;
		memcpy(&value, field, sizeof(value));
		if (targets.Matches(value))
			memcpy(field, &replacement, sizeof(replacement));
	}
}

void RedirectReferences(const FReferenceTargets &targets, DObject *replacement, EReferenceScope scope)
{
	for (unsigned int i = 0; i < ObjectArray.Size(); ++i)
	{
		if (ObjectArray[i] != nullptr)
			RedirectObjectFields(ObjectArray[i], targets, replacement);
	}

	for (unsigned int i = 0; i < PointerHolderCount; ++i)
		PointerHolders[i](targets, replacement, scope);
}

// Deleting an object takes away every way to reach it, so no player record
// may keep it, in the game or not.
void ClearReferencesTo(DObject *object)
{
	RedirectReferences(FReferenceTargets(&object, 1), nullptr, EReferenceScope::All);
}

bool ForgetEntry(TArray<DObject *> &list, const DObject *object)
{
	for (unsigned int i = list.Size(); i-- > 0;)
	{
		if (list[i] != object)
			continue;
		list[i] = nullptr;
		return true;
	}
	return false;
}

class FDestroysPage : public FStat
{
public:
	FDestroysPage() : FStat("destroys") {}

	FRefString PageText() override
	{
		FRefString text;
		text.Printf("Pointer fixing: %d in %04.1f ms", int(FixedObjectCount), FixTimeMs);
		return text;
	}
};

FDestroysPage Stat_destroys;
}  // namespace

constinit FObjectClass DObject::StaticClass;

void DObject::ConstructInPlace(void *memory)
{
	::new (memory) DObject;
}

static FClassRecord DObject_ClassRecord(&DObject::StaticClass, "DObject", nullptr, uint32_t(sizeof(DObject)),
                                        nullptr, &DObject::ConstructInPlace);

DObject::DObject() : ObjectFlags(0), Class(nullptr)
{
	TakeSlot();
}

DObject::DObject(FObjectClass *type) : ObjectFlags(0), Class(type)
{
	TakeSlot();
}

DObject::~DObject()
{
	if (ShutdownBegun)
		return;
	if (ObjectFlags & OF_PendingDestroy)
	{
		if (ObjectFlags & OF_CleanupDelete)
			return;
		// Deleted by someone else while queued: the clean-up must not see it
		// again.
		if (!ForgetEntry(PendingObjects, this))
			ForgetEntry(RoundObjects, this);
	}
	else
	{
		ReleaseSlot();
	}
	ClearReferencesTo(this);
}

// Zeroed, as CreateObject's blocks are without a defaults image: fields the
// constructor leaves to the image are never read uninitialised.
void *DObject::operator new(size_t size)
{
	return M_CallocChecked(1, size);
}

void DObject::operator delete(void *block)
{
	free(block);
}

FObjectClass *DObject::GetClass() const
{
	return &StaticClass;
}

void DObject::Serialize(FArchive &)
{
	ObjectFlags |= OF_Serialized;
}

FObjectClass *DObject::FetchClass()
{
	if (Class == nullptr)
		Class = GetClass();
	return Class;
}

void DObject::TakeSlot()
{
	uint32_t index;
	if (FreeIndices.Pop(index))
	{
		ObjectArray[index] = this;
		Index = index;
		return;
	}
	Index = ObjectArray.Push(this);
}

// A trailing run of null slots is left as it is: the free-index stack keeps
// naming them, and they are reused from there.
void DObject::ReleaseSlot()
{
	if (Index + 1 == ObjectArray.Size())
	{
		DObject *last;
		ObjectArray.Pop(last);
		return;
	}
	if (Index >= ObjectArray.Size())
		return;
	ObjectArray[Index] = nullptr;
	FreeIndices.Push(Index);
}

void DObject::Destroy()
{
	if (ShutdownBegun)
	{
		delete this;
		return;
	}
	if (ObjectFlags & OF_PendingDestroy)
		return;
	ReleaseSlot();
	ObjectFlags |= OF_PendingDestroy;
	PendingObjects.Push(this);
}

void DObject::DestroyPendingObjects()
{
	while (PendingObjects.Size() != 0)
	{
		// The round is empty here; the swap keeps both blocks for reuse.
		std::swap(RoundObjects, PendingObjects);
		FixedObjectCount += int32_t(RoundObjects.Size());
		RedirectReferences(FReferenceTargets(RoundObjects.Data(), RoundObjects.Size()), nullptr,
		                   EReferenceScope::All);

		DObject *object;
		while (RoundObjects.Pop(object))
		{
			if (object == nullptr)
				continue;
			object->ObjectFlags |= OF_CleanupDelete;
			delete object;
		}
	}
}

void DObject::SubstitutePointers(DObject *old, DObject *replacement)
{
	RedirectReferences(FReferenceTargets(&old, 1), replacement, EReferenceScope::InGame);
}

void DObject::AddPointerHolder(FPointerHolderWalker walker)
{
	if (PointerHolderCount == MaxPointerHolders)
		I_DieWithError("Too many pointer holders for the object clean-up");
	PointerHolders[PointerHolderCount++] = walker;
}

void DObject::ResetDestroyStats()
{
	FixedObjectCount = 0;
	FixTimeMs = 0;
}

void DObject::StaticShutdown()
{
	ShutdownBegun = true;
}

bool D_ShutdownBegun()
{
	return ShutdownBegun;
}

unsigned int DObject::ObjectSlotCount()
{
	return ObjectArray.Size();
}
