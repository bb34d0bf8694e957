// The start menu: the question, the refusal, and the files written on drive C.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "install_test_support.h"
#include "platform/host/file_faults.h"
#include "start/menu_data_file.h"
#include "start/start_program.h"

namespace {

using install_test::CatalogueBytes;
using install_test::Slot;
using install_test::Str;
namespace fs = std::filesystem;

class StartMenu : public headless::Fixture {};

// Single installations: for each (visible index, drive answer or "" when the slot names its
// drive), move the bar there from the top, ENTER, the drive, J and the finish box's key.
// The bar starts on entry bar.
void ScriptInstalls(const std::vector<std::pair<int, std::string>>& installs, int bar = 1) {
  for (const auto& [index, drive] : installs) {
    for (; bar < index; ++bar) headless::Key('2');
    for (; bar > index; --bar) headless::Key('8');
    headless::Key(13);
    headless::Keys(drive);
    headless::Keys("j ");
  }
}

TEST_F(StartMenu, RefusedWithThreeBeepsBeforeAnyInstallation) {
  headless::ScratchDrives drives("C");
  drives.WriteFile("medium/install.dat", CatalogueBytes("S", {Slot{"X", "Eins", 1, "X.EXE"}}));
  drives.WriteFile("medium/smenue.exe", "menu");
  drives.Start();
  headless::Key(13);
  install_test::RunUntilKeysRunOut();
  std::vector<std::pair<uint8_t, uint8_t>> list_cells;
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      list_cells.emplace_back(headless::Char(column, row), headless::Attribute(column, row));

  headless::Reset();
  drives.Start();
  headless::Key(13);
  headless::Keys("i");
  install_test::RunUntilKeysRunOut();  // at the refusal box
  EXPECT_EQ(headless::Text(22, 8, 36), " Start-Menü erstellen nicht möglich ");
  EXPECT_EQ(headless::Attribute(22, 8), 0x4E);
  EXPECT_EQ(headless::Text(21, 10, 37), " Da Sie bis jetzt noch kein Programm ");
  EXPECT_NE(headless::RowText(11).find(" installiert haben, ist die Erstellung "), std::string::npos);
  EXPECT_NE(headless::RowText(12).find(" eines Start-Menüs nicht möglich. "), std::string::npos);
  EXPECT_EQ(headless::Text(27, 14, 26), " Bitte eine Taste drücken ");
  EXPECT_EQ(headless::Attribute(27, 14), 0x40);
  EXPECT_EQ(headless::Char(15, 8), 0xC9);
  EXPECT_EQ(headless::Char(64, 16), 0xBC);
  using headless::Event;
  using headless::EventKind;
  std::vector<Event> beep = {{EventKind::kTone, 300}, {EventKind::kDelay, 50}, {EventKind::kSpeakerOff, 0},
                             {EventKind::kDelay, 50}};
  std::vector<Event> three;
  for (int k = 0; k < 3; ++k) three.insert(three.end(), beep.begin(), beep.end());
  EXPECT_EQ(headless::Events(), three);

  headless::Reset();
  drives.Start();
  headless::Key(13);
  headless::Keys("i");
  headless::Extended(headless::kKeyF1);  // taken whole
  install_test::RunUntilKeysRunOut();
  std::vector<std::pair<uint8_t, uint8_t>> after;
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) after.emplace_back(headless::Char(column, row), headless::Attribute(column, row));
  EXPECT_EQ(after, list_cells);
  EXPECT_EQ(headless::CurrentAttribute(), 0x1E);
  EXPECT_TRUE(fs::is_empty(drives.Drive('C')));
}

// A menu that the command shown could not start is not built, and the user is told why as soon
// as I is pressed, before the question.
TEST_F(StartMenu, MenuThatCouldNotStartIsRefused) {
  struct Case {
    const char* name;
    std::string target_dir;
    bool menu_program_on_medium;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"no start menu program anywhere", "C:\\X", false,
       {" Auf dieser Diskette fehlt das Programm ", " SMENUE.EXE, daher ist die Erstellung ",
        " eines Start-Menüs nicht möglich. "}},
      {"the first program in a root", "C:", true,
       {" Das erste Programm dieser Ausgabe hat ", " kein eigenes Verzeichnis, nach dem das ",
        " Start-Menü benannt werden könnte. "}},
      {"the first program in a directory whose name starts with a dot", "C:\\.NEU", true,
       {" Das erste Programm dieser Ausgabe hat ", " kein eigenes Verzeichnis, nach dem das ",
        " Start-Menü benannt werden könnte. "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headless::Reset();
    headless::ScratchDrives drives("C");
    drives.WriteFile("medium/install.dat", CatalogueBytes("S", {Slot{c.target_dir, "Eins", 2, "", "", "I"}}));
    if (c.menu_program_on_medium) drives.WriteFile("medium/smenue.exe", "menu");
    drives.Start();
    headless::Key(13);
    ScriptInstalls({{1, ""}});
    headless::Keys("i");
    install_test::RunUntilKeysRunOut();  // at the box
    EXPECT_EQ(headless::Text(22, 8, 36), " Start-Menü erstellen nicht möglich ");
    EXPECT_EQ(headless::Attribute(22, 8), 0x4E);
    for (int k = 0; k < 3; ++k) EXPECT_NE(headless::RowText(10 + k).find(c.lines[k]), std::string::npos) << k;
    EXPECT_EQ(headless::Text(27, 14, 26), " Bitte eine Taste drücken ");
    EXPECT_EQ(headless::ScreenText().find("Start-Menü erstellt"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(drives.Drive('C')));
  }
}

TEST_F(StartMenu, QuestionAndItsAnswers) {
  headless::ScratchDrives drives("C");
  drives.WriteFile("medium/install.dat", CatalogueBytes("S", {Slot{"C:\\X", "Eins", 2, "", "", "I"}}));
  drives.WriteFile("medium/smenue.exe", "menu");
  drives.Start();
  headless::Key(13);
  ScriptInstalls({{1, ""}});
  headless::Keys("ix");  // x is ignored
  install_test::RunUntilKeysRunOut();
  EXPECT_EQ(headless::Text(34, 4, 12), " Start-Menü ");
  EXPECT_EQ(headless::Attribute(34, 4), 0x70);
  EXPECT_EQ(headless::Text(12, 6, 56), "Sehr geehrter Leser,                                    ");
  EXPECT_EQ(headless::Text(12, 12, 45), "Festplatte C: im Hauptverzeichnis installiert");
  EXPECT_EQ(headless::Attribute(23, 12), 0x7F);
  EXPECT_EQ(headless::Attribute(26, 12), 0x70);
  EXPECT_EQ(headless::Text(12, 14, 48), "möchten Sie das Start-Menü installieren (J/N) ? ");

  // N: the list back in its colours, nothing written.
  headless::Reset();
  drives.Start();
  headless::Key(13);
  ScriptInstalls({{1, ""}});
  headless::Keys("in");
  install_test::RunUntilKeysRunOut();
  EXPECT_EQ(headless::ScreenText().find("(J/N)"), std::string::npos);
  EXPECT_EQ(headless::CurrentAttribute(), 0x1E);
  EXPECT_FALSE(drives.Exists("C/X.dat"));
}

TEST(MenuName, FirstDirectoryLevelOfTheFirstOfferedProgram) {
  const std::pair<std::string, std::string> cases[] = {
      {"SAMMLUNG\\SCHACH", "SAMMLUNG"}, {"D:SPIELE\\DAME", "SPIELE"}, {"d:\\spiele\\", "SPIELE"},
      {"SPIELE", "SPIELE"},             {"C:", ""},                   {"C:\\", ""},
      {"\\SPIELE\\X", "SPIELE"},        {"", ""},
      // Up to a dot: start adds .DAT only to a name without one.
      {"SPIEL.NEU\\SCHACH", "SPIEL"},   {"D:\\SPIEL.NEU", "SPIEL"},   {"A.B.C\\X", "A"},
      {"SPIEL.\\X", "SPIEL"},           {".NEU\\X", ""},              {"C:\\.NEU", ""},
      // Up to a space or a tab: the command shown gives start its first word.
      {"NEUE SPIELE\\X", "NEUE"},       {"D:\\SPIELE\tNEU", "SPIELE"}, {" SPIELE\\X", ""},
  };
  for (const auto& [target_dir, name] : cases) {
    Catalogue = InstallCatalogue{};
    install_test::Put(Catalogue.Slot[1].TargetDir, target_dir);
    install_test::Put(Catalogue.Slot[1].Description, "Erstes");
    BuildVisibleList();
    EXPECT_EQ(Str(MenuName()), name) << target_dir;
  }
}

// The catalogue of the menu cases: offered programs and menu-only slots around them.
std::string MenuCatalogue() {
  return CatalogueBytes(
      "Spielesammlung",
      {{1, Slot{"SAMMLUNG\\SCHACH", "Schach", 1, "SCHACH.EXE", "SCHACH"}},
       {2, Slot{"sammlung\\schach", "Schach-Hilfe", 0, "", "HILFE", "", 1}},   // linked (case folded)
       {3, Slot{"SAMMLUNG\\SCHACH\\", "Nie verbunden", 0, "", "X", "", 1}},    // trailing backslash
       {4, Slot{"SAMMLUNG\\SCHACH", "Menue 2", 0, "", "Y", "", 2}},            // MenuOnly 2
       {5, Slot{"SAMMLUNG\\DAME\\", "Dame", 2, "", "DAME", "INST ?:"}},
       {6, Slot{"SAMMLUNG\\DAME\\", "", 0, "", "LEER", "", 1}},                // linked, empty caption
       {7, Slot{"SAMMLUNG\\MUEHLE", "Muehle", 1, "SCHACH.EXE", "MUEHLE"}},     // never installed
       {8, Slot{"SAMMLUNG\\MUEHLE", "Muehle-Hilfe", 0, "", "MH", "", 1}},
       {9, Slot{"D:\\SPIELE\\GO", "Go \x84", 2, "", "GO", "I"}}});
}

TEST_F(StartMenu, DataFileListsInstalledProgramsAndTheirMenuOnlyEntries) {
  headless::ScratchDrives drives("CDE");
  drives.WriteFile("medium/install.dat", MenuCatalogue());
  drives.WriteFile("medium/SCHACH.EXE", "archive");
  drives.WriteFile("medium/smenue.exe", "the start menu program");
  drives.WriteFile("medium/info.txt", "Zeile 1\r\nZeile 2\r\n");
  drives.Start();
  headless::Key(13);
  // Schach on D, Dame on E, Go on its own drive D; Muehle is left out.
  ScriptInstalls({{1, "d"}, {2, "e"}, {4, ""}});
  headless::Keys("ij");
  install_test::RunUntilKeysRunOut();  // at the final message
  EXPECT_EQ(headless::Text(29, 8, 21), " Start-Menü erstellt ");
  EXPECT_EQ(headless::Text(16, 10, 48), "Um das Start-Menü zu starten, geben Sie folgende");
  EXPECT_EQ(headless::Text(16, 11, 41), "DOS-Befehlszeile ein:  C:\\START SAMMLUNG ");
  EXPECT_EQ(headless::Attribute(38, 11), 0x1F);
  EXPECT_EQ(headless::Attribute(37, 11), 0x70);
  EXPECT_EQ(headless::Text(16, 13, 42), "Bitte eine Taste zum Fortsetzen drücken...");
  EXPECT_EQ(headless::CurrentAttribute(), 0x1E);

  EXPECT_EQ(drives.ReadFile("C/start.exe"), "the start menu program");
  EXPECT_EQ(drives.ReadFile("C/SAMMLUNG.txt"), "Zeile 1\r\nZeile 2\r\n");
  EXPECT_EQ(drives.ReadFile("C/SAMMLUNG.dat"),
            "Spielesammlung\r\n"
            "Schach\r\nSCHACH\r\nD:\\SAMMLUNG\\SCHACH\\\r\n"
            "Schach-Hilfe\r\nHILFE\r\nD:\\SAMMLUNG\\SCHACH\\\r\n"
            "Dame\r\nDAME\r\nE:\\SAMMLUNG\\DAME\\\r\n"
            "\r\nLEER\r\nE:\\SAMMLUNG\\DAME\\\r\n"
            "Go \x84\r\nGO\r\nD:\\SPIELE\\GO\\\r\n");

  // The start menu's reader sees the same: the empty caption ends its list there.
  MenuData menu;
  Text255 name;
  name.Assign(Cp437("C:\\SAMMLUNG.dat"));
  ASSERT_EQ(LoadMenuData(name, menu), 0);
  EXPECT_EQ(Str(menu.title), "Spielesammlung");
  EXPECT_EQ(Str(menu.entries[2].Caption), "Schach-Hilfe");
  EXPECT_EQ(Str(menu.entries[3].Directory), "E:\\SAMMLUNG\\DAME\\");
  EXPECT_TRUE(menu.entries[4].Caption.Empty());
}

// Line ends and an end-of-file mark in catalogue texts are written as spaces: the menu reads
// back with every entry in its place.
TEST_F(StartMenu, EveryMenuLineStaysOneLine) {
  headless::ScratchDrives drives("C");
  drives.WriteFile("medium/install.dat",
                   CatalogueBytes("Titel\r\nZWEI", {Slot{"C:\\SAMMEL\\A", "Eins\rEXE\nC:\\", 2, "", "ST\x1a" "ART", "I"},
                                                     Slot{"C:\\SAMMEL\\B", "Zwei", 2, "", "B", "I"}}));
  drives.WriteFile("medium/smenue.exe", "menu");
  drives.Start();
  headless::Key(13);
  ScriptInstalls({{1, ""}, {2, ""}});
  headless::Keys("ij q");
  EXPECT_EQ(headless::RunProgram(InstallMain, {}), 0);
  EXPECT_EQ(drives.ReadFile("C/SAMMEL.dat"),
            "Titel  ZWEI\r\nEins EXE C:\\\r\nST ART\r\nC:\\SAMMEL\\A\\\r\nZwei\r\nB\r\nC:\\SAMMEL\\B\\\r\n");
  MenuData menu;
  ASSERT_EQ(LoadMenuData(Cp437("C:\\SAMMEL.dat"), menu), 0);
  EXPECT_EQ(menu.groups_read, 2);
  EXPECT_EQ(Str(menu.entries[2].Command), "B");
}

TEST_F(StartMenu, SharedDirectoriesAndRepeatedInstallations) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::string>> installs;
    std::string expected;
  };
  std::string catalogue = CatalogueBytes("T", {{1, Slot{"SPIELE", "Eins", 2, "", "E1", "I"}},
                                               {2, Slot{"spiele", "Zwei", 2, "", "E2", "I"}},
                                               {3, Slot{"SPIELE", "Extra", 0, "", "EX", "", 1}}});
  const Case cases[] = {
      {"two programs with one directory",
       {{1, "c"}, {2, "d"}},
       "T\r\nEins\r\nE1\r\nC:\\SPIELE\\\r\nExtra\r\nEX\r\nC:\\SPIELE\\\r\n"
       "Zwei\r\nE2\r\nD:\\SPIELE\\\r\nExtra\r\nEX\r\nD:\\SPIELE\\\r\n"},
      {"one program installed twice",
       {{1, "c"}, {1, "d"}},
       "T\r\nEins\r\nE1\r\nD:\\SPIELE\\\r\nExtra\r\nEX\r\nD:\\SPIELE\\\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headless::Reset();
    headless::ScratchDrives drives("CD");
    drives.WriteFile("medium/install.dat", catalogue);
    drives.WriteFile("C/start.exe", "a start menu from before");
    drives.Start();
    headless::Key(13);
    ScriptInstalls(c.installs);
    headless::Keys("ij q");
    EXPECT_EQ(headless::RunProgram(InstallMain, {}), 0);
    EXPECT_EQ(drives.ReadFile("C/SPIELE.dat"), c.expected);
    // Without smenue.exe and info.txt on the medium nothing else is written.
    EXPECT_EQ(drives.ReadFile("C/start.exe"), "a start menu from before");
    EXPECT_FALSE(drives.Exists("C/SPIELE.txt"));
  }
}

TEST_F(StartMenu, SecondBuildReplacesTheFirst) {
  headless::ScratchDrives drives("CD");
  drives.WriteFile("medium/install.dat", MenuCatalogue());
  drives.WriteFile("medium/SCHACH.EXE", "archive");
  drives.WriteFile("medium/smenue.exe", "new menu");
  drives.WriteFile("C/START.EXE", "an old start menu from an earlier run, longer");
  drives.WriteFile("C/sammlung.DAT", "an old menu data file that is longer than the new one will be ...........");
  drives.Start();
  headless::Key(13);
  ScriptInstalls({{4, ""}});
  headless::Keys("ij ");
  ScriptInstalls({{2, "d"}}, 4);  // the bar is still on entry 4
  headless::Keys("ij q");
  EXPECT_EQ(headless::RunProgram(InstallMain, {}), 0);
  EXPECT_EQ(install_test::DirectoryNames(drives.Drive('C')), (std::vector<std::string>{"START.EXE", "sammlung.DAT"}));
  EXPECT_EQ(drives.ReadFile("C/START.EXE"), "new menu");
  EXPECT_EQ(drives.ReadFile("C/sammlung.DAT"),
            "Spielesammlung\r\n"
            "Dame\r\nDAME\r\nD:\\SAMMLUNG\\DAME\\\r\n"
            "\r\nLEER\r\nD:\\SAMMLUNG\\DAME\\\r\n"
            "Go \x84\r\nGO\r\nD:\\SPIELE\\GO\\\r\n");
}

// A first directory level with a dot names the menu up to the dot: the files are the ones that
// the command shown opens, the menu and its overview.
TEST_F(StartMenu, MenuNameEndsBeforeTheDotAndTheCommandShownOpensItsFiles) {
  headless::ScratchDrives drives("CD");
  drives.WriteFile("medium/install.dat", CatalogueBytes("Neue Spiele", {Slot{"SPIEL.NEU\\SCHACH", "Schach", 2, "", "SCHACH", "I"}}));
  drives.WriteFile("medium/smenue.exe", "menu");
  drives.WriteFile("medium/info.txt", "Alles zu den neuen Spielen\r\n");
  drives.Start();
  headless::Key(13);
  ScriptInstalls({{1, "d"}});
  headless::Keys("ij");
  install_test::RunUntilKeysRunOut();  // at the final message
  EXPECT_EQ(headless::Text(16, 11, 38), "DOS-Befehlszeile ein:  C:\\START SPIEL ");
  EXPECT_EQ(install_test::DirectoryNames(drives.Drive('C')), (std::vector<std::string>{"SPIEL.dat", "SPIEL.txt", "start.exe"}));
  EXPECT_EQ(drives.ReadFile("C/SPIEL.dat"), "Neue Spiele\r\nSchach\r\nSCHACH\r\nD:\\SPIEL.NEU\\SCHACH\\\r\n");

  // The start menu, started as shown, finds its menu and its overview.
  headless::Reset();
  drives.Start();
  EXPECT_NONFATAL_FAILURE(headless::RunProgram(StartMain, {"SPIEL"}), "waits for a key");
  EXPECT_NE(headless::ScreenText().find("Neue Spiele"), std::string::npos) << headless::ScreenText();
  EXPECT_NE(headless::ScreenText().find("Schach"), std::string::npos) << headless::ScreenText();
  headless::Reset();
  drives.Start();
  headless::Keys("u");
  EXPECT_NONFATAL_FAILURE(headless::RunProgram(StartMain, {"SPIEL"}), "waits for a key");
  EXPECT_NE(headless::ScreenText().find("Alles zu den neuen Spielen"), std::string::npos) << headless::ScreenText();
}

// No other program writes at the partial names: files there were left by a run that was killed,
// and are removed before their names are taken. A directory and a read-only file cannot be
// removed; the installation goes on under other names beside them.
TEST_F(StartMenu, PartialFilesOfAKilledRunAreRemovedAndTheirNamesTaken) {
  headless::ScratchDrives drives("CD");
  drives.WriteFile("medium/install.dat", CatalogueBytes("S", {Slot{"SAMMEL\\SCHACH", "Schach", 1, "SCHACH.EXE", "SCHACH"}}));
  drives.WriteFile("medium/SCHACH.EXE", "the archive");
  drives.WriteFile("medium/smenue.exe", "the start menu program");
  drives.WriteFile("medium/info.txt", "Info\r\n");
  drives.WriteFile("C/START.$$$", "half a start menu");
  drives.WriteFile("C/sammel.$$$", "read-only");
  fs::permissions(drives.Drive('C') / "sammel.$$$", fs::perms(0444));
  drives.WriteFile("C/SAMMEL.$$0", "half a menu");
  drives.WriteFile("D/SAMMEL/SCHACH/SCHACH.$$$/NOTIZ.TXT", "in a directory");
  static std::string archive_run;
  archive_run.clear();
  headless::SetChildRunner([](headless::ChildCall& call) {
    std::ifstream in(fs::path(call.host_directory) / "SCHACH.EXE", std::ios::binary);
    archive_run.assign(std::istreambuf_iterator<char>(in), {});
  });
  drives.Start();
  headless::Key(13);
  ScriptInstalls({{1, "d"}});
  headless::Keys("ij");
  install_test::RunUntilKeysRunOut();  // at the final message
  EXPECT_EQ(headless::Text(16, 11, 39), "DOS-Befehlszeile ein:  C:\\START SAMMEL ");
  EXPECT_EQ(archive_run, "the archive");
  EXPECT_EQ(drives.ReadFile("C/start.exe"), "the start menu program");
  EXPECT_EQ(drives.ReadFile("C/SAMMEL.txt"), "Info\r\n");
  EXPECT_EQ(drives.ReadFile("C/SAMMEL.dat"), "S\r\nSchach\r\nSCHACH\r\nD:\\SAMMEL\\SCHACH\\\r\n");
  EXPECT_EQ(drives.ReadFile("C/sammel.$$$"), "read-only");
  EXPECT_EQ(drives.ReadFile("D/SAMMEL/SCHACH/SCHACH.$$$/NOTIZ.TXT"), "in a directory");
  EXPECT_EQ(install_test::DirectoryNames(drives.Drive('C')),
            (std::vector<std::string>{"SAMMEL.dat", "SAMMEL.txt", "sammel.$$$", "start.exe"}));
  EXPECT_EQ(install_test::DirectoryNames(drives.Drive('D') / "SAMMEL" / "SCHACH"), std::vector<std::string>{"SCHACH.$$$"});
}

// Every partial name taken: by files a killed run left, the first is taken back; by files
// that cannot be removed, the dialog says so and nothing is touched.
TEST_F(StartMenu, EveryPartialNameTaken) {
  for (bool removable : {true, false}) {
    SCOPED_TRACE(removable ? "left by a killed run" : "read-only");
    headless::ScratchDrives drives("C");
    drives.WriteFile("medium/install.dat", CatalogueBytes("S", {Slot{"C:\\X", "Eins", 2, "", "", "I"}}));
    drives.WriteFile("medium/smenue.exe", "new");
    drives.WriteFile("C/start.exe", "old");
    std::vector<std::string> names = {"START.$$$", "start.exe"};
    for (char digit = '0'; digit <= '8'; ++digit) names.push_back(std::string("START.$$") + digit);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      if (name == "start.exe") continue;
      drives.WriteFile("C/" + name, "half " + name);
      if (!removable) fs::permissions(drives.Drive('C') / name, fs::perms(0444));
    }
    drives.Start();
    headless::Key(13);
    ScriptInstalls({{1, ""}});
    if (removable) {
      headless::Keys("ij");
      install_test::RunUntilKeysRunOut();
      EXPECT_EQ(drives.ReadFile("C/start.exe"), "new");
      // The first name taken back; the others were never needed and stay.
      std::vector<std::string> left = names;
      left.erase(std::find(left.begin(), left.end(), "START.$$$"));
      left.push_back("X.dat");
      std::sort(left.begin(), left.end());
      EXPECT_EQ(install_test::DirectoryNames(drives.Drive('C')), left);
      continue;
    }
    headless::Keys("ij ");
    EXPECT_EQ(headless::RunProgram(InstallMain, {}), 80);
    EXPECT_EQ(headless::Text(24, 8, 31), " Geräte I/O Fehler aufgetreten ");
    EXPECT_NE(headless::RowText(14).find("Die Datei existiert bereits."), std::string::npos) << headless::RowText(14);
    EXPECT_EQ(install_test::DirectoryNames(drives.Drive('C')), names);
    for (const std::string& name : names)
      EXPECT_EQ(drives.ReadFile("C/" + name), name == "start.exe" ? "old" : "half " + name) << name;
  }
}

// A menu that cannot be written whole leaves the one from before as it was.
TEST_F(StartMenu, FullDriveCWhileWritingTheDataFileIsARunTimeError) {
  headless::ScratchDrives drives("C");
  drives.WriteFile("medium/install.dat", CatalogueBytes("Ein langer Titel", {Slot{"C:\\X", "Eins", 2, "", "", "I"}}));
  drives.WriteFile("C/X.dat", "the menu from before");
  drives.WriteFile("C/start.exe", "a start menu from before");
  drives.Start();
  headless::Key(13);
  ScriptInstalls({{1, ""}});
  headless::Keys("ij");
  host::Faults().write_capacity = 5;
  EXPECT_EQ(headless::RunProgram(InstallMain, {}), 101);
  host::ResetFaults();
  EXPECT_EQ(headless::ScreenText().find("I/O Fehler"), std::string::npos);
  EXPECT_NE(headless::ScreenText().find("101"), std::string::npos);
  // The progress box was up while the file was written.
  EXPECT_EQ(headless::Text(30, 10, 20), " Installation läuft ");
  EXPECT_EQ(headless::Text(30, 12, 19), "Erstelle Start-Menü");
  EXPECT_EQ(drives.ReadFile("C/X.dat"), "the menu from before");
  EXPECT_EQ(install_test::DirectoryNames(drives.Drive('C')), (std::vector<std::string>{"X.dat", "start.exe"}));
}

// The start menu that stood there before still runs after a copy that did not fit.
TEST_F(StartMenu, FullDriveCWhileCopyingEndsThroughTheDialog) {
  headless::ScratchDrives drives("C");
  drives.WriteFile("medium/install.dat", CatalogueBytes("S", {Slot{"C:\\X", "Eins", 2, "", "", "I"}}));
  drives.WriteFile("medium/smenue.exe", std::string(3000, 'm'));
  drives.WriteFile("C/start.exe", "the start menu from before");
  drives.Start();
  headless::Key(13);
  ScriptInstalls({{1, ""}});
  headless::Keys("ij ");
  host::Faults().write_capacity = 1000;
  EXPECT_EQ(headless::RunProgram(InstallMain, {}), 101);
  host::ResetFaults();
  EXPECT_NE(headless::RowText(14).find("Fehler beim Schreiben auf Diskette/Festplatte."), std::string::npos);
  EXPECT_EQ(drives.ReadFile("C/start.exe"), "the start menu from before");
  EXPECT_EQ(install_test::DirectoryNames(drives.Drive('C')), (std::vector<std::string>{"start.exe"}));
}

}  // namespace
