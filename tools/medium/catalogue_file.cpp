#include "tools/medium/catalogue_file.h"

#include <algorithm>

#include "tools/output/whole_file.h"

namespace medium {

bool ReadCatalogueFile(const std::string& path, InstallCatalogue& catalogue, size_t& size) {
  std::string bytes;
  bool read = whole_file::Read(path, bytes);
  size = bytes.size();
  if (!read) return false;
  if (size != kCatalogueRecordBytes) return false;
  uint8_t record[kCatalogueRecordBytes];
  std::copy(bytes.begin(), bytes.end(), record);
  DecodeCatalogueRecord(record, catalogue);
  return true;
}

}  // namespace medium
