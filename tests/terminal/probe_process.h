// Runs the terminal probe program on a fresh pseudo-terminal (or on pipes) and collects what
// it writes to the terminal and to standard error. Every wait has a deadline; a probe still
// running at the end is killed.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <stdio.h>
#include <string.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/process_state.h"

namespace terminal_test {

class ProbeProcess {
 public:
  // Set in the probe's environment before it starts, after a fixed terminal type and locale
  // (TERM=xterm, LANG=C.UTF-8); a null value removes the variable.
  std::vector<std::pair<std::string, const char*>> environment;

  ~ProbeProcess() {
    if (probe_ > 0 && !exited_) kill(probe_, SIGKILL);
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    for (int fd : {terminal_, errors_, input_})
      if (fd >= 0) close(fd);
  }

  // Like a shell with job control: the probe runs in its own foreground process group below a
  // parent in the same session, so that a stop signal really stops it.
  bool StartOnPty(const char* mode) {
    int error_pipe[2], go[2];
    if (pipe(error_pipe) != 0 || pipe(go) != 0) return false;
    winsize size{25, 80, 0, 0};
    pid_ = forkpty(&terminal_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      const pid_t job = fork();
      if (job == 0) {
        setpgid(0, 0);
        const rlimit no_core{0, 0};  // the fault tests leave no core files behind
        setrlimit(RLIMIT_CORE, &no_core);
        char ready;
        close(go[1]);
        if (read(go[0], &ready, 1) != 1) _exit(125);
        dup2(error_pipe[1], 2);
        close(error_pipe[0]);
        close(error_pipe[1]);
        close(go[0]);
        SetEnvironment();
        execl(TERMINAL_PROBE, TERMINAL_PROBE, mode, static_cast<char*>(nullptr));
        _exit(126);
      }
      setpgid(job, job);
      signal(SIGTTOU, SIG_IGN);
      tcsetpgrp(0, job);
      char line[32];
      const int length = snprintf(line, sizeof line, "%d\n", static_cast<int>(job));
      if (write(error_pipe[1], line, static_cast<size_t>(length)) != length || write(go[1], "", 1) != 1) _exit(124);
      int status = 0;
      while (waitpid(job, &status, 0) < 0) {
      }
      if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
      signal(WTERMSIG(status), SIG_DFL);
      kill(getpid(), WTERMSIG(status));
      _exit(123);
    }
    close(error_pipe[1]);
    close(go[0]);
    close(go[1]);
    errors_ = error_pipe[0];
    if (pid_ < 0) return false;
    input_ = dup(terminal_);
    reader_ = std::thread([this] { Drain(); });
    if (!WaitUntil([&] { return Errors().find('\n') != std::string::npos; })) return false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const size_t end_of_line = error_text_.find('\n');
      probe_ = static_cast<pid_t>(std::stoi(error_text_.substr(0, end_of_line)));
      error_text_.erase(0, end_of_line + 1);
    }
    return true;
  }

  // Input from a pipe; output to a pipe too, or to a pseudo-terminal.
  bool StartOnPipes(const char* mode, const std::string& input, bool output_on_terminal = false) {
    int in[2], out[2], err[2];
    if (pipe(in) || pipe(err)) return false;
    if (output_on_terminal) {
      winsize size{25, 80, 0, 0};
      if (openpty(&out[0], &out[1], nullptr, nullptr, &size) != 0) return false;
      termios mode_bits;
      tcgetattr(out[1], &mode_bits);
      cfmakeraw(&mode_bits);  // the bytes as sent
      tcsetattr(out[1], TCSANOW, &mode_bits);
    } else if (pipe(out)) {
      return false;
    }
    Spawn(mode, in[0], out[1], err[1], {in[0], in[1], out[0], out[1], err[0], err[1]});
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // A probe that ends at once may have closed its end already.
    struct sigaction ignore = {}, previous = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);
    ssize_t ignored = write(in[1], input.data(), input.size());
    (void)ignored;
    close(in[1]);
    sigaction(SIGPIPE, &previous, nullptr);
    terminal_ = out[0];
    errors_ = err[0];
    reader_ = std::thread([this] { Drain(); });
    return pid_ > 0;
  }

  // Keys from a pseudo-terminal, standard output into a pipe, as in `program | less`.
  bool StartWithOutputToAPipe(const char* mode) {
    int keys, keys_end, out[2], err[2];
    winsize size{25, 80, 0, 0};
    if (openpty(&keys, &keys_end, nullptr, nullptr, &size) != 0 || pipe(out) || pipe(err)) return false;
    Spawn(mode, keys_end, out[1], err[1], {keys, keys_end, out[0], out[1], err[0], err[1]});
    close(keys_end);
    close(out[1]);
    close(err[1]);
    input_ = keys;
    terminal_ = out[0];
    errors_ = err[0];
    reader_ = std::thread([this] { Drain(); });
    return pid_ > 0;
  }

  // While paused, nothing is read from the terminal: a slow terminal, whose buffer fills until
  // the probe's writes wait.
  void PauseReading() { reading_paused_ = true; }
  void ResumeReading() { reading_paused_ = false; }

  void Type(const std::string& bytes) {
    ssize_t ignored = write(input_, bytes.data(), bytes.size());
    (void)ignored;
  }

  std::string Output() {
    std::lock_guard<std::mutex> lock(mutex_);
    return output_;
  }
  std::string Errors() {
    std::lock_guard<std::mutex> lock(mutex_);
    return error_text_;
  }

  static bool WaitUntil(const std::function<bool()>& condition, int milliseconds = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  bool WaitForErrors(const std::string& text, int milliseconds = 5000) {
    return WaitUntil([&] { return Errors().find(text) != std::string::npos; }, milliseconds);
  }
  bool WaitForOutput(const std::string& text, size_t from = 0, int milliseconds = 5000) {
    return WaitUntil([&] { return Output().find(text, from) != std::string::npos; }, milliseconds);
  }

  // The exit code, 1000 + signal when killed by one, -1 when the deadline passed.
  int WaitForExit(int milliseconds = 5000) {
    int status = 0;
    const bool done = WaitUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, milliseconds);
    if (!done) return -1;
    exited_ = true;
    // Let the reader take the last bytes.
    size_t seen = SIZE_MAX;
    WaitUntil([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      const size_t now = Output().size();
      const bool quiet = now == seen;
      seen = now;
      return quiet;
    });
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  }

  bool WaitForStop(int milliseconds = 5000) {
    return WaitUntil([&] { return test_support::ProcessState(probe_) == 'T'; }, milliseconds);
  }

  void Signal(int signal_number) { kill(probe_ > 0 ? probe_ : pid_, signal_number); }

  // Of the terminal the keys come from.
  termios Mode() {
    termios mode = {};
    tcgetattr(input_ >= 0 ? input_ : terminal_, &mode);
    return mode;
  }
  bool Raw() { return (Mode().c_lflag & (ICANON | ECHO | ISIG)) == 0; }
  bool Cooked() { return (Mode().c_lflag & (ICANON | ECHO | ISIG)) == (ICANON | ECHO | ISIG); }

  void Resize(unsigned short columns, unsigned short rows) {
    winsize size{rows, columns, 0, 0};
    ioctl(terminal_, TIOCSWINSZ, &size);
  }

 private:
  // Starts the probe with the three descriptors as its standard input, output and error; the
  // child closes every descriptor of fds once it has them.
  void Spawn(const char* mode, int input, int output, int errors, std::initializer_list<int> fds) {
    pid_ = fork();
    if (pid_ == 0) {
      dup2(input, 0);
      dup2(output, 1);
      dup2(errors, 2);
      for (int fd : fds) close(fd);
      SetEnvironment();
      execl(TERMINAL_PROBE, TERMINAL_PROBE, mode, static_cast<char*>(nullptr));
      _exit(126);
    }
  }

  void SetEnvironment() {
    setenv("TERM", "xterm", 1);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    for (const auto& [name, value] : environment) {
      if (value) setenv(name.c_str(), value, 1);
      else unsetenv(name.c_str());
    }
  }

  void Drain() {
    char buffer[4096];
    bool terminal_open = true, errors_open = true;
    while (!stop_ && (terminal_open || errors_open)) {
      const int output = terminal_open && !reading_paused_ ? terminal_ : -1;
      pollfd p[2] = {{output, POLLIN, 0}, {errors_open ? errors_ : -1, POLLIN, 0}};
      if (poll(p, 2, 20) <= 0) continue;
      for (int i = 0; i < 2; ++i) {
        if (!p[i].revents) continue;
        const ssize_t n = read(i == 0 ? terminal_ : errors_, buffer, sizeof buffer);
        if (n <= 0) {
          (i == 0 ? terminal_open : errors_open) = false;
          continue;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        (i == 0 ? output_ : error_text_).append(buffer, static_cast<size_t>(n));
      }
    }
  }

  pid_t pid_ = -1;
  pid_t probe_ = -1;
  bool exited_ = false;
  int terminal_ = -1;
  int errors_ = -1;
  int input_ = -1;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> reading_paused_{false};
  std::mutex mutex_;
  std::string output_;
  std::string error_text_;
};

}  // namespace terminal_test
