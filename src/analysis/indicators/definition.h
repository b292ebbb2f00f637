// Indicator definitions: the indicator tables of "TablP.dat", their columns
// in "GrafaP.dat", their source items and formula steps in "POKAS.dat", and
// the per-table text files "<table>.MDS" (result rows) and "<table>.MDV"
// (further sources). They live in the working directory, apart from the
// year directories.
#pragma once

#include "data/paths.h"
#include "platform/interaction.h"
#include "platform/picture.h"
#include "platform/status.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavir::analysis::indicators {

inline constexpr int kSlots = 40;
// Whether a slot number names one of the working slots 1 … 40.
inline constexpr bool isSlot(int slot) { return slot >= 1 && slot <= kSlots; }

// Special codes of TAB:SM.
inline constexpr int kWholeYear = 1;

// Forms with a meaning of their own to the engine.
inline constexpr int kRegionValuesForm = 998;
inline constexpr int kPopulationForm = 999;
inline constexpr int kPopulationColumnOfRow = 99;  // POK:CODGR: the row's own population column

struct IndicatorTable {
    int number = 0;  // TAB:UNICODT
    int form = 0;    // TAB:CODFORM
    std::string name;  // first 150 characters of TAB:NAME
    int columns = 0;   // TAB:A
    int type = 0;      // TAB:TYPE: the row modes offered
    int special = 0;   // TAB:SM
    int firstYear = 0;
    int lastYear = 0;
    std::string templateName;  // characters 11-25 of TAB:NAMEL, blank for the default
    int successor = 0;         // characters 30-34 of TAB:NAMEL

    bool validIn(int year) const { return firstYear <= year && year <= lastYear; }
    bool twoYearsAllowed() const { return successor <= 0 && special <= 7; }
    bool rowFiles() const { return special == 7 || special == 8; }           // ".MDS"
    bool sourceFile() const { return special >= 7 && special <= 9; }         // ".MDV"
};

// TAB:NAMEL's packed parameters into `table`.
void readPackedParameters(std::string_view namel, IndicatorTable& table);

struct IndicatorColumn {
    int number = 0;          // GRA:COD, also the slot it shows
    std::string heading;     // GRA:NAME, up to 80 characters
    std::string shortHeading;  // GRA:NAMEL
    std::string format;         // GRA:FORMAT without the adaptive flag
    platform::Picture picture;  // the plain picture when GRA:FORMAT is blank
    bool adaptive = false;      // GRA:FORMAT begins with "1"
    int printWidth = 9;         // GRA:L, 9 when 0
};

// One source item: a value column read into a working slot.
struct SourceItem {
    int column = 0;     // OTC:DATA index; 99 with form 999: the row's population column
    int slot = 0;       // 1 … 40
    int territory = 0;  // POK:HISLO in nosology mode: 0 none, 1 regional, 2 cities, 3 districts
    int64_t period = 0; // the period it requires; 0 any of the range
};

// Consecutive items of one form and row, read together.
struct SourceGroup {
    int form = 0;
    int table = 0;
    int row = 0;           // 0: no fixed row
    int formType = 0;      // FOR:TIP; 0 for an annual form or one the year does not describe
    bool subtract = false; // ".MDV" lines marked "-"
    std::vector<SourceItem> items;
};

enum Operation { kAssign = 0, kAdd = 1, kSubtract = 2, kMultiply = 3, kDivide = 4, kDivideByPeriods = 5 };

// slot target := slot target (operation) operand.
struct FormulaStep {
    int target = 0;
    int operand = 0;      // 0: the constant
    double constant = 0;  // POK:HISLO: the constant, or a condition's threshold
    int operation = 0;
    int condition = 0;    // 0 none; 1-3 set-value; 11-13 fraction
    int value = 0;        // POK:UNICODSTR: the value set, or the numerator slot
};

// A result row of a ".MDS" file.
struct ListedRow {
    int unicod = 0;
    int population = 0;  // STR:CODNAS
    std::string code;
    int number = 0;
    std::string name;
};

struct Definition {
    IndicatorTable table;
    std::vector<IndicatorColumn> columns;  // 1 … TAB:A
    std::vector<SourceGroup> sources;      // from POKAS.dat
    std::vector<SourceGroup> listedSources;  // from ".MDV"
    std::vector<FormulaStep> steps;
    std::vector<ListedRow> listedRows;     // from ".MDS"
    bool yearStartItems = false;           // some item reads period 1 (POK:SNAK 20)
    int64_t lower = 0;                     // the period range, extended by POK:MES
    int64_t upper = 0;
};

inline constexpr std::string_view kNoItemsMessage = "показатель не введен";
inline constexpr std::string_view kBadStepMessage = "Проверте формулу";

// The indicator tables, in the order of their numbers. `form` 0 gives those
// of every form; only tables valid for `year` are listed.
platform::Status listTables(const data::Installation& installation, int form, int year,
                            std::vector<IndicatorTable>& out);

// One indicator table; fails with a message when it does not exist.
platform::Status readTable(const data::Installation& installation, int number, IndicatorTable& out);

// Loads everything an indicator table needs for a computation in `year`
// over the period range [lower, upper]. Steps and source items naming a slot
// outside 1 … 40 are told one by one and dropped (a source item's slot 0
// stays: it ends its group's reading); text-file lines that do not read are
// told and skipped.
// A table without source items is told ("показатель не введен") and fails.
platform::Status loadDefinition(const data::Installation& installation, const IndicatorTable& table, int year,
                                int64_t lower, int64_t upper, platform::Interaction& ui, Definition& out);

// The lines of a ".MDS" / ".MDV" file read into rows / sources; a line that
// does not read is told and skipped.
std::vector<ListedRow> readListedRows(const std::vector<std::string>& lines);
std::vector<SourceGroup> readListedSources(const std::vector<std::string>& lines, int table, platform::Interaction& ui);

}  // namespace tavir::analysis::indicators
