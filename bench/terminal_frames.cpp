// What the terminal writer sends for the steps of a list screen: the whole first frame, the
// bar moving one row, and the window scrolling one row. Each step is drawn with the toolkit
// and flushed through the writer into a byte counter; the time is that of the whole step.
#include <benchmark/benchmark.h>

#include "bench/counting_terminal.h"
#include "platform/host/screen_model.h"
#include "platform/posix/terminal_writer.h"
#include "toolkit/toolkit.h"

namespace {

constexpr uint8_t kEntries = 20;

// Each entry text in a literal of one size, so that all of them live in one array for the
// whole run (a view of a temporary literal would point at freed stack).
template <uint16_t N>
constexpr Cp437Literal<64> Entry(const Cp437Literal<N>& text) {
  Cp437Literal<64> out;
  out.length = text.length;
  for (uint8_t i = 0; i < text.length; ++i) out.chars[i] = text.chars[i];
  return out;
}

constexpr Cp437Literal<64> kTexts[kEntries] = {
    Entry(Cp437("Gruß: ein freundliches Begrüßungsprogramm")),
    Entry(Cp437("Notizblock: kurze Notizen festhalten")),
    Entry(Cp437("Uhr: Datum und Uhrzeit")),
    Entry(Cp437("Kalender für das ganze Jahr mit Feiertagen")),
    Entry(Cp437("Adressbuch mit Suche und Etikettendruck")),
    Entry(Cp437("Schach gegen den Rechner")),
    Entry(Cp437("Rechner: die vier Grundrechenarten und Prozente")),
    Entry(Cp437("Vokabeltrainer Englisch-Deutsch")),
    Entry(Cp437("Haushaltsbuch: Einnahmen und Ausgaben")),
    Entry(Cp437("Diskettenkatalog")),
    Entry(Cp437("Textverarbeitung für Briefe")),
    Entry(Cp437("Tetris-ähnliches Geschicklichkeitsspiel")),
    Entry(Cp437("Zeichensatz-Editor für EGA und VGA")),
    Entry(Cp437("Tabellenkalkulation, einfach")),
    Entry(Cp437("Bildschirmschoner mit Sternenfeld")),
    Entry(Cp437("Morsetrainer")),
    Entry(Cp437("Kochbuch mit 200 Rezepten")),
    Entry(Cp437("Stundenplan für Schüler und Lehrer")),
    Entry(Cp437("Dateimanager mit zwei Fenstern")),
    Entry(Cp437("Labyrinth: finde den Ausgang")),
};

TextView EntryText(uint8_t index) {
  return index >= 1 && index <= kEntries ? kTexts[index - 1] : TextView{nullptr, 0};
}

// The look of the program list: outer double frame, list box, key box, banner, bar on top.
void DrawListScreen() {
  DrawListScreenFrame(Cp437(" ^BINSTALLATIONS - TEIL "), 6);
  WriteMarkupAt(10, 19, Cp437("^AENTER^7 - Programm installieren."));
  WriteMarkupAt(10, 20, Cp437("^A    P^7 - Alle Programme installieren"));
  WriteMarkupAt(10, 21, Cp437("^A    Q^7 - Installations-Programm beenden"));
  HideCursor();
  DrawListPage();
}

void SetUpList(uint8_t top, uint8_t row) {
  host::ScreenReset();
  SaveCursorShape();
  BindSelectionList(EntryText, kEntries);
  TopIndex = top;
  CursorRow = row;
}

void BM_FullFirstFrame(benchmark::State& state) {
  CountingTerminal terminal;
  SetUpList(1, 1);
  size_t last = 0;
  for (auto _ : state) {
    terminal.writer.Repaint(host::Screen());  // a terminal that shows nothing of ours yet
    DrawListScreen();
    last = terminal.bytes;
    terminal.writer.Flush(host::Screen());
    last = terminal.bytes - last;
  }
  state.counters["bytes_per_frame"] = static_cast<double>(last);
}

void BM_BarMoveOneRow(benchmark::State& state) {
  CountingTerminal terminal;
  SetUpList(1, 5);
  DrawListScreen();
  terminal.writer.Flush(host::Screen());
  terminal.bytes = 0;
  bool down = true;
  for (auto _ : state) {
    if (down) {
      MoveDown();
    } else {
      MoveUp();
    }
    down = !down;
    terminal.writer.Flush(host::Screen());
  }
  state.counters["bytes_per_frame"] = benchmark::Counter(static_cast<double>(terminal.bytes), benchmark::Counter::kAvgIterations);
}

void BM_ScrollOneRow(benchmark::State& state) {
  CountingTerminal terminal;
  SetUpList(1, 12);
  DrawListScreen();
  terminal.writer.Flush(host::Screen());
  terminal.bytes = 0;
  for (auto _ : state) {
    if (TopIndex + 11 >= kEntries) {
      // At the end of the list: back to the top, outside the measurement.
      state.PauseTiming();
      const size_t counted = terminal.bytes;
      TopIndex = 1;
      DrawListScreen();
      terminal.writer.Flush(host::Screen());
      terminal.bytes = counted;
      state.ResumeTiming();
    }
    MoveDown();  // the bar is on the window's last row: the window scrolls
    terminal.writer.Flush(host::Screen());
  }
  state.counters["bytes_per_frame"] = benchmark::Counter(static_cast<double>(terminal.bytes), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_FullFirstFrame);
BENCHMARK(BM_BarMoveOneRow);
BENCHMARK(BM_ScrollOneRow);

}  // namespace

BENCHMARK_MAIN();
