// Stand-ins for the world mechanics until they are built: no polyobject, no
// terrain table, no line-special handler beyond those that do nothing.
#include "play/world/p_specials.h"
#include "play/world/po_man.h"

FPolyobject *Polyobjects = nullptr;
int32_t PolyobjectCount = 0;

void PO_Init() {}  // STANDIN
bool PO_RotatePolyobj(int, angle_t) { return false; }  // STANDIN
bool PO_MovePolyobj(int, fixed_t, fixed_t, bool) { return false; }  // STANDIN

// The line specials whose handlers are not built yet do nothing.
int32_t LS_Standin(FLine *, AActor *, bool, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }  // STANDIN
