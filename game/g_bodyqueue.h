// The body queue: the bodies that respawning players leave behind, kept until
// their slot comes round again. The object model clears destroyed bodies out
// of it like any other object pointer.
#pragma once

#include <cstdint>

class AActor;

constexpr int BODYQUESIZE = 32;

extern AActor *BodyQueue[BODYQUESIZE];
// Bodies queued so far; the next one goes to slot BodyQueueSlot % BODYQUESIZE.
extern int32_t BodyQueueSlot;
