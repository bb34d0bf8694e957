// The installer's dialog for a failed file or drive operation; it ends the program.
#include "install/install_state.h"
#include "platform/platform.h"
#include "toolkit/toolkit.h"

namespace {

// The message is only a view, so the characters it points at must outlive the table; the constants
// below do, being static.
struct IoErrorText {
  int16_t code;
  TextView message;
};

// Each literal lives in its own constant so that the table can hold views of it.
constexpr auto kMessage2 = Cp437("Es wurde eine benötigte Datei nicht gefunden.");
constexpr auto kMessage3 = Cp437("Ein angegebener Pfad (Suchweg) wurde nicht gefunden.");
constexpr auto kMessage4 = Cp437("Es sind zu viele Dateien geöffnet worden.");
constexpr auto kMessage5 = Cp437("Zugriff auf eine angesprochene Datei wurde verweigert.");
constexpr auto kMessage6 = Cp437("Ein Datei-Handle ist nicht definiert oder ungültig.");
constexpr auto kMessage12 = Cp437("Eine Datei wurde im falschen Dateimodus geöffnet.");
constexpr auto kMessage15 = Cp437("Es wurde ein unzulässiges Laufwerk angegeben.");
constexpr auto kMessage16 = Cp437("Ein Verzeichnis kann nicht gelöscht werden.");
constexpr auto kMessage17 = Cp437("Der Befehl RENAME konnte nicht kopieren.");
// DOS's "file exists": every name for the new file beside the one it replaces is taken.
constexpr auto kMessage80 = Cp437("Die Datei existiert bereits.");
constexpr auto kMessage100 = Cp437("Fehler beim Lesen von der Diskette/Festplatte.");
constexpr auto kMessage101 = Cp437("Fehler beim Schreiben auf Diskette/Festplatte.");
constexpr auto kMessage102 = Cp437("Einer Dateivariable ist keine Datei zugeordnet.");
constexpr auto kMessage103 = Cp437("Eine Datei wurde für den Zugriff nicht geöffnet.");
constexpr auto kMessage104 = Cp437("Eine Datei wurde nicht für Lesezugriffe geöffnet.");
constexpr auto kMessage105 = Cp437("Eine Datei wurde nicht für Schreibzugriffe geöffnet.");
constexpr auto kMessage106 = Cp437("Es wurde ein ungültiges numerisches Format benutzt");
// Codes from 150 up are 150 plus the critical-error number that DosCall adds no further meaning
// to: a drive that is not ready is critical error 2, hence 152.
constexpr auto kMessage150 = Cp437("Es wurde auf eine Schreibgeschützte Diskette zugegriffen.");
constexpr auto kMessage151 = Cp437("Ein angesprochenes Peripheriegerät wurde nicht gefunden.");
constexpr auto kMessage152 = Cp437("Ein angesprochenes Laufwerk ist nicht bereit.");
constexpr auto kMessage153 = Cp437("Ein ungültiger DOS-Funktionsaufruf wurde ausgeführt.");
constexpr auto kMessage154 = Cp437("Prüfsummen-Fehler beim Lesen von der Diskette/Festplatte.");
constexpr auto kMessage155 = Cp437("Ungültiger Disk-Parameterblock");
constexpr auto kMessage156 = Cp437("Kopf-Positionierungsfehler auf der Diskette/Festplatte.");
constexpr auto kMessage157 = Cp437("Unbekanntes Sektorformat");
constexpr auto kMessage158 = Cp437("Diskettensektor nicht lokalisierbar");
constexpr auto kMessage159 = Cp437("Es ist kein Papier mehr im Drucker.");
constexpr auto kMessage160 = Cp437("Schreibfehler beim Zugriff auf ein Peripheriegerät.");
constexpr auto kMessage161 = Cp437("Lesefehler beim Zugriff auf ein Peripheriegerät.");
constexpr auto kMessage162 = Cp437("Nicht genauer bestimmbarer Hardware-Fehler.");
constexpr auto kMessage254 = Cp437("Programm wegen fehlender Festplatte (C:) abgebrochen.");
constexpr auto kMessage255 = Cp437("Nicht mehr genug Speicher frei für die Datei-Übertragung");

// The table is searched from the front, so gaps and any order do no harm, but of two rows with the
// same code only the first would ever be shown.
constexpr IoErrorText kIoErrorTable[] = {
    {2, kMessage2},     {3, kMessage3},     {4, kMessage4},     {5, kMessage5},     {6, kMessage6},
    {12, kMessage12},   {15, kMessage15},   {16, kMessage16},   {17, kMessage17},   {80, kMessage80},
    {100, kMessage100}, {101, kMessage101}, {102, kMessage102}, {103, kMessage103}, {104, kMessage104},
    {105, kMessage105}, {106, kMessage106}, {150, kMessage150}, {151, kMessage151}, {152, kMessage152},
    {153, kMessage153}, {154, kMessage154}, {155, kMessage155}, {156, kMessage156}, {157, kMessage157},
    {158, kMessage158}, {159, kMessage159}, {160, kMessage160}, {161, kMessage161}, {162, kMessage162},
    {254, kMessage254}, {255, kMessage255},
};

}  // namespace

// Compares the code with each row in turn. The view returned points into static text and stays
// valid for the whole run, so callers need not copy it.
TextView IoErrorMessage(int16_t code) {
  for (const IoErrorText& entry : kIoErrorTable)
    if (entry.code == code) return entry.message;
  return TextView{nullptr, 0};
}

// Because 0 passes straight through, the result of a file operation can be handed over without a
// test beforehand. With any other code control does not come back, so whatever a caller must close
// or undo has to be done before the call.
void ReportIoError(int16_t code) {
  if (code == 0) return;
  SetForeground(15);
  SetBackground(4);
  // The row that OpenDialog returns is not used here: the texts below sit on fixed rows 8 to 16,
  // which are exactly the 9 rows asked for (16 - 8 + 1). A change of height needs new row numbers
  // too, unlike in ShowNotice, which counts from the returned row.
  OpenDialog(64, 9, 1, kFrameDouble);
  WriteCentered(8, Cp437(" Geräte I/O Fehler aufgetreten "), 80);
  WriteCentered(10, Cp437(" Beim Zugriff auf eine Datei, ein Laufwerk oder eines "), 80);
  WriteCentered(11, Cp437(" Ihrer Peripheriegeräte ist ein Fehler aufgetreten !! "), 80);
  WriteCentered(12, Cp437(" Folgender Fehler liegt vor:                          "), 80);
  SetForeground(14);
  // For a code without a row this is empty: the dialog still appears, but row 14 names no cause
  // and the code is seen only as the program's exit code.
  TextView message = IoErrorMessage(code);
  Beep(1000, 50);
  platform::Delay(50);
  Beep(1000, 50);
  WriteCentered(14, message, 80);
  SetForeground(11);
  GotoXY(9, 16);
  WritePlain(Cp437(" Bitte eine Taste drücken... "));
  HideCursor();
  ReadKey();
  // The cursor has to be back before the exit, since nothing after that line could restore it for
  // the DOS prompt.
  RestoreCursor();
  // The exit code is one byte. The largest code in the table, 255, still fits; 256 would arrive as
  // 0.
  platform::Exit(static_cast<uint8_t>(code));
}
