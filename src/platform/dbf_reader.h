// Reading dBase tables (the billing program's tables) through shapelib. A
// table from outside is checked before shapelib sees it: header, field
// descriptors, record length and file size must agree, or the table is
// refused with the reason. Character fields come back as UTF-8, converted
// from the code page of the table's language-driver byte (CP866 when unset).
#pragma once

#include "platform/status.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tavir::platform {

struct DbfColumn {
    std::string name;
    char type = 'C';  // dBase field type letter
    int width = 0;    // bytes
};

struct DbfTable {
    std::vector<DbfColumn> columns;
    // The rows not marked deleted, each with one text per column, trailing
    // blanks removed.
    std::vector<std::vector<std::string>> rows;
};

// The whole table, or a failure naming the file and what is wrong with it.
Status readDbf(const std::filesystem::path& path, DbfTable& table);

// The characters of a CP866 (DOS Cyrillic) text in UTF-8.
std::string cp866ToUtf8(std::string_view bytes);

}  // namespace tavir::platform
