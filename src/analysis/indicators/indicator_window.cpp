/*
 * Turns a finished Computation into what the indicator window shows: value columns, named result
 * rows and their display texts. open() must run first. It builds the columns and then the rows,
 * whose texts are indexed by those columns, and for a one-year result it swaps in the headings of
 * the table's stored layout. Columns come from the indicator definition: one per indicator, or a
 * pair per indicator over two years, or one per year of a series, and optionally a population
 * column. Rows from every year are matched by an id. setFilledOnly, rankInput, chart, printout and
 * exportResult all read the columns_ and rows_ built here.
 */
#include "analysis/indicators/indicator_window.h"

#include "analysis/consolidation_window.h"
#include "analysis/spreadsheet_export.h"
#include "data/dictionary.h"
#include "data/records.h"
#include "platform/number_format.h"
#include "platform/numeric_text.h"
#include "platform/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace tavir::analysis::indicators {

using platform::Status;

namespace {

// Cap on list columns over two years: each indicator adds a pair, so at most 20 indicators are
// shown.
constexpr int kMaxTexts = 40;
// List width of every series column, and of the last column of any layout.
constexpr int kLastListColumnWidth = 40;
// List width per unit of an indicator's printWidth.
constexpr int kListWidthPerUnit = 4;
constexpr int kPopulationWidth = 8;
// The printout covers at most this many shown columns, whatever columns_ holds.
constexpr int kMaxPrintedColumns = 25;
// Printed line limit, set only outside the districts mode.
constexpr int kPrintLineLimit = 65;
// Most value columns written to the spreadsheet per row.
constexpr int kMaxExportedColumns = 30;
// Over two years the export heads at most 15 indicators, which is sheet columns 3 to 32.
constexpr int kTwoYearExportColumns = 15;
// Print units per unit of printWidth. A printWidth of 20 prints 1800 units wide.
constexpr int kPrintUnitsPerWidth = 90;
// Template used for series, two-year results and tables that name no template.
constexpr std::string_view kGenericTemplate = "RAS.XLS";

// Group numbers 1 to 6 become Roman numerals; any other number, 0 or 7 for example, stays in
// digits.
std::string roman(int n) {
    static const char* const numerals[] = {"", "I", "II", "III", "IV", "V", "VI"};
    return n >= 1 && n <= 6 ? numerals[n] : std::to_string(n);
}

// The text with leading blanks removed.
std::string trimmed(std::string text) {
    // An all-blank text has no non-blank position: find_first_not_of gives npos and the whole
    // string is erased.
    text.erase(0, text.find_first_not_of(' '));
    return text;
}

std::string formatted(double value, const platform::Picture& picture) {
    std::string text = platform::formatPicture(picture, value);
    // A value wider than the picture is shown whole, never as "###".
    if (text.find('#') != std::string::npos) text = platform::formatNumber(value, picture.decimals);
    // Leading blanks are cut from either form of the text.
    return trimmed(std::move(text));
}

}  // namespace

// A value of 0 gives a blank text, the same as a missing value, and setFilledOnly treats it as
// empty. An adaptive column whose picture rounds a nonzero value to zero is shown again with more
// decimals. Example: 0.0004 first gives a zero text; d=2 and d=3 truncate to 0 and raise the
// decimals to 3 and then 4; d=4 gives 4 and stops the loop, leaving four decimals. The loop allows
// at most 6 decimals, or 4 in a series.
std::string valueText(double value, const IndicatorColumn& column, bool series) {
    if (value == 0) return "";
    std::string text = formatted(value, column.picture);
    // Parsing the text checks whether the picture has rounded the value away; the raw value is
    // nonzero here.
    if (column.adaptive && platform::numericValue(text) == 0) {
        platform::Picture p{7, 2, false, false};
        text = formatted(value, p);
        const int lastStep = series ? 3 : 5;
        for (int d = 2; d <= lastStep; ++d) {
            if (std::trunc(std::fabs(value) * std::pow(10.0, d)) != 0) break;
            p.decimals = d + 1;
            // The width stays 7 up to four decimals and then grows with them, for example 9 for
            // six decimals.
            p.width = p.decimals <= 4 ? 7 : p.decimals + 3;
            text = formatted(value, p);
        }
    }
    // Only the first point becomes a comma, and at most six digits are kept after it. "12.3456789"
    // becomes "12,345678".
    if (const size_t point = text.find('.'); point != std::string::npos) {
        text[point] = ',';
        text = text.substr(0, std::min(text.size(), point + 7));
    }
    return text;
}

// installation and request are kept as copies. ui is kept by reference, so it must outlive the
// window.
IndicatorWindow::IndicatorWindow(const data::Installation& installation, const registry::AnalysisRequest& request,
                                 platform::Interaction& ui, Computation computation)
    : installation_(installation), request_(request), ui_(ui), computation_(std::move(computation)) {}

// The title is the table name and the chosen row name. Nosologies add the request's title, other
// modes add the sex in parentheses when there is one, and the result is cut to width 200.
Status IndicatorWindow::open() {
    const Definition& def = computation_.definition;
    const ChosenRow& chosen = computation_.chosen;
    title_ = def.table.name + ":" + chosen.name;
    if (mode() == Mode::Nosologies) {
        title_ += " " + request_.title;
    } else if (!chosen.sex.empty()) {
        title_ += " (" + chosen.sex + ")";
    }
    title_ = platform::cutToWidth(title_, 200);
    nameHeading_ = mode() == Mode::Districts ? "РЕГИОН" : mode() == Mode::Nosologies ? "Название" : "ЛПУ";
    buildColumns();
    if (Status st = buildRows(); !st) return st;
    // Stored layouts apply only to one-year results, because series and two-year columns do not
    // line up with them.
    if (!series() && !twoYears()) {
        std::vector<data::Sapki> layouts;
        std::error_code ec;
        // A missing layout file is not an error. The error_code form of exists does not throw.
        if (std::filesystem::exists(installation_.sapkiPFile(), ec)) {
            if (Status st = data::readAll(installation_.sapkiPFile(), layouts, data::label::sapkiP); !st) return st;
        }
        for (const data::Sapki& s : layouts) {
            // If several records carry this table's number, the last one read wins.
            if (s.UNICODT == def.table.number) storedLayout_ = s.SS;
        }
        // The stored layout names the columns: its headings replace the
        // built ones in order, "N" and the name column first.
        const std::vector<std::string> headings = storedHeadings(storedLayout_);
        if (headings.size() > 0) numberHeading_ = headings[0];
        if (headings.size() > 1) nameHeading_ = headings[1];
        // Heading i names value column i-2. Extra headings are ignored, and columns past the last
        // heading keep their built headings. Example: 5 headings over 10 columns relabel columns 0
        // to 2.
        for (size_t i = kFirstValueListColumn; i < headings.size() && i - kFirstValueListColumn < columns_.size(); ++i) {
            columns_[i - kFirstValueListColumn].listHeading = headings[i];
        }
    }
    return Status::ok();
}

// In a series, every column repeats the one defined column chosen by the 1-based seriesColumn, one
// column per computed year. A seriesColumn below 1 leaves no columns.
void IndicatorWindow::buildColumns() {
    const Definition& def = computation_.definition;
    columns_.clear();
    if (series()) {
        if (computation_.seriesColumn < 1) return;
        const IndicatorColumn& c = def.columns[static_cast<size_t>(computation_.seriesColumn - 1)];
        for (const YearRows& y : computation_.years) {
            columns_.push_back({c, std::to_string(y.year), std::to_string(y.year), kLastListColumnWidth});
        }
        return;
    }
    for (const IndicatorColumn& c : def.columns) {
        const int width = c.printWidth * kListWidthPerUnit;
        if (twoYears()) {
            // The check runs before each pair is added. With 40 texts already in place the next
            // pair would make 42, so the loop stops at 20 pairs.
            if (static_cast<int>(columns_.size()) + 2 > kMaxTexts) break;
            const std::string before = std::to_string(request_.year - 1), now = std::to_string(request_.year);
            columns_.push_back({c, before + " " + c.shortHeading, before + "г. " + c.heading, width});
            columns_.push_back({c, c.shortHeading, now + "г. " + c.heading, width});
        } else {
            columns_.push_back({c, c.shortHeading, c.heading, width});
        }
    }
    if (computation_.populationColumn) {
        IndicatorColumn p;
        // The population column carries its own slot number, which the row lambda uses to look up
        // its value like any indicator's.
        p.number = kPopulationSlot;
        p.heading = p.shortHeading = "Население";
        p.picture = platform::Picture{kPopulationWidth, 0, false, false};
        columns_.push_back({p, p.shortHeading, p.heading, kPopulationWidth * kListWidthPerUnit});
    }
    // The last column is widened, whatever its kind.
    if (!columns_.empty()) columns_.back().listWidth = kLastListColumnWidth;
}

Status IndicatorWindow::buildRows() {
    rows_.clear();
    const std::vector<YearRows>& years = computation_.years;
    if (years.empty()) return Status::ok();
    // The rows come from the working year (the first year of a series);
    // other years' values are matched by row.
    // A district keeps its row when its population moves it to another
    // group from one year to the next: only the group rows are told apart
    // by their group.
    const YearRows& main = series() ? years.front() : years.back();
    using Id = std::pair<int, int>;
    // Only group rows put their group into the id. Any other row is identified by its key alone,
    // so it matches across years even when its group changes.
    auto idOf = [](const WorkingRow& r) { return Id{r.key == kGroupRow ? r.group : 0, r.key}; };
    std::vector<Id> order;
    // Row order is the main year's order, followed by ids seen only in other years, in the order
    // they are met.
    for (const WorkingRow& r : main.rows) order.push_back(idOf(r));
    std::vector<std::map<Id, const WorkingRow*>> byYear(years.size());
    for (size_t y = 0; y < years.size(); ++y) {
        for (const WorkingRow& r : years[y].rows) {
            // If a key repeats within one year, the later row replaces the earlier one in that
            // year's map.
            byYear[y][idOf(r)] = &r;
            if (std::find(order.begin(), order.end(), idOf(r)) == order.end()) order.push_back(idOf(r));
        }
    }

    std::map<int, std::string> districts;
    std::map<int, data::Bolnbol> facilities;
    // Region and facility names are loaded only for the modes that name rows by them. A failed
    // read aborts the whole build.
    if (mode() != Mode::Nosologies) {
        std::vector<data::Region1> regions;
        if (Status st = data::readAll(installation_.region1File(), regions); !st) return st;
        for (const data::Region1& r : regions) districts[r.CODREG] = r.NAME;
        std::vector<data::Bolnbol> all;
        if (Status st = data::readAll(installation_.bolnFile(), all); !st) return st;
        for (data::Bolnbol& f : all) facilities[f.UNICOD] = std::move(f);
    }
    std::map<int, data::Stroka> reportRows;
    std::map<int, ListedRow> listed;
    if (mode() == Mode::Nosologies) {
        const Definition& def = computation_.definition;
        for (const ListedRow& r : def.listedRows) listed[r.unicod] = r;
        // Tables without row files take their row names from the working year's row file, matched
        // on the first source's form and table.
        if (!def.table.rowFiles()) {
            Status st = data::RecordFile<data::Stroka>(installation_.strokaFile(request_.year))
                            .forEachEqual("STRNUM", {def.sources.front().form, def.sources.front().table},
                                          [&](const data::Stroka& s) { reportRows[s.UNICOD] = s; });
            if (!st) return st;
        }
    }

    // A missing row gives a blank text and a value of 0. A fraction text stored for the column
    // number takes precedence, indented by two blanks, and counts as value 0. Otherwise the value
    // is read at index number-1.
    auto text = [&](const WorkingRow* r, const IndicatorColumn& c, double& value) {
        value = 0;
        if (!r) return std::string();
        if (auto f = r->fractions.find(c.number); f != r->fractions.end()) return "  " + f->second;
        value = r->values[static_cast<size_t>(c.number - 1)];
        return valueText(value, c, series());
    };
    struct Sorted {
        ResultRow row;
        std::string order;
    };
    std::vector<Sorted> built;
    for (const Id& id : order) {
        ResultRow row;
        row.key = row.number = id.second;
        for (size_t c = 0; c < columns_.size(); ++c) {
            // Which year feeds column c. In a series, column c is year c. Over two years, even
            // columns read year 0 and odd columns year 1, except the trailing population column.
            // Everything else reads the last year. Example: 3 indicators with population give
            // columns 0 to 5 alternating 0,1, and column 6 reads the last year.
            const size_t y = series() ? c : twoYears() && c < columns_.size() - (computation_.populationColumn ? 1 : 0)
                                                      ? (c % 2 == 0 ? 0 : 1)
                                                      : years.size() - 1;
            auto it = byYear[y].find(id);
            double value = 0;
            row.texts.push_back(text(it == byYear[y].end() ? nullptr : it->second, columns_[c].column, value));
            row.values.push_back(value);
        }
        std::string sortKey;
        const int key = id.second;
        switch (mode()) {
            case Mode::Districts:
                if (key == kRegionTotal) {
                    row.name = "ВСЕГО ";
                } else if (key == kDistrictSum) {
                    row.name = "По районам";
                } else if (key == kGroupRow) {
                    row.name = "  в среднем по группе " + roman(id.first);
                } else if (key > kFacilityRowBase) {
                    auto f = facilities.find(key - kFacilityRowBase);
                    // A name that cannot be found is shown as a marker with the code, so the row
                    // is not lost.
                    row.name = f != facilities.end() ? f->second.NAZV : "?lpu-" + std::to_string(key - kFacilityRowBase);
                } else {
                    auto d = districts.find(key);
                    row.name = d != districts.end() ? d->second : "?reg-" + std::to_string(key);
                }
                break;
            case Mode::Facilities: {
                char buffer[32];
                if (key == kFacilityTotal) {
                    row.name = "Всего";
                    // "~" sorts after every digit string, so the total row comes last.
                    sortKey = "~";
                } else if (auto f = facilities.find(key); f != facilities.end()) {
                    auto d = districts.find(f->second.CODREG);
                    row.name = (d != districts.end() ? d->second : std::string()) + "," + f->second.NAZV;
                    // The sort key orders rows by region, then VID, then facility code, each
                    // zero-padded so that comparing the text compares the numbers.
                    std::snprintf(buffer, sizeof buffer, "%03d%03d%010d", f->second.CODREG, f->second.VID, key);
                    sortKey = buffer;
                } else {
                    row.name = "Ошибка код ЛПУ--" + std::to_string(key);
                    // An unknown facility gets region and VID 0, so it sorts ahead of all known
                    // facilities.
                    std::snprintf(buffer, sizeof buffer, "%03d%03d%010d", 0, 0, key);
                    sortKey = buffer;
                }
                break;
            }
            case Mode::Nosologies:
                if (auto s = reportRows.find(key); s != reportRows.end()) {
                    row.name = s->second.NAME + (s->second.POL.empty() ? "" : "(" + s->second.POL + ")");
                    row.code = s->second.CODSTR;
                    row.number = s->second.NUMBER;
                } else if (auto l = listed.find(key); l != listed.end()) {
                    row.name = l->second.name;
                    row.code = l->second.code;
                    row.number = l->second.number;
                } else {
                    row.name = "??" + std::to_string(key);
                    row.code = "?";
                    // Number 0 marks a row that could not be resolved; such rows are dropped
                    // below.
                    row.number = 0;
                }
                break;
        }
        row.name = platform::cutToWidth(row.name, 150);
        built.push_back({std::move(row), std::move(sortKey)});
    }
    if (mode() == Mode::Facilities) {
        // Districts keep their matched order. Facilities are sorted by their key, with ties
        // keeping that order.
        std::stable_sort(built.begin(), built.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
    } else if (mode() == Mode::Nosologies) {
        // Nosology rows with number 0 are removed, then the rest are sorted by report row number.
        std::erase_if(built, [](const Sorted& s) { return s.row.number == 0; });
        std::stable_sort(built.begin(), built.end(), [](const auto& a, const auto& b) { return a.row.number < b.row.number; });
    }
    for (Sorted& s : built) {
        // Rows outside the nosologies mode are numbered 1, 2, … in their final order. Nosology
        // rows keep their report code.
        if (mode() != Mode::Nosologies) s.row.code = std::to_string(rows_.size() + 1);
        rows_.push_back(std::move(s.row));
    }

    // A whole-year table shows its columns up to the last one with a value.
    if (computation_.definition.table.special == kWholeYear && !series()) {
        // shown becomes one past the last column with a nonzero value in any row. Example: values
        // only in columns 0 and 3 give 4, and columns 1 and 2 stay even if empty. Fraction-only
        // columns have value 0 and are cut. With no nonzero value at all, every column goes.
        size_t shown = 0;
        for (const ResultRow& r : rows_) {
            for (size_t c = 0; c < r.values.size(); ++c) {
                if (r.values[c] != 0) shown = std::max(shown, c + 1);
            }
        }
        columns_.resize(shown);
        for (ResultRow& r : rows_) {
            r.texts.resize(shown);
            r.values.resize(shown);
        }
    }
    return Status::ok();
}

void IndicatorWindow::setFilledOnly() {
    filledOnly_ = true;
    // The indicator columns decide (not the population column); over two
    // years or a series every shown column is one of them.
    const size_t decisive = series() || twoYears()
                                ? columns_.size()
                                : std::min(columns_.size(), static_cast<size_t>(computation_.definition.table.columns));
    // A row goes when all of its decisive texts are blank, which includes rows whose values are
    // all 0. Removed rows are not kept anywhere, so the filter cannot be undone.
    std::erase_if(rows_, [&](const ResultRow& r) {
        return std::all_of(r.texts.begin(), r.texts.begin() + static_cast<std::ptrdiff_t>(std::min(decisive, r.texts.size())),
                           [](const std::string& t) { return t.empty(); });
    });
}

std::optional<analysis::RankInput> IndicatorWindow::rankInput() {
    // The selection is a list column index; -1 (nothing selected), the number column and the name
    // column all fall below 0 here.
    const int column = selected_ - kFirstValueListColumn;
    if (column < 0 || column >= static_cast<int>(columns_.size())) {
        ui_.message(kChooseColumnMessage);
        return std::nullopt;
    }
    analysis::RankInput in;
    const ShownColumn& c = columns_[static_cast<size_t>(column)];
    in.districtMode = mode() == Mode::Districts;
    for (const ResultRow& r : rows_) {
        // The row key is passed only in districts mode, otherwise 0; the second field is always
        // blank.
        in.rows.push_back({r.name, "", r.texts[static_cast<size_t>(column)], in.districtMode ? r.key : 0});
    }
    in.year = request_.year;
    in.title = title_;
    in.columnName = c.column.heading;
    in.columnPicture = c.column.format;
    return in;
}

analysis::LineChart IndicatorWindow::chart(int row) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return {};
    std::vector<std::vector<double>> scaled;
    for (const ResultRow& r : rows_) {
        // Only the district total is named exactly "ВСЕГО " with its trailing blank. It is left
        // out of the scale but can still be the row charted.
        if (r.name != "ВСЕГО ") scaled.push_back(r.values);
    }
    analysis::LineChartInput input;
    const ResultRow& chosen = rows_[static_cast<size_t>(row)];
    input.selected = chosen.values;
    input.valueTexts = chosen.texts;
    // Points are labelled "гр1", "2", "3", …, one per shown column. No background rows are passed,
    // so only the chosen row is drawn.
    input.pointLabels = analysis::defaultPointLabels(static_cast<int>(chosen.values.size()));
    input.range = analysis::chartRange(scaled);
    return analysis::layoutLineChart(input);
}

platform::Document IndicatorWindow::printout(std::string_view printDate, std::string_view printTime) const {
    platform::PageSetup setup;
    setup.orientation = platform::Orientation::Landscape;
    platform::PageBuilder pages(setup);
    const int width = setup.bodyWidth();
    const platform::Font font{"Arial Cyr", 8};
    const platform::Font bold{"Arial Cyr", 9, true};
    // Districts mode keeps the page builder's own line limit.
    if (mode() != Mode::Districts) pages.setLineLimit(kPrintLineLimit);
    const int numberWidth = 500, nameWidth = 2800;
    const std::string nameHeading = mode() == Mode::Districts ? "Районы" : mode() == Mode::Facilities ? "ЛПУ" : "Наименование";

    // Columns that do not fit the width continue on further pages, each
    // part repeating the number and the name.
    const size_t printed = std::min<size_t>(columns_.size(), kMaxPrintedColumns);
    std::vector<std::pair<size_t, size_t>> parts;
    for (size_t c = 0; c < printed;) {
        size_t end = c;
        int used = numberWidth + nameWidth;
        // Each part takes columns greedily while they fit beside the number and name columns, and
        // always at least one. Example: width 10000 and printWidth 20 (1800 units) give
        // 3300+1800×3 = 8700, so 3 columns per part.
        while (end < printed && (end == c || used + columns_[end].column.printWidth * kPrintUnitsPerWidth <= width)) {
            used += columns_[end].column.printWidth * kPrintUnitsPerWidth;
            ++end;
        }
        parts.emplace_back(c, end);
        c = end;
    }
    // With no columns there is still one part, printing the number and name only.
    if (parts.empty()) parts.emplace_back(0, 0);
    for (size_t p = 0; p < parts.size(); ++p) {
        if (p > 0) pages.newPage();
        pages.add(platform::textBand(std::string(printDate) + "  " + std::string(printTime), width, font));
        pages.add(platform::textBand(request_.title, width, font));
        pages.add(platform::textBand(computation_.definition.table.name + ". " + computation_.chosen.name, width, bold));
        platform::Band heading;
        int headingLines = 1;
        for (size_t c = parts[p].first; c < parts[p].second; ++c) {
            headingLines = std::max(headingLines, platform::estimateLines(columns_[c].printHeading,
                                                                          columns_[c].column.printWidth * kPrintUnitsPerWidth, font));
        }
        // The heading band is as tall as its most-wrapped heading.
        heading.height = headingLines * platform::lineHeight(font) + 2 * platform::kCellPadding;
        heading.text(0, numberWidth, "N стр", font, platform::Align::Center, true);
        heading.text(numberWidth, nameWidth, nameHeading, font, platform::Align::Center, true);
        int x = numberWidth + nameWidth;
        for (size_t c = parts[p].first; c < parts[p].second; ++c) {
            const int w = columns_[c].column.printWidth * kPrintUnitsPerWidth;
            heading.text(x, w, columns_[c].printHeading, font, platform::Align::Center, true);
            x += w;
        }
        for (auto& item : heading.items) {
            if (auto* t = std::get_if<platform::TextItem>(&item)) t->wordWrap = true;
        }
        // The heading repeats on each page of this part. It is cleared at the end so the next
        // part's title lines are not preceded by it.
        pages.setRepeatedHeading({heading});
        pages.add(heading);
        for (const ResultRow& r : rows_) {
            platform::Band line;
            line.height = platform::lineHeight(font) + 2 * platform::kCellPadding;
            line.text(0, numberWidth, r.code, font, platform::Align::Left, true);
            line.text(numberWidth, nameWidth, r.name, font, platform::Align::Left, true);
            x = numberWidth + nameWidth;
            for (size_t c = parts[p].first; c < parts[p].second; ++c) {
                const int w = columns_[c].column.printWidth * kPrintUnitsPerWidth;
                const std::string& t = r.texts[c];
                // Blank cells print as a dash. The font is chosen by fittedFont for the cell's
                // inner width, inside the padding.
                line.text(x, w, t.empty() ? "    -" : t, platform::fittedFont(t, w - 2 * platform::kCellPadding, font),
                          platform::Align::Right, true);
                x += w;
            }
            pages.add(line);
        }
        pages.setRepeatedHeading({});
    }
    return pages.finish();
}

Status IndicatorWindow::exportResult(platform::SpreadsheetServer& server, std::filesystem::path* workCopy) {
    const IndicatorTable& table = computation_.definition.table;
    // Series and two-year results always use the generic template; a one-year table uses its own
    // template when it names one.
    const bool generic = series() || twoYears() || table.templateName.empty();
    WorkCopy copy;
    Status st = openTemplate(server, ui_, installation_, generic ? kGenericTemplate : std::string_view(table.templateName),
                             kWorkCopyNumberWidth, copy);
    // The work copy's path is handed back only when the template opened.
    if (st && workCopy) *workCopy = copy.path;
    // After the first failure every later write is skipped, and the failing status reaches
    // finishExport.
    auto put = [&](int row, int column, std::string_view value) {
        if (st) st = server.poke(copy.channel, platform::cellItem(row, column), value);
    };
    const std::string rowsHeading = mode() == Mode::Districts ? "Район" : mode() == Mode::Nosologies ? "Название" : "Учреждение";
    const std::string before = std::to_string(request_.year - 1), now = std::to_string(request_.year);
    const std::vector<IndicatorColumn>& defined = computation_.definition.columns;
    if (series()) {
        put(10, 1, rowsHeading);
        put(10, 2, " N ");
        for (size_t q = 0; q < computation_.years.size(); ++q) {
            put(10, static_cast<int>(q) + 3, std::to_string(computation_.years[q].year) + "г.");
        }
    } else if (generic) {
        put(9, 1, rowsHeading);
        put(9, 2, " N ");
        // Only the generic template gets headings written here; a table's own template keeps its
        // headings.
        for (size_t i = 0; i < defined.size(); ++i) {
            const int q = static_cast<int>(i) + 1;
            if (twoYears()) {
                if (q > kTwoYearExportColumns) break;
                // Indicator q takes sheet columns 2q+1 and 2q+2 (q=1 gives 3 and 4), with the two
                // years written in row 10 below.
                put(9, 2 * q + 1, defined[i].heading);
                put(9, 2 * q + 2, defined[i].heading);
                put(10, 2 * q + 1, before + "г.");
                put(10, 2 * q + 2, now + "г.");
            } else {
                put(9, q + 2, defined[i].heading);
                // The number written under each heading is its own sheet column.
                put(10, q + 2, std::to_string(q + 2));
            }
        }
    }
    put(1, 3, table.name);
    put(2, 1, now + " год." + request_.title);
    put(4, 1, computation_.chosen.name);
    // In districts mode the rows heading at row 9 becomes "Районы", replacing the one written
    // above.
    if (mode() == Mode::Districts) put(9, 1, "Районы");
    // The number of value columns written: at most the shown columns and 30, and also at most
    // twice the indicators over two years, or the indicators plus population for one year.
    const int values = std::min({static_cast<int>(columns_.size()), kMaxExportedColumns,
                                 twoYears() ? 2 * table.columns : series() ? kMaxExportedColumns : table.columns +
                                                                            (computation_.populationColumn ? 1 : 0)});
    for (size_t e = 0; e < rows_.size(); ++e) {
        // Data rows start at sheet row 11, under the two heading rows.
        const int row = static_cast<int>(e) + 11;
        put(row, 1, rows_[e].name);
        put(row, 2, rows_[e].code);
        for (int c = 0; c < values; ++c) put(row, c + 3, rows_[e].texts[static_cast<size_t>(c)]);
    }
    // The frame runs from the year row 10 down to the last data row and across the name, number
    // and value columns.
    if (st) st = frameTable(server, copy, 10, 1, static_cast<int>(rows_.size()) + 10, values + 2);
    return finishExport(server, ui_, copy, st);
}

}  // namespace tavir::analysis::indicators
