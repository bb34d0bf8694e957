// What installing every program of the sample collection onto D: leaves, with the host's
// programs and with the DOS programs alike: the files below D:\SAMMEL and the menu data file.
#pragma once
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/directory_names.h"

namespace kit_test {

inline const std::vector<std::string> kSampleInstalledFiles = {
    "GRUSS", "GRUSS/GRUSS.BAT", "GRUSS/LIESMICH.TXT", "GRUSS/ZEIGE.BAT", "NOTIZ", "NOTIZ/NOTIZ.BAT", "UHR", "UHR/UHR.BAT"};

inline const std::string kSampleMenuData =
    "Sammeldisk-Beispielsammlung\r\n"
    "Gru\xE1: ein freundliches Begr\x81\xE1ungsprogramm\r\nGRUSS\r\nD:\\SAMMEL\\GRUSS\\\r\n"
    "Gru\xE1: die Liesmich-Datei lesen\r\nZEIGE\r\nD:\\SAMMEL\\GRUSS\\\r\n"
    "Notizblock: kurze Notizen festhalten\r\nNOTIZ\r\nD:\\SAMMEL\\NOTIZ\\\r\n"
    "Notizblock: alle Notizen lesen\r\nNOTIZ LISTE\r\nD:\\SAMMEL\\NOTIZ\\\r\n"
    "Uhr: Datum und Uhrzeit\r\nUHR\r\nD:\\SAMMEL\\UHR\\\r\n";

// Every file and folder below directory, as relative names in upper case, sorted.
inline std::vector<std::string> UpperCaseTree(const std::filesystem::path& directory) {
  std::vector<std::string> names = test_support::TreeNames(directory);
  for (std::string& name : names)
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return std::toupper(ch); });
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace kit_test
