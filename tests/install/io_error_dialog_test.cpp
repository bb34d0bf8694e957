// The I/O error dialog: its layout, the message table, the beeps, the key and the exit code.
#include <gtest/gtest.h>

#include "install_test_support.h"

namespace {

int16_t dialog_code = 0;
void ReportTheCode() { ReportIoError(dialog_code); }

class IoErrorDialog : public headless::Fixture {};

TEST_F(IoErrorDialog, CodeZeroReturnsWithoutAnything) {
  dialog_code = 0;
  EXPECT_EQ(headless::RunProgram(ReportTheCode, {}), 0);
  EXPECT_EQ(headless::ScreenText().find_first_not_of(" \n"), std::string::npos);
  EXPECT_TRUE(headless::Events().empty());
}

TEST_F(IoErrorDialog, LayoutAndMessageForEachCode) {
  struct Case {
    int16_t code;
    int column;  // where the message starts on row 14, 0 for none
    std::string message;
  };
  const Case cases[] = {
      {2, 17, "Es wurde eine benötigte Datei nicht gefunden."},
      {80, 26, "Die Datei existiert bereits."},
      {101, 17, "Fehler beim Schreiben auf Diskette/Festplatte."},
      {150, 11, "Es wurde auf eine Schreibgeschützte Diskette zugegriffen."},
      {154, 11, "Prüfsummen-Fehler beim Lesen von der Diskette/Festplatte."},
      {155, 25, "Ungültiger Disk-Parameterblock"},
      {254, 13, "Programm wegen fehlender Festplatte (C:) abgebrochen."},
      {255, 12, "Nicht mehr genug Speicher frei für die Datei-Übertragung"},
      {7, 0, ""},
      {18, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    headless::Reset();
    dialog_code = c.code;
    headless::Extended(headless::kKeyF1);  // the scan code is never read
    EXPECT_EQ(headless::RunProgram(ReportTheCode, {}), c.code);
    EXPECT_EQ(headless::KeysLeft(), 1u);

    EXPECT_EQ(headless::Char(8, 8), 0xC9);
    EXPECT_EQ(headless::Char(71, 16), 0xBC);
    EXPECT_EQ(headless::Text(24, 8, 31), " Geräte I/O Fehler aufgetreten ");
    EXPECT_EQ(headless::Text(13, 10, 54), " Beim Zugriff auf eine Datei, ein Laufwerk oder eines ");
    EXPECT_EQ(headless::Text(13, 11, 54), " Ihrer Peripheriegeräte ist ein Fehler aufgetreten !! ");
    EXPECT_EQ(headless::Text(13, 12, 54), " Folgender Fehler liegt vor:                          ");
    EXPECT_EQ(headless::Attribute(13, 10), 0x4F);
    if (c.column) {
      EXPECT_EQ(headless::Text(c.column, 14, IoErrorMessage(c.code).length), c.message);
      EXPECT_EQ(headless::Attribute(c.column, 14), 0x4E);
      EXPECT_EQ(headless::Char(c.column - 1, 14), ' ');
    } else {
      EXPECT_EQ(headless::Text(9, 14, 62), std::string(62, ' '));
    }
    EXPECT_EQ(headless::Text(9, 16, 29), " Bitte eine Taste drücken... ");
    EXPECT_EQ(headless::Attribute(9, 16), 0x4B);
    EXPECT_EQ(headless::Attribute(72, 9), 0x07);  // shadow
    EXPECT_EQ(headless::Attribute(10, 17), 0x07);

    using headless::Event;
    using headless::EventKind;
    std::vector<Event> beeps = {{EventKind::kTone, 1000}, {EventKind::kDelay, 50}, {EventKind::kSpeakerOff, 0},
                                {EventKind::kDelay, 50},  {EventKind::kTone, 1000}, {EventKind::kDelay, 50},
                                {EventKind::kSpeakerOff, 0}};
    EXPECT_EQ(headless::Events(), beeps);
    EXPECT_FALSE(headless::CursorHidden());
  }
}

TEST_F(IoErrorDialog, EveryListedMessageFitsInsideTheFrame) {
  for (int code = 1; code < 256; ++code) {
    TextView message = IoErrorMessage(static_cast<int16_t>(code));
    if (message.length == 0) continue;
    int column = (80 - message.length) / 2;
    EXPECT_GE(column, 9) << code;
    EXPECT_LE(column + message.length - 1, 70) << code;
  }
}

}  // namespace
