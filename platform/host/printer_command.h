// The printer as a command of the user's own, such as lp: run by the shell, each printout on
// its standard input, its output discarded so that nothing it says lands on the screen.
#pragma once
#include <stdint.h>
#include <sys/types.h>

#include <string>

namespace host {

class PrinterCommand {
 public:
  // Starts the command; the fd to write the printout to, or -1 when it cannot be started.
  int Start(const std::string& command);
  // 0, or 160 (write fault) when the command has ended or takes nothing for too long; after a
  // printout's first bytes also when it ends without having read them and failed.
  uint16_t Write(int fd, bool first, const uint8_t* buffer, uint16_t count, uint16_t& done);
  // Its input is closed: it prints what it got, and is reaped once it has ended.
  void Finish();

 private:
  bool Runs();
  bool Takes(int fd);

  pid_t pid_ = -1;
  // Reaped: the pid may belong to another process by now.
  bool ended_ = false;
  bool failed_ = false;
};

}  // namespace host
