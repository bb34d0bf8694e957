// The real installer in a real terminal: tmux gives it a pseudo-terminal of 80 x 25 and sends
// the keys. The medium holds one archive, a shell script that unpacks a file where it runs.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>

#include "install_test_support.h"
#include "tests/support/tmux_terminal.h"

namespace {

namespace fs = std::filesystem;

using terminal_test::Output;
using terminal_test::Quoted;

class InstallInTerminal : public terminal_test::TmuxTerminal {
 protected:
  void SetUp() override { Prepare(SAMMELDISK_INSTALL_BINARY, "install"); }
};

TEST_F(InstallInTerminal, InstallsAnArchiveBuildsTheStartMenuAndQuits) {
  Write("medium/install.dat",
        install_test::CatalogueBytes("Werkzeugkiste", {install_test::Slot{"WERKZEUG\\TOOL", "Das Werkzeug", 1,
                                                                          "DISK1\\TOOL.EXE", "TOOL"}}));
  Write("medium/TOOL.EXE", "#!/bin/sh\necho entpackt > TOOL.TXT\n");
  Write("medium/smenue.exe", "start menu program");
  Write("medium/info.txt", "Uebersicht\r\n");
  fs::create_directories(root_ / "C");
  const fs::path rc = Rc();
  LaunchProgram("medium",
                "DOSDRIVE_C=" + Quoted((root_ / "C").string()) + " DOSDRIVE_D= DOSDRIVE_E=" +
                    Quoted((root_ / "missing").string()) + " DOSSPEAKER=off",
                Quoted(SAMMELDISK_INSTALL_BINARY));

  ASSERT_TRUE(WaitFor("Werkzeugkiste Installation")) << Screen();
  Send("Enter");
  ASSERT_TRUE(WaitFor("INSTALLATIONS - TEIL")) << Screen();
  EXPECT_NE(Screen().find("Das Werkzeug"), std::string::npos) << Screen();
  Send("Enter");
  ASSERT_TRUE(WaitFor("Bitte wählen Sie das Ziellaufwerk.")) << Screen();
  EXPECT_NE(Screen().find(" C: "), std::string::npos) << Screen();
  Send("c");
  ASSERT_TRUE(WaitFor("C:\\WERKZEUG\\TOOL\\")) << Screen();
  Send("j");
  ASSERT_TRUE(WaitFor("Installation beendet")) << Screen();
  EXPECT_TRUE(WaitForFile(root_ / "C/WERKZEUG/TOOL/TOOL.TXT"));
  Send("Space");
  ASSERT_TRUE(WaitFor("INSTALLATIONS - TEIL")) << Screen();
  Send("i");
  ASSERT_TRUE(WaitFor("(J/N) ?")) << Screen();
  Send("j");
  ASSERT_TRUE(WaitFor("C:\\START WERKZEUG")) << Screen();
  Send("Space");
  ASSERT_TRUE(WaitFor("INSTALLATIONS - TEIL")) << Screen();
  Send("q");
  ASSERT_TRUE(WaitForFile(rc)) << Screen();

  EXPECT_EQ(ExitCode(rc), 0);
  EXPECT_EQ(Read("C/WERKZEUG/TOOL/TOOL.TXT"), "entpackt\n");
  EXPECT_FALSE(fs::exists(root_ / "C/WERKZEUG/TOOL/TOOL.EXE"));
  EXPECT_EQ(Read("C/start.exe"), "start menu program");
  EXPECT_EQ(Read("C/WERKZEUG.txt"), "Uebersicht\r\n");
  EXPECT_EQ(Read("C/WERKZEUG.dat"), "Werkzeugkiste\r\nDas Werkzeug\r\nTOOL\r\nC:\\WERKZEUG\\TOOL\\\r\n");
  // The exit screen: the notice box on rows 1 to 3, the rest empty; the shell's prompt comes on
  // the line below the box, which stays whole.
  std::string text = Screen();
  EXPECT_EQ(text.rfind("╔", 0), 0u) << text;
  const size_t bottom = text.find("╚");
  ASSERT_NE(bottom, std::string::npos) << text;
  EXPECT_EQ(std::count(text.begin(), text.begin() + static_cast<long>(bottom), '\n'), 2) << text;
  EXPECT_NE(text.find("╝", bottom), std::string::npos) << text;
  EXPECT_EQ(Output(Tmux("display-message -p -t t '#{cursor_x},#{cursor_y}'")), "0,3\n");
}

// Outside a medium the DOS box says only that a needed file is missing; once the terminal is
// back, standard error names the file and the folder and says where to start the installer.
TEST_F(InstallInTerminal, StartedOutsideAMediumSaysWhichFileIsMissingAfterTheBox) {
  Write("empty/readme.txt", "no medium here");
  fs::create_directories(root_ / "C");
  const fs::path rc = Rc();
  const fs::path errors = root_ / "errors.txt";
  LaunchProgram("empty", "DOSDRIVE_C=" + Quoted((root_ / "C").string()) + " DOSSPEAKER=off",
                Quoted(SAMMELDISK_INSTALL_BINARY) + " 2>" + Quoted(errors.string()));
  ASSERT_TRUE(WaitFor("Es wurde eine benötigte Datei nicht gefunden.")) << Screen();
  EXPECT_EQ(Read("errors.txt"), "") << "nothing is said while the box is up";
  Send("Space");
  ASSERT_TRUE(WaitForFile(rc)) << Screen();
  EXPECT_EQ(ExitCode(rc), 2);
  EXPECT_EQ(Read("errors.txt"), "sammeldisk-install: there is no install.dat in " + (root_ / "empty").string() +
                                    ": start the installer in the folder of a collection's medium\n");
}

// A signal that ends the installer while the archive runs ends the archive too, and takes the
// copy of it from the target directory, as it was there only while it ran; the archive on the
// medium stays. A file that has taken the copy's name since is not the copy, and stays.
TEST_F(InstallInTerminal, AnEndSignalWhileTheArchiveRunsRemovesItsCopy) {
  struct Case {
    const char* name;
    int signal_number;
    bool archive_replaces_itself;
  } cases[] = {
      {"term", SIGTERM, false},
      {"hangup", SIGHUP, false},
      {"term, the copy replaced by the archive", SIGTERM, true},
  };
  const std::string archive = "#!/bin/sh\n"
                              "[ -e REPLACE ] && { echo mine > MINE; mv MINE TOOL.EXE; }\n"
                              "echo $PPID > INSTALLER.PID\n"
                              "exec sleep 30\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root_ / "C");
    fs::remove(Rc());
    Write("medium/install.dat", install_test::CatalogueBytes("Kiste", {install_test::Slot{"TOOL", "Das Werkzeug", 1,
                                                                                         "TOOL.EXE", "TOOL"}}));
    Write("medium/TOOL.EXE", archive);
    fs::create_directories(root_ / "C/TOOL");
    if (c.archive_replaces_itself) Write("C/TOOL/REPLACE", "");
    LaunchProgram("medium", "DOSDRIVE_C=" + Quoted((root_ / "C").string()) + " DOSSPEAKER=off",
                  Quoted(SAMMELDISK_INSTALL_BINARY));
    ASSERT_TRUE(WaitFor("Kiste Installation")) << Screen();
    Send("Enter");
    ASSERT_TRUE(WaitFor("INSTALLATIONS - TEIL")) << Screen();
    Send("Enter");
    ASSERT_TRUE(WaitFor("Bitte wählen Sie das Ziellaufwerk.")) << Screen();
    Send("c");
    ASSERT_TRUE(WaitFor("(J/N) ?")) << Screen();
    Send("j");
    ASSERT_TRUE(WaitForFile(root_ / "C/TOOL/INSTALLER.PID")) << Screen();
    pid_t installer = 0;
    for (int tries = 0; tries < 100 && installer <= 0; ++tries) {
      installer = static_cast<pid_t>(atoi(Read("C/TOOL/INSTALLER.PID").c_str()));
      if (installer <= 0) usleep(10000);
    }
    ASSERT_GT(installer, 0);
    ASSERT_EQ(kill(installer, c.signal_number), 0);
    ASSERT_TRUE(WaitForFile(Rc())) << Screen();
    EXPECT_EQ(ExitCode(Rc()), 128 + c.signal_number);
    if (c.archive_replaces_itself) {
      EXPECT_EQ(Read("C/TOOL/TOOL.EXE"), "mine\n");
    } else {
      EXPECT_FALSE(fs::exists(root_ / "C/TOOL/TOOL.EXE")) << "the copy is gone";
    }
    EXPECT_EQ(Read("medium/TOOL.EXE"), archive);
    std::vector<std::string> partial;
    for (const auto& entry : fs::directory_iterator(root_ / "C/TOOL"))
      if (entry.path().extension().string().rfind(".$$", 0) == 0) partial.push_back(entry.path().filename().string());
    EXPECT_EQ(partial, std::vector<std::string>{});
    Output(Tmux("kill-server"));
  }
}

}  // namespace
