// The overview viewer: paging and scrolling, its keys, the help box, printing, and its block
// of memory.
#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "platform/host/file_faults.h"
#include "start/overview_viewer.h"
#include "start/start_program.h"
#include "start/start_state.h"
#include "start_test_support.h"

namespace {

using namespace start_test;
using headless::Attribute;
using headless::RowText;
using headless::Text;

// The viewer alone, as the menu calls it, with the printer channel that the start-up opens.
// The screen it leaves is the viewer's last one.
void ViewerOnly() {
  platform::DosOpen(Cp437("LPT1"), platform::AccessMode::kWrite, PrinterChannel);
  ShowOverview();
}

class Viewer : public start_test::Fixture {
 protected:
  // Sets the data file's name and writes the overview under the name derived from it: the last
  // three characters give way to "txt", so SPIELE.DAT becomes SPIELE.txt, and a name shorter than
  // three becomes just "txt". The data file itself is not written, because ViewerOnly works from
  // its name alone.
  void Open(const std::string& text, const std::string& data_file = "SPIELE.DAT") {
    // The length is narrowed to one byte, so a name passed here must not exceed 255 characters.
    DataFileName.Assign(TextView{reinterpret_cast<const uint8_t*>(data_file.data()),
                                 static_cast<uint8_t>(data_file.size())});
    std::string overview = data_file.substr(0, data_file.size() >= 3 ? data_file.size() - 3 : 0) + "txt";
    drives_.WriteFile("C/" + overview, text);
    drives_.Start("C");
  }
  void Press(std::initializer_list<uint8_t> scans) {
    for (uint8_t scan : scans) headless::Extended(scan);
  }
  // The number after "Zeile: ".
  std::string LineField() { return Text(32, 1, 3); }
  // Lives as long as the test, so files written before FreshMachine are still there for a second
  // run, which then needs only Start.
  headless::ScratchDrives drives_{"C"};
};

TEST_F(Viewer, ShowsHeaderFirstPageAndKeyLine) {
  Open(OverviewFile(30));
  RunUntilItWaits(ViewerOnly, {});

  EXPECT_CELLS(1, 1, " Datei: SPIELE.TXT      ");
  EXPECT_CELLS(25, 1, "Zeile:   1");
  EXPECT_EQ(Attribute(1, 1), 0x70);
  EXPECT_EQ(RowText(25), " F1 Hilfe  F2 Datei drucken  F10 Übersicht beenden");
  EXPECT_EQ(Attribute(2, 25), 0x74);
  EXPECT_EQ(Attribute(5, 25), 0x70);
  EXPECT_EQ(RowText(2), "Zeile 1");
  // A page is 23 lines, on rows 2 to 24; row 1 holds the header and row 25 the key line.
  EXPECT_EQ(RowText(24), "Zeile 23");
  EXPECT_EQ(Attribute(1, 2), 0x1E);
  EXPECT_EQ(Attribute(80, 24), 0x1E);
  EXPECT_EQ(headless::CursorPosition().column, 1);
  EXPECT_EQ(headless::CursorPosition().row, 2);
}

// Keys, then the top line and what rows 2 and 23 show.
TEST_F(Viewer, PagingAndScrollingStopWhereTheTextEnds) {
  using headless::kKeyDown, headless::kKeyEnd, headless::kKeyHome, headless::kKeyPageDown, headless::kKeyPageUp,
      headless::kKeyUp;
  struct Case {
    int lines;
    std::vector<uint8_t> scans;
    std::string top;
    std::string row2;
    std::string row23;
  };
  const std::vector<uint8_t> down19(19, kKeyDown);
  std::vector<uint8_t> to30 = {kKeyPageDown};
  to30.insert(to30.end(), 6, kKeyDown);
  to30.push_back(kKeyPageUp);
  std::vector<uint8_t> to20 = down19;
  to20.push_back(kKeyPageUp);
  // End and the single steps stop with the last line on row 23, so the highest top line is the
  // line count minus 21: 100 lines give 79, 23 give 2, and 22 or fewer give 1. Page Down instead
  // moves by 23 as long as the new top line exists: 1, 24, 47, 70, 93, and then no further, since
  // 116 is past 100. From 93 a step down does nothing either, as 93 is already beyond 79.
  const Case cases[] = {
      {10, {kKeyDown}, "  1", "Zeile 1", ""},
      {10, {kKeyPageDown}, "  1", "Zeile 1", ""},
      {10, {kKeyEnd}, "  1", "Zeile 1", ""},
      {22, {kKeyDown}, "  1", "Zeile 1", "Zeile 22"},
      {22, {kKeyEnd}, "  1", "Zeile 1", "Zeile 22"},
      {23, {kKeyDown}, "  2", "Zeile 2", "Zeile 23"},
      {23, {kKeyDown, kKeyDown}, "  2", "Zeile 2", "Zeile 23"},
      {23, {kKeyEnd}, "  2", "Zeile 2", "Zeile 23"},
      {100, {kKeyPageDown}, " 24", "Zeile 24", "Zeile 45"},
      {100, {kKeyPageDown, kKeyPageDown, kKeyPageDown}, " 70", "Zeile 70", "Zeile 91"},
      {100, {kKeyPageDown, kKeyPageDown, kKeyPageDown, kKeyPageDown}, " 93", "Zeile 93", ""},
      {100, {kKeyPageDown, kKeyPageDown, kKeyPageDown, kKeyPageDown, kKeyPageDown, kKeyDown}, " 93", "Zeile 93", ""},
      {100, {kKeyEnd}, " 79", "Zeile 79", "Zeile 100"},
      {100, {kKeyEnd, kKeyDown}, " 79", "Zeile 79", "Zeile 100"},
      {100, {kKeyEnd, kKeyHome}, "  1", "Zeile 1", "Zeile 22"},
      {100, to20, " 20", "Zeile 20", "Zeile 41"},
      {100, to30, "  7", "Zeile 7", "Zeile 28"},
      {100, {kKeyUp}, "  1", "Zeile 1", "Zeile 22"},
      {100, {kKeyDown, kKeyDown, kKeyUp}, "  2", "Zeile 2", "Zeile 23"},
      {1000, {kKeyEnd}, "749", "Zeile 749", "Zeile 770"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lines) + " lines, " + std::to_string(c.scans.size()) + " keys, top " + c.top);
    FreshMachine();
    Open(OverviewFile(c.lines));
    for (uint8_t scan : c.scans) headless::Extended(scan);
    RunUntilItWaits(ViewerOnly, {});
    EXPECT_EQ(LineField(), c.top);
    EXPECT_EQ(RowText(2), c.row2);
    EXPECT_EQ(RowText(23), c.row23);
  }
}

TEST_F(Viewer, PageDownOverARowOfEmptyLines) {
  Open(OverviewFile(100));
  Press({headless::kKeyPageDown, headless::kKeyPageDown, headless::kKeyPageDown, headless::kKeyPageDown});
  RunUntilItWaits(ViewerOnly, {});

  EXPECT_EQ(RowText(9), "Zeile 100");
  for (int row = 10; row <= 24; ++row) {
    EXPECT_EQ(RowText(row), "") << row;
    EXPECT_EQ(Attribute(1, row), 0x1E) << row;
  }
}

TEST_F(Viewer, ThousandLinesStopAtLine770) {
  Open(OverviewFile(1000));
  // Forty presses are more than needed: 33 pages lead to 1 + 33 * 23 = 760, and the next top line,
  // 783, would lie past 770.
  for (int i = 0; i < 40; ++i) headless::Extended(headless::kKeyPageDown);
  RunUntilItWaits(ViewerOnly, {});

  EXPECT_EQ(LineField(), "760");
  EXPECT_EQ(RowText(12), "Zeile 770");
  EXPECT_EQ(RowText(13), "");
}

TEST_F(Viewer, ScrollingByOneLineMovesTheRowsAndWritesTheNewLine) {
  Open(OverviewFile(100));
  Press({headless::kKeyDown});
  RunUntilItWaits(ViewerOnly, {});

  EXPECT_EQ(RowText(2), "Zeile 2");
  EXPECT_EQ(RowText(24), "Zeile 24");
  EXPECT_EQ(Attribute(1, 24), 0x1E);
  // Only the new line's own text is written in 0x1E; the rest of row 24 keeps the colour the
  // scroll filled in. Row 23 was moved up complete, so its last column is still 0x1E.
  EXPECT_EQ(Attribute(80, 24), 0x10);  // the scroll's fill
  EXPECT_EQ(Attribute(80, 23), 0x1E);
  EXPECT_EQ(RowText(1).substr(24), "Zeile:   2");
}

// Plain characters share their codes with the extended keys, and act like them.
TEST_F(Viewer, LettersActAsTheKeysWhoseCodesTheyShare) {
  struct Case {
    std::string keys;
    std::string top;
  };
  const Case cases[] = {
      {"QQ", " 47"},  {"QQH", " 46"}, {"QQHP", " 47"}, {"QQI", " 24"}, {"O", " 79"},
      {"OG", "  1"},  {"qpoi", "  1"}, {"Q;x", " 24"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    FreshMachine();
    Open(OverviewFile(100));
    headless::Keys(c.keys);
    RunUntilItWaits(ViewerOnly, {});
    EXPECT_EQ(LineField(), c.top);
    // Row 8 is six rows below the top line on row 2, so the text has to agree with the number in
    // the header.
    EXPECT_EQ(RowText(8), "Zeile " + std::to_string(std::stoi(c.top) + 6));
  }
}

TEST_F(Viewer, EscapeF10AndDLeave) {
  for (const std::vector<uint8_t>& keys :
       {std::vector<uint8_t>{27}, std::vector<uint8_t>{0, 0x44}, std::vector<uint8_t>{'D'}}) {
    FreshMachine();
    Open(OverviewFile(5));
    for (uint8_t key : keys) headless::Key(key);
    // RunProgram returns only when the viewer ends by itself, so the key has to be a real way out;
    // afterwards the block of memory must have been given back.
    EXPECT_EQ(headless::RunProgram(ViewerOnly, {}), 0);
    EXPECT_EQ(headless::LiveBlocks(), 0u);
  }
}

TEST_F(Viewer, HelpBoxShowsTheKeysAndGoesWithTheNextKey) {
  Open(OverviewFile(100));
  Press({headless::kKeyF1});
  RunUntilItWaits(ViewerOnly, {});

  EXPECT_EQ(headless::Char(10, 6), 0xC9);
  EXPECT_EQ(headless::Char(69, 19), 0xBC);
  EXPECT_CELLS(36, 6, " HILFE ");
  EXPECT_CELLS(12, 8, "Hier sehen Sie die Tastenbelegung für");
  EXPECT_CELLS(12, 9, "den Datei-Lister:");
  EXPECT_CELLS(12, 11, "     <↑↓> ................. eine Zeile zurück oder vor");
  EXPECT_CELLS(12, 12, "     <HOME> ............... zum Textanfang");
  EXPECT_CELLS(12, 13, "     <END> ................ zum Textende");
  EXPECT_CELLS(12, 14, "     <PgUp> ............... eine Seite zurück");
  EXPECT_CELLS(12, 15, "     <PgDn> ............... eine Seite vor");
  EXPECT_CELLS(12, 17, "bitte eine Taste drücken...");
  EXPECT_EQ(Attribute(12, 8), 0x70);
  EXPECT_EQ(Attribute(70, 7), 0x07);  // the shadow
  EXPECT_EQ(Attribute(12, 20), 0x07);

  // An extended key closes it whole; the page comes back.
  FreshMachine();
  Open(OverviewFile(100));
  // Page Down arrives as two codes, 0 and 0x51. If the box took only the 0, the 0x51 would reach
  // the viewer as the letter Q and the top line would be 24 instead of 1.
  Press({headless::kKeyF1, headless::kKeyPageDown});
  RunUntilItWaits(ViewerOnly, {});
  EXPECT_EQ(LineField(), "  1");
  EXPECT_EQ(RowText(8), "Zeile 7");
  // This cell lay in the box's shadow, outside the frame, so closing the box has to restore more
  // than the frame's own area.
  EXPECT_EQ(Attribute(70, 7), 0x1E);
}

TEST_F(Viewer, PrintsEveryLineWithALineEndBefore) {
  Open("Eins\r\nZwei ^4\r\n\r\nVier");
  Press({headless::kKeyF2});
  headless::Key(27);

  EXPECT_EQ(headless::RunProgram(ViewerOnly, {}), 0);
  // A line end goes out before each line and one more after the last. The empty third line
  // therefore shows as two line ends in a row, and ^4 is printed as plain text.
  EXPECT_EQ(drives_.ReadFile("printer.txt"), "\r\nEins\r\nZwei ^4\r\n\r\nVier\r\n");
  for (const auto& event : headless::Events()) EXPECT_NE(event.kind, headless::EventKind::kTone);
}

TEST_F(Viewer, PrinterThatFailsBeepsOnceAndTheViewerGoesOn) {
  // Three ways to fail from the start: a device whose writes report that it is full, a path that
  // cannot be opened, and a command that ends with an error.
  for (const std::string& printer :
       {std::string("/dev/full"), std::string("/nonexistent-dir/lpt1"), std::string("|exit 1")}) {
    SCOPED_TRACE(printer);
    FreshMachine();
    Open(OverviewFile(30));
    setenv("DOSPRINTER", printer.c_str(), 1);
    Press({headless::kKeyDown, headless::kKeyF2});
    RunUntilItWaits(ViewerOnly, {});

    std::vector<headless::Event> tones;
    for (const auto& event : headless::Events())
      if (event.kind == headless::EventKind::kTone || event.kind == headless::EventKind::kDelay) tones.push_back(event);
    EXPECT_EQ(tones, (std::vector<headless::Event>{{headless::EventKind::kTone, 500}, {headless::EventKind::kDelay, 100}}));
    EXPECT_EQ(LineField(), "  2");
    EXPECT_EQ(RowText(2), "Zeile 2");
  }
}

// A printer that fails part-way (here: a file that may not grow past 40 bytes) stops the
// printout without a sound.
TEST_F(Viewer, PrinterThatFailsLaterStopsSilently) {
  Open(OverviewFile(30));
  Press({headless::kKeyF2});
  headless::Key(27);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process when a write passes the size limit. With the signal
  // ignored, the write fails with an error that the program can handle.
  auto* previous = signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit is lowered; the hard limit stays, so the old value can be set again
  // afterwards.
  small.rlim_cur = 40;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and checked only after limit and signal handling are restored, so the
  // checks and their output do not run under the 40-byte limit.
  const int code = headless::RunProgram(ViewerOnly, {});
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);

  EXPECT_EQ(code, 0);
  const std::string printed = drives_.ReadFile("printer.txt");
  EXPECT_LE(printed.size(), 40u);
  // These first bytes number 20 and fit well below the limit. Where exactly the printout breaks
  // off after them is left open.
  EXPECT_EQ(printed.rfind("\r\nZeile 1\r\nZeile 2\r\n", 0), 0u) << printed;
  for (const auto& event : headless::Events()) EXPECT_NE(event.kind, headless::EventKind::kTone);
}

TEST_F(Viewer, TextLinesAreCutAndShownPlain) {
  // The literals are split after \x07 and \x08 because the C and D that follow would otherwise
  // count as hex digits. Within a line, LF, 0x07 and 0x08 each show as a space, which makes "A B C
  // D".
  Open(std::string(100, 'x') + "\r\n^4~2 Farbe\r\nA\nB\x07" "C\x08" "D\r\n");
  RunUntilItWaits(ViewerOnly, {});

  EXPECT_EQ(RowText(2), std::string(80, 'x'));
  EXPECT_EQ(RowText(3), "^4~2 Farbe");
  EXPECT_EQ(RowText(4), "A B C D");
  EXPECT_EQ(RowText(5), "");
  for (const auto& event : headless::Events()) EXPECT_NE(event.kind, headless::EventKind::kBell);
}

TEST_F(Viewer, OverviewNameDropsTheLastThreeCharacters) {
  struct Case {
    std::string data_file;
    std::string header;
  };
  // Three characters are dropped whatever they are: MENU.D loses its dot as well and becomes
  // MENTXT, and AB has nothing left before TXT.
  const Case cases[] = {{"SPIELE.MNU", " Datei: SPIELE.TXT"}, {"MENU.D", " Datei: MENTXT"}, {"AB", " Datei: TXT"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data_file);
    FreshMachine();
    Open("Inhalt\r\n", c.data_file);
    RunUntilItWaits(ViewerOnly, {});
    EXPECT_EQ(RowText(1).substr(0, 24).find(c.header), 0u) << RowText(1);
    EXPECT_EQ(RowText(2), "Inhalt");
  }
}

// On the menu screen: U with too little memory, a missing text, an empty text.
TEST_F(Viewer, TooLittleMemoryBeepsAndWaitsForEscape) {
  drives_.WriteFile("C/SPIELE.DAT", MenuFile("Titel", NumberedEntries(2)));
  drives_.WriteFile("C/SPIELE.txt", OverviewFile(5));
  drives_.Start("C");
  headless::SetAllocationFails(true);
  headless::Keys("U");
  // Neither x nor the extended key may close the message, so it is still on the screen when the
  // keys run out.
  headless::Key('x');
  headless::Extended(0x1B);  // its second code is Escape's: no Escape
  RunUntilItWaits(StartMain, {"SPIELE"});

  EXPECT_CELLS(3, 23, "  Zu wenig Speicher!  drücken Sie <ESC> ");
  EXPECT_EQ(Attribute(4, 23), 0x4E);
  std::vector<headless::Event> tones;
  for (const auto& event : headless::Events())
    if (event.kind == headless::EventKind::kTone || event.kind == headless::EventKind::kDelay) tones.push_back(event);
  EXPECT_EQ(tones, (std::vector<headless::Event>{{headless::EventKind::kTone, 2000}, {headless::EventKind::kDelay, 80}}));

  FreshMachine();
  drives_.Start("C");
  headless::SetAllocationFails(true);
  headless::Keys("U");
  headless::Key(27);
  headless::Keys("Q");
  EXPECT_EQ(headless::RunProgram(StartMain, {"SPIELE"}), 0);
  EXPECT_EQ(headless::LiveBlocks(), 0u);
}

TEST_F(Viewer, MissingTextIsReportedOnTheMenuAndTheBlockGoesBack) {
  drives_.WriteFile("C/SPIELE.DAT", MenuFile("Titel", NumberedEntries(2)));
  // No SPIELE.txt was written, so U finds no text to open.
  drives_.Start("C");
  headless::Keys("U");
  RunUntilItWaits(StartMain, {"SPIELE"});
  EXPECT_CELLS(4, 23, " Datei für Übersicht wurde nicht gefunden.  <ESC> drücken... ");
  EXPECT_EQ(Attribute(5, 23), 0x4E);
  EXPECT_CELLS(33, 1, " START-MENÜ ");

  FreshMachine();
  drives_.Start("C");
  headless::Keys("U");
  headless::Key(27);
  RunUntilItWaits(StartMain, {"SPIELE"});
  // The run got as far as looking for the text with its memory already taken, so this way out must
  // release the block too.
  EXPECT_EQ(headless::LiveBlocks(), 0u);
  EXPECT_EQ(Text(4, 23, 61).find("Datei"), std::string::npos);
}

TEST_F(Viewer, EmptyTextShowsNothing) {
  // A text that begins with 0x1A counts as empty, although bytes follow. In both cases the viewer
  // returns without waiting for a key and without drawing its header.
  for (const std::string& text : {std::string(), std::string("\x1A" "Zeile 1\r\n")}) {
    FreshMachine();
    Open(text);
    EXPECT_EQ(headless::RunProgram(ViewerOnly, {}), 0);
    EXPECT_EQ(headless::LiveBlocks(), 0u);
    EXPECT_EQ(RowText(1), "");
  }
}

TEST_F(Viewer, ReadErrorEndsWithItsCode) {
  Open(OverviewFile(5));
  // With zero reads allowed before the error, the first read already fails, and its code 30
  // becomes the program's exit code.
  host::Faults().reads_before_error = 0;
  host::Faults().read_error = 30;
  EXPECT_EQ(headless::RunProgram(ViewerOnly, {}), 30);
}

}  // namespace
