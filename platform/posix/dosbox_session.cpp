#include "platform/posix/dosbox_session.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host/cp437_names.h"
#include "platform/posix/search_path.h"
#include "tools/pack/write_all.h"

extern char** environ;

namespace posix {
namespace {

constexpr char kBatch[] = "RUN.BAT";
constexpr char kBegun[] = "BEGUN.TXT";
constexpr char kExitCode[] = "RC.TXT";
constexpr char kConfiguration[] = "dosbox.conf";
constexpr char kLock[] = "LOCK";
constexpr char kFolderPrefix[] = "sammeldisk-dosbox.";

bool NonEmpty(const char* value) { return value && *value; }

bool FindOnPath(const std::string& name, std::string& found) {
  const char* search = getenv("PATH");
  for (const std::string& directory : SearchDirectories(search ? search : "/usr/local/bin:/usr/bin:/bin")) {
    std::string candidate = directory + "/" + name;
    if (IsExecutableFile(candidate)) {
      found = candidate;
      return true;
    }
  }
  return false;
}

// The configuration's paths are the session folder's, never a user's: only characters that
// no DOSBox line takes for anything else.
bool IsPlainPath(const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  for (char c : path)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '.' ||
          c == '_' || c == '-'))
      return false;
  return true;
}

// A batch line's text: "%" doubled so that it stays itself; false for a byte that would end
// the line or that DOS never takes in one.
bool BatchText(const std::string& text, std::string& out) {
  out.clear();
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return false;
    out += c;
    if (c == '%') out += '%';
  }
  return true;
}

// (The programs carry no C++ streams or file system library: plain calls do here.)
bool WriteText(const std::string& path, const std::string& text) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool written = WriteAll(fd, text.data(), text.size());
  return close(fd) == 0 && written;
}

std::string ReadText(const std::string& path) {
  std::string text;
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[64];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0 && text.size() < 64) text.append(buffer, static_cast<size_t>(got));
  close(fd);
  return text;
}

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  remove(path);
  return 0;
}

// The whole folder, depth first; links are removed, never followed.
void RemoveTree(const std::string& folder) { nftw(folder.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS); }

std::string DosLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

// The name a program outside the drives has on the private drive: its kind is in its ending.
std::string LinkName(const std::string& host_program) {
  size_t slash = host_program.rfind('/');
  std::string name = slash == std::string::npos ? host_program : host_program.substr(slash + 1);
  size_t dot = name.rfind('.');
  std::string ending = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
  for (const char* kind : {".COM", ".BAT"})
    if (host::SameNameAnyCase(ending, kind)) return std::string("PROGRAM") + kind;
  return "PROGRAM.EXE";
}

// Folders of sessions whose program ended without removing them (kill -9): each session holds
// the lock of its folder while it lives, so an unheld one is nobody's. Only our own folders.
void RemoveAbandonedSessions(const std::string& base) {
  DIR* directory = opendir(base.c_str());
  if (!directory) return;
  std::vector<std::string> abandoned;
  while (struct dirent* entry = readdir(directory)) {
    std::string name = entry->d_name;
    if (name.rfind(kFolderPrefix, 0) != 0) continue;
    std::string folder = base + "/" + name;
    struct stat info;
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()) continue;
    int lock = open((folder + "/" + kLock).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (lock < 0) continue;  // being made, or not one of ours
    if (flock(lock, LOCK_EX | LOCK_NB) == 0) abandoned.push_back(folder);
    close(lock);
  }
  closedir(directory);
  for (const std::string& folder : abandoned) RemoveTree(folder);
}

}  // namespace

bool FindDosBox(std::string& binary, std::string& video_driver) {
  const char* named = getenv("DOSBOX");
  std::string name = named ? named : "dosbox";
  if (name.empty()) return false;
  if (name.find('/') != std::string::npos) {
    if (!IsExecutableFile(name)) return false;
    binary = name;
  } else if (!FindOnPath(name, binary)) {
    return false;
  }
  const char* requested = getenv("SDL_VIDEODRIVER");
  if (requested && std::string(requested) == "dummy")
    video_driver = "dummy";
  else if (NonEmpty(getenv("DISPLAY")))
    video_driver = "x11";
  else if (NonEmpty(getenv("WAYLAND_DISPLAY")))
    video_driver = "wayland";
  else
    return false;
  return true;
}

std::vector<std::string> ExitCodeLadder(const std::string& file) {
  std::vector<std::string> lines;
  for (int level = 255; level >= 1; --level)
    lines.push_back("IF ERRORLEVEL " + std::to_string(level) + " GOTO RC" + std::to_string(level));
  lines.push_back("ECHO 0 >" + file);
  lines.push_back("GOTO RCEND");
  for (int level = 255; level >= 1; --level) {
    lines.push_back(":RC" + std::to_string(level));
    lines.push_back("ECHO " + std::to_string(level) + " >" + file);
    lines.push_back("GOTO RCEND");
  }
  lines.push_back(":RCEND");
  return lines;
}

DosBoxSession::~DosBoxSession() {
  if (!folder_.empty()) RemoveTree(folder_);
  if (lock_ >= 0) close(lock_);
}

bool DosBoxSession::Prepare(const std::vector<DosBoxDrive>& drives, char current_drive, const std::string& command,
                            const std::string& host_program) {
  // The private drive takes the last letter that no drive uses (Z: is DOSBox's own).
  bool used[26] = {};
  for (const DosBoxDrive& drive : drives) used[drive.letter - 'A'] = true;
  for (char letter = 'Y'; letter >= 'C' && private_drive_ == 0; --letter)
    if (!used[letter - 'A']) private_drive_ = letter;
  if (private_drive_ == 0) return false;

  const char* temporary = getenv("TMPDIR");
  std::string base = NonEmpty(temporary) && IsPlainPath(temporary) ? temporary : "/tmp";
  RemoveAbandonedSessions(base);
  std::string pattern = base + "/" + kFolderPrefix + "XXXXXX";
  if (!mkdtemp(pattern.data())) return false;
  folder_ = pattern;
  const std::string& folder = folder_;
  lock_ = open((folder + "/" + kLock).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (lock_ < 0 || flock(lock_, LOCK_EX | LOCK_NB) != 0) return false;
  std::string private_root = folder + "/" + private_drive_;
  if (mkdir(private_root.c_str(), 0700) != 0) return false;

  std::string drive_prefix = std::string(1, private_drive_) + ":\\";
  std::vector<std::string> autoexec = {"@ECHO OFF"};
  std::vector<std::string> batch = {"@ECHO OFF", "ECHO 1 >" + drive_prefix + kBegun,
                                    // Past here no DOS program changes what is mounted.
                                    "Z:\\CONFIG.COM -securemode >NUL"};
  for (const DosBoxDrive& drive : drives) {
    std::string letter(1, drive.letter);
    // DOSBox is given the folder through a link of its own, so no host name reaches its lines.
    if (symlink(drive.root.c_str(), (folder + "/" + letter).c_str()) != 0) return false;
    std::string mount = "MOUNT " + letter + " " + folder + "/" + letter;
    if (drive.letter == 'A' || drive.letter == 'B') mount += " -t floppy";
    autoexec.push_back(mount + " >NUL");
    std::string directory = letter + ":\\";
    for (size_t i = 0; i < drive.directory.size(); ++i) directory += (i ? "\\" : "") + drive.directory[i];
    std::string line;
    if (!BatchText(directory, line)) return false;
    batch.push_back("CD " + line);
  }
  autoexec.push_back("MOUNT " + std::string(1, private_drive_) + " " + private_root + " >NUL");
  autoexec.push_back("CALL " + drive_prefix + kBatch);
  autoexec.push_back("EXIT");

  std::string program_line = command;
  if (!host_program.empty()) {
    std::string link = LinkName(host_program);
    if (symlink(host_program.c_str(), (private_root + "/" + link).c_str()) != 0) return false;
    program_line = drive_prefix + link + command;
  }
  std::string line;
  if (!BatchText(program_line, line)) return false;
  batch.push_back(std::string(1, current_drive) + ":");
  batch.push_back("CLS");
  // As under a DOS interpreter, the command's batch files echo their lines.
  batch.push_back("ECHO ON");
  batch.push_back("@CALL " + line);
  batch.push_back("@ECHO OFF");
  for (std::string& ladder_line : ExitCodeLadder(drive_prefix + kExitCode)) batch.push_back(std::move(ladder_line));

  std::string configuration = "[sdl]\nautolock=false\n[autoexec]\n";
  for (const std::string& autoexec_line : autoexec) configuration += autoexec_line + "\n";
  return WriteText(private_root + "/" + kBatch, DosLines(batch)) &&
         WriteText(folder + "/" + kConfiguration, configuration);
}

std::vector<std::string> DosBoxSession::Arguments(const std::string& binary) const {
  return {binary, "-conf", folder_ + "/" + kConfiguration};
}

std::vector<std::string> DosBoxSession::Environment(const std::string& video_driver) const {
  std::vector<std::string> environment;
  bool audio_set = false;
  for (char** entry = environ; *entry; ++entry) {
    std::string text = *entry;
    if (text.rfind("SDL_VIDEODRIVER=", 0) == 0) continue;
    if (text.rfind("SDL_AUDIODRIVER=", 0) == 0) audio_set = true;
    environment.push_back(text);
  }
  environment.push_back("SDL_VIDEODRIVER=" + video_driver);
  // A run without a window has no one to hear it either.
  if (video_driver == "dummy" && !audio_set) environment.push_back("SDL_AUDIODRIVER=dummy");
  return environment;
}

bool DosBoxSession::Began() const {
  return !folder_.empty() && Exists(folder_ + "/" + private_drive_ + "/" + kBegun);
}

bool DosBoxSession::ExitCode(uint8_t& code) const {
  if (folder_.empty()) return false;
  std::string text = ReadText(folder_ + "/" + private_drive_ + "/" + kExitCode);
  int value = 0;
  size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9' && digits < 3)
    value = value * 10 + (text[digits++] - '0');
  if (digits == 0 || value > 255) return false;
  code = static_cast<uint8_t>(value);
  return true;
}

}  // namespace posix
