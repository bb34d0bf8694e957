// pack: packs a folder into one self-extracting archive for the POSIX layer: the unpacking
// program with the folder's files appended.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "tools/pack/archive_format.h"

extern const unsigned char kUnpackStub[];
extern const size_t kUnpackStubSize;

namespace fs = std::filesystem;

namespace {

struct Source {
  archive::Entry entry;
  fs::path path;
};

// Directories before their contents, names sorted, so that an archive is the same for the same folder.
bool Collect(const fs::path& folder, const std::string& prefix, std::vector<Source>& sources, std::string& error) {
  std::vector<fs::directory_entry> items;
  std::error_code code;
  for (const auto& item : fs::directory_iterator(folder, code)) items.push_back(item);
  if (code) {
    error = "cannot read " + folder.string() + ": " + code.message();
    return false;
  }
  std::sort(items.begin(), items.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  for (const auto& item : items) {
    std::string name = prefix + item.path().filename().string();
    if (!archive::IsSafeEntryName(name)) {
      error = "refusing the name \"" + name + "\": it could not be unpacked safely";
      return false;
    }
    struct stat info;
    if (lstat(item.path().c_str(), &info) != 0) {
      error = "cannot read " + item.path().string() + ": " + std::strerror(errno);
      return false;
    }
    Source source;
    source.path = item.path();
    source.entry.name = name;
    source.entry.mode = info.st_mode & 0777;
    if (S_ISDIR(info.st_mode)) {
      source.entry.directory = true;
      sources.push_back(source);
      if (!Collect(item.path(), name + "/", sources, error)) return false;
    } else if (S_ISREG(info.st_mode)) {
      source.entry.size = static_cast<uint64_t>(info.st_size);
      sources.push_back(source);
    } else {
      error = "refusing " + item.path().string() + ": only files and directories can be packed";
      return false;
    }
  }
  return true;
}

bool WriteArchive(std::ofstream& out, const std::vector<Source>& sources, std::string& error) {
  out.write(reinterpret_cast<const char*>(kUnpackStub), static_cast<std::streamsize>(kUnpackStubSize));
  for (const Source& source : sources) {
    std::string header = archive::EncodeEntryHeader(source.entry);
    out.write(header.data(), static_cast<std::streamsize>(header.size()));
    if (source.entry.directory) continue;
    std::ifstream in(source.path, std::ios::binary);
    std::vector<char> buffer(65536);
    uint64_t copied = 0;
    while (in && copied < source.entry.size) {
      in.read(buffer.data(), static_cast<std::streamsize>(std::min<uint64_t>(buffer.size(), source.entry.size - copied)));
      out.write(buffer.data(), in.gcount());
      copied += static_cast<uint64_t>(in.gcount());
    }
    if (copied != source.entry.size) {
      error = "cannot read " + source.path.string() + " (did it change while packing?)";
      return false;
    }
  }
  std::string trailer = archive::EncodeTrailer(kUnpackStubSize, static_cast<uint32_t>(sources.size()));
  out.write(trailer.data(), static_cast<std::streamsize>(trailer.size()));
  out.flush();
  if (!out) error = "cannot write the archive";
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "Usage: pack FOLDER ARCHIVE.EXE\n";
    return 2;
  }
  fs::path folder = argv[1];
  std::string target = argv[2];
  if (!fs::is_directory(folder)) {
    std::cerr << "pack: " << folder.string() << " is not a folder\n";
    return 1;
  }
  std::vector<Source> sources;
  std::string error;
  if (!Collect(folder, "", sources, error) || sources.size() > archive::kMaxEntries) {
    std::cerr << "pack: " << (error.empty() ? "too many files" : error) << "\n";
    return 1;
  }
  std::string temporary = target + ".partial-" + std::to_string(getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out || !WriteArchive(out, sources, error)) {
      std::cerr << "pack: " << (error.empty() ? "cannot create " + temporary : error) << "\n";
      std::remove(temporary.c_str());
      return 1;
    }
  }
  mode_t mask = umask(0);
  umask(mask);
  if (chmod(temporary.c_str(), 0777 & ~mask) != 0 || std::rename(temporary.c_str(), target.c_str()) != 0) {
    std::cerr << "pack: cannot write " << target << ": " << std::strerror(errno) << "\n";
    std::remove(temporary.c_str());
    return 1;
  }
  return 0;
}
