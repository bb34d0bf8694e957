// medium: starts a collection's medium folder, checks it, and makes a diskette image of it.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/host/command_line.h"
#include "tools/medium/diskette_image.h"
#include "tools/medium/medium_check.h"
#include "tools/medium/new_medium.h"
#include "tools/output/ending_signals.h"

namespace {

constexpr host::Option kOptions[] = {
    {"target", true}, {"size", true}, {"label", true}, {"title", true}, {nullptr, false}};
constexpr host::ProgramUsage kUsage = {
    "new [--target dos|host] [--title TEXT] FOLDER\n"
    "check [--target dos|host] FOLDER\n"
    "image [--target dos|host] [--size 720|1200|1440|2880] [--label TEXT] FOLDER DISK.IMG",
    "Starts a collection's medium folder, checks it for what would fail at the user, and makes a diskette image of it.",
    kOptions,
    "      --target   the system the medium is for: dos or host (new: dos when not given; check and image:\n"
    "                 host if its smenue.exe is a host program, else dos)\n"
    "      --title    new: the collection's title (\"Neue Sammlung\" when not given)\n"
    "      --size     image: the diskette's size in KB (1440 when not given)\n"
    "      --label    image: the diskette's volume label, up to 11 characters (\"\" for none; when not given,\n"
    "                 the catalogue's title in upper case, cut to 11)\n",
};

// As the program was called, for its messages.
std::string program = "medium";
host::CommandLine command_line;

// Where the programs a new medium takes are found from: the folder this program is in.
std::string ToolFolder(const char* argv0) {
  std::error_code code;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", code);
  if (code) self = std::filesystem::absolute(argv0 ? argv0 : ".", code);
  return self.parent_path().string();
}

int New(const std::string& folder, medium::Target target, const std::string& title) {
  if (std::string why = medium::WhyNoTitle(title); !why.empty()) {
    std::cerr << program << ": " << why << "\n";
    return 2;
  }
  std::string error;
  std::vector<medium::ProgramFile> programs = medium::ProgramsFor(
      target, ToolFolder(command_line.arguments[0]), SAMMELDISK_DOS_MEDIUM_FROM_BIN, SAMMELDISK_START_PROGRAM, error);
  std::vector<std::string> written;
  bool made = false;
  if (!programs.empty()) {
    // A signal waits until the medium is whole, or gone again: never half a medium.
    ending_signals::Install();
    ending_signals::Hold hold;
    made = medium::MakeNewMedium(folder, target, title, programs, written, error);
  }
  if (!made) {
    std::cerr << program << ": " << error << "\n";
    return 1;
  }
  std::printf("%s: a new medium for %s:", folder.c_str(), medium::TargetName(target));
  for (const std::string& name : written) std::printf(" %s", name.c_str());
  const std::string catalogue = folder + "/" + written[written.size() - 2];
  const std::string record = folder + (target == medium::Target::kDos ? "/INSTALL.DAT" : "/install.dat");
  std::printf("\nNext: fill in %s, then sammeldisk-catalog build %s %s\n", catalogue.c_str(), catalogue.c_str(),
              record.c_str());
  return 0;
}

bool ReadKilobytes(const std::string& text, int& kilobytes) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), kilobytes);
  return error == std::errc() && end == text.data() + text.size() && medium::IsDisketteFormat(kilobytes);
}

// Prints the findings; true when there are none.
bool Check(const std::string& folder, medium::Target target) {
  std::vector<medium::Finding> findings = medium::CheckMedium(folder, target);
  for (const medium::Finding& finding : findings) std::printf("%s: %s\n", finding.file.c_str(), finding.reason.c_str());
  const char* system = medium::TargetName(target);
  if (findings.empty())
    std::printf("%s: a medium for %s, nothing missing\n", folder.c_str(), system);
  else
    std::printf("%s: %zu finding%s; the installer would fail at the user (a medium for %s)\n", folder.c_str(),
                findings.size(), findings.size() == 1 ? "" : "s", system);
  return findings.empty();
}

}  // namespace

int main(int argc, char** argv) {
  int status = host::ReadCommandLine(argc, argv, kUsage, host::OptionSyntax::kHost, command_line);
  if (status >= 0) return status;
  program = command_line.program;
  std::vector<std::string> args(command_line.arguments.begin() + 1, command_line.arguments.end());
  if (args.empty()) return host::RefuseCommandLine(command_line, "missing command: new, check or image");
  const std::string command = args[0];
  size_t operands = command == "image" ? 2 : command == "check" || command == "new" ? 1 : 0;
  if (!operands) return host::RefuseCommandLine(command_line, "unknown command '" + command + "': new, check or image");
  for (const auto& [option, only_for] : {std::pair{"size", "image"}, {"label", "image"}, {"title", "new"}})
    if (command_line.Has(option) && command != only_for)
      return host::RefuseCommandLine(command_line, std::string("--") + option + " is an option of " + only_for +
                                                       ", not of " + command);
  if (args.size() < operands + 1) return host::RefuseCommandLine(command_line, "missing operand");
  if (args.size() > operands + 1) return host::RefuseCommandLine(command_line, "extra operand '" + args[operands + 1] + "'");
  std::string target_name = command_line.Value("target");
  if (!target_name.empty() && target_name != "dos" && target_name != "host") {
    std::cerr << program << ": the target is dos or host, not " << target_name << "\n";
    return 2;
  }
  int kilobytes = 1440;
  if (command_line.Has("size") && !ReadKilobytes(command_line.Value("size"), kilobytes)) {
    std::cerr << program << ": there is no diskette of that size; --size takes 720, 1200, 1440 or 2880\n";
    return 2;
  }
  std::string label = command_line.Value("label");
  if (const char* why = medium::WhyNoVolumeLabel(label)) {
    std::cerr << program << ": the label '" << label << "' cannot be a diskette's: " << why << "\n";
    return 2;
  }
  const std::string& folder = args[1];
  if (command == "new")
    return New(folder, target_name == "host" ? medium::Target::kHost : medium::Target::kDos,
               command_line.Value("title", "Neue Sammlung"));
  std::error_code code;
  if (!std::filesystem::is_directory(folder, code)) {
    std::cerr << program << ": " << folder << " is not a folder\n";
    return 1;
  }
  medium::Target target = target_name.empty() ? medium::TargetOfMedium(folder)
                          : target_name == "dos" ? medium::Target::kDos
                                                 : medium::Target::kHost;
  if (!Check(folder, target)) return 1;
  if (command == "check") return 0;
  ending_signals::Install();
  label = command_line.Has("label") ? medium::AsVolumeLabel(label) : medium::VolumeLabelFor(medium::TitleOfMedium(folder));
  std::string error;
  if (!medium::MakeDisketteImage(folder, args[2], kilobytes, label, error)) {
    std::cerr << program << ": " << error << "\n";
    return 1;
  }
  std::printf("%s: a %d KB diskette%s\n", args[2].c_str(), kilobytes,
              label.empty() ? " without a volume label" : (" labelled " + label).c_str());
  return 0;
}
