// install.dat as INI text: rendering a record for people and parsing it back.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "install/catalogue.h"

namespace catalog {

using Record = uint8_t[kCatalogueRecordBytes];

// What the installer would do oddly with a slot (slot 0: the title or the file as a whole).
struct Warning {
  int slot = 0;
  std::string message;
};
std::vector<Warning> FindWarnings(const Record& record);

// The whole catalogue, every slot with every field, explanations and warnings as ';' comments.
// file_size is the size of the file the record came from, for a warning when it is longer;
// program is the name the text tells the reader to build it back with.
std::string RenderCatalogue(const Record& record, uint64_t file_size = kCatalogueRecordBytes,
                            const std::string& program = "sammeldisk-catalog");

struct ParseError {
  int line = 0;
  std::string field;  // the key or section the error concerns; empty for a malformed line
  std::string message;
};

struct ParseResult {
  InstallCatalogue catalogue;
  std::vector<ParseError> errors;
};
ParseResult ParseCatalogue(std::string_view ini_text);

}  // namespace catalog
