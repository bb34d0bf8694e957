// catalog: shows install.dat as INI text and builds install.dat from such text.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host/command_line.h"
#include "tools/catalog/catalogue_text.h"

namespace {

constexpr host::ProgramUsage kUsage = {
    "show INSTALL.DAT\nbuild TEXT.ini INSTALL.DAT",
    "Shows a collection's catalogue install.dat as INI text, and builds it from such text.",
};

// As the program was called, for its messages.
std::string program = "catalog";

bool ReadWholeFile(const std::string& path, std::string& contents) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  contents.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

int Show(const std::string& path) {
  std::string contents;
  if (!ReadWholeFile(path, contents)) {
    std::cerr << program << ": cannot read " << path << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  if (contents.size() < kCatalogueRecordBytes) {
    std::cerr << program << ": " << path << " holds " << contents.size() << " bytes, but a catalogue is "
              << kCatalogueRecordBytes << " bytes long (the installer would stop with run-time error 100)\n";
    return 1;
  }
  catalog::Record record;
  std::memcpy(record, contents.data(), kCatalogueRecordBytes);
  std::cout << catalog::RenderCatalogue(record, contents.size(), program);
  return std::cout.flush() ? 0 : 1;
}

// Writes beside the target and renames, so that a failed build leaves no file behind and never
// a half-written one in place of an older catalogue.
bool WriteAtomically(const std::string& path, const catalog::Record& record, std::string& problem) {
  std::string temporary = path + ".XXXXXX";
  int fd = mkstemp(temporary.data());
  if (fd < 0) {
    problem = "cannot create a file beside " + path + ": " + std::strerror(errno);
    return false;
  }
  bool written = write(fd, record, kCatalogueRecordBytes) == static_cast<ssize_t>(kCatalogueRecordBytes);
  int saved_errno = errno;
  // mkstemp makes the file private; a catalogue is an ordinary file of the medium.
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  if (close(fd) != 0 && written) written = false, saved_errno = errno;
  if (written && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  if (written) saved_errno = errno;
  unlink(temporary.c_str());
  problem = "cannot write " + path + ": " + std::strerror(saved_errno);
  return false;
}

int Build(const std::string& text_path, const std::string& record_path) {
  std::string text;
  if (!ReadWholeFile(text_path, text)) {
    std::cerr << program << ": cannot read " << text_path << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  catalog::ParseResult parsed = catalog::ParseCatalogue(text);
  if (!parsed.errors.empty()) {
    for (const catalog::ParseError& error : parsed.errors) {
      std::cerr << text_path << ":" << error.line << ": ";
      if (!error.field.empty()) std::cerr << error.field << ": ";
      std::cerr << error.message << "\n";
    }
    std::cerr << program << ": " << record_path << " not written\n";
    return 1;
  }
  catalog::Record record;
  EncodeCatalogueRecord(parsed.catalogue, record);
  std::string problem;
  if (!WriteAtomically(record_path, record, problem)) {
    std::cerr << program << ": " << problem << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  host::CommandLine line;
  int status = host::ReadCommandLine(argc, argv, kUsage, host::OptionSyntax::kHost, line);
  if (status >= 0) return status;
  const std::vector<char*>& arguments = line.arguments;
  program = line.program;
  if (arguments.size() == 3 && std::strcmp(arguments[1], "show") == 0) return Show(arguments[2]);
  if (arguments.size() == 4 && std::strcmp(arguments[1], "build") == 0) return Build(arguments[2], arguments[3]);
  return host::RefuseCommandLine(line, kUsage);
}
