#include "platform/host/arguments.h"
#include "platform/host/drives.h"
#include "platform/host/file_activity.h"
#include "platform/posix/posix_platform.h"
#include "platform/posix/terminal_session.h"

namespace posix {

int RunProgram(int argc, char** argv, void (*entry)()) {
  host::SetArguments(argc, argv);
  host::DrivesInit();
  host::SetFileActivityHook(FlushScreenIfDue);
  RunOnTerminal(entry);
}

}  // namespace posix
