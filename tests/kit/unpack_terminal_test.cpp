// The host's unpacking program in a pseudo-terminal: Ctrl-\ at its question ends it as the
// signal does, with the terminal as it was and no new file left beside the old one.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/kit/child_process.h"
#include "tests/kit/pty_session.h"
#include "tests/support/directory_names.h"

namespace {

namespace fs = std::filesystem;
using kit_test::ReadFile;
using kit_test::WriteFile;

bool HasWord(const std::string& text, const std::string& word) {
  std::istringstream words(text);
  for (std::string item; words >> item;)
    if (item == word) return true;
  return false;
}

TEST(UnpackTerminal, CtrlBackslashAtTheQuestionRestoresTheTerminalAndRemovesTheNewFile) {
  kit_test::ScratchDirectory scratch;
  std::string folder = scratch / "folder", target = scratch / "target", archive = scratch / "SPIEL.EXE";
  fs::create_directories(folder);
  fs::create_directories(target);
  WriteFile(folder + "/SPIEL.BAT", "neu\n");
  WriteFile(target + "/SPIEL.BAT", "alt");
  auto packed = kit_test::RunProcess({PACK_PROGRAM, "--target", "host", folder, archive});
  ASSERT_EQ(packed.exit_code, 0) << packed.output;
  // The shell outlives the signal, then shows the terminal's settings.
  kit_test::PtySession session({"/bin/sh", "-c", "trap : QUIT; \"$0\"; echo \"status $?\"; stty -a", archive}, target,
                               {{"TERM", "xterm"}}, {});
  ASSERT_TRUE(session.WaitFor("Overwrite[Y/N]")) << session.Screen();
  session.Type("\x1c");
  ASSERT_TRUE(session.WaitFor("status 131")) << session.Screen();
  EXPECT_EQ(session.WaitForExit(), 0);
  std::string screen = session.Screen();
  EXPECT_TRUE(HasWord(screen, "icanon") && HasWord(screen, "echo")) << screen;
  EXPECT_FALSE(HasWord(screen, "-icanon") || HasWord(screen, "-echo")) << screen;
  EXPECT_EQ(test_support::DirectoryNames(target), std::vector<std::string>{"SPIEL.BAT"});
  EXPECT_EQ(ReadFile(target + "/SPIEL.BAT"), "alt");
}

}  // namespace
