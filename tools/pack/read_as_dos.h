// A self-extracting archive for DOS read on the host exactly as its DOS unpacking program reads
// it: the same ZIP directory reader, name rules and inflater, so that a check gives the verdict
// the DOS program will give.
#pragma once
#include <functional>
#include <string>

#include "tools/pack/zip_read.h"

namespace zip_read {

// Reads every member's entry of the archive in fd, and with test every file's data too. each,
// when set, sees each member before its data is read. False at the first member the DOS
// program would refuse, with error saying why in the DOS program's words.
bool ReadAsDos(int fd, bool test, const std::function<void(const Member&)>& each, std::string& error);

}  // namespace zip_read
