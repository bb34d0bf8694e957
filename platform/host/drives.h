// The drive mapping of the host platforms: DOS drives onto host directories, as the
// environment (DOSDRIVE_A to DOSDRIVE_Z) and the working directory say.
#pragma once
#include <string>

namespace host {

// Reads the mapping from the environment and the host working directory, and makes the
// start drive and directory current. Called once at start-up (tests: once per run, after
// setting the variables and changing into the start directory).
void DrivesInit();

// The host directory of the DOS current directory of the current drive, for starting a child.
std::string CurrentHostDirectory();

// Puts every mapping in use into the environment (the implicit medium drive included), so
// that a child sees the same drives.
void ExportDrives();

}  // namespace host
