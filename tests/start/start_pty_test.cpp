// The real program in a real terminal: tmux gives it a pseudo-terminal of 80 x 25, sends the
// keys and shows what the terminal displays. The child is started by the layer's own
// interpreter (COMSPEC unset) and leaves a marker file.
#include <signal.h>

#include "tests/support/process_state.h"
#include "tests/support/tmux_terminal.h"

namespace {

namespace fs = std::filesystem;

using terminal_test::Output;
using terminal_test::Quoted;

class StartInTerminal : public terminal_test::TmuxTerminal {
 protected:
  void SetUp() override { Prepare(SAMMELDISK_START_BINARY, "start"); }

  // Runs start with the data file, in the start directory (below the scratch root) with drive
  // C in C/ and the printer in lpt1.txt; its exit code goes to Rc().
  void LaunchStart(const fs::path& start_directory, const std::string& data_file) {
    LaunchProgram(start_directory,
                  "DOSDRIVE_C=" + Quoted((root_ / "C").string()) + " DOSPRINTER=" + Quoted((root_ / "lpt1.txt").string()),
                  Quoted(SAMMELDISK_START_BINARY) + " " + data_file);
  }
  // Ends the terminal of the run before, so that the next run gets a fresh one.
  void EndTerminal() {
    Output(Tmux("kill-server") + " 2>/dev/null");
    for (int i = 0; i < 100 && system((Tmux("has-session") + " 2>/dev/null").c_str()) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // A script for the menu to run, written executable.
  void Program(const fs::path& relative, const std::string& text) {
    Write(relative, text);
    fs::permissions(root_ / relative, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  }
  // The terminal modes that tmux keeps for the pane.
  std::string Modes() {
    return Output(Tmux("display-message -p -t t '#{alternate_on} cursor-keys:#{keypad_cursor_flag} "
                       "keypad:#{keypad_flag} mouse:#{mouse_any_flag} origin:#{origin_flag} insert:#{insert_flag} "
                       "region:#{scroll_region_upper}-#{scroll_region_lower} wrap:#{wrap_flag}'"));
  }
};

// What the programs expect of the terminal.
const char kProgramModes[] = "0 cursor-keys:0 keypad:0 mouse:0 origin:0 insert:0 region:0-24 wrap:1\n";

TEST_F(StartInTerminal, MovesLaunchesViewsAndQuits) {
  Write("C/SPIELE.DAT", "Spiele\r\nErstes\r\nNOPE\r\nC:\\\r\nMarke\r\nMARK\r\nC:\\TOOLS\\\r\n");
  Program("C/TOOLS/MARK.BAT", "#!/bin/sh\necho gelaufen > marker.txt\n");
  std::string overview;
  for (int k = 1; k <= 100; ++k) overview += "Zeile " + std::to_string(k) + "\r\n";
  Write("C/SPIELE.txt", overview);
  const fs::path rc = Rc();
  LaunchStart("C", "SPIELE");

  ASSERT_TRUE(WaitFor("START-MENÜ")) << Screen() << Output("cat " + Quoted(rc.string()) + " 2>&1");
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

// A child that switches modes on and leaves them on: the menu takes the terminal back as it
// expects it, and leaves it so.
TEST_F(StartInTerminal, ModesThatAChildSwitchesOnAreResetAfterIt) {
  Write("C/MODI.DAT", "Modi\r\nModi\r\nMODES\r\nC:\\TOOLS\\\r\n");
  Program("C/TOOLS/MODES.BAT",
          "#!/bin/sh\nprintf '\\033[?1049h\\033[?1h\\033=\\033[?1000h\\033[?2004h\\033[5;10r\\033[?6h\\033[4h\\033[?7l'\n"
          "echo gelaufen > marker.txt\n");
  LaunchStart("C", "MODI");
  ASSERT_TRUE(WaitFor("START-MENÜ")) << Screen();
  Send("Enter");
  ASSERT_TRUE(WaitForFile(root_ / "C/TOOLS/marker.txt"));
  ASSERT_TRUE(WaitFor("Bitte eine Taste zum Fortsetzen")) << Screen();
  EXPECT_EQ(Modes(), kProgramModes);
  Send("Space");
  ASSERT_TRUE(WaitFor("START-MENÜ")) << Screen();
  Send("q");
  ASSERT_TRUE(WaitForFile(Rc())) << Screen();
  EXPECT_EQ(ExitCode(Rc()), 0);
  EXPECT_EQ(Modes(), kProgramModes);
}

// Gone, or only waiting to be reaped.
bool Ended(pid_t pid) { return kill(pid, 0) != 0 || test_support::ProcessState(pid) == 'Z'; }

// Ended while a child runs: the child and what it started end too, before the menu's exit.
TEST_F(StartInTerminal, AnEndSignalWhileAChildRunsEndsTheChildToo) {
  Write("C/HALT.DAT", "Halt\r\nWarten\r\nWARTE\r\nC:\\TOOLS\\\r\n");
  Program("C/TOOLS/WARTE.BAT",
          "#!/bin/sh\nprintf '\\033[?1049h\\033[?1h'\nsleep 30 &\necho $! > sleep.pid\necho $$ > child.pid\n"
          "echo $PPID > start.pid\nwait\necho spaet > late.txt\n");
  for (const int signal_number : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    for (const char* file : {"rc", "C/TOOLS/start.pid", "C/TOOLS/child.pid", "C/TOOLS/sleep.pid"}) fs::remove(root_ / file);
    EndTerminal();
    LaunchStart("C", "HALT");
    ASSERT_TRUE(WaitFor("START-MENÜ")) << Screen();
    Send("Enter");
    ASSERT_TRUE(WaitForFile(root_ / "C/TOOLS/start.pid"));
    const pid_t start = std::stoi(Read("C/TOOLS/start.pid"));
    const pid_t child = std::stoi(Read("C/TOOLS/child.pid"));
    const pid_t sleeper = std::stoi(Read("C/TOOLS/sleep.pid"));
    ASSERT_EQ(kill(start, signal_number), 0);
    ASSERT_TRUE(WaitForFile(Rc())) << Screen();
    EXPECT_EQ(ExitCode(Rc()), 128 + signal_number);
    EXPECT_TRUE(Ended(child));
    EXPECT_TRUE(Ended(sleeper));
    EXPECT_EQ(Modes(), kProgramModes);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(root_ / "C/TOOLS/late.txt"));
  }
}

// Ctrl-Z stops the child alone, which runs in a group of its own; where nobody could continue
// the menu (as here, with no job control), the child goes on at once.
TEST_F(StartInTerminal, AStoppedChildGoesOnWithoutJobControl) {
  Write("C/STOPP.DAT", "Stopp\r\nWarten\r\nKURZ\r\nC:\\TOOLS\\\r\n");
  Program("C/TOOLS/KURZ.BAT", "#!/bin/sh\necho $$ > child.pid\nsleep 1\necho fertig > done.txt\n");
  LaunchStart("C", "STOPP");
  ASSERT_TRUE(WaitFor("START-MENÜ")) << Screen();
  Send("Enter");
  ASSERT_TRUE(WaitForFile(root_ / "C/TOOLS/child.pid"));
  Send("C-z");
  EXPECT_TRUE(WaitForFile(root_ / "C/TOOLS/done.txt"));
  ASSERT_TRUE(WaitFor("Bitte eine Taste zum Fortsetzen")) << Screen();
  Send("Space");
  ASSERT_TRUE(WaitFor("START-MENÜ")) << Screen();
  Send("q");
  ASSERT_TRUE(WaitForFile(Rc())) << Screen();
  EXPECT_EQ(ExitCode(Rc()), 0);
}

// Alt-Q is one extended key, which the menu ignores; Q alone quits.
TEST_F(StartInTerminal, AnAltChordDoesNotQuit) {
  Write("C/ALT.DAT", "Alt\r\nEintrag\r\nNICHTS\r\nC:\\\r\n");
  LaunchStart("C", "ALT");
  ASSERT_TRUE(WaitFor("START-MENÜ")) << Screen();
  Send("M-q");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(fs::exists(Rc())) << Screen();
  Send("q");
  ASSERT_TRUE(WaitForFile(Rc())) << Screen();
  EXPECT_EQ(ExitCode(Rc()), 0);
}

// Started where DOS cannot spell the directory, the menu still changes back there at the end.
TEST_F(StartInTerminal, QuitsCleanlyFromAStartDirectoryThatDosCannotSpell) {
  std::string deep = "C";  // more than the menu's 255-character texts hold, too
  for (char name = 'a'; name <= 'f'; ++name) deep += "/" + std::string(50, name);
  for (const std::string& directory : {std::string("C/日本"), deep}) {
    SCOPED_TRACE(directory);
    fs::remove(Rc());
    EndTerminal();
    Write("C/MENU.DAT", "Menü\r\nEintrag\r\nNICHTS\r\nC:\\\r\n");
    LaunchStart(directory, "C:\\\\MENU");
    ASSERT_TRUE(WaitFor("START-MENÜ")) << Screen();
    Send("q");
    ASSERT_TRUE(WaitForFile(Rc())) << Screen();
    EXPECT_EQ(ExitCode(Rc()), 0) << Screen();
    EXPECT_EQ(Screen().find("Laufzeitfehler"), std::string::npos) << Screen();
  }
}

}  // namespace
