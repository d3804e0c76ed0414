#pragma once
// Heap blocks and raw memory access. A heap block comes from the process
// heap without zero-filling; its owner releases it with Reallocate(block, 0)
// or FreeBlock.
#include <cstdint>

// Size <= 0 frees Block (if any) and returns nullptr. Otherwise resizes Block,
// keeping its content up to the smaller size, or allocates a new block when
// Block is nullptr. Raises Exception "ReAllocRVx. size=<Size>" when the heap
// cannot satisfy the request.
void* Reallocate(void* Block, int32_t Size);
// Returns a block to the heap; expects a real block.
void FreeBlock(void* Block);

void* AddOffset(void* P, int32_t N);
const void* AddOffset(const void* P, int32_t N);
char PeekByte(const void* P);
// The little-endian 16-bit value at P (P need not be aligned).
int16_t PeekWord(const void* P);
