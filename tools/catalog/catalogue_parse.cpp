#include <ini.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <map>
#include <string>

#include "tools/catalog/catalogue_text.h"
#include "tools/codepage/utf8_cp437.h"

namespace catalog {
namespace {

constexpr std::string_view kCatalogueSection = "Catalogue";
constexpr std::string_view kSlotSection = "Slot";
constexpr size_t kLongestLine = 60000;

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view Trim(std::string_view text) {
  size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string_view::npos) return {};
  size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

// A section name: 0 for [Catalogue], 1 to 30 for [Slot N]; -1 with a message otherwise.
int SectionNumber(std::string_view name, std::string& message) {
  name = Trim(name);
  if (EqualsIgnoringCase(name, kCatalogueSection)) return 0;
  if (name.size() > kSlotSection.size() && EqualsIgnoringCase(name.substr(0, kSlotSection.size()), kSlotSection)) {
    std::string_view digits = Trim(name.substr(kSlotSection.size()));
    int number = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error == std::errc() && end == digits.data() + digits.size() && !digits.empty()) {
      if (number > kCatalogueSlots) {
        message = "more than 30 slots: a catalogue holds slots 1 to 30 only";
        return -1;
      }
      if (number >= 1) return number;
      message = "slots are numbered 1 to 30";
      return -1;
    }
  }
  message = "unknown section; the sections are [Catalogue] and [Slot 1] to [Slot 30]";
  return -1;
}

struct Parser {
  std::string_view text;
  size_t offset = 0;
  int line = 0;  // the line that the reader handed over last
  ParseResult result;
  std::map<std::string, int> seen;  // "section/key" to the line that set it

  void Error(std::string field, std::string message) { result.errors.push_back({line, std::move(field), std::move(message)}); }
};

// fgets for an in-memory text, counting the lines it hands out.
char* ReadLine(char* buffer, int size, void* stream) {
  auto& parser = *static_cast<Parser*>(stream);
  if (parser.offset >= parser.text.size() || size < 2) return nullptr;
  if (parser.offset == 0 || parser.text[parser.offset - 1] == '\n') ++parser.line;
  size_t end = parser.text.find('\n', parser.offset);
  end = end == std::string_view::npos ? parser.text.size() : end + 1;
  size_t count = std::min(end - parser.offset, static_cast<size_t>(size - 1));
  std::memcpy(buffer, parser.text.data() + parser.offset, count);
  buffer[count] = '\0';
  parser.offset += count;
  return buffer;
}

// The text of a value: quoted, everything between the first and the last quote.
bool TextValue(Parser& parser, const char* key, std::string_view value, uint8_t capacity, auto& target) {
  if (!value.empty() && value.front() == '"') {
    if (value.size() < 2 || value.back() != '"') {
      parser.Error(key, "the closing double quote is missing");
      return false;
    }
    value = value.substr(1, value.size() - 2);
  }
  codepage::Conversion conversion = codepage::Utf8ToBytes(value);
  if (!conversion.ok) {
    parser.Error(key, conversion.error);
    return false;
  }
  if (conversion.bytes.size() > capacity) {
    parser.Error(key, "the text has " + std::to_string(conversion.bytes.size()) + " characters, at most " +
                          std::to_string(capacity) + " fit");
    return false;
  }
  target.Clear();
  for (char ch : conversion.bytes) target.Append(static_cast<uint8_t>(ch));
  return true;
}

// A 16-bit integer, written signed or unsigned.
bool IntegerValue(Parser& parser, const char* key, std::string_view value, int16_t& target) {
  int number = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (value.empty() || error != std::errc() || end != value.data() + value.size() || number < -32768 ||
      number > 65535) {
    parser.Error(key, "'" + std::string(value) +
                          "' is not a whole number from -32768 to 65535 (comments go on lines of their own)");
    return false;
  }
  target = static_cast<int16_t>(static_cast<uint16_t>(number));
  return true;
}

int HandleValue(void* user, const char* section, const char* name, const char* raw_value) {
  auto& parser = *static_cast<Parser*>(user);
  std::string_view value = raw_value;
  std::string message;
  int number = SectionNumber(section, message);
  if (*section == '\0') {
    parser.Error(name, "a key outside any section; start with [Catalogue] or [Slot N]");
    return 0;
  }
  if (number < 0) return 1;  // reported at the section's own line

  static constexpr const char* kSlotKeys[] = {"TargetDir", "Description", "Kind", "ArchiveFile",
                                              "StartCommand", "InstallCommand", "MenuOnly"};
  const char* key = nullptr;
  if (number == 0) {
    if (EqualsIgnoringCase(name, "Title")) key = "Title";
  } else {
    for (const char* candidate : kSlotKeys)
      if (EqualsIgnoringCase(name, candidate)) key = candidate;
  }
  if (!key) {
    parser.Error(name, number == 0 ? "unknown key in [Catalogue]; the one key there is Title"
                                   : "unknown key in [Slot " + std::to_string(number) +
                                         "]; the keys are TargetDir, Description, Kind, ArchiveFile, "
                                         "StartCommand, InstallCommand and MenuOnly");
    return 0;
  }
  std::string seen_key = std::to_string(number) + "/" + key;
  if (auto it = parser.seen.find(seen_key); it != parser.seen.end()) {
    parser.Error(key, "given twice in this section (first on line " + std::to_string(it->second) + ")");
    return 0;
  }
  parser.seen[seen_key] = parser.line;

  InstallCatalogue& catalogue = parser.result.catalogue;
  if (number == 0) return TextValue(parser, key, value, 50, catalogue.Title);
  CatalogueEntry& entry = catalogue.Slot[number];
  std::string_view k = key;
  if (k == "TargetDir") return TextValue(parser, key, value, 25, entry.TargetDir);
  if (k == "Description") return TextValue(parser, key, value, 60, entry.Description);
  if (k == "ArchiveFile") return TextValue(parser, key, value, 25, entry.ArchiveFile);
  if (k == "StartCommand") return TextValue(parser, key, value, 25, entry.StartCommand);
  if (k == "InstallCommand") return TextValue(parser, key, value, 25, entry.InstallCommand);
  if (k == "Kind") return IntegerValue(parser, key, value, entry.Kind);
  return IntegerValue(parser, key, value, entry.MenuOnly);
}

// The lines that the INI reader would pass over or take wrongly: section headers that name no
// section of the catalogue, and lines that are neither comment, section nor key = value.
void CheckLineShapes(Parser& parser) {
  std::string_view text = parser.text;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  int line = 0;
  size_t start = 0;
  while (start < text.size()) {
    ++line;
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view content = Trim(text.substr(start, end - start));
    start = end + 1;
    if (content.empty() || content.front() == ';' || content.front() == '#') continue;
    if (content.front() == '[') {
      size_t close = content.find(']');
      std::string_view after = close == std::string_view::npos ? "" : Trim(content.substr(close + 1));
      std::string message;
      if (close == std::string_view::npos || (!after.empty() && after.front() != ';')) {
        parser.result.errors.push_back({line, std::string(content), "a section header is [Name] alone on its line"});
      } else if (SectionNumber(content.substr(1, close - 1), message) < 0) {
        parser.result.errors.push_back({line, std::string(content.substr(0, close + 1)), message});
      }
      continue;
    }
    if (content.find_first_of("=:") == std::string_view::npos)
      parser.result.errors.push_back({line, "", "expected Key = value, a [section] or a ';' comment"});
  }
}

}  // namespace

ParseResult ParseCatalogue(std::string_view ini_text) {
  // Values are taken whole: a ';' inside a description is text, and an indented line is a key
  // of its own, not the continuation of the one before.
  ini_allow_inline_comments = false;
  ini_allow_multiline = false;
  // Every line whole: the line buffer is made to fit the longest line, with room for its line
  // end and the terminating zero (the library cuts longer lines silently).
  size_t longest = 0;
  int line = 0;
  Parser parser;
  for (size_t start = 0; start < ini_text.size();) {
    ++line;
    size_t end = ini_text.find('\n', start);
    if (end == std::string_view::npos) end = ini_text.size();
    if (end - start > kLongestLine) {
      parser.result.errors.push_back({line, "", "the line is longer than " + std::to_string(kLongestLine) + " bytes"});
      return std::move(parser.result);
    }
    longest = std::max(longest, end - start);
    start = end + 1;
  }
  ini_use_stack = true;
  ini_max_line = static_cast<int>(std::max<size_t>(200, longest + 3));

  parser.text = ini_text;
  CheckLineShapes(parser);
  ini_parse_stream(ReadLine, &parser, HandleValue, &parser);
  std::stable_sort(parser.result.errors.begin(), parser.result.errors.end(),
                   [](const ParseError& a, const ParseError& b) { return a.line < b.line; });
  return std::move(parser.result);
}

}  // namespace catalog
