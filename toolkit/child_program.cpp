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
