// Stand-ins for the script virtual machine until it is built: no script ever
// runs, so the shared variables and arrays stay as the game leaves them.
#include "scripting/p_script.h"
#include "scripting/p_scriptvars.h"

int P_StartScript(AActor *, FLine *, int, const char *, bool, int, int, int, bool, bool, bool) {  // STANDIN
  return 0;
}
void P_SuspendScriptOnMap(int, const char *) {}  // STANDIN
void P_TerminateScriptOnMap(int, const char *) {}  // STANDIN
void P_TerminateScriptsOfActivator(AActor *) {}  // STANDIN
void P_StartScriptsOfType(int, AActor *, int, int, int) {}  // STANDIN
void P_DoDeferredScripts() {}  // STANDIN
void P_SerializeDeferredScripts(FArchive &, FDeferredScript *&) {}  // STANDIN
// No deferred action is ever recorded, so a list is always empty.
void P_FreeDeferredScripts(FDeferredScript *&list) { list = nullptr; }  // STANDIN

void FScriptModule::SerializeAll(FArchive &) {}  // STANDIN

void FScriptModule::UnloadAll() {}  // STANDIN
bool FScriptModule::Open(int, FileReader *, int32_t) { return false; }  // STANDIN
bool FScriptModule::CheckAllImports() { return true; }  // STANDIN
void FScriptModule::LoadAutoLibraries() {}  // STANDIN
