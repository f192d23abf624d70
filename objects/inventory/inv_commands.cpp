// The console's look at what the console player's body carries.
#include "console/c_dispatch.h"
#include "core/m_print.h"
#include "objects/inventory/a_inventory.h"

// One line per item in chain order, which is newest first; the two pointers
// are the item's links in its thinker list (next, then previous).
CONSOLE_COMMAND(printinv)
{
	if (actor == nullptr)
		return;
	for (AInventory *item = actor->invchain; item != nullptr; item = item->invchain)
	{
		C_Print("%s #%u (%d/%d) <%p/%p>\n", item->FetchClass()->TypeName.GetText(), item->inventoryid,
		        int(item->Amount), int(item->MaxAmount), static_cast<void *>(item->NextNode),
		        static_cast<void *>(item->PrevNode));
	}
}
