// The full installation: one drive question, every offered program, the bar following along.
#include <gtest/gtest.h>

#include "install_test_support.h"
#include "toolkit/toolkit.h"

namespace {

using install_test::CatalogueBytes;
using install_test::Slot;

class InstallAll : public headless::Fixture {};

// For each child: the highlighted entry and the bar row on the screen (kind 2 only, the
// archive's screen is its own).
std::vector<int> highlighted;
std::vector<int> bar_rows;

void RecordBar(headless::ChildCall&) {
  highlighted.push_back(HighlightedIndex());
  bar_rows.push_back(install_test::BarRow());
}

TEST_F(InstallAll, MixedKindsInListOrderWithOneFinishBox) {
  headless::ScratchDrives drives("CD");
  drives.WriteFile("medium/install.dat",
                   CatalogueBytes("S", {{1, Slot{"SPIELE\\EINS", "Eins", 1, "EINS.EXE"}},
                                        {2, Slot{"menue", "Nur Menue", 1, "", "", "", 1}},
                                        {3, Slot{"ZWEI", "Zwei", 2, "", "", "INST ?:"}},
                                        {4, Slot{"VIER", "Nichts", 0}},
                                        {5, Slot{"c:\\drei", "Drei", 1, "DREI.EXE"}}}));
  drives.WriteFile("medium/EINS.EXE", "1");
  drives.WriteFile("medium/DREI.EXE", "3");
  drives.Start();
  highlighted.clear();
  bar_rows.clear();
  headless::SetChildRunner(RecordBar);
  headless::Key(13);
  headless::Keys("2p");  // P with the bar on entry 2
  headless::Keys("xd");  // x is not offered
  headless::Key(' ');    // the one finish box
  // Stop on the list afterwards to see the bar.
  install_test::RunUntilKeysRunOut();

  ASSERT_EQ(headless::Children().size(), 3u);
  EXPECT_EQ(headless::Children()[0].program, "EINS.EXE");
  EXPECT_EQ(headless::Children()[1].tail, " /C INST D:");
  EXPECT_EQ(headless::Children()[2].program, "DREI.EXE");
  EXPECT_EQ(headless::Children()[2].drive, 2);  // C named by the slot itself
  EXPECT_EQ(highlighted, (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(bar_rows[1], 2);
  EXPECT_EQ(ChosenDrive[0], 'D');
  EXPECT_EQ(ChosenDrive[1], 'D');
  EXPECT_EQ(ChosenDrive[2], 'D');
  EXPECT_EQ(ChosenDrive[3], 0);
  EXPECT_EQ(ChosenDrive[4], 'C');
  EXPECT_TRUE(drives.Exists("D/SPIELE/EINS"));
  EXPECT_TRUE(drives.Exists("C/DREI"));
  EXPECT_EQ(install_test::BarRow(), 1);
  EXPECT_EQ(TopIndex, 1);
  EXPECT_EQ(headless::ScreenText().find("Installation beendet"), std::string::npos);
  EXPECT_EQ(headless::CurrentAttribute(), 0x1E);
}

// The menu names the drive each program went to: an archive to the drive its TargetDir names,
// a command to the drive that its "?:" became.
TEST_F(InstallAll, MenuRecordsTheDriveEachProgramWentTo) {
  headless::ScratchDrives drives("CD");
  drives.WriteFile("medium/install.dat",
                   CatalogueBytes("S", {Slot{"C:\\WERKZEUG", "Werkzeug", 2, "", "WZ", "MKD ?:\\WERKZEUG"},
                                        Slot{"C:\\SPIELE", "Spiele", 1, "SP.EXE", "SP"},
                                        Slot{"C:\\FEST", "Fest", 2, "", "F", "SETUP C:"}}));
  drives.WriteFile("medium/SP.EXE", "archive");
  drives.WriteFile("medium/smenue.exe", "menu");
  drives.Start();
  headless::Key(13);
  headless::Keys("pd ");
  headless::Keys("ij q");
  EXPECT_EQ(headless::RunProgram(InstallMain, {}), 0);
  ASSERT_EQ(headless::Children().size(), 3u);
  EXPECT_EQ(headless::Children()[0].tail, " /C MKD D:\\WERKZEUG");
  EXPECT_EQ(drives.ReadFile("C/WERKZEUG.dat"),
            "S\r\nWerkzeug\r\nWZ\r\nD:\\WERKZEUG\\\r\nSpiele\r\nSP\r\nC:\\SPIELE\\\r\nFest\r\nF\r\nC:\\FEST\\\r\n");
}

void EinsEndsWithAnError(headless::ChildCall& call) {
  if (call.program == "EINS.EXE") call.return_code = 3;
}

// An archive that ends with an error is reported and not counted as installed; the others are.
TEST_F(InstallAll, FailedArchiveIsReportedAndLeftOutOfTheMenu) {
  headless::ScratchDrives drives("CD");
  drives.WriteFile("medium/install.dat", CatalogueBytes("S", {Slot{"SAMMEL\\EINS", "Eins", 1, "EINS.EXE", "E1"},
                                                              Slot{"SAMMEL\\ZWEI", "Zwei", 1, "ZWEI.EXE", "E2"}}));
  drives.WriteFile("medium/EINS.EXE", "1");
  drives.WriteFile("medium/ZWEI.EXE", "2");
  drives.WriteFile("medium/smenue.exe", "menu");
  drives.Start();
  headless::SetChildRunner(EinsEndsWithAnError);
  headless::Key(13);
  headless::Keys("pd");
  install_test::RunUntilKeysRunOut();  // at the box after the first archive
  EXPECT_EQ(headless::Children().size(), 1u);
  EXPECT_EQ(headless::Text(25, 8, 29), " Installation fehlgeschlagen ");
  EXPECT_EQ(headless::Attribute(25, 8), 0x4E);
  EXPECT_NE(headless::RowText(10).find(" Beim Entpacken des Programms ist ein "), std::string::npos);
  EXPECT_NE(headless::RowText(11).find(" Fehler aufgetreten. Das Programm wurde "), std::string::npos);
  EXPECT_NE(headless::RowText(12).find(" nicht installiert. "), std::string::npos);
  // The copy is gone all the same.
  EXPECT_FALSE(drives.Exists("D/SAMMEL/EINS/EINS.EXE"));

  headless::Reset();
  drives.Start();
  headless::SetChildRunner(EinsEndsWithAnError);
  headless::Key(13);
  headless::Keys("pd  ");  // the box's key, the finish box's key
  headless::Keys("ij q");
  EXPECT_EQ(headless::RunProgram(InstallMain, {}), 0);
  EXPECT_EQ(headless::Children().size(), 2u);
  EXPECT_EQ(ChosenDrive[1], 0);
  EXPECT_EQ(ChosenDrive[2], 'D');
  EXPECT_EQ(drives.ReadFile("C/SAMMEL.dat"), "S\r\nZwei\r\nE2\r\nD:\\SAMMEL\\ZWEI\\\r\n");
}

// Every child shows the cursor; only a command's is hidden again, an archive's stays as it left it.
TEST_F(InstallAll, CursorIsHiddenAgainAfterACommandOnly) {
  struct Case {
    int first_kind;
    int last_kind;
    bool hidden_at_finish_box;
  };
  const Case cases[] = {{1, 2, true}, {2, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last_kind);
    headless::Reset();
    headless::ScratchDrives drives("C");
    drives.WriteFile("medium/install.dat", CatalogueBytes("S", {Slot{"EINS", "Eins", c.first_kind, "A.EXE", "", "I"},
                                                                Slot{"ZWEI", "Zwei", c.last_kind, "A.EXE", "", "I"}}));
    drives.WriteFile("medium/A.EXE", "a");
    drives.Start();
    headless::SetChildRunner([](headless::ChildCall&) { platform::BiosSetCursorShape(6, 7); });
    headless::Key(13);
    headless::Keys("pc");
    install_test::RunUntilKeysRunOut();  // at the finish box
    ASSERT_EQ(headless::Children().size(), 2u);
    EXPECT_NE(headless::RowText(10).find("Installation beendet"), std::string::npos);
    EXPECT_EQ(headless::CursorHidden(), c.hidden_at_finish_box);
  }
}

TEST_F(InstallAll, ALongListScrollsBackToTheTopAndTheFinishBoxWaitsOnTheLastEntry) {
  headless::ScratchDrives drives("C");
  std::vector<Slot> slots;
  for (int i = 1; i <= 30; ++i) slots.push_back(Slot{"P" + std::to_string(i), "Programm " + std::to_string(i), 2, "", "", "X"});
  drives.WriteFile("medium/install.dat", CatalogueBytes("S", slots));
  drives.Start();
  highlighted.clear();
  bar_rows.clear();
  headless::SetChildRunner(RecordBar);
  headless::Key(13);
  for (int k = 0; k < 24; ++k) headless::Key('2');
  headless::Keys("pc");
  install_test::RunUntilKeysRunOut();  // at the finish box
  ASSERT_EQ(highlighted.size(), 30u);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(highlighted[i], i + 1);
  EXPECT_NE(headless::RowText(10).find("Installation beendet"), std::string::npos);
  EXPECT_EQ(HighlightedIndex(), 30);
  EXPECT_EQ(TopIndex, 19);

  // Once more, with the key for the box: the bar is back on entry 1.
  headless::Reset();
  drives.Start();
  headless::Key(13);
  for (int k = 0; k < 24; ++k) headless::Key('2');
  headless::Keys("pc ");
  install_test::RunUntilKeysRunOut();
  EXPECT_EQ(TopIndex, 1);
  EXPECT_EQ(CursorRow, 1);
  EXPECT_EQ(headless::Text(4, 3, 10), "Programm 1");
  EXPECT_EQ(install_test::BarRow(), 1);
}

TEST_F(InstallAll, EmptyListStillAsksAndFinishesAtOnce) {
  headless::ScratchDrives drives("C");
  drives.WriteFile("medium/install.dat", CatalogueBytes("S", std::vector<Slot>{}));
  drives.Start();
  headless::Key(13);
  headless::Keys("p");
  install_test::RunUntilKeysRunOut();  // at the drive question, with its own texts
  EXPECT_EQ(headless::Text(30, 6, 19), " Voll-Installation ");
  EXPECT_NE(headless::RowText(9).find("Folgenden Laufwerke stehen zur Verfügung:"), std::string::npos);

  headless::Reset();
  drives.Start();
  headless::Key(13);
  headless::Keys("pc q");
  EXPECT_EQ(headless::RunProgram(InstallMain, {}), 0);
  EXPECT_EQ(headless::KeysLeft(), 0u);
  EXPECT_TRUE(headless::Children().empty());
  EXPECT_EQ(ChosenDrive[0], 'C');
}

}  // namespace
