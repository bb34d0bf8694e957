#include "platform/host/command_line.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "sammeldisk_version.h"

namespace host {
namespace {

bool IsOption(const char* argument, OptionSyntax syntax) {
  if (syntax == OptionSyntax::kDos) return std::strncmp(argument, "--", 2) == 0;
  return argument[0] == '-' && argument[1] != '\0';
}

bool IsOwnOption(const char* argument, const ProgramUsage& usage) {
  for (const char* const* own = usage.own_options; own && *own; ++own) {
    size_t length = std::strlen(*own);
    if (std::strncmp(argument, *own, length) == 0 && (argument[length] == '\0' || argument[length] == '='))
      return true;
  }
  return false;
}

// The name the program was called by: the last part of argv[0].
std::string ProgramName(const char* argv0) {
  if (!argv0 || !*argv0) return "sammeldisk";
  const char* slash = std::strrchr(argv0, '/');
  return slash && slash[1] ? slash + 1 : argv0;
}

// "Usage: NAME ..." for every form, then the summary and the options.
void PrintUsage(std::FILE* stream, const std::string& name, const ProgramUsage& usage) {
  const char* lead = "Usage: ";
  const char* line = usage.synopsis;
  do {
    const char* end = std::strchr(line, '\n');
    int length = end ? static_cast<int>(end - line) : static_cast<int>(std::strlen(line));
    std::fprintf(stream, "%s%s%s%.*s\n", lead, name.c_str(), length ? " " : "", length, line);
    lead = "       ";
    line += length + (end ? 1 : 0);
  } while (*line);
  std::fprintf(stream,
               "%s\n\n%s"
               "  --help     show this help and exit\n"
               "  --version  show the version and exit\n",
               usage.summary, usage.own_options_help);
}

// For the messages of the check below, which runs after main has returned.
char checked_program[64];

// Output that cannot be written is an error, whatever main returned: /dev/full, and at the
// end a file system that fails only at close.
bool StandardOutputWritten(bool at_end) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) return false;
  return !at_end || close(STDOUT_FILENO) == 0 || errno == EBADF;
}

void ReportWriteError() {
  int error = errno;
  std::fprintf(stderr, "%s: write error%s%s\n", checked_program, error ? ": " : "", error ? std::strerror(error) : "");
}

void CheckStandardOutputAtExit() {
  errno = 0;
  if (StandardOutputWritten(true)) return;
  ReportWriteError();
  _exit(1);
}

int AnswerOnStandardOutput() {
  errno = 0;
  if (StandardOutputWritten(false)) return 0;
  ReportWriteError();
  return 1;
}

}  // namespace

int ReadCommandLine(int argc, char** argv, const ProgramUsage& usage, OptionSyntax syntax,
                    CommandLine& line) {
  line.program = ProgramName(argc > 0 ? argv[0] : nullptr);
  std::snprintf(checked_program, sizeof checked_program, "%s", line.program.c_str());
  line.arguments.assign(argv, argv + (argc > 0 ? 1 : 0));
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (options_end || !IsOption(argument, syntax) || IsOwnOption(argument, usage)) {
      line.arguments.push_back(argv[i]);
    } else if (std::strcmp(argument, "--") == 0) {
      options_end = true;
    } else if (std::strcmp(argument, "--help") == 0) {
      PrintUsage(stdout, line.program, usage);
      return AnswerOnStandardOutput();
    } else if (std::strcmp(argument, "--version") == 0) {
      std::printf("%s (Sammeldisk) %s\nLicense: MIT\n", line.program.c_str(), kSammeldiskVersion);
      return AnswerOnStandardOutput();
    } else {
      std::fprintf(stderr, "%s: unknown option %s\n", line.program.c_str(), argument);
      return RefuseCommandLine(line, usage);
    }
  }
  // The kit's tools print their results; the DOS programs' output is their screen.
  static bool check_registered = false;
  if (syntax == OptionSyntax::kHost && !check_registered) check_registered = std::atexit(CheckStandardOutputAtExit) == 0;
  return -1;
}

int RefuseCommandLine(const CommandLine& line, const ProgramUsage& usage) {
  PrintUsage(stderr, line.program, usage);
  return 2;
}

}  // namespace host
