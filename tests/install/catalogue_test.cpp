// The install.dat record and the list of offered programs built from it.
#include <gtest/gtest.h>

#include <cstring>

#include "install_test_support.h"
#include "toolkit/toolkit.h"

namespace {

using install_test::CatalogueBytes;
using install_test::Slot;
using install_test::Str;

// Runs the decoder on a buffer of exactly one record. Shorter input leaves the rest zero, which
// reads as empty texts and zero integers; longer input is cut. The result is a local catalogue, so
// the global one used by BuildVisibleList stays untouched.
InstallCatalogue Decode(const std::string& bytes) {
  uint8_t record[kCatalogueRecordBytes] = {};
  std::memcpy(record, bytes.data(), std::min(bytes.size(), sizeof record));
  InstallCatalogue catalogue;
  DecodeCatalogueRecord(record, catalogue);
  return catalogue;
}

TEST(CatalogueRecord, FieldsLieAtTheirOffsetsAndIntegersAreLittleEndian) {
  std::string bytes(kCatalogueRecordBytes, '\0');
  // Writes a text as the record stores it: a length byte, then the characters. The bytes behind it
  // stay as they are.
  auto text = [&](size_t offset, const std::string& value) {
    bytes[offset] = static_cast<char>(value.size());
    bytes.replace(offset + 1, value.size(), value);
  };
  text(0, "Titel");
  // Slot n of a field lies at base + size * (n - 1), where a text takes its capacity plus the
  // length byte. TargetDir holds 25 characters, so slot 30 starts at 51 + 26 * 29 = 805 and the
  // field ends at 831, where Description begins.
  text(51 + 26 * 29, "D:\\LETZTER");                // TargetDir of slot 30
  text(831 + 61 * 1, "Zweite Beschreibung");        // Description of slot 2
  bytes[2661 + 2 * 2] = 0x02;                        // Kind of slot 3 = 0x0102
  bytes[2661 + 2 * 2 + 1] = 0x01;
  text(2721 + 26 * 3, "ARCH.EXE");                   // ArchiveFile of slot 4
  text(3501 + 26 * 4, "START");                      // StartCommand of slot 5
  text(4281 + 26 * 5, "?:\\INST.BAT");               // InstallCommand of slot 6
  // Both bytes 0xFF must decode to -1, which shows that the integers are signed.
  bytes[5061 + 2 * 29] = static_cast<char>(0xFF);    // MenuOnly of slot 30 = -1
  bytes[5061 + 2 * 29 + 1] = static_cast<char>(0xFF);

  InstallCatalogue c = Decode(bytes);
  EXPECT_EQ(Str(c.Title), "Titel");
  EXPECT_EQ(Str(c.Slot[30].TargetDir), "D:\\LETZTER");
  EXPECT_EQ(Str(c.Slot[2].Description), "Zweite Beschreibung");
  EXPECT_EQ(c.Slot[3].Kind, 0x0102);
  EXPECT_EQ(Str(c.Slot[4].ArchiveFile), "ARCH.EXE");
  EXPECT_EQ(Str(c.Slot[5].StartCommand), "START");
  EXPECT_EQ(Str(c.Slot[6].InstallCommand), "?:\\INST.BAT");
  EXPECT_EQ(c.Slot[30].MenuOnly, -1);
  // A slot nobody wrote to comes out as zero and empty, so no neighbour's field has spilled into
  // it.
  EXPECT_EQ(c.Slot[1].Kind, 0);
  EXPECT_TRUE(c.Slot[1].TargetDir.Empty());
}

// A stored length of 120 exceeds every capacity here and must be cut to 50, 60 or 25. Kind has no
// length byte: its two bytes of 0x78 simply form 0x7878.
TEST(CatalogueRecord, LengthBytesBeyondCapacityAreCut) {
  std::string bytes(kCatalogueRecordBytes, 'x');  // every length byte is 'x' = 120
  InstallCatalogue c = Decode(bytes);
  EXPECT_EQ(c.Title.length, 50);
  for (int i = 1; i <= 30; ++i) {
    EXPECT_EQ(c.Slot[i].TargetDir.length, 25);
    EXPECT_EQ(c.Slot[i].Description.length, 60);
    EXPECT_EQ(c.Slot[i].ArchiveFile.length, 25);
    EXPECT_EQ(c.Slot[i].StartCommand.length, 25);
    EXPECT_EQ(c.Slot[i].InstallCommand.length, 25);
    EXPECT_EQ(c.Slot[i].Kind, 0x7878);
  }
  // The capped title is the 50 stored characters, not a neighbour's bytes.
  EXPECT_EQ(Str(c.Title), std::string(50, 'x'));
}

TEST(CatalogueRecord, EncodingAndDecodingGiveTheSameCatalogue) {
  // The key 7 is the slot number, and the values follow in the order target, description, kind,
  // archive, start command, install command, menu-only. The byte 0x84 must pass through both
  // directions unchanged.
  std::string bytes = CatalogueBytes("Sammlung \x84", {{7, Slot{"spiele\\x", "Beschreibung", 2, "A.EXE", "S", "I ?:", 1}}});
  ASSERT_EQ(bytes.size(), kCatalogueRecordBytes);
  InstallCatalogue c = Decode(bytes);
  EXPECT_EQ(Str(c.Title), "Sammlung \x84");
  EXPECT_EQ(Str(c.Slot[7].TargetDir), "spiele\\x");
  EXPECT_EQ(c.Slot[7].Kind, 2);
  EXPECT_EQ(c.Slot[7].MenuOnly, 1);
  EXPECT_EQ(Str(c.Slot[7].InstallCommand), "I ?:");
}

class VisibleListTest : public headless::Fixture {};

// A slot is offered when it has a description and its MenuOnly is 0. Slots 1, 5 and 9 pass and
// become entries 1, 2 and 3; slots 2 and 3 fail on MenuOnly, slot 4 on its empty description. Slot
// 9 shows that an empty target and kind 0 do not keep a slot out.
TEST_F(VisibleListTest, OfferedSlotsAreCompactedInCatalogueOrder) {
  uint8_t record[kCatalogueRecordBytes];
  std::string bytes = CatalogueBytes("T", {{1, Slot{"A", "Eins", 1}},
                                          {2, Slot{"A", "Nur im Menue", 1, "", "", "", 1}},
                                          {3, Slot{"A", "Nie", 1, "", "", "", 2}},
                                          {4, Slot{"VOLL", "", 1}},  // no description: not offered
                                          {5, Slot{"B", "Fuenf", 3}},
                                          {9, Slot{"", "Neun", 0}}});
  std::memcpy(record, bytes.data(), sizeof record);
  // The global Catalogue has to be filled before BuildVisibleList, which takes its slots from
  // there.
  DecodeCatalogueRecord(record, Catalogue);
  BuildVisibleList();
  EXPECT_EQ(Str(Catalogue.Title), "T");
  EXPECT_EQ(Str(VisibleEntry(1).Description), "Eins");
  EXPECT_EQ(Str(VisibleEntry(2).Description), "Fuenf");
  EXPECT_EQ(VisibleEntry(2).Kind, 3);
  EXPECT_EQ(Str(VisibleEntry(3).Description), "Neun");
  // Entries behind the last offered one must be blank in all fields, not leftovers or copies of
  // catalogue slots.
  for (int i = 4; i <= 30; ++i) {
    EXPECT_TRUE(VisibleEntry(i).Description.Empty()) << i;
    EXPECT_TRUE(VisibleEntry(i).TargetDir.Empty()) << i;
    EXPECT_EQ(VisibleEntry(i).Kind, 0) << i;
  }
  // One past the last entry is a permitted question and gives an empty entry.
  EXPECT_TRUE(VisibleEntry(31).Description.Empty());
  // The catalogue itself keeps its menu-only slots.
  EXPECT_EQ(Str(Catalogue.Slot[2].Description), "Nur im Menue");
}

TEST_F(VisibleListTest, AllThirtySlotsCanBeOffered) {
  std::vector<Slot> slots;
  for (int i = 1; i <= 30; ++i) slots.push_back(Slot{"D" + std::to_string(i), "P" + std::to_string(i), 1});
  uint8_t record[kCatalogueRecordBytes];
  // The temporary string lives until the end of this statement, long enough for the copy.
  std::memcpy(record, CatalogueBytes("T", slots).data(), sizeof record);
  DecodeCatalogueRecord(record, Catalogue);
  BuildVisibleList();
  for (int i = 1; i <= 30; ++i) EXPECT_EQ(Str(VisibleEntry(i).Description), "P" + std::to_string(i));
}

// ---- Reading install.dat in the whole program ---------------------------------------------

class ReadCatalogueFlow : public headless::Fixture {};

TEST_F(ReadCatalogueFlow, MissingFileEndsThroughTheDialogWithCode2) {
  headless::ScratchDrives drives("C");
  drives.Start();
  // The one key closes the error dialog. The exit code 2 is the DOS code for a file not found.
  headless::Key(13);
  EXPECT_EQ(headless::RunProgram(InstallMain, {}), 2);
  EXPECT_EQ(headless::Text(17, 14, 45), "Es wurde eine benötigte Datei nicht gefunden.");
}

// The last field, MenuOnly, ends at 5061 + 2 * 30 = 5121, so 5120 bytes leave the record one byte
// short. No key is queued: a dialog waiting for one would end the run with another code.
TEST_F(ReadCatalogueFlow, ShortFileIsRunTimeError100WithoutDialog) {
  headless::ScratchDrives drives("C");
  drives.WriteFile("medium/install.dat", CatalogueBytes("T", {Slot{"A", "Eins", 1}}).substr(0, 5120));
  drives.Start();
  EXPECT_EQ(headless::RunProgram(InstallMain, {}), 100);
  EXPECT_EQ(headless::KeysLeft(), 0u);
  EXPECT_NE(headless::ScreenText().find("100"), std::string::npos) << headless::ScreenText();
  EXPECT_EQ(headless::ScreenText().find("I/O Fehler"), std::string::npos);
}

TEST_F(ReadCatalogueFlow, LongerFileUsesTheFirstRecord) {
  headless::ScratchDrives drives("C");
  std::string bytes = CatalogueBytes("Lange Datei", {Slot{"A", "Eins", 1}});
  // Pads the file to 6000 bytes with a filler that must not show up in the catalogue.
  bytes += std::string(6000 - bytes.size(), '\x05');
  drives.WriteFile("medium/install.dat", bytes);
  drives.Start();
  install_test::ListKeys("");
  EXPECT_EQ(headless::RunProgram(InstallMain, {}), 0);
  EXPECT_EQ(Str(Catalogue.Title), "Lange Datei");
  EXPECT_EQ(Str(VisibleEntry(1).Description), "Eins");
}

}  // namespace

namespace {

TEST_F(ReadCatalogueFlow, ArbitraryBytesAreShownWithoutHarm) {
  // Every byte value somewhere in the texts, control characters included; all 30 slots
  // offered, no slot naming a drive.
  std::string bytes(kCatalogueRecordBytes, '\0');
  // A linear congruential generator with a fixed seed gives the same bytes on every run, so a
  // failure can be repeated. The unsigned arithmetic wraps by definition, and the byte is taken
  // from bits 16 to 23.
  uint32_t state = 12345;
  for (char& b : bytes) {
    state = state * 1103515245u + 12345u;
    b = static_cast<char>(state >> 16);
  }
  // Only the bytes that steer the key script are fixed. An empty target makes the installer ask
  // for the drive, the description lengths run from 40 to 69, and MenuOnly 0 offers the slot.
  // Everything else stays arbitrary.
  for (int i = 0; i < 30; ++i) {
    bytes[kTargetDirOffset + 26 * i] = 0;
    bytes[kDescriptionOffset + 61 * i] = static_cast<char>(40 + i);  // never empty
    bytes[kMenuOnlyOffset + 2 * i] = 0;
    bytes[kMenuOnlyOffset + 2 * i + 1] = 0;
  }
  headless::ScratchDrives drives("C");
  drives.WriteFile("medium/install.dat", bytes);
  drives.Start();
  headless::Key(13);
  // More presses than the 30 entries need, so the bar also has to stop at the last one.
  for (int k = 0; k < 35; ++k) headless::Key('2');
  headless::Keys("\rcn");  // install the last one: drive C, then no
  headless::Keys("i ");    // nothing installed: the refusal and its key
  headless::Keys("q");
  EXPECT_EQ(headless::RunProgram(InstallMain, {}), 0);
  EXPECT_EQ(headless::KeysLeft(), 0u);
  EXPECT_EQ(TopIndex, 19);
  // Slot i was given length 40 + i - 1: slot 21 has exactly 60, and from slot 22 on the stored 61
  // and more are cut to 60.
  for (int i = 1; i <= 30; ++i) EXPECT_EQ(VisibleEntry(i).Description.length, 40 + i - 1 > 60 ? 60 : 40 + i - 1);
}

}  // namespace
