#include "platform/host/printer.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/host/cp437_names.h"
#include "platform/host/dos_paths.h"
#include "platform/host/printer_command.h"

namespace host {
namespace {

// The printouts in progress: the handle's fd field that holds each, and the command behind it
// when DOSPRINTER names one.
struct Printout {
  int* fd;
  bool to_command;
  PrinterCommand command;
};
std::vector<Printout>& Printouts() {
  static std::vector<Printout> printouts;
  return printouts;
}

Printout* FindPrintout(int& fd) {
  for (Printout& printout : Printouts())
    if (printout.fd == &fd) return &printout;
  return nullptr;
}

// DOSPRINTER when set (empty: no printer), else LPT1.txt in our data directory, made here.
std::string PrinterPath() {
  if (const char* named = getenv("DOSPRINTER")) return named;
  std::string data = DataHome();
  if (data.empty()) return data;
  std::error_code ignored;
  std::filesystem::create_directories(data + "/sammeldisk", ignored);
  return data + "/sammeldisk/LPT1.txt";
}

}  // namespace

uint16_t PrinterWrite(int& fd, const uint8_t* buffer, uint16_t count, uint16_t& done) {
  done = 0;
  if (count == 0) return 0;  // nothing for the printer: not even an open
  const bool first = fd < 0;
  if (first) {
    std::string path = PrinterPath();
    if (path.empty()) return 160;
    Printout printout{&fd, path[0] == '|', PrinterCommand()};
    if (printout.to_command) {
      // "|" and nothing more names no printer, as an empty DOSPRINTER does.
      if (path.find_first_not_of(" \t", 1) == std::string::npos) return 160;
      fd = printout.command.Start(path.substr(1));
    } else {
      // Never waiting: a FIFO without a reader, or a device that takes nothing now, is a fault.
      fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    }
    if (fd < 0) return 160;
    Printouts().push_back(printout);
  }
  Printout* printout = FindPrintout(fd);
  if (printout && printout->to_command) {
    const uint16_t code = printout->command.Write(fd, first, buffer, count, done);
    // A printer command that failed is done with: the next printout starts it afresh.
    if (code != 0) EndPrintout(fd);
    return code;
  }
  while (done < count) {
    ssize_t written = write(fd, buffer + done, count - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return 160;
    done = static_cast<uint16_t>(done + written);
  }
  return 0;
}

void EndPrintout(int& fd) {
  if (fd < 0) return;
  close(fd);
  fd = -1;
  auto& printouts = Printouts();
  for (auto it = printouts.begin(); it != printouts.end(); ++it) {
    if (it->fd != &fd) continue;
    if (it->to_command) it->command.Finish();
    printouts.erase(it);
    break;
  }
}

void EndPrintouts() {
  while (!Printouts().empty()) EndPrintout(*Printouts().back().fd);
}

}  // namespace host
