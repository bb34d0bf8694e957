// Shows the DOS screen model on a terminal. Each frame is built in one buffer and handed to
// the sink in one piece; it carries only the cells that differ from what the terminal shows,
// with as few cursor moves and colour changes as will do.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <string>

#include "platform/host/screen_model.h"

namespace posix {

class TerminalWriter {
 public:
  // Where the frames go: a terminal's file descriptor, or a counter in the benchmark.
  using Sink = std::function<void(const char* data, size_t size)>;
  static Sink FileSink(int fd);

  // What the terminal can do beyond cursor addressing and colours, as its terminfo entry says.
  struct Abilities {
    // bce with ech, el and ed: erased cells take the current background, so blank runs and a
    // cleared screen may go out as erase sequences.
    bool erase_in_background = false;
    // csr with ind and ri: rows moved up or down by one may go out as a scroll of a region.
    bool scroll_region = false;
    // am without xenl: a glyph in the last column moves the cursor on at once, so the one in
    // the bottom right corner would scroll the whole screen.
    bool wraps_at_last_column = false;
    // ich or ich1: a character may be inserted, which puts the corner's glyph in place without
    // writing it there.
    bool inserts_characters = false;
  };

  explicit TerminalWriter(Sink sink);

  void SetAbilities(const Abilities& abilities) { abilities_ = abilities; }
  void SetTrueColour(bool on) { true_colour_ = on; }
  // The terminal's size; cells beyond it are not sent until it grows again.
  void SetViewport(int columns, int rows);

  // Output before the program first places the cursor or clears the screen goes out as it
  // comes, as ordinary lines at the shell's cursor.
  void StreamCharacter(uint8_t ch, uint8_t attribute);
  void Bell() { frame_ += '\a'; }

  // The terminal's contents are unknown (resized, or continued after a stop): the next frame
  // sends every cell.
  void Repaint(host::ScreenModel& model);
  // A child has drawn on the terminal: each cell keeps what the child left until the program
  // writes to it again.
  void AdoptChildScreen(host::ScreenModel& model);

  // Builds the frame of everything that changed and sends it.
  void Flush(host::ScreenModel& model);
  // The last frame, then colours reset and the cursor visible, as the shell expects them.
  // Afterwards nothing is assumed about the terminal's colours or cursor.
  void Release(host::ScreenModel& model);
  // The program's end: as Release, and where the program drew the screen, a new line after the
  // cursor, as DOS's command interpreter starts one before its prompt, so that the prompt does
  // not land on what the program left there.
  void ReleaseAtExit(host::ScreenModel& model);

  // Sends the lines streamed so far and the colours reset, and nothing else: the program ends
  // before it has drawn anything.
  void ReleaseStream();

  // Text that resets the colours and shows the cursor; safe to write from a signal handler.
  static constexpr const char kRestore[] = "\x1b[0m\x1b[?25h";

 private:
  struct Cell {
    uint8_t ch;
    uint8_t attribute;
    bool known;
  };
  // Whether the terminal is known to show a cell as the screen holds it: character, colours.
  static bool Shows(const Cell& shown, const uint8_t* wanted) {
    return shown.known && shown.ch == wanted[0] && shown.attribute == wanted[1];
  }

  // What a frame being built has changed: to try another way of building it from the same start.
  struct State {
    Cell shadow[2000];
    uint8_t touched[2000];
    bool caret_known;
    int caret_column;
    int caret_row;
    bool attribute_known;
    uint8_t attribute;
  };

  // Which of the changed cells a pass over them sends: those in the colours given (-1: all), on
  // the rows whose bits are set.
  struct CellFilter {
    int attribute = -1;
    uint32_t rows = ~0u;
  };
  // A scroll of the rows from top to bottom by one, as planned before it is sent.
  struct PlannedScroll {
    int top0;
    int bottom0;
    bool up;
  };
  static constexpr int kMostScrolls = 4;

  void BuildFrame(host::ScreenModel& model, bool releasing);
  // The changed cells, from the cell given on and around past the last to the first (those in
  // the colours in effect first, where asked), and then the caret, where it is to be placed.
  void BuildBody(host::ScreenModel& model, bool place_caret, int first_cell = 0, bool colours_in_effect_first = false);
  enum class Way { kScrolled, kScrolledIntoBlanks, kAsShown, kCleared };
  static constexpr int kWayCount = 4;
  void BuildShortestBody(host::ScreenModel& model, bool place_caret);
  // Scrolls or clears the terminal as the way needs; false where the way does not apply.
  bool Prepare(host::ScreenModel& model, Way way);
  // Where the cells to send start that are in the colours in effect, when one in other colours
  // comes before them; else 0. Starting there saves a change of colours and back.
  int FirstChangeInCurrentColours(const State& state, const host::ScreenModel& model) const;
  // The first cell to send on the caret's row in the colours in effect; -1 where there is none.
  int FirstChangeOnCaretRow(const State& state, const host::ScreenModel& model) const;
  void Save(const host::ScreenModel& model, State& state) const;
  void Restore(const State& state, host::ScreenModel& model);
  void ReleaseWith(host::ScreenModel& model, const char* tail);
  // What undoes the streamed text's colours and a cursor hidden before anything was drawn:
  // where nothing else was sent, a pipe or a file gets no sequence at all.
  void AppendStreamRestore();
  // The bottom right cell on a terminal that would scroll if it were written there: its glyph
  // goes in one cell to the left and is pushed into place by an inserted character.
  void BuildCornerCell(host::ScreenModel& model);
  void BuildCells(host::ScreenModel& model, int first_cell);
  void BuildCells(host::ScreenModel& model, int first_cell, const CellFilter& filter);
  // Scrolls regions of the terminal where that saves sending their rows again, and keeps them
  // as the plan for the way into blanks; true if any.
  bool BuildScrolls(host::ScreenModel& model);
  // The planned scrolls again, after the cells outside their regions that are in the colours in
  // effect, each in the colours of the blanks of the row it brings in: on a terminal that
  // erases in the current colours that row then comes in blank as the screen has it.
  bool BuildScrollsIntoBlanks(host::ScreenModel& model);
  bool ShownRowIs(const host::ScreenModel& model, int model_row0, int shown_row0) const;
  int RowCost(const host::ScreenModel& model, int row0) const;
  // With blank colours given, the incoming row is erased in them; else it is unknown.
  void Scroll(host::ScreenModel& model, int top0, int bottom0, bool up, int blank_colours = -1);
  bool MayClear(const host::ScreenModel& model) const;
  struct Bounds {
    size_t as_shown;
    size_t cleared;
  };
  Bounds BytesToSendAtLeast(const host::ScreenModel& model) const;
  // Clears the whole terminal: in the screen's most common blank colour, where the terminal
  // erases in the current colours and shows exactly the screen; else in its default colours.
  void ClearTo(host::ScreenModel& model);
  static int TouchedCells(const host::ScreenModel& model);
  int CommonBlank(const host::ScreenModel& model, int first_cell = 0, int cells = 2000) const;
  void EraseTo(int column0, int row0, int count, uint8_t attribute, bool to_line_end);
  bool ExactlyTheScreen() const { return viewport_columns_ == 80 && viewport_rows_ == 25; }
  int VisibleColumns() const { return viewport_columns_ < 80 ? viewport_columns_ : 80; }
  int VisibleRows() const { return viewport_rows_ < 25 ? viewport_rows_ : 25; }
  bool CaretIsAt(int column0, int row0) const { return caret_known_ && caret_row_ == row0 && caret_column_ == column0; }
  // The shortest way from the caret to a cell elsewhere; it may pass over cells the terminal shows in
  // the colours given (-1: none).
  std::string Move(int column0, int row0, int colours) const;
  std::string MoveAlongRow(int from0, int to0, int row0, int colours) const;
  void PlaceCaret(int column0, int row0);
  void MoveTo(int column0, int row0);
  void MoveAndSetAttribute(int column0, int row0, uint8_t attribute);
  void SetAttribute(uint8_t attribute);
  void AppendColour(bool foreground, uint8_t colour);
  void AppendGlyph(uint8_t ch);
  void Send();
  void ForgetState();

  Sink sink_;
  Abilities abilities_;
  std::string frame_;
  Cell shadow_[2000] = {};
  bool true_colour_ = false;
  int viewport_columns_ = 80;
  int viewport_rows_ = 25;
  // What the terminal is known to have: the caret, the colours, the cursor's visibility.
  bool caret_known_ = false;
  int caret_column_ = 0;
  int caret_row_ = 0;
  bool attribute_known_ = false;
  uint8_t attribute_ = 0;
  bool visibility_known_ = true;
  bool cursor_visible_ = true;
  // The colours of streamed text: false while it uses the terminal's own.
  bool stream_coloured_ = false;
  // Whatever the terminal shows beside and below the DOS screen is wiped once before the
  // program's first frame and after a repaint, so no shell text or reflowed rows stay there.
  bool wipe_pending_ = true;
  State before_ = {};
  State shortest_after_ = {};
  // Each way's start, after its scrolls or clear, to build it again in another order.
  State prepared_[kWayCount] = {};
  // The scrolls of the way with plain scrolls, for the way that scrolls into blanks.
  PlannedScroll planned_scrolls_[kMostScrolls] = {};
  int planned_count_ = 0;
};

}  // namespace posix
