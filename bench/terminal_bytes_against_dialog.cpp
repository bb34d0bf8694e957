// What a user's terminal receives: the whole start menu in a pseudo-terminal of 80 x 25 with
// TERM=xterm, step by step, next to dialog showing the same 20 entries (--menu) and the same
// 770-line text (--textbox) in the same run. Each step is the bytes that arrive after its key
// until the line is quiet. Prints a table with the ratio start / dialog for each step, and one
// of each program's peak memory (VmHWM), in the menu and in the viewer.
//
//   terminal_bytes_against_dialog [path of sammeldisk-start]
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/overview_sample.h"

namespace {

namespace fs = std::filesystem;

constexpr int kEntries = 20;
// The line counts as quiet when nothing arrived for this long.
constexpr int kQuietMs = 250;

long NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// One program on a pseudo-terminal of 80 x 25; the bytes it writes are counted step by step.
class PtyProgram {
 public:
  PtyProgram(const std::vector<std::string>& argv, const fs::path& directory, const std::vector<std::string>& environment) {
    winsize size{25, 80, 0, 0};
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (chdir(directory.c_str()) != 0) _exit(126);
      unsetenv("COLORTERM");
      setenv("TERM", "xterm", 1);
      setenv("LANG", "C.UTF-8", 1);
      unsetenv("LC_ALL");
      for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
      std::vector<char*> args;
      for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
  }
  ~PtyProgram() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  bool ok() const { return pid_ > 0; }

  // The most memory the program has held so far (its peak resident set, VmHWM), in KiB.
  long PeakKiB() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return 0;
  }

  // Sends the keys and counts what arrives until the line is quiet or the program has ended.
  size_t Step(const std::string& keys) {
    if (!keys.empty() && write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) return 0;
    size_t bytes = 0;
    long last = NowMs();
    const long give_up = last + 5000;
    for (;;) {
      pollfd p{master_, POLLIN, 0};
      const long now = NowMs();
      if (now >= give_up || (bytes > 0 && now - last >= kQuietMs)) break;
      if (poll(&p, 1, 20) <= 0) continue;
      char buffer[8192];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) {
        ended_ = true;  // the slave side closed: the program ended
        waitpid(pid_, nullptr, 0);
        break;
      }
      bytes += static_cast<size_t>(n);
      last = NowMs();
    }
    return bytes;
  }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  bool ended_ = false;
};

std::string Caption(int n) { return "Programm Nummer " + std::to_string(n) + " mit Beschreibung"; }

struct Row {
  const char* step;
  size_t start;
  size_t dialog;
  const char* goal;
};

void PrintRatios(const char* unit, const std::vector<Row>& rows) {
  printf("%-48s %10s %10s %7s  %s\n", "step", "start", "dialog", "ratio", "goal");
  for (const Row& row : rows) {
    printf("%-48s %8zu %-3s %6zu %-3s %7.2f  %s\n", row.step, row.start, unit, row.dialog, unit,
           row.dialog ? static_cast<double>(row.start) / static_cast<double>(row.dialog) : 0.0, row.goal);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string start = argc > 1 ? argv[1] : START_PROGRAM;
  std::string pattern = (fs::temp_directory_path() / "sammeldisk-bytes-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  const fs::path root = pattern;
  const fs::path drive = root / "C";
  fs::create_directories(drive);

  // The same entries and text for both, in code page 437 with CR LF for start (ASCII only, so
  // the bytes are the same) and as dialog takes them.
  {
    std::ofstream menu(drive / "SAMMEL.DAT", std::ios::binary);
    menu << "Die grosse Spielesammlung\r\n";
    for (int n = 1; n <= kEntries; ++n) menu << Caption(n) << "\r\nPROG" << n << "\r\nC:\\\r\n";
    std::ofstream text(drive / "SAMMEL.TXT", std::ios::binary);
    std::ofstream plain(root / "text.txt", std::ios::binary);
    for (int k = 1; k <= kSampleOverviewLines; ++k) {
      text << SampleOverviewLine(k) << "\r\n";
      plain << SampleOverviewLine(k) << "\n";
    }
  }
  const std::vector<std::string> start_environment = {"DOSDRIVE_C=" + drive.string(), "DOSSPEAKER=off",
                                                      "DOSPRINTER=" + (root / "printer.txt").string()};
  // dialog, as xterm sends keys once an application has asked for its keypad mode.
  const std::vector<std::string> dialog_environment = {"ESCDELAY=25"};
  const std::string down = "\x1b[B", dialog_down = "\x1bOB", page_down = "\x1b[6~";

  std::vector<Row> rows;
  std::vector<Row> memory;
  {
    PtyProgram menu({start, "SAMMEL"}, drive, start_environment);
    std::vector<std::string> dialog_menu = {"dialog", "--no-tags", "--menu", "Die grosse Spielesammlung", "22", "76", "12"};
    for (int n = 1; n <= kEntries; ++n) {
      dialog_menu.push_back(std::to_string(n));
      dialog_menu.push_back(Caption(n));
    }
    PtyProgram peer(dialog_menu, root, dialog_environment);
    if (!menu.ok() || !peer.ok()) return 1;
    rows.push_back({"menu, first frame", menu.Step(""), peer.Step(""), "<= 0.6"});
    rows.push_back({"bar move", menu.Step(down), peer.Step(dialog_down), "<= 1"});
    // Each program's first Down that scrolls its list: start's window holds 12 rows, and dialog
    // grows its list to the 15 rows that its box has room for.
    for (int n = 2; n < 12; ++n) menu.Step(down);
    for (int n = 2; n < 15; ++n) peer.Step(dialog_down);
    rows.push_back({"list scroll (start: Down to 13, dialog: to 16)", menu.Step(down), peer.Step(dialog_down), "<= 1"});
    memory.push_back({"peak memory, menu", static_cast<size_t>(menu.PeakKiB()), static_cast<size_t>(peer.PeakKiB()), "<= 1"});

    PtyProgram viewer({"dialog", "--textbox", (root / "text.txt").string(), "0", "0"}, root, dialog_environment);
    if (!viewer.ok()) return 1;
    rows.push_back({"viewer open", menu.Step("u"), viewer.Step(""), "<= 1"});
    rows.push_back({"viewer, one-line scroll", menu.Step(down), viewer.Step(dialog_down), "<= 1.2"});
    rows.push_back({"viewer, Page Down", menu.Step(page_down), viewer.Step(page_down), "<= 1"});
    // start's viewer runs in the menu's process; dialog's is a process of its own.
    memory.push_back({"peak memory, viewer (after Page Down)", static_cast<size_t>(menu.PeakKiB()),
                      static_cast<size_t>(viewer.PeakKiB()), "<= 1"});
    menu.Step("\x1b");  // back to the menu, unmeasured
    rows.push_back({"quit", menu.Step("q"), viewer.Step("\r"), "<= 100 B"});
  }

  PrintRatios("B", rows);
  printf("\n");
  PrintRatios("KiB", memory);
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return 0;
}
