// What DOS makes of a name before it looks for a file: the characters it refuses, the 8.3
// parts it cuts, and the device names that are never files or directories.
#pragma once
#include <stdint.h>

#include <string>
#include <string_view>

#include "platform/text.h"

namespace host {

// DOS's code for a name it refuses: path not found.
inline constexpr uint16_t kRefusedName = 3;

// The name DOS keeps of one part of a path (code page 437, not "." or ".."): the base cut to
// eight characters and the extension to three, a dot with nothing behind it dropped ("TRAIL."
// is "TRAIL"). False when DOS refuses the part: an empty base, a second dot, a control
// character or one of " * + , : ; < = > ? [ ] | (wildcards are no name either).
bool DosNamePart(std::string_view part, std::string& kept);

enum class DosDevice : uint8_t {
  kNone,
  kNull,     // NUL: takes every byte and gives none
  kPrinter,  // PRN and LPT1
  kOther,    // CON, AUX, COM1 to COM4, LPT2, LPT3, CLOCK$: none of them is here
};

// The device a path part names by its base, in any case and with any extension ("CON.TXT").
DosDevice DeviceOfPart(std::string_view part);
// The device that a whole DOS name names by its last part, after any drive and directory; a
// colon behind a device name without extension is allowed ("LPT1:").
DosDevice DeviceNamed(TextView name);
// Whether the name is a device's, which is never a file or a directory.
inline bool IsDeviceName(TextView name) { return DeviceNamed(name) != DosDevice::kNone; }

}  // namespace host
