#include "platform/host/arguments.h"
#include "platform/host/drives.h"
#include "platform/host/file_activity.h"
#include "platform/posix/posix_platform.h"
#include "platform/posix/terminal_session.h"

namespace posix {

int RunProgram(int argc, char** argv, const host::ProgramUsage& usage, void (*entry)()) {
  // Every argument that is not an option of the host's goes to the program, as on DOS.
  host::CommandLine line;
  int status = host::ReadCommandLine(argc, argv, usage, host::OptionSyntax::kDos, line);
  if (status >= 0) return status;
  host::SetArguments(static_cast<int>(line.arguments.size()), line.arguments.data());
  host::DrivesInit();
  host::SetFileActivityHook(FlushScreenIfDue);
  RunOnTerminal(entry);
}

}  // namespace posix
