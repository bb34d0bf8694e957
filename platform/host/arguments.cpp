// The command line and the environment, as DOS texts.
#include "platform/host/arguments.h"

#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/host/cp437_names.h"
#include "platform/platform.h"

namespace host {
namespace {

std::vector<Text255>& Arguments() {
  static std::vector<Text255> arguments;
  return arguments;
}

}  // namespace

void SetArguments(int argc, char** argv) {
  Arguments().clear();
  for (int i = 1; i < argc && Arguments().size() < 255; ++i) {
    Text255 value;
    Utf8ToText(argv[i] ? argv[i] : "", value);
    Arguments().push_back(value);
  }
}

}  // namespace host

namespace platform {

uint8_t DosArgumentCount() { return static_cast<uint8_t>(host::Arguments().size()); }

void DosArgument(uint8_t index, Text255& value) {
  value.Clear();
  if (index >= 1 && index <= host::Arguments().size()) value = host::Arguments()[index - 1];
}

bool DosEnvironment(TextView name, Text255& value) {
  value.Clear();
  std::string host_name = host::Cp437ToUtf8(name);
  const char* found = getenv(host_name.c_str());
  if (!found) {
    // Without a COMSPEC of the host the layer is the interpreter itself.
    if (host_name == "COMSPEC") {
      value.Assign(Cp437("COMMAND.COM"));
      return true;
    }
    return false;
  }
  host::Utf8ToText(found, value);
  return true;
}

}  // namespace platform
