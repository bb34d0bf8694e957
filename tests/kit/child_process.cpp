/*
 * Starts a program with its input and output on pipes, and gives tests small helpers for files and
 * temporary directories. One poll loop feeds the input and collects the output, so neither side
 * waits forever on a full pipe. A single deadline covers both this exchange and the wait for the
 * exit.
 */
#include "tests/kit/child_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kit_test {

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& directory,
                         const std::string& input, std::chrono::milliseconds limit) {
  int to_child[2], from_child[2];
  // Close-on-exec keeps the original pipe ends out of the new program; the dup2 copies stay open.
  // Otherwise the child would hold its own input's write end and never see the end of input.
  if (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  pid_t pid = fork();
  if (pid == 0) {
    dup2(to_child[0], 0);
    dup2(from_child[1], 1);
    dup2(from_child[1], 2);
    // The child leads its own process group, so the kill on timeout also reaches processes it
    // started.
    setpgid(0, 0);
    // _exit skips the exit handlers and stream buffers copied from the test process.
    if (chdir(directory.c_str()) != 0) _exit(126);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // execv does not search PATH, and a relative program path is resolved in the new directory.
    execv(args[0], args.data());
    _exit(127);
  }
  close(to_child[0]);
  close(from_child[1]);
  // Without this, writing to a child that has closed its input would end the test process. The
  // setting applies to the whole process and stays.
  signal(SIGPIPE, SIG_IGN);
  ProcessResult result;
  size_t written = 0;
  if (input.empty()) close(to_child[1]), to_child[1] = -1;
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    pollfd fds[2] = {{from_child[0], POLLIN, 0}, {to_child[1], POLLOUT, 0}};
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timed_out = true;
      break;
    }
    if (poll(fds, to_child[1] >= 0 ? 2 : 1, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    if (to_child[1] >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t put = write(to_child[1], input.data() + written, input.size() - written);
      if (put > 0) written += static_cast<size_t>(put);
      if (put < 0 || written == input.size()) close(to_child[1]), to_child[1] = -1;
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buffer[4096];
      ssize_t got = read(from_child[0], buffer, sizeof buffer);
      if (got <= 0) break;
      result.output.append(buffer, static_cast<size_t>(got));
    }
  }
  if (to_child[1] >= 0) close(to_child[1]);
  close(from_child[0]);
  int status = 0;
  // The end of output does not prove that the child has ended, so its exit is polled until the
  // same deadline.
  while (!result.timed_out && waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) result.timed_out = true;
    else usleep(5000);
  }
  if (result.timed_out) {
    kill(-pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  if (!result.timed_out && WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  return result;
}

std::string ReadFile(const std::string& path) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& contents) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << contents;
}

ScratchDirectory::ScratchDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "sammeldisk-kit-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so it needs a writable buffer.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
  path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  // With an error code, remove_all reports failure without throwing from the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace kit_test
