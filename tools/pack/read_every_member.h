// One pass over a whole self-extracting archive, as pack's --list and --test and the medium's
// check make it. Apart from zip_read.cpp, so that the host's unpacking program stays without it.
#pragma once
#include <functional>
#include <string>

#include "tools/pack/member_names.h"
#include "tools/pack/zip_read.h"

namespace zip_read {

// Reads every member of the archive in fd as its unpacking program would: under DOS rules as
// the DOS program reads it, under the host's as the host's does; with test every file's data
// too, which checks its CRC-32. each, when set, sees each member before its data is read.
// False at the first problem, with error saying why (and whose data is damaged).
bool ReadEveryMember(int fd, member_names::Rules rules, bool test, const std::function<void(const Member&)>& each,
                     std::string& error);

}  // namespace zip_read
