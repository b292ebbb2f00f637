// Saved breakdown definitions: a named list of cells (RASRESN, one record per
// definition; RASRES, one record per cell). A cell is stored by year, form,
// row unique code and value index only; loading completes it from the
// reference files of the year it is loaded in.
#pragma once

#include "analysis/breakdown.h"
#include "data/paths.h"
#include "data/records.h"
#include "platform/status.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tavir::analysis {

// Every definition in number order; an installation without the file has none.
platform::Status listDefinitions(const data::Installation& installation, std::vector<data::Rasresn>& out);

// The largest stored number + 1, or 1.
int nextDefinitionNumber(const std::vector<data::Rasresn>& definitions);

// Stores the definition record (the file is created when missing).
platform::Status addDefinition(const data::Installation& installation, int number, const std::string& name);

// Replaces the cells of definition `number` by the marks, in list order, in
// one transaction.
platform::Status saveDefinitionCells(const data::Installation& installation, int number,
                                     const std::vector<Mark>& marks);

// The marks of definition `number` in stored order, each for `year` and the
// period range, completed from that year's reference files: the row gives
// table, row code and description (STR:NAME, "/" + STR:POL when set, a blank
// and STR:CODMKB), the column (GRA:COD = value index + TAB:SM) its number,
// name and picture; a missing column is named "???" + its number.
platform::Status loadDefinition(const data::Installation& installation, int number, int year, int64_t mes1,
                                int64_t mes2, std::vector<Mark>& out);

}  // namespace tavir::analysis
