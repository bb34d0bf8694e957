// A pseudo-terminal for the tests, with a thread that drains its master side so that a
// writer on the slave side never blocks.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

namespace terminal_test {

class PtyPair {
 public:
  PtyPair() {
    winsize size{25, 80, 0, 0};
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    termios mode;
    tcgetattr(slave_, &mode);
    cfmakeraw(&mode);  // the bytes as sent, no line discipline in between
    tcsetattr(slave_, TCSANOW, &mode);
    reader_ = std::thread([this] { Drain(); });
  }
  ~PtyPair() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  bool ok() const { return master_ >= 0; }
  int slave() const { return slave_; }

  // Everything that arrived, once the line has been quiet for a moment (at most 2 s).
  std::string Take() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    size_t seen = SIZE_MAX;
    while (std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      std::lock_guard<std::mutex> lock(mutex_);
      if (received_.size() == seen) break;
      seen = received_.size();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    std::string out;
    out.swap(received_);
    return out;
  }

 private:
  void Drain() {
    char buffer[4096];
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) continue;
      std::lock_guard<std::mutex> lock(mutex_);
      received_.append(buffer, static_cast<size_t>(n));
    }
  }

  int master_ = -1;
  int slave_ = -1;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string received_;
};

}  // namespace terminal_test
