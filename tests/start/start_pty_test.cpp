// The real program in a real terminal: tmux gives it a pseudo-terminal of 80 x 25, sends the
// keys and shows what the terminal displays. The child is started by the layer's own
// interpreter (COMSPEC unset) and leaves a marker file.
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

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

class StartInTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(SAMMELDISK_START_BINARY).empty() || !fs::exists(SAMMELDISK_START_BINARY))
      GTEST_SKIP() << "the start program of the POSIX platform is not built";
    ASSERT_EQ(system("command -v tmux >/dev/null 2>&1"), 0) << "tmux is needed (scripts/install-deps installs it)";
    char pattern[] = "/tmp/sd-start-pty-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    socket_ = "sd-start-" + std::to_string(getpid());
  }
  void TearDown() override {
    if (!root_.empty()) Output(Tmux("kill-server") + " 2>/dev/null");
    if (!root_.empty()) fs::remove_all(root_);
  }
  std::string Tmux(const std::string& arguments) { return "tmux -L " + socket_ + " -f /dev/null " + arguments; }
  void Write(const fs::path& relative, const std::string& bytes) {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative, std::ios::binary) << bytes;
  }
  std::string Screen(bool colours = false) {
    return Output(Tmux(std::string("capture-pane -p ") + (colours ? "-e " : "") + "-t t"));
  }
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
  ASSERT_EQ(system(Tmux("new-session -d -x 80 -y 25 -s t " + Quoted(program)).c_str()), 0);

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

  std::ifstream rc_file(rc);
  int code = -1;
  rc_file >> code;
  EXPECT_EQ(code, 0);
  // The last screen: empty and blue, the cursor in the top left corner.
  std::string text = Screen();
  EXPECT_EQ(text.find_first_not_of(" \n"), std::string::npos) << text;
  std::string coloured = Screen(true);
  EXPECT_NE(coloured.find("44m"), std::string::npos) << coloured;
  EXPECT_EQ(Output(Tmux("display-message -p -t t '#{cursor_x},#{cursor_y}'")), "0,0\n");
}

}  // namespace
