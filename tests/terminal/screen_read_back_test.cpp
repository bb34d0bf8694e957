// The real programs in a pseudo-terminal, read back through libvterm: before the first key,
// after every key once the output is quiet, and after the exit, each cell's character, colours
// and blink (and the cursor while the program runs) are what the headless platform's screen
// model holds for the same keys and files. Run on a terminal that erases in the background
// colour and on one that does not, so that both ways of writing a frame are read back, and once
// in true colour.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "install/install_program.h"
#include "platform/cp437.h"
#include "platform/headless/headless.h"
#include "platform/host/utf8.h"
#include "start/start_program.h"
#include "tests/install/install_test_support.h"
#include "tests/kit/child_process.h"
#include "tests/kit/pty_session.h"
#include "tests/support/headless_scenario.h"

namespace {

namespace fs = std::filesystem;
using headless_scenario::File;
using headless_scenario::kDown;
using headless_scenario::kEnd;
using headless_scenario::kEnter;
using headless_scenario::kEscape;
using headless_scenario::kF1;
using headless_scenario::kHome;
using headless_scenario::kPageDown;
using headless_scenario::kPageUp;
using headless_scenario::kUp;
using headless_scenario::MenuData;
using headless_scenario::Outcome;
using headless_scenario::Overview;
using headless_scenario::Repeat;
using headless_scenario::operator+;
using kit_test::PtySession;
using kit_test::TerminalCell;
using kit_test::TerminalColour;
using kit_test::TerminalCursor;
using Keys = std::vector<uint16_t>;


// What a terminal sends for each key (xterm's bytes; the key decoder takes them on every TERM).
std::string TerminalBytes(uint16_t word) {
  if (word & 0xFF) return std::string(1, static_cast<char>(word));  // Enter is CR, Escape ESC
  switch (word >> 8) {
    case headless::kKeyUp: return "\x1b[A";
    case headless::kKeyDown: return "\x1b[B";
    case headless::kKeyPageUp: return "\x1b[5~";
    case headless::kKeyPageDown: return "\x1b[6~";
    case headless::kKeyHome: return "\x1b[H";
    case headless::kKeyEnd: return "\x1b[F";
    case headless::kKeyF1: return "\x1bOP";
  }
  ADD_FAILURE() << "no terminal bytes for the extended key " << (word >> 8);
  return "";
}

enum class Program { kStart, kInstall };

struct Scenario {
  const char* name;
  Program program;
  const char* term;
  const char* colour_term;  // COLORTERM, or nullptr to unset it
  std::string argument;  // start's data file name
  std::vector<File> files;
  Keys keys;
  // The host installer's line on standard error after the end, which the DOS screen has not.
  bool ends_with_missing_catalogue_note = false;
};

// ---- The fixtures of the table -----------------------------------------------------------

// The menu with ten entries more than its window's 14 rows, and an overview of hundreds of lines.
std::vector<File> StartFiles() { return {{'C', "SAMMEL.DAT", MenuData(24)}, {'C', "SAMMEL.TXT", Overview(400)}}; }

// The bar down and up, past the window's last row, then the viewer's moves, back to the menu.
const Keys kMenuAndViewer = Keys{kDown, kDown, kUp, '2'} + Repeat(kDown, 21) + Keys{kUp, kUp, kUp, 'u'} +
                            Keys{kDown, kDown, kDown, kUp, kUp, kPageDown, kPageDown, kPageUp, kEnd, kUp, kPageUp,
                                 kHome, kF1, ' ', kEscape, kDown, 'q'};

// A medium with more programs than the list's window shows.
std::vector<File> Medium(bool with_catalogue = true) {
  std::vector<install_test::Slot> slots;
  slots.push_back({"SAMMEL\\GRUSS", "Gru\xE1: ein Begr\x81\xE1ungsprogramm", 1, "GRUSS.EXE", "GRUSS"});
  for (int k = 2; k <= 20; ++k) {
    const std::string number = std::to_string(k);
    slots.push_back({"SAMMEL\\PROG" + number, "Programm " + number, 1, "PROG" + number + ".EXE", "PROG" + number});
  }
  std::vector<File> files = {{'A', "INFO.TXT", Overview(20)}};
  if (with_catalogue) files.push_back({'A', "INSTALL.DAT", install_test::CatalogueBytes("Testsammlung", slots)});
  return files;
}

// The welcome screen, the list's bar and its scroll, and dialog boxes over the list: the drive
// choice and the question after it, and the start menu refused while nothing is installed.
const Keys kInstallList = Keys{kEnter, kDown, kDown, kUp, '2'} + Repeat(kDown, 16) + Keys{kUp, kUp} +
                          Keys{kEnter, 'c', 'n', 'i', ' ', kUp, 'q'};

const Scenario kScenarios[] = {
    {"start_menu_and_viewer_on_xterm", Program::kStart, "xterm", nullptr, "SAMMEL", StartFiles(), kMenuAndViewer},
    {"start_menu_and_viewer_on_screen", Program::kStart, "screen", nullptr, "SAMMEL", StartFiles(), kMenuAndViewer},
    {"start_menu_and_viewer_in_true_colour", Program::kStart, "xterm", "truecolor", "SAMMEL", StartFiles(),
     kMenuAndViewer},
    {"install_list_and_dialogs_on_xterm", Program::kInstall, "xterm", nullptr, "", Medium(), kInstallList},
    {"install_list_and_dialogs_on_screen", Program::kInstall, "screen", nullptr, "", Medium(), kInstallList},
    // The messages: the overview missing; the introduction, then an archive that the medium lacks
    // (a run-time error ends the installer); the catalogue missing.
    {"start_overview_missing_on_xterm", Program::kStart, "xterm", nullptr, "OHNE", {{'C', "OHNE.DAT", MenuData()}},
     {'u', kEscape, 'q'}},
    {"install_introduction_and_missing_archive_on_xterm", Program::kInstall, "xterm", nullptr, "", Medium(),
     {'h', kEnter, kEnter, 'd', 'j'}},
    {"install_missing_catalogue_on_xterm", Program::kInstall, "xterm", nullptr, "", Medium(false), {' '}, true},
};

// ---- The two runs --------------------------------------------------------------------------

const char* StartDirectory(const Scenario& s) { return s.program == Program::kStart ? "C" : "medium"; }
const char* ProgramFile(const Scenario& s) { return s.program == Program::kStart ? START_PROGRAM : INSTALL_PROGRAM; }

// The screen model before the first key, after each key, and after the exit.
Outcome RunHeadless(const Scenario& s) {
  headless::ScratchDrives drives("CD");
  Keys script;
  for (uint16_t key : s.keys) script.insert(script.end(), {headless_scenario::kMarker, key});
  std::vector<std::string> args;
  if (!s.argument.empty()) args.push_back(s.argument);
  return headless_scenario::RunHeadless(s.program == Program::kStart ? StartMain : InstallMain, args, s.files, script,
                                        drives, StartDirectory(s));
}

// The real program with drives C: and D: as the headless run has them, and no others.
struct TerminalRun {
  kit_test::ScratchDirectory root;
  explicit TerminalRun(const Scenario& s) {
    for (const char* folder : {"C", "D", "medium"}) fs::create_directories(root / folder);
    for (const File& file : s.files) {
      const fs::path path = fs::path(root.path()) / headless_scenario::PathBelowRoot(file);
      fs::create_directories(path.parent_path());
      kit_test::WriteFile(path, file.bytes);
    }
  }
  PtySession Start(const Scenario& s) {
    std::vector<std::string> argv{ProgramFile(s)};
    if (!s.argument.empty()) argv.push_back(s.argument);
    std::map<std::string, std::string> environment{
        {"DOSDRIVE_C", root / "C"}, {"DOSDRIVE_D", root / "D"}, {"DOSPRINTER", root / "printer.txt"},
        {"XDG_DATA_HOME", root / "xdg"}, {"DOSSPEAKER", "off"}, {"TERM", s.term}, {"LANG", "C.UTF-8"}};
    std::vector<std::string> unset{"COMSPEC", "LC_ALL", "LC_CTYPE"};
    if (s.colour_term) environment["COLORTERM"] = s.colour_term;
    else unset.push_back("COLORTERM");
    for (char letter = 'A'; letter <= 'Z'; ++letter)
      if (letter != 'C' && letter != 'D') unset.push_back(std::string("DOSDRIVE_") + letter);
    return PtySession(argv, root / StartDirectory(s), environment, unset);
  }
};

// ---- The comparison ------------------------------------------------------------------------

// ANSI colour order (red, green, yellow, blue, ...) back to DOS order (blue, green, cyan, red, ...).
constexpr int kDosColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr uint32_t kCgaRgb[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The DOS colour a terminal colour shows, or -1 where it is none (the terminal's default).
int DosColour(const TerminalColour& colour) {
  if (colour.kind == TerminalColour::kIndexed && colour.value < 16)
    return static_cast<int>(colour.value & 8) | kDosColour[colour.value & 7];
  if (colour.kind == TerminalColour::kRgb)
    for (int dos = 0; dos < 16; ++dos)
      if (kCgaRgb[dos] == colour.value) return dos;
  return -1;
}

// The attribute byte that a terminal cell shows, or -1 where its colours are no DOS colours.
int Attribute(const TerminalCell& cell) {
  const int foreground = DosColour(cell.foreground);
  const int background = DosColour(cell.background);
  if (foreground < 0 || background < 0 || background > 7) return -1;
  return foreground | background << 4 | (cell.blink ? 0x80 : 0);
}

// In a model cell: what the program wrote after it gave the terminal back, in the terminal's own
// colours, which are no DOS colours. No screen of the programs blinks white on white.
constexpr uint8_t kTerminalsOwnColours = 0xFF;

bool CellMatches(const headless::ScreenShot& model, size_t cell, const TerminalCell& terminal) {
  const uint8_t attribute = model.cells[2 * cell + 1];
  return terminal.glyph == cp437::kGlyph[model.cells[2 * cell]] &&
         Attribute(terminal) == (attribute == kTerminalsOwnColours ? -1 : attribute);
}

bool CursorHidden(const headless::ScreenShot& model) { return model.shape.start & 0x20; }

bool CursorMatches(const headless::ScreenShot& model, const TerminalCursor& cursor) {
  if (CursorHidden(model)) return !cursor.visible;
  return cursor.visible && cursor.column == model.cursor.column - 1 && cursor.row == model.cursor.row - 1;
}

bool CellsMatch(const headless::ScreenShot& model, const std::vector<TerminalCell>& terminal) {
  for (size_t cell = 0; cell < terminal.size(); ++cell)
    if (!CellMatches(model, cell, terminal[cell])) return false;
  return true;
}

std::string Describe(const TerminalColour& colour) {
  std::ostringstream out;
  if (colour.kind == TerminalColour::kDefault) out << "default";
  else if (colour.kind == TerminalColour::kIndexed) out << "index " << colour.value;
  else out << "#" << std::hex << colour.value;
  return out.str();
}

// The first cells that differ, the cursors, and both screens as text.
std::string Differences(const headless::ScreenShot& model, const PtySession& session) {
  const std::vector<TerminalCell> terminal = session.Cells();
  std::ostringstream out;
  int shown = 0;
  for (size_t cell = 0; cell < terminal.size() && shown < 8; ++cell) {
    if (CellMatches(model, cell, terminal[cell])) continue;
    const TerminalCell& t = terminal[cell];
    out << "  " << cell % 80 + 1 << "," << cell / 80 + 1 << ": model " << std::hex << int(model.cells[2 * cell]) << "/"
        << int(model.cells[2 * cell + 1]) << ", terminal U+" << uint32_t{t.glyph} << std::dec << " fg "
        << Describe(t.foreground) << " bg " << Describe(t.background) << (t.blink ? " blink" : "") << "\n";
    ++shown;
  }
  const TerminalCursor cursor = session.Cursor();
  out << "  cursor: model " << model.cursor.column << "," << model.cursor.row << (CursorHidden(model) ? " hidden" : "")
      << ", terminal " << cursor.column + 1 << "," << cursor.row + 1 << (cursor.visible ? "" : " hidden") << "\n";
  out << "model:\n";
  for (int row = 0; row < 25; ++row) {
    std::string line;
    for (int column = 0; column < 80; ++column) utf8::Append(cp437::kGlyph[model.cells[2 * (row * 80 + column)]], line);
    out << line.substr(0, line.find_last_not_of(' ') + 1) << "\n";
  }
  return out.str() + "terminal:\n" + session.Screen();
}

constexpr auto kLimit = std::chrono::seconds(20);
constexpr auto kQuiet = std::chrono::milliseconds(200);

// Waits until the terminal shows the model (a loaded machine may be slow), then until its
// output has been quiet for a while, and compares once more: nothing sent late may spoil it.
void ExpectShows(PtySession& session, const headless::ScreenShot& model, bool with_cursor) {
  auto matches = [&] { return CellsMatch(model, session.Cells()) && (!with_cursor || CursorMatches(model, session.Cursor())); };
  session.WaitUntil(matches, kLimit);
  session.WaitForQuiet(kQuiet, kLimit);
  EXPECT_TRUE(matches()) << Differences(model, session);
}

// The exit screen with a line that the program wrote after the end, from the row below the
// cursor on, in the terminal's own colours.
headless::ScreenShot WithLineBelow(headless::ScreenShot screen, const std::string& line) {
  for (size_t k = 0; k < line.size(); ++k) {
    const size_t cell = (screen.cursor.row + k / 80) * 80 + k % 80;
    if (2 * cell + 1 >= screen.cells.size()) break;
    screen.cells[2 * cell] = static_cast<uint8_t>(line[k]);
    screen.cells[2 * cell + 1] = kTerminalsOwnColours;
  }
  return screen;
}

void PrintTo(const Scenario& s, std::ostream* out) { *out << s.name; }

class ScreenReadBack : public ::testing::TestWithParam<Scenario> {};

TEST_P(ScreenReadBack, TheTerminalShowsTheScreenModel) {
  const Scenario& s = GetParam();
  if (access(ProgramFile(s), X_OK) != 0) GTEST_SKIP() << ProgramFile(s) << " is not built";
  const Outcome model = RunHeadless(s);
  ASSERT_EQ(model.screens.size(), s.keys.size() + 1) << "a screen before every key, and the exit screen";

  TerminalRun run(s);
  PtySession session = run.Start(s);
  for (size_t k = 0; k < s.keys.size(); ++k) {
    SCOPED_TRACE(k == 0 ? std::string("the first frame") : "after key " + std::to_string(k));
    ExpectShows(session, model.screens[k], true);
    if (HasFailure()) return;  // the keys after a wrong screen say nothing more
    session.Type(TerminalBytes(s.keys[k]));
  }
  EXPECT_EQ(session.WaitForExit(kLimit), model.exit_code) << session.Screen();
  // After the exit the terminal is the shell's: its cursor is shown again, wherever it stands.
  SCOPED_TRACE("the exit screen");
  if (!s.ends_with_missing_catalogue_note) {
    ExpectShows(session, model.screens.back(), false);
    return;
  }
  const std::string folder = fs::canonical(fs::path(run.root.path()) / StartDirectory(s)).string();
  ExpectShows(session,
              WithLineBelow(model.screens.back(), std::string("sammeldisk-install: there is no install.dat in ") +
                                                      folder + ": start the installer in the folder of a collection's medium"),
              false);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ScreenReadBack, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

}  // namespace
