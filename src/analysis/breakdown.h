// Breakdowns ("Разрез"): tables built from cells the user marks in report
// tables. Each mark (an entry of the mark list QW) is one column of the
// result; the rows (QAC) are the region's districts, single facilities or the
// rows of one report table. A mark carries its own year and period range, so
// one cell can stand several times for different periods (a time series).
#pragma once

#include "data/paths.h"
#include "platform/decimal.h"
#include "platform/interaction.h"
#include "platform/status.h"
#include "registry/analysis_request.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavir::analysis {

inline constexpr int kMaxMarks = 105;
// Value columns that can carry marks, and marks that get a list column.
inline constexpr int kMarkableColumns = 35;
inline constexpr int kListedMarks = 35;

// One entry of the mark list QW.
struct Mark {
    int NN = 0;         // position in the list, from 1
    int YEAR = 0;       // year whose value file is read
    int64_t MES1 = 0;   // period range; both 0 for a yearly form
    int64_t MES2 = 0;
    int FORMA = 0;
    int CODTABL = 0;
    std::string CODSTR;     // STR:CODSTR, 9 characters
    int CODGR = 0;          // GRA:COD
    std::string NAMESTR;    // row description, 120 characters
    std::string NAMEGR;     // column name, 120 characters
    int UNICODSTR = 0;
    int GR = 0;             // value index read from OTC:DATA
    std::string FORMATGR;   // display picture; blank is the plain 12-position number
    int periodType = 0;     // FOR:TIP of the mark's form, for its period text
    bool operator==(const Mark&) const = default;
};

// "Сортировка граф".
enum class MarkOrder {
    FormTableColumnRow = 1,  // "ф,т,гр,стр,м2,м1"
    FormTableRowColumn = 2,  // "ф,т,стр,гр,м2,м1"
    PeriodColumnRow = 3,     // "м2,м1,ф,т,гр,стр"
    PeriodRowColumn = 4,     // "м2,м1,ф,т,стр,гр"
};

// Sorts the list (stably) and renumbers it 1, 2, …
void sortMarks(std::vector<Mark>& marks, MarkOrder order);

inline constexpr std::string_view kTooManyMarksMessage = "Число отметок больше 105.Нажмите кнопку <ГОТОВО>/";
inline constexpr std::string_view kChooseCellMessage = "Выберите ячейку (Двойной щелчок мыши)";
inline constexpr std::string_view kBadPeriodMessage = "Неверно указан период";
inline constexpr std::string_view kNoMarksMessage = "Нет отмеченных ячеек.";

// "Динамический ряд": adds a copy of marks[source] for every value of
// first … last (years for a yearly form, periods of `year` otherwise), then
// sorts; a copy equal to a mark already listed is not added again. Refused
// with the message of the rule it breaks, shown through `ui`; a series that
// would take the list beyond 105 marks is refused whole.
bool addTimeSeries(std::vector<Mark>& marks, int source, int64_t first, int64_t last, int year, MarkOrder order,
                   platform::Interaction& ui);

// The period text of a mark in headings and captions: "март", "2013г.2квартал",
// "c 01.02.13по 05.02.13", … with the year in front for months, quarters,
// half-years and weeks of a year other than `workingYear`.
std::string periodText(const Mark& mark, int workingYear);
// The description of a mark in chart and print captions: period text, " / ",
// the first 50 characters of the column name, ". ", the row description.
std::string markCaption(const Mark& mark, int workingYear);

enum class Grouping { Districts, Facilities, Rows };

// Grouping of a request: districts when it has no district filter and no
// chosen reports, facilities otherwise.
Grouping groupingOf(const registry::AnalysisRequest& request);

inline constexpr int kTotalsCode = 250;
inline constexpr std::string_view kTotalsName = "Всего ";

// One entry of the result QAC.
struct ResultRow {
    std::string REG;  // district name (17 characters), row code, or "Всего "
    std::string UCH;  // facility name, district caption or row name
    std::vector<platform::Decimal> DATA;  // one value per result column
    int CODUCH = 0;   // group key; 250 in the totals row
    int CODREG = 0;
    int VID = 0;
    int SEL = 0;

    bool isTotals() const { return CODUCH == kTotalsCode && REG == kTotalsName; }
};

struct BreakdownResult {
    Grouping grouping = Grouping::Districts;
    // The marks that are the result's columns: the first 105 of the list,
    // or in row mode those of the current table.
    std::vector<Mark> marks;
    std::vector<ResultRow> rows;
    int64_t recordsRead = 0;

    // Result rows without the totals row ("ВСЕГО : " + count).
    int count() const;
};

// A row of the current report table, for row mode.
struct TableRow {
    int unicod = 0;
    std::string code;  // STR:CODSTR
    std::string name;  // STR:NAME
};

// What the result is built from besides the marks.
struct BreakdownInput {
    registry::AnalysisRequest request;
    std::vector<Mark> marks;
    // Row mode ("по строкам по текущей таблицы"): the current table's form
    // and code and its rows in grid order; table 0 builds by districts or
    // facilities.
    int rowForm = 0;
    int rowTable = 0;
    std::vector<TableRow> tableRows;
};

// "Готово": reads the marks' value files and builds the result. Facilities
// missing from the facility file are reported through `ui` ("Не найден код
// ЛПУ " + code) and keep a blank name. A file that does not open, a sum that
// leaves the value range or a cancelled progress fails the build.
platform::Status buildBreakdown(const data::Installation& installation, const BreakdownInput& input,
                                platform::Interaction& ui, BreakdownResult& out,
                                platform::Progress* progress = nullptr);

// "Сортировать": by district and kind ("по районам", "по ЛПУ"), by kind and
// district ("вид ЛПУ"), by town/village, district and kind ("город/село");
// the totals row last.
enum class ResultOrder { Districts = 1, Facilities = 2, Kinds = 3, Settlement = 4 };
void sortResult(std::vector<ResultRow>& rows, ResultOrder order);

// "Только заполненные строки": drops the rows whose values are all zero,
// the totals row included.
void dropEmptyRows(std::vector<ResultRow>& rows);

// The heading of a result column: the mark's number, in row mode its period
// (MES1, or MES1 + "-" + MES2).
std::string columnHeading(const Mark& mark, Grouping grouping);

}  // namespace tavir::analysis
