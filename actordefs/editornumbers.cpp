// Map editor numbers and spawn ids. The number map lives for the run and is
// emptied at exit by its owner's destructor, so a leak check sees no node.
#include "actordefs/info.h"

#include "console/c_print.h"
#include "core/objectclass.h"

// Maps map editor numbers to classes through a chained hash table, reached by thin free functions,
// and holds the array of classes by spawn id. Register overwrites the class of a number already
// present, so a number never has two nodes and Remove can stop at its first match.
FEditorNumberMap EditorNumberMap;
FObjectClass *SpawnIDClasses[NumSpawnIDs];

FObjectClass *FEditorNumberMap::Find(int32_t number) const
{
	for (const FNode *node = Buckets[BucketOf(number)]; node != nullptr; node = node->Next)
		if (node->Number == number)
			return node->Class;
	return nullptr;
}

void FEditorNumberMap::Register(int32_t number, FObjectClass *type)
{
	FNode **bucket = &Buckets[BucketOf(number)];
	for (FNode *node = *bucket; node != nullptr; node = node->Next)
	{
		if (node->Number != number)
			continue;
		C_PrintAtLevel(PL_WARNING, "Warning: %s and %s both have teskednum %d.\n",
		               type->TypeName.GetText(), node->Class->TypeName.GetText(), int(number));
		node->Class = type;
		return;
	}
	*bucket = new FNode{*bucket, type, number};
}

void FEditorNumberMap::Remove(int32_t number)
{
	// link is the address of the pointer leading to the node, either the bucket head or a
	// predecessor's Next, so unlinking needs no special case for the first node. Numbers 5 and 261
	// share bucket 5.
	for (FNode **link = &Buckets[BucketOf(number)]; *link != nullptr; link = &(*link)->Next)
	{
		FNode *node = *link;
		if (node->Number != number)
			continue;
		*link = node->Next;
		delete node;
		return;
	}
}

void FEditorNumberMap::Clear()
{
	for (FNode *&bucket : Buckets)
	{
		while (bucket != nullptr)
		{
			// Next must be read before the node is freed.
			FNode *next = bucket->Next;
			delete bucket;
			bucket = next;
		}
	}
}

FObjectClass *FindClassByEditorNum(int32_t number)
{
	return EditorNumberMap.Find(number);
}

void RegisterEditorNumber(int32_t number, FObjectClass *type)
{
	EditorNumberMap.Register(number, type);
}

void RemoveEditorNumber(int32_t number)
{
	EditorNumberMap.Remove(number);
}

void ClearEditorNumberMap()
{
	EditorNumberMap.Clear();
}
