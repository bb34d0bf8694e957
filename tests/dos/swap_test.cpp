// The programs step aside while a child runs: written out to XMS, EMS or a swap file, they
// leave the child nearly all conventional memory, and come back as they were; where no swap
// space can be had the child runs with the program resident, as before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/dos/dosbox_rig.h"
#include "tests/install/install_test_support.h"
#include "tests/kit/child_process.h"
#include "tests/kit/mtools.h"

namespace {

using dosrig::Character;
using dosrig::Extended;
using dosrig::kMarker;
using kit_test::ReadFile;

namespace fs = std::filesystem;

std::string ProgramBytes(const std::string& name) { return ReadFile(std::string(DOS_PROGRAMS) + "/" + name); }
std::string TestProgramBytes(const std::string& name) { return ReadFile(std::string(DOS_RIG_PROGRAMS) + "/" + name); }

double Kilobytes(const std::string& paragraphs) { return paragraphs.empty() ? -1 : std::stoi(paragraphs) * 16 / 1024.0; }

constexpr double kEnoughForBigPrograms = 620;  // KB: the prompt's 632.6 less the resident part and the interpreter
constexpr double kWithTheProgramResident = 600;

// The files in a folder of a drive that look like a swap file: DOS gives the files it names
// (int 21h AH=5Ah) no extension, and every file of the tests has one.
std::vector<std::string> SwapFiles(const dosrig::Machine& dos, char drive, const std::string& folder = "") {
  std::vector<std::string> names;
  fs::path path = dos.Drive(drive) / folder;
  if (!fs::is_directory(path)) return names;
  for (const auto& entry : fs::directory_iterator(path))
    if (entry.is_regular_file() && !entry.path().has_extension()) names.push_back(entry.path().filename().string());
  return names;
}

// DOSBox's memory, and where a swap file may go.
struct Machine {
  const char* name;
  const char* xms;
  const char* ems;
  const char* set;  // a SET line's variable and value, or ""
  bool resident;    // no swap: the child finds what it found before
};

void Prepare(dosrig::Machine& dos, const Machine& machine) {
  dos.Configure("dos", std::string("xms=") + machine.xms);
  dos.Configure("dos", std::string("ems=") + machine.ems);
  if (*machine.set) dos.Line(std::string("SET ") + machine.set);
}

// The memory probe from the start menu, and from the installer as an archive and as an install
// command, in one run; then what each found, and that no swap file stayed in the roots.
class FreeMemoryTest : public testing::TestWithParam<Machine> {};

TEST_P(FreeMemoryTest, AChildFindsTheMemoryFreeAndNoSwapFileStays) {
  const Machine& machine = GetParam();
  dosrig::Machine dos;
  Prepare(dos, machine);
  dos.WriteFile('C', "START.EXE", ProgramBytes("START.EXE"));
  dos.WriteFile('C', "SPEICHER.DAT", "Speicher\r\nProbe\r\nR:\\MEMFREE.COM C:\\MENU.TXT\r\nC:\\\r\n");
  dos.WriteFile('A', "INSTALL.EXE", ProgramBytes("INSTALL.EXE"));
  dos.WriteFile('A', "SMENUE.EXE", ProgramBytes("START.EXE"));
  dos.WriteFile('A', "INFO.TXT", "Speicher\r\n");
  dos.WriteFile('A', "INSTALL.DAT", install_test::CatalogueBytes("Speicher", std::vector<install_test::Slot>{
      {"C:\\ARCHIV", "Archiv", 1, "MEMFREE.EXE", "", "", 0},
      {"C:\\BEFEHL", "Befehl", 2, "", "", "MEMFREE C:\\BEFEHL.TXT", 0},
  }));
  dos.WriteFile('A', "MEMFREE.EXE", TestProgramBytes("MEMFREE.COM"));
  fs::create_directories(dos.Drive('D') / "TEMP");
  dos.Line("C:");
  dos.Keys({Character(13), Character(' '), Character('q')});
  dos.Program("C:\\START.EXE SPEICHER");
  dos.Line("A:");
  dos.Keys({Character(13), Character(13), Character('j'), Character(' '), Extended(0x50), Character(13),
            Character('j'), Character(' '), Character('i'), Character('j'), Character(' '), Character('q')});
  dos.Program("A:\\INSTALL.EXE");
  dosrig::Result result = dos.Run();
  ASSERT_TRUE(result.finished) << result.log;
  EXPECT_EQ(result.exit_codes, (std::vector<int>{0, 0}));
  const double figures[] = {Kilobytes(dos.ReadFile('C', "MENU.TXT")), Kilobytes(dos.ReadFile('C', "ARCHIV/MEMFREE.TXT")),
                            Kilobytes(dos.ReadFile('C', "BEFEHL.TXT"))};
  const char* from[] = {"the menu", "the installer's archive", "the installer's command"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(from[i]);
    ASSERT_GT(figures[i], 0);
    if (machine.resident) {
      EXPECT_LT(figures[i], kWithTheProgramResident);
    } else {
      EXPECT_GE(figures[i], kEnoughForBigPrograms);
    }
  }
  EXPECT_EQ(SwapFiles(dos, 'C'), std::vector<std::string>{});
  EXPECT_EQ(SwapFiles(dos, 'A'), std::vector<std::string>{});
  EXPECT_EQ(SwapFiles(dos, 'D', "TEMP"), std::vector<std::string>{});
}

// Each way alone: where a swap file must not be what makes the figure, SAMMELSWAP names a
// place that does not exist.
INSTANTIATE_TEST_SUITE_P(
    Ways, FreeMemoryTest,
    testing::Values(Machine{"xms", "true", "false", "SAMMELSWAP=Q:\\NIRGENDS", false},
                    Machine{"ems", "false", "true", "SAMMELSWAP=Q:\\NIRGENDS", false},
                    Machine{"swap_file_in_the_start_drives_root", "false", "false", "", false},
                    Machine{"swap_file_in_temp", "false", "false", "TEMP=D:\\TEMP", false},
                    Machine{"swap_file_where_sammelswap_says", "false", "false", "SAMMELSWAP=D:\\TEMP", false},
                    Machine{"off", "true", "true", "SAMMELSWAP=off", true},
                    Machine{"no_swap_space", "false", "false", "SAMMELSWAP=Q:\\NIRGENDS", true}),
    [](const testing::TestParamInfo<Machine>& info) { return std::string(info.param.name); });

// A menu of one entry that runs command in C:\.
std::string MenuOf(const std::string& command) { return "Probe\r\nProbe\r\n" + command + "\r\nC:\\\r\n"; }

void WriteStart(const dosrig::Machine& dos, const std::string& command) {
  dos.WriteFile('C', "START.EXE", ProgramBytes("START.EXE"));
  dos.WriteFile('C', "PROBE.DAT", MenuOf(command));
}

const Machine kXms{"xms", "true", "false", "SAMMELSWAP=Q:\\NIRGENDS", false};
const Machine kSwapFileOnD{"swap_file", "false", "false", "SAMMELSWAP=D:\\", false};

TEST(Swap, AChildThatNeeds610KilobytesRunsFromTheMenu) {
  for (const Machine& machine : {kXms, kSwapFileOnD}) {
    SCOPED_TRACE(machine.name);
    dosrig::Machine dos;
    Prepare(dos, machine);
    WriteStart(dos, "R:\\NEEDMEM.COM 610");
    dos.Keys({Character(13), Character(' '), Character('q')});
    dos.Program("C:\\START.EXE PROBE");
    dosrig::Result result = dos.Run();
    ASSERT_TRUE(result.finished) << result.log;
    EXPECT_EQ(result.exit_codes, std::vector<int>{0});
    EXPECT_EQ(dos.ReadFile('C', "NEEDMEM.TXT"), "ja");
  }
}

// TEMP before TMP, each only where a file can be made there, then the root of the drive the
// program was started from; SAMMELSWAP's directory alone when it names one. The child lists
// the places while the program is out, then changes D:'s current directory.
TEST(Swap, TheSwapFileLiesWhereTheEnvironmentSays) {
  struct Case {
    const char* name;
    std::vector<std::string> sets;
    const char* folder;  // where the swap file is found: "ROOT" for C:\, "TEMP", "TMP" for D:\TEMP, D:\TMP
  };
  const Case cases[] = {
      {"nothing set", {}, "ROOT"},
      {"TEMP", {"TEMP=D:\\TEMP", "TMP=D:\\TMP"}, "TEMP"},
      {"TMP", {"TMP=D:\\TMP"}, "TMP"},
      {"TEMP not there", {"TEMP=Q:\\NIRGENDS", "TMP=D:\\TMP"}, "TMP"},
      {"SAMMELSWAP", {"TEMP=D:\\TEMP", "SAMMELSWAP=D:\\TMP\\"}, "TMP"},
      {"TEMP relative to a drive's directory, which the child changes", {"TEMP=D:TMP"}, "TMP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dosrig::Machine dos;
    Prepare(dos, Machine{"", "false", "false", "", false});
    for (const std::string& set : c.sets) dos.Line("SET " + set);
    fs::create_directories(dos.Drive('D') / "TEMP");
    fs::create_directories(dos.Drive('D') / "TMP");
    dos.WriteFile('R', "SEEN.BAT", "@ECHO OFF\r\nDIR /B C:\\ >D:\\ROOT.LST\r\nDIR /B D:\\TEMP >D:\\TEMP.LST\r\n"
                                   "DIR /B D:\\TMP >D:\\TMP.LST\r\nCD D:\\TEMP\r\n");
    WriteStart(dos, "R:\\SEEN.BAT");
    dos.Keys({Character(13), Character(' '), Character('q')});
    dos.Program("C:\\START.EXE PROBE");
    dosrig::Result result = dos.Run();
    ASSERT_TRUE(result.finished) << result.log;
    EXPECT_EQ(result.exit_codes, std::vector<int>{0});
    for (const char* folder : {"ROOT", "TEMP", "TMP"}) {
      std::string listed = dos.ReadFile('D', std::string(folder) + ".LST");
      bool swap_file = false;
      for (size_t at = 0; at < listed.size();) {
        size_t end = listed.find("\r\n", at);
        std::string name = listed.substr(at, end - at);
        if (!name.empty() && name.find('.') == std::string::npos && !fs::is_directory(dos.Drive('C') / name))
          swap_file = true;
        at = end == std::string::npos ? listed.size() : end + 2;
      }
      EXPECT_EQ(swap_file, std::string(folder) == c.folder) << folder << ":\n" << listed;
    }
    EXPECT_EQ(SwapFiles(dos, 'C'), std::vector<std::string>{});
    EXPECT_EQ(SwapFiles(dos, 'D', "TEMP"), std::vector<std::string>{});
    EXPECT_EQ(SwapFiles(dos, 'D', "TMP"), std::vector<std::string>{});
  }
}

// No swap space but a place where the file cannot be written: the child runs with the program
// resident, and the place is as it was.
TEST(Swap, WithoutSwapSpaceTheChildRunsWithTheProgramResident) {
  kit_test::ScratchDirectory scratch;
  const std::string image = scratch / "FULL.IMG";
  kit_test::Mtools({"mformat", "-C", "-i", image, "-f", "360", "::"});
  kit_test::WriteFile(scratch / "FUELLE.DAT", std::string(340 * 1024, 'x'));
  kit_test::Mtools({"mcopy", "-i", image, scratch / "FUELLE.DAT", "::"});
  fs::create_directories(scratch / "CD");
  struct Case {
    const char* name;
    std::string mount;  // as E:
  };
  const Case cases[] = {
      {"a full diskette", "IMGMOUNT E " + image + " -t floppy"},
      {"a read-only drive", "MOUNT E " + (scratch / "CD") + " -t cdrom"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dosrig::Machine dos;
    Prepare(dos, Machine{"", "false", "false", "SAMMELSWAP=E:\\", false});
    dos.Line(c.mount);
    WriteStart(dos, "R:\\MEMFREE.COM C:\\MENU.TXT");
    dos.Keys({Character(13), Character(' '), Character('q')});
    dos.Program("C:\\START.EXE PROBE");
    dosrig::Result result = dos.Run();
    ASSERT_TRUE(result.finished) << result.log;
    EXPECT_EQ(result.exit_codes, std::vector<int>{0});
    double figure = Kilobytes(dos.ReadFile('C', "MENU.TXT"));
    EXPECT_GT(figure, 0) << "the child ran";
    EXPECT_LT(figure, kWithTheProgramResident);
  }
  EXPECT_EQ(kit_test::Mtools({"mdir", "-i", image, "-/", "-b", "::"}), "::/FUELLE.DAT\n");
  EXPECT_TRUE(fs::is_empty(scratch / "CD"));
}

// A swap file that the child damaged, cut short or deleted: the program cannot come back, says
// so as a run-time error and ends with its code; DOS is in order for the next program.
TEST(Swap, ASwapFileThatCannotBeReadBackEndsWithARunTimeError) {
  struct Case {
    const char* damage;  // DAMAGE's argument
    int code;
  };
  const Case cases[] = {{"W", 30}, {"T", 100}, {"D", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    dosrig::Machine dos;
    Prepare(dos, kSwapFileOnD);
    WriteStart(dos, std::string("R:\\DAMAGE.COM ") + c.damage);
    dos.Keys({Character(13), kMarker, Character(' ')});
    dos.Program("C:\\START.EXE PROBE");
    dos.Line("PAUSE");
    dos.Program("R:\\EXITWITH.COM 3");
    dosrig::Result result = dos.Run();
    ASSERT_TRUE(result.finished) << result.log;
    EXPECT_EQ(result.exit_codes, (std::vector<int>{c.code, 3}));
    ASSERT_EQ(result.screens.size(), 1u);
    EXPECT_NE(result.screens[0].Text().find("Laufzeitfehler " + std::to_string(c.code) + "."), std::string::npos)
        << result.screens[0].Text();
    EXPECT_EQ(SwapFiles(dos, 'D'), std::vector<std::string>{});
  }
}

// A child that stays resident where the program would grow back: the program says so in one
// line and ends with its own code, and leaves the resident child and DOS in order.
TEST(Swap, AChildThatStaysResidentEndsTheProgramWithItsCode) {
  for (const Machine& machine : {kXms, kSwapFileOnD}) {
    SCOPED_TRACE(machine.name);
    dosrig::Machine dos;
    Prepare(dos, machine);
    WriteStart(dos, "R:\\STAYS.COM");
    dos.Keys({Character(13), kMarker, Character(' ')});
    dos.Program("C:\\START.EXE PROBE");
    dos.Line("PAUSE");
    dos.Program("R:\\EXITWITH.COM 3");
    dosrig::Result result = dos.Run();
    ASSERT_TRUE(result.finished) << result.log;
    EXPECT_EQ(result.exit_codes, (std::vector<int>{250, 3}));
    ASSERT_EQ(result.screens.size(), 1u);
    EXPECT_NE(result.screens[0].Text().find("Ein speicherresidentes Programm belegt den Speicher"), std::string::npos)
        << result.screens[0].Text();
    EXPECT_EQ(SwapFiles(dos, 'D'), std::vector<std::string>{});
  }
}

}  // namespace
