// medium: checks a collection's medium folder and makes a diskette image of it.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/host/command_line.h"
#include "tools/medium/diskette_image.h"
#include "tools/medium/medium_check.h"
#include "tools/output/ending_signals.h"

namespace {

constexpr host::Option kOptions[] = {{"target", true}, {"size", true}, {nullptr, false}};
constexpr host::ProgramUsage kUsage = {
    "check [--target dos|host] FOLDER\nimage [--target dos|host] [--size 720|1200|1440|2880] FOLDER DISK.IMG",
    "Checks a collection's medium folder for what would fail at the user, and makes a diskette image of it.",
    kOptions,
    "  --target   the system the medium is for: dos or host (when not given: host if its smenue.exe is a host program, else dos)\n"
    "  --size     the diskette's size in KB (1440 when not given)\n",
};

// As the program was called, for its messages.
std::string program = "medium";
host::CommandLine command_line;

int Usage(const std::string& problem) { return host::RefuseCommandLine(command_line, problem); }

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
  if (args.empty() || (args[0] != "check" && args[0] != "image")) return Usage("the command is check or image");
  bool image = args[0] == "image";
  if (!image && command_line.Has("size")) return Usage("--size is an option of image, not of check");
  std::string target_name = command_line.Value("target");
  int kilobytes = command_line.Has("size") ? std::atoi(command_line.Value("size").c_str()) : 1440;
  std::vector<std::string> rest(args.begin() + 1, args.end());
  if (rest.size() != (image ? 2u : 1u)) return Usage(rest.size() < (image ? 2u : 1u) ? "missing operand" : "extra operand");
  if (!target_name.empty() && target_name != "dos" && target_name != "host") {
    std::cerr << program << ": the target is dos or host, not " << target_name << "\n";
    return 2;
  }
  if (image && !medium::IsDisketteFormat(kilobytes)) {
    std::cerr << program << ": there is no diskette of that size; --size takes 720, 1200, 1440 or 2880\n";
    return 2;
  }
  const std::string& folder = rest[0];
  std::error_code code;
  if (!std::filesystem::is_directory(folder, code)) {
    std::cerr << program << ": " << folder << " is not a folder\n";
    return 1;
  }
  medium::Target target = target_name.empty() ? medium::TargetOfMedium(folder)
                          : target_name == "dos" ? medium::Target::kDos
                                                 : medium::Target::kHost;
  if (!Check(folder, target)) return 1;
  if (!image) return 0;
  ending_signals::Install();
  std::string label = medium::VolumeLabelFor(medium::TitleOfMedium(folder)), error;
  if (!medium::MakeDisketteImage(folder, rest[1], kilobytes, label, error)) {
    std::cerr << program << ": " << error << "\n";
    return 1;
  }
  std::printf("%s: a %d KB diskette%s\n", rest[1].c_str(), kilobytes,
              label.empty() ? " without a volume label (the title is longer than 11 characters)"
                            : (" labelled " + label).c_str());
  return 0;
}
