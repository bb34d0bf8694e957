// The real installer in a real terminal: tmux gives it a pseudo-terminal of 80 x 25 and sends
// the keys. The medium holds one archive, a shell script that unpacks a file where it runs.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "install_test_support.h"

namespace {

namespace fs = std::filesystem;

std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

class InstallInTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(SAMMELDISK_INSTALL_BINARY).empty() || !fs::exists(SAMMELDISK_INSTALL_BINARY))
      GTEST_SKIP() << "the install program of the POSIX platform is not built";
    if (system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    char pattern[] = "/tmp/sd-install-pty-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    socket_ = "sd-install-" + std::to_string(getpid());
  }
  void TearDown() override {
    if (!socket_.empty()) Output(Tmux("kill-server") + " 2>/dev/null");
    if (!root_.empty()) fs::remove_all(root_);
  }
  std::string Tmux(const std::string& arguments) { return "tmux -L " + socket_ + " -f /dev/null " + arguments; }
  void Write(const fs::path& relative, const std::string& bytes) {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative, std::ios::binary) << bytes;
  }
  std::string Read(const fs::path& relative) {
    std::ifstream in(root_ / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string Screen() { return Output(Tmux("capture-pane -p -t t")); }
  void Send(const std::string& key) { Output(Tmux("send-keys -t t " + key)); }
  // Waits up to ten seconds for the text to show.
  bool WaitFor(const std::string& text) {
    for (int i = 0; i < 200; ++i) {
      if (Screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  bool WaitForFile(const fs::path& path) {
    for (int i = 0; i < 200; ++i) {
      if (fs::exists(path) && fs::file_size(path) > 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  fs::path root_;
  std::string socket_;
};

TEST_F(InstallInTerminal, InstallsAnArchiveBuildsTheStartMenuAndQuits) {
  Write("medium/install.dat",
        install_test::CatalogueBytes("Werkzeugkiste", {install_test::Slot{"WERKZEUG\\TOOL", "Das Werkzeug", 1,
                                                                          "DISK1\\TOOL.EXE", "TOOL"}}));
  Write("medium/TOOL.EXE", "#!/bin/sh\necho entpackt > TOOL.TXT\n");
  Write("medium/smenue.exe", "start menu program");
  Write("medium/info.txt", "Uebersicht\r\n");
  fs::create_directories(root_ / "C");
  const fs::path rc = root_ / "rc";
  const std::string program = "cd " + Quoted((root_ / "medium").string()) +
                              " && env -u COMSPEC -u COLORTERM DOSDRIVE_C=" + Quoted((root_ / "C").string()) +
                              " DOSDRIVE_D= DOSDRIVE_E=" + Quoted((root_ / "missing").string()) +
                              " XDG_DATA_HOME=" + Quoted(root_.string()) + " DOSSPEAKER=off timeout --foreground 60 " +
                              Quoted(SAMMELDISK_INSTALL_BINARY) + "; echo $? > " + Quoted(rc.string()) + "; sleep 60";
  ASSERT_EQ(system(Tmux("new-session -d -x 80 -y 25 -s t " + Quoted(program)).c_str()), 0);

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

  std::ifstream rc_file(rc);
  int code = -1;
  rc_file >> code;
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Read("C/WERKZEUG/TOOL/TOOL.TXT"), "entpackt\n");
  EXPECT_FALSE(fs::exists(root_ / "C/WERKZEUG/TOOL/TOOL.EXE"));
  EXPECT_EQ(Read("C/start.exe"), "start menu program");
  EXPECT_EQ(Read("C/WERKZEUG.txt"), "Uebersicht\r\n");
  EXPECT_EQ(Read("C/WERKZEUG.dat"), "Werkzeugkiste\r\nDas Werkzeug\r\nTOOL\r\nC:\\WERKZEUG\\TOOL\\\r\n");
  // The exit screen: the notice box on rows 1 to 3, the rest empty.
  std::string text = Screen();
  EXPECT_EQ(text.rfind("╔", 0), 0u) << text;
}

}  // namespace
