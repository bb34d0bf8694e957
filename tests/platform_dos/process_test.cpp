// The command line and the environment as DOS texts.
#include "platform/host/arguments.h"
#include "tests/platform_dos/scratch.h"

namespace dos_test {
namespace {

class Process : public Scratch {};

TEST_F(Process, ArgumentsArrive437ConvertedAndCounted) {
  std::string long_argument(300, 'x');
  // The first entry is the program's own name, so five entries make four arguments. The null
  // pointer ends the list as in a real `argv`.
  char* argv[] = {const_cast<char*>("start"), const_cast<char*>("Spiele"), const_cast<char*>("Übung ä"),
                  const_cast<char*>("日本"), long_argument.data(), nullptr};
  host::SetArguments(5, argv);
  EXPECT_EQ(platform::DosArgumentCount(), 4);
  Text255 value;
  platform::DosArgument(1, value);
  EXPECT_EQ(Utf8(value), "Spiele");
  platform::DosArgument(2, value);
  EXPECT_TRUE(TextEquals(value, Cp437("Übung ä")));
  platform::DosArgument(3, value);
  // One question mark for each character that code page 437 lacks, not for each of the six UTF-8
  // bytes.
  EXPECT_EQ(Utf8(value), "??");
  platform::DosArgument(4, value);
  // The 300 characters are cut to what a Text255 can hold.
  EXPECT_EQ(value.length, 255);
  // `value` still holds 255 letters here, so this shows that an index past the end clears it.
  // Index 0 does not give out the program's name.
  platform::DosArgument(5, value);
  EXPECT_TRUE(value.Empty());
  platform::DosArgument(0, value);
  EXPECT_TRUE(value.Empty());

  char* none[] = {const_cast<char*>("start"), nullptr};
  host::SetArguments(1, none);
  EXPECT_EQ(platform::DosArgumentCount(), 0);
}

TEST_F(Process, EnvironmentAndTheInterpreterName) {
  Text255 value;
  EXPECT_TRUE(platform::DosEnvironment(Dos("COMSPEC"), value));  // unset: the layer's own
  EXPECT_EQ(Utf8(value), "COMMAND.COM");
  // Set but empty counts as set: the layer's own name must not step in.
  setenv("COMSPEC", "", 1);
  EXPECT_TRUE(platform::DosEnvironment(Dos("COMSPEC"), value));
  EXPECT_TRUE(value.Empty());
  setenv("COMSPEC", "/opt/dos/Cmd.exe", 1);
  EXPECT_TRUE(platform::DosEnvironment(Dos("COMSPEC"), value));
  EXPECT_EQ(Utf8(value), "/opt/dos/Cmd.exe");
  setenv("SAMMELDISK_TEST_VALUE", "Grüße", 1);
  EXPECT_TRUE(platform::DosEnvironment(Dos("SAMMELDISK_TEST_VALUE"), value));
  EXPECT_TRUE(TextEquals(value, Cp437("Grüße")));
  unsetenv("SAMMELDISK_TEST_VALUE");
  // Filled beforehand to show that a missing variable clears the text as well as returning false.
  value.Assign(Cp437("stale"));
  EXPECT_FALSE(platform::DosEnvironment(Dos("SAMMELDISK_TEST_VALUE"), value));
  EXPECT_TRUE(value.Empty());
}

}  // namespace
}  // namespace dos_test
