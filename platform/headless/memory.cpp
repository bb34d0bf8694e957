// DOS memory blocks from the host heap, with an injectable shortage.
#include "platform/host/memory_blocks.h"
#include "platform/headless/headless_state.h"

namespace platform {

uint16_t DosAllocate(uint16_t paragraphs, MemoryBlock& block) {
  block = kNoMemoryBlock;
  if (headless::detail::Machine().allocation_fails) return 8;
  return host::AllocateBlock(paragraphs, block);
}

uint16_t DosFree(MemoryBlock block) { return host::FreeBlock(block); }

}  // namespace platform

namespace headless {

void SetAllocationFails(bool fails) { detail::Machine().allocation_fails = fails; }
size_t LiveBlocks() { return host::LiveBlockCount(); }

}  // namespace headless
