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
    "Writes the UTF-8 text IN-UTF8.txt as a DOS text, in code page 437 with CR LF line ends.\n"
    "IN-UTF8.txt - is standard input, OUT-DOS.txt - standard output.",
};

}  // namespace

int main(int argc, char** argv) {
  host::CommandLine command_line;
  int status = host::ReadCommandLine(argc, argv, kUsage, host::OptionSyntax::kHost, command_line);
  if (status >= 0) return status;
  const std::vector<char*>& arguments = command_line.arguments;
  const std::string& program = command_line.program;
  if (arguments.size() < 3)
    return host::RefuseCommandLine(command_line, arguments.size() == 1 ? "missing operands" : "missing operand");
  if (arguments.size() > 3) return host::RefuseCommandLine(command_line, std::string("extra operand '") + arguments[3] + "'");
  const std::string in_name = arguments[1], out_name = arguments[2];
  bool from_stdin = host::IsStandardStream(in_name), to_stdout = host::IsStandardStream(out_name);
  std::ifstream file_in;
  if (!from_stdin) file_in.open(in_name, std::ios::binary);
  std::istream& in = from_stdin ? std::cin : file_in;
  const std::string shown_in = from_stdin ? "standard input" : in_name;
  if (!in) {
    std::cerr << program << ": cannot read " << shown_in << ": " << std::strerror(errno) << "\n";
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
      std::cerr << shown_in << ":" << number << ": " << conversion.error << "\n";
      return 1;
    }
    out += conversion.bytes + "\r\n";
  }
  if (in.bad()) {
    std::cerr << program << ": cannot read " << shown_in << "\n";
    return 1;
  }
  if (to_stdout) {
    std::cout << out;
    return std::cout.flush() ? 0 : 1;
  }
  std::ofstream file(out_name, std::ios::binary | std::ios::trunc);
  file << out;
  if (!file.flush()) {
    std::cerr << program << ": cannot write " << out_name << "\n";
    return 1;
  }
  return 0;
}
