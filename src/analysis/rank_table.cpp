/*
 * Turns one column of display texts into ranked rows and splits the span of values into up to five
 * equal ranges. The constructor reads every text, gathers Min and Max, sorts, gives ranks and ends
 * with calculate(). calculate() derives step and bounds from Min, Max and the count, then calls
 * reassign(). setMin, setMax, setRangeCount and setBounds only store their values, so a caller
 * must follow them with calculate() or reassign(). mapInput() and exportExcel() read the rows and
 * bounds as they stand.
 */
#include "analysis/rank_table.h"

#include "analysis/spreadsheet_export.h"
#include "platform/number_format.h"
#include "platform/numeric_text.h"
#include "platform/text.h"

#include <algorithm>

namespace tavir::analysis {

using platform::Decimal;
using platform::Status;

namespace {

// A bound kept as the window shows it: two decimals.
Decimal twoDecimals(double value) { return Decimal::fromMilli(platform::roundScaled(value, 2) * 10); }

}  // namespace

// Any '/' gives the default Decimal. A comma becomes a point, then everything past two decimals is
// cut off, not rounded: "12,345" becomes "12.345" and then "12.34".
Decimal rankValueOfText(std::string_view text) {
    if (text.find('/') != std::string_view::npos) return {};
    std::string number(text);
    std::replace(number.begin(), number.end(), ',', '.');
    if (auto point = number.find('.'); point != std::string::npos && number.size() > point + 3) {
        number.resize(point + 3);
    }
    return Decimal::fromDouble(platform::numericValue(number));
}

RankTable::RankTable(RankInput input) : input_(std::move(input)) {
    // Min starts from the first row's own value, so the std::min below compares against real data.
    // Outside district mode nothing else touches it, and the first row's value stays Min.
    if (!input_.rows.empty()) min_ = rankValueOfText(input_.rows.front().text);
    for (const RankInputRow& in : input_.rows) {
        RankRow row;
        row.name = in.sexMark.empty() ? in.name : in.name + " (" + in.sexMark + ")";
        row.value = rankValueOfText(in.text);
        if (input_.districtMode) {
            row.district = in.district;
            // Only district codes below 200 widen Min and Max. Regional units and the region total
            // are still ranked but do not stretch the ranges; the region's value is kept apart for
            // the map.
            if (in.district < kRegionalUnitsFrom) {
                max_ = std::max(max_, row.value);
                min_ = std::min(min_, row.value);
            }
            if (in.district == kRegionCode) regionValue_ = row.value;
        }
        rows_.push_back(std::move(row));
    }
    // Stable, so rows with equal values keep their input order.
    std::stable_sort(rows_.begin(), rows_.end(), [](const RankRow& a, const RankRow& b) { return a.value > b.value; });
    for (size_t i = 0; i < rows_.size(); ++i) {
        // Dense ranks: the rank grows only when a value is strictly lower. Values 9, 9, 7, 5 get
        // ranks 1, 1, 2, 3.
        rows_[i].rank = i == 0 ? 1 : rows_[i - 1].rank + (rows_[i].value < rows_[i - 1].value ? 1 : 0);
    }
    calculate();
}

void RankTable::computeStep() { step_ = (max_ - min_).toDouble() / n_; }

// A count of 0 becomes 1 and 8 becomes 5. The step follows at once, but the bounds change only
// with calculate().
void RankTable::setRangeCount(int n) {
    n_ = std::clamp(n, 1, kMaxRanges);
    computeStep();
}

void RankTable::setBounds(int k, Decimal from, Decimal to) {
    if (k < 1 || k > kMaxRanges) return;
    // A k outside 1..5 is ignored without a message.
    bounds_[static_cast<size_t>(k - 1)] = {from.rounded(2), to.rounded(2)};
}

void RankTable::calculate() {
    // n_ is held in 1..5 before computeStep divides by it.
    n_ = std::clamp(n_, 1, kMaxRanges);
    computeStep();
    const double min = min_.toDouble();
    // Max is rewritten as Min + step × n, so it reads back as the top of the last range.
    max_ = Decimal::fromDouble(step_ * n_ + min);
    // Cleared, so pairs above the current count from an earlier, larger count do not survive into
    // the export.
    bounds_ = {};
    for (int k = 1; k <= n_; ++k) {
        // With Min 10, Max 40 and three ranges the step is 10 and the bounds are 10–20, 20–30 and
        // 30–40.
        bounds_[static_cast<size_t>(k - 1)] = {twoDecimals(min + step_ * (k - 1)), twoDecimals(min + step_ * k)};
    }
    reassign();
}

void RankTable::reassign() {
    for (RankRow& row : rows_) {
        for (int k = 1; k <= n_; ++k) {
            const RangeBounds& b = bounds_[static_cast<size_t>(k - 1)];
            // Both ends are inclusive and ranges are tried from 1 up, so a value on a shared
            // bound, such as 20, goes to the lower range.
            if (b.from <= row.value && row.value <= b.to) {
                row.range = k;
                break;
            }
        }
    }
}

MapInput RankTable::mapInput() const {
    MapInput map;
    for (int k = 1; k <= n_; ++k) {
        // The pairs are laid out flat: range k takes indexes 2k−2 and 2k−1, so range 2 takes
        // indexes 2 and 3.
        map.bounds[static_cast<size_t>(2 * k - 2)] = bounds_[static_cast<size_t>(k - 1)].from;
        map.bounds[static_cast<size_t>(2 * k - 1)] = bounds_[static_cast<size_t>(k - 1)].to;
    }
    map.rangeCount = n_;
    map.title = input_.title;
    for (const RankRow& row : rows_) map.rows.push_back({row.district, row.value, row.range});
    map.regionValue = regionValue_.value_or(Decimal{});
    return map;
}

Status RankTable::exportExcel(platform::SpreadsheetServer& server, platform::Interaction& ui,
                              const data::Installation& installation, std::filesystem::path* workCopy) const {
    WorkCopy copy;
    // From here st carries the first failure. poke does nothing once st has failed, and
    // finishExport receives that first error.
    Status st = openTemplate(server, ui, installation, kRankTemplate, kWorkCopyNumberWidth, copy);
    if (st && workCopy) *workCopy = copy.path;
    auto poke = [&](int row, int column, const std::string& value) {
        if (st) st = server.poke(copy.channel, platform::cellItem(row, column), value);
    };
    poke(2, 1, std::to_string(input_.year) + " год");
    poke(3, 1, std::string(platform::trimRight(input_.title)));
    poke(10, 2, std::string(platform::trimRight(input_.columnName)));
    for (size_t q = 0; q < rows_.size(); ++q) {
        // The heading sits in sheet row 10, so list entry q goes to row q + 11.
        const int sheetRow = static_cast<int>(q) + 11;
        poke(sheetRow, 1, std::string(platform::trimRight(rows_[q].name)));
        poke(sheetRow, 2, platform::formatSpreadsheetCut(rows_[q].value, 2));
        poke(sheetRow, 3, std::to_string(rows_[q].rank));
        poke(sheetRow, 4, std::to_string(rows_[q].range));
    }
    poke(10, 5, "Диапазон");
    // All five pairs are written to rows 11 to 15, including those past the current count.
    for (int k = 1; k <= kMaxRanges; ++k) {
        const RangeBounds& b = bounds_[static_cast<size_t>(k - 1)];
        poke(k + 10, 5, platform::formatSpreadsheet(b.from));
        poke(k + 10, 6, platform::formatSpreadsheet(b.to));
    }
    return finishExport(server, ui, copy, st);
}

}  // namespace tavir::analysis
