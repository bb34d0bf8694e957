// Running a child with the program written out of conventional memory, so that the child finds
// nearly all of it free: to XMS, else EMS, else a swap file. swap.S holds the part that stays.
#pragma once
#include <stdint.h>

#include "platform/dos/dos_calls.h"

namespace dos {

// The parameter block of int 21h AX=4B00h.
struct [[gnu::packed]] ExecParameters {
  uint16_t environment;  // 0: a copy of ours
  uint16_t tail_offset, tail_segment;
  uint16_t first_fcb_offset, first_fcb_segment;
  uint16_t second_fcb_offset, second_fcb_segment;
};

constexpr uint16_t kFirstFcb = 0x5C;
constexpr uint16_t kSecondFcb = 0x6C;

// Runs program with tail (its length, its characters, CR) with the program written out, its
// vectors handed back, as around every child. False when no way could take the program: then
// nothing ran and nothing is left behind, and the child is the caller's to run as before.
// A child that stays resident, or a program that cannot be read back, ends the program here.
bool ExecuteSwappedOut(const DosName& program, const uint8_t (&tail)[128], uint16_t& exec_error,
                       uint16_t& child_code);

}  // namespace dos
