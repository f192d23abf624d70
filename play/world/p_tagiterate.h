// Finding the sectors of a tag and the lines of an id: every special that
// acts on tagged sectors or lines loops with these, starting from -1 and
// passing back the last index found until -1 comes back.
#pragma once

#include <cstdint>

// The next sector after start whose Tag is tag, in the order of its tag
// chain, or -1; start -1 begins. A start outside -1..count-1 (scripts pass
// it) gives -1.
int32_t P_NextSectorWithTag(int32_t tag, int32_t start);
// The same over the lines and their Id.
int32_t P_NextLineWithId(int32_t id, int32_t start);
// The smallest sector index above start whose Tag is tag, or -1: the plain
// scan in index order that the stair builder uses under compat_stairs.
int32_t P_NextSectorWithTagLinear(int32_t tag, int32_t start);
