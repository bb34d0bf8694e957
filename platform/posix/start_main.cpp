#include "platform/posix/posix_platform.h"
#include "start/start_program.h"

namespace {

constexpr host::ProgramUsage kUsage = {
    "MENU",
    "Shows the start menu that the installer set up, read from the data file MENU (.DAT is\n"
    "added when the name has no dot), and runs the programs it lists.",
};

}  // namespace

int main(int argc, char** argv) { return posix::RunProgram(argc, argv, kUsage, StartMain); }
