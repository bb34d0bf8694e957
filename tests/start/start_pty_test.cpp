// The real program in a real terminal: tmux gives it a pseudo-terminal of 80 x 25, sends the
// keys and shows what the terminal displays. The child is started by the layer's own
// interpreter (COMSPEC unset) and leaves a marker file.
#include "tests/support/tmux_terminal.h"

namespace {

namespace fs = std::filesystem;

using terminal_test::Output;
using terminal_test::Quoted;

class StartInTerminal : public terminal_test::TmuxTerminal {
 protected:
  void SetUp() override { Prepare(SAMMELDISK_START_BINARY, "start"); }
};

TEST_F(StartInTerminal, MovesLaunchesViewsAndQuits) {
  Write("C/SPIELE.DAT", "Spiele\r\nErstes\r\nNOPE\r\nC:\\\r\nMarke\r\nMARK\r\nC:\\TOOLS\\\r\n");
  Write("C/TOOLS/MARK.BAT", "#!/bin/sh\necho gelaufen > marker.txt\n");
  fs::permissions(root_ / "C/TOOLS/MARK.BAT", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  std::string overview;
  for (int k = 1; k <= 100; ++k) overview += "Zeile " + std::to_string(k) + "\r\n";
  Write("C/SPIELE.txt", overview);
  const fs::path rc = root_ / "rc";
  const std::string program = "cd " + Quoted((root_ / "C").string()) + " && env -u COMSPEC -u COLORTERM DOSDRIVE_C=" +
                              Quoted((root_ / "C").string()) + " XDG_DATA_HOME=" + Quoted(root_.string()) +
                              " DOSPRINTER=" + Quoted((root_ / "lpt1.txt").string()) + " timeout --foreground 60 " +
                              Quoted(SAMMELDISK_START_BINARY) + " SPIELE; echo $? > " + Quoted(rc.string()) +
                              "; sleep 60";
  Launch(program);

  ASSERT_TRUE(WaitFor("START-MENÜ")) << Screen() << Output("cat " + Quoted(rc.string()) + " 2>&1") << program;
  EXPECT_NE(Screen().find("Spiele─┘"), std::string::npos) << Screen();
  Send("Down");
  Send("Enter");
  ASSERT_TRUE(WaitFor("Bitte eine Taste zum Fortsetzen")) << Screen();
  EXPECT_TRUE(WaitForFile(root_ / "C/TOOLS/marker.txt"));
  EXPECT_EQ(Screen().rfind("STARTE: Marke", 0), 0u) << Screen();
  Send("Space");
  ASSERT_TRUE(WaitFor("START-MENÜ")) << Screen();

  Send("u");
  ASSERT_TRUE(WaitFor("Datei: SPIELE.TXT")) << Screen();
  Send("NPage");
  ASSERT_TRUE(WaitFor("Zeile:  24")) << Screen();
  EXPECT_NE(Screen().find("\nZeile 24\n"), std::string::npos) << Screen();
  Send("F10");
  ASSERT_TRUE(WaitFor("START-MENÜ")) << Screen();
  Send("q");
  ASSERT_TRUE(WaitForFile(rc)) << Screen();

  EXPECT_EQ(ExitCode(rc), 0);
  // The last screen: empty and blue, the cursor in the top left corner; the shell's prompt
  // comes on the next line, as on DOS.
  std::string text = Screen();
  EXPECT_EQ(text.find_first_not_of(" \n"), std::string::npos) << text;
  std::string coloured = Screen(true);
  EXPECT_NE(coloured.find("44m"), std::string::npos) << coloured;
  EXPECT_EQ(Output(Tmux("display-message -p -t t '#{cursor_x},#{cursor_y}'")), "0,1\n");
}

}  // namespace
