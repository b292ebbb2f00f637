// Window "Ранговая таблица": one column of an indicator result ordered by
// value, with dense ranks, up to five equal-width ranges and the range of
// every row; its export to the spreadsheet program and what it hands to the
// district map.
#pragma once

#include "analysis/district_map.h"
#include "data/paths.h"
#include "platform/decimal.h"
#include "platform/interaction.h"
#include "platform/spreadsheet_channel.h"
#include "platform/status.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavir::analysis {

// One row as the indicator window hands it on.
struct RankInputRow {
    std::string name;
    std::string sexMark;   // shown as " (" + mark + ")" after the name; none when empty
    std::string text;      // the display text of the chosen column
    int district = 0;      // the row key in district mode
};

// What the indicator window hands to the rank table.
struct RankInput {
    std::vector<RankInputRow> rows;
    bool districtMode = false;
    int year = 0;
    std::string title;          // the indicator table's title line
    std::string columnName;     // the chosen column's full heading
    std::string columnPicture;  // its display picture; blank for a text picture
};

// The number a display text stands for: a fraction text (one with "/")
// and a blank text are 0; a decimal comma reads as a point and decimals
// beyond the second are cut off; a text that does not start with a number is 0.
platform::Decimal rankValueOfText(std::string_view text);

struct RankRow {
    std::string code;  // QS:CODSTR, not filled from the indicator window
    std::string name;
    platform::Decimal value;
    int rank = 0;
    int range = 0;     // 0 when the value falls into no range
    int district = 0;
};

inline constexpr int kMaxRanges = 5;
inline constexpr int kDefaultRanges = 3;
inline constexpr int kRegionCode = 250;
// District codes of the districts proper; regional units start here.
inline constexpr int kRegionalUnitsFrom = 200;
inline constexpr std::string_view kRankTemplate = "rang.xls";

struct RangeBounds {
    platform::Decimal from;  // D1, two decimals
    platform::Decimal to;    // D2, two decimals
};

class RankTable {
public:
    // Builds the list: the values, Min and Max, the ranks, the ranges for
    // three ranges and the range of every row.
    explicit RankTable(RankInput input);

    const RankInput& input() const { return input_; }
    const std::vector<RankRow>& rows() const { return rows_; }
    bool districtMode() const { return input_.districtMode; }
    // "Карта" is offered only for a result by districts.
    bool mapAvailable() const { return input_.districtMode; }
    std::optional<platform::Decimal> regionValue() const { return regionValue_; }

    platform::Decimal min() const { return min_; }
    platform::Decimal max() const { return max_; }
    int rangeCount() const { return n_; }
    double step() const { return step_; }
    const std::array<RangeBounds, kMaxRanges>& bounds() const { return bounds_; }

    // Edits take effect with calculate() or reassign().
    void setMin(platform::Decimal value) { min_ = value; }
    void setMax(platform::Decimal value) { max_ = value; }
    // "Число диапазонов": limited to 1 … 5; the step follows.
    void setRangeCount(int n);
    // One "from"/"to" pair, k from 1 to 5; kept with two decimals.
    void setBounds(int k, platform::Decimal from, platform::Decimal to);

    // "Расчет ": the ranges from Min, Max and the number of ranges, then
    // the range of every row.
    void calculate();
    // The button at the range fields: the rows reassigned to the bounds as edited.
    void reassign();

    // "Карта": the ranges and rows as the district map takes them.
    MapInput mapInput() const;

    // "Excel": the list into a work copy of "rang.xls".
    platform::Status exportExcel(platform::SpreadsheetServer& server, platform::Interaction& ui,
                                 const data::Installation& installation, std::filesystem::path* workCopy = nullptr) const;

private:
    void computeStep();

    RankInput input_;
    std::vector<RankRow> rows_;
    std::optional<platform::Decimal> regionValue_;
    platform::Decimal min_, max_;
    int n_ = kDefaultRanges;
    double step_ = 0;
    std::array<RangeBounds, kMaxRanges> bounds_{};
};

}  // namespace tavir::analysis
