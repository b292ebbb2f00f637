// Window "Разрез": in the selection mode the user browses the tables of a
// form and marks cells (the mark list), in the result mode ("Готово") the
// window shows the breakdown, its chart, and prints and exports it. This is
// the whole behaviour of the window; the Qt view only shows it.
#pragma once

#include "analysis/breakdown.h"
#include "analysis/line_chart.h"
#include "app/shared_state.h"
#include "data/records.h"
#include "platform/print_pages.h"
#include "platform/spreadsheet_channel.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tavir::analysis {

// One entry of the table grid QT.
struct GridRow {
    std::string CODSTR;
    std::string S;    // STR:NAMEL
    std::string POL;  // sex mark
    std::array<bool, kMarkableColumns> DATA{};  // the cell of value column k + 1 shows "O"
    int UNICODSTR = 0;
    int NUMBER = 0;
};

// A value column of the grid.
struct GridColumn {
    int valueIndex = 0;  // 1 … TAB:A
    std::string heading;  // column number followed by GRA:NAMEL
    bool markable = true;
};

// "Отметка": what a double click in the grid toggles.
enum class MarkMode { Cell, Row, Column };

// A column of the result list.
struct ResultColumn {
    std::string heading;
    int width = 40;   // dialog units
    size_t chars = 0;  // characters shown; 0 for value columns
    ChartColour background{255, 255, 255};
    int mark = -1;    // index of the mark shown, -1 for the name columns
};

// The text of the row clicked in the result list.
struct RowInfo {
    std::string place;  // district and name
    std::string mark;   // the clicked mark's description
};

inline constexpr std::string_view kFormHint = "Выбор отчетной  формы";

class BreakdownWindow {
public:
    BreakdownWindow(const data::Installation& installation, const app::SharedState& state, platform::Interaction& ui,
                    registry::AnalysisRequest request);

    // Reads the request form's tables of the request year and shows the first.
    platform::Status open();

    // The form code, a blank and the form name.
    std::string caption() const;
    int year() const { return year_; }
    int periodType() const { return form_.TIP; }
    // "год", "месяц", … beside the period fields.
    std::string periodTypeName() const;

    // --- selection mode ---
    // "Выбор отчетной  формы": the form chooser of the year.
    platform::Status chooseForm();
    // The form `code` of the current year becomes current with its first table.
    platform::Status setForm(int code);
    // The year field: every reference and value file is taken from `year`.
    platform::Status setYear(int year);

    const std::vector<data::Tabl>& tables() const { return tables_; }
    const data::Tabl* table() const;
    platform::Status chooseTable();  // "Выбор таблицы"
    platform::Status selectTable(int index);
    platform::Status nextTable() { return selectTable(current_ + 1); }
    platform::Status previousTable() { return selectTable(current_ - 1); }
    bool hasNext() const { return current_ + 1 < static_cast<int>(tables_.size()); }
    bool hasPrevious() const { return current_ > 0; }

    const std::vector<GridRow>& grid() const { return grid_; }
    const std::vector<GridColumn>& gridColumns() const { return columns_; }

    // Period fields "c" and "по": the range given to new marks.
    void setPeriods(int64_t from, int64_t to);
    int64_t periodFrom() const { return from_; }
    int64_t periodTo() const { return to_; }

    void setMarkMode(MarkMode mode) { markMode_ = mode; }
    // Double click on grid row `row`, value column `valueIndex` (from 1).
    void doubleClick(int row, int valueIndex);

    const std::vector<Mark>& marks() const { return marks_; }
    // The indices of the marks of grid row `row`, value column `valueIndex`
    // (from 1) in the shown year, form and table, whatever their periods.
    std::vector<size_t> marksOfCell(int row, int valueIndex) const;
    // The mark selected in the mark list, -1 for none.
    void selectMark(int index) { selected_ = index; }
    int selectedMark() const { return selected_; }
    // The button beside the period fields: a copy of the selected (or last)
    // mark with the current year and periods.
    void copyMark();
    // "Динамический ряд" with its fields "c" and "по".
    bool timeSeries(int64_t first, int64_t last);
    // "Сортировка граф".
    void setOrder(MarkOrder order);
    // The delete button under the mark list.
    void removeMark();
    // "Сброс выборки".
    void resetSelection();
    // The mark list's cells: "N", "Год", "c", "по", "Форма", "Таблица",
    // "NСтроки", "NГрафы", "Строка", "Графа".
    static std::vector<std::string> markListHeadings();
    std::vector<std::string> markListLine(const Mark& mark) const;

    // "по строкам по текущей таблицы".
    void setRowMode(bool on) { rowMode_ = on; }

    // "Сохранить  разрез в базу" and "Загрузить разрез".
    platform::Status saveDefinition();
    platform::Status loadDefinition();
    // The same without windows, for the command line and tests.
    platform::Status saveDefinitionAs(const std::string& name);
    platform::Status loadDefinitionNumber(int number);
    int definition() const { return definition_; }

    // "Готово": builds the result and enters the result mode; with an empty
    // mark list shows "Нет отмеченных ячеек." and stays.
    platform::Status done(platform::Progress* progress = nullptr);

    // --- result mode ---
    bool resultMode() const { return resultMode_; }
    const BreakdownResult& result() const { return result_; }
    // "ВСЕГО : " + the number of rows without the totals row.
    std::string counterText() const;
    std::vector<ResultColumn> resultColumns() const;
    // The text of mark column h of a result row, in the mark's picture.
    std::string valueText(const ResultRow& row, size_t h) const;

    // "Только заполненные строки".
    void showFilledOnly();
    // "Сортировать": hidden when grouping by districts; captioned
    // "Сортировка" without "по ЛПУ" when grouping by facilities.
    bool sortVisible() const { return result_.grouping == Grouping::Facilities; }
    void sort(ResultOrder order) { sortResult(result_.rows, order); }

    // The chart of result row `row` with "График общий" (`general`) and
    // "График по 1строке" (`oneRow`); empty when neither is ticked.
    LineChart chart(int row, bool general, bool oneRow) const;
    // A click on result row `row` in the column of mark h (-1: no mark column).
    RowInfo rowInfo(int row, int mark) const;

    // "Печать": the pages of the preview.
    platform::Document printDocument() const;
    // "Excel": the work copy of "RAS" (districts) or "RAS1" (facilities).
    platform::Status exportExcel(platform::SpreadsheetServer& server, std::filesystem::path* workCopy = nullptr);

private:
    platform::Status readForm(int year, int code);
    platform::Status buildGrid();
    void toggle(int row, int valueIndex);
    bool ofCell(const Mark& m, const GridRow& row, int valueIndex) const;
    void redrawMarks();
    void sortMarks();

    const data::Installation& installation_;
    const app::SharedState& state_;
    platform::Interaction& ui_;
    registry::AnalysisRequest request_;
    int year_ = 0;
    data::Forma form_;
    std::vector<data::Tabl> tables_;
    int current_ = -1;
    std::vector<data::Grafa> grafa_;  // the current table's columns
    std::vector<GridRow> grid_;
    std::vector<GridColumn> columns_;
    int64_t from_ = 0, to_ = 0;
    MarkMode markMode_ = MarkMode::Cell;
    std::vector<Mark> marks_;
    int selected_ = -1;
    MarkOrder order_ = MarkOrder::FormTableColumnRow;
    bool rowMode_ = false;
    int definition_ = 0;
    bool resultMode_ = false;
    BreakdownResult result_;
    ChartRange range_;
};

}  // namespace tavir::analysis
