/*
 * Checks RankTable, which reads display texts into two-decimal values, orders rows largest first
 * with dense ranks, and splits min…max into equal ranges. In district mode it works these out on
 * construction and can feed a map and an Excel export. The helpers build either a district-mode
 * input with year, title and column name, or a plain input whose rows carry code 0. Outside
 * district mode the set min, max and count take effect only through calculate, and edited bounds
 * only through reassign. The last test pins down the cutting and rounding spreadsheet formatters.
 */
#include "analysis/rank_table.h"

#include "platform/number_format.h"
#include "workdir_fixture.h"

#include <gtest/gtest.h>

namespace tavir::analysis {
namespace {

using platform::CellKind;
using platform::Decimal;

// Expected values go through fromDouble so they compare directly with the table's Decimals.
Decimal dec(double v) { return Decimal::fromDouble(v); }

RankInput districts(std::vector<std::pair<std::string, int>> textsAndCodes) {
    RankInput in;
    in.districtMode = true;
    in.year = 2026;
    in.title = "Заболеваемость: Всего   ";
    in.columnName = "На 1000 населения";
    // Each row's name is built from its code, and its second field is left empty.
    for (auto& [text, code] : textsAndCodes) in.rows.push_back({"Район " + std::to_string(code), "", text, code});
    return in;
}

RankInput plain(std::vector<std::string> texts) {
    RankInput in;
    for (size_t i = 0; i < texts.size(); ++i) in.rows.push_back({"Строка " + std::to_string(i + 1), "", texts[i], 0});
    return in;
}

std::vector<int> ranks(const RankTable& t) {
    std::vector<int> out;
    for (const RankRow& r : t.rows()) out.push_back(r.rank);
    return out;
}

TEST(RankValueOfText, ConvertsDisplayTexts) {
    // −3,999 gives −3.99, so cutting goes toward zero. Blank text, a fraction or a hash fill all
    // read as 0.
    const std::vector<std::pair<std::string, double>> cases{
        {"  12,345678", 12.34},  // cut, not rounded
        {"0,129", 0.12},
        {"-3,999", -3.99},
        {"7", 7},
        {"", 0},
        {"        ", 0},
        {"  3/40", 0},  // a fraction text
        {"######", 0},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(rankValueOfText(text), dec(value)) << '"' << text << '"';
}

TEST(RankTable, EqualValuesShareDenseRanks) {
    // Ranks are dense over the values sorted descending. 5, 5, 3 give 1, 1, 2, so ties share a
    // rank and the next rank follows without a gap.
    EXPECT_EQ(ranks(RankTable(plain({"5", "3", "5"}))), (std::vector<int>{1, 1, 2}));
    EXPECT_EQ(ranks(RankTable(plain({"2", "9", "2", "9", "1"}))), (std::vector<int>{1, 1, 2, 2, 3}));
    RankTable negative(plain({"-7", "-2,5", "-10"}));
    // Negative values sort the same way: −2.5 is the largest and comes first.
    EXPECT_EQ(ranks(negative), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(negative.rows().front().value, dec(-2.5));
}

TEST(RankTable, DistrictsGiveEqualRangesWithSharedBoundsToTheLowerRange) {
    // District mode calculates at once: min 1, max 10, three ranges and a step of (10 − 1) / 3 =
    // 3.
    RankTable t(districts({{"4", 3}, {"10", 1}, {"1", 4}, {"7", 2}}));
    EXPECT_EQ(t.min(), dec(1));
    EXPECT_EQ(t.max(), dec(10));
    EXPECT_EQ(t.rangeCount(), 3);
    EXPECT_DOUBLE_EQ(t.step(), 3);
    const auto& b = t.bounds();
    EXPECT_EQ(b[0].from, dec(1));
    EXPECT_EQ(b[0].to, dec(4));
    EXPECT_EQ(b[1].from, dec(4));
    EXPECT_EQ(b[1].to, dec(7));
    EXPECT_EQ(b[2].from, dec(7));
    EXPECT_EQ(b[2].to, dec(10));
    // The entry after the last used range stays an empty Decimal.
    EXPECT_EQ(b[3].to, Decimal{});
    // Sorted largest first: 10, 7, 4, 1.
    std::vector<int> ranges, codes;
    for (const RankRow& r : t.rows()) {
        ranges.push_back(r.range);
        codes.push_back(r.district);
    }
    // 4 sits on the bound shared by ranges 1 and 2 and goes to the lower range, 1.
    EXPECT_EQ(ranges, (std::vector<int>{3, 2, 1, 1}));
    EXPECT_EQ(codes, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(t.mapAvailable());
}

TEST(RankTable, RegionalUnitsStayOutOfMinAndMaxAndTheRegionIsHeldApart) {
    // Codes 101 and 201 and the region code 250 stay out of min and max, so the extent is −1…8.5.
    // The region's 50 is kept as regionValue, and all five rows are still listed.
    RankTable t(districts({{"50", 250}, {"3", 1}, {"99", 201}, {"8,5", 101}, {"-1", 2}}));
    EXPECT_EQ(t.min(), dec(-1));
    EXPECT_EQ(t.max(), dec(8.5));
    ASSERT_TRUE(t.regionValue());
    EXPECT_EQ(*t.regionValue(), dec(50));
    EXPECT_EQ(t.rows().size(), 5u);
    EXPECT_EQ(t.rows().front().district, 201);
    EXPECT_EQ(t.rows().front().range, 0);  // 99 lies above every range

    // The map bounds form a flat list of each range's from and to in turn. With three ranges,
    // index 5 is the last upper bound and index 6 is empty.
    const MapInput map = t.mapInput();
    EXPECT_EQ(map.rangeCount, 3);
    EXPECT_EQ(map.regionValue, dec(50));
    EXPECT_EQ(map.bounds[0], dec(-1));
    EXPECT_EQ(map.bounds[1], dec(2.17));  // -1 + 9.5 / 3, two decimals
    EXPECT_EQ(map.bounds[5], dec(8.5));
    EXPECT_EQ(map.bounds[6], Decimal{});
    EXPECT_EQ(map.rows.size(), 5u);
}

TEST(RankTable, OutsideDistrictModeTheRangesWaitForMinAndMax) {
    RankTable t(plain({"6", "10", "2"}));
    EXPECT_FALSE(t.mapAvailable());
    // Before any calculation min reads 6, max is empty and every row's range is 0.
    EXPECT_EQ(t.min(), dec(6));
    EXPECT_EQ(t.max(), Decimal{});
    for (const RankRow& r : t.rows()) EXPECT_EQ(r.range, 0) << r.name;

    t.setMin(dec(2));
    t.setMax(dec(10));
    t.setRangeCount(2);
    for (const RankRow& r : t.rows()) EXPECT_EQ(r.range, 0) << "nothing changes before the calculation";
    // calculate applies the set values: step (10 − 2) / 2 = 4, giving the ranges 2…6 and 6…10.
    t.calculate();
    EXPECT_DOUBLE_EQ(t.step(), 4);
    std::vector<int> ranges;
    for (const RankRow& r : t.rows()) ranges.push_back(r.range);
    EXPECT_EQ(ranges, (std::vector<int>{2, 1, 1}));  // 10, 6 on the shared bound, 2
}

TEST(RankTable, RangeCountIsLimitedToOneToFive) {
    // The count is clamped to 1…5. Over 0…10 the step is 10 for count 1 and 2 for count 5, and
    // after calculate the fifth range is 8…10.
    RankTable t(districts({{"10", 1}, {"0", 2}}));
    t.setRangeCount(0);
    EXPECT_EQ(t.rangeCount(), 1);
    EXPECT_DOUBLE_EQ(t.step(), 10);
    t.setRangeCount(7);
    EXPECT_EQ(t.rangeCount(), 5);
    EXPECT_DOUBLE_EQ(t.step(), 2);
    t.calculate();
    EXPECT_EQ(t.bounds()[4].from, dec(8));
    EXPECT_EQ(t.bounds()[4].to, dec(10));
}

TEST(RankTable, ReassignUsesTheEditedBoundsAndKeepsTheRangeOfUnmatchedRows) {
    RankTable t(districts({{"10", 1}, {"7", 2}, {"4", 3}, {"1", 4}}));
    // setBounds takes a one-based range number with its from and to. Nothing changes on the rows
    // until reassign.
    t.setBounds(1, dec(0), dec(5));
    t.setBounds(2, dec(5), dec(8));
    t.setBounds(3, dec(8), dec(9.999));  // kept with two decimals: 10.00
    t.reassign();
    std::vector<int> ranges;
    for (const RankRow& r : t.rows()) ranges.push_back(r.range);
    EXPECT_EQ(ranges, (std::vector<int>{3, 2, 1, 1}));

    // With range 3 now ending at 9, the value 10 matches no range.
    t.setBounds(3, dec(8), dec(9));
    t.reassign();
    EXPECT_EQ(t.rows().front().range, 3) << "10 matches no range and keeps its number";
}

TEST(RankTable, ExportWritesTheListAndAllFiveRangesWithoutGrid) {
    // The fixture provides a template workbook together with a server, a ui and an opener that
    // record messages and opened files.
    fixture::ExportWorkdir w;
    w.templateWorkbook("rang.xlsx", "Ранговая таблица");
    RankTable t(districts({{"4,256", 3}, {"10", 1}, {"  1/3", 4}, {"7,5", 2}}));
    std::filesystem::path copy;
    // exportExcel reports the path of the copy it wrote. The test expects one finish message and
    // that same copy to be opened.
    ASSERT_TRUE(t.exportExcel(w.server(), w.ui(), w.installation(), &copy));
    EXPECT_EQ(w.ui().messages(), (std::vector<std::string>{"Выгрузка в Excel завершена"}));
    EXPECT_EQ(w.opener().opened(), (std::vector<std::filesystem::path>{copy}));

    platform::XlsxWorkbook b = fixture::ExportWorkdir::read(copy);
    EXPECT_EQ(b.value(1, 1).text, "Ранговая таблица");
    // Rows 1 to 3 hold the heading, the year and the title with its trailing spaces trimmed. The
    // column headings are in row 10 and the list starts in row 11.
    EXPECT_EQ(b.value(2, 1).text, "2026 год");
    EXPECT_EQ(b.value(3, 1).text, "Заболеваемость: Всего");
    EXPECT_EQ(b.value(10, 2).text, "На 1000 населения");
    EXPECT_EQ(b.value(10, 5).text, "Диапазон");
    const std::vector<std::tuple<std::string, double, int, int>> rows{
        {"Район 1", 10, 1, 3}, {"Район 2", 7.5, 2, 3}, {"Район 3", 4.25, 3, 2}, {"Район 4", 0, 4, 1}};
    for (size_t q = 0; q < rows.size(); ++q) {
        const int r = static_cast<int>(q) + 11;
        const auto& [name, value, rank, range] = rows[q];
        EXPECT_EQ(b.value(r, 1).text, name);
        EXPECT_EQ(b.value(r, 2).kind, CellKind::Number) << r;
        EXPECT_DOUBLE_EQ(b.value(r, 2).number, value) << r;
        EXPECT_EQ(b.value(r, 3).number, rank) << r;
        EXPECT_EQ(b.value(r, 4).number, range) << r;
        EXPECT_FALSE(b.format(r, 1).thinBottom) << "no border grid";
    }
    // Min 0 (the fraction), Max 10: 0-3.33, 3.33-6.67, 6.67-10, then two empty pairs.
    const std::vector<std::pair<double, double>> pairs{{0, 3.33}, {3.33, 6.67}, {6.67, 10}, {0, 0}, {0, 0}};
    // Range bounds are rounded (6.666… → 6.67), while the values above are cut. The unused fourth
    // and fifth pairs hold zeros.
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(b.value(k + 10, 5).kind, CellKind::Number) << k;
        EXPECT_DOUBLE_EQ(b.value(k + 10, 5).number, pairs[size_t(k - 1)].first) << k;
        EXPECT_DOUBLE_EQ(b.value(k + 10, 6).number, pairs[size_t(k - 1)].second) << k;
    }
}

TEST(SpreadsheetCut, KeepsAtMostTheGivenDecimalsByCutting) {
    // Digits past the given count are dropped, and so are trailing zeros. 1.005 gives 1, and
    // −0.009 gives 0 with no minus sign. formatSpreadsheet rounds 1.239 to 1,24 instead.
    EXPECT_EQ(platform::formatSpreadsheetCut(dec(1.239), 2), "1,23");
    EXPECT_EQ(platform::formatSpreadsheetCut(dec(1.005), 2), "1");
    EXPECT_EQ(platform::formatSpreadsheetCut(dec(-0.009), 2), "0");
    EXPECT_EQ(platform::formatSpreadsheetCut(dec(12.5), 2), "12,5");
    EXPECT_EQ(platform::formatSpreadsheetCut(dec(-12), 2), "-12");
    EXPECT_EQ(platform::formatSpreadsheet(dec(1.239), 2), "1,24") << "the rounding form stays for other exports";
}

}  // namespace
}  // namespace tavir::analysis
