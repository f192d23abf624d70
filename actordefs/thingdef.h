// Name lookups of the actor-definition language.
#pragma once

#include <cstdint>

// The line special's number for a lower-case name, 0 when none has that name.
int32_t FindLineSpecial(const char *name);
