// A medium's catalogue file, read into the installer's own record.
#pragma once
#include <cstddef>
#include <string>

#include "install/catalogue.h"

namespace medium {

// Decodes the catalogue in path; false when the file is not one catalogue record long. size
// is what the file holds.
bool ReadCatalogueFile(const std::string& path, InstallCatalogue& catalogue, size_t& size);

}  // namespace medium
