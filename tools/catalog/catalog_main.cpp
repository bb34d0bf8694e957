// catalog: shows install.dat as INI text and builds install.dat from such text.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "platform/host/command_line.h"
#include "tools/catalog/catalogue_text.h"
#include "tools/output/ending_signals.h"
#include "tools/output/output_target.h"
#include "tools/output/whole_file.h"

namespace {

constexpr host::ProgramUsage kUsage = {
    "show INSTALL.DAT [TEXT.ini]\nbuild TEXT.ini INSTALL.DAT",
    "Shows a collection's catalogue install.dat as INI text, and builds it from such text.\n"
    "A file named - is standard input, or standard output where it is written.",
};

// As the program was called, for its messages.
std::string program = "catalog";

bool ReadWholeFile(const std::string& path, std::string& contents) {
  return host::IsStandardStream(path) ? whole_file::ReadFrom(STDIN_FILENO, contents) : whole_file::Read(path, contents);
}

// "standard input" for "-", as the messages name it.
std::string Named(const std::string& path, const char* stream) {
  return host::IsStandardStream(path) ? stream : path;
}

bool WriteAtomically(const std::string& path, const void* bytes, size_t size, std::string& problem);

int Show(const std::string& path, const std::string& text_path) {
  std::string contents;
  if (!ReadWholeFile(path, contents)) {
    std::cerr << program << ": cannot read " << Named(path, "standard input") << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  if (contents.size() < kCatalogueRecordBytes) {
    std::cerr << program << ": " << Named(path, "standard input") << " holds " << contents.size() << " bytes, but a catalogue is "
              << kCatalogueRecordBytes << " bytes long (the installer would stop with run-time error 100)\n";
    return 1;
  }
  catalog::Record record;
  std::memcpy(record, contents.data(), kCatalogueRecordBytes);
  std::string text = catalog::RenderCatalogue(record, contents.size(), program);
  if (host::IsStandardStream(text_path)) {
    std::cout << text;
    return std::cout.flush() ? 0 : 1;
  }
  std::string problem;
  if (!WriteAtomically(text_path, text.data(), text.size(), problem)) {
    std::cerr << program << ": " << problem << "\n";
    return 1;
  }
  return 0;
}

// Writes beside the target and renames, so that a failed build leaves no file behind and never
// a half-written one in place of an older catalogue; what is neither a file nor a block device
// is refused rather than replaced by a file.
bool WriteAtomically(const std::string& path, const void* bytes, size_t size, std::string& problem) {
  // A catalogue is an ordinary file of the medium.
  return output_target::WriteWhole(path, "the output", {std::string_view(static_cast<const char*>(bytes), size)}, 0666,
                                   problem);
}

int Build(const std::string& text_path, const std::string& record_path) {
  std::string text;
  if (!ReadWholeFile(text_path, text)) {
    std::cerr << program << ": cannot read " << Named(text_path, "standard input") << ": " << std::strerror(errno)
              << "\n";
    return 1;
  }
  catalog::ParseResult parsed = catalog::ParseCatalogue(text);
  if (!parsed.errors.empty()) {
    for (const catalog::ParseError& error : parsed.errors) {
      std::cerr << Named(text_path, "standard input") << ":" << error.line << ": ";
      if (!error.field.empty()) std::cerr << error.field << ": ";
      std::cerr << error.message << "\n";
    }
    std::cerr << program << ": " << Named(record_path, "the catalogue") << " not written\n";
    return 1;
  }
  catalog::Record record;
  EncodeCatalogueRecord(parsed.catalogue, record);
  if (host::IsStandardStream(record_path)) {
    std::cout.write(reinterpret_cast<const char*>(record), kCatalogueRecordBytes);
    return std::cout.flush() ? 0 : 1;
  }
  std::string problem;
  if (!WriteAtomically(record_path, record, kCatalogueRecordBytes, problem)) {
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
  std::vector<std::string> args(line.arguments.begin() + 1, line.arguments.end());
  program = line.program;
  ending_signals::Install();
  if (args.empty()) return host::RefuseCommandLine(line, "missing command: show or build");
  size_t wanted = args[0] == "show" ? 2 : args[0] == "build" ? 3 : 0;
  if (!wanted) return host::RefuseCommandLine(line, "unknown command '" + args[0] + "': show or build");
  if (args.size() < wanted) return host::RefuseCommandLine(line, "missing operand after '" + args.back() + "'");
  if (args.size() > 3) return host::RefuseCommandLine(line, "extra operand '" + args[3] + "'");
  if (args[0] == "show") return Show(args[1], args.size() == 3 ? args[2] : "-");
  return Build(args[1], args[2]);
}
