/*
 * Keeps each block as a byte vector in one shared map, keyed by handle. Allocation adds an entry
 * and freeing erases it. Both copies get their address from one bounds check, which aborts on an
 * unknown handle or a range outside the block.
 */
#include "platform/host/memory_blocks.h"

#include <stdio.h>
#include <stdlib.h>

#include <map>
#include <vector>

namespace host {
namespace {

struct Blocks {
  std::map<platform::MemoryBlock, std::vector<uint8_t>> live;
  platform::MemoryBlock last = platform::kNoMemoryBlock;
};

Blocks& AllBlocks() {
  static Blocks blocks;
  return blocks;
}

uint8_t* BlockBytes(platform::MemoryBlock block, uint32_t offset, uint16_t count) {
  auto& live = AllBlocks().live;
  auto found = live.find(block);
  // The offset is tested first, so the subtraction cannot wrap. In a block of one paragraph,
  // offset 16 with count 0 passes and count 1 aborts.
  if (found == live.end() || offset > found->second.size() || count > found->second.size() - offset) {
    fprintf(stderr, "memory block %u: %u bytes at %lu lie outside it\n", block, count,
            static_cast<unsigned long>(offset));
    abort();
  }
  return found->second.data() + offset;
}

}  // namespace

uint16_t AllocateBlock(uint16_t paragraphs, platform::MemoryBlock& block) {
  Blocks& blocks = AllBlocks();
  block = platform::kNoMemoryBlock;
  if (blocks.live.size() >= 0xFFFE) return 8;  // not enough memory
  do {
    // Counts on from the last handle, even after FreeAllBlocks, which puts off reuse of freed
    // ones; the loop skips the reserved value and live handles.
    ++blocks.last;
  } while (blocks.last == platform::kNoMemoryBlock || blocks.live.count(blocks.last));
  // Filled with a pattern rather than zeros, so that code relying on a cleared block shows.
  blocks.live[blocks.last].assign(static_cast<size_t>(paragraphs) * 16, 0xCC);
  block = blocks.last;
  return 0;
}

uint16_t FreeBlock(platform::MemoryBlock block) {
  return AllBlocks().live.erase(block) ? 0 : 9;  // 9: invalid memory block address
}

size_t LiveBlockCount() { return AllBlocks().live.size(); }

void FreeAllBlocks() { AllBlocks().live.clear(); }

}  // namespace host

namespace platform {

void BlockCopyIn(MemoryBlock block, uint32_t offset, const uint8_t* from, uint16_t count) {
  uint8_t* to = host::BlockBytes(block, offset, count);
  for (uint16_t i = 0; i < count; ++i) to[i] = from[i];
}

void BlockCopyOut(MemoryBlock block, uint32_t offset, uint8_t* to, uint16_t count) {
  const uint8_t* from = host::BlockBytes(block, offset, count);
  for (uint16_t i = 0; i < count; ++i) to[i] = from[i];
}

}  // namespace platform
