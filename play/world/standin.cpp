// Stand-ins for the world mechanics until they are built: no line-special
// handler beyond those that do nothing.
#include "play/world/p_specials.h"

// The line specials whose handlers are not built yet do nothing.
int32_t LS_Standin(FLine *, AActor *, bool, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }  // STANDIN
