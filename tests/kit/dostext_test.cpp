// dostext: the overview text of a medium goes from UTF-8 to code page 437 with CR LF line ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/kit/child_process.h"

namespace {

using kit_test::ReadFile;
using kit_test::RunProcess;
using kit_test::ScratchDirectory;
using kit_test::WriteFile;

TEST(DosText, ConvertsCharactersAndLineEnds) {
  struct Case {
    const char* name;
    std::string utf8;
    std::string dos;
  };
  const Case cases[] = {
      {"umlauts and box drawing", "Übersicht: Größe\n╔═╗\n", "\x9A" "bersicht: Gr\x94\xE1" "e\r\n\xC9\xCD\xBB\r\n"},
      {"CR LF stays CR LF", "eins\r\nzwei\r\n", "eins\r\nzwei\r\n"},
      {"a last line without its end gets one", "eins\nzwei", "eins\r\nzwei\r\n"},
      {"empty lines stay", "\n\nx\n", "\r\n\r\nx\r\n"},
      {"an empty file stays empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    WriteFile(dir / "in.txt", c.utf8);
    auto result = RunProcess({DOSTEXT_PROGRAM, "in.txt", "out.txt"}, dir.path());
    ASSERT_EQ(result.exit_code, 0) << result.output;
    EXPECT_EQ(ReadFile(dir / "out.txt"), c.dos);
  }
}

TEST(DosText, NamesTheLineOfACharacterThatCodePage437Lacks) {
  ScratchDirectory dir;
  WriteFile(dir / "in.txt", "Preis:\n5 €\n");
  auto result = RunProcess({DOSTEXT_PROGRAM, "in.txt", "out.txt"}, dir.path());
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.output.find("in.txt:2: character 3 '€' (U+20AC) is not in code page 437"), std::string::npos)
      << result.output;
}

TEST(DosText, ADashIsStandardInputOrOutput) {
  const std::string utf8 = "Größe\n", dos = "Gr\x94\xE1" "e\r\n";
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string output;
    bool writes_file;
  };
  const Case cases[] = {
      {{"in.txt", "-"}, "", dos, false},
      {{"-", "out.txt"}, utf8, "", true},
      {{"-", "-"}, utf8, dos, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    ScratchDirectory dir;
    WriteFile(dir / "in.txt", utf8);
    std::vector<std::string> argv{DOSTEXT_PROGRAM};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    auto result = RunProcess(argv, dir.path(), c.input);
    ASSERT_EQ(result.exit_code, 0) << result.output;
    EXPECT_EQ(result.output, c.output);
    if (c.writes_file) {
      EXPECT_EQ(ReadFile(dir / "out.txt"), dos);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "-"));
  }
  auto bad = RunProcess({DOSTEXT_PROGRAM, "-", "-"}, ".", "5 €\n");
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_NE(bad.output.find("standard input:1: character 3"), std::string::npos) << bad.output;
}

}  // namespace
