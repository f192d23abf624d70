// Checked allocation wrappers over malloc, realloc and calloc.
//
// A zero size is turned into 1: malloc(0) may return null, and realloc(p, 0)
// may free p and return null, either of which would read as a failure or
// leave the caller holding a freed block.
#include "core/m_alloc.h"

#include <cstdint>
#include <cstdlib>

#include "core/m_error.h"

namespace
{
size_t AtLeastOne(size_t size)
{
	return size != 0 ? size : 1;
}
}  // namespace

void *M_AllocChecked(size_t size)
{
	void *block = malloc(AtLeastOne(size));
	if (block == nullptr)
		I_DieWithError("Could not malloc %zu bytes", size);
	return block;
}

void *M_ReallocChecked(void *block, size_t size)
{
	void *moved = realloc(block, AtLeastOne(size));
	if (moved == nullptr)
		I_DieWithError("Could not realloc %zu bytes", size);
	return moved;
}

void *M_CallocChecked(size_t count, size_t size)
{
	size_t total;
	if (__builtin_mul_overflow(count, size, &total))
		I_DieWithError("Could not calloc %zu bytes", SIZE_MAX);
	void *block = calloc(1, AtLeastOne(total));
	if (block == nullptr)
		I_DieWithError("Could not calloc %zu bytes", total);
	return block;
}
