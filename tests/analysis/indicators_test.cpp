/*
 * Tests indicator tables at two levels. Free functions are checked directly: value texts, formula
 * steps, option states and text-file definitions. Through IndicatorFixture, the whole path
 * readTable, then compute, then IndicatorWindow runs over a small installation written to disk.
 * The fixture writes regions, facilities, forms and form rows for kYear and the year before. Each
 * table(), item() and values() call rewrites the whole TablP, GrafaP, POKAS or value file from the
 * records the fixture keeps, so later calls add to earlier definitions instead of replacing them.
 * Each test then reads the window's rows, columns, title, chart, rank hand-off, Excel export or
 * printout.
 */
#include "analysis/indicators/indicator_window.h"

#include "../app/installation_fixture.h"
#include "platform/desktop_opener.h"
#include "platform/scripted_interaction.h"
#include "platform/xlsx_workbook.h"
#include "data/dictionary.h"
#include "platform/text.h"

#include <gtest/gtest.h>

namespace tavir::analysis::indicators {
namespace {

using platform::Decimal;

// Districts 1, 2 and 3 (population 5000, 12000 and none), the city 101 and
// the regional facilities 201. Form 40 is monthly, form 999 (population) annual;
// row 501 of form 40 table 1 holds cases in column 1.
class IndicatorFixture : public fixture::InstallationFixture, public ::testing::Test {
public:
    // The request year. The constructor also writes kYear - 1, so two-year reads find their
    // dictionaries.
    static constexpr int kYear = 2026;

    IndicatorFixture() {
        regions({{1, "Первый"}, {2, "Второй"}, {3, "Третий"}, {101, "Город"}, {201, "Областные"}});
        facilities({facility(5, 1, "ЦРБ"), facility(310, 2, "Больница"), facility(900, 201, "Областная")});
        for (int year : {kYear - 1, kYear}) {
            forms(year, {form(40, "40", "Заболеваемость", 1), form(999, "999", "Население", 0)});
            write<data::Stroka>(dir() / data::yearDirName(year) / "Stroka.dat",
                                {fixture::row(40, 1, 501, 1, "1", "Всего заболеваний"),
                                 fixture::row(40, 1, 502, 2, "2", "Грипп")});
        }
    }

    // TAB:NAMEL with valid years, template and successor in their places.
    static std::string namel(int first, int last, std::string templ = "", int successor = 0) {
        // Builds the packed NAMEL: first year, last year, the template padded to 15 characters,
        // four blanks, then the successor right-aligned in 5 characters. A successor of 0 leaves
        // those 5 characters blank.
        std::string succ = successor ? std::to_string(successor) : "";
        return std::to_string(first) + " " + std::to_string(last) + " " + platform::padRight(templ, 15) + "    " +
               platform::padLeft(succ, 5);
    }
    // The file written anew; files that share a layout name their label.
    template <class T>
    void rewrite(const std::filesystem::path& path, std::vector<T> records, std::string_view label = T::label) {
        // Removing the file first ensures no record from an earlier call survives the rewrite.
        std::filesystem::remove(path);
        std::filesystem::create_directories(path.parent_path());
        // The layout is looked up by label and dereferenced, so the label must name a known file
        // layout.
        ensure(platform::KeyedFile::create(*data::findFile(label), path));
        data::RecordFile<T> file(path, label);
        ensure(file.open());
        for (T& r : records) ensure(file.add(r));
    }

    // Always table 1. DATA[0] is column 1, and month 0 is used for the annual population form.
    static data::Otchet value(int facility, int district, int month, int row, std::vector<double> data) {
        data::Otchet o;
        o.CODUCH = facility;
        o.CODREG = district;
        o.MES = month;
        o.CODTAB = 1;
        o.UNICODSTR = row;
        for (size_t c = 0; c < data.size(); ++c) o.DATA[c] = Decimal::fromDouble(data[c]);
        return o;
    }
    void values(int year, int form, std::vector<data::Otchet> records) {
        rewrite<data::Otchet>(dir() / data::yearDirName(year) / data::valueFileName(form), std::move(records));
    }
    // District 1's population is 5000 and the region's is 97000 (5000 + 12000 + 80000) in the rate
    // tests below. The 4000 stored under facility 5 for district 1 does not enter either sum.
    void population(int year) {
        values(year, 999, {value(21001, 1, 0, 1, {5000}), value(21002, 2, 0, 1, {12000}), value(5, 1, 0, 1, {4000}),
                           value(21101, 101, 0, 1, {80000})});
    }

    // An indicator table of form 40 valid 2024-2030 with `columns` plain columns.
    void table(int number, int columns, int type = 1, std::string namel = "2024 2030", int special = 0) {
        data::Tabl t;
        t.UNICODT = number;
        t.CODFORM = 40;
        t.CODTABL = number;
        t.NAME = "Показатель " + std::to_string(number);
        t.NAMEL = std::move(namel);
        t.A = columns;
        t.TYPE = type;
        t.SM = special;
        tables_.push_back(t);
        // Writes all tables defined so far, so the file always holds every table this fixture
        // created.
        rewrite<data::Tabl>(dir() / "TablP.dat", tables_, data::label::tablP);
        for (int k = 1; k <= columns; ++k) {
            grafa_.push_back(fixture::column(40, number, k, "Графа " + std::to_string(k), 0, "@N10.1", 10));
            grafa_.back().NAMEL = "Гр" + std::to_string(k);
        }
        rewrite<data::Grafa>(dir() / "GrafaP.dat", grafa_, data::label::grafaP);
    }
    // A source item (NUM 0) or a formula step.
    void item(int table, int num, int form, int row, int column, int slot, double constant = 0, int snak = 0,
              int mes = 0, int tableCode = 1) {
        data::Pokas p;
        // Item codes count up from 1 in the order items are added.
        p.UNICOD = static_cast<int>(items_.size()) + 1;
        p.UNICODP = table;
        p.NUM = num;
        p.CODFORM = form;
        p.CODTABL = tableCode;
        p.UNICODSTR = row;
        p.CODGR = column;
        p.CODGRP = slot;
        p.HISLO = constant;
        p.SNAK = snak;
        p.MES = mes;
        items_.push_back(p);
        rewrite<data::Pokas>(dir() / "POKAS.dat", items_);
    }
    // Cases per 1000: slot 1 cases, slot 2 population, slot 3 = 1 / 2 × 1000.
    void rateTable(int number, int row = 501) {
        table(number, 3);
        item(number, 0, 40, row, 1, 1);
        item(number, 0, 999, 1, 1, 2);
        item(number, 1, 0, 0, 1, 3);           // T3 := slot 1
        item(number, 2, 0, 0, 2, 3, 0, 4);     // T3 /= slot 2
        item(number, 3, 0, 0, 0, 3, 1000, 3);  // T3 *= 1000
    }

    registry::AnalysisRequest request(int64_t lower = 1, int64_t upper = 12) const {
        registry::AnalysisRequest r;
        r.form = 40;
        r.periodType = 1;
        r.lower = lower;
        r.upper = upper;
        r.year = kYear;
        r.title = "2026г. период";
        return r;
    }

    // Computes and opens the window; fails the test on a refused computation.
    std::unique_ptr<IndicatorWindow> run(int number, Parameters params, registry::AnalysisRequest req) {
        // Failures are recorded, not fatal, so the window is still built and the test's own checks
        // show what went wrong.
        IndicatorTable t;
        platform::Status rs = readTable(installation(), number, t);
        EXPECT_TRUE(rs) << rs.message();
        Computation c;
        platform::Status st = compute(installation(), req, t, params, ui, nullptr, c);
        EXPECT_TRUE(st) << st.message();
        auto w = std::make_unique<IndicatorWindow>(installation(), req, ui, std::move(c));
        EXPECT_TRUE(w->open());
        return w;
    }
    std::unique_ptr<IndicatorWindow> run(int number, Parameters params = {}) { return run(number, params, request()); }

    // When the name is missing, returns a static empty row with 40 cells, so expectations that
    // index its cells fail instead of crashing.
    static const ResultRow* row(const IndicatorWindow& w, std::string_view name) {
        for (const ResultRow& r : w.rows()) {
            if (r.name == name) return &r;
        }
        ADD_FAILURE() << "no row " << name;
        static const ResultRow none{"", "", std::vector<std::string>(40), std::vector<double>(40), 0, 0};
        return &none;
    }

    platform::ScriptedInteraction ui;

private:
    // Every definition written so far. table() and item() append here and rewrite the whole file.
    std::vector<data::Tabl> tables_;
    std::vector<data::Grafa> grafa_;
    std::vector<data::Pokas> items_;
};

TEST(IndicatorValueText, PicturesAdaptiveDecimalsAndTheComma) {
    auto column = [](std::string format) {
        IndicatorColumn c;
        // A leading '1' turns on adaptive decimals; the rest is parsed as the picture.
        c.adaptive = !format.empty() && format[0] == '1';
        c.picture = platform::parsePicture(c.adaptive ? format.substr(1) : format);
        return c;
    };
    const struct {
        double value;
        std::string format;
        bool series;
        std::string text;
    } cases[] = {
        {0.0004, "1@N10.2", false, "0,0004"},   // two steps beyond the picture's decimals
        {0.000004, "1@N10.2", false, "0,000004"},
        {0.0000004, "1@N10.2", false, "0,000000"},  // six decimals at most
        {0.00004, "1@N10.2", true, "0,0000"},   // a series stops at four
        {0.0004, "@N10.2", false, "0,00"},      // without the flag the picture holds
        {0.25, "1@N10.2", false, "0,25"},       // not zero in the picture: no steps
        {12.5, "", false, "12,5"},
        {1.0 / 3, "", false, "0,333333"},
        {0, "@N10.2", false, ""},
        {-6.25, "@N8.1", false, "-6,3"},
        {123456789.0, "@N5", false, "123456789"},  // too wide: the whole number, never "#####"
    };
    for (const auto& c : cases) {
        // A zero value gives empty text, and decimals always use a comma.
        EXPECT_EQ(valueText(c.value, column(c.format), c.series), c.text) << c.value << " " << c.format;
    }
}

TEST(IndicatorSteps, ConditionsOperationsAndDivisionByZero) {
    // Slot 1 numerator, slot 2 denominator; the last step divides T3 by slot 2.
    auto step = [](int target, int operand, double constant, int operation, int condition = 0, int value = 0) {
        return FormulaStep{target, operand, constant, operation, condition, value};
    };
    const struct {
        const char* what;
        std::vector<FormulaStep> steps;
        double s1, s2;
        double t3;
        std::string fraction;
    } cases[] = {
        {"fraction 11 holds: 5 > 3", {step(3, 1, 0, kAssign), step(3, 2, 5, kDivide, 11, 1)}, 2, 3, 2, "2/3"},
        // T3 starts at 9: the step sets it to 0, then adds V = 3.
        {"fraction with numerator 0: slot 0, operation done", {step(3, 0, 9, kAssign), step(3, 2, 5, kAdd, 11, 1)}, 0, 3, 3, ""},
        {"fraction 11 fails: 5 > 8 no", {step(3, 1, 0, kAssign), step(3, 2, 5, kDivide, 11, 1)}, 12, 8, 1.5, ""},
        {"set value 1 holds: 5 > 3", {step(3, 2, 5, kAssign, 1, 77)}, 1, 3, 77, ""},
        {"set value 2 holds: 3 = 3", {step(3, 2, 3, kAssign, 2, 7)}, 1, 3, 7, ""},
        {"set value 3 fails, assign follows", {step(3, 2, 5, kAssign, 3, 7)}, 1, 3, 3, ""},
        {"divide by a zero slot", {step(3, 1, 0, kAssign), step(3, 2, 0, kDivide)}, 4, 0, 0, ""},
        {"divide by a zero constant leaves it", {step(3, 1, 0, kAssign), step(3, 0, 0, kDivide)}, 4, 0, 4, ""},
        {"subtract and divide by the periods", {step(3, 1, 0, kAssign), step(3, 2, 0, kSubtract), step(3, 0, 0, kDivideByPeriods)}, 10, 4, 2, ""},
    };
    for (const auto& c : cases) {
        WorkingRow row;
        // values[0] is slot 1. Fractions are keyed by slot number, so slot 3 is values[2] and
        // fractions[3].
        row.values[0] = c.s1;
        row.values[1] = c.s2;
        applySteps(c.steps, 3, row);
        EXPECT_DOUBLE_EQ(row.values[2], c.t3) << c.what;
        EXPECT_EQ(row.fractions.contains(3) ? row.fractions.at(3) : "", c.fraction) << c.what;
    }
}

TEST(IndicatorParameters, OptionsByTableType) {
    auto states = [](int type, Mode mode, bool series = false, int successor = 0) {
        IndicatorTable t;
        t.type = type;
        t.successor = successor;
        const OptionStates o = optionStates(t, mode, series);
        // Order: districts, nosologies, facilities, grouping, attached, two years, series.
        return std::vector<bool>{o.districts, o.nosologies, o.facilities, o.grouping, o.attached, o.twoYears, o.series};
    };
    using V = std::vector<bool>;
    // Type 1 allows grouping only in district mode and attached reports only in facility mode.
    // Type 2 offers nosologies only, and type 20 also drops two years and series. Type 0 offers
    // both districts and nosologies. A running series or a successor turns two years off.
    EXPECT_EQ(states(1, Mode::Districts), (V{true, false, true, true, false, true, true}));
    EXPECT_EQ(states(1, Mode::Facilities), (V{true, false, true, false, true, true, true}));
    EXPECT_EQ(states(2, Mode::Nosologies), (V{false, true, false, false, false, true, true}));
    EXPECT_EQ(states(20, Mode::Nosologies), (V{false, true, false, false, false, false, false}));
    EXPECT_EQ(states(0, Mode::Districts), (V{true, true, true, false, false, true, true}));
    EXPECT_EQ(states(1, Mode::Districts, true), (V{true, false, true, true, false, false, true}));
    EXPECT_EQ(states(1, Mode::Districts, false, 37), (V{true, false, true, true, false, false, true}));
    // presetMode swaps a mode the type does not offer for one it does.
    EXPECT_EQ(presetMode(1, Mode::Nosologies), Mode::Districts);
    EXPECT_EQ(presetMode(20, Mode::Districts), Mode::Nosologies);
}

TEST(IndicatorDefinition, TextFilesReadAsTheirColumnsSay) {
    platform::ScriptedInteraction ui;
    std::string long41 = "  506  12  5000";
    // 41 column/slot pairs after the head is more than a line may hold, so the line is refused.
    for (int k = 1; k <= 41; ++k) long41 += "  1  1 ";
    const std::vector<SourceGroup> sources = readListedSources(
        {"  506  12  5000  1  1   3  2", "  507    - 5001  2  4", long41, "  5x8  12  5000  1  1"}, 7, ui);
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0].form, 12);
    ASSERT_EQ(sources[0].items.size(), 2u);
    EXPECT_EQ(sources[0].items[1].column, 3);
    EXPECT_EQ(sources[0].items[1].slot, 2);
    EXPECT_EQ(sources[1].form, 12);  // blank: the previous line's form
    EXPECT_TRUE(sources[1].subtract);
    EXPECT_EQ(sources[1].table, 5001);
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{"Ошибка в 7.mdv", "Ошибка в 7.mdv"}));

    // Fields: row code, population, code text, number and name.
    const std::vector<ListedRow> rows = readListedRows({"  506  2 5.1    1  Сахарный диабет"});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].unicod, 506);
    EXPECT_EQ(rows[0].population, 2);
    EXPECT_EQ(rows[0].code, "5.1");
    EXPECT_EQ(rows[0].number, 1);
    EXPECT_EQ(rows[0].name, "Сахарный диабет");

    IndicatorTable t;
    readPackedParameters(IndicatorFixture::namel(2008, 2011, "RAS7.XLS", 37), t);
    EXPECT_EQ(t.firstYear, 2008);
    EXPECT_EQ(t.lastYear, 2011);
    EXPECT_EQ(t.templateName, "RAS7.XLS");
    EXPECT_EQ(t.successor, 37);
    EXPECT_FALSE(t.twoYearsAllowed());
}

TEST_F(IndicatorFixture, LoadingDropsBadStepsExtendsTheRangeAndRefusesATableWithoutSources) {
    table(1, 1);
    // Six messages would mean every item was refused; two are expected, one each for the operand
    // above 40 and the zero target. The upper bound rises from 6 to 9.
    item(1, 0, 40, 501, 1, 1, 0, 0, 9);       // POK:MES 9 raises the upper bound
    item(1, 0, 40, 502, 1, 2, 0, 21);         // reads the lower bound as loaded
    item(1, 1, 0, 0, 41, 3);                  // operand above 40
    item(1, 2, 0, 0, 1, 0);                   // target 0
    item(1, 3, 0, 0, 1, 3);
    table(2, 1);
    item(2, 1, 0, 0, 1, 1);
    IndicatorTable t;
    ASSERT_TRUE(readTable(installation(), 1, t));
    Definition d;
    ASSERT_TRUE(loadDefinition(installation(), t, kYear, 4, 6, ui, d));
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{"Проверте формулу", "Проверте формулу"}));  // one per step
    EXPECT_EQ(d.steps.size(), 1u);
    EXPECT_EQ(d.upper, 9);
    ASSERT_EQ(d.sources.size(), 2u);
    EXPECT_EQ(d.sources[1].items[0].period, 4);
    // formType 1 comes from form 40, which is registered as monthly.
    EXPECT_EQ(d.sources[0].formType, 1);

    ASSERT_TRUE(readTable(installation(), 2, t));
    // Table 2 has only a formula step and no source item, so loading refuses it.
    EXPECT_FALSE(loadDefinition(installation(), t, kYear, 1, 1, ui, d));
    EXPECT_EQ(ui.messages().back(), "показатель не введен");
}

TEST_F(IndicatorFixture, SourceItemsOutsideTheSlotsAreDroppedNotIndexed) {
    table(1, 2);
    item(1, 0, 40, 501, 1, 1);
    // Slot 250 does not exist; the item is dropped with a message instead of writing past the
    // slots.
    item(1, 0, 40, 501, 2, 250);  // no such slot
    item(1, 0, 40, 502, 1, 0);    // slot 0 ends its group's reading
    item(1, 0, 40, 502, 2, 2);
    item(1, 1, 0, 0, 1, 2, 0, kAdd);
    values(kYear, 40, {value(5, 1, 3, 501, {3, 4}), value(5, 1, 3, 502, {5, 6})});
    // Row 502 is never read because the slot-0 item ends the group first. Slot 2 is then 0 plus
    // slot 1's 3 from the add step.
    auto w = run(1);
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"Проверте формулу"});
    EXPECT_EQ(row(*w, "Первый")->texts, (std::vector<std::string>{"3,0", "3,0"}));
}

TEST_F(IndicatorFixture, RatePerThousandByDistrictWithTotals) {
    rateTable(1);
    population(kYear);
    // District 3's cases come from facility 77, which is in no dictionary, and still count toward
    // district 3. The total is 30 + 24 + 5 + 6 = 65.
    values(kYear, 40, {value(5, 1, 3, 501, {30}), value(310, 2, 3, 501, {24}), value(77, 3, 3, 501, {5}),
                       value(900, 201, 3, 501, {6}), value(310, 2, 13, 501, {1000})});  // period 13 outside the range
    auto w = run(1);
    EXPECT_EQ(row(*w, "Первый")->texts[2], "6,0");   // 30 / 5000 × 1000
    EXPECT_EQ(row(*w, "Второй")->texts[2], "2,0");   // 24 / 12000 × 1000
    EXPECT_EQ(row(*w, "Третий")->texts[0], "5,0");
    EXPECT_EQ(row(*w, "Третий")->texts[2], "");      // population 0 shows 0
    // The regional facilities' row holds the region's population: 97000.
    EXPECT_EQ(row(*w, "Областные")->texts[1], "97000,0");
    EXPECT_EQ(row(*w, "ВСЕГО ")->texts[0], "65,0");
    EXPECT_EQ(row(*w, "ВСЕГО ")->texts[2], "0,7");   // 65 / 97000 × 1000
    // The district sum covers codes 1-3 only: 30 + 24 + 5 = 59 cases over 5000 + 12000 = 17000
    // people.
    EXPECT_EQ(row(*w, "По районам")->texts[0], "59,0");
    EXPECT_EQ(row(*w, "По районам")->texts[1], "17000,0");
    EXPECT_EQ(w->rows().front().code, "1");
    // The table's only source has its own row, so nothing follows the colon.
    EXPECT_EQ(w->title(), "Показатель 1:");
}

TEST_F(IndicatorFixture, DistrictFilterAndChosenReportsInDistrictMode) {
    table(1, 1);
    item(1, 0, 40, 501, 1, 1);
    values(kYear, 40, {value(5, 1, 3, 501, {30}), value(310, 2, 3, 501, {24}), value(77, 3, 3, 501, {5}),
                       value(66, 101, 3, 501, {8}), value(900, 201, 3, 501, {6})});
    const struct {
        int district;
        std::vector<registry::ReportRef> chosen;
        std::string total;
    } cases[] = {
        {0, {}, "73,0"},
        {2, {}, "24,0"},
        {registry::kRuralDistricts, {}, "59,0"},       // 30 + 24 + 5
        {registry::kCities, {}, "8,0"},                // 101 and 102
        {registry::kMunicipalDistricts, {}, "67,0"},   // below 200
        {0, {{5, 3}, {900, 3}}, "36,0"},               // the chosen reports' facilities only
        {registry::kRuralDistricts, {{5, 3}, {66, 3}}, "30,0"},
    };
    for (const auto& c : cases) {
        auto req = request();
        req.district = c.district;
        req.chosen = c.chosen;
        auto w = run(1, {}, req);
        EXPECT_EQ(row(*w, "ВСЕГО ")->texts[0], c.total) << c.district << " " << c.chosen.size();
    }
}

TEST_F(IndicatorFixture, FractionTextsStandPerRowAndSlotWithTwoBlanks) {
    // T3 = cases / population × 1000, or "cases/population" below 6000 people.
    table(1, 3);
    item(1, 0, 40, 501, 1, 1);
    item(1, 0, 999, 1, 1, 2);
    item(1, 1, 0, 0, 1, 3);
    // As a step, form 11 is the condition and row 1 its value. When constant 6000 exceeds slot 2's
    // population, slot 3 shows "cases/population" with value 0 and is not multiplied.
    item(1, 2, 11, 1, 2, 3, 6000, kDivide);
    item(1, 3, 0, 0, 0, 3, 1000, kMultiply);
    population(kYear);
    values(kYear, 40, {value(5, 1, 3, 501, {30}), value(310, 2, 3, 501, {24})});
    auto w = run(1);
    EXPECT_EQ(row(*w, "Первый")->texts[2], "  30/5000");
    EXPECT_EQ(row(*w, "Первый")->values[2], 0);
    EXPECT_EQ(row(*w, "Первый")->texts[0], "30,0");  // the other slots show their numbers
    EXPECT_EQ(row(*w, "Второй")->texts[2], "2,0");    // 24 / 12000 × 1000
}

TEST_F(IndicatorFixture, WholeYearTableShowsColumnsUpToTheLastWithAValue) {
    // kWholeYear goes into the table's SM field.
    table(1, 4, 1, "2024 2030", kWholeYear);
    for (int k = 1; k <= 4; ++k) item(1, 0, 40, 501, k, k);
    values(kYear, 40, {value(5, 1, 3, 501, {4, 0, 7, 0})});
    auto w = run(1);
    ASSERT_EQ(w->columns().size(), 3u);  // the empty second column stays, the empty fourth goes
    EXPECT_EQ(row(*w, "Первый")->texts, (std::vector<std::string>{"4,0", "", "7,0"}));
}

TEST_F(IndicatorFixture, PopulationGroupsGiveWeightedAverages) {
    rateTable(1);
    population(kYear);
    values(kYear, 40, {value(5, 1, 3, 501, {30}), value(310, 2, 3, 501, {24}), value(77, 3, 3, 501, {5})});
    Parameters p;
    p.populationGroups = true;
    auto w = run(1, p);
    std::vector<std::string> names;
    for (const ResultRow& r : w->rows()) names.push_back(r.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Первый", "Третий", "  в среднем по группе I", "Второй",
                                               "  в среднем по группе II", "По районам", "Город", "Областные",
                                               "ВСЕГО "}));
    // Group I: (30 + 5) / (5000 + 0) × 1000.
    EXPECT_EQ(row(*w, "  в среднем по группе I")->texts[2], "7,0");
    EXPECT_EQ(row(*w, "  в среднем по группе II")->texts[2], "2,0");
    // Group mode appends a population column without decimals.
    ASSERT_EQ(w->columns().size(), 4u);  // the population column added
    EXPECT_EQ(row(*w, "Второй")->texts[3], "12000");
    EXPECT_EQ(row(*w, "ВСЕГО ")->texts[3], "97000");
}

TEST_F(IndicatorFixture, StartOfYearItemReadsPeriodOneForItselfOnly) {
    table(1, 2);
    item(1, 0, 40, 501, 1, 1);
    // Operation code 20 makes this item read period 1 only, whatever the requested range.
    item(1, 0, 40, 501, 2, 2, 0, 20);
    values(kYear, 40, {value(5, 1, 1, 501, {1, 100}), value(5, 1, 4, 501, {4, 400}), value(5, 1, 5, 501, {5, 500}),
                       value(5, 1, 7, 501, {7, 700})});
    auto w = run(1, {}, request(4, 6));
    // Request 4-6: months 4 and 5 give 4 + 5 = 9, and month 7 lies outside the range.
    EXPECT_EQ(row(*w, "Первый")->texts[0], "9,0");    // months 4 and 5
    EXPECT_EQ(row(*w, "Первый")->texts[1], "100,0");  // month 1 only
}

TEST_F(IndicatorFixture, FacilityModeAddsSevenThousandCodesToTheirFacility) {
    table(1, 1);
    item(1, 0, 40, 501, 1, 1);
    // 7005 joins facility 5: 7 + 5 = 12. The 99 under 21001 appears in no row and not in the total
    // of 13.
    values(kYear, 40, {value(7005, 1, 3, 501, {7}), value(5, 1, 3, 501, {5}), value(7310, 2, 3, 501, {1}),
                       value(21001, 1, 3, 501, {99})});
    Parameters p;
    p.mode = Mode::Facilities;
    auto w = run(1, p);
    std::vector<std::pair<std::string, std::string>> rows;
    for (const ResultRow& r : w->rows()) rows.emplace_back(r.name, r.texts[0]);
    // 7310 has no row 310 to join: its own row, named as missing.
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, std::string>>{
                        {"Ошибка код ЛПУ--7310", "1,0"}, {"Первый,ЦРБ", "12,0"}, {"Всего", "13,0"}}));
}

TEST_F(IndicatorFixture, RowLessFirstSourceTakesTheChosenRow) {
    // Row 0 leaves the first source without a row, so compute asks the user to pick one.
    rateTable(1, 0);
    population(kYear);
    values(kYear, 40, {value(5, 1, 3, 501, {30}), value(5, 1, 3, 502, {10})});
    IndicatorTable t;
    ASSERT_TRUE(readTable(installation(), 1, t));
    Computation c;
    // Declining the pick refuses the computation.
    ui.answerPick(std::nullopt);
    EXPECT_FALSE(compute(installation(), request(), t, {}, ui, nullptr, c));
    EXPECT_EQ(ui.messages().back(), "Укажите строку");

    // Pick 1 selects the second form row, 502 "Грипп", whose 10 cases then fill slot 1 and whose
    // name joins the title.
    ui.answerPick(1);
    auto w = run(1);
    EXPECT_EQ(row(*w, "Первый")->texts[0], "10,0");
    EXPECT_EQ(w->title(), "Показатель 1:Грипп");
}

TEST_F(IndicatorFixture, TwoYearsPlacePreviousYearFirst) {
    rateTable(1);
    population(kYear);
    population(kYear - 1);
    values(kYear, 40, {value(5, 1, 3, 501, {30})});
    values(kYear - 1, 40, {value(5, 1, 3, 501, {20})});
    Parameters p;
    p.twoYears = true;
    auto w = run(1, p);
    const ResultRow* r = row(*w, "Первый");
    // Each slot shows the previous year, then the current year: cases 20/30, population 5000/5000,
    // rates 4 = 20/5000 × 1000 and 6.
    EXPECT_EQ(r->texts, (std::vector<std::string>{"20,0", "30,0", "5000,0", "5000,0", "4,0", "6,0"}));
    EXPECT_EQ(w->columns()[0].listHeading, "2025 Гр1");
    EXPECT_EQ(w->columns()[1].printHeading, "2026г. Графа 1");
}

TEST_F(IndicatorFixture, TwoYearsMatchADistrictThatChangedItsPopulationGroup) {
    rateTable(1);
    population(kYear);
    values(kYear - 1, 999, {value(21001, 1, 0, 1, {5000}), value(21002, 2, 0, 1, {9000})});  // district 2 in group I
    values(kYear, 40, {value(5, 1, 3, 501, {30}), value(310, 2, 3, 501, {24})});
    values(kYear - 1, 40, {value(5, 1, 3, 501, {20}), value(310, 2, 3, 501, {27})});
    Parameters p;
    p.twoYears = true;
    p.populationGroups = true;
    auto w = run(1, p);
    // District 2 is matched across years by code, so it appears once, in its current group II. The
    // trailing 12000 is its current population.
    EXPECT_EQ(std::count_if(w->rows().begin(), w->rows().end(), [](const auto& r) { return r.name == "Второй"; }), 1);
    // 27 / 9000 × 1000 = 3 the year before, 24 / 12000 × 1000 = 2 now.
    EXPECT_EQ(row(*w, "Второй")->texts,
              (std::vector<std::string>{"27,0", "24,0", "9000,0", "12000,0", "3,0", "2,0", "12000"}));
    // Group I: (20 + 27) / (5000 + 9000) × 1000 = 3.36 the year before; 30 / 5000 × 1000 now.
    EXPECT_EQ(row(*w, "  в среднем по группе I")->texts[4], "3,4");
    EXPECT_EQ(row(*w, "  в среднем по группе I")->texts[5], "6,0");
}

TEST_F(IndicatorFixture, SeriesSwitchesToTheSuccessorDefinition) {
    for (int year = 2010; year <= 2013; ++year) {
        forms(year, {form(40, "40", "Заболеваемость", 1)});
        // Column 1 holds year - 2000 and column 2 year - 1900, so the result shows which
        // definition read which year.
        values(year, 40, {value(5, 1, 3, 501, {double(year - 2000), double(year - 1900)})});
    }
    table(36, 1, 1, namel(2008, 2011, "", 37));
    item(36, 0, 40, 501, 1, 1);
    table(37, 1, 1, namel(2012, 2030));
    item(37, 0, 40, 501, 2, 1);
    Parameters p;
    p.seriesFrom = 2010;
    p.seriesTo = 2013;
    auto req = request();
    req.year = 2010;
    auto w = run(36, p, req);
    // 2010 and 2011 come from table 36's column 1 (10, 11), and 2012 and 2013 from successor 37's
    // column 2 (112, 113).
    EXPECT_EQ(row(*w, "Первый")->texts, (std::vector<std::string>{"10,0", "11,0", "112,0", "113,0"}));
    EXPECT_EQ(w->columns()[3].listHeading, "2013");

    // Without a successor the series ends with the definition.
    table(38, 1, 1, namel(2008, 2011, "", 39));
    item(38, 0, 40, 501, 1, 1);
    // Successor 39 does not exist: the series stops after 2011 with two columns, and the message
    // names 39.
    auto broken = run(38, p, req);
    EXPECT_EQ(broken->columns().size(), 2u);
    EXPECT_EQ(ui.messages().back(), "Ошибка в конструкторе39");

    // A last year before the first is refused, not computed as an empty series.
    p.seriesTo = 2009;
    IndicatorTable t;
    ASSERT_TRUE(readTable(installation(), 36, t));
    Computation c;
    EXPECT_FALSE(compute(installation(), req, t, p, ui, nullptr, c));
    EXPECT_EQ(ui.messages().back(), "Последний год ряда раньше первого");
}

TEST_F(IndicatorFixture, FilledOnlyAndTheRankHandOff) {
    rateTable(1);
    population(kYear);
    values(kYear, 40, {value(5, 1, 3, 501, {30})});
    auto w = run(1);
    // Index 1 is refused for ranking with a message asking for a column to be double-clicked;
    // index 4 below selects "Графа 3".
    w->selectColumn(1);
    EXPECT_FALSE(w->rankInput());
    EXPECT_EQ(ui.messages().back(), "Выберите мышкой колонку|(двойное нажатие левой кнопки мыши)");
    w->setFilledOnly();
    std::vector<std::string> names;
    for (const ResultRow& r : w->rows()) names.push_back(r.name);
    // District 3 has neither cases nor population.
    EXPECT_EQ(names, (std::vector<std::string>{"Первый", "Второй", "Город", "Областные", "ВСЕГО ", "По районам"}));
    w->selectColumn(4);
    auto rank = w->rankInput();
    ASSERT_TRUE(rank);
    // The rank rows keep each row's display text, name and district code. The column's name and
    // picture go with them for the map.
    EXPECT_EQ(rank->rows.front().text, "6,0");
    EXPECT_EQ(rank->rows.front().name, "Первый");
    EXPECT_EQ(rank->rows.front().district, 1);
    EXPECT_EQ(rank->columnName, "Графа 3");
    EXPECT_EQ(rank->columnPicture, "@N10.1");
    EXPECT_EQ(rank->title, "Показатель 1:");
    EXPECT_TRUE(rank->districtMode);

}

TEST_F(IndicatorFixture, NosologiesWithTerritoryClassesAndFixedRows) {
    table(1, 4, 2);
    // Row 0 makes the item read each listed form row. Constant 3 limits slot 3 to districts, so
    // region 201's 4 is left out of it.
    item(1, 0, 40, 0, 1, 1);                 // each row's cases
    item(1, 0, 40, 0, 2, 3, 3);              // ... and its districts' cases only (class 3)
    item(1, 0, 999, 1, 1, 2);                // the population, once for every row
    item(1, 0, 40, 502, 2, 4);               // a fixed row, added to every row
    values(kYear, 40, {value(5, 1, 3, 501, {10, 10}), value(900, 201, 3, 501, {4, 4}), value(310, 2, 3, 502, {6, 6}),
                       value(310, 2, 13, 502, {0, 100})});  // outside the range, no district filter set
    population(kYear);
    auto w = run(1);
    ASSERT_EQ(w->rows().size(), 2u);
    EXPECT_EQ(w->rows()[0].name, "Всего заболеваний");
    EXPECT_EQ(w->rows()[0].code, "1");
    // Row 501: 10 + 4 = 14 cases in slot 1 and 10 in slot 3. Both form rows are listed, so there
    // are two result rows.
    EXPECT_EQ(w->rows()[0].texts[0], "14,0");
    EXPECT_EQ(w->rows()[0].texts[1], "97000,0");  // whole districts' records only
    EXPECT_EQ(w->rows()[0].texts[2], "10,0");
    EXPECT_EQ(w->rows()[0].texts[3], "6,0");
    // In nosology mode the title ends with the request's title.
    EXPECT_EQ(w->title(), "Показатель 1: 2026г. период");
}

TEST_F(IndicatorFixture, RegionValuesOnceAndRegionalFacilitiesListedAlone) {
    table(1, 3);
    item(1, 0, 40, 501, 1, 1);
    item(1, 0, 998, 1, 1, 2);
    // Row 2 has no region value, so the item gets one message naming it.
    item(1, 0, 998, 2, 1, 3);  // no such row of region values
    // Region values sit under facility 20000 and district 0. Each row shows the region's 7, and
    // the total shows it once, not summed.
    values(kYear, 998, {value(20000, 0, 0, 1, {7})});
    values(kYear, 40, {value(5, 1, 3, 501, {30}), value(900, 201, 3, 501, {6}), value(21201, 201, 3, 501, {100})});
    Parameters p;
    p.regionalFacilities = true;
    auto w = run(1, p);
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"Исправте UniCodStr2"});
    EXPECT_EQ(row(*w, "Первый")->texts[1], "7,0");
    EXPECT_EQ(row(*w, "ВСЕГО ")->texts[1], "7,0");   // the region's value, not one per district
    // The total is 30 + 6 + 100 = 136. District 201 shows 6 + 100 = 106 and facility 900 its own
    // 6, which is not added again.
    EXPECT_EQ(row(*w, "ВСЕГО ")->texts[0], "136,0");  // the facility row is not counted twice
    std::vector<std::string> names;
    for (const ResultRow& r : w->rows()) names.push_back(r.name);
    // The facility follows its district; the district's own report is no facility.
    EXPECT_EQ(names, (std::vector<std::string>{"Первый", "Второй", "Третий", "Город", "Областные", "Областная",
                                               "ВСЕГО ", "По районам"}));
    EXPECT_EQ(row(*w, "Областная")->texts[0], "6,0");
    EXPECT_EQ(row(*w, "Областные")->texts[0], "106,0");

    // The chart is scaled without "ВСЕГО " (136): the 106 of district 201
    // is the top of the scale, 100 units above the axis.
    const auto& rows = w->rows();
    const int regional = static_cast<int>(std::find_if(rows.begin(), rows.end(), [](const auto& r) {
                                              return r.name == "Областные";
                                          }) - rows.begin());
    // The chart's red line tops out at 106, the largest row without the total, which is the top of
    // the scale 100 units above the axis.
    const analysis::LineChart chart = w->chart(regional);
    int top = analysis::kChartAxisY;
    for (const auto& line : chart.lines) {
        if (line.colour == analysis::kChartRed) top = std::min({top, line.y1, line.y2});
    }
    EXPECT_EQ(top, analysis::kChartAxisY - 100);
}

TEST_F(IndicatorFixture, TwoYearExcelHeadingsAndPrintedPages) {
    table(1, 5);
    for (int k = 1; k <= 5; ++k) item(1, 0, 40, 501, k, k);
    values(kYear, 40, {value(5, 1, 3, 501, {1, 2, 3, 4, 5})});
    values(kYear - 1, 40, {value(5, 1, 3, 501, {6, 7, 8, 9, 10})});
    Parameters p;
    p.twoYears = true;
    auto w = run(1, p);
    // Five columns over two years give ten result columns.
    ASSERT_EQ(w->columns().size(), 10u);

    std::filesystem::create_directories(dir() / "XLS");
    // Exporting needs the XLS/RAS.xlsx template, so an empty workbook is saved there first.
    ASSERT_TRUE(platform::XlsxWorkbook::createNew().save(dir() / "XLS" / "RAS.xlsx"));
    platform::RecordingDesktopOpener opener;
    platform::SpreadsheetServer server(opener);
    std::filesystem::path copy;
    ASSERT_TRUE(w->exportResult(server, &copy));
    platform::XlsxWorkbook book;
    ASSERT_TRUE(platform::XlsxWorkbook::load(copy, book));
    EXPECT_EQ(book.value(9, 1).text, "Районы");
    EXPECT_EQ(book.value(9, 3).text, "Графа 1");
    EXPECT_EQ(book.value(9, 4).text, "Графа 1");
    EXPECT_EQ(book.value(10, 3).text, "2025г.");
    EXPECT_EQ(book.value(10, 12).text, "2026г.");
    EXPECT_EQ(book.value(11, 1).text, "Первый");
    // Row 11 holds district 1. Column 3 is the previous year's column 1 (6), and column 12 the
    // current year's column 5 (5).
    EXPECT_DOUBLE_EQ(book.value(11, 3).number, 6);   // previous year first
    EXPECT_DOUBLE_EQ(book.value(11, 12).number, 5);
    EXPECT_EQ(ui.messages().back(), "Выгрузка в Excel завершена");

    // Ten columns of width 10 do not fit one page: the rest continue on a
    // further page; blanks print as "    -".
    const platform::Document doc = w->printout("11.12.26", "10:00");
    ASSERT_EQ(doc.pages.size(), 2u);
    auto texts = [&](size_t page) {
        std::vector<std::string> out;
        for (const auto& item : doc.pages[page].items) {
            if (const auto* t = std::get_if<platform::TextItem>(&item)) out.push_back(t->text);
        }
        return out;
    };
    const auto first = texts(0), second = texts(1);
    EXPECT_EQ(first.front(), "11.12.26  10:00");
    EXPECT_NE(std::find(first.begin(), first.end(), "2025г. Графа 1"), first.end());
    EXPECT_NE(std::find(first.begin(), first.end(), "    -"), first.end());
    EXPECT_NE(std::find(second.begin(), second.end(), "2026г. Графа 5"), second.end());
    // The second page carries only the columns that did not fit, so the first previous-year column
    // does not repeat there.
    EXPECT_EQ(std::find(second.begin(), second.end(), "2025г. Графа 1"), second.end());
}

}  // namespace
}  // namespace tavir::analysis::indicators
