// DOS's own answers to the names of the host drive layer's table, where DOSBox gives what DOS
// documents: both must agree.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "tests/dos/dosbox_rig.h"
#include "tests/support/dos_name_cases.h"

namespace {

namespace fs = std::filesystem;

TEST(DosNames, DosTakesTheNamesAsTheHostLayerDoes) {
  std::vector<dos_names::NameCase> cases;
  for (const dos_names::NameCase& c : dos_names::Cases())
    if (c.dosbox_agrees) cases.push_back(c);
  dosrig::Machine dos;
  dos.Line("C:");
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string folder = "T" + std::to_string(i);
    dos.WriteFile('C', folder + "/SRC.TXT", "src");
    fs::create_directories(dos.Drive('C') / folder / "SUB");
    dos.Line("CD \\" + folder);
    dos.Program(std::string("R:\\NAMECALL.COM ") + cases[i].call + " " + cases[i].name);
  }
  dosrig::Result result = dos.Run(std::chrono::seconds(60));
  ASSERT_TRUE(result.finished) << result.log;
  ASSERT_EQ(result.exit_codes.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const dos_names::NameCase& c = cases[i];
    SCOPED_TRACE(std::string(1, c.call) + " " + c.name);
    EXPECT_EQ(result.exit_codes[i], c.code);
    const fs::path folder = dos.Drive('C') / ("T" + std::to_string(i));
    std::set<std::string> found, expected;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      std::string relative = fs::relative(entry.path(), folder).string();
      if (relative != "SRC.TXT" && relative != "SUB") found.insert(relative);
    }
    if (*c.leaves) expected.insert(c.leaves);
    EXPECT_EQ(found, expected);
  }
}

}  // namespace
