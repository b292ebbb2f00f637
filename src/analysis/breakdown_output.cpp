// Printing and the spreadsheet export of the breakdown window.
#include "analysis/breakdown_window.h"

#include "analysis/spreadsheet_export.h"
#include "platform/number_format.h"
#include "platform/text.h"

#include <algorithm>

namespace tavir::analysis {

using platform::Band;
using platform::Status;

namespace {

// Marks per printed portion; each portion repeats the whole list of result rows with its own value
// columns.
constexpr int kPortion = 9;
// Height of the column heading band and of every data line.
constexpr int kRowHeight = 220;

struct PrintLayout {
    int regionWidth = 0;
    int nameWidth = 0;  // 0: no name column
    int valueWidth = 0;
};

// Districts have no name column and use wider region and value columns: 2200 + 9 × 940 = 10 660,
// while the others give 1300 + 2800 + 9 × 740 = 10 760, both within 10 890.
PrintLayout layoutFor(Grouping grouping) {
    // A4 landscape leaves 10 890 units between the margins.
    if (grouping == Grouping::Districts) return {2200, 0, 940};
    return {1300, 2800, 740};
}

}  // namespace

// Marks go to paper nine at a time: one portion below 10 marks, two below 19,
// otherwise three, so at most 27 marks are printed.
platform::Document BreakdownWindow::printDocument() const {
    platform::PageSetup setup;
    setup.orientation = platform::Orientation::Landscape;
    platform::PageBuilder builder(setup);
    const int width = setup.bodyWidth();
    const int n = static_cast<int>(result_.marks.size());
    // Example: 20 marks give 3 portions covering marks 0–8, 9–17 and 18–19; 30 marks also give 3,
    // so marks 27–29 are not printed.
    const int portions = n < 10 ? 1 : n < 19 ? 2 : 3;
    const PrintLayout layout = layoutFor(result_.grouping);
    platform::Font bold;
    bold.bold = true;
    platform::Font small;
    small.size = 8;

    // With no marks the second condition fails at once, so the document has no pages.
    for (int p = 0; p < portions && p * kPortion < n; ++p) {
        const int first = p * kPortion, last = std::min(n, first + kPortion);
        std::vector<Band> heading;
        heading.push_back(platform::textBand(caption(), width, bold));
        heading.push_back(platform::textBand(request_.title + "  " + std::to_string(year_) + " год", width));
        // One small-font line per mark of this portion, numbered by its NN.
        for (int h = first; h < last; ++h) {
            const Mark& m = result_.marks[static_cast<size_t>(h)];
            heading.push_back(platform::textBand(std::to_string(m.NN) + ". " + markCaption(m, year_), width, small));
        }
        Band columns;
        columns.height = kRowHeight;
        int x = 0;
        columns.text(x, layout.regionWidth, result_.grouping == Grouping::Rows ? "Строка" : "Регион", bold,
                     platform::Align::Left, true);
        x += layout.regionWidth;
        if (layout.nameWidth > 0) {
            columns.text(x, layout.nameWidth, result_.grouping == Grouping::Rows ? "Название" : "ЛПУ", bold,
                         platform::Align::Left, true);
            x += layout.nameWidth;
        }
        for (int h = first; h < last; ++h) {
            columns.text(x, layout.valueWidth, columnHeading(result_.marks[static_cast<size_t>(h)], result_.grouping),
                         bold, platform::Align::Center, true);
            x += layout.valueWidth;
        }
        heading.push_back(columns);
        // The heading is replaced before newPage, so each portion begins on a fresh page under its
        // own mark lines and columns.
        builder.setRepeatedHeading(heading);
        builder.newPage();

        for (const ResultRow& r : result_.rows) {
            Band line;
            line.height = kRowHeight;
            int lx = 0;
            line.text(lx, layout.regionWidth, std::string(platform::trimRight(r.REG)), {}, platform::Align::Left, true);
            lx += layout.regionWidth;
            if (layout.nameWidth > 0) {
                line.text(lx, layout.nameWidth, r.UCH, small, platform::Align::Left, true);
                lx += layout.nameWidth;
            }
            for (int h = first; h < last; ++h) {
                const std::string text = valueText(r, static_cast<size_t>(h));
                // The value font comes from fittedFont for the column width less 60 units.
                line.text(lx, layout.valueWidth, text, platform::fittedFont(text, layout.valueWidth - 60, {}),
                          platform::Align::Right, true);
                lx += layout.valueWidth;
            }
            builder.add(std::move(line));
        }
    }
    return builder.finish();
}

Status BreakdownWindow::exportExcel(platform::SpreadsheetServer& server, std::filesystem::path* workCopy) {
    const bool districts = result_.grouping == Grouping::Districts;
    WorkCopy copy;
    // Districts use RAS.XLS and the other groupings RAS1.XLS.
    Status st = openTemplate(server, ui_, installation_, districts ? "RAS.XLS" : "RAS1.XLS", kWorkCopyNumberWidth, copy);
    if (st && workCopy) *workCopy = copy.path;
    // A poke runs only while every earlier step succeeded; the first failure stays in st, later
    // puts do nothing, and finishExport receives that status.
    auto put = [&](int row, int column, std::string_view value) {
        if (st) st = server.poke(copy.channel, platform::cellItem(row, column), platform::trimRight(value));
    };
    put(1, 1, form_.NAME);
    put(2, 1, request_.title);
    put(3, 1, std::to_string(year_) + " год");
    put(9, 1, "Регион");
    // The name heading appears only outside district grouping, although every row still pokes its
    // UCH into column 2.
    if (!districts) put(9, 2, "ЛПУ");
    const int m = static_cast<int>(result_.marks.size());
    // Mark k goes to column k + 2, and rows 7, 8 and 9 hold its period, column name and row name.
    for (int k = 1; k <= m; ++k) {
        const Mark& mark = result_.marks[static_cast<size_t>(k - 1)];
        put(7, k + 2, periodText(mark, year_));
        put(8, k + 2, mark.NAMEGR);
        put(9, k + 2, mark.NAMESTR);
    }
    int j = 0;
    // Result row j lands in sheet row j + 9, right under the headings; values beyond the row's
    // DATA size are left out.
    for (const ResultRow& r : result_.rows) {
        ++j;
        put(j + 9, 1, r.REG);
        put(j + 9, 2, r.UCH);
        for (int k = 1; k <= m && k <= static_cast<int>(r.DATA.size()); ++k)
            put(j + 9, k + 2, platform::formatSpreadsheet(r.DATA[static_cast<size_t>(k - 1)]));
    }
    // The frame spans rows 7 to the last data row and columns 1 to m + 2; with no rows j is 0, so
    // it covers only rows 7–9.
    if (st) st = frameTable(server, copy, 7, 1, j + 9, m + 2);
    return finishExport(server, ui_, copy, st);
}

}  // namespace tavir::analysis
