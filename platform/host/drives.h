// The drive mapping of the host platforms: DOS drives onto host directories, as the
// environment (DOSDRIVE_A to DOSDRIVE_Z) and the working directory say.
#pragma once
#include <stdint.h>

#include <string>

#include "platform/host/unique_fd.h"

namespace host {

// Reads the mapping from the environment and the host working directory, and makes the
// start drive and directory current. Called once at start-up (tests: once per run, after
// setting the variables and changing into the start directory).
void DrivesInit();

// The DOS current directory of the current drive, held open, for starting a child there: 0, or
// the DOS code when it is gone (3) or has been replaced by a link that leads out (5).
uint16_t OpenCurrentDirectory(UniqueFd& directory);
// Its host path, for a test's record of where a child would start; empty when there is none.
std::string CurrentHostDirectory();

// Puts every mapping in use into the environment (the implicit medium drive included), so
// that a child sees the same drives.
void ExportDrives();

}  // namespace host
