// The script variables and arrays shared across maps. Scripts read and write
// them; new games, level changes between hubs and savegames reset and restore
// them.
#include "scripting/p_scriptvars.h"

int32_t ScriptWorldVars[NUM_WORLDVARS];
int32_t ScriptGlobalVars[NUM_GLOBALVARS];
FScriptArray ScriptWorldArrays[NUM_WORLDARRAYS];
FScriptArray ScriptGlobalArrays[NUM_GLOBALARRAYS];

namespace
{
void EmptyArrays(FScriptArray *arrays, int count)
{
	for (int i = 0; i < count; ++i)
		arrays[i] = FScriptArray();
}
}  // namespace

void P_ClearWorldArrays() { EmptyArrays(ScriptWorldArrays, NUM_WORLDARRAYS); }
void P_ClearGlobalArrays() { EmptyArrays(ScriptGlobalArrays, NUM_GLOBALARRAYS); }
