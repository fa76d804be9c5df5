// Zero-filled arrays and tables of row pointers over one block, for the array stores.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

// Zero-filled block of n elements of the given size, nullptr when it cannot be had.
void* AllocateZeroed(std::size_t count, std::size_t size);
// Releases a block of AllocateZeroed.
void ReleaseBlock(void* p);

// Test hook: the n-th call of AllocateZeroed from now fails (0 = never).
extern long AllocationFailsAt;

// Table [rows][cols] over one block; bytes grows by what was allocated. nullptr on failure.
template <class T>
T** AllocateTable2(std::size_t rows, std::size_t cols, double& bytes)
{
    T* block = static_cast<T*>(AllocateZeroed(rows * cols, sizeof(T)));
    if (!block) return nullptr;
    T** rowPtrs = static_cast<T**>(AllocateZeroed(rows, sizeof(T*)));
    if (!rowPtrs) { ReleaseBlock(block); return nullptr; }
    for (std::size_t r = 0; r < rows; ++r) rowPtrs[r] = block + r * cols;
    bytes += double(rows * cols * sizeof(T) + rows * sizeof(T*));
    return rowPtrs;
}

// Table [n1][n2][n3] over one block, element (a, b, c) at (a * n2 + b) * n3 + c.
template <class T>
T*** AllocateTable3(std::size_t n1, std::size_t n2, std::size_t n3, double& bytes)
{
    T* block = static_cast<T*>(AllocateZeroed(n1 * n2 * n3, sizeof(T)));
    if (!block) return nullptr;
    T** mid = static_cast<T**>(AllocateZeroed(n1 * n2, sizeof(T*)));
    T*** top = mid ? static_cast<T***>(AllocateZeroed(n1, sizeof(T**))) : nullptr;
    if (!top) { ReleaseBlock(mid); ReleaseBlock(block); return nullptr; }
    for (std::size_t a = 0; a < n1; ++a) {
        top[a] = mid + a * n2;
        for (std::size_t b = 0; b < n2; ++b) mid[a * n2 + b] = block + (a * n2 + b) * n3;
    }
    bytes += double(n1 * n2 * n3 * sizeof(T) + n1 * n2 * sizeof(T*) + n1 * sizeof(T**));
    return top;
}

template <class T>
void ReleaseTable2(T**& t)
{
    if (t) { ReleaseBlock(t[0]); ReleaseBlock(t); }
    t = nullptr;
}

template <class T>
void ReleaseTable3(T***& t)
{
    if (t) { ReleaseBlock(t[0][0]); ReleaseBlock(t[0]); ReleaseBlock(t); }
    t = nullptr;
}

// Sets entries [0, n) of a to zero (all bits clear), writing only the entries that are not zero
// already: the pages of a zero-filled block that no grid or field ever wrote are then only read,
// and stay out of the resident memory.
template <class T>
void ClearSetEntries(T* a, std::size_t n)
{
    static_assert(std::is_arithmetic_v<T>);
    for (std::size_t i = 0; i < n; ++i) {
        if constexpr (std::is_floating_point_v<T>) {
            using Bits = std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t>;
            if (std::bit_cast<Bits>(a[i]) != 0) a[i] = T{};
        } else if (a[i] != 0) {
            a[i] = 0;
        }
    }
}
