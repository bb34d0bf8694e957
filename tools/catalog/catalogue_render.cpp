#include <string>

#include "tools/catalog/catalogue_text.h"
#include "tools/codepage/utf8_cp437.h"

namespace catalog {
namespace {

struct TextField {
  const char* name;
  uint16_t offset;
  uint8_t capacity;
};
constexpr TextField kSlotTexts[] = {
    {"TargetDir", kTargetDirOffset, 25},       {"Description", kDescriptionOffset, 60},
    {"ArchiveFile", kArchiveFileOffset, 25},   {"StartCommand", kStartCommandOffset, 25},
    {"InstallCommand", kInstallCommandOffset, 25},
};

uint8_t StoredLength(const Record& record, const TextField& field, int slot) {
  return record[field.offset + (field.capacity + 1) * (slot - 1)];
}

bool SameTextUpperCased(TextView a, TextView b) {
  if (a.length != b.length) return false;
  for (uint8_t i = 0; i < a.length; ++i)
    if (UpCase(a.chars[i]) != UpCase(b.chars[i])) return false;
  return true;
}

bool IsOffered(const CatalogueEntry& entry) { return entry.MenuOnly == 0 && !entry.Description.Empty(); }

bool OtherFieldsFilled(const CatalogueEntry& entry) {
  return !entry.TargetDir.Empty() || !entry.ArchiveFile.Empty() || !entry.StartCommand.Empty() ||
         !entry.InstallCommand.Empty() || entry.Kind != 0;
}

bool IsEmptySlot(const CatalogueEntry& entry) {
  return entry.Description.Empty() && !OtherFieldsFilled(entry) && entry.MenuOnly == 0;
}

// Offered slots whose program a menu-only slot j joins in the start menu.
std::vector<int> LinkedPrograms(const InstallCatalogue& catalogue, int j) {
  std::vector<int> slots;
  const CatalogueEntry& entry = catalogue.Slot[j];
  if (entry.MenuOnly != 1) return slots;
  for (int i = 1; i <= kCatalogueSlots; ++i)
    if (IsOffered(catalogue.Slot[i]) && SameTextUpperCased(entry.TargetDir, catalogue.Slot[i].TargetDir))
      slots.push_back(i);
  return slots;
}

// The position of an offered slot in the installer's program list.
int ListNumber(const InstallCatalogue& catalogue, int slot) {
  int number = 0;
  for (int i = 1; i <= slot; ++i)
    if (IsOffered(catalogue.Slot[i])) ++number;
  return number;
}

std::string Quoted(TextView text) {
  std::string bytes(reinterpret_cast<const char*>(text.chars), text.length);
  return "\"" + codepage::BytesToUtf8(bytes) + "\"";
}

std::string KindMeaning(int16_t kind, bool offered) {
  switch (kind) {
    case kInstallByArchive:
      return "Kind 1: a self-extracting archive; ArchiveFile is copied from the medium into TargetDir, "
             "run there and deleted";
    case kInstallByCommand:
      return "Kind 2: InstallCommand is run through the command interpreter from the medium, "
             "its first ?: standing for the chosen drive";
    default:
      return offered ? "Kind " + std::to_string(kind) + ": no way of installing; the program is listed, "
                           "but confirming its installation does nothing"
                     : "Kind " + std::to_string(kind) + ": not used, since the slot is not offered";
  }
}

std::string MenuOnlyMeaning(int16_t menu_only) {
  if (menu_only == 0) return "MenuOnly 0: offered in the program list when Description is not empty";
  if (menu_only == 1)
    return "MenuOnly 1: not offered; an extra start-menu entry for the installed program "
           "with the same TargetDir";
  return "MenuOnly " + std::to_string(menu_only) + ": neither offered nor ever added to a start menu";
}

std::string SlotSummary(const InstallCatalogue& catalogue, int slot) {
  const CatalogueEntry& entry = catalogue.Slot[slot];
  if (IsEmptySlot(entry)) return "empty slot: nothing to install (Kind 0), not offered and in no menu";
  if (IsOffered(entry)) return "offered: program " + std::to_string(ListNumber(catalogue, slot)) + " of the list";
  if (entry.MenuOnly == 1) {
    std::vector<int> programs = LinkedPrograms(catalogue, slot);
    if (programs.empty()) return "menu-only entry, linked to no offered program";
    std::string text = "menu-only entry, added to the start menu after";
    for (size_t k = 0; k < programs.size(); ++k)
      text += std::string(k ? " and" : "") + " program " + std::to_string(ListNumber(catalogue, programs[k])) +
              " (slot " + std::to_string(programs[k]) + ")";
    return text + " when it is installed";
  }
  if (entry.MenuOnly == 0) return "not offered: the description is empty";
  return "never used: MenuOnly is neither 0 nor 1";
}

// A comment line, wrapped at word boundaries so that it reads in a terminal; continuation lines
// are indented.
void AppendComment(std::string& out, const std::string& text) {
  constexpr size_t kWidth = 96;
  if (text.size() + 2 <= kWidth) {
    out += "; " + text + "\n";
    return;
  }
  std::string line = "; ";
  bool line_empty = true;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(start, end - start);
    start = end + 1;
    if (!line_empty && line.size() + 1 + word.size() > kWidth) {
      out += line + "\n";
      line = ";   ";
      line_empty = true;
    }
    if (!line_empty) line += ' ';
    line += word;
    line_empty = false;
  }
  out += line + "\n";
}

}  // namespace

std::vector<Warning> FindWarnings(const Record& record) {
  InstallCatalogue catalogue;
  DecodeCatalogueRecord(record, catalogue);
  std::vector<Warning> warnings;
  if (record[kTitleOffset] > 50)
    warnings.push_back({0, "the length byte of Title says " + std::to_string(record[kTitleOffset]) +
                               ", more than its capacity 50; the installer takes 50 characters"});
  for (int slot = 1; slot <= kCatalogueSlots; ++slot) {
    const CatalogueEntry& entry = catalogue.Slot[slot];
    for (const TextField& field : kSlotTexts) {
      uint8_t length = StoredLength(record, field, slot);
      if (length > field.capacity)
        warnings.push_back({slot, std::string("the length byte of ") + field.name + " says " + std::to_string(length) +
                                      ", more than its capacity " + std::to_string(field.capacity) +
                                      "; the installer takes " + std::to_string(field.capacity) + " characters"});
    }
    if (entry.MenuOnly == 1 && LinkedPrograms(catalogue, slot).empty())
      warnings.push_back({slot, "this menu-only entry links to no offered program: no offered slot has the TargetDir " +
                                    Quoted(entry.TargetDir) +
                                    " (compared after upper-casing a to z, as stored, trailing backslashes "
                                    "and drive included), so it never reaches a start menu"});
    if (entry.Description.Empty() && OtherFieldsFilled(entry)) {
      if (entry.MenuOnly == 1)
        warnings.push_back({slot, "the Description is empty: as a start-menu entry its empty caption ends "
                                  "the menu list there"});
      else
        warnings.push_back({slot, "the Description is empty but other fields are filled: an empty "
                                  "description marks an empty slot, so it is never offered"});
    }
    if (IsOffered(entry) && entry.Kind != kInstallByArchive && entry.Kind != kInstallByCommand)
      warnings.push_back({slot, "Kind " + std::to_string(entry.Kind) +
                                    " on an offered slot: the program is listed, but confirming its "
                                    "installation installs nothing and a full installation passes over it"});
  }
  return warnings;
}

std::string RenderCatalogue(const Record& record, uint64_t file_size, const std::string& program) {
  InstallCatalogue catalogue;
  DecodeCatalogueRecord(record, catalogue);
  std::vector<Warning> warnings = FindWarnings(record);
  auto append_warnings = [&](std::string& out, int slot) {
    for (const Warning& warning : warnings)
      if (warning.slot == slot) AppendComment(out, "WARNING: " + warning.message);
  };

  std::string out;
  AppendComment(out, "The installation catalogue install.dat as text; turn it back into the record with");
  AppendComment(out, "  " + program + " build THIS-FILE install.dat");
  AppendComment(out, "A value in double quotes is taken exactly as it stands between the first and the");
  AppendComment(out, "last quote, spaces included. Texts are UTF-8 here and code page 437 in the record;");
  AppendComment(out, "control bytes show as the pictures \xE2\x90\x80 to \xE2\x90\x9F (00h to 1Fh).");
  AppendComment(out, "Capacities: Title 50, Description 60, the other texts 25 characters.");
  AppendComment(out, "Lines starting with ';' are comments.");
  if (file_size > kCatalogueRecordBytes)
    AppendComment(out, "WARNING: the file holds " + std::to_string(file_size) +
                           " bytes; the installer reads only the first " + std::to_string(kCatalogueRecordBytes));
  out += "\n[Catalogue]\n";
  append_warnings(out, 0);
  out += "Title = " + Quoted(catalogue.Title) + "\n";

  for (int slot = 1; slot <= kCatalogueSlots; ++slot) {
    const CatalogueEntry& entry = catalogue.Slot[slot];
    bool offered = IsOffered(entry);
    out += "\n[Slot " + std::to_string(slot) + "]\n";
    AppendComment(out, SlotSummary(catalogue, slot));
    append_warnings(out, slot);
    out += "TargetDir = " + Quoted(entry.TargetDir) + "\n";
    out += "Description = " + Quoted(entry.Description) + "\n";
    bool empty = IsEmptySlot(entry);
    if (!empty) AppendComment(out, KindMeaning(entry.Kind, offered));
    out += "Kind = " + std::to_string(entry.Kind) + "\n";
    out += "ArchiveFile = " + Quoted(entry.ArchiveFile) + "\n";
    out += "StartCommand = " + Quoted(entry.StartCommand) + "\n";
    out += "InstallCommand = " + Quoted(entry.InstallCommand) + "\n";
    if (!empty) AppendComment(out, MenuOnlyMeaning(entry.MenuOnly));
    out += "MenuOnly = " + std::to_string(entry.MenuOnly) + "\n";
  }
  return out;
}

}  // namespace catalog
