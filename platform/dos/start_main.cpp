/*
 * Hands StartMain to dos::RunProgram, with RunTimeError to report divide errors; never returns.
 */
#include "platform/dos/dos_platform.h"
#include "start/start_program.h"
#include "toolkit/toolkit.h"

int main() { dos::RunProgram(StartMain, RunTimeError); }
