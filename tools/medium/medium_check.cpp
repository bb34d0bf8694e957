#include "tools/medium/medium_check.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include <fcntl.h>
#include <unistd.h>

#include "install/catalogue.h"
#include "tools/medium/catalogue_file.h"
#include "tools/codepage/utf8_cp437.h"
#include "tools/medium/program_kind.h"
#include "tools/output/whole_file.h"
#include "tools/pack/member_names.h"
#include "tools/pack/read_every_member.h"
#include "tools/pack/zip_read.h"

namespace fs = std::filesystem;

namespace medium {
namespace {

constexpr size_t kMaxOverviewLines = 770;
constexpr size_t kMaxOverviewColumns = 80;
constexpr size_t kMaxDosPath = 64;  // with the drive
constexpr char kDostextHint[] = " (sammeldisk-dostext turns UTF-8 text into DOS text)";

std::string Upper(std::string text) {
  for (char& ch : text)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return text;
}

std::string Extension(const std::string& name) {
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? "" : Upper(name.substr(dot));
}

std::string Bytes(TextView text) { return std::string(reinterpret_cast<const char*>(text.chars), text.length); }

// The medium's files by their upper-case relative names, as DOS finds them in any case.
class Medium {
 public:
  Medium(const std::string& folder, Target target, std::vector<Finding>& findings)
      : folder_(folder), target_(target), findings_(findings) {
    std::error_code code;
    for (auto it = fs::recursive_directory_iterator(folder, code); !code && it != fs::recursive_directory_iterator();
         it.increment(code)) {
      std::string name = it->path().lexically_relative(folder).generic_string();
      files_[Upper(name)] = name;
      CheckName(name, it->symlink_status());
    }
    if (code) Add(".", "cannot be read: " + code.message());
    CheckPathLengths();
  }

  // The medium's own spelling of name, empty when it is not there.
  std::string Find(const std::string& name) const {
    auto found = files_.find(Upper(name));
    return found == files_.end() ? "" : found->second;
  }
  std::string Path(const std::string& name) const { return folder_ + "/" + name; }
  Target target() const { return target_; }
  const std::map<std::string, std::string>& files() const { return files_; }
  void Add(const std::string& file, const std::string& reason) const { findings_.push_back({file, reason}); }

 private:
  void CheckName(const std::string& name, const fs::file_status& status) {
    if (const char* why = member_names::WhyUnsafe(name.data(), name.size(), member_names::Rules::kDos))
      Add(name, std::string("DOS cannot hold this name: ") + why);
    else if (target_ == Target::kDos && name != Upper(name))
      Add(name, "the name is not in upper case, as DOS writes it");
    if (status.type() != fs::file_type::regular && status.type() != fs::file_type::directory)
      Add(name, "is neither a file nor a directory");
  }

  // One finding per folder that holds names DOS cannot reach, naming the first; nothing below a
  // name that is too long is looked at, as it is out of reach too.
  void CheckPathLengths() {
    std::map<std::string, std::vector<std::string>> out_of_reach;  // by the folder holding them
    for (const auto& [upper, name] : files_) {
      size_t cut = name.rfind('/');
      std::string parent = cut == std::string::npos ? "" : name.substr(0, cut);
      if (DosPath(name).size() > kMaxDosPath && DosPath(parent).size() <= kMaxDosPath) out_of_reach[parent].push_back(name);
    }
    for (const auto& [parent, names] : out_of_reach) {
      std::string path = DosPath(names.front());
      std::string reason = "DOS cannot reach it: " + path + " has " + std::to_string(path.size()) +
                           " characters, more than the " + std::to_string(kMaxDosPath) + " of a DOS path";
      if (names.size() > 1)
        reason += " (and " + std::to_string(names.size() - 1) + " more name" + (names.size() > 2 ? "s" : "") +
                  " in its folder)";
      Add(names.front(), reason);
    }
  }

  // As the installer reaches the name on the diskette drive.
  static std::string DosPath(std::string name) {
    std::replace(name.begin(), name.end(), '/', '\\');
    return "A:\\" + name;
  }

  std::string folder_;
  Target target_;
  std::vector<Finding>& findings_;
  std::map<std::string, std::string> files_;
};

// .EXE and .COM files must be programs of the medium's target; batch files must not be host
// scripts. Whatever its name, a file marked as a program of the other system is one too many:
// the installer would copy it where it cannot run.
void CheckProgramKind(const Medium& medium, const std::string& name) {
  std::string extension = Extension(name);
  ProgramKind kind = KindOfProgram(medium.Path(name));
  bool dos = medium.target() == Target::kDos;
  bool right;
  if (extension == ".EXE" || extension == ".COM" || extension == ".BAT")
    right = dos ? (extension == ".EXE" ? kind == ProgramKind::kDos : kind != ProgramKind::kHost) : kind == ProgramKind::kHost;
  else
    right = kind != (dos ? ProgramKind::kHost : ProgramKind::kDos);
  if (!right)
    medium.Add(name, std::string("is not a program for ") + TargetName(medium.target()) + ", the medium's target");
}

void CheckArchive(const Medium& medium, const std::string& name) {
  int fd = open(medium.Path(name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    medium.Add(name, "cannot be read");
    return;
  }
  std::string error;
  bool intact = zip_read::ReadEveryMember(fd, zip_read::RulesForProgram(fd), true, nullptr, error);
  close(fd);
  if (!intact) medium.Add(name, "does not pass the archive test: " + error);
}

void CheckSlots(const Medium& medium, const std::string& catalogue_file, const InstallCatalogue& catalogue) {
  uint8_t offered[kCatalogueSlots + 1];
  uint8_t count = FindOfferedSlots(catalogue, offered);
  for (uint8_t i = 1; i <= count; ++i) {
    const CatalogueEntry& slot = catalogue.Slot[offered[i]];
    std::string what = "the program \"" + codepage::BytesToUtf8(Bytes(slot.Description)) + "\"";
    if (slot.Kind == kInstallByArchive) {
      // The installer takes the name after the last path separator, from its own directory.
      std::string file = Bytes(slot.ArchiveFile);
      size_t cut = file.find_last_of("\\/:");
      if (cut != std::string::npos) file = file.substr(cut + 1);
      std::string found = file.empty() ? "" : medium.Find(file);
      if (found.empty()) {
        medium.Add(catalogue_file, what + " comes as the archive \"" + file + "\", which is not on the medium");
        continue;
      }
      CheckArchive(medium, found);
    } else if (slot.Kind == kInstallByCommand) {
      std::string command = Bytes(slot.InstallCommand);
      size_t start = command.find_first_not_of(' ');
      std::string word = start == std::string::npos ? "" : command.substr(start, command.find(' ', start) - start);
      // DOS runs a command only from a .COM, .EXE or .BAT file; the host also without one.
      std::string found;
      bool dos = medium.target() == Target::kDos;
      for (const char* extension : {"", ".COM", ".EXE", ".BAT"})
        if (found.empty() && !word.empty() && (*extension ? Extension(word).empty() : !dos || !Extension(word).empty()))
          found = medium.Find(word + extension);
      if (found.empty())
        medium.Add(catalogue_file, what + " is set up by \"" + word + "\", which is no program or batch file on the medium");
    } else {
      medium.Add(catalogue_file, what + " has the kind " + std::to_string(slot.Kind) + ", which installs nothing");
    }
  }
}

bool IsUtf8WithMultibyteCharacters(const std::string& text) {
  bool multibyte = false;
  for (size_t i = 0; i < text.size();) {
    unsigned char ch = static_cast<unsigned char>(text[i]);
    size_t length = ch < 0x80 ? 1 : (ch & 0xE0) == 0xC0 ? 2 : (ch & 0xF0) == 0xE0 ? 3 : (ch & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    multibyte |= length > 1;
    i += length;
  }
  return multibyte;
}

void CheckOverview(const Medium& medium, const std::string& name) {
  std::string text;
  if (!whole_file::Read(medium.Path(name), text)) {
    medium.Add(name, "cannot be read");
    return;
  }
  if (!text.empty() && text.back() == '\x1A') text.pop_back();  // DOS's end-of-file mark
  if (IsUtf8WithMultibyteCharacters(text)) medium.Add(name, std::string("is UTF-8, not code page 437") + kDostextHint);
  size_t lines = 0, bare_ends = 0, first_long = 0, longest = 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    ++lines;
    size_t columns = end - start;
    if (columns > kMaxOverviewColumns && !first_long) first_long = lines;
    longest = std::max(longest, columns);
    if (end == text.size()) break;
    if (text.compare(end, 2, "\r\n") == 0)
      start = end + 2;
    else
      ++bare_ends, start = end + 1;
  }
  if (bare_ends) medium.Add(name, "has " + std::to_string(bare_ends) + " line ends that are not CR LF" + kDostextHint);
  if (first_long)
    medium.Add(name, "line " + std::to_string(first_long) + " is longer than " + std::to_string(kMaxOverviewColumns) +
                         " characters (the longest has " + std::to_string(longest) + ")");
  if (lines > kMaxOverviewLines)
    medium.Add(name, "has " + std::to_string(lines) + " lines, more than the " + std::to_string(kMaxOverviewLines) +
                         " the start menu shows");
}

// The path of the entry of folder itself (not below it) named upper_name in any case, as DOS
// finds it; empty when there is none.
std::string TopLevelFile(const std::string& folder, const std::string& upper_name) {
  std::error_code code;
  for (const auto& item : fs::directory_iterator(folder, code))
    if (Upper(item.path().filename().string()) == upper_name) return item.path().string();
  return "";
}

}  // namespace

const char* TargetName(Target target) { return target == Target::kDos ? "DOS" : "the host"; }

Target TargetOfMedium(const std::string& folder) {
  std::string program = TopLevelFile(folder, "SMENUE.EXE");
  return !program.empty() && KindOfProgram(program) == ProgramKind::kHost ? Target::kHost : Target::kDos;
}

std::string TitleOfMedium(const std::string& folder) {
  std::string file = TopLevelFile(folder, "INSTALL.DAT");
  InstallCatalogue catalogue;
  size_t size;
  if (file.empty() || !ReadCatalogueFile(file, catalogue, size)) return "";
  return Bytes(catalogue.Title);
}

std::vector<Finding> CheckMedium(const std::string& folder, Target target) {
  std::vector<Finding> findings;
  Medium medium(folder, target, findings);

  // A file the installer needs, by the medium's spelling; empty, with a finding, when it is
  // missing or a directory.
  auto needed = [&](const char* name, const std::string& why) {
    std::string found = medium.Find(name);
    std::error_code code;
    if (found.empty())
      medium.Add(name, "is missing: " + why);
    else if (fs::is_directory(fs::symlink_status(medium.Path(found), code)))
      medium.Add(found, "is a directory, not a file: " + why);
    else
      return found;
    return std::string();
  };
  std::string catalogue_file = needed("install.dat", "the installer reads the collection's catalogue from it");
  if (!catalogue_file.empty()) {
    InstallCatalogue catalogue;
    size_t size;
    if (ReadCatalogueFile(medium.Path(catalogue_file), catalogue, size))
      CheckSlots(medium, catalogue_file, catalogue);
    else
      medium.Add(catalogue_file, "has " + std::to_string(size) + " bytes, not the " +
                                     std::to_string(kCatalogueRecordBytes) + " of a catalogue");
  }
  if (target == Target::kDos) needed("INSTALL.EXE", "a DOS medium brings its installer, which the user starts from it");
  needed("smenue.exe", "the installer copies the start-menu program from it");
  std::string overview = needed("info.txt", "the start menu shows the collection's overview from it");
  if (!overview.empty()) CheckOverview(medium, overview);
  for (const auto& [upper, name] : medium.files())
    if (fs::is_regular_file(fs::symlink_status(medium.Path(name)))) CheckProgramKind(medium, name);
  return findings;
}

}  // namespace medium
