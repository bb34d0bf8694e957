// dostext: turns a UTF-8 text file into a DOS text file, code page 437 with CR LF line ends,
// as the programs read their overview texts.
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/host/command_line.h"
#include "tools/codepage/utf8_cp437.h"

namespace {

constexpr host::ProgramUsage kUsage = {
    "IN-UTF8.txt OUT-DOS.txt",
    "Writes the UTF-8 text IN-UTF8.txt as a DOS text, in code page 437 with CR LF line ends.",
};

}  // namespace

int main(int argc, char** argv) {
  host::CommandLine command_line;
  int status = host::ReadCommandLine(argc, argv, kUsage, host::OptionSyntax::kHost, command_line);
  if (status >= 0) return status;
  const std::vector<char*>& arguments = command_line.arguments;
  const std::string& program = command_line.program;
  if (arguments.size() != 3) return host::RefuseCommandLine(command_line, kUsage);
  std::ifstream in(arguments[1], std::ios::binary);
  if (!in) {
    std::cerr << program << ": cannot read " << arguments[1] << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  std::string out;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    codepage::Conversion conversion = codepage::Utf8ToBytes(line);
    if (!conversion.ok) {
      std::cerr << arguments[1] << ":" << number << ": " << conversion.error << "\n";
      return 1;
    }
    out += conversion.bytes + "\r\n";
  }
  std::ofstream file(arguments[2], std::ios::binary | std::ios::trunc);
  file << out;
  if (!file.flush()) {
    std::cerr << program << ": cannot write " << arguments[2] << "\n";
    return 1;
  }
  return 0;
}
