// The item lists of classes: what a monster drops when it dies and what a
// player class starts with. Each class with a list has its number (1-based)
// in its ACMETA_DropItems metadata; the lists themselves live here.
#pragma once

#include <cstdint>
#include <vector>

#include "core/name.h"

class FObjectClass;

struct FDropItem
{
	FNameRef Name;        // the item's class
	int32_t Probability;  // of 255
	int32_t Amount;       // -1: the class default
	FDropItem *Next;
};

// The head of the class's list, or null when it has none.
const FDropItem *DEF_GetDropItems(const FObjectClass *type);
// Gives the class a list of these entries, in this order; the list is kept
// until DEF_ClearItemLists.
void DEF_SetItemList(FObjectClass *type, const std::vector<FDropItem> &entries);
// Frees every list; the classes' numbers then name none.
void DEF_ClearItemLists();
