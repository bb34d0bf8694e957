// The current member's data from libarchive, chunk by chunk, held to the size its header
// announced: libarchive compares a ZIP member's size only at its end, so a bomb stops there.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include <archive.h>

#include "tools/pack/archive_message.h"

// False when the data is damaged (error says why) or the sink refuses a chunk (error empty then).
inline bool ReadAnnouncedData(struct archive* archive, uint64_t announced,
                              const std::function<bool(const char*, size_t)>& sink, std::string& error) {
  const std::string damaged = "the archive is damaged: ";
  uint64_t seen = 0;
  char chunk[65536];
  while (true) {
    la_ssize_t got = archive_read_data(archive, chunk, sizeof chunk);
    if (got == 0) {
      if (seen == announced) return true;
      error = damaged + "less data than the archive announces";
      return false;
    }
    if (got < 0) {
      error = damaged + ArchiveMessage(archive);
      return false;
    }
    seen += static_cast<uint64_t>(got);
    if (seen > announced) {
      error = damaged + "more data than the archive announces";
      return false;
    }
    if (!sink(chunk, static_cast<size_t>(got))) return false;
  }
}
