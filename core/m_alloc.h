// Checked allocation: the program's own raw allocations go through these, so
// no caller ever sees a null block. Running out of memory ends the program
// with a fatal error naming the size that could not be had.
#pragma once

#include <cstddef>

// A size of 0 is served as 1 byte, so the result is always a block that can
// be passed to free() or M_ReallocChecked.
void *M_AllocChecked(size_t size);
void *M_ReallocChecked(void *block, size_t size);
// The product of count and size saturates instead of wrapping around.
void *M_CallocChecked(size_t count, size_t size);
