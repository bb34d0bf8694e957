// dostext: turns a UTF-8 text file into a DOS text file, code page 437 with CR LF line ends,
// as the programs read their overview texts.
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "tools/codepage/utf8_cp437.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "Usage: dostext IN-UTF8.txt OUT-DOS.txt\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "dostext: cannot read " << argv[1] << ": " << std::strerror(errno) << "\n";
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
      std::cerr << argv[1] << ":" << number << ": " << conversion.error << "\n";
      return 1;
    }
    out += conversion.bytes + "\r\n";
  }
  std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
  file << out;
  if (!file.flush()) {
    std::cerr << "dostext: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
