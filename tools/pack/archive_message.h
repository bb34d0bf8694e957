// libarchive's message about its last failure, which it does not always set.
#pragma once
#include <archive.h>

inline const char* ArchiveMessage(struct archive* archive) {
  const char* message = archive ? archive_error_string(archive) : nullptr;
  return message ? message : "libarchive gives no reason";
}
