#include "platform/posix/posix_platform.h"
#include "start/start_program.h"

int main(int argc, char** argv) { return posix::RunProgram(argc, argv, StartMain); }
