#include "start/overview_viewer.h"

#include "platform/platform.h"
#include "start/line_reader.h"
#include "start/overview_text.h"
#include "start/start_state.h"
#include "toolkit/toolkit.h"

namespace {

constexpr uint8_t kEscape = 27;
constexpr uint8_t kKeyUp = 0x48;
constexpr uint8_t kKeyDown = 0x50;
constexpr uint8_t kKeyPageUp = 0x49;
constexpr uint8_t kKeyPageDown = 0x51;
constexpr uint8_t kKeyHome = 0x47;
constexpr uint8_t kKeyEnd = 0x4F;
constexpr uint8_t kKeyF1 = 0x3B;
constexpr uint8_t kKeyF2 = 0x3C;
constexpr uint8_t kKeyF10 = 0x44;

constexpr uint8_t kFirstTextRow = 2;
constexpr uint8_t kLastTextRow = 24;
constexpr uint8_t kPageLines = kLastTextRow - kFirstTextRow + 1;

// One code per key press: the character, or an extended key's second code.
uint8_t ReadKeyCode() {
  uint8_t code = ReadKey();
  if (code == 0) code = ReadKey();
  return code;
}

// Other keys are taken whole, so an extended key's second code never counts as Escape.
void WaitForEscape() {
  for (;;) {
    uint8_t code = ReadKey();
    if (code == kEscape) return;
    if (code == 0) ReadKey();
  }
}

void WriteLineAt(uint8_t row, uint16_t line) {
  GotoXY(1, row);
  WriteShown(OverviewLine(OverviewBuffer, line));
}

void BlankTextRows() {
  Text255 blank = RepeatChar(80, ' ');
  for (uint8_t row = kFirstTextRow; row <= kLastTextRow; ++row) {
    GotoXY(1, row);
    WritePlain(blank);
  }
}

void WriteTextRows() {
  for (uint8_t row = kFirstTextRow; row <= kLastTextRow; ++row)
    WriteLineAt(row, static_cast<uint16_t>(TopLine + row - kFirstTextRow));
}

// Right-aligned in three columns.
Text<3> LineNumberField(uint16_t number) {
  Text<3> field;
  uint8_t digits[5];
  uint8_t count = 0;
  do {
    digits[count++] = static_cast<uint8_t>('0' + number % 10);
    number = static_cast<uint16_t>(number / 10);
  } while (number != 0 && count < 5);
  for (uint8_t pad = count; pad < 3; ++pad) field.Append(' ');
  while (count > 0) field.Append(digits[--count]);
  return field;
}

void ReleaseOverviewBuffer() {
  ClearOverviewSlots(OverviewBuffer);
  platform::DosFree(OverviewBuffer);
  OverviewBuffer = platform::kNoMemoryBlock;
}

bool PrintLineEnd() {
  static constexpr uint8_t kLineEnd[2] = {13, 10};
  uint16_t done = 0;
  return platform::DosWrite(PrinterChannel, kLineEnd, 2, done) == 0 && done == 2;
}

bool PrintText(TextView text) {
  if (text.length == 0) return true;
  uint16_t done = 0;
  return platform::DosWrite(PrinterChannel, text.chars, text.length, done) == 0 && done == text.length;
}

}  // namespace

platform::MemoryBlock OverviewBuffer = platform::kNoMemoryBlock;
uint16_t LineCount = 0;
uint16_t TopLine = 1;

Text255 OverviewName(TextView data_file_name, TextView ending) {
  Text255 name;
  name.Assign(TextView{data_file_name.chars,
                       data_file_name.length >= 3 ? static_cast<uint8_t>(data_file_name.length - 3)
                                                  : static_cast<uint8_t>(0)});
  name.Append(ending);
  return name;
}

void RedrawPage() {
  BlankTextRows();
  WriteTextRows();
}

void ShowViewerHelp() {
  SetForeground(0);
  SetBackground(7);
  DrawBox(10, 6, 60, 14, 1, kFrameDouble);
  WriteCentered(6, Cp437(" HILFE "), 80);
  struct HelpLine {
    uint8_t row;
    TextView text;
  };
  static constexpr auto kLine8 = Cp437("Hier sehen Sie die Tastenbelegung für");
  static constexpr auto kLine9 = Cp437("den Datei-Lister:");
  static constexpr auto kLine11 = Cp437("     <\x18\x19> ................. eine Zeile zurück oder vor");
  static constexpr auto kLine12 = Cp437("     <HOME> ............... zum Textanfang");
  static constexpr auto kLine13 = Cp437("     <END> ................ zum Textende");
  static constexpr auto kLine14 = Cp437("     <PgUp> ............... eine Seite zurück");
  static constexpr auto kLine15 = Cp437("     <PgDn> ............... eine Seite vor");
  static constexpr auto kLine17 = Cp437("bitte eine Taste drücken...");
  const HelpLine lines[] = {{8, kLine8},   {9, kLine9},   {11, kLine11}, {12, kLine12},
                            {13, kLine13}, {14, kLine14}, {15, kLine15}, {17, kLine17}};
  for (const HelpLine& line : lines) {
    GotoXY(12, line.row);
    WritePlain(line.text);
  }
  while (ReadKey() == 0) {
  }
  SetForeground(14);
  SetBackground(1);
  RedrawPage();
}

void PrintOverview() {
  if (!PrintLineEnd()) {
    Beep(500, 100);
    return;
  }
  for (uint16_t line = 1; line <= LineCount; ++line) {
    if (!PrintText(OverviewLine(OverviewBuffer, line)) || !PrintLineEnd()) return;
  }
}

void ShowLinePosition() {
  SetForeground(0);
  SetBackground(7);
  GotoXY(25, 1);
  WritePlain(Cp437("Zeile: "));
  WritePlain(LineNumberField(TopLine));
  SetForeground(14);
  SetBackground(1);
  GotoXY(1, 2);
}

void DrawViewerScreen() {
  SetForeground(0);
  SetBackground(7);
  ClearScreen();
  GotoXY(1, 1);
  WritePlain(Cp437(" Datei: "));
  WriteShown(OverviewName(DataFileName, Cp437("TXT")));
  GotoXY(1, 25);
  WriteMarkup(Cp437(" ^4F1^0 Hilfe  ^4F2^0 Datei drucken  ^4F10^0 Übersicht beenden"));
  SetForeground(14);
  SetBackground(1);
  BlankTextRows();
  WriteTextRows();
}

void ActOnViewerKey(uint8_t key_code) {
  switch (key_code) {
    case kKeyDown:
      if (TopLine + 21 < LineCount) {
        platform::BiosScrollUp(0x10, kFirstTextRow - 1, 0, kLastTextRow - 1, 79);
        ++TopLine;
        WriteLineAt(kLastTextRow, static_cast<uint16_t>(TopLine + 22));
      }
      break;
    case kKeyUp:
      if (TopLine > 1) {
        platform::BiosScrollDown(0x10, kFirstTextRow - 1, 0, kLastTextRow - 1, 79);
        --TopLine;
        WriteLineAt(kFirstTextRow, TopLine);
      }
      break;
    case kKeyPageDown:
      if (TopLine + 21 < LineCount) {
        TopLine = static_cast<uint16_t>(TopLine + kPageLines);
        RedrawPage();
      }
      break;
    case kKeyPageUp:
      if (TopLine > kPageLines) {
        TopLine = static_cast<uint16_t>(TopLine - kPageLines);
        RedrawPage();
      }
      break;
    case kKeyHome:
      TopLine = 1;
      RedrawPage();
      break;
    case kKeyEnd:
      TopLine = LineCount < 22 ? 1 : static_cast<uint16_t>(LineCount - 21);
      RedrawPage();
      break;
    case kKeyF1:
      ShowViewerHelp();
      break;
    case kKeyF2:
      PrintOverview();
      break;
    default:
      break;
  }
}

void ShowOverview() {
  if (platform::DosAllocate(kOverviewParagraphs, OverviewBuffer) != 0 || OverviewBuffer == platform::kNoMemoryBlock) {
    OverviewBuffer = platform::kNoMemoryBlock;
    Beep(2000, 80);
    GotoXY(3, 23);
    WriteMarkup(Cp437(" ~4^E Zu wenig Speicher!  drücken Sie <ESC> ~1^F"));
    WaitForEscape();
    GotoXY(3, 23);
    WritePlain(RepeatChar(48, ' '));
    return;
  }
  ClearOverviewSlots(OverviewBuffer);
  TopLine = 1;
  LineCount = 0;

  platform::FileHandle handle = -1;
  if (platform::DosOpen(OverviewName(DataFileName, Cp437("txt")), platform::AccessMode::kRead, handle) != 0) {
    GotoXY(4, 23);
    WriteMarkup(Cp437("~4^E Datei für Übersicht wurde nicht gefunden.  <ESC> drücken... ~1^F"));
    WaitForEscape();
    GotoXY(3, 23);
    WritePlain(RepeatChar(67, ' '));
  } else {
    LineReader reader;
    StartLineReader(reader, handle);
    LineCount = ReadOverviewLines(reader, OverviewBuffer);
    if (reader.error != 0) RunTimeError(reader.error);
    uint16_t code = platform::DosClose(handle);
    if (code != 0) RunTimeError(code);
    if (LineCount > 0) {
      DrawViewerScreen();
      uint8_t key_code = 0;
      do {
        ShowLinePosition();
        key_code = ReadKeyCode();
        ActOnViewerKey(key_code);
      } while (key_code != kEscape && key_code != kKeyF10);
    }
  }
  ReleaseOverviewBuffer();
}
