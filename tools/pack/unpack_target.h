// Writing an unpacked member below a directory, as the unpacking programs of DOS do it: each
// level found in any case, never through a symbolic link; each file inflated beside its final
// name under a name nobody can foresee and renamed into place once it is whole; an existing
// file replaced only when the user says so. Everything is said straight to the descriptors:
// after fork, stdio may still hold the parent's unwritten output.
#pragma once
#include <csignal>
#include <cstdint>
#include <functional>
#include <string>

#include <sys/types.h>

namespace unpack_target {

// Every signal that ends the unpacking from outside removes the file begun first and gives the
// terminal back; a file too large for the limit and a reader gone become write errors. The
// handling there was before comes back at the end.
class SignalHandling {
 public:
  SignalHandling();
  ~SignalHandling();
  SignalHandling(const SignalHandling&) = delete;
  SignalHandling& operator=(const SignalHandling&) = delete;

 private:
  static constexpr int kEndingCount = 13;
  struct sigaction saved_[kEndingCount], saved_file_size_, saved_pipe_;
};

struct Member {
  std::string name;  // UTF-8, '/' between levels, no trailing slash
  bool directory = false;
  mode_t mode = 0666;  // of a new file, before the umask
  bool has_time = false;
  int64_t time = 0;  // of its last change, in seconds since 1970, when has_time
};

// The member's data, chunk by chunk, into sink: false when it is damaged (error says why) or
// the sink refuses a chunk (error empty then).
using ReadData = std::function<bool(const std::function<bool(const char*, size_t)>& sink, std::string& error)>;

// How an unpacking that failed ended: broken when nothing further can be unpacked (the archive
// is damaged or the standard output cannot be written); the error of writing the file, if it
// was that.
struct Failure {
  bool broken = false;
  int write_errno = 0;
};

// Unpacks one member below root; false after saying why on the standard error.
bool Unpack(const Member& member, const ReadData& read_data, int root, Failure& failure);

// Straight to the descriptor, through short writes and interruptions.
bool Say(int fd, const std::string& text);

}  // namespace unpack_target
