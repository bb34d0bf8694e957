#include "tools/medium/diskette_image.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tools/medium/run_tool.h"
#include "tools/output/output_target.h"
#include "tools/pack/member_names.h"

namespace fs = std::filesystem;

namespace medium {
namespace {

struct Geometry {
  int kilobytes;
  uint64_t cluster_bytes;
  uint64_t clusters;      // for data
  uint64_t root_entries;  // the root directory's fixed size
};

// The FAT12 layouts mformat writes for the standard formats.
constexpr Geometry kGeometries[] = {
    {720, 1024, 713, 112},
    {1200, 512, 2371, 224},
    {1440, 512, 2847, 224},
    {2880, 1024, 2863, 240},
};

const Geometry* GeometryFor(int kilobytes) {
  for (const Geometry& geometry : kGeometries)
    if (geometry.kilobytes == kilobytes) return &geometry;
  return nullptr;
}

uint64_t RoundUp(uint64_t bytes, uint64_t unit) { return (bytes + unit - 1) / unit * unit; }

// The bytes the folder takes on the diskette: every file and every subdirectory (its "." and
// ".." entries included) in whole clusters. Sets root_entries to the root directory's entries.
uint64_t BytesNeeded(const fs::path& folder, const Geometry& geometry, uint64_t& root_entries, bool root = true) {
  uint64_t bytes = 0, entries = root ? 0 : 2;
  for (const auto& item : fs::directory_iterator(folder)) {
    ++entries;
    if (item.is_directory()) {
      uint64_t ignored;
      bytes += BytesNeeded(item.path(), geometry, ignored, false);
    } else {
      bytes += RoundUp(item.file_size(), geometry.cluster_bytes);
    }
  }
  if (root)
    root_entries = entries;
  else
    bytes += RoundUp(std::max<uint64_t>(entries, 1) * 32, geometry.cluster_bytes);
  return bytes;
}

std::string Grouped(uint64_t value) {
  std::string digits = std::to_string(value), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i && (digits.size() - i) % 3 == 0) out += ' ';
    out += digits[i];
  }
  return out;
}

// mtools without a user's configuration, on an image file, with 8.3 names only.
void PrepareMtools() {
  setenv("MTOOLS_SKIP_CHECK", "1", 1);
  setenv("MTOOLS_NO_VFAT", "1", 1);
  setenv("MTOOLSRC", "/dev/null", 1);
  setenv("MTOOLS_LOWER_CASE", "0", 1);
}

// Whether the directory a new file at path is made in lies in folder or below it, also
// through links and "..".
bool IsInside(const std::string& path, const std::string& folder) {
  std::error_code code;
  fs::path directory = fs::path(path).parent_path();
  fs::path where = fs::weakly_canonical(fs::absolute(directory.empty() ? fs::path(".") : directory), code);
  if (code) return false;
  fs::path top = fs::canonical(folder, code);
  if (code) return false;
  auto [end_of_top, rest] = std::mismatch(top.begin(), top.end(), where.begin(), where.end());
  return end_of_top == top.end();
}

}  // namespace

bool IsDisketteFormat(int kilobytes) { return GeometryFor(kilobytes) != nullptr; }

namespace {

constexpr size_t kLabelCharacters = 11;

// A German title's umlauts and sharp s, as a label spells them; CP437 bytes.
const char* SpelledOut(unsigned char ch) {
  switch (ch) {
    case 0x84: case 0x8E: return "AE";
    case 0x94: case 0x99: return "OE";
    case 0x81: case 0x9A: return "UE";
    case 0xE1: return "SS";
    default: return nullptr;
  }
}

char UpperAscii(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

}  // namespace

std::string VolumeLabelFor(const std::string& title) {
  std::string label;
  for (char ch : title) {
    if (const char* spelled = SpelledOut(static_cast<unsigned char>(ch)))
      label += spelled;
    else if (member_names::IsDosNameCharacter(ch) || (ch == ' ' && !label.empty() && label.back() != ' '))
      label += UpperAscii(ch);
    if (label.size() >= kLabelCharacters) break;
  }
  label.resize(std::min(label.size(), kLabelCharacters));
  while (!label.empty() && label.back() == ' ') label.pop_back();
  return label;
}

const char* WhyNoVolumeLabel(const std::string& label) {
  if (label.size() > kLabelCharacters) return "it is longer than the 11 characters of a label";
  if (!label.empty() && label.front() == ' ') return "it starts with a space";
  for (char ch : label)
    if (ch != ' ' && !member_names::IsDosNameCharacter(ch))
      return "a label holds letters, digits, spaces and ! # $ % & ' ( ) - @ ^ _ ` { } ~ only";
  return nullptr;
}

std::string AsVolumeLabel(const std::string& label) {
  std::string upper;
  for (char ch : label) upper += UpperAscii(ch);
  while (!upper.empty() && upper.back() == ' ') upper.pop_back();
  return upper;
}

bool MakeDisketteImage(const std::string& folder, const std::string& image, int kilobytes, const std::string& label,
                       std::string& error) {
  const Geometry* geometry = GeometryFor(kilobytes);
  if (!geometry) {
    error = "there is no diskette of " + std::to_string(kilobytes) + " KB (720, 1200, 1440 or 2880)";
    return false;
  }
  output_target::Plan plan = output_target::PlanFor(image);
  if (plan.way == output_target::Way::kRefused) {
    error = output_target::Refusal(plan, image, "the image");
    return false;
  }
  if (plan.way == output_target::Way::kReplaceFile && IsInside(image, folder)) {
    error = "refusing " + image + ": it is inside the medium folder " + folder +
            ", and the image would be copied into itself; nothing written";
    return false;
  }
  uint64_t root_entries = 0;
  uint64_t needed;
  try {
    needed = BytesNeeded(folder, *geometry, root_entries);
  } catch (const fs::filesystem_error& failure) {
    error = std::string("cannot read the medium: ") + failure.what();
    return false;
  }
  uint64_t room = geometry->clusters * geometry->cluster_bytes;
  if (needed > room) {
    error = "the medium does not fit on a " + std::to_string(kilobytes) + " KB diskette: it needs " + Grouped(needed) +
            " bytes, the diskette holds " + Grouped(room) + ", " + Grouped(needed - room) + " bytes missing";
    return false;
  }
  if (root_entries + (label.empty() ? 0 : 1) > geometry->root_entries) {
    error = "the medium's top folder has " + std::to_string(root_entries) + " entries, more than the " +
            std::to_string(geometry->root_entries) + " of a diskette's root directory";
    return false;
  }

  std::string temporary;
  int fd = output_target::CreateTemporary(plan, image, temporary, error);
  if (fd < 0) return false;
  if (IsInside(temporary, folder)) {
    close(fd);
    output_target::Discard(temporary);
    error = "refusing to make the image in " + fs::path(temporary).parent_path().string() +
            ": it is inside the medium folder " + folder + ", and the image would be copied into itself";
    return false;
  }
  bool sized = ftruncate(fd, static_cast<off_t>(kilobytes) * 1024) == 0 && output_target::SetNewFileMode(fd, 0666);
  close(fd);
  PrepareMtools();
  std::vector<std::string> format{"mformat", "-i", temporary, "-f", std::to_string(kilobytes)};
  if (!label.empty()) format.insert(format.end(), {"-v", label});
  format.push_back("::");
  ToolResult result{};
  if (!sized) result.output = std::strerror(errno);
  if (sized) result = RunTool(format);
  std::vector<std::string> copy{"mcopy", "-i", temporary, "-s", "-p", "-m", "-Q"};
  std::vector<fs::path> items;
  std::error_code code;
  for (const auto& item : fs::directory_iterator(folder, code)) items.push_back(item.path());
  std::sort(items.begin(), items.end());
  for (const fs::path& item : items) copy.push_back(item.string());
  copy.push_back("::/");
  if (sized && result.exit_code == 0 && !items.empty()) result = RunTool(copy);
  if (!sized || result.exit_code != 0) {
    error = "cannot write the diskette image: " + result.output;
    output_target::Discard(temporary);
    return false;
  }
  return output_target::Finish(plan, temporary, image, error);
}

}  // namespace medium
