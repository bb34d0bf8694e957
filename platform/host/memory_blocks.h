// DOS memory blocks from the host heap, named by handles as on DOS, shared by the host
// platforms. A copy outside a block is a fault of the program and stops it with a message.
#pragma once
#include <stddef.h>

#include "platform/platform.h"

namespace host {

uint16_t AllocateBlock(uint16_t paragraphs, platform::MemoryBlock& block);
uint16_t FreeBlock(platform::MemoryBlock block);
size_t LiveBlockCount();
void FreeAllBlocks();

}  // namespace host
