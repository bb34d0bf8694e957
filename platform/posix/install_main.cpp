#include "install/install_program.h"
#include "platform/posix/posix_platform.h"

namespace {

constexpr host::ProgramUsage kUsage = {
    "",
    "Installs the programs of the collection whose medium is the current directory (it holds\n"
    "install.dat) and sets up their start menu.",
};

}  // namespace

int main(int argc, char** argv) { return posix::RunProgram(argc, argv, kUsage, InstallMain); }
