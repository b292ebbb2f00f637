/*
 * Tests of the breakdown analysis: the free mark helpers (sorting, period texts, time series), the
 * result ordering, and a BreakdownWindow run against the two-year fixture with a scripted
 * interaction. Window tests follow one path: open a window for a request, mark grid cells by
 * double-click, optionally extend, copy or save the marks, call done() to compute the result, then
 * read its rows, chart, Excel copy or print document. The fixture's values keep the sums apart: in
 * 2026 facility 310 gives m, 700 gives 100 m and 720 gives 5 in January only, so each total shows
 * where it came from.
 */
#include "analysis/breakdown.h"
#include "analysis/breakdown_definitions.h"
#include "breakdown_fixture.h"

#include "data/periods.h"
#include "platform/desktop_opener.h"
#include "platform/xlsx_workbook.h"

#include <gtest/gtest.h>

namespace tavir::analysis {
namespace {

// Builds a form 40, table 1 mark whose NAMESTR is the single letter id, so a sorted list can be
// read back as a string; the default type 1 is monthly.
Mark mark(char id, int year, int64_t m1, int64_t m2, std::string row, int gr, int type = 1) {
    Mark m;
    m.YEAR = year;
    m.MES1 = m1;
    m.MES2 = m2;
    m.FORMA = 40;
    m.CODTABL = 1;
    m.CODSTR = std::move(row);
    m.GR = gr;
    m.NAMESTR = std::string(1, id);
    m.periodType = type;
    return m;
}

// Besides joining the ids, checks that each mark's NN equals its 1-based position, so sortMarks
// must renumber as well as reorder.
std::string ids(const std::vector<Mark>& marks) {
    std::string s;
    for (size_t i = 0; i < marks.size(); ++i) {
        s += marks[i].NAMESTR;
        EXPECT_EQ(marks[i].NN, static_cast<int>(i) + 1);
    }
    return s;
}

TEST(BreakdownMarks, FourOrdersAndRenumbering) {
    const std::vector<Mark> marks{mark('A', 2026, 1, 1, "1", 2), mark('G', 2026, 1, 1, "2", 1),
                                  mark('C', 2025, 3, 3, "1", 1), mark('D', 2026, 1, 3, "1", 1),
                                  mark('F', 2026, 3, 3, "1", 2)};
    // Traced for PeriodColumnRow: the 2025 mark C leads; G and A share January 2026 and split by
    // column 1 before 2; F and D share MES2 3, and F's MES1 of 3 puts it ahead of D even though
    // its column is higher.
    const std::pair<MarkOrder, std::string> cases[] = {
        {MarkOrder::FormTableColumnRow, "CDGAF"},  // column, row, then year, MES2, MES1 descending
        {MarkOrder::FormTableRowColumn, "CDAFG"},
        {MarkOrder::PeriodColumnRow, "CGAFD"},  // same MES2: the later MES1 first
        {MarkOrder::PeriodRowColumn, "CAGFD"},
    };
    // Each order sorts its own copy of the unsorted list, so one case cannot set up the next.
    for (const auto& [order, expected] : cases) {
        std::vector<Mark> sorted = marks;
        sortMarks(sorted, order);
        EXPECT_EQ(ids(sorted), expected) << static_cast<int>(order);
    }
}

// The type picks the wording: 0 gives the year, 1 month names with the year prefixed only when it
// is not the current 2026, 2 quarters, 3 half-years, 4 weeks, and 5 day numbers shown as dd.mm.yy.
TEST(BreakdownMarks, PeriodTexts) {
    // For daily marks MES1 and MES2 hold day numbers, not months.
    const int64_t d1 = data::dayNumber(2013, 2, 1), d2 = data::dayNumber(2013, 2, 5);
    const struct {
        int type, year;
        int64_t m1, m2;
        std::string text;
    } cases[] = {
        {0, 2026, 0, 0, "2026г."},
        {1, 2026, 3, 3, "март"},
        {1, 2026, 1, 3, "январь- март"},
        {1, 2025, 3, 3, "2025 март"},
        {2, 2026, 2, 2, "2026г.2квартал"},
        {2, 2026, 1, 2, "2026г.1-2квартал"},
        {3, 2026, 1, 1, "2026г.1полугодие "},
        {3, 2026, 1, 2, "2026г.1-2полугодия "},
        {4, 2026, 5, 6, "2026г.5-6недели "},
        {5, 2013, d1, d1, "01.02.13"},
        {5, 2013, d1, d2, "c 01.02.13по 05.02.13"},
    };
    for (const auto& c : cases) {
        Mark m = mark('x', c.year, c.m1, c.m2, "1", 1, c.type);
        // 2026 is passed as the current year, so "2025 март" shows its year and "март" does not.
        EXPECT_EQ(periodText(m, 2026), c.text) << c.type << " " << c.m1 << "-" << c.m2;
    }
}

// Upper limits per type are 12 months, 4 quarters and 2 half-years; a first period of 0 or a first
// above the last is refused with one message.
TEST(BreakdownMarks, TimeSeriesRefusalsByPeriodType) {
    const struct {
        int type;
        int64_t first, last;
        bool accepted;
    } cases[] = {
        {1, 1, 13, false}, {1, 1, 12, true}, {2, 1, 4, true}, {2, 1, 5, false},
        {3, 1, 3, false},  {3, 1, 2, true},  {1, 0, 2, false}, {1, 3, 2, false},
    };
    for (const auto& c : cases) {
        platform::ScriptedInteraction ui;
        std::vector<Mark> marks{mark('x', 2026, 99, 99, "1", 1, c.type)};
        EXPECT_EQ(addTimeSeries(marks, -1, c.first, c.last, 2026, MarkOrder::FormTableColumnRow, ui), c.accepted)
            << c.type << " " << c.first << "-" << c.last;
        // An accepted series leaves one more mark than it has periods, e.g. 1 to 12 gives 13,
        // because the mark's period 99 is none of the series; a refused one leaves the list
        // untouched.
        EXPECT_EQ(marks.size(), c.accepted ? static_cast<size_t>(c.last - c.first + 2) : 1u);
        EXPECT_EQ(ui.messages(), c.accepted ? std::vector<std::string>{} : std::vector<std::string>{"Неверно указан период"});
    }
    platform::ScriptedInteraction ui;
    std::vector<Mark> none;
    // With no marked cell there is nothing to repeat, so the call fails and asks for a
    // double-click.
    EXPECT_FALSE(addTimeSeries(none, -1, 1, 3, 2026, MarkOrder::FormTableColumnRow, ui));
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"Выберите ячейку (Двойной щелчок мыши)"});

    // A yearly form's series runs over years.
    std::vector<Mark> yearly{mark('y', 2026, 0, 0, "1", 1, 0)};
    // For the yearly type the bounds are years, and the marks come out in year order with the
    // current 2026 last.
    ASSERT_TRUE(addTimeSeries(yearly, 0, 2024, 2025, 2026, MarkOrder::PeriodColumnRow, ui));
    EXPECT_EQ(yearly[0].YEAR, 2024);
    EXPECT_EQ(yearly[1].YEAR, 2025);
    EXPECT_EQ(yearly[2].YEAR, 2026);
}

// A report of all districts together (pseudo-district 251) sorts after
// the totals row's 250, yet the totals row stays last in every order.
TEST(BreakdownResultOrder, TotalsRowStaysLast) {
    for (ResultOrder order : {ResultOrder::Districts, ResultOrder::Kinds, ResultOrder::Settlement}) {
        // The totals row carries kTotalsCode in each of its four codes; with pseudo-district 251
        // the totals row must still end up third.
        std::vector<ResultRow> rows{{"Районы", "", {}, 20001, 251, 0, 0},
                                    {std::string(kTotalsName), "", {}, kTotalsCode, kTotalsCode, kTotalsCode, kTotalsCode},
                                    {"Береговой", "", {}, 310, 5, 7, 9}};
        sortResult(rows, order);
        EXPECT_EQ(rows[2].REG, "Всего ") << static_cast<int>(order);
    }
}

// A fresh fixture per test, so saved definitions and the rewritten F0044 file never leak into
// other tests.
class Breakdown : public ::testing::Test {
protected:
    BreakdownFixture fx;
};

// Row 1, column 3 (value index 1) marked for January, then the series 1–3:
// the January mark is the series' first, so three marks and three columns.
TEST_F(Breakdown, MonthlySeriesSumsEachMonthOverEveryDistrict) {
    // January only; the grid holds table 1's three rows.
    auto w = fx.window(fx.request(40, 1, 1));
    ASSERT_EQ(w->grid().size(), 3u);
    // Grid column 1 is value index 0, the first value column "Графа 3", as the DATA[0] check below
    // shows.
    w->doubleClick(0, 1);
    ASSERT_TRUE(w->timeSeries(1, 3));
    ASSERT_EQ(w->marks().size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(w->marks()[size_t(i)].MES1, i + 1);
    EXPECT_TRUE(w->grid()[0].DATA[0]);

    ASSERT_TRUE(w->done());
    ASSERT_TRUE(w->resultMode());
    const auto& rows = w->result().rows;
    // Four regions plus totals, the never-reporting district and the city included with zeros.
    // Озерный sums 100 m from 700 and 5 from 720 in January: 105, 200, 300; totals 1+105 = 106,
    // 202, 303.
    ASSERT_EQ(rows.size(), 5u);
    const std::vector<std::pair<std::string, std::vector<int64_t>>> expected{
        {"Береговой", {1, 2, 3}}, {"Озерный", {105, 200, 300}}, {"Пустой", {0, 0, 0}},
        {"Тарвин", {0, 0, 0}},    {"Всего ", {106, 202, 303}}};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].REG, expected[i].first);
        EXPECT_EQ(BreakdownFixture::units(rows[i]), expected[i].second) << rows[i].REG;
    }
    // The counter counts the four region rows, not the totals row.
    EXPECT_EQ(w->counterText(), "ВСЕГО : 4");
    EXPECT_FALSE(w->sortVisible());
    EXPECT_TRUE(fx.ui.unexpected().empty());

    // Drops Пустой and Тарвин, whose values are all zero, leaving two regions and the totals.
    w->showFilledOnly();
    EXPECT_EQ(w->result().rows.size(), 3u);
}

TEST_F(Breakdown, FacilitiesNamedConsolidatedReportsByDistrictMissingOnesReported) {
    auto r = fx.request(44);
    // Every chosen facility of yearly form 44; 999 is in no facility list.
    for (int facility : {310, 700, 999, 21005, 21101}) r.chosen.push_back({facility, 0});
    auto w = fx.window(r);
    w->doubleClick(0, 1);
    ASSERT_TRUE(w->done());
    const auto& rows = w->result().rows;
    // Consolidated 21005 and 21101 appear as their district and city; 999 keeps its district
    // Озерный with an empty facility name. Totals 4+1+16+2+8 = 31.
    const std::vector<std::tuple<std::string, std::string, int64_t>> expected{
        {"Береговой", "Береговой район", 4}, {"Береговой", "Больница*", 1}, {"Озерный", "", 16},
        {"Озерный", "Поликлиника", 2},      {"Тарвин", "г.Тарвин", 8},     {"Всего ", "", 31}};
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].REG, std::get<0>(expected[i]));
        EXPECT_EQ(rows[i].UCH, std::get<1>(expected[i]));
        EXPECT_EQ(BreakdownFixture::units(rows[i]), std::vector<int64_t>{std::get<2>(expected[i])});
    }
    EXPECT_EQ(fx.ui.messages(), std::vector<std::string>{"Не найден код ЛПУ 999"});
    EXPECT_TRUE(w->sortVisible());

    // "вид ЛПУ": kind first; the totals row (250) stays last.
    w->sort(ResultOrder::Kinds);
    EXPECT_EQ(w->result().rows[0].UCH, "Береговой район");
    EXPECT_EQ(w->result().rows[3].UCH, "Поликлиника");
    EXPECT_EQ(w->result().rows[4].UCH, "Больница*");
    EXPECT_EQ(w->result().rows.back().REG, "Всего ");
}

// District 7 lists its two facilities, 700 with 100 and 720 with 5, then the totals 105; the other
// districts are left out.
TEST_F(Breakdown, DistrictFilterGroupsTheDistrictsFacilities) {
    auto r = fx.request(40, 1, 1);
    r.district = 7;
    auto w = fx.window(r);
    w->doubleClick(0, 1);
    ASSERT_TRUE(w->done());
    const auto& rows = w->result().rows;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].UCH, "Поликлиника");
    EXPECT_EQ(BreakdownFixture::units(rows[0]), std::vector<int64_t>{100});
    EXPECT_EQ(rows[1].UCH, "Амбулатория");
    EXPECT_EQ(BreakdownFixture::units(rows[2]), std::vector<int64_t>{105});
}

TEST_F(Breakdown, RowModeTakesTheCurrentTablesMarksOnly) {
    auto w = fx.window(fx.request(40, 1, 3));
    ASSERT_TRUE(w->nextTable());
    // Grid column 1 of table 2 is its only value column, row 9.
    w->doubleClick(0, 1);  // table 2, row 9
    ASSERT_TRUE(w->previousTable());
    w->doubleClick(0, 2);  // table 1, row 1, column 4
    ASSERT_EQ(w->marks().size(), 2u);
    w->setRowMode(true);
    ASSERT_TRUE(w->done());
    // Table 1 is current at done(), so the table 2 mark is dropped; the result rows are table 1's
    // rows "1" to "3".
    const BreakdownResult& result = w->result();
    ASSERT_EQ(result.marks.size(), 1u);
    EXPECT_EQ(result.marks[0].CODTABL, 1);
    EXPECT_EQ(w->resultColumns().back().heading, "1-3");
    ASSERT_EQ(result.rows.size(), 3u);
    EXPECT_EQ(result.rows[0].REG, "1");
    // Row 1 over months 1–3: 310 gives 1+2+3 = 6, 700 gives 600 and 720 gives 5, so 611; row 2
    // only from 310, 10+20+30 = 60; row 3 is never reported.
    EXPECT_EQ(BreakdownFixture::units(result.rows[0]), std::vector<int64_t>{611});
    EXPECT_EQ(BreakdownFixture::units(result.rows[1]), std::vector<int64_t>{60});
    EXPECT_EQ(BreakdownFixture::units(result.rows[2]), std::vector<int64_t>{0});
    EXPECT_TRUE(w->grid().empty());

    // The request's district or chosen reports keep the other facilities out.
    auto inDistrict = fx.request(40, 1, 3);
    inDistrict.district = 7;
    auto chosen = fx.request(40, 1, 3);
    chosen.chosen = {{310, 1}, {310, 2}, {310, 3}};
    // District 7 keeps 700 and 720 (605) and has no row 2 values; the three chosen reports of
    // facility 310 give 6 and 60.
    const std::pair<registry::AnalysisRequest, std::vector<int64_t>> filtered[] = {{inDistrict, {605, 0, 0}},
                                                                                   {chosen, {6, 60, 0}}};
    for (const auto& [request, expected] : filtered) {
        auto f = fx.window(request);
        f->doubleClick(0, 1);
        f->setRowMode(true);
        ASSERT_TRUE(f->done());
        std::vector<int64_t> values;
        for (const ResultRow& row : f->result().rows) values.push_back(BreakdownFixture::units(row)[0]);
        EXPECT_EQ(values, expected) << (request.chosen.empty() ? "district" : "chosen reports");
    }
}

TEST_F(Breakdown, MarkLimitUnmarkingAndUnmarkableColumns) {
    auto w = fx.window(fx.request());
    // Table index 2 is table 3; its last value column, grid column 36, cannot be marked.
    ASSERT_TRUE(w->selectTable(2));  // 36 value columns, 35 markable
    EXPECT_FALSE(w->gridColumns()[35].markable);
    w->setMarkMode(MarkMode::Row);
    for (int row = 0; row < 3; ++row) w->doubleClick(row, 1);
    // Three rows of 35 markable columns each reach exactly the limit of 105 without a message.
    EXPECT_EQ(w->marks().size(), 105u);
    EXPECT_TRUE(fx.ui.messages().empty());

    w->setMarkMode(MarkMode::Cell);
    // The unmarkable column only beeps.
    w->doubleClick(0, 36);
    EXPECT_EQ(fx.ui.beeps(), 1);
    ASSERT_TRUE(w->selectTable(0));
    w->doubleClick(0, 1);
    EXPECT_EQ(w->marks().size(), 105u);
    EXPECT_EQ(fx.ui.messages(), std::vector<std::string>{"Число отметок больше 105.Нажмите кнопку <ГОТОВО>/"});

    // A cell marked twice (a copy for another period) loses both marks.
    w->resetSelection();
    w->doubleClick(1, 2);
    EXPECT_EQ(w->marks()[0].NAMESTR, "Строка 2/ж");  // the row's sex mark follows its name
    // The copy gets months 2–3, so the same cell is marked for two periods.
    w->setPeriods(2, 3);
    w->copyMark();
    ASSERT_EQ(w->marks().size(), 2u);
    EXPECT_EQ(w->marks()[1].MES1, 2);
    // Double-clicking a marked cell removes every mark of that cell, both periods here, and clears
    // its grid flag.
    w->doubleClick(1, 2);
    EXPECT_TRUE(w->marks().empty());
    EXPECT_FALSE(w->grid()[1].DATA[1]);

    // Column mode marks the column in all three rows of table 1; grid column 3 is "Графа 5".
    w->setMarkMode(MarkMode::Column);
    w->doubleClick(0, 3);
    EXPECT_EQ(w->marks().size(), 3u);
    EXPECT_EQ(w->marks()[2].NAMEGR, "Графа 5");
}

TEST_F(Breakdown, EmptyListStaysInSelection) {
    auto w = fx.window(fx.request());
    // Without marks done() fails and the window stays in selection mode.
    ASSERT_TRUE(w->done());
    EXPECT_FALSE(w->resultMode());
    EXPECT_EQ(fx.ui.messages(), std::vector<std::string>{"Нет отмеченных ячеек."});
}

// Saved in 2026 and loaded in 2025: the cells are completed from 2025's
// reference files (column 5 is missing there) and read 2025's values.
TEST_F(Breakdown, DefinitionSavedAndLoadedInAnotherYear) {
    // Marks "Графа 3" and "Графа 5" of table 1 row 1 and table 2 row 9.
    auto w = fx.window(fx.request(40, 1, 3));
    w->doubleClick(0, 1);
    w->doubleClick(0, 3);
    ASSERT_TRUE(w->nextTable());
    w->doubleClick(0, 1);
    fx.ui.answerText("Мой разрез");
    // The first save of a new definition asks for a name and gets number 1.
    ASSERT_TRUE(w->saveDefinition());
    EXPECT_EQ(w->definition(), 1);
    const auto& named = fx.ui.events().back();
    EXPECT_EQ(named.kind, platform::ScriptedInteraction::Event::Text);
    EXPECT_EQ(named.text, "Название разреза");
    EXPECT_EQ(named.button, "Добавить");
    // Saved again while current: the cells are replaced, no name asked.
    w->selectMark(0);
    w->removeMark();
    // Saving while a definition is current replaces its cells: still one definition, now with two
    // cells.
    ASSERT_TRUE(w->saveDefinition());
    std::vector<data::Rasresn> list;
    ASSERT_TRUE(listDefinitions(fx.installation(), list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].NAME, "Мой разрез");
    EXPECT_EQ(nextDefinitionNumber(list), 2);
    std::vector<data::Rasres> cells;
    ASSERT_TRUE(data::readAll(fx.installation().rasresFile(), cells));
    EXPECT_EQ(cells.size(), 2u);
    ASSERT_TRUE(w->previousTable());
    w->doubleClick(0, 1);  // the removed mark comes back for the load
    ASSERT_TRUE(w->saveDefinition());

    auto old = fx.window(fx.request(40, 1, 3));
    // The definition is loaded into 2025, whose table 1 lacks "Графа 5", and the first entry of
    // the pick list is answered.
    ASSERT_TRUE(old->setYear(BreakdownFixture::kOldYear));
    fx.ui.answerPick(0);
    ASSERT_TRUE(old->loadDefinition());
    EXPECT_EQ(fx.ui.pickRequests().back().caption, "Список");
    const auto& marks = old->marks();
    ASSERT_EQ(marks.size(), 3u);
    for (const Mark& m : marks) EXPECT_EQ(m.YEAR, BreakdownFixture::kOldYear);
    EXPECT_EQ(marks[0].NAMESTR, "Первая 2025 ");
    EXPECT_EQ(marks[0].NAMEGR, "Графа 3 2025");
    EXPECT_EQ(marks[1].NAMEGR, "???5");
    EXPECT_EQ(marks[1].CODTABL, 1);
    EXPECT_EQ(marks[2].CODTABL, 2);
    EXPECT_TRUE(old->grid()[0].DATA[0]);  // redrawn on the current table

    ASSERT_TRUE(old->done());
    // 2025 holds 2 m in every value column of row 1 for 310 only, so both table 1 marks read 2+4+6
    // = 12, even the one for the missing column; table 2 has no 2025 records.
    EXPECT_EQ(BreakdownFixture::units(old->result().rows[0]), (std::vector<int64_t>{12, 12, 0}));
    EXPECT_TRUE(fx.ui.unexpected().empty());
}

TEST_F(Breakdown, MarkListShowsPeriodsAsDatesForDailyForms) {
    auto w = fx.window(fx.request());
    const int64_t d1 = data::dayNumber(2013, 2, 1), d2 = data::dayNumber(2013, 2, 5);
    const struct {
        Mark mark;
        std::string from, to;
    } cases[] = {{mark('m', 2026, 2, 3, "1", 1, 1), "2", "3"},
                 {mark('d', 2013, d1, d2, "1", 1, 5), "01.02.13", "05.02.13"}};
    for (const auto& c : cases) {
        // Items 2 and 3 of a mark list line are the period bounds: plain numbers for months,
        // dd.mm.yy for days.
        const std::vector<std::string> line = w->markListLine(c.mark);
        ASSERT_EQ(line.size(), BreakdownWindow::markListHeadings().size());
        EXPECT_EQ(line[2], c.from);
        EXPECT_EQ(line[3], c.to);
    }
}

// Form 44 has one row, so its mark reads the whole value file by position,
// in two halves: a file of a few records has each of them added once.
TEST_F(Breakdown, FewRecordsReadByPositionAreEachAddedOnce) {
    const std::vector<data::Otchet> all{BreakdownFixture::value(310, 5, 0, 1, 41, 1),
                                        BreakdownFixture::value(700, 7, 0, 1, 41, 2),
                                        BreakdownFixture::value(720, 7, 0, 1, 41, 4)};
    // Running sums of 1, 2 and 4: each record is a different power of two, so a record added twice
    // or missed changes the total visibly.
    const int64_t totals[] = {0, 1, 3, 7};
    for (size_t n = 0; n <= all.size(); ++n) {
        const std::filesystem::path path = fx.file(BreakdownFixture::kYear, "F0044.dat");
        // Each round's file holds only the first n records.
        std::filesystem::remove(path);
        fx.write<data::Otchet>(path, {all.begin(), all.begin() + static_cast<long>(n)});
        auto w = fx.window(fx.request(44));
        w->doubleClick(0, 1);
        ASSERT_TRUE(w->done());
        ASSERT_TRUE(w->result().rows.back().isTotals());
        EXPECT_EQ(BreakdownFixture::units(w->result().rows.back()), std::vector<int64_t>{totals[n]}) << n << " records";
    }
}

TEST_F(Breakdown, ChartOverAllRowsOrTheSelectedRowAndRowInfo) {
    auto w = fx.window(fx.request(40, 1, 1));
    w->doubleClick(0, 1);
    ASSERT_TRUE(w->timeSeries(1, 3));
    ASSERT_TRUE(w->done());
    // "Береговой" holds 1, 2, 3: alone it spans the chart (s = 0.02).
    LineChart own = w->chart(0, false, true);
    ASSERT_EQ(own.lines.size(), 3u);
    EXPECT_EQ(own.lines[1], (ChartLine{10, 125, 176, 75, 3, kChartRed}));
    EXPECT_EQ(own.lines[2], (ChartLine{176, 75, 342, 25, 3, kChartRed}));
    // Over all rows (0 … 303) with the four others in grey first.
    LineChart all = w->chart(0, true, true);
    // The first line, two segments for each of the four other rows in grey, then the row's own
    // two.
    EXPECT_EQ(all.lines.size(), 1u + 4 * 2 + 2);
    EXPECT_EQ(all.lines[1].colour, kChartGrey);
    EXPECT_TRUE(w->chart(0, false, false).empty());

    // Row 1 is Озерный; the mark text is that of the third mark, March.
    const RowInfo info = w->rowInfo(1, 2);
    EXPECT_EQ(info.place, "Озерный ");
    EXPECT_EQ(info.mark, "март / Графа 3. Первая");
}

TEST_F(Breakdown, ExcelCellsAndPrintedPortions) {
    // A blank RAS.xlsx must exist in XLS for the export.
    std::filesystem::create_directories(fx.dir() / "XLS");
    {
        platform::XlsxWorkbook book = platform::XlsxWorkbook::createNew();
        ASSERT_TRUE(book.save(fx.dir() / "XLS" / "RAS.xlsx"));
    }
    auto w = fx.window(fx.request(40, 1, 1));
    w->doubleClick(0, 1);
    ASSERT_TRUE(w->timeSeries(1, 3));
    ASSERT_TRUE(w->done());
    platform::RecordingDesktopOpener opener;
    platform::SpreadsheetServer server(opener);
    std::filesystem::path copy;
    ASSERT_TRUE(w->exportExcel(server, &copy));
    platform::XlsxWorkbook book;
    ASSERT_TRUE(platform::XlsxWorkbook::load(copy, book));
    EXPECT_EQ(book.value(1, 1).text, "Сведения");
    EXPECT_EQ(book.value(3, 1).text, "2026 год");
    // Period headings run from column 3 on row 7, one column per mark; column names are on row 8,
    // row names on row 9 and regions from row 10, so Озерный is row 11 with March's 300 in column
    // 5.
    EXPECT_EQ(book.value(7, 4).text, "февраль");
    EXPECT_EQ(book.value(8, 3).text, "Графа 3");
    EXPECT_EQ(book.value(9, 3).text, "Первая");
    EXPECT_EQ(book.value(11, 1).text, "Озерный");
    EXPECT_EQ(book.value(11, 5).number, 300);
    // Row 12 is Пустой; its zeros are written as numbers, not blanks.
    EXPECT_EQ(book.value(12, 3).kind, platform::CellKind::Number);  // zeros are written
    // The totals name is written without its trailing space.
    EXPECT_EQ(book.value(14, 1).text, "Всего");
    EXPECT_EQ(fx.ui.messages().back(), "Выгрузка в Excel завершена");

    // Three marks: one portion; its heading names each mark.
    platform::Document doc = w->printDocument();
    // Three marks fit one portion and one page.
    ASSERT_EQ(doc.pages.size(), 1u);
    std::string texts;
    for (const auto& item : doc.pages[0].items)
        if (auto* t = std::get_if<platform::TextItem>(&item)) texts += t->text + "\n";
    EXPECT_NE(texts.find("2. февраль / Графа 3. Первая"), std::string::npos) << texts;
    EXPECT_NE(texts.find("303"), std::string::npos);
}

TEST_F(Breakdown, PrintsTwentySevenMarksAtMostInPortionsOfNine) {
    auto w = fx.window(fx.request());
    ASSERT_TRUE(w->selectTable(2));
    w->setMarkMode(MarkMode::Row);
    w->doubleClick(0, 1);
    ASSERT_TRUE(w->done());
    // Row mode on one row of table 3 gives its 35 markable columns.
    ASSERT_EQ(w->result().marks.size(), 35u);
    platform::Document doc = w->printDocument();
    // Three pages of nine marks each: the last ends at mark 27, and marks 28 to 35 are never
    // printed.
    ASSERT_EQ(doc.pages.size(), 3u);
    std::string last;
    for (const auto& item : doc.pages[2].items)
        if (auto* t = std::get_if<platform::TextItem>(&item)) last += t->text + "\n";
    EXPECT_NE(last.find("\n27. "), std::string::npos);
    EXPECT_EQ(last.find("\n28. "), std::string::npos);
}

}  // namespace
}  // namespace tavir::analysis
