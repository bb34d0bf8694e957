#include "tools/medium/new_medium.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "tools/catalog/catalogue_text.h"
#include "tools/codepage/utf8_cp437.h"

namespace fs = std::filesystem;

namespace medium {
namespace {

bool IsFile(const fs::path& path) {
  std::error_code code;
  return fs::is_regular_file(path, code);
}

// The catalogue to fill in: the title and one slot, each field explained where it stands.
std::string CatalogueText(const std::string& title, const std::string& file_name, const std::string& record_name) {
  return "; The catalogue of the collection, in UTF-8. Build the installer's " + record_name + " from it with\n"
         ";   sammeldisk-catalog build " + file_name + " " + record_name + "\n"
         "; Values in double quotes are taken exactly as they stand between the quotes.\n"
         "\n"
         "[Catalogue]\n"
         "Title = \"" + title + "\"\n"
         "\n"
         "; One slot per program or start-menu entry, [Slot 1] to [Slot 30]; see man sammeldisk-catalog.\n"
         "; This example is installed from the self-extracting archive PROGRAMM.EXE on the medium\n"
         "; (sammeldisk-pack PROGRAMM-FOLDER PROGRAMM.EXE) into \\SAMMLUNG\\PROGRAMM on the drive the\n"
         "; user chooses, and its start-menu entry runs PROGRAMM there. The first level of the first\n"
         "; offered slot's TargetDir names the start menu: SAMMLUNG, started as C:\\START SAMMLUNG.\n"
         "; Kind = 2 sets a program up by its InstallCommand instead, run from the medium (?: is the\n"
         "; chosen drive); MenuOnly = 1 adds a start-menu entry for a program of another slot.\n"
         "[Slot 1]\n"
         "TargetDir = \"SAMMLUNG\\PROGRAMM\"\n"
         "Description = \"Programm: was es tut\"\n"
         "Kind = 1\n"
         "ArchiveFile = \"PROGRAMM.EXE\"\n"
         "StartCommand = \"PROGRAMM\"\n"
         "MenuOnly = 0\n";
}

// The overview the start menu shows, in UTF-8 here, code page 437 on the medium.
std::string OverviewText(const std::string& title) {
  std::string text = title + "\n";
  size_t characters = 0;
  for (unsigned char ch : title) characters += (ch & 0xC0) != 0x80;
  text += std::string(characters, '=') + "\n\n";
  text +=
      "Diese Sammlung enthält:\n"
      "\n"
      "  Programm   was es tut\n"
      "\n"
      "Ersetzen Sie diesen Text durch die Übersicht Ihrer Sammlung: höchstens\n"
      "770 Zeilen zu höchstens 80 Zeichen, in Codepage 437 mit CR LF am Zeilenende.\n"
      "sammeldisk-dostext macht eine solche Datei aus UTF-8-Text.\n";
  return text;
}

bool WriteText(const fs::path& path, const std::string& bytes, std::string& error) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << bytes;
  if (file.flush()) return true;
  error = "cannot write " + path.string();
  return false;
}

}  // namespace

std::vector<ProgramFile> ProgramsFor(Target target, const std::string& tool_folder,
                                     const std::string& dos_medium_from_bin, const std::string& start_program,
                                     std::string& error) {
  fs::path bin = tool_folder;
  if (target == Target::kDos) {
    struct Place {
      fs::path folder;
      const char* start_menu;  // the DOS start menu's name there
    };
    const Place places[] = {{bin / "dos", "START.EXE"}, {(bin / dos_medium_from_bin).lexically_normal(), "SMENUE.EXE"}};
    for (const Place& place : places)
      if (IsFile(place.folder / "INSTALL.EXE") && IsFile(place.folder / place.start_menu))
        return {{(place.folder / "INSTALL.EXE").string(), "INSTALL.EXE"},
                {(place.folder / place.start_menu).string(), "SMENUE.EXE"}};
    error = "the DOS programs INSTALL.EXE and START.EXE are neither in " + places[0].folder.string() +
            " (a build with the DOS toolchain) nor, as INSTALL.EXE and SMENUE.EXE, in " + places[1].folder.string() +
            " (where they are installed)";
    return {};
  }
  const fs::path places[] = {(bin / ".." / "medium" / "smenue.exe").lexically_normal(), bin / start_program};
  for (const fs::path& place : places)
    if (IsFile(place)) return {{place.string(), "smenue.exe"}};
  error = "the start-menu program " + start_program + " is not in " + bin.string();
  return {};
}

std::string WhyNoTitle(const std::string& title) {
  for (unsigned char ch : title)
    if (ch < 0x20 || ch == 0x7F) return "the title is one line of text, without control characters";
  catalog::ParseResult parsed = catalog::ParseCatalogue(CatalogueText(title, "CATALOG.INI", "INSTALL.DAT"));
  if (!parsed.errors.empty()) return "the title: " + parsed.errors.front().message;
  const Text<50>& read = parsed.catalogue.Title;
  if (codepage::Utf8ToBytes(title).bytes != std::string(reinterpret_cast<const char*>(read.chars), read.length))
    return "the title does not read back from the catalogue's INI text as it was given";
  return "";
}

bool MakeNewMedium(const std::string& folder, Target target, const std::string& title,
                   const std::vector<ProgramFile>& programs, std::vector<std::string>& written, std::string& error) {
  std::error_code code;
  fs::path root = folder;
  bool created = false;
  if (fs::exists(fs::symlink_status(root, code))) {
    if (!fs::is_directory(root, code)) {
      error = folder + " is there and is not a folder";
      return false;
    }
    if (!fs::is_empty(root, code)) {
      error = code ? "cannot read " + folder + ": " + code.message()
                   : folder + " is not empty; a new medium starts in an empty or new folder";
      return false;
    }
  } else {
    created = fs::create_directory(root, code);
    if (!created) {
      error = "cannot make the folder " + folder + ": " + code.message();
      return false;
    }
  }
  bool dos = target == Target::kDos;
  std::string catalogue_name = dos ? "CATALOG.INI" : "catalog.ini";
  std::string overview_name = dos ? "INFO.TXT" : "info.txt";
  std::string record_name = dos ? "INSTALL.DAT" : "install.dat";
  codepage::Conversion overview = codepage::Utf8ToBytes(OverviewText(title));
  std::string overview_bytes;
  for (char ch : overview.bytes) overview_bytes += ch == '\n' ? std::string("\r\n") : std::string(1, ch);

  bool ok = overview.ok;
  if (!ok) error = "the title cannot be written in code page 437: " + overview.error;
  // Each name is counted as written before it is, so that a file begun is removed with the rest.
  for (const ProgramFile& program : programs) {
    if (!ok) break;
    written.push_back(program.name);
    ok = fs::copy_file(program.source, root / program.name, code);
    if (!ok && code == std::errc::file_exists) written.pop_back();  // not ours
    if (!ok) error = "cannot copy " + program.source + " to " + (root / program.name).string() + ": " + code.message();
  }
  if (ok) written.push_back(catalogue_name), ok = WriteText(root / catalogue_name, CatalogueText(title, catalogue_name, record_name), error);
  if (ok) written.push_back(overview_name), ok = WriteText(root / overview_name, overview_bytes, error);
  if (ok) return true;
  for (const std::string& name : written) fs::remove(root / name, code);
  written.clear();
  if (created) fs::remove(root, code);
  return false;
}

}  // namespace medium
