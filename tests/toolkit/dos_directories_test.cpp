#include <string>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "toolkit/toolkit.h"

namespace {

class DosDirectories : public headless::Fixture {};

std::string Current() {
  Text255 out;
  CurrentDriveAndDirectory(out);
  return headless::Utf8(out);
}

TEST_F(DosDirectories, CurrentDriveAndDirectoryAsDosShowsIt) {
  headless::ScratchDrives drives("CD");
  std::filesystem::create_directories(drives.Drive('D') / "SPIELE" / "TETRIS");
  drives.Start("C");
  EXPECT_EQ(Current(), "C:\\");
  EXPECT_EQ(DirectoryStep(headless::Cp437Text("D:\\SPIELE\\TETRIS")), 0);
  EXPECT_EQ(Current(), "D:\\SPIELE\\TETRIS");
}

TEST_F(DosDirectories, OneStepOfChangingDriveAndDirectory) {
  struct Case {
    const char* step;
    uint16_t result;
    const char* after;
  };
  const Case cases[] = {
      {"", 0, "C:\\SPIELE"},
      {"d:", 0, "D:\\"},
      {"D:", 0, "D:\\"},
      {"X:", 15, "C:\\SPIELE"},         // no such drive: stays
      {"X:\\SPIELE", 15, "C:\\SPIELE"},  // and the directory is not tried
      {"D:\\WERKZEUG", 0, "D:\\WERKZEUG"},
      {"d:werkzeug", 0, "D:\\WERKZEUG"},  // relative to D's current directory, any case
      {"TETRIS", 0, "C:\\SPIELE\\TETRIS"},
      {"\\", 0, "C:\\"},
      {"..", 0, "C:\\"},
      {"FEHLT", 3, "C:\\SPIELE"},
      {"D:\\FEHLT", 3, "D:\\"},  // the drive changed before the directory failed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    headless::ScratchDrives drives("CD");
    std::filesystem::create_directories(drives.Drive('C') / "SPIELE" / "TETRIS");
    std::filesystem::create_directories(drives.Drive('D') / "WERKZEUG");
    drives.Start("C/SPIELE");
    ASSERT_EQ(Current(), "C:\\SPIELE");
    EXPECT_EQ(DirectoryStep(headless::Cp437Text(c.step)), c.result);
    EXPECT_EQ(Current(), c.after);
  }
}

TEST(WithoutTrailingBackslashes, ARootKeepsItsBackslash) {
  const std::pair<const char*, const char*> cases[] = {
      {"D:\\SPIELE\\", "D:\\SPIELE"}, {"D:\\SPIELE\\\\", "D:\\SPIELE"}, {"D:\\", "D:\\"},
      {"D:\\\\\\", "D:\\"},           {"D:", "D:"},                     {"\\\\", "\\"},
      {"SPIELE\\", "SPIELE"},           {"", ""},
  };
  for (const auto& [path, trimmed] : cases)
    EXPECT_EQ(headless::Utf8(WithoutTrailingBackslashes(headless::Cp437Text(path))), trimmed) << path;
}

}  // namespace
