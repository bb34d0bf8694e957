// The host programs' own options ahead of their arguments: which arguments are options in
// each syntax, what --help, --version and an unknown option answer, and on which stream.
#include "platform/host/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* kOwnOptions[] = {"--target", nullptr};
constexpr host::ProgramUsage kUsage = {"FOLDER ARCHIVE\n--list ARCHIVE", "Packs things.", kOwnOptions,
                                       "  --target T  pack for T\n"};

struct Answer {
  int status = 0;
  std::vector<std::string> arguments;
  std::string out;
  std::string err;
};

Answer Read(std::vector<std::string> argv, host::OptionSyntax syntax) {
  std::vector<char*> pointers;
  for (std::string& argument : argv) pointers.push_back(argument.data());
  host::CommandLine line;
  Answer answer;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  answer.status = host::ReadCommandLine(static_cast<int>(pointers.size()), pointers.data(), kUsage, syntax, line);
  answer.out = testing::internal::GetCapturedStdout();
  answer.err = testing::internal::GetCapturedStderr();
  for (char* argument : line.arguments) answer.arguments.push_back(argument);
  return answer;
}

using Syntax = host::OptionSyntax;

TEST(CommandLine, ArgumentsThatAreNotOptionsGoToTheProgram) {
  struct Case {
    const char* name;
    Syntax syntax;
    std::vector<std::string> argv;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"dos_keeps_single_dash_and_slash", Syntax::kDos, {"start", "-x", "/Y", "MENU"}, {"start", "-x", "/Y", "MENU"}},
      {"dos_double_dash_ends_options", Syntax::kDos, {"start", "--", "--help"}, {"start", "--help"}},
      {"host_dash_alone_is_an_argument", Syntax::kHost, {"pack", "-", "B"}, {"pack", "-", "B"}},
      {"host_own_option_and_its_value", Syntax::kHost, {"pack", "--target", "dos", "F", "A"},
       {"pack", "--target", "dos", "F", "A"}},
      {"host_own_option_with_equals", Syntax::kHost, {"pack", "--target=dos", "F"}, {"pack", "--target=dos", "F"}},
      {"host_double_dash_ends_options", Syntax::kHost, {"pack", "--", "-F", "--version"}, {"pack", "-F", "--version"}},
      {"no_arguments", Syntax::kHost, {"pack"}, {"pack"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Answer answer = Read(c.argv, c.syntax);
    EXPECT_EQ(answer.status, -1);
    EXPECT_EQ(answer.arguments, c.arguments);
    EXPECT_EQ(answer.out + answer.err, "");
  }
}

TEST(CommandLine, HelpAndVersionAnswerOnStandardOutputWithTheNameAsCalled) {
  for (Syntax syntax : {Syntax::kDos, Syntax::kHost}) {
    Answer help = Read({"/usr/bin/sammeldisk-pack", "F", "--help", "--bogus"}, syntax);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out,
              "Usage: sammeldisk-pack FOLDER ARCHIVE\n"
              "       sammeldisk-pack --list ARCHIVE\n"
              "Packs things.\n\n"
              "  --target T  pack for T\n"
              "  --help     show this help and exit\n"
              "  --version  show the version and exit\n");
    EXPECT_EQ(help.err, "");

    Answer version = Read({"./bin/other-name", "--version"}, syntax);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("other-name (Sammeldisk) ") + SAMMELDISK_VERSION + "\nLicense: MIT\n");
    EXPECT_EQ(version.err, "");
  }
}

TEST(CommandLine, AnUnknownOptionIsAnErrorWithTheUsageOnStandardError) {
  struct Case {
    Syntax syntax;
    const char* option;
  };
  for (const Case& c : {Case{Syntax::kDos, "--help-me"}, Case{Syntax::kHost, "--bogus"},
                        Case{Syntax::kHost, "-x"}, Case{Syntax::kHost, "--targets"}}) {
    SCOPED_TRACE(c.option);
    Answer answer = Read({"bin/pack", "F", c.option, "--help"}, c.syntax);
    EXPECT_EQ(answer.status, 2);
    EXPECT_EQ(answer.out, "");
    EXPECT_EQ(answer.err.rfind(std::string("pack: unknown option ") + c.option + "\nUsage: pack FOLDER ARCHIVE\n", 0), 0u)
        << answer.err;
  }
}

TEST(CommandLine, AWrongFormShowsTheUsageOnStandardError) {
  host::CommandLine line;
  line.program = "sammeldisk-pack";
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(host::RefuseCommandLine(line, kUsage), 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("Usage: sammeldisk-pack FOLDER ARCHIVE\n", 0), 0u);
}

}  // namespace
