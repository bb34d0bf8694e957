// One table of scenarios for both programs, run on the headless platform and as the DOS
// programs in DOSBox with the same keys: at every marker the DOS screen equals the headless
// one in every cell and in the cursor, the exit codes are equal, and so are the files that
// the installer writes on drive C:.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "install/install_program.h"
#include "platform/headless/headless.h"
#include "start/start_program.h"
#include "tests/dos/dosbox_rig.h"
#include "tests/install/install_test_support.h"
#include "tests/kit/child_process.h"
#include "tests/support/headless_scenario.h"

namespace {

namespace fs = std::filesystem;
using dosrig::kMarker;
using headless_scenario::Crlf;
using headless_scenario::kDown;
using headless_scenario::kEnd;
using headless_scenario::kEnter;
using headless_scenario::kEscape;
using headless_scenario::kF1;
using headless_scenario::kPageDown;
using headless_scenario::kUp;
using headless_scenario::File;
using headless_scenario::MenuData;
using headless_scenario::Outcome;
using headless_scenario::Overview;
using headless_scenario::Repeat;
using headless_scenario::operator+;
using install_test::CatalogueBytes;
using install_test::Slot;
using kit_test::ReadFile;
static_assert(headless_scenario::kMarker == kMarker, "the headless run and the DOS key feeder share the marker");

constexpr uint16_t M = kMarker;

enum class Program { kStart, kInstall };

struct Scenario {
  const char* name;
  Program program;
  std::string argument;          // start's data file name
  std::vector<File> files;
  std::vector<uint16_t> keys;    // with markers; the exit screen is compared too
  std::vector<std::string> written;  // files on C: that must be equal afterwards
  // What only DOS can show: files that its children wrote (drive, path, contents), and
  // files that must be gone afterwards (the copied archive).
  std::vector<File> written_by_children;
  std::vector<File> gone;
  // Files of the user's, there before the run, that must stand as they were on both sides.
  std::vector<File> kept;
  // After the installer: the start menu as the command it showed runs it, C:\START and this
  // argument; the same keys go on.
  std::string then_start;
};

// ---- The fixtures of the table -----------------------------------------------------------

// A child that writes nothing on the screen, only a file in the directory it runs in.
const std::string kHalloBatch = Crlf({"@ECHO OFF", "ECHO gestartet >GESTART.TXT"});

std::vector<File> StartFiles() {
  return {{'C', "SAMMEL.DAT", MenuData()}, {'C', "SAMMEL.TXT", Overview(60)}, {'C', "SPIELE/HALLO/HALLO.BAT", kHalloBatch}};
}

// The medium: an archive and a command, each on a drive to choose; an archive that is missing.
std::string Catalogue() {
  return CatalogueBytes("Testsammlung", std::vector<Slot>{
      {"SAMMEL\\GRUSS", "Gru\xE1: ein Begr\x81\xE1ungsprogramm", 1, "GRUSS.EXE", "GRUSS"},
      {"SAMMEL\\NOTIZ", "Notizblock", 2, "", "NOTIZ", "NOTIZSET ?:\\SAMMEL\\NOTIZ"},
      {"C:\\SAMMEL\\FEHLT", "Fehlt auf der Diskette", 1, "FEHLT.EXE", "FEHLT"},
  });
}

// The command writes its argument to a file: "?:" must arrive completed.
const std::string kNotizBatch = Crlf({"@ECHO OFF", "ECHO %1 >C:\\NOTIZSET.TXT"});

std::vector<File> Medium(bool with_catalogue = true) {
  std::vector<File> files = {{'A', "INFO.TXT", Overview(20)}, {'A', "NOTIZSET.BAT", kNotizBatch}};
  if (with_catalogue) files.push_back({'A', "INSTALL.DAT", Catalogue()});
  return files;
}

// The medium whose first program lies in a directory with a dot in its name.
std::vector<File> DottedMedium() {
  std::vector<File> files = Medium(false);
  files.push_back({'A', "INSTALL.DAT", CatalogueBytes("Neue Spiele", std::vector<Slot>{
      {"SPIEL.NEU\\NOTIZ", "Notizblock", 2, "", "NOTIZ", "NOTIZSET ?:\\SPIEL.NEU"}})});
  return files;
}

// The medium, with the partial files that a run killed while it copied left behind.
std::vector<File> MediumAfterAKilledRun() {
  std::vector<File> files = Medium();
  for (const File& partial : std::vector<File>{{'C', "START.$$$", "halb"}, {'C', "SAMMEL.$$$", "halb"},
                                               {'D', "SAMMEL/GRUSS/GRUSS.$$$", "halb"}})
    files.push_back(partial);
  return files;
}

const Scenario kScenarios[] = {
    {"start_menu_bar_and_scroll", Program::kStart, "SAMMEL", StartFiles(),
     // The digit moves the bar as the arrow does; twelve more go past row 12.
     std::vector<uint16_t>{M, kDown, M, '2', M} + Repeat(kDown, 12) + std::vector<uint16_t>{M, kUp, M, 'q'}},
    {"start_launcher_around_a_real_child", Program::kStart, "SAMMEL", StartFiles(),
     {kEnter, M, ' ', M, 'q'}, {}, {{'C', "SPIELE/HALLO/GESTART.TXT", "gestartet\r\n"}}},
    {"start_viewer_and_its_help", Program::kStart, "SAMMEL", StartFiles(),
     {'u', M, kPageDown, M, kEnd, M, kF1, M, ' ', M, kEscape, M, 'q'}},
    {"start_overview_missing", Program::kStart, "OHNE", {{'C', "OHNE.DAT", MenuData()}},
     {'u', M, kEscape, M, 'q'}},
    {"install_welcome_introduction_list_exit", Program::kInstall, "", Medium(),
     {M, 'h', M, kEnter, M, kDown, M, 'q'}},
    {"install_archive_command_and_start_menu", Program::kInstall, "", Medium(),
     {kEnter, kEnter, M, 'd', M, 'j', M, ' ', M, kDown, kEnter, 'd', M, 'j', M, ' ', 'i', M, 'j', M, ' ', M, 'q'},
     {"START.EXE", "SAMMEL.DAT", "SAMMEL.TXT"},
     {{'D', "SAMMEL/GRUSS/UNPACKED.TXT", "unpacked\r\n"}, {'C', "NOTIZSET.TXT", "D:\\SAMMEL\\NOTIZ\r\n"}},
     {{'D', "SAMMEL/GRUSS/GRUSS.EXE", ""}}},
    // Partial files that a killed run left at the names that new files are first written under
    // are removed, and the names taken.
    {"install_over_partial_files_of_a_killed_run", Program::kInstall, "", MediumAfterAKilledRun(),
     {kEnter, kEnter, 'd', 'j', M, ' ', 'i', 'j', M, ' ', 'q'},
     {"START.EXE", "SAMMEL.DAT", "SAMMEL.TXT"}, {},
     {{'D', "SAMMEL/GRUSS/GRUSS.EXE", ""}, {'C', "START.$$$", ""}, {'C', "SAMMEL.$$$", ""}, {'D', "SAMMEL/GRUSS/GRUSS.$$$", ""}}},
    // A first directory level with a dot: the menu is named up to it, and the command shown
    // opens the menu and its overview.
    {"install_menu_named_up_to_the_dot", Program::kInstall, "", DottedMedium(),
     {kEnter, kEnter, 'd', 'j', ' ', 'i', 'j', M, ' ', 'q', M, 'u', M, kEscape, 'q'},
     {"START.EXE", "SPIEL.DAT", "SPIEL.TXT"}, {{'C', "NOTIZSET.TXT", "D:\\SPIEL.NEU\r\n"}}, {}, {}, "SPIEL"},
    {"install_start_menu_refused", Program::kInstall, "", Medium(),
     {kEnter, 'i', M, ' ', M, 'q'}},
    {"install_missing_archive", Program::kInstall, "", Medium(),
     {kEnter, kDown, kDown, kEnter, M, 'j'}},
    {"install_missing_catalogue", Program::kInstall, "", Medium(false),
     {M, ' '}},
};

// ---- The two runs --------------------------------------------------------------------------

std::string DosProgram(const char* name) { return ReadFile(std::string(DOS_PROGRAMS) + "/" + name); }

// The medium's start menu on both sides is the DOS one, so that C:\START.EXE compares whole.
std::vector<File> FilesOf(const Scenario& s) {
  std::vector<File> files = s.files;
  files.insert(files.end(), s.kept.begin(), s.kept.end());
  if (s.program == Program::kInstall) {
    files.push_back({'A', "SMENUE.EXE", DosProgram("START.EXE")});
    files.push_back({'A', "GRUSS.EXE", ReadFile(std::string(DOS_RIG_PROGRAMS) + "/UNPACKS.COM")});
  }
  return files;
}

Outcome RunHeadless(const Scenario& s, headless::ScratchDrives& drives) {
  std::vector<std::string> args;
  if (!s.argument.empty()) args.push_back(s.argument);
  std::vector<headless_scenario::ProgramRun> programs = {{s.program == Program::kStart ? StartMain : InstallMain, args}};
  if (!s.then_start.empty()) programs.push_back({StartMain, {s.then_start}});
  return headless_scenario::RunHeadless(programs, FilesOf(s), s.keys, drives, s.program == Program::kStart ? "C" : "medium");
}

Outcome RunDos(const Scenario& s, dosrig::Machine& dos, dosrig::Result& result) {
  for (const File& file : FilesOf(s)) dos.WriteFile(file.drive, file.path, file.bytes);
  if (s.program == Program::kStart) {
    dos.WriteFile('C', "START.EXE", DosProgram("START.EXE"));
    dos.Line("C:");
    dos.Program("C:\\START.EXE " + s.argument);
  } else {
    dos.WriteFile('A', "INSTALL.EXE", DosProgram("INSTALL.EXE"));
    dos.Line("A:");
    dos.Program("A:\\INSTALL.EXE");
    if (!s.then_start.empty()) dos.Program("C:\\START " + s.then_start);
  }
  // The exit screen: a program after it asks for a key, and the marker reads the screen.
  dos.Line("R:\\WAITKEY.COM");
  dos.Keys(s.keys);
  dos.Keys({kMarker});
  result = dos.Run();
  Outcome outcome;
  outcome.exit_codes = result.exit_codes;
  for (const dosrig::Screen& screen : result.screens)
    outcome.screens.push_back(headless::ScreenShot{screen.cells, {screen.cursor_column, screen.cursor_row},
                                                   {screen.cursor_start, screen.cursor_end}});
  return outcome;
}

// ---- The comparison ------------------------------------------------------------------------

std::string Text(const headless::ScreenShot& screen) {
  std::string text;
  for (int row = 0; row < 25; ++row) {
    std::string line;
    for (int column = 0; column < 80; ++column) line += static_cast<char>(screen.cells[2 * (row * 80 + column)]);
    text += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
  }
  return text;
}

// The first cells that differ, as "column,row: char/attr here, char/attr there".
std::string Differences(const headless::ScreenShot& host, const headless::ScreenShot& dos) {
  std::ostringstream out;
  int shown = 0;
  for (size_t cell = 0; cell < 2000 && shown < 8; ++cell) {
    if (host.cells[2 * cell] == dos.cells[2 * cell] && host.cells[2 * cell + 1] == dos.cells[2 * cell + 1]) continue;
    out << "  " << cell % 80 + 1 << "," << cell / 80 + 1 << ": host " << std::hex << int(host.cells[2 * cell]) << "/"
        << int(host.cells[2 * cell + 1]) << ", DOS " << int(dos.cells[2 * cell]) << "/" << int(dos.cells[2 * cell + 1])
        << std::dec << "\n";
    ++shown;
  }
  return out.str();
}

void PrintTo(const Scenario& s, std::ostream* out) { *out << s.name; }

class CrossPlatform : public ::testing::TestWithParam<Scenario> {};

TEST_P(CrossPlatform, DosShowsWhatTheHostShows) {
  const Scenario& s = GetParam();
  headless::ScratchDrives drives("CD");
  Outcome host = RunHeadless(s, drives);
  dosrig::Machine dos;
  dosrig::Result result;
  Outcome dos_outcome = RunDos(s, dos, result);
  ASSERT_TRUE(result.finished) << result.log;

  EXPECT_EQ(dos_outcome.exit_codes, host.exit_codes);
  ASSERT_EQ(dos_outcome.screens.size(), host.screens.size()) << "markers reached on DOS and on the host";
  for (size_t k = 0; k < host.screens.size(); ++k) {
    SCOPED_TRACE(k + 1 == host.screens.size() ? "the exit screen" : "marker " + std::to_string(k + 1));
    const headless::ScreenShot& h = host.screens[k];
    const headless::ScreenShot& d = dos_outcome.screens[k];
    ASSERT_EQ(d.cells.size(), h.cells.size());
    EXPECT_TRUE(d.cells == h.cells) << Differences(h, d) << "host:\n" << Text(h) << "DOS:\n" << Text(d);
    EXPECT_EQ(d.cursor.column, h.cursor.column);
    EXPECT_EQ(d.cursor.row, h.cursor.row);
    EXPECT_EQ(d.shape.start, h.shape.start);
    EXPECT_EQ(d.shape.end, h.shape.end);
  }
  for (const std::string& name : s.written) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(dos.Exists('C', name));
    EXPECT_TRUE(dos.ReadFile('C', name) == ReadFile(dosrig::FindIgnoringCase(drives.Drive('C'), name)));
  }
  for (const File& file : s.written_by_children) EXPECT_EQ(dos.ReadFile(file.drive, file.path), file.bytes) << file.path;
  for (const File& file : s.gone) EXPECT_FALSE(dos.Exists(file.drive, file.path)) << file.path;
  for (const File& file : s.kept) {
    EXPECT_EQ(dos.ReadFile(file.drive, file.path), file.bytes) << file.path;
    EXPECT_EQ(ReadFile(dosrig::FindIgnoringCase(drives.Drive(file.drive), file.path)), file.bytes) << file.path;
  }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, CrossPlatform, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

}  // namespace
