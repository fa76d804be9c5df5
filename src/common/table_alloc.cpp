// Zero-filled allocation for the array stores, with a failure hook for tests.
#include "common/table_alloc.h"

#include <cstdlib>

long AllocationFailsAt = 0;

void* AllocateZeroed(std::size_t count, std::size_t size)
{
    if (AllocationFailsAt > 0 && --AllocationFailsAt == 0) return nullptr;
    if (count == 0) count = 1;
    return std::calloc(count, size);
}

void ReleaseBlock(void* p) { std::free(p); }
