// DOS memory blocks from the host heap, with an injectable shortage.
#include "platform/headless/headless_state.h"

namespace platform {

uint16_t DosAllocate(uint16_t paragraphs, uint8_t*& block) {
  auto& machine = headless::detail::Machine();
  block = nullptr;
  if (machine.allocation_fails) return 8;
  block = new uint8_t[static_cast<size_t>(paragraphs) * 16 + 1]();
  machine.blocks.insert(block);
  return 0;
}

uint16_t DosFree(uint8_t* block) {
  auto& blocks = headless::detail::Machine().blocks;
  if (!blocks.erase(block)) return 9;  // not a block of ours: invalid memory block address
  delete[] block;
  return 0;
}

}  // namespace platform

namespace headless {

void SetAllocationFails(bool fails) { detail::Machine().allocation_fails = fails; }
size_t LiveBlocks() { return detail::Machine().blocks.size(); }

}  // namespace headless
