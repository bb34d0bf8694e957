#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "toolkit/toolkit.h"

namespace {

class RunTimeErrorReport : public headless::Fixture {};

uint16_t failing_code;

void ProgramThatFails() {
  GotoXY(5, 3);
  WritePlain(headless::Cp437Text("Kopiere"));
  RunTimeError(failing_code);
}

TEST_F(RunTimeErrorReport, NamesTheCodeOnTheNextLineAndExitsWithIt) {
  struct Case {
    uint16_t code;
    const char* line;
  };
  const Case cases[] = {
      {2, "Laufzeitfehler 2."},     {100, "Laufzeitfehler 100."}, {101, "Laufzeitfehler 101."},
      {152, "Laufzeitfehler 152."}, {162, "Laufzeitfehler 162."}, {0, "Laufzeitfehler 0."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    headless::Reset();
    failing_code = c.code;
    EXPECT_EQ(headless::RunProgram(ProgramThatFails, {}), c.code);
    EXPECT_EQ(headless::RowText(3), "    Kopiere");
    EXPECT_EQ(headless::RowText(4), c.line);
    EXPECT_EQ(headless::CursorPosition().column, 1);
    EXPECT_EQ(headless::CursorPosition().row, 5);
  }
}

void ProgramThatFailsOnTheLastRow() {
  GotoXY(1, 1);
  WritePlain(headless::Cp437Text("oben"));
  GotoXY(1, 25);
  RunTimeError(5);
}

TEST_F(RunTimeErrorReport, OnTheLastRowTheScreenScrolls) {
  EXPECT_EQ(headless::RunProgram(ProgramThatFailsOnTheLastRow, {}), 5);
  EXPECT_EQ(headless::RowText(1), "");
  EXPECT_EQ(headless::RowText(24), "Laufzeitfehler 5.");
  EXPECT_EQ(headless::RowText(25), "");
}

void ProgramThatFailsWithTheCursorHidden() {
  platform::BiosSetCursorShape(11, 12);
  SaveCursorShape();
  HideCursor();
  RunTimeError(15);
}

// The report may come while a list screen hides the cursor; the user gets it back as it was.
TEST_F(RunTimeErrorReport, GivesBackTheCursorShapeOfTheStart) {
  EXPECT_EQ(headless::RunProgram(ProgramThatFailsWithTheCursorHidden, {}), 15);
  EXPECT_FALSE(headless::CursorHidden());
  EXPECT_EQ(headless::CursorShape().start, 11);
  EXPECT_EQ(headless::CursorShape().end, 12);
}

}  // namespace
