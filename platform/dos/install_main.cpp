/*
 * Hands InstallMain to dos::RunProgram, with RunTimeError to report divide errors; never returns.
 */
#include "install/install_program.h"
#include "platform/dos/dos_platform.h"
#include "toolkit/toolkit.h"

int main() { dos::RunProgram(InstallMain, RunTimeError); }
