// A real pseudo-terminal for whole-program tests: tmux runs the program in a scratch tree,
// takes the keys and shows what the terminal displays. Every wait has a time limit.
#pragma once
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

namespace terminal_test {

namespace fs = std::filesystem;

inline std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// Single quotes for the shell, so that scratch paths pass through whatever they hold.
inline std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

class TmuxTerminal : public ::testing::Test {
 protected:
  // Skips while the program is not built; fails without tmux, which the test command installs.
  void Prepare(const std::string& binary, const std::string& name) {
    if (binary.empty() || !fs::exists(binary)) GTEST_SKIP() << "the program of the POSIX platform is not built";
    ASSERT_EQ(system("command -v tmux >/dev/null 2>&1"), 0) << "tmux is needed (scripts/install-deps installs it)";
    std::string pattern_text = "/tmp/sd-" + name + "-pty-XXXXXX";
    std::string pattern(pattern_text);
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    socket_ = "sd-" + name + "-" + std::to_string(getpid());
  }
  void TearDown() override {
    if (!socket_.empty()) Output(Tmux("kill-server") + " 2>/dev/null");
    if (!root_.empty()) fs::remove_all(root_);
  }
  std::string Tmux(const std::string& arguments) { return "tmux -L " + socket_ + " -f /dev/null " + arguments; }
  // Runs the shell command line in an 80 x 25 terminal.
  void Launch(const std::string& command_line) {
    ASSERT_EQ(system(Tmux("new-session -d -x 80 -y 25 -s t " + Quoted(command_line)).c_str()), 0);
  }
  // Runs a command (a quoted program and its arguments) in the directory below the scratch
  // root, with COMSPEC and COLORTERM unset, XDG_DATA_HOME in the scratch root and the variables
  // given ("NAME=value ..."), for a minute at most. Its exit code goes to Rc(); the terminal
  // stays open after it, so that its last screen can be read.
  void LaunchProgram(const fs::path& directory, const std::string& variables, const std::string& command) {
    fs::create_directories(root_ / directory);
    Launch("cd " + Quoted((root_ / directory).string()) + " && env -u COMSPEC -u COLORTERM " + variables +
           " XDG_DATA_HOME=" + Quoted(root_.string()) + " timeout --foreground 60 " + command + "; echo $? > " +
           Quoted(Rc().string()) + "; sleep 60");
  }
  fs::path Rc() const { return root_ / "rc"; }
  void Write(const fs::path& relative, const std::string& bytes) {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative, std::ios::binary) << bytes;
  }
  std::string Read(const fs::path& relative) {
    std::ifstream in(root_ / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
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
  // The exit code that the command line wrote to the file, -1 when there is none.
  int ExitCode(const fs::path& path) {
    std::ifstream file(path);
    int code = -1;
    file >> code;
    return code;
  }
  fs::path root_;
  std::string socket_;
};

}  // namespace terminal_test
