// Files of the import folder that show how the imports refuse and warn: a
// billing table with a row and a form the reference lacks, a table that does
// not read, and an old-format file with facilities of two districts, one of
// whose reports the value file holds already.
#pragma once

#include "demo/generate.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tavir::demo {

// A case file with what it shows, for the README.
struct ImportCase {
    std::string file;
    std::string what;
};

platform::Status writeImportCases(const std::filesystem::path& importDir, const Reference& reference,
                                  const Generated& generated, const std::vector<Facility>& facilities,
                                  std::vector<ImportCase>& cases);

}  // namespace tavir::demo
