// Runs another program directly (no shell sees the arguments) and collects what it prints.
#pragma once
#include <string>
#include <vector>

namespace medium {

struct ToolResult {
  int exit_code = -1;  // -1 when it could not be started or was ended by a signal
  std::string output;  // standard output and standard error together
};

ToolResult RunTool(const std::vector<std::string>& argv);

}  // namespace medium
