// The terminal as a whole program holds it: raw mode, keys through a real pseudo-terminal,
// the hand-over to a child, and the way out after signals and the end of input.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/kit/child_process.h"
#include "tests/support/directory_names.h"
#include "tests/terminal/probe_process.h"
#include "tests/terminal/scrolling_screen.h"
#include "tests/terminal/virtual_terminal.h"

namespace {

using terminal_test::ProbeProcess;
using terminal_test::VirtualTerminal;

const std::string kRestore = "\x1b[0m\x1b[?25h";

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Started, drawn, cursor hidden, waiting for a key in raw mode.
void StartWaiting(ProbeProcess& probe) {
  ASSERT_TRUE(probe.StartOnPty("keys"));
  ASSERT_TRUE(probe.WaitForErrors("READY\n"));
  ASSERT_TRUE(probe.WaitForOutput("\x1b[?25l")) << probe.Output();
  ASSERT_TRUE(ProbeProcess::WaitUntil([&] { return probe.Raw(); }));
}

// The shell gets its terminal back: line mode with echo and signals, cursor shown, colours
// reset, and after the drawn screen the new line for the shell's prompt.
void ExpectTerminalRestored(ProbeProcess& probe) {
  EXPECT_TRUE(probe.Cooked());
  const std::string output = probe.Output();
  EXPECT_TRUE(EndsWith(output, kRestore + "\r\n")) << output;
}

struct EndSignal {
  const char* name;
  int signal_number;
  int exit_code;
};

class EndSignalTest : public ::testing::TestWithParam<EndSignal> {};

TEST_P(EndSignalTest, RestoresTheTerminalAndEndsWith128PlusTheSignal) {
  ProbeProcess probe;
  StartWaiting(probe);
  probe.Signal(GetParam().signal_number);
  EXPECT_EQ(probe.WaitForExit(), GetParam().exit_code);
  ExpectTerminalRestored(probe);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignalTest,
                         ::testing::Values(EndSignal{"term", SIGTERM, 143}, EndSignal{"hangup", SIGHUP, 129},
                                           EndSignal{"interrupt", SIGINT, 130},
                                           // Every other signal whose default ends the process.
                                           EndSignal{"user1", SIGUSR1, 128 + SIGUSR1},
                                           EndSignal{"user2", SIGUSR2, 128 + SIGUSR2},
                                           EndSignal{"alarm", SIGALRM, 128 + SIGALRM},
                                           EndSignal{"virtual_alarm", SIGVTALRM, 128 + SIGVTALRM},
                                           EndSignal{"profiling", SIGPROF, 128 + SIGPROF},
                                           EndSignal{"power", SIGPWR, 128 + SIGPWR},
                                           EndSignal{"stack_fault", SIGSTKFLT, 128 + SIGSTKFLT},
                                           EndSignal{"io", SIGIO, 128 + SIGIO},
                                           EndSignal{"realtime", SIGRTMIN + 1, 128 + SIGRTMIN + 1},
                                           EndSignal{"realtime_last", SIGRTMAX, 128 + SIGRTMAX},
                                           // A crash still ends as a crash, after the restore.
                                           EndSignal{"segfault", SIGSEGV, 1000 + SIGSEGV},
                                           EndSignal{"cpu_limit", SIGXCPU, 1000 + SIGXCPU},
                                           EndSignal{"bad_system_call", SIGSYS, 1000 + SIGSYS}),
                         [](const auto& info) { return std::string(info.param.name); });

// A signal in the middle of a replacement leaves the partial files of it nowhere, whether
// still open or closed, and a child running then changes nothing (SIGINT is the child's
// alone then); the file put in place stays.
TEST(TerminalSession, AnEndSignalRemovesThePartialFilesNotYetInPlace) {
  for (const int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
    for (const bool child_runs : {false, true}) {
      if (child_runs && signal_number == SIGINT) continue;
      kit_test::ScratchDirectory drive;
      ProbeProcess probe;
      probe.environment = {{"DOSDRIVE_C", drive.path().c_str()}};
      ASSERT_TRUE(probe.StartOnPty("partial"));
      ASSERT_TRUE(probe.WaitForErrors("READY\n")) << probe.Errors();
      if (child_runs) {
        probe.Type("r");
        ASSERT_TRUE(probe.WaitForErrors("CHILD\n"));
      }
      probe.Signal(signal_number);
      EXPECT_EQ(probe.WaitForExit(), 128 + signal_number);
      EXPECT_EQ(test_support::DirectoryNames(drive.path()), std::vector<std::string>{"FERTIG.TXT"})
          << signal_number << " " << child_runs;
    }
  }
}

// A terminal slow to take the output holds the probe up in the middle of a frame that scrolls
// a region. A signal then must not cut the frame: the restore comes after all of it, so the
// shell gets one whole screen, no region left set and no sequence left half sent.
TEST(TerminalSession, ASignalWhileAFrameIsHeldUpComesAfterTheWholeFrame) {
  for (const int signal_number : {SIGTERM, SIGHUP, SIGTSTP}) {
    SCOPED_TRACE(strsignal(signal_number));
    ProbeProcess probe;
    ASSERT_TRUE(probe.StartOnPty("scrolling"));
    ASSERT_TRUE(ProbeProcess::WaitUntil([&] { return probe.Output().size() > 10000; }));
    probe.PauseReading();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    probe.Signal(signal_number);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    probe.ResumeReading();
    if (signal_number == SIGTSTP) {
      ASSERT_TRUE(probe.WaitForStop());
      EXPECT_TRUE(ProbeProcess::WaitUntil([&] { return EndsWith(probe.Output(), kRestore); }));
    } else {
      EXPECT_EQ(probe.WaitForExit(), 128 + signal_number);
      EXPECT_TRUE(EndsWith(probe.Output(), kRestore + "\r\n"));
    }
    VirtualTerminal vt;
    vt.Replay(probe.Output());
    EXPECT_TRUE(vt.errors.empty()) << vt.errors.front();
    EXPECT_TRUE(vt.WholeScreenScrolls());
    EXPECT_TRUE(vt.cursor_visible);
    std::string header;
    for (int column = 0; column < 80; ++column) header += static_cast<char>(vt.At(column, 0).glyph);
    unsigned frame = 0;
    ASSERT_EQ(sscanf(header.c_str(), "Bild %u", &frame), 1) << header;
    for (int row = 0; row < 25; ++row) {
      const std::string expected = terminal_test::ScrollingRow(frame, row);
      for (int column = 0; column < 80; ++column)
        ASSERT_EQ(vt.At(column, row).glyph, static_cast<char32_t>(expected[column]))
            << "column " << column + 1 << " row " << row + 1 << " of frame " << frame;
    }
  }
}

// A file grown past its size limit is a short write, as on a full disk: the signal of the
// limit must not end the program.
TEST(TerminalSession, TheFileSizeSignalIsIgnored) {
  ProbeProcess probe;
  StartWaiting(probe);
  probe.Signal(SIGXFSZ);
  probe.Type("a");
  EXPECT_TRUE(probe.WaitForErrors("61 ")) << probe.Errors();
  probe.Type("q");
  EXPECT_EQ(probe.WaitForExit(), 0);
}

TEST(TerminalSession, KeysArriveDecodedAndCtrlCIsAKey) {
  ProbeProcess probe;
  StartWaiting(probe);
  struct {
    std::string typed;
    std::string reported;
  } const keys[] = {
      {"\x1b[A", "00 48 "}, {"\x1bOP", "00 3B "}, {"\x1b[6~", "00 51 "}, {"\xC3\xA4", "84 "},
      {"\r", "0D "},        {"\x7f", "08 "},       {"\x03", "03 "},       {"\x1a", "1A "},
      {"\x1bq", "00 10 "},  // Alt-Q: one extended key, which does not quit
      {"\x1b", "1B "},  // alone: it counts once the short wait is over
  };
  std::string expected;
  for (const auto& key : keys) {
    probe.Type(key.typed);
    expected += key.reported;
    EXPECT_TRUE(probe.WaitForErrors(expected, 2000)) << probe.Errors();
  }
  probe.Type("q");
  EXPECT_EQ(probe.WaitForExit(), 0);
  ExpectTerminalRestored(probe);
}

TEST(TerminalSession, ALoneEscapeWaitsAsLongAsEscdelaySays) {
  ProbeProcess probe;
  probe.environment = {{"ESCDELAY", "600"}};
  StartWaiting(probe);
  probe.Type("\x1b");
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  EXPECT_EQ(probe.Errors(), "READY\n") << "still waiting for the rest of a sequence";
  EXPECT_TRUE(probe.WaitForErrors("1B ", 3000)) << probe.Errors();
  probe.Type("q");
  EXPECT_EQ(probe.WaitForExit(), 0);
}

TEST(TerminalSession, TheEndStartsANewLineBelowTheCursorAndLeavesTheScreenAsItWas) {
  ProbeProcess probe;
  StartWaiting(probe);
  VirtualTerminal drawn;
  drawn.Replay(probe.Output());
  ASSERT_EQ(drawn.column, 5) << "the DOS cursor stands after \"ready\"";
  ASSERT_EQ(drawn.row, 0);
  probe.Type("q");
  EXPECT_EQ(probe.WaitForExit(), 0);
  VirtualTerminal ended;
  ended.Replay(probe.Output());
  EXPECT_EQ(ended.column, 0);
  EXPECT_EQ(ended.row, 1);
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < 80; ++column) {
      const auto& before = drawn.At(column, row);
      const auto& after = ended.At(column, row);
      ASSERT_TRUE(before.glyph == after.glyph && before.foreground == after.foreground &&
                  before.background == after.background)
          << "cell " << column << "," << row << " changed at the end";
    }
}

// A signal ends the program as Q does: the new line comes below the DOS cursor, not below the
// cell written last, which here is on the bottom row, where the new line would scroll the
// screen's top row away.
TEST(TerminalSession, ASignalEndStartsTheNewLineBelowTheCursorToo) {
  ProbeProcess probe;
  StartWaiting(probe);
  probe.Type("b");
  ASSERT_TRUE(probe.WaitForErrors("62 "));
  ASSERT_TRUE(probe.WaitForOutput("unten"));
  probe.Signal(SIGTERM);
  EXPECT_EQ(probe.WaitForExit(), 143);
  VirtualTerminal ended;
  ended.Replay(probe.Output());
  EXPECT_TRUE(ended.errors.empty()) << ended.errors.front();
  EXPECT_EQ(ended.column, 0);
  EXPECT_EQ(ended.row, 1);
  EXPECT_EQ(ended.At(0, 0).glyph, U'r');
  EXPECT_EQ(ended.At(69, 24).glyph, U'u');
}

TEST(TerminalSession, AChildGetsTheTerminalAsFoundAndItsOutputStays) {
  ProbeProcess probe;
  StartWaiting(probe);
  const size_t before = probe.Output().size();
  probe.Type("c");
  ASSERT_TRUE(probe.WaitForErrors("CHILD\n"));
  EXPECT_TRUE(probe.Cooked());
  EXPECT_NE(probe.Output().find(kRestore, before), std::string::npos);
  VirtualTerminal vt;
  vt.Replay(probe.Output());
  EXPECT_TRUE(vt.cursor_visible);
  EXPECT_EQ(vt.column, 5) << "the cursor where the DOS cursor stands, after \"ready\"";
  EXPECT_EQ(vt.row, 0);

  const size_t handed = probe.Output().size();
  probe.Type("\x03");  // Ctrl-C is the child's business: the waiting program lives on
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  probe.Type("ok\n");
  ASSERT_TRUE(probe.WaitForErrors("BACK\n"));
  ASSERT_TRUE(probe.WaitForOutput("back", handed)) << probe.Output().substr(handed);
  EXPECT_TRUE(ProbeProcess::WaitUntil([&] { return probe.Raw(); }));
  // Only what the program wrote after the child: the rest of the screen shows the child's text.
  const std::string after = probe.Output().substr(handed);
  EXPECT_EQ(after.find("ready"), std::string::npos) << after;
  EXPECT_NE(after.find("\x1b[?25l"), std::string::npos) << "the cursor is hidden again";

  probe.Type("x");
  EXPECT_EQ(probe.WaitForExit(), 7);
  ExpectTerminalRestored(probe);
}

// The child runs in a group of its own: Ctrl-Z stops it, the program stops with it as one job,
// and continued it takes the child on again.
TEST(TerminalSession, AStoppedChildStopsTheProgramAndGoesOnWhenContinued) {
  ProbeProcess probe;
  StartWaiting(probe);
  probe.Type("r");
  ASSERT_TRUE(probe.WaitForErrors("CHILD\n"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  probe.Type("\x1a");
  ASSERT_TRUE(probe.WaitForStop());
  probe.Signal(SIGCONT);
  EXPECT_TRUE(probe.WaitForErrors("BACK\n", 8000)) << probe.Errors();
  EXPECT_TRUE(ProbeProcess::WaitUntil([&] { return probe.Raw(); }));
  probe.Type("q");
  EXPECT_EQ(probe.WaitForExit(), 0);
}

// The child may take the terminal before the program gives it: the program, already in the
// background then, still hands it over and takes it back, and reads the next key.
TEST(TerminalSession, AChildThatTakesTheTerminalFirstGivesItBackAtItsEnd) {
  ProbeProcess probe;
  StartWaiting(probe);
  probe.Type("f");
  ASSERT_TRUE(probe.WaitForErrors("BACK\n")) << probe.Errors();
  probe.Type("q");
  EXPECT_EQ(probe.WaitForExit(), 0);
  EXPECT_TRUE(probe.WaitForErrors("71 ")) << probe.Errors();
}

TEST(TerminalSession, StopAndContinueHandTheTerminalBackAndRepaint) {
  ProbeProcess probe;
  StartWaiting(probe);
  probe.Signal(SIGTSTP);
  ASSERT_TRUE(probe.WaitForStop());
  EXPECT_TRUE(probe.Cooked());
  EXPECT_TRUE(ProbeProcess::WaitUntil([&] { return EndsWith(probe.Output(), kRestore); })) << probe.Output();

  const size_t stopped = probe.Output().size();
  probe.Signal(SIGCONT);
  EXPECT_TRUE(probe.WaitForOutput("ready", stopped)) << "the whole screen again";
  EXPECT_TRUE(ProbeProcess::WaitUntil([&] { return probe.Raw(); }));
  probe.Type("q");
  EXPECT_EQ(probe.WaitForExit(), 0);
}

// The probe's screen as far as a terminal of that size shows it: "ready" in yellow on blue.
void ExpectProbeScreen(const VirtualTerminal& vt, int columns, int rows) {
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      SCOPED_TRACE(testing::Message() << "column " << column + 1 << " row " << row + 1);
      const char32_t glyph = row == 0 && column < 5 ? static_cast<char32_t>("ready"[column]) : U' ';
      ASSERT_EQ(vt.At(column, row).glyph, glyph);
      ASSERT_EQ(vt.At(column, row).background, 44);
    }
  }
  EXPECT_TRUE(vt.errors.empty()) << vt.errors.front();
}

TEST(TerminalSession, AResizeRepaintsWhatFitsTheTerminal) {
  ProbeProcess probe;
  StartWaiting(probe);
  size_t mark = probe.Output().size();
  probe.Resize(40, 10);
  ASSERT_TRUE(probe.WaitForOutput("ready", mark));
  ASSERT_TRUE(probe.WaitForOutput("\x1b[?25l", mark));
  VirtualTerminal small(40, 10);
  small.Replay(probe.Output().substr(mark));
  ExpectProbeScreen(small, 40, 10);

  mark = probe.Output().size();
  probe.Resize(80, 25);
  ASSERT_TRUE(probe.WaitForOutput("\x1b[?25l", mark));
  VirtualTerminal full;
  full.Replay(probe.Output().substr(mark));
  ExpectProbeScreen(full, 80, 25);
  EXPECT_EQ(full.At(0, 0).foreground, 93);
  probe.Type("q");
  EXPECT_EQ(probe.WaitForExit(), 0);
}

TEST(TerminalSession, KeysFromAPipeAndItsEndCountsAsAHangUp) {
  ProbeProcess probe;
  ASSERT_TRUE(probe.StartOnPipes("keys", "a\xC3\xB6\x1b[B\x1b", true));
  EXPECT_EQ(probe.WaitForExit(), 129);
  EXPECT_EQ(probe.Errors(), "READY\n61 94 00 50 1B ");
  const std::string output = probe.Output();
  EXPECT_NE(output.find("ready"), std::string::npos);
  EXPECT_TRUE(EndsWith(output, kRestore + "\r\n"));
}

// Where the screen cannot be shown the probe says why and ends before it draws; a usage line,
// written before anything is drawn, still goes out to a pipe.
TEST(TerminalSession, WithoutATerminalThatCanShowTheScreenNothingIsDrawn) {
  // A printing terminal's entry, in a terminfo directory of the test's own.
  kit_test::ScratchDirectory terminfo;
  const std::string source = terminfo / "printer.src";
  FILE* entry = fopen(source.c_str(), "w");
  ASSERT_NE(entry, nullptr);
  fputs("sammel-printer|a printing terminal,\n\tam, hc, cols#80,\n", entry);
  fclose(entry);
  ASSERT_EQ(system(("tic -o " + terminfo.path() + " " + source + " 2>/dev/null").c_str()), 0);
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, const char*>> environment;
    bool output_on_terminal;
    const char* message;
  } cases[] = {
      {"pipe", {}, false, "terminal_probe: standard output is not a terminal"},
      {"dumb", {{"TERM", "dumb"}}, true, "terminal_probe: the terminal TERM=dumb cannot place the cursor"},
      {"no TERM", {{"TERM", nullptr}}, true, "terminal_probe: TERM is not set"},
      {"unknown TERM", {{"TERM", "kein-terminal"}}, true, "terminal_probe: the terminal type TERM=kein-terminal is unknown"},
      {"printing", {{"TERM", "sammel-printer"}, {"TERMINFO", terminfo.path().c_str()}}, true,
       "terminal_probe: the terminal TERM=sammel-printer is a printing terminal"},
      // It places the cursor, but not with the sequences the screen is sent in.
      {"VT52", {{"TERM", "vt52"}}, true, "terminal_probe: the terminal TERM=vt52 does not take the ANSI sequences"},
      {"LC_ALL", {{"LC_ALL", "de_DE.ISO-8859-1"}}, true,
       "terminal_probe: LC_ALL=de_DE.ISO-8859-1 names the character set ISO-8859-1, but the screen is sent in UTF-8; "
       "set LC_ALL to a UTF-8 locale"},
      {"LC_CTYPE", {{"LC_CTYPE", "de_DE.iso88591"}}, true, "set LC_CTYPE to a UTF-8 locale"},
      // LC_ALL decides before LANG.
      {"LANG", {{"LANG", "de_DE.ISO-8859-15"}, {"LC_ALL", ""}}, true, "set LANG to a UTF-8 locale"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProbeProcess probe;
    probe.environment = c.environment;
    ASSERT_TRUE(probe.StartOnPipes("keys", "q", c.output_on_terminal));
    EXPECT_EQ(probe.WaitForExit(), 1);
    EXPECT_NE(probe.Errors().find(c.message), std::string::npos) << probe.Errors();
    EXPECT_EQ(probe.Output(), "") << "nothing drawn, and no sequence for a pipe or a file";
  }
  for (const char* locale : {"C", "POSIX", "de_DE.UTF-8", "en_US.utf8", "C.UTF8"}) {
    SCOPED_TRACE(locale);
    ProbeProcess probe;
    probe.environment = {{"LC_ALL", locale}};
    ASSERT_TRUE(probe.StartOnPipes("keys", "q", true));
    EXPECT_EQ(probe.WaitForExit(), 0) << probe.Errors();
    EXPECT_NE(probe.Output().find("ready"), std::string::npos);
  }
  ProbeProcess usage;
  ASSERT_TRUE(usage.StartOnPipes("usage", ""));
  EXPECT_EQ(usage.WaitForExit(), 1);
  EXPECT_EQ(usage.Output(), "Aufruf: probe Datei\r\n");
  // A notice left without its line end gets one, so that the message starts a line of its own.
  ProbeProcess notice;
  notice.environment = {{"TERM", "dumb"}};
  ASSERT_TRUE(notice.StartOnPipes("notice", "", true));
  EXPECT_EQ(notice.WaitForExit(), 1);
  EXPECT_EQ(notice.Output(), "Einen Moment...\r\n");
}

// Output into a pipe, as into a pager that shares the keys' terminal: the program leaves the
// terminal's mode alone. Made raw for a moment, the pager could save the raw mode as the
// terminal's own and leave the shell with it.
TEST(TerminalSession, WithoutAScreenTheTerminalsModeIsLeftAlone) {
  ProbeProcess probe;
  ASSERT_TRUE(probe.StartWithOutputToAPipe("notice"));
  ASSERT_TRUE(probe.WaitForErrors("NOTICE\n"));
  EXPECT_TRUE(probe.Cooked());
  EXPECT_EQ(probe.WaitForExit(), 1);
  EXPECT_NE(probe.Errors().find("standard output is not a terminal"), std::string::npos) << probe.Errors();
}

// The probe works for 200 ms without a wait after drawing its box, then pauses half a second
// before it waits for a key: the box must be out before that wait, the screen before it never.
TEST(TerminalSession, LongWorkShowsTheScreenButAScreenReplacedAtOnceNeverGoesOut) {
  ProbeProcess probe;
  ASSERT_TRUE(probe.StartOnPty("work"));
  ASSERT_TRUE(probe.WaitForErrors("WORKED\n"));
  EXPECT_TRUE(probe.WaitForOutput("kopiere", 0, 300)) << probe.Output();
  probe.Type("q");
  EXPECT_EQ(probe.WaitForExit(), 0);
  EXPECT_EQ(probe.Output().find("grau"), std::string::npos);
}

TEST(TerminalSession, OutputBeforeThePlacementIsAnOrdinaryLine) {
  ProbeProcess probe;
  ASSERT_TRUE(probe.StartOnPty("usage"));
  EXPECT_EQ(probe.WaitForExit(), 1);
  EXPECT_EQ(probe.Output(), "Aufruf: probe Datei\r\n");
  EXPECT_TRUE(probe.Cooked());
}

TEST(TerminalSession, BellsRingOncePerToneUnlessTheSpeakerIsOff) {
  for (const bool silenced : {false, true}) {
    ProbeProcess probe;
    if (silenced) probe.environment = {{"DOSSPEAKER", "OFF"}};
    ASSERT_TRUE(probe.StartOnPty("sound"));
    EXPECT_EQ(probe.WaitForExit(), 0);
    const std::string output = probe.Output();
    EXPECT_EQ(std::count(output.begin(), output.end(), '\a'), silenced ? 0 : 3) << "silenced " << silenced;
  }
}

}  // namespace
