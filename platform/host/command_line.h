// The host programs' own command-line manners: --help, --version, and an unknown option as an
// error, ahead of what the program itself reads from its arguments.
#pragma once
#include <string>
#include <vector>

namespace host {

// Which arguments are the host program's options.
enum class OptionSyntax {
  kHost,  // every argument that starts with '-', but '-' itself
  kDos,   // only one that starts with "--": "/X" and "-X" stay the DOS program's arguments
};

struct ProgramUsage {
  // What follows the program's name, one line per form: "show INSTALL.DAT\nbuild TEXT INSTALL.DAT".
  const char* synopsis;
  // One sentence on what the program does.
  const char* summary;
  // The program's own options, which it reads from its arguments itself: their names
  // ("--target", which also covers "--target=..."), then nullptr; and their lines in the help.
  const char* const* own_options = nullptr;
  const char* own_options_help = "";
};

struct CommandLine {
  std::string program;           // the name the program was called by
  std::vector<char*> arguments;  // argv[0], then the program's own arguments
};

// Reads the options: --help prints the usage and --version the version, both on standard
// output, and end with 0; any other option prints a message and the usage on standard error
// and ends with 2. "--" ends the options and is dropped. Returns -1 when the program goes on
// with `line`, otherwise the exit status. Under the host's syntax, standard output that could
// not be written turns the program's end into a message and exit status 1.
int ReadCommandLine(int argc, char** argv, const ProgramUsage& usage, OptionSyntax syntax,
                    CommandLine& line);

// For arguments of the wrong number or form: the usage on standard error, and the status 2.
int RefuseCommandLine(const CommandLine& line, const ProgramUsage& usage);

}  // namespace host
