// The host programs' own command-line manners: --help, --version, the kit tools' options read
// the GNU way, and a wrong command line as an error, ahead of what the program itself does.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace host {

// Which arguments are the host program's options.
enum class OptionSyntax {
  // getopt_long: options before or after the operands, "--name=value" and "--name value",
  // unambiguous abbreviations, -h and -V; "-" alone is an operand.
  kHost,
  // Only --help, --version and "--" are the host's: "/X", "-X" and every other argument stay
  // the DOS program's own.
  kDos,
};

// One of the program's own options, under the host's syntax.
struct Option {
  const char* name;  // without the dashes: "target"
  bool takes_value;
};

struct ProgramUsage {
  // What follows the program's name, one line per form: "show INSTALL.DAT\nbuild TEXT INSTALL.DAT".
  const char* synopsis;
  // One sentence on what the program does.
  const char* summary;
  // The program's own options, ended by one without a name, and their lines in the help.
  const Option* options = nullptr;
  const char* options_help = "";
};

struct CommandLine {
  std::string program;           // the name the program was called by
  std::vector<char*> arguments;  // argv[0], then the operands in their order
  // The own options given, by name as the usage spells them; a value given twice is the last.
  std::map<std::string, std::string> options;

  bool Has(const std::string& name) const { return options.count(name) != 0; }
  std::string Value(const std::string& name, const std::string& otherwise = "") const {
    auto found = options.find(name);
    return found == options.end() ? otherwise : found->second;
  }
};

// Reads the options: --help prints the usage and --version the version, both on standard
// output, and end with 0; an unknown option, an ambiguous abbreviation or a missing value
// prints one line naming it and a pointer to --help on standard error and ends with 2.
// "--" ends the options and is dropped. Returns -1 when the program goes on with `line`,
// otherwise the exit status. Under the host's syntax, standard output that could not be
// written turns the program's end into a message and exit status 1.
int ReadCommandLine(int argc, char** argv, const ProgramUsage& usage, OptionSyntax syntax,
                    CommandLine& line);

// For a command line of the wrong form: "NAME: problem" and the pointer to --help on standard
// error, and the status 2.
int RefuseCommandLine(const CommandLine& line, const std::string& problem);

// The operand "-": standard input or output, where a program takes it so.
inline bool IsStandardStream(const std::string& operand) { return operand == "-"; }

}  // namespace host
