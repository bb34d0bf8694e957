// A terminal that only counts the bytes the terminal writer sends it.
#pragma once
#include <stddef.h>

#include "platform/host/screen_model.h"
#include "platform/posix/terminal_writer.h"

struct CountingTerminal {
  size_t bytes = 0;
  posix::TerminalWriter writer{[this](const char*, size_t size) { bytes += size; }};
  // As on xterm: erases in the current background and scrolls a region.
  CountingTerminal() { writer.SetAbilities(posix::TerminalWriter::Abilities{true, true}); }
  // The bytes of one frame.
  size_t Flush() {
    bytes = 0;
    writer.Flush(host::Screen());
    return bytes;
  }
};
