// The indicator engine: report cells summed into 40 working values per result
// row (a district, a facility or a report row), then the table's formula
// steps applied to every row, for one year, two years side by side or a
// series of years. Computed from the report list's request; nothing is
// written.
#pragma once

#include "analysis/indicators/definition.h"
#include "registry/analysis_request.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavir::analysis::indicators {

enum class Mode { Districts = 1, Nosologies = 2, Facilities = 3 };

// Row keys with a meaning of their own.
inline constexpr int kRegionTotal = 250;
inline constexpr int kDistrictSum = 251;
inline constexpr int kGroupRow = 255;
inline constexpr int kRegionalFacilities = 201;
inline constexpr int kFacilityRowBase = 1000;  // + facility code: a regional facility listed alone
inline constexpr int kFacilityTotal = 20000;
inline constexpr int kPopulationSlot = 40;

struct Parameters {
    Mode mode = Mode::Districts;
    bool populationGroups = false;    // "Группировать по населению"
    bool regionalFacilities = false;  // "+обл.ЛПУ"
    bool attachedPopulation = false;  // "Рассчитывать на приписное население"
    bool twoYears = false;            // "за 2 года"
    int seriesFrom = 0;               // "Динамический ряд": first and last year; 0 without
    int seriesTo = 0;
    // The report row for a first source without a fixed row, by its code;
    // empty: the user is asked in the row window.
    std::string rowCode;
};

// Which controls of the parameters window are available.
struct OptionStates {
    bool districts = false, nosologies = false, facilities = false;  // the modes offered
    bool grouping = false;   // "Группировать по населению" and "+обл.ЛПУ"
    bool attached = false;   // "Рассчитывать на приписное население"
    bool twoYears = false;   // "за 2 года"
    bool series = false;     // "Динамический ряд"
};
// For a table, the chosen mode and whether "Динамический ряд" is ticked
// (which clears and disables "за 2 года").
OptionStates optionStates(const IndicatorTable& table, Mode mode, bool series);

// What the parameters window offers for a table type (TAB:TYPE).
bool modeOffered(int tableType, Mode mode);
// "Группировать по населению" and "+обл.ЛПУ": district mode of a type-1 table.
bool groupingAvailable(int tableType, Mode mode);
// Type 20 fixes every option: nosologies, one year.
bool optionsFixed(int tableType);
// The mode a table opens with: nosologies turn into districts for type 1,
// anything turns into nosologies for types 2 and 20.
Mode presetMode(int tableType, Mode wanted);

inline constexpr std::string_view kTwoYearsRefused = "Этот показатель нельзя рассчитать за 2 года";
inline constexpr std::string_view kSeriesYearsReversed = "Последний год ряда раньше первого";
inline constexpr std::string_view kChooseRowMessage = "Укажите строку";
inline constexpr int kMaxSeriesYears = 20;

// One working row: its key, its population group and its 40 values.
struct WorkingRow {
    int key = 0;
    int group = 0;       // population group 1-9; 10 the region total; 0 without groups
    int population = 0;  // the row's population column (STR:CODNAS)
    std::array<double, kSlots> values{};
    std::map<int, std::string> fractions;  // slot -> "N/V" shown instead of its number
};

// The report row chosen for row-less sources, or none.
struct ChosenRow {
    int unicod = 0;
    int population = 0;  // STR:CODNAS
    std::string name;
    std::string sex;     // STR:POL
};

// One year's computation; rows in display order.
struct YearRows {
    int year = 0;
    std::vector<WorkingRow> rows;
};

struct Computation {
    Definition definition;  // of the working year (the first year of a series)
    Parameters parameters;
    ChosenRow chosen;
    std::vector<YearRows> years;  // one; two (the previous year first); or the series
    bool populationColumn = false;  // slot 40 shown as one more column
    int seriesColumn = 0;           // the indicator column a series shows (the last); 0 without columns
};

// The period range the indicator list hands on: the report list's, or for
// a whole-year table (TAB:SM 1) months 1-12 of a monthly form and quarters
// 1-4 of a quarterly one.
void applyListRange(const IndicatorTable& table, registry::AnalysisRequest& request);

// Applies the formula steps to one row; `periods` is U − L + 1.
void applySteps(const std::vector<FormulaStep>& steps, int64_t periods, WorkingRow& row);

// The population group of a district by its code and population.
int populationGroup(int district, double population);

// One year into `out` with the definition loaded for that year.
platform::Status computeYear(const data::Installation& installation, const registry::AnalysisRequest& request,
                             const Definition& definition, const Parameters& parameters, const ChosenRow& chosen,
                             int year, platform::Interaction& ui, platform::Progress* progress, YearRows& out);

// "Ok" of the parameters window: loads the table, asks for the row where one
// is needed, computes every year asked for. Failures are told through `ui`
// and returned.
platform::Status compute(const data::Installation& installation, const registry::AnalysisRequest& request,
                         const IndicatorTable& table, const Parameters& parameters, platform::Interaction& ui,
                         platform::Progress* progress, Computation& out);

}  // namespace tavir::analysis::indicators
