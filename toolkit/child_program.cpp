// Running a child program with the machine handed over to it.
#include "platform/platform.h"
#include "toolkit/toolkit.h"

namespace {

constexpr uint8_t kLongestCommandTail = 126;  // what a DOS command tail holds

}  // namespace

void RunChildProgram(TextView program, TextView tail) {
  if (tail.length > kLongestCommandTail) tail.length = kLongestCommandTail;
  platform::HandBackInterruptVectors();
  platform::DosExecute(program, tail);
  platform::TakeOverInterruptVectors();
}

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
  WritePlain(text);
}
