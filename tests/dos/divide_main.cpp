// A DOS program of the tests: it writes a line, then divides by zero.
#include "platform/dos/dos_platform.h"
#include "toolkit/toolkit.h"

namespace {

volatile uint16_t divisor = 0;
volatile uint16_t quotient = 0;

void DivideByZero() {
  WritePlain(Cp437("vor der Division"));
  quotient = static_cast<uint16_t>(1000 / divisor);
  WritePlain(Cp437("nach der Division"));
}

}  // namespace

int main() { dos::RunProgram(DivideByZero, RunTimeError); }
