// Checks a collection's medium before it ships: everything the installer will need is there,
// in a form the target system can read. One finding per problem that would fail at the user.
#pragma once
#include <string>
#include <vector>

namespace medium {

enum class Target { kDos, kHost };

// "DOS" or "the host", as the messages name a target.
const char* TargetName(Target target);

struct Finding {
  std::string file;  // relative to the medium's folder
  std::string reason;
};

// The medium's target as its start-menu program shows it: a host program makes a host medium,
// anything else (a DOS program, or none) a DOS medium.
Target TargetOfMedium(const std::string& folder);

// The title in the medium's catalogue, as its bytes stand there; empty when there is no
// readable catalogue.
std::string TitleOfMedium(const std::string& folder);

std::vector<Finding> CheckMedium(const std::string& folder, Target target);

}  // namespace medium
