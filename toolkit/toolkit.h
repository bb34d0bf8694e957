// The text-screen toolkit that both programs share: colour-markup output, boxes and shadows,
// cursor and screen state, the scrolling selection list, and the few helpers around them.
// Screen positions are 1-based (column, row) on the 80 x 25 screen.
#pragma once
#include <stdint.h>

#include "platform/text.h"

// ---- Colour-markup text output ---------------------------------------------------------------
// "^x" sets the foreground, "~x" the background, x from "0123456789ABCDEF" (else 255).
void WriteMarkup(TextView text);
void WriteCentered(uint8_t row, TextView text, uint8_t width);
Text255 RepeatChar(int16_t count, uint8_t ch);

// The two colour operations behind the codes (values 0 to 255, see the markup rules).
void SetForeground(uint8_t value);
void SetBackground(uint8_t value);
// Writes characters as they are, without colour codes.
void WritePlain(TextView text);
// Carriage return and line feed at the cursor.
void WriteLineEnd();
void GotoXY(int16_t column, int16_t row);
void ClearScreen();

// ---- Texts from the user's files ------------------------------------------------------------
// The console acts on the characters 7, 8, 10 and 13 (bell, backspace, line feed, carriage
// return); inside a caption, title or description they would ring, or move the cursor out of
// the line and over the frames, so they are shown as spaces.
constexpr bool IsConsoleControl(uint8_t ch) { return ch == 7 || ch == 8 || ch == 10 || ch == 13; }

// Copies at most capacity characters of text, control characters as spaces.
template <uint8_t N>
void AssignShown(Text<N>& out, TextView text) {
  out.Clear();
  for (uint8_t i = 0; i < text.length && out.length < N; ++i)
    out.Append(IsConsoleControl(text.chars[i]) ? static_cast<uint8_t>(' ') : text.chars[i]);
}

// Writes text as plain characters at the cursor, control characters as spaces.
void WriteShown(TextView text);

// ---- Boxes, frames and shadows ---------------------------------------------------------------
enum FrameStyle : uint8_t {
  kFrameDouble = 0,
  kFrameDoubleHorizontal = 1,
  kFrameSingle = 2,
  kFrameLightShade = 3,
  kFrameMediumShade = 4,
  kFrameDarkShade = 5,
  kFrameBlock = 6,
};
void DrawBox(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t shadow, uint8_t style);
uint8_t OpenDialog(uint8_t w, uint8_t h, uint8_t shadow, uint8_t style);
void SetCellAttribute(int16_t column, int16_t row, uint8_t attribute);

// ---- Cursor and screen state -----------------------------------------------------------------
void SaveCursorShape();
void HideCursor();
void RestoreCursor();
void SaveScreen();
void RestoreScreen();

// ---- Scrolling selection list ----------------------------------------------------------------
// The text of entry index (1-based) of the program's own array, as the user's file has it: the
// list shows it cut at the frame, control characters as spaces.
using ListEntryText = TextView (*)(uint8_t index);
// Each program binds its array and its limit once, before the list is first drawn.
void BindSelectionList(ListEntryText entry_text, uint8_t limit);
extern uint8_t TopIndex;
extern uint8_t CursorRow;
void DrawListPage();
void Highlight();
void Unhighlight();
void MoveDown();
void MoveUp();
inline uint8_t HighlightedIndex() { return static_cast<uint8_t>(TopIndex + CursorRow - 1); }

// ---- The two list screens -------------------------------------------------------------------
void WriteMarkupAt(int16_t column, int16_t row, TextView text);
// Clears the screen in light grey on blue and draws what both list screens share: the outer
// frame, the list box (rows 2 to 17), the key box from row 18, the screen's title on the top
// line, the status banner on row 25 and the two boxes' own titles.
void DrawListScreenFrame(TextView screen_title, int16_t key_box_height);
// The collection's title (up to 50 characters, control characters as spaces) in light cyan on
// the list box's bottom line, ending in column 77.
void WriteCollectionTitle(TextView title);

// ---- Keys, sound, children, failures ---------------------------------------------------------
uint8_t ReadKey();
// Waits for one key press and takes it whole: an extended key's second code is read too.
void WaitForKeyPress();
void Beep(uint16_t hertz, uint16_t milliseconds);
// Hands the machine to a child, runs program with the tail (cut to DOS's 126 characters),
// waits, and takes the machine back. True when the child started and ended normally with exit
// code 0, as far as the platform can tell (an interpreter may answer 0 for any command).
bool RunChildProgram(TextView program, TextView tail);
// Why the child of the last RunChildProgram did not start: the DOS error code (8 when there
// was not enough memory for it), 0 when it started.
uint16_t ChildStartError();
// Runs a command through the interpreter that COMSPEC names, with the tail " /C " and the command.
void RunThroughInterpreter(TextView command);
// The plain look a child gets: the screen cleared to light grey on black, and a white-on-blue
// first row holding the label and the text as they are, control characters as spaces. The
// cursor stays behind the text.
void DrawChildHeader(TextView label, TextView text);
// The run-time error report: a line naming the code on the screen, then the program ends with
// the code as its exit code.
[[noreturn]] void RunTimeError(uint16_t code);

// ---- Drives and directories ------------------------------------------------------------------
// The current drive and directory as DOS reports it: "C:\" for a root, "D:\SPIELE\TETRIS" below.
void CurrentDriveAndDirectory(Text255& out);
// One directory step. An empty text does nothing. "X:" selects drive X (lower case too) and
// fails with 15 unless X is then current; a longer text with "X:" in front then changes the
// directory to the whole text. Any other text changes the directory relative to the current.
// Returns the DOS code of the failure, 0 on success.
uint16_t DirectoryStep(TextView path);
// One directory step that ends the program with a run-time error report when it fails.
void DirectoryStepOrFail(TextView path);
// Two such steps: the first two characters of path (the drive), then the whole path.
void ChangeDriveAndDirectory(TextView path);
// The path without its trailing backslashes, except the one that makes a root: "D:\SPIELE\"
// becomes "D:\SPIELE", "D:\" stays (as "D:" it would leave drive D in whatever directory
// it was), "\\" becomes "\".
Text255 WithoutTrailingBackslashes(TextView path);
