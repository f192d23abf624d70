// Stand-ins for the actor definitions until they are built: no definition
// lump is read and no patch changes anything. The patch files start-up hands
// over are kept by name.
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

// The definition language's old-style blocks.
// Reading nothing would leave the lump loop on the same token for ever.
void DEF_ParseOldDecoration(FScriptScanner &sc, int)  // STANDIN
{
	sc.SC_RaiseScriptError("Old-style decorations are not supported yet");
}

std::vector<std::string> DehackedPatchesGiven;

void ApplyDehackedPatch(const char *fileName, bool)  // STANDIN
{
	if (fileName != nullptr)
		DehackedPatchesGiven.push_back(fileName);
}

void CreateDehackedPickups() {}  // STANDIN

// The generic actions, each a later family's work.
void A_ScreamAndUnblock(AActor *) {}  // STANDIN
void A_ActiveAndUnblock(AActor *) {}  // STANDIN
void A_ActiveSound(AActor *) {}  // STANDIN
