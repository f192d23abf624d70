// Stand-ins for the actor definitions until they are built: no text patch
// changes anything. The patch files start-up hands over are kept by name.
#include "actordefs/d_dehacked.h"
#include "actordefs/d_genericactions.h"
#include "actordefs/d_parse.h"
#include "actordefs/d_propertyhandlers.h"
#include "actordefs/d_states.h"
#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "actordefs/thingdef.h"
#include "console/c_print.h"
#include "core/objectclass.h"
#include "objects/a_itemdefaults.h"
#include "objects/inventory/a_inventory.h"
#include "core/sc_man.h"

FDehackedMiscValues DehackedMiscValues;

std::vector<std::string> DehackedPatchesGiven;

void ApplyDehackedPatch(const char *fileName, bool)  // STANDIN
{
	if (fileName != nullptr)
		DehackedPatchesGiven.push_back(fileName);
}

void CreateDehackedPickups() {}  // STANDIN
