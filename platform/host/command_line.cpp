#include "platform/host/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <getopt.h>
#include <unistd.h>

#include "sammeldisk_version.h"

namespace host {
namespace {

// The name the program was called by: the last part of argv[0].
std::string ProgramName(const char* argv0) {
  if (!argv0 || !*argv0) return "sammeldisk";
  const char* slash = std::strrchr(argv0, '/');
  // "/usr/bin/show" gives "show"; a path that ends in a slash is kept whole.
  return slash && slash[1] ? slash + 1 : argv0;
}

// "Usage: NAME ..." for every form, then the summary and the options.
void PrintUsage(std::FILE* stream, const std::string& name, const ProgramUsage& usage, OptionSyntax syntax) {
  const char* lead = "Usage: ";
  const char* line = usage.synopsis;
  do {
    const char* end = std::strchr(line, '\n');
    int length = end ? static_cast<int>(end - line) : static_cast<int>(std::strlen(line));
    std::fprintf(stream, "%s%s%s%.*s\n", lead, name.c_str(), length ? " " : "", length, line);
    lead = "       ";
    line += length + (end ? 1 : 0);
  } while (*line);
  std::fprintf(stream, "%s\n\n%s", usage.summary, usage.options_help);
  if (syntax == OptionSyntax::kHost)
    std::fprintf(stream,
                 "  -h, --help     show this help and exit\n"
                 "  -V, --version  show the version and exit\n");
  else
    std::fprintf(stream,
                 "  --help     show this help and exit\n"
                 "  --version  show the version and exit\n");
}

void PrintVersion(const std::string& name) {
  std::printf("%s (Sammeldisk) %s\nLicense: MIT\n", name.c_str(), kSammeldiskVersion);
}

void PointToHelp(const std::string& name) {
  std::fprintf(stderr, "Try '%s --help' for more information.\n", name.c_str());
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

// The DOS programs' rule: the arguments are the DOS program's, but for --help, --version and "--".
int ReadDosCommandLine(int argc, char** argv, const ProgramUsage& usage, CommandLine& line) {
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (options_end || std::strncmp(argument, "--", 2) != 0) {
      line.arguments.push_back(argv[i]);
    } else if (std::strcmp(argument, "--") == 0) {
      options_end = true;
    } else if (std::strcmp(argument, "--help") == 0) {
      PrintUsage(stdout, line.program, usage, OptionSyntax::kDos);
      return AnswerOnStandardOutput();
    } else if (std::strcmp(argument, "--version") == 0) {
      PrintVersion(line.program);
      return AnswerOnStandardOutput();
    } else {
      return RefuseCommandLine(line, std::string("unrecognized option '") + argument + "'");
    }
  }
  return -1;
}

int ReadHostCommandLine(int argc, char** argv, const ProgramUsage& usage, CommandLine& line) {
  enum { kHelp = 'h', kVersion = 'V', kFirstOwn = 256 };
  std::vector<option> options;
  for (const Option* own = usage.options; own && own->name; ++own)
    options.push_back({own->name, own->takes_value ? required_argument : no_argument, nullptr,
                       kFirstOwn + static_cast<int>(options.size())});
  size_t own_count = options.size();
  options.push_back({"help", no_argument, nullptr, kHelp});
  options.push_back({"version", no_argument, nullptr, kVersion});
  options.push_back({nullptr, 0, nullptr, 0});
  // getopt_long reorders what it is given and names argv[0] in its messages: a copy, under
  // the name the program was called by.
  std::vector<char*> arguments(argv, argv + argc);
  std::string name = line.program;
  if (arguments.empty()) arguments.push_back(nullptr);
  arguments[0] = name.data();
  arguments.push_back(nullptr);
  int count = static_cast<int>(arguments.size() - 1);
  optind = 0;  // a fresh scan, also when a program reads a second command line
  opterr = 1;
  for (;;) {
    int found = getopt_long(count, arguments.data(), "hV", options.data(), nullptr);
    if (found == -1) break;
    if (found == kHelp) {
      PrintUsage(stdout, line.program, usage, OptionSyntax::kHost);
      return AnswerOnStandardOutput();
    }
    if (found == kVersion) {
      PrintVersion(line.program);
      return AnswerOnStandardOutput();
    }
    if (found >= kFirstOwn && static_cast<size_t>(found - kFirstOwn) < own_count) {
      const option& own = options[static_cast<size_t>(found - kFirstOwn)];
      line.options[own.name] = optarg ? optarg : "";
      continue;
    }
    // getopt_long has named the problem on standard error.
    PointToHelp(line.program);
    return 2;
  }
  for (int i = optind; i < count; ++i) line.arguments.push_back(arguments[static_cast<size_t>(i)]);
  // The kit's tools print their results; the DOS programs' output is their screen.
  static bool check_registered = false;
  if (!check_registered) check_registered = std::atexit(CheckStandardOutputAtExit) == 0;
  return -1;
}

}  // namespace

int ReadCommandLine(int argc, char** argv, const ProgramUsage& usage, OptionSyntax syntax,
                    CommandLine& line) {
  line.program = ProgramName(argc > 0 ? argv[0] : nullptr);
  std::snprintf(checked_program, sizeof checked_program, "%s", line.program.c_str());
  line.arguments.assign(argv, argv + (argc > 0 ? 1 : 0));
  line.options.clear();
  return syntax == OptionSyntax::kHost ? ReadHostCommandLine(argc, argv, usage, line)
                                       : ReadDosCommandLine(argc, argv, usage, line);
}

int RefuseCommandLine(const CommandLine& line, const std::string& problem) {
  std::fprintf(stderr, "%s: %s\n", line.program.c_str(), problem.c_str());
  PointToHelp(line.program);
  return 2;
}

}  // namespace host
