// Any bytes from the terminal, with the wait for an unfinished sequence running out at points
// that the input chooses: the decoder never holds more than a sequence, and every 0 it gives
// is followed by the scan code of a key the programs know, so a reader that takes 0 as
// "extended key follows" never goes out of step.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include "platform/posix/key_decoder.h"

namespace {

bool KnownScan(uint8_t scan) {
  static const uint8_t kKeys[] = {0x03, 0x0F, 0x47, 0x48, 0x49, 0x4B, 0x4D, 0x4F, 0x50, 0x51, 0x52, 0x53, 0x85, 0x86};
  for (uint8_t key : kKeys)
    if (scan == key) return true;
  if (scan >= 0x3B && scan <= 0x44) return true;  // F1 to F10
  // Alt chords: the letter rows with their neighbours, and the digit row.
  if (scan >= 0x10 && scan <= 0x35 && scan != 0x1C && scan != 0x1D && scan != 0x2A) return true;
  return scan >= 0x78 && scan <= 0x83;
}

void Drain(posix::KeyDecoder& decoder) {
  uint8_t code;
  while (decoder.Next(code)) {
    if (code != 0) continue;
    uint8_t scan = 0;
    if (!decoder.Next(scan) || !KnownScan(scan)) abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte says after which bytes the wait runs out: bit n of it for every byte whose
  // position is n modulo 8.
  const uint8_t expiries = data[0];
  posix::KeyDecoder decoder;
  for (size_t i = 1; i < size; ++i) {
    decoder.Feed(data[i]);
    if (expiries & (1u << (i % 8))) decoder.Expire();
    Drain(decoder);
  }
  decoder.Expire();
  Drain(decoder);
  if (decoder.Waiting()) abort();
  return 0;
}
