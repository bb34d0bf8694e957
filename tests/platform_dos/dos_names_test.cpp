// Names as DOS takes them, on every call that takes one: refused characters, 8.3 parts cut, and
// device names that never become files or directories.
#include <set>

#include "tests/platform_dos/scratch.h"
#include "tests/support/dos_name_cases.h"

namespace dos_test {
namespace {

using platform::AccessMode;
using platform::FileHandle;

class DosNames : public Scratch {
 protected:
  void SetUp() override {
    Scratch::SetUp();
    Map('C', "c");
    setenv("DOSPRINTER", Path("printer.txt").c_str(), 1);
    Start("c");
  }

  // What the directory holds besides SRC.TXT and SUB, as paths below it.
  std::set<std::string> NewEntries() {
    std::set<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(Path("c"))) {
      std::string relative = fs::relative(entry.path(), Path("c")).string();
      if (relative != "SRC.TXT" && relative != "SUB") found.insert(relative);
    }
    return found;
  }
};

uint16_t WriteThree(uint16_t code, const FileHandle& handle) {
  if (code != 0) return code;
  uint16_t done = 0;
  const uint8_t three[] = {'a', 'b', 'c'};
  if (uint16_t written = platform::DosWrite(handle, three, 3, done)) return written;
  platform::DosClose(handle);
  return done == 3 ? 0 : 101;
}

int Call(char call, TextView name) {
  FileHandle handle = -1;
  switch (call) {
    case 'C':
      return WriteThree(platform::DosCreate(name, handle), handle);
    case 'N':
      return WriteThree(platform::DosCreateNew(name, handle), handle);
    case 'W':
      return WriteThree(platform::DosOpen(name, AccessMode::kWrite, handle), handle);
    case 'R': {
      if (uint16_t code = platform::DosOpen(name, AccessMode::kRead, handle)) return code;
      uint8_t buffer[16];
      uint16_t done = 0;
      uint16_t code = platform::DosRead(handle, buffer, sizeof buffer, done);
      platform::DosClose(handle);
      return code ? code : 100 + done;
    }
    case 'M':
      return platform::DosMakeDirectory(name);
    case 'D':
      return platform::DosDelete(name);
    case 'H':
      return platform::DosChangeDirectory(name);
    case 'F':
      return platform::DosFindFile(name);
    case 'E':
      return platform::DosReplaceFile(Dos("SRC.TXT"), name);
  }
  return -1;
}

TEST_F(DosNames, EveryCallTakesANameAsDosDoes) {
  for (const dos_names::NameCase& c : dos_names::Cases()) {
    SCOPED_TRACE(std::string(1, c.call) + " " + c.name);
    fs::remove_all(Path("c"));
    Write("c/SRC.TXT", "src");
    fs::create_directory(Path("c/SUB"));
    EXPECT_EQ(Call(c.call, Dos(c.name)), c.code);
    std::set<std::string> expected;
    if (*c.leaves) expected.insert(c.leaves);
    EXPECT_EQ(NewEntries(), expected);
    if (c.call == 'E' && c.code != 0) {
      EXPECT_EQ(Read("c/SRC.TXT"), "src");
    }
    platform::DosChangeDirectory(Dos("C:\\"));
  }
  EXPECT_FALSE(Exists("printer.txt"));
}

// A host file that has a device's name is not what the name opens, and stays as it is.
TEST_F(DosNames, AFileWithADevicesNameIsNeverReachedByIt) {
  Write("c/nul", "host");
  Write("c/CON.TXT", "host");
  FileHandle handle;
  ASSERT_EQ(platform::DosOpen(Dos("NUL"), AccessMode::kReadWrite, handle), 0);
  uint8_t buffer[8];
  uint16_t done = 1;
  EXPECT_EQ(platform::DosRead(handle, buffer, sizeof buffer, done), 0);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(platform::DosWrite(handle, buffer, sizeof buffer, done), 0);
  EXPECT_EQ(done, sizeof buffer);
  uint32_t size = 1;
  EXPECT_EQ(platform::DosFileSize(handle, size), 0);
  EXPECT_EQ(size, 0u);
  uint16_t info = 0;
  EXPECT_EQ(platform::DosDeviceInfo(handle, info), 0);
  EXPECT_EQ(info & 0x84, 0x84);  // a device, the null device
  EXPECT_EQ(platform::DosClose(handle), 0);
  EXPECT_EQ(platform::DosCreate(Dos("con.txt"), handle), 5);
  EXPECT_EQ(platform::DosDelete(Dos("NUL")), 5);
  EXPECT_FALSE(platform::DosSameFile(Dos("NUL"), Dos("C:\\NUL")));
  EXPECT_EQ(Read("c/nul"), "host");
  EXPECT_EQ(Read("c/CON.TXT"), "host");
}

// The printer is PRN and LPT1 under any extension too.
TEST_F(DosNames, ThePrinterTakesAnyExtension) {
  for (const char* name : {"PRN.TXT", "lpt1.doc", "SUB\\LPT1.X"}) {
    FileHandle handle;
    ASSERT_EQ(platform::DosCreate(Dos(name), handle), 0) << name;
    uint16_t done = 0;
    const uint8_t line[] = {'x', '\r', '\n'};
    EXPECT_EQ(platform::DosWrite(handle, line, 3, done), 0);
    platform::DosClose(handle);
  }
  EXPECT_EQ(Read("printer.txt"), "x\r\nx\r\nx\r\n");
  EXPECT_FALSE(Exists("c/PRN.TXT"));
}

}  // namespace
}  // namespace dos_test
