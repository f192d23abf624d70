// The body queue's storage. The game tic fills it; it starts empty.
#include "game/g_bodyqueue.h"

AActor *BodyQueue[BODYQUESIZE];
int32_t BodyQueueSlot;
