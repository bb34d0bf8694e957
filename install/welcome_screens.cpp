// The welcome box and the one-page introduction to the program list's keys.
#include "install/install_state.h"
#include "toolkit/toolkit.h"

namespace {

// A text and the screen row it belongs on; rows left out of a table stay blank on the screen.
struct ScreenLine {
  uint8_t row;
  TextView text;
};

// The welcome texts are filled with blanks to one length of 60 characters, colour codes such as ^A
// and ^7 included, so that centring by length gives them a common left edge. A changed text needs
// its blanks adjusted.
constexpr auto kWelcome6 = Cp437("  Sehr geehrter Leser,                                      ");
constexpr auto kWelcome7 = Cp437("  Herzlich Willkommen im Installations-Programm.            ");
constexpr auto kWelcome9 = Cp437("  Mit diesem Programm haben Sie die Möglichkeit, alle,      ");
constexpr auto kWelcome10 = Cp437("  oder auch nur einen Teil der Programme, die sich auf      ");
constexpr auto kWelcome11 = Cp437("  dieser Diskette befinden, auf Ihrer Festplatte zu         ");
constexpr auto kWelcome12 = Cp437("  installieren.                                             ");
constexpr auto kWelcome13 = Cp437("  Die Bedienung dieses Programms ist eigentlich recht       ");
constexpr auto kWelcome14 = Cp437("  einfach. Sollten Sie jedoch noch nie mit diesem Pro-      ");
constexpr auto kWelcome15 = Cp437("  gramm gearbeitet haben, dann drücken Sie jetzt die        ");
constexpr auto kWelcome16 = Cp437("  Taste ^AH^7, um einen kurzen Einführungskurs zu erhalten. ");
constexpr auto kWelcome17 = Cp437("  Ansonsten können Sie, durch Drücken der ^AENTER^7 Taste,  ");
constexpr auto kWelcome18 = Cp437("  gleich mit der Installation beginnen.                     ");
constexpr auto kWelcome20 = Cp437("  Bitte drücken Sie ^AH^7 oder ^AENTER^7.                   ");

// Rows 6 and 7 are missing here because ShowWelcome writes them itself in yellow; rows 8 and 19
// are the gaps between paragraphs.
constexpr ScreenLine kWelcomeGreyLines[] = {
    {9, kWelcome9},   {10, kWelcome10}, {11, kWelcome11}, {12, kWelcome12}, {13, kWelcome13},
    {14, kWelcome14}, {15, kWelcome15}, {16, kWelcome16}, {17, kWelcome17}, {18, kWelcome18},
    {20, kWelcome20},
};

// A colour set by a ^ code stays in force beyond the end of its text. Row 4 therefore keeps the
// yellow that ^E starts in row 3, and the ^B at the end of row 6 colours the first word of row 7
// until the ^7 there ends it.
constexpr auto kIntro3 = Cp437("^ESehr geehrter Leser,");
constexpr auto kIntro4 = Cp437("Hiermit erhalten Sie eine Einführung in die Bedienung dieses Programms.");
constexpr auto kIntro6 = Cp437("^7Wenn Sie sich im folgenden Teil dieses Programms, also im ^BInstallations-");
constexpr auto kIntro7 = Cp437("Teil^7 befinden, werden Ihnen alle Programme aufgelistet, die Ihnen mit");
constexpr auto kIntro8 = Cp437("dieser Ausgabe zur Verfügung stehen. Die Beschreibung des aktuell aus-");
constexpr auto kIntro9 = Cp437("gewählten Programms wird mit rotem Hindergrund dargestellt. Um ein anderes");
constexpr auto kIntro10 = Cp437("Programm auszuwählen benutzen Sie bitte die CursorTasten.");
constexpr auto kIntro11 = Cp437("Um nun ein Programm auf der Festplatte zu installieren, bewegen Sie");
constexpr auto kIntro12 = Cp437("den roten Balken einfach auf die Programmbeschreibung und drücken dann ^AENTER^7.");
constexpr auto kIntro13 = Cp437("Wenn Sie gleich alle Programme aufeinmal installieren möchten, brauchen Sie  ");
constexpr auto kIntro14 = Cp437("dazu nur den Buchstaben ^AP^7 eingeben.                                 ");
constexpr auto kIntro15 = Cp437("Haben Sie alle gewünschten Programme installiert, dann haben Sie noch die");
constexpr auto kIntro16 = Cp437("Möglichkeit ein Start-Menü, von dem aus diese Programme gestartet werden");
constexpr auto kIntro17 = Cp437("können, auf Ihrer Festplatte ^FC:^7 zu installieren. Um das Start-Menü zu");
constexpr auto kIntro18 = Cp437("installieren, genügt ein Tastendruck auf die Taste ^AI^7.");
constexpr auto kIntro19 = Cp437("Sollte beim Entpacken (installieren) der Programme die Meldung");
constexpr auto kIntro20 = Cp437("^BOverwrite[Y/N]^7 auftreten, so geben Sie bitte den Buchstaben ^AY^7 ein.");
constexpr auto kIntro21 = Cp437("Um das Installationsprogramm zu verlassen genügt ein Druck auf");
constexpr auto kIntro22 = Cp437("die Tate ^AQ^7.");
constexpr auto kIntro24 = Cp437(" ^BBitte ^AENTER^B drücken... ");

// Must stay in reading order, since the lines take their starting colour from the line written
// before them. Sorted differently, row 7 could begin in the wrong colour.
constexpr ScreenLine kIntroductionLines[] = {
    {3, kIntro3},   {4, kIntro4},   {6, kIntro6},   {7, kIntro7},   {8, kIntro8},
    {9, kIntro9},   {10, kIntro10}, {11, kIntro11}, {12, kIntro12}, {13, kIntro13},
    {14, kIntro14}, {15, kIntro15}, {16, kIntro16}, {17, kIntro17}, {18, kIntro18},
    {19, kIntro19}, {20, kIntro20}, {21, kIntro21}, {22, kIntro22}, {24, kIntro24},
};

}  // namespace

// Needs the catalogue to have been read, as the heading is made from its title. Returns after
// ENTER directly, or after H once the introduction has been left; the welcome box is not shown a
// second time.
void ShowWelcome() {
  SetForeground(7);
  SetBackground(1);
  OpenDialog(63, 21, 0, kFrameDouble);
  SetForeground(11);
  Text<50> shown_title;
  // The title goes through a text of 50 characters first, which limits how much of the heading it
  // can take up.
  AssignShown(shown_title, Catalogue.Title);
  Text255 title;
  title.Append(' ');
  title.Append(shown_title);
  title.Append(Cp437(" Installation "));
  WriteCentered(4, title, 80);
  SetForeground(14);
  WriteCentered(6, kWelcome6, 80);
  WriteCentered(7, kWelcome7, 80);
  SetForeground(7);
  for (const ScreenLine& line : kWelcomeGreyLines) WriteCentered(line.row, line.text, 80);
  HideCursor();
  uint8_t key = 0;
  do {
    // UpCase lets a small h count as H; keys other than H and ENTER are dropped and the loop waits
    // on.
    key = UpCase(ReadKey());
  } while (key != 13 && key != 'H');
  // The cursor is restored before the introduction opens, because that screen hides and restores
  // it for itself.
  RestoreCursor();
  if (key == 'H') ShowIntroduction();
}

// Draws over the screen without saving it, so whoever runs next has to paint its own screen.
void ShowIntroduction() {
  SetForeground(7);
  SetBackground(1);
  // The box takes rows 1 to 24 at full width, so the heading in row 1 and the ENTER prompt in row
  // 24 lie on its frame. Texts start in column 3, one blank away from the left edge.
  DrawBox(1, 1, 80, 24, 0, kFrameDouble);
  WriteCentered(1, Cp437(" ^BEINFÜHRUNG IN DIE PROGRAMM-BEDIENUNG DES INSTALLATIONS-PROGRAMMS "), 80);
  for (const ScreenLine& line : kIntroductionLines) {
    GotoXY(3, line.row);
    WriteMarkup(line.text);
  }
  HideCursor();
  while (ReadKey() != 13) {
  }
  RestoreCursor();
}
