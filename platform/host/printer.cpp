#include "platform/host/printer.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/host/cp437_names.h"
#include "platform/host/dos_paths.h"

namespace host {
namespace {

// DOSPRINTER when set (empty: no printer), else LPT1.txt in our data directory, made here.
std::string PrinterPath() {
  if (const char* named = getenv("DOSPRINTER")) return named;
  std::string data = DataHome();
  if (data.empty()) return data;
  std::error_code ignored;
  std::filesystem::create_directories(data + "/sammeldisk", ignored);
  return data + "/sammeldisk/LPT1.txt";
}

bool NameIs(TextView name, size_t start, size_t end, const char* device) {
  size_t i = start;
  for (const char* p = device; *p; ++p, ++i)
    if (i >= end || FoldCase437(name.chars[i]) != static_cast<uint8_t>(*p)) return false;
  return i == end;
}

}  // namespace

bool IsPrinterName(TextView name) {
  size_t end = name.length;
  if (end && name.chars[end - 1] == ':') --end;
  size_t start = end;
  while (start > 0 && name.chars[start - 1] != '\\' && name.chars[start - 1] != '/' &&
         !(start == 2 && name.chars[1] == ':'))
    --start;
  return NameIs(name, start, end, "LPT1") || NameIs(name, start, end, "PRN");
}

uint16_t PrinterWrite(int& fd, const uint8_t* buffer, uint16_t count, uint16_t& done) {
  done = 0;
  if (count == 0) return 0;  // nothing for the printer: not even an open
  if (fd < 0) {
    std::string path = PrinterPath();
    if (path.empty()) return 160;
    // Never waiting: a FIFO without a reader, or a device that takes nothing now, is a fault.
    fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) return 160;
  }
  while (done < count) {
    ssize_t written = write(fd, buffer + done, count - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return 160;
    done = static_cast<uint16_t>(done + written);
  }
  return 0;
}

}  // namespace host
