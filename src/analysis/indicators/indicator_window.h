// Window "Показатели": a computed indicator table turned into display texts
// and laid out as a list; hiding empty rows, the column chosen for the rank
// table, printing and the Excel export.
#pragma once

#include "analysis/indicators/engine.h"
#include "analysis/line_chart.h"
#include "analysis/rank_table.h"
#include "platform/print_pages.h"
#include "platform/spreadsheet_channel.h"

#include <optional>
#include <string>
#include <vector>

namespace tavir::analysis::indicators {

// The display text of a value in an indicator column: blank for 0, the
// column's picture, adaptive decimals for small values, a decimal comma.
// `series` limits adaptive decimals to four.
std::string valueText(double value, const IndicatorColumn& column, bool series = false);

// One shown value column.
struct ShownColumn {
    IndicatorColumn column;    // picture, headings and print width of its indicator column
    std::string listHeading;   // short heading, "2025 " + short heading, or the year
    std::string printHeading;  // full heading, "2025г. " + full heading, or the year
    int listWidth = 0;         // dialog units
};

struct ResultRow {
    std::string code;   // QTAB:CODSTR
    std::string name;   // QTAB:REG
    std::vector<std::string> texts;  // by shown column
    std::vector<double> values;      // by shown column (0 where a fraction text stands)
    int key = 0;        // QTAB:RANG
    int number = 0;     // QTAB:NUMBER
};

inline constexpr std::string_view kChooseColumnMessage = "Выберите мышкой колонку|(двойное нажатие левой кнопки мыши)";
inline constexpr int kFirstValueListColumn = 2;  // list columns: 0 "N", 1 the name, then the values

class IndicatorWindow {
public:
    // Builds the rows from a finished computation; `periodTitle` is the
    // report list's title.
    IndicatorWindow(const data::Installation& installation, const registry::AnalysisRequest& request,
                    platform::Interaction& ui, Computation computation);

    platform::Status open();

    Mode mode() const { return computation_.parameters.mode; }
    const Computation& computation() const { return computation_; }
    const std::string& title() const { return title_; }
    int year() const { return request_.year; }
    const std::vector<ShownColumn>& columns() const { return columns_; }
    const std::vector<ResultRow>& rows() const { return rows_; }
    // The headings of the list's first two columns: "N" and "РЕГИОН",
    // "Название" or "ЛПУ", or those of the stored layout.
    const std::string& numberHeading() const { return numberHeading_; }
    const std::string& nameHeading() const { return nameHeading_; }
    // The table's stored list layout ("SapkiP.tps") for a one-year result;
    // blank when none is stored or the result spans years.
    const std::string& storedLayout() const { return storedLayout_; }

    // "только заполненные строки": once on, it stays on.
    void setFilledOnly();
    bool filledOnly() const { return filledOnly_; }

    // A double click on list column `listColumn` (0 "N", 1 the name, …).
    void selectColumn(int listColumn) { selected_ = listColumn; }
    int selectedColumn() const { return selected_; }
    // "Ранг": what the rank table needs for the selected column; without an
    // indicator column selected the hint is shown and nothing is given.
    std::optional<analysis::RankInput> rankInput();

    // "График": the chart of result row `row`, scaled over every row but
    // "ВСЕГО " and every shown column.
    analysis::LineChart chart(int row) const;

    // "Печать".
    platform::Document printout(std::string_view printDate, std::string_view printTime) const;
    // "Excel".
    platform::Status exportResult(platform::SpreadsheetServer& server, std::filesystem::path* workCopy = nullptr);

private:
    void buildColumns();
    platform::Status buildRows();
    bool series() const { return computation_.parameters.seriesFrom > 0; }
    bool twoYears() const { return computation_.parameters.twoYears; }

    data::Installation installation_;
    registry::AnalysisRequest request_;
    platform::Interaction& ui_;
    Computation computation_;
    std::string title_;
    std::vector<ShownColumn> columns_;
    std::vector<ResultRow> rows_;
    std::string storedLayout_;
    std::string numberHeading_ = "N";
    std::string nameHeading_;
    bool filledOnly_ = false;
    int selected_ = -1;
};

}  // namespace tavir::analysis::indicators
