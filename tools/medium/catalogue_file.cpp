#include "tools/medium/catalogue_file.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace medium {

bool ReadCatalogueFile(const std::string& path, InstallCatalogue& catalogue, size_t& size) {
  std::ifstream file(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  size = bytes.size();
  if (size != kCatalogueRecordBytes) return false;
  uint8_t record[kCatalogueRecordBytes];
  std::copy(bytes.begin(), bytes.end(), record);
  DecodeCatalogueRecord(record, catalogue);
  return true;
}

}  // namespace medium
