// Running a child program with the machine handed over to it.
#include "platform/platform.h"
#include "toolkit/toolkit.h"

namespace {

constexpr uint8_t kLongestCommandTail = 126;  // what a DOS command tail holds
uint16_t child_start_error = 0;

}  // namespace

bool RunChildProgram(TextView program, TextView tail) {
  if (tail.length > kLongestCommandTail) tail.length = kLongestCommandTail;
  platform::HandBackInterruptVectors();
  uint16_t started = platform::DosExecute(program, tail);
  child_start_error = started;
  uint16_t ended = started == 0 ? platform::DosChildReturnCode() : 0;
  platform::TakeOverInterruptVectors();
  return started == 0 && ended == 0;
}

uint16_t ChildStartError() { return child_start_error; }

void RunThroughInterpreter(TextView command) {
  Text255 interpreter;
  platform::DosEnvironment(Cp437("COMSPEC"), interpreter);
  Text255 tail;
  tail.Assign(Cp437(" /C "));
  tail.Append(command);
  RunChildProgram(interpreter, tail);
}

void DrawChildHeader(TextView label, TextView text) {
  SetForeground(7);
  SetBackground(0);
  ClearScreen();
  SetForeground(15);
  SetBackground(1);
  GotoXY(1, 1);
  WritePlain(RepeatChar(80, ' '));
  GotoXY(1, 1);
  WritePlain(label);
  WriteShown(text);
}
