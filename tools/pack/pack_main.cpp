// pack: packs a folder into one self-extracting archive, an unpacking program for DOS or for
// the host followed by a ZIP archive of the folder; lists and tests such archives.
#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host/command_line.h"
#include "tools/output/ending_signals.h"
#include "tools/output/output_target.h"
#include "tools/pack/member_names.h"
#include "tools/pack/read_every_member.h"
#include "tools/pack/zip_read.h"
#include "tools/pack/zip_write.h"

extern const unsigned char kHostUnpackStub[];
extern const size_t kHostUnpackStubSize;
extern const unsigned char kDosUnpackStub[];
extern const size_t kDosUnpackStubSize;

namespace fs = std::filesystem;

namespace {

constexpr host::Option kOptions[] = {{"target", true}, {"list", false}, {"test", false}, {nullptr, false}};
constexpr host::ProgramUsage kUsage = {
    "[--target dos|host] FOLDER ARCHIVE.EXE\n--list ARCHIVE.EXE\n--test ARCHIVE.EXE",
    "Packs FOLDER into ARCHIVE.EXE, a program that unpacks it into the directory it runs in.",
    kOptions,
    "      --target   the system the archive unpacks on: dos (the default) or host\n"
    "      --list     list the files of an archive\n"
    "      --test     check an archive without unpacking it\n",
};

// As the program was called, for its messages.
std::string program = "pack";

// Directories before their contents, names sorted, so that an archive is the same for the same folder.
bool Collect(const fs::path& folder, const std::string& prefix, member_names::Rules rules,
             std::vector<zip_write::Source>& sources, std::string& error) {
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
    if (const char* why = member_names::WhyUnsafe(name.data(), name.size(), rules)) {
      error = "refusing the name \"" + name + "\": " + why;
      return false;
    }
    struct stat info;
    if (lstat(item.path().c_str(), &info) != 0) {
      error = "cannot read " + item.path().string() + ": " + std::strerror(errno);
      return false;
    }
    zip_write::Source source;
    source.name = name;
    source.mode = info.st_mode & 0777;
    source.modified = info.st_mtime;
    if (S_ISDIR(info.st_mode)) {
      source.directory = true;
      sources.push_back(source);
      if (!Collect(item.path(), name + "/", rules, sources, error)) return false;
    } else if (S_ISREG(info.st_mode)) {
      source.path = item.path().string();
      sources.push_back(source);
    } else {
      error = "refusing " + item.path().string() + ": only files and directories can be packed";
      return false;
    }
  }
  return true;
}

// The output goes where output_target says: a file through a fresh one beside it, renamed over
// it when complete, so that the target is either the old file or the finished archive, never a
// link's end; a block device gets the archive written into it.
bool WriteArchive(const std::string& target, const unsigned char* stub, size_t stub_size, const std::string& zip,
                  std::string& error) {
  return output_target::WriteWhole(target, "the archive",
                                   {std::string_view(reinterpret_cast<const char*>(stub), stub_size), zip}, 0777, error);
}

int Pack(const std::string& target_system, const fs::path& folder, const std::string& target) {
  bool dos = target_system == "dos";
  if (!dos && target_system != "host") {
    std::cerr << program << ": the target is dos or host, not " << target_system << "\n";
    return 2;
  }
  std::error_code code;
  if (!fs::is_directory(folder, code)) {
    std::cerr << program << ": " << folder.string() << " is not a folder\n";
    return 1;
  }
  std::vector<zip_write::Source> sources;
  std::string zip, error;
  if (!Collect(folder, "", dos ? member_names::Rules::kDos : member_names::Rules::kHost, sources, error)) {
    std::cerr << program << ": " << error << "\n";
    return 1;
  }
  // An archive without members is a damaged one to both unpacking programs.
  if (sources.empty()) {
    std::cerr << program << ": " << folder.string() << " is empty: there is nothing to pack\n";
    return 1;
  }
  const unsigned char* stub = dos ? kDosUnpackStub : kHostUnpackStub;
  size_t stub_size = dos ? kDosUnpackStubSize : kHostUnpackStubSize;
  if (stub_size == 0) {
    std::cerr << program << ": this pack was built without the DOS toolchain and has no DOS unpacking program; "
                 "pack for the host with --target host\n";
    return 1;
  }
  if (!zip_write::BuildZip(sources, stub_size, zip, error) || !WriteArchive(target, stub, stub_size, zip, error)) {
    std::cerr << program << ": " << error << "\n";
    return 1;
  }
  return 0;
}

// Lists the members, or with test also reads every member's data so that its CRC-32 is checked.
int ListOrTest(const std::string& path, bool test) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::cerr << program << ": cannot read " << path << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  member_names::Rules rules = zip_read::RulesForProgram(fd);
  std::string error;
  int members = 0;
  uint64_t bytes = 0;
  auto count_or_list = [&](const zip_read::Member& member) {
    ++members;
    bytes += member.size;
    if (!test)
      std::printf("%10llu  %s%s\n", static_cast<unsigned long long>(member.size), member.name.c_str(),
                  member.directory ? "/" : "");
  };
  bool intact = zip_read::ReadEveryMember(fd, rules, test, count_or_list, error);
  close(fd);
  if (!intact) {
    std::fflush(stdout);
    std::cerr << program << ": " << path << ": " << error << "\n";
    return 1;
  }
  if (test)
    std::printf("%s: %d members, %llu bytes, all intact (unpacks on %s)\n", path.c_str(), members,
                static_cast<unsigned long long>(bytes), rules == member_names::Rules::kDos ? "DOS" : "the host");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Member names are UTF-8 in the archive and on the host; libarchive converts through the locale.
  setlocale(LC_CTYPE, "C.UTF-8");
  host::CommandLine line;
  int status = host::ReadCommandLine(argc, argv, kUsage, host::OptionSyntax::kHost, line);
  if (status >= 0) return status;
  program = line.program;
  std::vector<std::string> args(line.arguments.begin() + 1, line.arguments.end());
  bool list = line.Has("list"), test = line.Has("test");
  if (list && test) return host::RefuseCommandLine(line, "--list and --test cannot be given together");
  if ((list || test) && line.Has("target"))
    return host::RefuseCommandLine(line, "--target is for packing; an archive knows its own target");
  size_t wanted = list || test ? 1 : 2;
  if (args.size() < wanted) return host::RefuseCommandLine(line, args.empty() ? "missing operands" : "missing operand");
  if (args.size() > wanted) return host::RefuseCommandLine(line, "extra operand '" + args[wanted] + "'");
  if (list || test) return ListOrTest(args[0], test);
  ending_signals::Install();
  return Pack(line.Value("target", "dos"), args[0], args[1]);
}
