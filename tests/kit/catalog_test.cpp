// catalog: the text it shows builds back into the same record, its warnings, and its errors.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "tests/kit/child_process.h"
#include "tools/catalog/catalogue_text.h"

namespace {

using kit_test::ReadFile;
using kit_test::RunProcess;
using kit_test::ScratchDirectory;
using kit_test::WriteFile;

template <uint8_t N>
void SetText(Text<N>& text, std::string_view cp437) {
  text.Clear();
  for (char ch : cp437) text.Append(static_cast<uint8_t>(ch));
}

std::string RecordBytes(const InstallCatalogue& catalogue) {
  catalog::Record record;
  EncodeCatalogueRecord(catalogue, record);
  return std::string(reinterpret_cast<const char*>(record), sizeof record);
}

// show, then build from what show printed.
std::string RoundTrip(const std::string& bytes) {
  catalog::Record record;
  std::memcpy(record, bytes.data(), sizeof record);
  catalog::ParseResult parsed = catalog::ParseCatalogue(catalog::RenderCatalogue(record));
  for (const auto& error : parsed.errors) ADD_FAILURE() << "line " << error.line << ": " << error.field << ": " << error.message;
  return RecordBytes(parsed.catalogue);
}

void SetSlot(InstallCatalogue& catalogue, int slot, std::string_view target, std::string_view description,
             int16_t kind, int16_t menu_only, std::string_view archive = "", std::string_view start = "",
             std::string_view install = "") {
  CatalogueEntry& entry = catalogue.Slot[slot];
  SetText(entry.TargetDir, target);
  SetText(entry.Description, description);
  entry.Kind = kind;
  entry.MenuOnly = menu_only;
  SetText(entry.ArchiveFile, archive);
  SetText(entry.StartCommand, start);
  SetText(entry.InstallCommand, install);
}

// Offered slots 1, 5 and 9, menu-only slots 2 to 4 belonging to slot 1, all others empty.
InstallCatalogue SpreadCatalogue() {
  InstallCatalogue catalogue;
  SetText(catalogue.Title, "Spielesammlung");
  SetSlot(catalogue, 1, "SAMMLUNG\\SCHACH", "Schach", 1, 0, "DISK1\\SCHACH.EXE", "SCHACH");
  SetSlot(catalogue, 2, "sammlung\\schach", "Schach: Anleitung", 0, 1, "", "LIES");
  SetSlot(catalogue, 3, "SAMMLUNG\\SCHACH", "Schach: Eröffnungen", 0, 1, "", "OPEN");
  SetSlot(catalogue, 4, "SAMMLUNG\\SCHACH", "Schach: Partien", 0, 1, "", "PARTIE");
  SetSlot(catalogue, 5, "D:\\SPIELE\\DAME", "Dame", 2, 0, "", "DAME", "?:\\SETUP\\INST.BAT");
  SetSlot(catalogue, 9, "SPIELE\\MUEHLE", "M\x81hle", 1, 0, "MUEHLE.EXE", "MUEHLE");
  return catalogue;
}

// Every text filled to its capacity, every slot offered.
InstallCatalogue FullCatalogue() {
  InstallCatalogue catalogue;
  SetText(catalogue.Title, std::string(50, 'T'));
  for (int slot = 1; slot <= kCatalogueSlots; ++slot) {
    std::string n = std::to_string(slot);
    SetSlot(catalogue, slot, std::string(25 - n.size(), 'D') + n, std::string(60 - n.size(), 'B') + n,
            static_cast<int16_t>(1 + slot % 2), 0, std::string(25, 'A'), std::string(25, 'S'), std::string(25, 'I'));
  }
  return catalogue;
}

// Umlauts, box drawing, quotes, semicolons, spaces at both ends, and every byte from 00h to FFh.
InstallCatalogue AwkwardCatalogue() {
  InstallCatalogue catalogue;
  SetText(catalogue.Title, "  \x8E\x99\x9A \x84\x94\x81 \xE1 \xC9\xCD\xBB  ");
  SetSlot(catalogue, 1, " \"SPIELE\" ", "Sagt \"Hallo\"; dann ; ENDE = ja   ", -1, 0, "  ", "#start", "[x]");
  std::string all(512, '\0');
  for (int i = 0; i < 512; ++i) all[i] = static_cast<char>(i % 256);
  for (int slot = 2; slot <= 6; ++slot) {
    std::string part = all.substr((slot - 2) * 60, 60);
    SetSlot(catalogue, slot, part.substr(0, 25), part, static_cast<int16_t>(-32768 + slot), 1, part.substr(25, 25),
            part.substr(35, 25), part.substr(10, 25));
  }
  SetSlot(catalogue, 7, "", all.substr(240, 60), 32767, static_cast<int16_t>(65535));
  return catalogue;
}

TEST(CatalogRoundTrip, ShowThenBuildGivesTheSameRecord) {
  struct Case {
    const char* name;
    InstallCatalogue catalogue;
  };
  const Case cases[] = {
      {"offered 1, 5, 9 and menu-only 2 to 4", SpreadCatalogue()},
      {"all 30 slots offered and full", FullCatalogue()},
      {"umlauts, quotes, spaces and every byte", AwkwardCatalogue()},
      {"empty catalogue", InstallCatalogue{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = RecordBytes(c.catalogue);
    EXPECT_EQ(RoundTrip(bytes), bytes);
  }
}

TEST(CatalogShow, ExplainsEverySlotAndWhatKindAndMenuOnlyMean) {
  catalog::Record record;
  EncodeCatalogueRecord(SpreadCatalogue(), record);
  std::string text = catalog::RenderCatalogue(record);
  for (int slot = 1; slot <= kCatalogueSlots; ++slot)
    EXPECT_NE(text.find("[Slot " + std::to_string(slot) + "]\n"), std::string::npos) << slot;
  EXPECT_NE(text.find("Title = \"Spielesammlung\""), std::string::npos);
  EXPECT_NE(text.find("Description = \"Mühle\""), std::string::npos) << "umlauts come out as UTF-8";
  EXPECT_NE(text.find("[Slot 9]\n; offered: program 3 of the list"), std::string::npos);
  EXPECT_NE(text.find("[Slot 3]\n; menu-only entry, added to the start menu after program 1 (slot 1)"),
            std::string::npos);
  EXPECT_NE(text.find("; Kind 1: a self-extracting archive"), std::string::npos);
  EXPECT_NE(text.find("; Kind 2: InstallCommand is run through the command interpreter"), std::string::npos);
  EXPECT_NE(text.find("; MenuOnly 1: not offered"), std::string::npos);
  EXPECT_EQ(text.find("WARNING"), std::string::npos) << text;
}

std::vector<std::string> WarningsOf(const InstallCatalogue& catalogue, int slot) {
  catalog::Record record;
  EncodeCatalogueRecord(catalogue, record);
  std::vector<std::string> messages;
  for (const auto& warning : catalog::FindWarnings(record))
    if (warning.slot == slot) messages.push_back(warning.message);
  return messages;
}

TEST(CatalogShow, WarnsOfWhatTheInstallerTreatsOddly) {
  struct Case {
    const char* name;
    void (*change)(InstallCatalogue&);
    int slot;
    const char* warning;  // nullptr: no warning
  };
  const Case cases[] = {
      {"menu-only slot in another case links", [](InstallCatalogue&) {}, 2, nullptr},
      {"trailing backslash breaks the link",
       [](InstallCatalogue& c) { SetText(c.Slot[2].TargetDir, "SAMMLUNG\\SCHACH\\"); }, 2, "links to no offered program"},
      {"a menu-only slot does not link to another menu-only slot",
       [](InstallCatalogue& c) { SetSlot(c, 12, "EXTRA", "Extra", 0, 1); SetSlot(c, 13, "EXTRA", "Extra 2", 0, 1); },
       13, "links to no offered program"},
      {"MenuOnly 2 is never linked and not warned of",
       [](InstallCatalogue& c) { SetSlot(c, 12, "NIRGENDS", "Nie", 0, 2); }, 12, nullptr},
      {"empty description with a target", [](InstallCatalogue& c) { SetText(c.Slot[12].TargetDir, "SPIELE"); }, 12,
       "never offered"},
      {"empty description of a linked menu entry", [](InstallCatalogue& c) { c.Slot[3].Description.Clear(); }, 3,
       "ends the menu list"},
      {"Kind 3 on an offered slot", [](InstallCatalogue& c) { c.Slot[9].Kind = 3; }, 9, "installs nothing"},
      {"Kind 0 on a menu-only slot is fine", [](InstallCatalogue& c) { c.Slot[4].Kind = 0; }, 4, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallCatalogue catalogue = SpreadCatalogue();
    c.change(catalogue);
    std::vector<std::string> warnings = WarningsOf(catalogue, c.slot);
    if (!c.warning) {
      EXPECT_TRUE(warnings.empty()) << warnings.front();
      continue;
    }
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
  }
}

TEST(CatalogShow, WarnsOfLengthBytesOverTheCapacityAndShowsWhatTheInstallerTakes) {
  catalog::Record record;
  EncodeCatalogueRecord(SpreadCatalogue(), record);
  record[kTitleOffset] = 51;
  record[kDescriptionOffset + 61 * 4] = 200;  // slot 5
  std::string text = catalog::RenderCatalogue(record);
  EXPECT_NE(text.find("WARNING: the length byte of Title says 51, more than its capacity 50"), std::string::npos);
  EXPECT_NE(text.find("WARNING: the length byte of Description says 200, more than its capacity 60"), std::string::npos);
  std::string nul_pictures;
  for (int i = 0; i < 56; ++i) nul_pictures += "\u2400";
  EXPECT_NE(text.find("Description = \"Dame" + nul_pictures + "\"\n"), std::string::npos)
      << "the installer's 60 characters: the name and the zero bytes behind it";
}

TEST(CatalogBuild, ReportsTheLineAndTheFieldOfEachError) {
  struct Case {
    std::string text;
    int line;
    const char* field;
    const char* message;
  };
  const Case cases[] = {
      {"; " + std::string(500, '-') + "\n[Slot 1]\nDescription = \"" + std::string(300, 'x') + "\"\n", 3,
       "Description", "300 characters, at most 60"},
      {"[Slot 1]\nDescription = " + std::string(70000, 'x') + "\n", 2, "", "longer than 60000 bytes"},
      {"[Catalogue]\n\nTitle = \"123456789012345678901234567890123456789012345678901\"\n", 3, "Title",
       "51 characters, at most 50"},
      {"[Slot 4]\nTargetDir = \"ABCDEFGHIJKLMNOPQRSTUVWXYZ\"\n", 2, "TargetDir", "26 characters, at most 25"},
      {"[Slot 1]\nDescription = \"Preis: 5 €\"\n", 2, "Description", "is not in code page 437"},
      {"[Slot 1]\nDescription = \"\xC3\"\n", 2, "Description", "not valid UTF-8"},
      {"[Slot 1]\nKind = 1\nColour = blau\n", 3, "Colour", "unknown key"},
      {"[Catalogue]\nDescription = x\n", 2, "Description", "unknown key in [Catalogue]"},
      {"[Slot 30]\nKind = 1\n[Slot 31]\nKind = 1\n", 3, "[Slot 31]", "more than 30 slots"},
      {"[Slot 0]\n", 1, "[Slot 0]", "numbered 1 to 30"},
      {"[Programme]\n", 1, "[Programme]", "unknown section"},
      {"Title = x\n", 1, "Title", "outside any section"},
      {"[Slot 2]\nKind = eins\n", 2, "Kind", "not a whole number"},
      {"[Slot 2]\nMenuOnly = 1 ; extra\n", 2, "MenuOnly", "not a whole number"},
      {"[Slot 2]\nKind = 70000\n", 2, "Kind", "not a whole number"},
      {"[Slot 2]\nKind = 1\nkind = 2\n", 3, "Kind", "given twice"},
      {"[Slot 2]\nStartCommand = \"GO\n", 2, "StartCommand", "closing double quote"},
      {"[Slot 2]\nnur Text\n", 2, "", "expected Key = value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    catalog::ParseResult parsed = catalog::ParseCatalogue(c.text);
    ASSERT_EQ(parsed.errors.size(), 1u) << parsed.errors.front().message;
    EXPECT_EQ(parsed.errors[0].line, c.line);
    EXPECT_EQ(parsed.errors[0].field, c.field);
    EXPECT_NE(parsed.errors[0].message.find(c.message), std::string::npos) << parsed.errors[0].message;
  }
}

// Also with the CR LF line ends of a file written on DOS or Windows.
TEST(CatalogBuild, TakesQuotedValuesWholeAndUnquotedValuesTrimmed) {
  catalog::ParseResult parsed = catalog::ParseCatalogue(
      "; comment\n[catalogue]\ntitle =   Meine Sammlung  \n[slot 3]\n  Description = \"  Zwei ; Leer  \"\n"
      "StartCommand = \"\"GO\"\"\r\nKind = -1\r\nMenuOnly = 65535\n");
  ASSERT_TRUE(parsed.errors.empty()) << parsed.errors.front().message;
  auto text = [](TextView view) { return std::string(reinterpret_cast<const char*>(view.chars), view.length); };
  EXPECT_EQ(text(parsed.catalogue.Title), "Meine Sammlung");
  EXPECT_EQ(text(parsed.catalogue.Slot[3].Description), "  Zwei ; Leer  ");
  EXPECT_EQ(text(parsed.catalogue.Slot[3].StartCommand), "\"GO\"");
  EXPECT_EQ(parsed.catalogue.Slot[3].Kind, -1);
  EXPECT_EQ(parsed.catalogue.Slot[3].MenuOnly, -1);
}

// The command line itself: files, messages and exit codes.
class CatalogCommand : public ::testing::Test {
 protected:
  ScratchDirectory dir;
  kit_test::ProcessResult Run(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), CATALOG_PROGRAM);
    return RunProcess(args, dir.path(), input);
  }
};

TEST_F(CatalogCommand, ShowPrintsWhatBuildTurnsBackIntoTheSameFile) {
  WriteFile(dir / "install.dat", RecordBytes(SpreadCatalogue()));
  auto shown = Run({"show", "install.dat"});
  ASSERT_EQ(shown.exit_code, 0) << shown.output;
  EXPECT_NE(shown.output.find(";   sammeldisk-catalog build THIS-FILE install.dat\n"), std::string::npos)
      << "the header names the command as it was called";
  WriteFile(dir / "katalog.ini", shown.output);
  auto built = Run({"build", "katalog.ini", "neu.dat"});
  ASSERT_EQ(built.exit_code, 0) << built.output;
  EXPECT_EQ(ReadFile(dir / "neu.dat"), ReadFile(dir / "install.dat"));
}

// "-" is standard input where a file is read and standard output where one is written; a
// file named as the text's output is written as build writes a catalogue.
TEST_F(CatalogCommand, ADashIsStandardInputOrOutput) {
  const std::string record = RecordBytes(SpreadCatalogue());
  WriteFile(dir / "install.dat", record);
  const std::string text = Run({"show", "install.dat"}).output;
  ASSERT_NE(text.find("[Slot 9]"), std::string::npos) << text;
  WriteFile(dir / "katalog.ini", text);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    std::string output;   // standard output and error
    const char* file;     // written, with what it holds, or nullptr
    std::string holds;
  };
  const Case cases[] = {
      {"show from standard input", {"show", "-"}, record, text, nullptr, ""},
      {"show to standard output", {"show", "install.dat", "-"}, "", text, nullptr, ""},
      {"show into a file", {"show", "install.dat", "out.ini"}, "", "", "out.ini", text},
      {"build from standard input", {"build", "-", "neu.dat"}, text, "", "neu.dat", record},
      {"build to standard output", {"build", "katalog.ini", "-"}, "", record, nullptr, ""},
      {"build from and to the standard streams", {"build", "-", "-"}, text, record, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = Run(c.args, c.input);
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_EQ(result.output, c.output);
    if (c.file) {
      EXPECT_EQ(ReadFile(dir / c.file), c.holds);
      std::filesystem::remove(dir / c.file);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "-")) << "no file named -";
  auto short_input = Run({"show", "-"}, record.substr(0, 100));
  EXPECT_EQ(short_input.exit_code, 1);
  EXPECT_NE(short_input.output.find("standard input holds 100 bytes"), std::string::npos) << short_input.output;
}

// A FIFO or a directory named as the output keeps what it is (before, a FIFO was replaced by
// a file, and as root so was a device such as /dev/null).
TEST_F(CatalogCommand, AnOutputThatIsNeitherAFileNorABlockDeviceIsRefused) {
  WriteFile(dir / "install.dat", RecordBytes(SpreadCatalogue()));
  WriteFile(dir / "katalog.ini", Run({"show", "install.dat"}).output);
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "ordner");
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"build", "katalog.ini", "fifo"}, {"show", "install.dat", "fifo"}, {"build", "katalog.ini", "ordner"}}) {
    SCOPED_TRACE(args[0] + " " + args[2]);
    auto result = Run(args);
    EXPECT_EQ(result.exit_code, 1) << result.output;
    EXPECT_NE(result.output.find("refusing " + args[2]), std::string::npos) << result.output;
  }
  struct stat info;
  ASSERT_EQ(lstat((dir / "fifo").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_TRUE(std::filesystem::is_empty(dir / "ordner"));
  size_t files = 0;
  for ([[maybe_unused]] const auto& item : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 4u) << "no temporary file is left behind";
}

// Before, a directory as the input ended catalog with an uncaught exception (SIGABRT).
TEST_F(CatalogCommand, AnInputThatCannotBeReadIsAMessage) {
  std::filesystem::create_directory(dir / "ordner");
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"show", "ordner"}, "sammeldisk-catalog: cannot read ordner: Is a directory\n"},
      {{"build", "ordner", "neu.dat"}, "sammeldisk-catalog: cannot read ordner: Is a directory\n"},
      {{"show", "fehlt.dat"}, "sammeldisk-catalog: cannot read fehlt.dat: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    auto result = Run(c.args);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.output, c.message);
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "neu.dat"));
}

TEST_F(CatalogCommand, ShowRefusesAShortFileAndWarnsOfALongOne) {
  std::string bytes = RecordBytes(SpreadCatalogue());
  WriteFile(dir / "short.dat", bytes.substr(0, 5120));
  auto short_file = Run({"show", "short.dat"});
  EXPECT_EQ(short_file.exit_code, 1);
  EXPECT_NE(short_file.output.find("5120 bytes"), std::string::npos) << short_file.output;
  WriteFile(dir / "long.dat", bytes + std::string(879, 'x'));
  auto long_file = Run({"show", "long.dat"});
  EXPECT_EQ(long_file.exit_code, 0);
  EXPECT_NE(long_file.output.find("WARNING: the file holds 6000 bytes; the installer reads only the first 5121"),
            std::string::npos);
}

TEST_F(CatalogCommand, AFailedBuildNamesFileLineAndFieldAndWritesNothing) {
  WriteFile(dir / "bad.ini", "[Catalogue]\nTitle = \"Gut\"\n[Slot 1]\nDescription = \"Preis: 5 €\"\n[Slot 31]\n");
  WriteFile(dir / "old.dat", "older catalogue");
  auto result = Run({"build", "bad.ini", "old.dat"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.output.find("bad.ini:4: Description: character 10 '€' (U+20AC) is not in code page 437"),
            std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("bad.ini:5: [Slot 31]: more than 30 slots"), std::string::npos) << result.output;
  EXPECT_EQ(ReadFile(dir / "old.dat"), "older catalogue") << "an older catalogue stays as it was";
  auto fresh = Run({"build", "bad.ini", "new.dat"});
  EXPECT_EQ(fresh.exit_code, 1);
  size_t files = 0;
  for ([[maybe_unused]] const auto& item : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 2u) << "no output file and no temporary file is left behind";
}

TEST_F(CatalogCommand, AWrongCommandLineNamesTheProblem) {
  struct Case {
    std::vector<std::string> args;
    const char* problem;
  };
  const Case cases[] = {
      {{}, "missing command: show or build"},
      {{"list", "install.dat"}, "unknown command 'list': show or build"},
      {{"build", "katalog.ini"}, "missing operand after 'katalog.ini'"},
      {{"show", "install.dat", "-", "more"}, "extra operand 'more'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    auto result = Run(c.args);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.output, std::string("sammeldisk-catalog: ") + c.problem +
                                 "\nTry 'sammeldisk-catalog --help' for more information.\n");
  }
}

}  // namespace
