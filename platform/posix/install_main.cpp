#include "install/install_program.h"
#include "platform/posix/posix_platform.h"

int main(int argc, char** argv) { return posix::RunProgram(argc, argv, InstallMain); }
