// Any bytes as the menu data file and as the overview text of a whole run of the start menu
// on the headless machine: the menu is drawn, the bar moves, the overview is shown, paged and
// left, the highlighted entry is started, and the menu quits. Nothing may crash or touch
// memory outside its place, whatever the files hold.
#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>

#include "platform/headless/headless.h"
#include "start/start_program.h"

namespace {

headless::ScratchDrives& Drives() {
  static std::unique_ptr<headless::ScratchDrives> drives = [] {
    auto made = std::make_unique<headless::ScratchDrives>("CD");
    made->Start("C");
    return made;
  }();
  return *drives;
}

void ScriptKeys() {
  headless::Keys("22");
  headless::Keys("U");
  for (uint8_t scan : {0x4F, 0x49, 0x50, 0x51, 0x48, 0x47, 0x3B}) headless::Extended(scan);
  headless::Key(' ');
  headless::Key(27);
  headless::Extended(0x50);
  headless::Key(13);
  headless::Key(' ');
  // Whatever the keys above did, these end the run.
  for (int i = 0; i < 8; ++i) {
    headless::Key(27);
    headless::Key(' ');
    headless::Keys("q");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  headless::ScratchDrives& drives = Drives();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  drives.WriteFile("C/SPIELE.DAT", bytes);
  drives.WriteFile("C/SPIELE.txt", bytes);
  headless::Reset();
  for (platform::FileHandle handle = 5; handle < 20; ++handle) platform::DosClose(handle);
  ScriptKeys();
  drives.Start("C");
  headless::RunProgram(StartMain, {"SPIELE"});
  return 0;
}
