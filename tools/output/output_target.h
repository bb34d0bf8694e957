// Where a kit tool's output file goes. A missing or regular file (or a link, which is replaced
// and not written through) gets a fresh file beside it, renamed over it when complete. A block
// device, a diskette drive say, keeps its node: the complete output is written into it from
// its start. Anything else (a character device, a FIFO, a socket, a directory) is refused, as
// the file that would replace it is not what the user meant.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

#include <sys/stat.h>

namespace output_target {

enum class Way { kReplaceFile, kIntoDevice, kRefused };

struct Plan {
  Way way = Way::kReplaceFile;
  std::string refusal;  // for kRefused: what the target is ("a character device", ...)
};

// From the target's own status (null when it does not exist) and its end's, where a link
// leads (null when nothing is there).
Plan PlanFor(const struct stat* own, const struct stat* end);
Plan PlanFor(const std::string& target);

// The message for a refused plan; what names the output ("the archive", "the image").
std::string Refusal(const Plan& plan, const std::string& target, const std::string& what);

// A fresh file of an unforeseeable name for the output, removed should a signal end the
// program: beside the target for kReplaceFile, in the temporary directory for kIntoDevice.
// Returns its descriptor, or -1 with error set.
int CreateTemporary(const Plan& plan, const std::string& target, std::string& temporary, std::string& error);

// Puts the complete output in temporary at target as the plan says, and removes temporary
// in every case.
bool Finish(const Plan& plan, const std::string& temporary, const std::string& target, std::string& error);

// Gives the private temporary file in fd the mode a new file would get: mode less the umask.
bool SetNewFileMode(int fd, mode_t mode);

// The whole output, pieces one after the other, put at target as its plan says, with mode
// less the umask; what names the output in a refusal. False with error saying why.
bool WriteWhole(const std::string& target, const std::string& what, std::initializer_list<std::string_view> pieces,
                mode_t mode, std::string& error);

// Removes temporary, the output given up.
void Discard(const std::string& temporary);

// Writes all of source into device from its start, then syncs it; what the device holds
// beyond stays.
bool CopyIntoDevice(int source, int device, std::string& error);

}  // namespace output_target
