// A medium from scratch: the installer and start-menu program of its target, a catalogue to
// fill in and build, and an overview text to write.
#pragma once
#include <string>
#include <vector>

#include "tools/medium/medium_check.h"

namespace medium {

// A program the new medium takes: found at source, written as name.
struct ProgramFile {
  std::string source;
  std::string name;
};

// Where the target's programs are, looking from the folder the medium tool runs from: for DOS
// the build tree's dos/ beside it, else the installed DOS medium (dos_medium_from_bin, relative
// to that folder); for the host the build's stripped start-menu program, else start_program
// beside the tool. Empty, with where it looked in error, when they are nowhere.
std::vector<ProgramFile> ProgramsFor(Target target, const std::string& tool_folder,
                                     const std::string& dos_medium_from_bin, const std::string& start_program,
                                     std::string& error);

// Why title (UTF-8) cannot be a catalogue's title; empty when it can.
std::string WhyNoTitle(const std::string& title);

// Makes folder (which must not exist or be empty) into a new medium for target. On failure
// nothing it wrote is left, and error says why.
bool MakeNewMedium(const std::string& folder, Target target, const std::string& title,
                   const std::vector<ProgramFile>& programs, std::vector<std::string>& written, std::string& error);

}  // namespace medium
