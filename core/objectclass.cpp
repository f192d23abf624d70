// The class registry: registration of the native classes, the name hash,
// derived classes, instance creation, pointer-offset lists, class metadata and
// symbols, the release at exit and the class tree that "dumpclasses" prints.
#include "core/objectclass.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <strings.h>

#include "core/dobject.h"
#include "core/m_alloc.h"
#include "core/m_error.h"
#include "core/m_exitlist.h"
#include "core/m_misc.h"
#include "core/m_print.h"
#include "core/neverdestroyed.h"

namespace
{
constexpr int ClassHashSize = 256;

// The record list, the buckets and the array references are all set up at compile time. Class
// records link themselves in while static constructors run, so nothing here may wait for a
// constructor of its own.
constinit FClassRecord *FirstRecord = nullptr;
constinit FObjectClass *ClassHash[ClassHashSize] = {};
constinit TNeverDestroyed<TArray<FObjectClass *>> ClassArrayStorage;
constinit TNeverDestroyed<TArray<FObjectClass *>> RuntimeActorStorage;
constinit TArray<FObjectClass *> &ClassArray = ClassArrayStorage.Value;
constinit TArray<FObjectClass *> &RuntimeActorClasses = RuntimeActorStorage.Value;

constinit FActorInfoHooks ActorInfoHooks;

// The full list of a class that has no object pointer anywhere in its line.
constexpr uint32_t EmptyPointerList[] = {ObjectPointerListEnd};

int HashBucket(FNameRef name)
{
	// Indices are never negative, so the cast loses nothing. Index 300 falls into bucket 44,
	// together with 44, 556 and 812.
	return int(uint32_t(name.GetIndex()) % ClassHashSize);
}

// Chains are kept in ascending name index, so a lookup that misses stops at
// the first greater index.
void InsertIntoHash(FObjectClass *type)
{
	const int32_t index = type->TypeName.GetIndex();
	// Walking the links rather than the nodes lets a new head go in like any other entry. Adding
	// 300 to a chain of 44 and 556 passes 44, stops at 556 and links in between.
	FObjectClass **link = &ClassHash[HashBucket(type->TypeName)];
	while (*link != nullptr && (*link)->TypeName.GetIndex() < index)
		link = &(*link)->HashNext;
	if (*link != nullptr && (*link)->TypeName.GetIndex() == index)
		I_DieWithError("Tried to register class '%s' more than once.", type->TypeName.GetText());
	type->HashNext = *link;
	*link = type;
}

uint16_t AppendToClassArray(FObjectClass *type)
{
	// The slot returned becomes ClassIndex. The class tree and RemoveDerivedClassesSince rely on
	// ClassArray[ClassIndex] being the class itself.
	return uint16_t(ClassArray.Push(type));
}

unsigned int PointerCount(const uint32_t *list)
{
	// The end mark is not counted, so a copy of the list needs one element more. A list without
	// the mark would be read past its end.
	unsigned int count = 0;
	while (list[count] != ObjectPointerListEnd)
		++count;
	return count;
}

FClassList ListOf(const TArray<FObjectClass *> &array)
{
	return FClassList{array.Data(), array.Size()};
}

void ReleaseClass(FObjectClass *type)
{
	// Native descriptors are not deleted, so Defaults is cleared for them: CreateObject then falls
	// back to zeroed memory instead of reading a freed block. Only classes made by DeriveClass
	// come from new and go on to the delete below.
	free(type->Defaults);
	type->Defaults = nullptr;
	if (type->ActorInfo != nullptr && ActorInfoHooks.ReleaseInfo != nullptr)
		ActorInfoHooks.ReleaseInfo(type);
	if (!type->IsRuntimeClass)
		return;
	type->Symbols.ReleaseSymbols();
	type->Meta.Clear();
	delete type;
}
}  // namespace

void FObjectClass::SetActorInfoHooks(const FActorInfoHooks &hooks)
{
	ActorInfoHooks = hooks;
}

FClassRecord::FClassRecord(FObjectClass *descriptor, const char *name, FObjectClass *parent, uint32_t size,
                           const uint32_t *pointers, FConstructFunction construct)
	: Descriptor(descriptor), Name(name), Parent(parent), Size(size), Pointers(pointers),
	  Construct(construct), NextRecord(FirstRecord)
{
	// NextRecord has already taken the old head in the initialiser list, so the list runs from
	// newest to oldest. Linking needs no allocation, and RegisterAllClasses sorts out the order
	// later.
	FirstRecord = this;
}

void FObjectClass::RegisterAllClasses()
{
	M_AddExitFunction(FObjectClass::StaticShutdown, "StaticShutdown");

	TArray<FClassRecord *> records;
	for (FClassRecord *record = FirstRecord; record != nullptr; record = record->NextRecord)
	{
		if (record->Descriptor != nullptr && record->Name != nullptr)
			records.Push(record);
	}
	// The order in which static constructors ran is arbitrary. Sorting by name gives every class
	// the same ClassIndex whatever that order was.
	std::sort(records.begin(), records.end(),
	          [](const FClassRecord *a, const FClassRecord *b) { return strcmp(a->Name, b->Name) < 0; });

	for (FClassRecord *record : records)
	{
		FObjectClass *type = record->Descriptor;
		type->ClassIndex = AppendToClassArray(type);
		// The first letter of the record's name is dropped, so "DObject" registers as "Object".
		// The sort above still compares the whole name, first letter included.
		type->TypeName = FNameRef(record->Name + 1);
		// A plain pointer to the parent's descriptor is enough, so a child may be registered
		// before its parent. Whatever depends on the whole line, such as GetFullPointers, is
		// worked out on demand.
		type->ParentClass = record->Parent;
		type->Size = record->Size;
		type->DeclaredPointers = record->Pointers;
		type->ConstructNative = record->Construct;
		InsertIntoHash(type);
	}
}

FObjectClass *FObjectClass::FindClassNamed(const char *name)
{
	// NoCreate keeps failed lookups from filling the name table. An unknown text becomes index 0,
	// which FindClassByName answers with null.
	return FindClassByName(FNameRef(name, ENameLookup::NoCreate));
}

FObjectClass *FObjectClass::FindClassByName(FNameRef name)
{
	const int32_t index = name.GetIndex();
	if (index == NAME_None)
		return nullptr;
	for (FObjectClass *type = ClassHash[HashBucket(name)]; type != nullptr; type = type->HashNext)
	{
		const int32_t found = type->TypeName.GetIndex();
		if (found == index)
			return type;
		// In a chain of 44, 300 and 812 a search for 556 ends at 812, since nothing further on can
		// be smaller.
		if (found > index)
			return nullptr;
	}
	return nullptr;
}

FClassList FObjectClass::AllClasses()
{
	return ListOf(ClassArray);
}

FClassList FObjectClass::RuntimeActorClasses()
{
	return ListOf(::RuntimeActorClasses);
}

DObject *FObjectClass::CreateObject() const
{
	// The order matters: the defaults are laid down first, the native constructor runs over them,
	// and Class is set last. A derived class shares its parent's ConstructNative, which therefore
	// cannot tell which class it is building for.
	void *memory = M_AllocChecked(Size);
	if (Defaults != nullptr)
		memcpy(memory, Defaults, Size);
	else
		memset(memory, 0, Size);
	ConstructNative(memory);
	// DObject is the first part of every class (DEFINE_OBJECT_CLASS checks).
	DObject *object = static_cast<DObject *>(memory);
	object->Class = const_cast<FObjectClass *>(this);
	return object;
}

FObjectClass *FObjectClass::DeriveClass(FNameRef name, uint32_t size)
{
	// The name must not belong to a registered class yet, or InsertIntoHash ends in an error. The
	// new class is always appended after its parent, which RemoveDerivedClassesSince depends on.
	FObjectClass *type = new FObjectClass;
	type->TypeName = name;
	type->Size = size;
	type->ParentClass = this;
	type->ConstructNative = ConstructNative;
	type->ClassIndex = AppendToClassArray(type);
	// Metadata is copied as it stands now, so later changes to the parent do not reach the child.
	// Symbols are instead looked up through the parent's table each time.
	type->Meta.CopyFrom(Meta);

	type->Defaults = static_cast<uint8_t *>(M_AllocChecked(size));
	// size includes the parent's part and must be at least Size, and this class must already have
	// Defaults. With a Size of 200 and a size of 208, 200 bytes are inherited and the last 8 are
	// zeroed.
	memcpy(type->Defaults, Defaults, Size);
	memset(type->Defaults + Size, 0, size - Size);

	type->IsRuntimeClass = true;
	type->Symbols.ParentSymbols = &Symbols;
	InsertIntoHash(type);

	if (ActorInfo != nullptr && ActorInfoHooks.NewDerivedInfo != nullptr)
	{
		type->ActorInfo = ActorInfoHooks.NewDerivedInfo(type);
		::RuntimeActorClasses.Push(type);
	}
	return type;
}

const uint32_t *FObjectClass::GetFullPointers()
{
	// The list is built at the first call and cached, so offsets declared afterwards would not be
	// seen. The recursion below caches the lists of all ancestors on the way.
	if (FullPointers != nullptr)
		return FullPointers;
	if (ParentClass == nullptr)
	{
		FullPointers = DeclaredPointers != nullptr ? DeclaredPointers : EmptyPointerList;
		return FullPointers;
	}
	const uint32_t *inherited = ParentClass->GetFullPointers();
	if (DeclaredPointers == nullptr)
	{
		FullPointers = inherited;
		return FullPointers;
	}

	// Inherited offsets come first. With 8 and 16 inherited and 40 declared, four elements are
	// allocated: 8, 16, 40 and the end mark.
	const unsigned int inheritedCount = PointerCount(inherited);
	const unsigned int ownCount = PointerCount(DeclaredPointers);
	uint32_t *list = static_cast<uint32_t *>(M_CallocChecked(size_t(inheritedCount) + ownCount + 1, sizeof(uint32_t)));
	memcpy(list, inherited, inheritedCount * sizeof(uint32_t));
	memcpy(list + inheritedCount, DeclaredPointers, ownCount * sizeof(uint32_t));
	list[inheritedCount + ownCount] = ObjectPointerListEnd;
	FullPointers = list;
	return FullPointers;
}

bool FObjectClass::IsDescendantOf(const FObjectClass *ancestor) const
{
	// A class counts as its own descendant. A null ancestor gives false, because the walk ends
	// before null is compared.
	for (const FObjectClass *type = this; type != nullptr; type = type->ParentClass)
	{
		if (type == ancestor)
			return true;
	}
	return false;
}

void FObjectClass::StaticShutdown()
{
	// Lists shared between a parent and its children are freed once.
	TArray<const uint32_t *> lists;
	for (FObjectClass *type : ClassArray)
	{
		// Read before ReleaseClass, which deletes the type if it was derived at run time.
		const uint32_t *list = type->FullPointers;
		type->FullPointers = nullptr;
		const bool owned = list != nullptr && list != EmptyPointerList && list != type->DeclaredPointers &&
		                   std::find(lists.begin(), lists.end(), list) == lists.end();
		if (owned)
			lists.Push(list);
		ReleaseClass(type);
	}
	// Emptying the array and the bucket heads makes later lookups miss instead of following
	// pointers to deleted classes.
	ClassArray.Clear();
	::RuntimeActorClasses.Clear();
	std::fill(std::begin(ClassHash), std::end(ClassHash), nullptr);
	for (const uint32_t *list : lists)
		free(const_cast<uint32_t *>(list));
}

void FObjectClass::RemoveDerivedClassesSince(unsigned int classCount)
{
	// Stops at the newest native class even when classCount is lower. With 120 classes and a
	// classCount of 100, keep becomes 100 if all newer ones are derived, but 111 if slot 110 is
	// native.
	unsigned int keep = ClassArray.Size();
	while (keep > classCount && ClassArray[keep - 1]->IsRuntimeClass)
		--keep;
	if (keep == ClassArray.Size())
		return;
	// The hash is built again from the classes that stay: unlinking the
	// newest classes one by one would walk their chains to the end each time.
	std::fill(std::begin(ClassHash), std::end(ClassHash), nullptr);
	for (unsigned int i = 0; i < keep; ++i)
		InsertIntoHash(ClassArray[i]);
	// Classes join this list in ascending ClassIndex, so those to remove form its tail. The cut
	// reads ClassIndex and so has to come before the classes are released.
	unsigned int runtimeKeep = ::RuntimeActorClasses.Size();
	while (runtimeKeep > 0 && ::RuntimeActorClasses[runtimeKeep - 1]->ClassIndex >= keep)
		--runtimeKeep;
	::RuntimeActorClasses.Resize(runtimeKeep);
	// Newest first, so that a class is released before the parent its symbol table points to.
	for (unsigned int i = ClassArray.Size(); i > keep; --i)
		ReleaseClass(ClassArray[i - 1]);
	ClassArray.Resize(keep);
}

// ---- Metadata ----

FClassMetaList::FEntry *FClassMetaList::Find(EKind kind, uint32_t id) const
{
	// Kind and id together form the key: the same id may hold an integer, a fixed-point value and
	// a string side by side.
	for (FEntry *entry = Head; entry != nullptr; entry = entry->Next)
	{
		if (entry->Kind == kind && entry->Id == id)
			return entry;
	}
	return nullptr;
}

FClassMetaList::FEntry *FClassMetaList::Add(EKind kind, uint32_t id)
{
	// No check for an existing key is made here; the setters call Find first, which keeps keys
	// unique. Text starts null, so SetString and Clear can delete it without a test.
	FEntry *entry = static_cast<FEntry *>(M_AllocChecked(sizeof(FEntry)));
	*entry = FEntry{Head, kind, id, 0, nullptr};
	Head = entry;
	return entry;
}

void FClassMetaList::SetValue(EKind kind, uint32_t id, int32_t value)
{
	FEntry *entry = Find(kind, id);
	if (entry == nullptr)
		entry = Add(kind, id);
	entry->Value = value;
}

int32_t FClassMetaList::GetInt(uint32_t id, int32_t defaultValue) const
{
	const FEntry *entry = Find(META_Int, id);
	// The default stands in only for a missing entry; a stored 0 is returned as 0.
	return entry != nullptr ? entry->Value : defaultValue;
}

fixed_t FClassMetaList::GetFixed(uint32_t id, fixed_t defaultValue) const
{
	const FEntry *entry = Find(META_Fixed, id);
	return entry != nullptr ? entry->Value : defaultValue;
}

const char *FClassMetaList::GetString(uint32_t id) const
{
	const FEntry *entry = Find(META_String, id);
	// The text stays the list's property and is valid until the same id is set again or the list
	// is cleared.
	return entry != nullptr ? entry->Text : nullptr;
}

void FClassMetaList::SetInt(uint32_t id, int32_t value)
{
	SetValue(META_Int, id, value);
}

void FClassMetaList::SetFixed(uint32_t id, fixed_t value)
{
	SetValue(META_Fixed, id, value);
}

void FClassMetaList::SetString(uint32_t id, const char *text)
{
	FEntry *entry = Find(META_String, id);
	if (entry == nullptr)
		entry = Add(META_String, id);
	// The copy is made first: the text may be the old copy itself.
	char *copy = CopyString(text);
	delete[] entry->Text;
	entry->Text = copy;
}

void FClassMetaList::CopyFrom(const FClassMetaList &other)
{
	// Without this test Clear would destroy the source before it is read.
	if (&other == this)
		return;
	Clear();
	// Appending through the tail keeps the source's order, which Add would reverse. Strings are
	// duplicated because each list deletes its own.
	FEntry **tail = &Head;
	for (const FEntry *source = other.Head; source != nullptr; source = source->Next)
	{
		FEntry *entry = static_cast<FEntry *>(M_AllocChecked(sizeof(FEntry)));
		*entry = FEntry{nullptr, source->Kind, source->Id, source->Value,
		                source->Kind == META_String ? CopyString(source->Text) : nullptr};
		*tail = entry;
		tail = &entry->Next;
	}
}

void FClassMetaList::Clear()
{
	while (Head != nullptr)
	{
		FEntry *entry = Head;
		Head = entry->Next;
		delete[] entry->Text;
		free(entry);
	}
}

// ---- Symbols ----

unsigned int FClassSymbolTable::LowerBound(FNameRef name) const
{
	// Finds the first position whose name index is not below the wanted one, or Size() if there is
	// none. Among 3, 7 and 12 a search for 8 gives position 2, so callers must still compare the
	// name found there.
	unsigned int low = 0;
	unsigned int high = Symbols.Size();
	while (low < high)
	{
		const unsigned int middle = low + (high - low) / 2;
		if (Symbols[middle]->SymbolName.GetIndex() < name.GetIndex())
			low = middle + 1;
		else
			high = middle;
	}
	return low;
}

FClassSymbol *FClassSymbolTable::AddSymbol(FClassSymbol *symbol)
{
	// Only this table is checked, so a symbol may hide a parent's symbol of the same name. On
	// success the table owns the symbol and later deletes it; on null it has not taken it.
	const unsigned int at = LowerBound(symbol->SymbolName);
	if (at < Symbols.Size() && Symbols[at]->SymbolName == symbol->SymbolName)
		return nullptr;
	Symbols.Insert(at, symbol);
	return symbol;
}

FClassSymbol *FClassSymbolTable::FindSymbol(FNameRef name, bool searchParents) const
{
	// The nearest table wins, starting with the class's own.
	for (const FClassSymbolTable *table = this; table != nullptr; table = table->ParentSymbols)
	{
		const unsigned int at = table->LowerBound(name);
		if (at < table->Symbols.Size() && table->Symbols[at]->SymbolName == name)
			return table->Symbols[at];
		if (!searchParents)
			break;
	}
	return nullptr;
}

bool FClassSymbolTable::RemoveSymbol(FNameRef name)
{
	const unsigned int at = LowerBound(name);
	if (at >= Symbols.Size() || !(Symbols[at]->SymbolName == name))
		return false;
	// A parent's symbol of the same name, hidden until now, becomes visible to FindSymbol again.
	delete Symbols[at];
	Symbols.Delete(at);
	return true;
}

void FClassSymbolTable::ReleaseSymbols()
{
	for (FClassSymbol *symbol : Symbols)
		delete symbol;
	Symbols.Clear();
	Symbols.ShrinkToFit();
}

// ---- dumpclasses ----

namespace
{
// The printed tree, by class index.
struct FClassTreeNode
{
	// Both links are class indices, with -1 for none.
	int FirstChild;
	int NextSibling;
	bool InTree;
};

// Each class joins as the first child of its parent, so siblings come out in
// reverse class-array order.
void AddToTree(TArray<FClassTreeNode> &tree, const FObjectClass *type)
{
	FClassTreeNode &node = tree[type->ClassIndex];
	if (node.InTree)
		return;
	node.InTree = true;
	const FObjectClass *parent = type->ParentClass;
	if (parent == nullptr)
		return;
	// Ancestors are added up to the first one already in the tree. PrintClassTree marks the root
	// beforehand, which ends the climb there. A parent the caller counted as omitted still enters
	// the tree if a shown child needs it.
	AddToTree(tree, parent);
	FClassTreeNode &parentNode = tree[parent->ClassIndex];
	// If classes 2 and 5 share a parent, 5 is put in front of 2 and is printed first.
	node.NextSibling = parentNode.FirstChild;
	parentNode.FirstChild = type->ClassIndex;
}

void PrintTree(const TArray<FClassTreeNode> &tree, int index, int indent)
{
	// The width applies to a single space character, so an indent of 4 prints four spaces.
	C_Print("%*c%s\n", indent, ' ', ClassArray[unsigned(index)]->TypeName.GetText());
	for (int child = tree[unsigned(index)].FirstChild; child >= 0; child = tree[unsigned(child)].NextSibling)
		PrintTree(tree, child, indent + 2);
}
}  // namespace

void FObjectClass::PrintClassTree(const char *rootName, bool showAllActors)
{
	const FObjectClass *root = &DObject::StaticClass;
	bool omitSharedActorInfo = false;
	if (rootName != nullptr)
	{
		root = FObjectClass::FindClassByName(FNameRef(rootName, ENameLookup::NoCreate));
		if (root == nullptr)
		{
			C_Print("Class '%s' not found\n", rootName);
			return;
		}
		// The actor classes without actor information of their own are many
		// and rarely wanted; "all" shows them too.
		omitSharedActorInfo = strcasecmp(rootName, "Actor") == 0 && !showAllActors;
	}

	// Before registration there is no tree to show.
	if (root->ClassIndex >= ClassArray.Size() || ClassArray[root->ClassIndex] != root)
	{
		C_Print("%d classes shown, %d omitted\n", 0, int(ClassArray.Size()));
		return;
	}

	TArray<FClassTreeNode> tree;
	// One node per class, so ClassIndex addresses the tree directly. The size stays fixed from
	// here on, which keeps the references held in AddToTree valid.
	tree.Resize(ClassArray.Size());
	for (FClassTreeNode &node : tree)
		node = FClassTreeNode{-1, -1, false};
	tree[root->ClassIndex].InTree = true;

	int shown = 0;
	int omitted = 0;
	for (const FObjectClass *type : ClassArray)
	{
		// The root itself always counts as shown. Sharing means holding the very same ActorInfo
		// pointer as the root. Shown and omitted together add up to the size of the class array.
		const bool omit = !type->IsDescendantOf(root) ||
		                  (omitSharedActorInfo && type != root && type->ActorInfo == root->ActorInfo);
		if (omit)
		{
			++omitted;
			continue;
		}
		++shown;
		AddToTree(tree, type);
	}
	PrintTree(tree, root->ClassIndex, 2);
	C_Print("%d classes shown, %d omitted\n", shown, omitted);
}
