// The host programs' own options ahead of their arguments: which arguments are options in
// each syntax, what --help, --version and a wrong option answer, and on which stream.
#include "platform/host/command_line.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

constexpr host::Option kOptions[] = {{"target", true}, {"test", false}, {"list", false}, {nullptr, false}};
constexpr host::ProgramUsage kUsage = {"FOLDER ARCHIVE\n--list ARCHIVE", "Packs things.", kOptions,
                                       "  --target T  pack for T\n"};

struct Answer {
  int status = 0;
  std::vector<std::string> arguments;
  std::map<std::string, std::string> options;
  std::string out;
  std::string err;
};

Answer Read(std::vector<std::string> argv, host::OptionSyntax syntax) {
  std::vector<char*> pointers;
  for (std::string& argument : argv) pointers.push_back(argument.data());
  std::vector<char*> given = pointers;
  host::CommandLine line;
  Answer answer;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  answer.status = host::ReadCommandLine(static_cast<int>(pointers.size()), pointers.data(), kUsage, syntax, line);
  answer.out = testing::internal::GetCapturedStdout();
  answer.err = testing::internal::GetCapturedStderr();
  for (char* argument : line.arguments) answer.arguments.push_back(argument);
  answer.options = line.options;
  EXPECT_EQ(pointers, given) << "the caller's argv stays in its order";
  return answer;
}

using Syntax = host::OptionSyntax;
using Options = std::map<std::string, std::string>;

TEST(CommandLine, OperandsGoToTheProgramAndOptionsAreReadWhereverTheyStand) {
  struct Case {
    const char* name;
    Syntax syntax;
    std::vector<std::string> argv;
    std::vector<std::string> arguments;
    Options options;
  };
  const Case cases[] = {
      {"dos_keeps_single_dash_slash_and_own_long_options", Syntax::kDos, {"start", "-x", "/Y", "-h", "MENU"},
       {"start", "-x", "/Y", "-h", "MENU"}, {}},
      {"dos_double_dash_ends_options", Syntax::kDos, {"start", "--", "--help"}, {"start", "--help"}, {}},
      {"host_dash_alone_is_an_operand", Syntax::kHost, {"pack", "-", "B"}, {"pack", "-", "B"}, {}},
      {"host_value_as_next_argument", Syntax::kHost, {"pack", "--target", "dos", "F", "A"}, {"pack", "F", "A"},
       {{"target", "dos"}}},
      {"host_value_after_equals", Syntax::kHost, {"pack", "--target=dos", "F"}, {"pack", "F"}, {{"target", "dos"}}},
      {"host_options_after_the_operands", Syntax::kHost, {"pack", "F", "A", "--target", "host", "--list"},
       {"pack", "F", "A"}, {{"target", "host"}, {"list", ""}}},
      {"host_unambiguous_abbreviation", Syntax::kHost, {"pack", "--ta=host", "--l", "F"}, {"pack", "F"},
       {{"target", "host"}, {"list", ""}}},
      {"host_last_value_counts", Syntax::kHost, {"pack", "--target=dos", "--target=host"}, {"pack"},
       {{"target", "host"}}},
      {"host_double_dash_ends_options", Syntax::kHost, {"pack", "--list", "--", "-F", "--version"},
       {"pack", "-F", "--version"}, {{"list", ""}}},
      {"host_empty_value", Syntax::kHost, {"pack", "--target=", "F"}, {"pack", "F"}, {{"target", ""}}},
      {"no_arguments", Syntax::kHost, {"pack"}, {"pack"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Answer answer = Read(c.argv, c.syntax);
    EXPECT_EQ(answer.status, -1) << answer.err;
    EXPECT_EQ(answer.arguments, c.arguments);
    EXPECT_EQ(answer.options, c.options);
    EXPECT_EQ(answer.out + answer.err, "");
  }
}

TEST(CommandLine, HelpAndVersionAnswerOnStandardOutputWithTheNameAsCalled) {
  const std::string version = std::string("other-name (Sammeldisk) ") + SAMMELDISK_VERSION + "\nLicense: MIT\n";
  struct Case {
    Syntax syntax;
    std::vector<std::string> help, version;
    const char* help_lines;
  };
  const Case cases[] = {
      {Syntax::kDos, {"/usr/bin/sammeldisk-pack", "F", "--help", "--bogus"}, {"./bin/other-name", "--version"},
       "  --help     show this help and exit\n  --version  show the version and exit\n"},
      {Syntax::kHost, {"/usr/bin/sammeldisk-pack", "F", "--help", "--bogus"}, {"./bin/other-name", "--vers"},
       "  -h, --help     show this help and exit\n  -V, --version  show the version and exit\n"},
      {Syntax::kHost, {"/usr/bin/sammeldisk-pack", "-h"}, {"./bin/other-name", "F", "-V"},
       "  -h, --help     show this help and exit\n  -V, --version  show the version and exit\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.help[c.help.size() - 1 - (c.help.size() > 2)]);
    Answer help = Read(c.help, c.syntax);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, std::string("Usage: sammeldisk-pack FOLDER ARCHIVE\n"
                                    "       sammeldisk-pack --list ARCHIVE\n"
                                    "Packs things.\n\n"
                                    "  --target T  pack for T\n") +
                            c.help_lines);
    EXPECT_EQ(help.err, "");
    Answer answer = Read(c.version, c.syntax);
    EXPECT_EQ(answer.status, 0);
    EXPECT_EQ(answer.out, version);
    EXPECT_EQ(answer.err, "");
  }
}

TEST(CommandLine, AWrongOptionIsOneLineAndAPointerToHelpOnStandardError) {
  struct Case {
    Syntax syntax;
    std::vector<std::string> argv;
    const char* problem;
  };
  const Case cases[] = {
      {Syntax::kDos, {"bin/pack", "F", "--help-me", "--help"}, "pack: unrecognized option '--help-me'"},
      {Syntax::kHost, {"bin/pack", "F", "--bogus", "--help"}, "pack: unrecognized option '--bogus'"},
      {Syntax::kHost, {"bin/pack", "-x"}, "pack: invalid option -- 'x'"},
      {Syntax::kHost, {"bin/pack", "--targets"}, "pack: unrecognized option '--targets'"},
      {Syntax::kHost, {"bin/pack", "F", "--target"}, "pack: option '--target' requires an argument"},
      {Syntax::kHost, {"bin/pack", "--list=yes", "F"}, "pack: option '--list' doesn't allow an argument"},
      {Syntax::kHost, {"bin/pack", "--t", "F"}, "pack: option '--t' is ambiguous; possibilities: '--target' '--test'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    Answer answer = Read(c.argv, c.syntax);
    EXPECT_EQ(answer.status, 2);
    EXPECT_EQ(answer.out, "");
    EXPECT_EQ(answer.err, std::string(c.problem) + "\nTry 'pack --help' for more information.\n");
  }
}

TEST(CommandLine, AWrongFormNamesTheProblemOnStandardError) {
  host::CommandLine line;
  line.program = "sammeldisk-pack";
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(host::RefuseCommandLine(line, "missing operand"), 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "sammeldisk-pack: missing operand\nTry 'sammeldisk-pack --help' for more information.\n");
}

}  // namespace
