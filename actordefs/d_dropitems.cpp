// Class item lists: a class's metadata holds a 1-based number into one
// table of lists, so that derived classes copy the number and share their
// parent's list until they declare their own.
#include "actordefs/d_dropitems.h"

#include <memory>

#include "actordefs/classmeta.h"
#include "core/objectclass.h"

namespace
{
std::vector<std::unique_ptr<std::vector<FDropItem>>> ClassItemLists;
}  // namespace

const FDropItem *DEF_GetDropItems(const FObjectClass *type)
{
	if (type == nullptr)
		return nullptr;
	const int32_t number = type->Meta.GetInt(ACMETA_DropItems, 0);
	if (number <= 0 || size_t(number) > ClassItemLists.size())
		return nullptr;
	const std::vector<FDropItem> &list = *ClassItemLists[size_t(number - 1)];
	return list.empty() ? nullptr : &list.front();
}

void DEF_SetItemList(FObjectClass *type, const std::vector<FDropItem> &entries)
{
	auto list = std::make_unique<std::vector<FDropItem>>(entries);
	for (size_t i = 0; i < list->size(); ++i)
		(*list)[i].Next = i + 1 < list->size() ? &(*list)[i + 1] : nullptr;
	ClassItemLists.push_back(std::move(list));
	type->Meta.SetInt(ACMETA_DropItems, int32_t(ClassItemLists.size()));
}

void DEF_ClearItemLists()
{
	ClassItemLists.clear();
}
