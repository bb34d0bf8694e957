// What the terminal gets from the start menu: bytes and time for the menu's first frame, for
// one move of the bar, and for a Page Down in the overview viewer over a text of 770 lines.
// Each step is drawn by the start menu's own procedures and flushed through the terminal
// writer into a byte counter, as the POSIX platform flushes before each key wait; the time is
// that of the drawing and the flush.
#include <stdint.h>

#include <string>

#include <benchmark/benchmark.h>

#include "bench/counting_terminal.h"
#include "bench/overview_sample.h"
#include "platform/host/screen_model.h"
#include "platform/platform.h"
#include "platform/posix/terminal_writer.h"
#include "start/line_reader.h"
#include "start/menu_screen.h"
#include "start/overview_text.h"
#include "start/overview_viewer.h"
#include "start/start_state.h"
#include "toolkit/toolkit.h"

namespace {

constexpr uint8_t kKeyUp = 0x48;
constexpr uint8_t kKeyDown = 0x50;
constexpr uint8_t kKeyPageDown = 0x51;
constexpr uint8_t kKeyHome = 0x47;

void AssignAscii(Text255& out, const std::string& text) {
  out.Assign(TextView{reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint8_t>(text.size())});
}

// Twenty entries, as a full start menu has them.
void LoadMenu() {
  MenuTitle.Assign(Cp437("Die große Spielesammlung"));
  for (uint8_t n = 1; n <= kMenuEntrySlots; ++n) {
    MenuEntries[n].Caption.Clear();
    if (n <= 20) AssignAscii(MenuEntries[n].Caption, "Programm Nummer " + std::to_string(n) + " mit Beschreibung");
  }
  host::ScreenReset();
  SaveCursorShape();
  BindMenuList();
  TopIndex = 1;
  CursorRow = 1;
}

void BM_MenuFirstFrame(benchmark::State& state) {
  LoadMenu();
  size_t bytes = 0;
  for (auto _ : state) {
    CountingTerminal terminal;
    DrawMenuScreen();
    bytes = terminal.Flush();
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes);
}

// Down over twenty entries (the window scrolls after row 12) and back up, frame by frame.
void BM_BarMove(benchmark::State& state) {
  LoadMenu();
  CountingTerminal terminal;
  DrawMenuScreen();
  terminal.Flush();
  size_t total = 0, largest = 0, moves = 0;
  bool down = true;
  for (auto _ : state) {
    if (down) MoveDown(); else MoveUp();
    const size_t bytes = terminal.Flush();
    total += bytes;
    largest = bytes > largest ? bytes : largest;
    ++moves;
    const uint8_t index = HighlightedIndex();
    if (index == 20) down = false;
    if (index == 1) down = true;
  }
  state.counters["bytes_per_move"] = static_cast<double>(total) / static_cast<double>(moves);
  state.counters["largest_move"] = static_cast<double>(largest);
}

void BM_ViewerPageDown(benchmark::State& state) {
  std::string text;
  for (int k = 1; k <= kSampleOverviewLines; ++k) text += SampleOverviewLine(k) + "\r\n";
  AssignAscii(DataFileName, "SPIELE.DAT");
  host::ScreenReset();
  SaveCursorShape();
  HideCursor();
  if (platform::DosAllocate(kOverviewParagraphs, OverviewBuffer) != 0) {
    state.SkipWithError("no memory for the overview");
    return;
  }
  ClearOverviewSlots(OverviewBuffer);
  LineReader reader;
  StartLineReader(reader, reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
  LineCount = ReadOverviewLines(reader, OverviewBuffer);
  TopLine = 1;

  CountingTerminal terminal;
  DrawViewerScreen();
  ShowLinePosition();
  terminal.Flush();
  size_t total = 0, largest = 0, pages = 0;
  for (auto _ : state) {
    if (TopLine + 21 >= LineCount) {
      state.PauseTiming();
      ActOnViewerKey(kKeyHome);
      ShowLinePosition();
      terminal.Flush();
      state.ResumeTiming();
    }
    ActOnViewerKey(kKeyPageDown);
    ShowLinePosition();
    const size_t bytes = terminal.Flush();
    total += bytes;
    largest = bytes > largest ? bytes : largest;
    ++pages;
  }
  state.counters["bytes_per_page"] = static_cast<double>(total) / static_cast<double>(pages);
  state.counters["largest_page"] = static_cast<double>(largest);
  platform::DosFree(OverviewBuffer);
  OverviewBuffer = platform::kNoMemoryBlock;
}

BENCHMARK(BM_MenuFirstFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BarMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewerPageDown)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
