// The host mode of the DOS files that are programs: new .EXE, .COM and .BAT files are runnable.
#pragma once
#include <string>

namespace host {

// A name ending in .EXE, .COM or .BAT, in any case.
bool IsProgramName(const std::string& name);
// Adds the execute bits for every class that may read the open file, within the umask.
void MakeRunnable(int fd);

}  // namespace host
