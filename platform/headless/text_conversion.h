// UTF-8 for the tests' side, code page 437 for the programs' side.
#pragma once
#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

namespace headless::detail {

// A character that code page 437 lacks fails the test and is left out.
std::vector<uint8_t> ToCp437(std::string_view utf8);

}  // namespace headless::detail
