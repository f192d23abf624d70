// Class descriptors of the object model: one FObjectClass per class derived
// from DObject, found by name, able to build an instance of its class, and
// listing where an instance keeps its object pointers so the end-of-tic clean-up
// can clear them. Native classes describe themselves with the two macros at the
// end of this file; the actor definitions derive more classes at run time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "core/basictypes.h"
#include "core/name.h"
#include "core/tarray.h"

class DObject;
class FObjectClass;
struct FActorClassInfo;

// Pointer-offset lists are byte offsets ended by this value.
constexpr uint32_t ObjectPointerListEnd = 0xFFFFFFFF;

using FConstructFunction = void (*)(void *memory);

// Typed values of a class by numeric id; the ids belong to the subsystems that
// read them. New entries go to the front; strings are owned copies.
class FClassMetaList
{
public:
	constexpr FClassMetaList() = default;
	~FClassMetaList() { Clear(); }

	FClassMetaList(const FClassMetaList &) = delete;
	FClassMetaList &operator=(const FClassMetaList &) = delete;

	int32_t GetInt(uint32_t id, int32_t defaultValue) const;
	fixed_t GetFixed(uint32_t id, fixed_t defaultValue) const;
	// Null when the class has no such string.
	const char *GetString(uint32_t id) const;

	void SetInt(uint32_t id, int32_t value);
	void SetFixed(uint32_t id, fixed_t value);
	void SetString(uint32_t id, const char *text);

	// Replaces this list by a copy of other, entry by entry in its order.
	void CopyFrom(const FClassMetaList &other);
	void Clear();

private:
	enum EKind : uint8_t
	{
		META_Int = 0,
		META_Fixed = 1,
		META_String = 2,
	};
	struct FEntry
	{
		FEntry *Next;
		EKind Kind;
		uint32_t Id;
		int32_t Value;
		char *Text;  // META_String only; new[]
	};

	FEntry *Find(EKind kind, uint32_t id) const;
	FEntry *Add(EKind kind, uint32_t id);
	void SetValue(EKind kind, uint32_t id, int32_t value);

	FEntry *Head = nullptr;
};

// A named symbol of a class. What a symbol holds is the actor definitions'
// business; the table only orders, finds and owns them.
struct FClassSymbol
{
	explicit FClassSymbol(FNameRef name) : SymbolName(name) {}
	virtual ~FClassSymbol() = default;

	FNameRef SymbolName;
};

// A class's symbols, sorted by name index, owning each symbol.
class FClassSymbolTable
{
public:
	constexpr FClassSymbolTable() = default;
	~FClassSymbolTable() { ReleaseSymbols(); }

	FClassSymbolTable(const FClassSymbolTable &) = delete;
	FClassSymbolTable &operator=(const FClassSymbolTable &) = delete;

	// Takes the symbol and returns it; null, taking nothing, when this table
	// already holds a symbol of that name.
	FClassSymbol *AddSymbol(FClassSymbol *symbol);
	// With searchParents the parent tables are asked in turn.
	FClassSymbol *FindSymbol(FNameRef name, bool searchParents) const;
	// Frees this table's own symbol of that name; false when there is none.
	bool RemoveSymbol(FNameRef name);
	void ReleaseSymbols();

	// The parent class's table for derived classes, else null.
	FClassSymbolTable *ParentSymbols = nullptr;

private:
	// Index of the first symbol whose name index is not below the name's.
	unsigned int LowerBound(FNameRef name) const;

	TArray<FClassSymbol *> Symbols;
};

// A view of one of the registry's class arrays.
struct FClassList
{
	FObjectClass *const *Items;
	unsigned int Count;

	unsigned int Size() const { return Count; }
	FObjectClass *operator[](unsigned int index) const { return Items[index]; }
	FObjectClass *const *begin() const { return Items; }
	FObjectClass *const *end() const { return Items + Count; }
};

// What the registry does with actor information, which belongs to the actor
// definitions above core; they register these during static initialisation.
struct FActorInfoHooks
{
	// A new record for a class derived at run time from a class with one.
	FActorClassInfo *(*NewDerivedInfo)(FObjectClass *derived) = nullptr;
	// Frees what the class's record owns at shutdown, and for a run-time
	// class the record itself.
	void (*ReleaseInfo)(FObjectClass *type) = nullptr;
};

class FObjectClass
{
public:
	constexpr FObjectClass() = default;

	FObjectClass(const FObjectClass &) = delete;
	FObjectClass &operator=(const FObjectClass &) = delete;

	// Registers every native class and the exit function that releases the
	// registry. Once, at start-up.
	static void RegisterAllClasses();
	// Null for an unknown name and for None.
	static FObjectClass *FindClassByName(FNameRef name);
	// The same by text; the lookup adds no name, so a misspelt or missing
	// class leaves the name table as it was.
	static FObjectClass *FindClassNamed(const char *name);
	// Every class: the native ones sorted by name, then the derived ones.
	static FClassList AllClasses();
	// The classes derived at run time from classes with actor information.
	static FClassList RuntimeActorClasses();
	// Frees what the registry owns; an exit function.
	static void StaticShutdown();
	// Unregisters and frees, newest first, every class derived since the
	// class list held classCount classes. For tests that define classes and
	// put the registry back; nothing may still refer to those classes.
	static void RemoveDerivedClassesSince(unsigned int classCount);
	static void SetActorInfoHooks(const FActorInfoHooks &hooks);
	// Prints the tree of classes below the named one (null: Object), or that
	// the class is unknown. Below Actor the classes that share its actor
	// information are left out unless showAllActors is set.
	static void PrintClassTree(const char *rootName, bool showAllActors);

	// A new instance: the defaults image (zeros without one), then the
	// class's default constructor, then the class field. Never null.
	DObject *CreateObject() const;
	// A new class of that name and instance size (at least this class's) that
	// starts as a copy of this class: defaults, metadata, construction. This
	// class must have its defaults block. A taken name is fatal; callers that
	// read modders' text look the name up first.
	FObjectClass *DeriveClass(FNameRef name, uint32_t size);
	// The offsets of every object pointer of an instance, inherited ones
	// first, ended by ObjectPointerListEnd. Built on first use.
	const uint32_t *GetFullPointers();
	// True for this class and every class derived from it.
	bool IsDescendantOf(const FObjectClass *ancestor) const;

	FNameRef TypeName;  // without the class letter: "Object", "Actor"
	uint32_t Size = 0;
	FObjectClass *ParentClass = nullptr;
	const uint32_t *DeclaredPointers = nullptr;
	const uint32_t *FullPointers = nullptr;
	FActorClassInfo *ActorInfo = nullptr;
	FObjectClass *HashNext = nullptr;
	FClassMetaList Meta;
	uint8_t *Defaults = nullptr;  // Size bytes from the checked allocator, or null
	bool IsRuntimeClass = false;
	uint16_t ClassIndex = 0;
	FClassSymbolTable Symbols;
	FConstructFunction ConstructNative = nullptr;
};

// One native class as it enters the registry. Records link themselves into one
// list while static constructors run; the list head is constant-initialised,
// so the order in which files are initialised does not matter.
class FClassRecord
{
public:
	FClassRecord(FObjectClass *descriptor, const char *name, FObjectClass *parent, uint32_t size,
	             const uint32_t *pointers, FConstructFunction construct);

	FClassRecord(const FClassRecord &) = delete;
	FClassRecord &operator=(const FClassRecord &) = delete;

	FObjectClass *Descriptor;
	const char *Name;  // with the class letter: "DObject", "AActor"
	FObjectClass *Parent;
	uint32_t Size;
	const uint32_t *Pointers;  // null when the class adds no object pointer
	FConstructFunction Construct;
	FClassRecord *NextRecord;
};

// Applies macro(cls, field) to each field; up to 64 fields.
#define OBJECT_CLASS_PARENS ()
#define OBJECT_CLASS_EXPAND(...) OBJECT_CLASS_EXPAND3(OBJECT_CLASS_EXPAND3(OBJECT_CLASS_EXPAND3(__VA_ARGS__)))
#define OBJECT_CLASS_EXPAND3(...) OBJECT_CLASS_EXPAND2(OBJECT_CLASS_EXPAND2(OBJECT_CLASS_EXPAND2(__VA_ARGS__)))
#define OBJECT_CLASS_EXPAND2(...) OBJECT_CLASS_EXPAND1(OBJECT_CLASS_EXPAND1(OBJECT_CLASS_EXPAND1(__VA_ARGS__)))
#define OBJECT_CLASS_EXPAND1(...) __VA_ARGS__
#define OBJECT_CLASS_FOR_EACH(macro, cls, ...) \
	__VA_OPT__(OBJECT_CLASS_EXPAND(OBJECT_CLASS_FOR_EACH_STEP(macro, cls, __VA_ARGS__)))
#define OBJECT_CLASS_FOR_EACH_STEP(macro, cls, field, ...) \
	macro(cls, field) __VA_OPT__(OBJECT_CLASS_FOR_EACH_AGAIN OBJECT_CLASS_PARENS(macro, cls, __VA_ARGS__))
#define OBJECT_CLASS_FOR_EACH_AGAIN() OBJECT_CLASS_FOR_EACH_STEP
#define OBJECT_CLASS_OFFSET(cls, field) uint32_t(offsetof(cls, field)),

// Inside the body of every class derived from DObject, first:
//   class DThinker : public DObject, public Node { DECLARE_OBJECT_CLASS(DThinker, DObject) ... };
// Leaves the following members public.
#define DECLARE_OBJECT_CLASS(cls, parent)                               \
public:                                                                  \
	using Super = parent;                                                \
	static FObjectClass StaticClass;                                     \
	FObjectClass *GetClass() const override { return &StaticClass; }    \
	static void ConstructInPlace(void *memory);

// In the class's source file, with the names of the object-pointer fields the
// class adds (none for most classes):
//   DEFINE_OBJECT_CLASS(DTavinMaster, spawnList)
//
// FObjectClass::CreateObject copies the class's defaults image into raw memory
// and only then runs the default constructor there. So, for every class:
// - the default constructor must leave alone every field that the defaults
//   supply: no member initialisers and no assignments for those fields (they
//   would overwrite the image);
// - members that own memory (strings, arrays) never come from the image: the
//   constructor builds them fresh;
// - the build uses -fno-lifetime-dse, because GCC otherwise treats the bytes
//   of an object as dead until its constructor starts and may drop the copy.
//
// Object pointers are found by offsetof. GCC computes it correctly for these
// single-inheritance classes but warns, since they are not standard-layout;
// the warning is silenced here and only here. The clean-up compares the raw
// pointer values at those offsets with DObject addresses, so DObject must sit
// at the start of every class: the static_assert checks it.
#define DEFINE_OBJECT_CLASS(cls, ...)                                                              \
	_Pragma("GCC diagnostic push")                                                                  \
	_Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"")                                        \
	static_assert(offsetof(cls, ObjectFlags) == offsetof(DObject, ObjectFlags),                      \
	              #cls " must begin with its DObject part");                                        \
	static const uint32_t cls##_DeclaredPointers[] = {                                              \
		OBJECT_CLASS_FOR_EACH(OBJECT_CLASS_OFFSET, cls, __VA_ARGS__) ObjectPointerListEnd};          \
	_Pragma("GCC diagnostic pop")                                                                   \
	constinit FObjectClass cls::StaticClass;                                                        \
	void cls::ConstructInPlace(void *memory) { ::new (memory) cls; }                                \
	static FClassRecord cls##_ClassRecord(&cls::StaticClass, #cls, &cls::Super::StaticClass,         \
		uint32_t(sizeof(cls)),                                                                      \
		cls##_DeclaredPointers[0] == ObjectPointerListEnd ? nullptr : cls##_DeclaredPointers,       \
		&cls::ConstructInPlace);
