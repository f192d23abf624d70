// Stand-ins for the actor definitions until they are built: no class gains
// actor information and no patch changes anything.
#include "actordefs/d_dehacked.h"
#include "actordefs/info.h"
#include "actordefs/thingdef.h"

FDehackedMiscValues DehackedMiscValues;

void InitActorInfo() {}  // STANDIN
void ApplyGameDefaults() {}  // STANDIN
void InitActorNumbers() {}  // STANDIN
void DestroyStateLabels(FStateLabels *) {}  // STANDIN
void ApplySpeedDefaults(int32_t) {}  // STANDIN
void ApplyDehackedPatch(const char *, bool) {}  // STANDIN
void CreateDehackedPickups() {}  // STANDIN
int32_t FindLineSpecial(const char *) { return 0; }  // STANDIN
