/*
 * Runs the command-line "indicators" command against a demo installation and checks its
 * tab-separated output. The checks cover table lists, rates against their cases and population,
 * population groups, facility lethality, adaptive decimals, refused requests, tables from text
 * files, Excel export and the rank and map output. The fixture puts the working directory, year
 * 2026 and the command name in front of each argument list, so a test only gives the command's own
 * options. Output is split into tab cells and numbers are read with a decimal comma, so most
 * checks recompute a derived column from the cells shown beside it instead of trusting fixed
 * numbers.
 */
#include "../demo/demo_fixture.h"
#include "../support/cli_runner.h"

#include "data/paths.h"
#include "data/records.h"
#include "platform/numeric_text.h"
#include "platform/xlsx_workbook.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <sstream>

namespace tavir::analysis {
namespace {

// Splits output into rows of tab-separated cells.
std::vector<std::vector<std::string>> lines(const std::string& out) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::istringstream cellStream(line);
        for (std::string cell; std::getline(cellStream, cell, '\t');) cells.push_back(cell);
        // getline drops the empty cell after a trailing tab. Adding it back keeps the row's cell
        // count, which the size assertions compare.
        if (!line.empty() && line.back() == '\t') cells.emplace_back();
        rows.push_back(std::move(cells));
    }
    return rows;
}

// The output writes decimals with a comma, so "6,25" becomes "6.25" before numericValue reads it
// as 6.25.
double number(std::string text) {
    std::replace(text.begin(), text.end(), ',', '.');
    return platform::numericValue(text);
}

class IndicatorsCli : public ::testing::Test {
protected:
    // A demo that failed to build is reported here, but the command still runs, so its status
    // check fails as well.
    static testing::CliResult run(std::vector<std::string> args) {
        const auto& demo = demo::test::builtDemo();
        EXPECT_TRUE(demo.status) << demo.status.message();
        args.insert(args.begin(), {"--workdir", demo.dir.string(), "--year", "2026", "indicators"});
        return testing::runCli(args, demo.root);
    }
};

TEST_F(IndicatorsCli, ListOfAFormAndOfAllForms) {
    auto r = run({"--form", "12", "--list"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> numbers;
    // The first cell of each listed line is the table number.
    for (const auto& l : lines(r.out)) numbers.push_back(l.at(0));
    EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "4", "7", "12", "13", "14"}));
    // Table 8 ended with 2025, so only form 30's table 6 is left of its form.
    r = run({"--form", "12", "--list", "--all-forms"});
    ASSERT_EQ(r.status, 0) << r.err;
    // With --all-forms, the list must not contain a line starting with table 8, and must contain
    // one starting 9 then 16.
    EXPECT_EQ(r.out.find("\n8\t"), std::string::npos);
    EXPECT_NE(r.out.find("\n9\t16\t"), std::string::npos);
}

TEST_F(IndicatorsCli, DistrictRatesAgreeWithTheirCasesAndPopulation) {
    auto r = run({"--form", "12", "--table", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = lines(r.out);
    ASSERT_GT(rows.size(), 5u);
    EXPECT_EQ(rows[0].at(0), "Общая заболеваемость населения на 1000 жителей:");
    // The stored layout names the columns.
    EXPECT_EQ(rows[1], (std::vector<std::string>{"N", "Район, город", "Случаев", "Жителей", "На 1000 жителей"}));
    bool total = false;
    // Data rows begin at index 2, after the title row and the column-name row.
    for (size_t i = 2; i < rows.size(); ++i) {
        const auto& row = rows[i];
        ASSERT_EQ(row.size(), 5u) << r.out;
        if (row[1] == "ВСЕГО ") total = true;
        // Rows with no population are skipped, so the recomputation never divides by zero.
        if (number(row[3]) == 0) continue;
        // The shown rate has one decimal, so it may be off from the recomputed value by up to
        // 0.05. The 0.051 tolerance allows for that rounding.
        EXPECT_NEAR(number(row[4]), number(row[2]) / number(row[3]) * 1000, 0.051) << row[1];
    }
    EXPECT_TRUE(total);
}

// What the demo holds for the rules that only some data shows.
TEST_F(IndicatorsCli, DemoFillsSmallPopulationGroupsConditionsAndAdaptiveDecimals) {
    // Searches the data rows for a name cell containing part. It returns an empty row when none
    // matches, so the size assertions fail instead of indexing past the end.
    auto byName = [](const std::vector<std::vector<std::string>>& rows, std::string_view part) {
        auto it = std::find_if(rows.begin() + 2, rows.end(),
                               [&](const auto& l) { return l.size() > 1 && l[1].find(part) != std::string::npos; });
        return it == rows.end() ? std::vector<std::string>{} : *it;
    };
    // Districts of about 8 200 and 13 400 people head groups I and II.
    auto r = run({"--form", "12", "--table", "1", "--population-groups"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto rows = lines(r.out);
    // In group mode, each group's districts come first and are followed by that group's average
    // line.
    EXPECT_EQ(rows.at(2).at(1), "Березовский");
    EXPECT_EQ(rows.at(3).at(1), "  в среднем по группе I");
    EXPECT_EQ(rows.at(4).at(1), "Луговской");
    EXPECT_EQ(rows.at(5).at(1), "  в среднем по группе II");

    // Lethality by facility: the closed ward's few discharged give a
    // fraction, the palliative beds' deaths above the discharged give 100.
    r = run({"--form", "16", "--table", "11", "--from", "1", "--to", "11", "--row", "2", "--mode", "facilities"});
    ASSERT_EQ(r.status, 0) << r.err;
    rows = lines(r.out);
    const auto closed = byName(rows, "МВД"), palliative = byName(rows, "онкологический");
    ASSERT_EQ(closed.size(), 6u) << r.out;
    ASSERT_EQ(palliative.size(), 6u) << r.out;
    // Fewer than 5 discharged: the last cell holds the text "  deaths/discharged", with two
    // leading blanks, in place of a percentage.
    EXPECT_LT(number(closed[3]), 5);
    EXPECT_EQ(closed[5], "  " + closed[2] + "/" + closed[3]);
    // Deaths exceed discharged, and the lethality is capped at 100,00.
    EXPECT_GT(number(palliative[2]), number(palliative[3]));
    EXPECT_EQ(palliative[5], "100,00");

    // Maternal deaths per 1000 of the region: ten-thousandths, shown with four decimals.
    r = run({"--form", "950", "--table", "15", "--from", "1", "--to", "11"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto total = byName(lines(r.out), "ВСЕГО ");
    ASSERT_EQ(total.size(), 5u) << r.out;
    EXPECT_GE(number(total[2]), 1);
    EXPECT_LT(number(total[4]), 0.005);
    // "0,0006" is six characters long, which fixes four decimals for the shown rate.
    EXPECT_EQ(total[4].size(), std::string("0,0006").size()) << total[4];
    // The tolerance is half a unit in the fourth decimal, the rounding of a four-decimal text.
    EXPECT_NEAR(number(total[4]), number(total[2]) / number(total[3]) * 1000, 0.00005);
}

TEST_F(IndicatorsCli, ChosenRowRefusedModesAndTerritoryClasses) {
    // Table 11 of form 16 needs a row: without --row the command refuses with status 1 and names
    // the missing row.
    auto r = run({"--form", "16", "--table", "11", "--from", "1", "--to", "11"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Укажите строку"), std::string::npos) << r.err;
    r = run({"--form", "16", "--table", "11", "--from", "1", "--to", "11", "--row", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The title joins the table's heading with the name of the chosen row.
    EXPECT_EQ(lines(r.out).at(0).at(0), "Летальность за период и в декабре, %:Всего");

    // Table 12 refuses the districts mode, while its default mode runs.
    EXPECT_EQ(run({"--form", "12", "--table", "12", "--mode", "districts"}).status, 1);
    r = run({"--form", "12", "--table", "12"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = lines(r.out);
    EXPECT_EQ(rows[1].at(1), "Название");
    ASSERT_GT(rows.size(), 3u);
    // Regional facilities, cities and districts make up the whole.
    for (size_t i = 2; i < rows.size(); ++i) {
        // Each row's total in cell 2 must equal the sum of cells 3 to 5.
        EXPECT_DOUBLE_EQ(number(rows[i].at(2)), number(rows[i].at(3)) + number(rows[i].at(4)) + number(rows[i].at(5)))
            << rows[i][1];
    }
}

TEST_F(IndicatorsCli, TextFileTablesBedsAndExcel) {
    auto r = run({"--form", "12", "--table", "13"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto rows = lines(r.out);
    ASSERT_EQ(rows.size(), 5u) << r.out;
    EXPECT_EQ(rows[2].at(1), "Сахарный диабет");
    // An empty error stream shows the text-file definition was read without errors.
    EXPECT_EQ(r.err, "");

    // Table 14 is row 511 less row 512 ("-"): columns 1 and 2 into slots 1 and 4.
    r = run({"--form", "12", "--table", "14"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Sums columns 1 and 2 of report rows 511 and 512 straight from the demo's value file,
    // independently of the command, to check the subtraction.
    std::map<int, std::array<double, 2>> sums;
    for (int reportRow : {511, 512}) {
        ASSERT_TRUE(data::RecordFile<data::Otchet>(data::Installation(demo::test::builtDemo().dir).valueFile(2026, 12))
                        .forEachEqual("KEYCODSTR", {reportRow}, [&](const data::Otchet& o) {
                            sums[reportRow][0] += o.DATA[0].toDouble();
                            sums[reportRow][1] += o.DATA[1].toDouble();
                        }));
    }
    // Row 512 must be non-zero, otherwise the difference would not show that the subtraction
    // happened.
    ASSERT_GT(sums[512][0], 0);
    rows = lines(r.out);
    auto total = std::find_if(rows.begin(), rows.end(), [](const auto& l) { return l.size() > 1 && l[1] == "ВСЕГО "; });
    ASSERT_NE(total, rows.end()) << r.out;
    EXPECT_DOUBLE_EQ(number(total->at(2)), sums[511][0] - sums[512][0]);
    EXPECT_DOUBLE_EQ(number(total->at(5)), sums[511][1] - sums[512][1]);

    r = run({"--form", "16", "--table", "10", "--from", "4", "--to", "6", "--mode", "facilities", "--filled-only"});
    ASSERT_EQ(r.status, 0) << r.err;
    rows = lines(r.out);
    ASSERT_GT(rows.size(), 3u);
    EXPECT_EQ(rows.back().at(1), "Всего");
    for (size_t i = 2; i < rows.size(); ++i) {
        // In the filled-only facility view, cell 7 is cell 4 less cell 3 on every row, the "Всего"
        // row included.
        EXPECT_DOUBLE_EQ(number(rows[i].at(7)), number(rows[i].at(4)) - number(rows[i].at(3))) << rows[i][1];
    }

    r = run({"--form", "12", "--table", "1", "--excel"});
    ASSERT_EQ(r.status, 0) << r.err;
    platform::XlsxWorkbook book;
    // With --excel the output is the workbook path followed by a newline. The last character is
    // cut before loading.
    ASSERT_TRUE(platform::XlsxWorkbook::load(r.out.substr(0, r.out.size() - 1), book));
    EXPECT_EQ(book.value(1, 3).text, "Общая заболеваемость населения на 1000 жителей");
    // Row 9 holds the column headings and row 11 the first data row.
    EXPECT_EQ(book.value(9, 1).text, "Районы");
    EXPECT_FALSE(book.value(11, 1).text.empty());
}

// "Ранг" of a shown column: the rank table of its display texts, largest first,
// with the district codes of the rows; the map page of it on request.
TEST_F(IndicatorsCli, RankOfAColumnAndItsMap) {
    auto r = run({"--form", "12", "--table", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    double largest = 0;
    size_t shown = 0;
    for (const auto& row : lines(r.out)) {
        // Counts data rows, which have five cells, a first cell that is not "N" and a non-empty
        // first cell; this excludes the one-cell title and the header. It also takes the largest
        // rate among them.
        if (row.size() == 5 && row[0] != "N" && !row[0].empty()) {
            largest = std::max(largest, number(row[4]));
            ++shown;
        }
    }
    ASSERT_GT(largest, 0);

    r = run({"--form", "12", "--table", "1", "--rank", "3", "--ranges", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = lines(r.out);
    // The rank output has one row per shown data row, followed by one row per range; --ranges 2
    // gives two.
    ASSERT_EQ(rows.size(), shown + 2) << r.out;
    EXPECT_DOUBLE_EQ(number(rows[0].at(1)), largest);
    // Rows are sorted by value, largest first, so the top row has the largest rate and rank 1.
    EXPECT_EQ(rows[0].at(2), "1");
    bool region = false;
    for (size_t i = 0; i < shown; ++i) {
        ASSERT_EQ(rows[i].size(), 5u) << r.out;
        // Cell 4 holds the district code. Code 250 must belong to the total row.
        if (rows[i][4] == "250") region = rows[i][0] == "ВСЕГО ";
        if (i > 0) {
            EXPECT_LE(number(rows[i].at(1)), number(rows[i - 1].at(1))) << rows[i][0];
        }
    }
    EXPECT_TRUE(region) << r.out;
    EXPECT_EQ(rows[shown].at(0), "1");
    EXPECT_EQ(rows[shown + 1].at(0), "2");
    // The last range ends at the largest value.
    EXPECT_DOUBLE_EQ(number(rows[shown + 1].at(2)), largest);

    r = run({"--form", "12", "--table", "1", "--rank", "3", "--map", "--values-table"});
    ASSERT_EQ(r.status, 0) << r.err;
    // --map writes index.html into the demo's directory and prints its path as the last line.
    const std::string page = demo::test::builtDemo().dir / "index.html";
    EXPECT_EQ(lines(r.out).back().at(0), page);
    EXPECT_TRUE(std::filesystem::exists(page));

    // Rank column 9 is refused with status 1. --map without --rank fails with status 2.
    EXPECT_EQ(run({"--form", "12", "--table", "1", "--rank", "9"}).status, 1);
    EXPECT_EQ(run({"--form", "12", "--table", "1", "--map"}).status, 2);
}

}  // namespace
}  // namespace tavir::analysis
