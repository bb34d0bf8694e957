// The DOS programs themselves in DOSBox: what only the DOS platform does (the video memory,
// the BIOS cursor and scrolling, the command tail, the environment's COMSPEC, a child through
// int 21h AX=4B00h, the viewer's lines in a block outside the data segment).
#include <gtest/gtest.h>

#include <string>

#include "tests/dos/dosbox_rig.h"
#include "tests/kit/child_process.h"
#include "tests/kit/mtools.h"

namespace {

using dosrig::Character;
using dosrig::Extended;
using dosrig::kMarker;
using kit_test::ReadFile;

std::string ProgramBytes(const std::string& name) { return ReadFile(std::string(DOS_PROGRAMS) + "/" + name); }
std::string MediumBytes(const std::string& name) { return ReadFile(std::string(DOS_MEDIUM) + "/" + name); }
// The test programs of the platform are built beside the rig's own.
std::string TestProgramBytes(const std::string& name) { return ReadFile(std::string(DOS_RIG_PROGRAMS) + "/" + name); }

void CopyMedium(const dosrig::Machine& dos, char drive = 'A', const std::string& folder = "") {
  for (const char* name : {"INSTALL.EXE", "SMENUE.EXE", "INSTALL.DAT", "INFO.TXT", "GRUSS.EXE", "UHR.EXE",
                           "NOTIZSET.BAT", "NOTIZ/NOTIZ.BAT"})
    dos.WriteFile(drive, folder + name, MediumBytes(name));
}

// A menu of one entry: HALLO in C:\SPIEL.
const std::string kSpieleMenu = "Spiele\r\nHallo sagen\r\nHALLO\r\nC:\\SPIEL\r\n";

std::string Lines(int n) {
  std::string out;
  for (int k = 1; k <= n; ++k) out += "Zeile " + std::to_string(k) + "\r\n";
  return out;
}

TEST(DosPrograms, StartWithoutArgumentOrDataFileSaysSoAndEndsWithOne) {
  dosrig::Machine dos;
  dos.WriteFile('C', "START.EXE", ProgramBytes("START.EXE"));
  // The screen that START leaves is read while PAUSE waits for a key.
  dos.Keys({kMarker, Character(' '), kMarker, Character(' ')});
  dos.Program("C:\\START.EXE");
  dos.Line("PAUSE");
  dos.Program("C:\\START.EXE FEHLT");
  dos.Line("PAUSE");
  dosrig::Result result = dos.Run();
  ASSERT_TRUE(result.finished) << result.log;
  EXPECT_EQ(result.exit_codes, (std::vector<int>{1, 1}));
  ASSERT_EQ(result.screens.size(), 2u);
  EXPECT_NE(result.screens[0].Text().find("Syntax: START.EXE datafile"), std::string::npos) << result.screens[0].Text();
  EXPECT_NE(result.screens[1].Text().find("FEHLT.DAT"), std::string::npos) << result.screens[1].Text();
}

TEST(DosPrograms, StartRunsAnEntryInItsDirectoryAndShowsTheOverviewFromItsBlock) {
  dosrig::Machine dos;
  dos.WriteFile('C', "START.EXE", ProgramBytes("START.EXE"));
  dos.WriteFile('C', "SPIELE.DAT", kSpieleMenu);
  dos.WriteFile('C', "SPIELE.TXT", Lines(100));
  dos.WriteFile('C', "SPIEL/HALLO.BAT", "@ECHO OFF\r\nCD > GELAUFEN.TXT\r\n");
  dos.Keys({kMarker, Character(13), kMarker, Character(' '), Character('u'), kMarker, Extended(0x51), kMarker,
            Character(27), Character('q')});
  dos.Program("C:\\START.EXE SPIELE");
  dosrig::Result result = dos.Run();
  ASSERT_TRUE(result.finished) << result.log;
  EXPECT_EQ(result.exit_codes, std::vector<int>{0});
  ASSERT_EQ(result.screens.size(), 4u);
  EXPECT_NE(result.screens[0].Text().find("Hallo sagen"), std::string::npos) << result.screens[0].Text();
  // The child ran through COMSPEC in the entry's directory.
  EXPECT_EQ(dos.ReadFile('C', "SPIEL/GELAUFEN.TXT"), "C:\\SPIEL\r\n");
  const dosrig::Screen& viewer = result.screens[2];
  EXPECT_EQ(viewer.RowText(2), "Zeile 1") << viewer.Text();
  EXPECT_EQ(viewer.RowText(24), "Zeile 23") << viewer.Text();
  const dosrig::Screen& next_page = result.screens[3];
  EXPECT_EQ(next_page.RowText(2), "Zeile 24") << next_page.Text();
  EXPECT_EQ(next_page.cursor_column, 1);
  EXPECT_EQ(next_page.cursor_row, 2);
}

// In monochrome text mode 7 the screen is the one at B000h, and the menu is drawn there.
TEST(DosPrograms, StartDrawsItsMenuInMonochromeModeToo) {
  dosrig::Machine dos;
  dos.WriteFile('C', "START.EXE", ProgramBytes("START.EXE"));
  dos.WriteFile('C', "SPIELE.DAT", kSpieleMenu);
  dos.Keys({Character('m'), Character('q'), kMarker, Character('q')});
  dos.Program("R:\\KEYECHO.COM");
  dos.Program("C:\\START.EXE SPIELE");
  dosrig::Result result = dos.Run();
  ASSERT_TRUE(result.finished) << result.log;
  EXPECT_EQ(result.exit_codes, (std::vector<int>{7, 0}));
  ASSERT_EQ(result.screens.size(), 1u);
  EXPECT_EQ(result.screens[0].mode, 7);
  EXPECT_NE(result.screens[0].Text().find("Hallo sagen"), std::string::npos) << result.screens[0].Text();
}

// Any screen but 80 x 25 text at start-up: the menu is drawn on 80 x 25 text all the same,
// and the prompt gets the user's mode, rows and cursor back.
TEST(DosPrograms, StartDrawsOnTextOf80By25WhateverTheScreenAndGivesTheUsersBack) {
  struct Case {
    const char* name;
    const char* set_mode;  // SETMODE's arguments
    uint8_t mode;
    int columns;
    int rows;
    uint8_t menu_mode;  // 7 where the user's screen is monochrome
  };
  const Case cases[] = {
      {"50 rows", "03 12", 3, 80, 50, 3},
      {"28 rows", "03 11", 3, 80, 28, 3},
      {"40 columns", "01", 1, 40, 25, 3},
      {"graphics", "13", 0x13, 40, 25, 3},
      {"monochrome with 50 rows", "07 12", 7, 80, 50, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dosrig::Machine dos;
    dos.WriteFile('C', "START.EXE", ProgramBytes("START.EXE"));
    dos.WriteFile('C', "SPIELE.DAT", kSpieleMenu);
    dos.Keys({kMarker, Character(' '), kMarker, Character('q'), kMarker, Character(' ')});
    dos.Program(std::string("R:\\SETMODE.COM ") + c.set_mode);
    dos.Line("PAUSE");
    dos.Program("C:\\START.EXE SPIELE");
    dos.Line("PAUSE");
    dosrig::Result result = dos.Run();
    ASSERT_TRUE(result.finished) << result.log;
    EXPECT_EQ(result.exit_codes, (std::vector<int>{0, 0}));
    ASSERT_EQ(result.screens.size(), 3u);
    const dosrig::Screen& before = result.screens[0];
    const dosrig::Screen& menu = result.screens[1];
    const dosrig::Screen& after = result.screens[2];
    EXPECT_EQ(before.mode, c.mode);
    EXPECT_EQ(before.columns, c.columns);
    EXPECT_EQ(before.rows, c.rows);
    EXPECT_EQ(menu.mode, c.menu_mode);
    EXPECT_EQ(menu.columns, 80);
    EXPECT_EQ(menu.rows, 25);
    EXPECT_NE(menu.Text().find("Hallo sagen"), std::string::npos) << menu.Text();
    EXPECT_EQ(after.mode, before.mode);
    EXPECT_EQ(after.columns, before.columns);
    EXPECT_EQ(after.rows, before.rows);
    EXPECT_EQ(after.cursor_start, before.cursor_start);
    EXPECT_EQ(after.cursor_end, before.cursor_end);
  }
}

// The user's own text mode with more rows only needs its font back at exit: the installer's
// exit screen stays, and the rows below it are empty.
TEST(DosPrograms, InstallLeavesItsExitScreenInTheUsersRows) {
  dosrig::Machine dos;
  CopyMedium(dos);
  dos.Keys({Character(13), Character('q'), kMarker, Character(' ')});
  dos.Program("R:\\SETMODE.COM 03 12");
  dos.Line("A:");
  dos.Program("INSTALL.EXE");
  dos.Line("PAUSE");
  dosrig::Result result = dos.Run();
  ASSERT_TRUE(result.finished) << result.log;
  EXPECT_EQ(result.exit_codes, (std::vector<int>{0, 0}));
  ASSERT_EQ(result.screens.size(), 1u);
  const dosrig::Screen& after = result.screens[0];
  EXPECT_EQ(after.mode, 3);
  EXPECT_EQ(after.rows, 50);
  EXPECT_NE(after.RowText(2).find("Sammeldisk-Installation beendet"), std::string::npos) << after.Text();
  for (int row = 6; row <= 50; ++row) EXPECT_EQ(after.RowText(row), "") << row << "\n" << after.Text();
}

// A child that ends in graphics: the program's text mode comes back before it draws again, so
// its line after the child and the menu show; the prompt is in text mode after Q.
TEST(DosPrograms, AChildThatEndsInGraphicsGetsTheMenuBackOnText) {
  dosrig::Machine dos;
  dos.WriteFile('C', "START.EXE", ProgramBytes("START.EXE"));
  dos.WriteFile('C', "SPIELE.DAT", "Spiele\r\nGrafik\r\nR:\\SETMODE.COM 13\r\nC:\\SPIEL\r\n");
  dos.WriteFile('C', "SPIEL/LIESMICH.TXT", "");
  dos.Keys({Character(13), kMarker, Character(' '), kMarker, Character('q'), kMarker, Character(' ')});
  dos.Program("C:\\START.EXE SPIELE");
  dos.Line("PAUSE");
  dosrig::Result result = dos.Run();
  ASSERT_TRUE(result.finished) << result.log;
  EXPECT_EQ(result.exit_codes, std::vector<int>{0});
  ASSERT_EQ(result.screens.size(), 3u);
  for (const dosrig::Screen& screen : result.screens) {
    EXPECT_EQ(screen.mode, 3);
    EXPECT_EQ(screen.columns, 80);
  }
  EXPECT_EQ(result.screens[0].RowText(25), "Bitte eine Taste zum Fortsetzen dr\x81""cken...") << result.screens[0].Text();
  EXPECT_NE(result.screens[1].Text().find("Grafik"), std::string::npos) << result.screens[1].Text();
}

// An archive that ends in graphics: the installer's box over its list shows on text again, the
// cursor hidden as the list had it.
TEST(DosPrograms, AnArchiveThatEndsInGraphicsGetsTheListBackOnText) {
  dosrig::Machine dos;
  CopyMedium(dos);
  dos.WriteFile('A', "GRUSS.EXE", std::string("\xB8\x13\x00\xCD\x10\xB8\x00\x4C\xCD\x21", 10));  // mode 13h, exit 0
  dos.Keys({Character(13), Character(13), Character('c'), Character('j'), kMarker, Character(' '), Character('q')});
  dos.Line("A:");
  dos.Program("INSTALL.EXE");
  dosrig::Result result = dos.Run();
  ASSERT_TRUE(result.finished) << result.log;
  EXPECT_EQ(result.exit_codes, std::vector<int>{0});
  ASSERT_EQ(result.screens.size(), 1u);
  const dosrig::Screen& finished = result.screens[0];
  EXPECT_EQ(finished.mode, 3);
  EXPECT_EQ(finished.columns, 80);
  EXPECT_NE(finished.Text().find("Installation beendet"), std::string::npos) << finished.Text();
  EXPECT_EQ(finished.cursor_start & 0x20, 0x20) << "the cursor shows";
}

// A run-time error while the menu has the cursor hidden: the prompt gets the cursor back in
// the shape it had.
TEST(DosPrograms, ARunTimeErrorGivesTheCursorBack) {
  dosrig::Machine dos;
  dos.WriteFile('C', "START.EXE", ProgramBytes("START.EXE"));
  dos.WriteFile('C', "SPIELE.DAT", "Spiele\r\nNirgends\r\nHALLO\r\nQ:\\SPIEL\r\n");
  dos.Keys({kMarker, Character(' '), kMarker, Character(13), kMarker, Character(' ')});
  dos.Line("PAUSE");
  dos.Program("C:\\START.EXE SPIELE");
  dos.Line("PAUSE");
  dosrig::Result result = dos.Run();
  ASSERT_TRUE(result.finished) << result.log;
  EXPECT_EQ(result.exit_codes, std::vector<int>{15});
  ASSERT_EQ(result.screens.size(), 3u);
  const dosrig::Screen& prompt = result.screens[0];
  const dosrig::Screen& menu = result.screens[1];
  const dosrig::Screen& after = result.screens[2];
  EXPECT_EQ(menu.cursor_start & 0x20, 0x20) << "the menu hides the cursor";
  EXPECT_NE(after.Text().find("Laufzeitfehler 15."), std::string::npos) << after.Text();
  EXPECT_EQ(after.cursor_start, prompt.cursor_start);
  EXPECT_EQ(after.cursor_end, prompt.cursor_end);
}

// START holds the printer open for its whole run; a child that inherited the handle would
// have one fewer. DOS hands a handle to no child when the open sets bit 7 of AL.
TEST(DosPrograms, StartOpensThePrinterSoThatNoChildInheritsIt) {
  dosrig::Machine dos;
  dos.WriteFile('C', "START.EXE", ProgramBytes("START.EXE"));
  dos.WriteFile('C', "SPIELE.DAT", kSpieleMenu);
  dos.Keys({Character('q')});
  dos.Program("R:\\OPENMODE.COM");
  dos.Program("C:\\START.EXE SPIELE");
  dos.Program("R:\\OPENMODE.COM R");
  dosrig::Result result = dos.Run();
  ASSERT_TRUE(result.finished) << result.log;
  // Write access (1), not inherited (80h).
  EXPECT_EQ(result.exit_codes, (std::vector<int>{0, 0, 0x81}));
}

// A divide error in the program gives the run-time error report and its code, and leaves DOS
// in order: the next program runs.
TEST(DosPrograms, ADivideErrorEndsWithTheRunTimeErrorReport) {
  dosrig::Machine dos;
  dos.WriteFile('C', "DIVIDE.EXE", TestProgramBytes("DIVIDE.EXE"));
  dos.Keys({kMarker, Character(' ')});
  dos.Program("C:\\DIVIDE.EXE");
  dos.Line("PAUSE");
  dos.Program("R:\\EXITWITH.COM 3");
  dosrig::Result result = dos.Run();
  ASSERT_TRUE(result.finished) << result.log;
  EXPECT_EQ(result.exit_codes, (std::vector<int>{200, 3}));
  ASSERT_EQ(result.screens.size(), 1u);
  const std::string screen = result.screens[0].Text();
  EXPECT_NE(screen.find("vor der Division"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Laufzeitfehler 200."), std::string::npos) << screen;
  EXPECT_EQ(screen.find("nach der Division"), std::string::npos) << screen;
}

// The critical-error handler answers as DOS allows (fail, else ignore); where DOS allows
// neither, the abort that DOS then does must not leave a vector of the program behind.
TEST(DosPrograms, BreaksAreIgnoredAndACriticalErrorIsAnsweredAsDosAllowsAndAnAbortLeavesNoVector) {
  struct Case {
    const char* allowed;  // AH of the critical error
    int answer;           // the exit code: the answer
  };
  const Case cases[] = {
      {"08", 3},  // fail
      {"38", 3},  // fail, retry, ignore: fail
      {"20", 0},  // ignore
      {"30", 0},  // retry, ignore: ignore
      {"10", 2},  // retry only: abort
      {"00", 2},  // nothing: abort
  };
  dosrig::Machine dos;
  dos.WriteFile('C', "HANDLERS.EXE", TestProgramBytes("HANDLERS.EXE"));
  dos.Program("R:\\VECTORS.COM");
  dos.Line("COPY C:\\VECTORS.TXT C:\\PROMPT.TXT");
  std::vector<int> expected = {0};
  for (const Case& c : cases) {
    dos.Program(std::string("C:\\HANDLERS.EXE ") + c.allowed);
    expected.push_back(c.answer);
  }
  dos.Program("R:\\VECTORS.COM");
  expected.push_back(0);
  dosrig::Result result = dos.Run();
  ASSERT_TRUE(result.finished) << result.log;
  EXPECT_EQ(result.exit_codes, expected);
  EXPECT_EQ(dos.ReadFile('C', "VECTORS.TXT"), dos.ReadFile('C', "PROMPT.TXT"));
}

// A child finds the vectors as they were before the program started; afterwards the program
// holds its own again.
TEST(DosPrograms, TheVectorsAreHandedBackAroundAChild) {
  dosrig::Machine dos;
  dos.WriteFile('C', "HANDOVER.EXE", TestProgramBytes("HANDOVER.EXE"));
  dos.Program("R:\\VECTORS.COM");
  dos.Line("COPY C:\\VECTORS.TXT C:\\PROMPT.TXT");
  dos.Program("C:\\HANDOVER.EXE");
  dosrig::Result result = dos.Run();
  ASSERT_TRUE(result.finished) << result.log;
  EXPECT_EQ(result.exit_codes, (std::vector<int>{0, 0}));
  const std::string prompt = dos.ReadFile('C', "PROMPT.TXT");
  const std::string ours = dos.ReadFile('C', "OURS.TXT");
  ASSERT_EQ(prompt.size(), 4u * 11) << prompt;
  ASSERT_EQ(ours.size(), 4u * 11) << ours;
  // Each of the four vectors is the program's own while it runs.
  for (size_t line = 0; line < 4; ++line)
    EXPECT_NE(ours.substr(line * 11, 9), prompt.substr(line * 11, 9)) << "vector " << line << "\n" << ours << prompt;
  EXPECT_EQ(dos.ReadFile('C', "VECTORS.TXT"), prompt);
  EXPECT_EQ(dos.ReadFile('C', "AFTER.TXT"), ours);
}

// The DOS medium of the sample: the notepad through its batch install command on C:, then the
// start menu from SMENUE.EXE with the menu data file and the overview text.
TEST(DosPrograms, InstallSetsUpTheNotepadAndTheStartMenuFromTheDosMedium) {
  dosrig::Machine dos;
  CopyMedium(dos);
  dos.Keys({Character(13), kMarker, Extended(0x50), Character(13), kMarker, Character('c'), Character('j'), kMarker,
            Character(' '), Character('i'), Character('j'), kMarker, Character(' '), Character('q')});
  dos.Line("A:");
  dos.Program("INSTALL.EXE");
  dosrig::Result result = dos.Run();
  ASSERT_TRUE(result.finished) << result.log;
  EXPECT_EQ(result.exit_codes, std::vector<int>{0});
  ASSERT_EQ(result.screens.size(), 4u);
  EXPECT_NE(result.screens[0].Text().find("Notizblock: kurze Notizen festhalten"), std::string::npos)
      << result.screens[0].Text();
  EXPECT_NE(result.screens[3].Text().find("C:\\START SAMMEL"), std::string::npos) << result.screens[3].Text();
  EXPECT_EQ(dos.ReadFile('C', "SAMMEL/NOTIZ/NOTIZ.BAT"), MediumBytes("NOTIZ/NOTIZ.BAT"));
  EXPECT_EQ(dos.ReadFile('C', "START.EXE"), MediumBytes("SMENUE.EXE"));
  EXPECT_EQ(dos.ReadFile('C', "SAMMEL.TXT"), MediumBytes("INFO.TXT"));
  EXPECT_NE(dos.ReadFile('C', "SAMMEL.DAT").find("NOTIZ\r\nC:\\SAMMEL\\NOTIZ\\\r\n"), std::string::npos)
      << dos.ReadFile('C', "SAMMEL.DAT");
}

// The medium lies in the greeting's own target directory: DOS's canonical names tell that the
// archive and its copy are one file, so the archive is run where it lies and kept.
TEST(DosPrograms, AnArchiveInItsOwnTargetDirectoryIsRunWhereItLiesAndKept) {
  dosrig::Machine dos;
  CopyMedium(dos, 'C', "SAMMEL/GRUSS/");
  dos.Keys({Character(13), Character(13), Character('c'), Character('j'), kMarker, Character(' '), Character('q')});
  dos.Line("C:");
  dos.Line("CD \\SAMMEL\\GRUSS");
  dos.Program("INSTALL.EXE");
  dosrig::Result result = dos.Run();
  ASSERT_TRUE(result.finished) << result.log;
  EXPECT_EQ(result.exit_codes, std::vector<int>{0});
  ASSERT_EQ(result.screens.size(), 1u);
  EXPECT_NE(result.screens[0].Text().find("Installation beendet"), std::string::npos) << result.screens[0].Text();
  EXPECT_EQ(dos.ReadFile('C', "SAMMEL/GRUSS/GRUSS.EXE"), MediumBytes("GRUSS.EXE"));
  EXPECT_TRUE(dos.Exists('C', "SAMMEL/GRUSS/GRUSS.BAT"));
}

// An EXE file whose header asks for more memory (FFFFh paragraphs beyond its image) than DOS
// has: the exec fails with error 8.
std::string ExeAskingForAllMemory() {
  std::string exe(32, '\0');
  auto word = [&](size_t at, uint16_t value) {
    exe[at] = static_cast<char>(value & 0xFF);
    exe[at + 1] = static_cast<char>(value >> 8);
  };
  const std::string code = "\xB8\x00\x4C\xCD\x21";  // mov ax, 4C00h; int 21h
  word(0x00, 0x5A4D);
  word(0x02, static_cast<uint16_t>(32 + code.size()));  // bytes in the last page
  word(0x04, 1);                                        // pages
  word(0x08, 2);                                        // header paragraphs
  word(0x0A, 0xFFFF);                                   // least memory beyond the image
  word(0x0C, 0xFFFF);
  word(0x10, 0x0100);                                   // SP
  word(0x18, 0x001C);
  return exe + code;
}

// An archive that fails is reported as not installed, in the words of its cause: the archive's
// own exit code comes back through DOS, and DOS tells when memory was short.
TEST(DosPrograms, AnArchiveThatFailsIsReportedAsFailedWithItsCause) {
  std::string damaged = MediumBytes("GRUSS.EXE");
  size_t descriptor = damaged.find(std::string("PK\x07\x08", 4));
  ASSERT_NE(descriptor, std::string::npos);
  ASSERT_GT(descriptor, 40u);
  for (size_t i = 8; i < 40; ++i) damaged[descriptor - i] = static_cast<char>(damaged[descriptor - i] ^ 0x5A);
  struct Case {
    const char* name;
    std::string archive;
    const char* cause;
  };
  const Case cases[] = {
      {"damaged", damaged, "Fehler aufgetreten. Das Programm wurde"},
      {"too big for the memory", ExeAskingForAllMemory(), "Arbeitsspeicher frei. Das Programm wurde"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dosrig::Machine dos;
    CopyMedium(dos);
    dos.WriteFile('A', "GRUSS.EXE", c.archive);
    dos.Keys({Character(13), Character(13), Character('c'), Character('j'), kMarker, Character(' '), kMarker,
              Character(' '), Character('q')});
    dos.Line("A:");
    dos.Program("INSTALL.EXE");
    dosrig::Result result = dos.Run();
    ASSERT_TRUE(result.finished) << result.log;
    EXPECT_EQ(result.exit_codes, std::vector<int>{0});
    ASSERT_EQ(result.screens.size(), 2u);
    const std::string box = result.screens[0].Text();
    EXPECT_NE(box.find("Installation fehlgeschlagen"), std::string::npos) << box;
    EXPECT_NE(box.find(c.cause), std::string::npos) << box;
    EXPECT_NE(result.screens[1].Text().find("Installation beendet"), std::string::npos) << result.screens[1].Text();
  }
}

// A target diskette that is full: the copy of the archive stops with the I/O error of a full
// disk (101), the program ends with that code, and no partial copy stays behind.
TEST(DosPrograms, InstallReportsAFullTargetDiskEndsWithItsCodeAndLeavesNoPartialCopy) {
  kit_test::ScratchDirectory scratch;
  const std::string image = scratch / "FULL.IMG";
  kit_test::NearlyFullDiskette(image, scratch / "FUELLE.DAT");
  dosrig::Machine dos;
  CopyMedium(dos);
  dos.WriteFile('A', "GRUSS.EXE", std::string(100 * 1024, 'g'));  // copied, never run
  dos.Keys({Character(13), Character(13), Character('e'), Character('j'), kMarker, Character(' ')});
  dos.Line("IMGMOUNT E " + image + " -t floppy");
  dos.Line("A:");
  dos.Program("INSTALL.EXE");
  dosrig::Result result = dos.Run();
  ASSERT_TRUE(result.finished) << result.log;
  EXPECT_EQ(result.exit_codes, std::vector<int>{101});
  ASSERT_EQ(result.screens.size(), 1u);
  EXPECT_NE(result.screens[0].Text().find("Fehler beim Schreiben auf Diskette/Festplatte."), std::string::npos)
      << result.screens[0].Text();
  EXPECT_EQ(kit_test::Mtools({"mdir", "-i", image, "-/", "-b", "::"}), "::/FUELLE.DAT\n::/SAMMEL/\n::/SAMMEL/GRUSS/\n")
      << "the partial copy is removed";
}



// What was seen with resident code that changes the upper halves of registers after one kind of
// interrupt: a run-time error before the first screen, hangs, a cursor shape of 0000h at exit.
// Each alone; every DOS test also runs under all of them at once (Trashed.*).
struct ChangedRegistersCase {
  const char* name;
  const char* trash;  // TRASHREG's command line
};

class ChangedRegistersTest : public testing::TestWithParam<ChangedRegistersCase> {};

TEST_P(ChangedRegistersTest, BothProgramsRunAndGiveTheCursorBack) {
  dosrig::Machine dos;
  dos.Trash(GetParam().trash);
  CopyMedium(dos);
  dos.WriteFile('C', "START.EXE", ProgramBytes("START.EXE"));
  dos.WriteFile('C', "SPIELE.DAT", kSpieleMenu);
  dos.Keys({kMarker, Character(' '), kMarker, Character('q'), kMarker, Character(' '), Character(13), kMarker,
            Character('q')});
  dos.Line("PAUSE");  // the cursor as the user has it
  dos.Program("C:\\START.EXE SPIELE");
  dos.Line("PAUSE");
  dos.Line("A:");
  dos.Program("INSTALL.EXE");
  dosrig::Result result = dos.Run();
  ASSERT_TRUE(result.finished) << result.log;
  EXPECT_EQ(result.exit_codes, (std::vector<int>{0, 0}));
  ASSERT_EQ(result.screens.size(), 4u);
  EXPECT_NE(result.screens[1].Text().find("Hallo sagen"), std::string::npos) << result.screens[1].Text();
  EXPECT_EQ(result.screens[2].cursor_start, result.screens[0].cursor_start);
  EXPECT_EQ(result.screens[2].cursor_end, result.screens[0].cursor_end);
  EXPECT_NE(result.screens[3].Text().find("Notizblock"), std::string::npos) << result.screens[3].Text();
}

INSTANTIATE_TEST_SUITE_P(
    Sightings, ChangedRegistersTest,
    testing::Values(ChangedRegistersCase{"ebp_after_int_21h", "EBP 21"},
                    ChangedRegistersCase{"esi_and_edi_after_int_21h", "ESI EDI 21"},
                    ChangedRegistersCase{"eax_to_edx_after_int_21h", "EAX EBX ECX EDX 21"},
                    ChangedRegistersCase{"esi_and_edi_after_int_10h", "ESI EDI 10"}),
    [](const testing::TestParamInfo<ChangedRegistersCase>& info) { return std::string(info.param.name); });

// On a CPU before the 386 or a DOS before 3.3 every program says so in one line and ends with a
// code of its own, before it touches anything. ON8086.EXE and ON286.EXE are START.EXE with a
// start-up that reads FLAGS as those CPUs leave them; DOSBox's VER SET gives the DOS version.
struct OldPcCase {
  const char* name;
  const char* program;  // on drive C
  const char* version;  // VER SET's arguments, or "" for DOSBox's own
  const char* line;     // what the program writes on standard output
  int exit_code;
};

constexpr char kNeeds386[] = "Dieses Programm ben\x94tigt mindestens einen 386-Prozessor.\r\n";
constexpr char kNeedsDos33[] = "Dieses Programm ben\x94tigt mindestens DOS 3.3.\r\n";
constexpr int kCpuBefore386 = 252;
constexpr int kDosBefore33 = 253;

class OldPcTest : public testing::TestWithParam<OldPcCase> {};

TEST_P(OldPcTest, RefusesWithOneLineAndItsCode) {
  const OldPcCase& c = GetParam();
  dosrig::Machine dos;
  dos.WriteFile('C', "START.EXE", ProgramBytes("START.EXE"));
  dos.WriteFile('C', "UNPACK.EXE", ReadFile(DOS_UNPACK_STUB));
  dos.WriteFile('C', "ON8086.EXE", TestProgramBytes("ON8086.EXE"));
  dos.WriteFile('C', "ON286.EXE", TestProgramBytes("ON286.EXE"));
  if (*c.version) dos.Line(std::string("VER SET ") + c.version);
  dos.Line("C:");
  dos.Program(std::string("C:\\") + c.program + " >C:\\OUT.TXT");
  dosrig::Result result = dos.Run();
  ASSERT_TRUE(result.finished) << result.log;
  EXPECT_EQ(result.exit_codes, std::vector<int>{c.exit_code});
  EXPECT_EQ(dos.ReadFile('C', "OUT.TXT"), c.line);
}

// START.EXE without an argument writes its usage line on the screen and ends with 1. DOS 1 has
// no exit codes: the program ends there through its PSP, with 0.
INSTANTIATE_TEST_SUITE_P(
    Pcs, OldPcTest,
    testing::Values(OldPcCase{"an_8086", "ON8086.EXE", "", kNeeds386, kCpuBefore386},
                    OldPcCase{"a_286", "ON286.EXE", "", kNeeds386, kCpuBefore386},
                    OldPcCase{"an_8086_on_dos_3_20", "ON8086.EXE", "3 20", kNeeds386, kCpuBefore386},
                    OldPcCase{"dos_3_20", "START.EXE", "3 20", kNeedsDos33, kDosBefore33},
                    OldPcCase{"dos_2_11", "START.EXE", "2 11", kNeedsDos33, kDosBefore33},
                    OldPcCase{"dos_1_25", "START.EXE", "1 25", kNeedsDos33, 0},
                    OldPcCase{"dos_3_30", "START.EXE", "3 30", "", 1},
                    OldPcCase{"dos_4_00", "START.EXE", "4 0", "", 1},
                    OldPcCase{"unpacker_on_dos_3_20", "UNPACK.EXE", "3 20", kNeedsDos33, kDosBefore33}),
    [](const testing::TestParamInfo<OldPcCase>& info) { return std::string(info.param.name); });

}  // namespace
