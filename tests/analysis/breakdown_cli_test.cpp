#include "../support/cli_runner.h"
#include "breakdown_fixture.h"

#include <gtest/gtest.h>

namespace tavir::analysis {
namespace {

class BreakdownCli : public ::testing::Test {
protected:
    testing::CliResult run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--workdir", fx.dir().string(), "--year", "2026", "breakdown", "--form", "40"});
        return testing::runCli(args, fx.dir());
    }
    BreakdownFixture fx;
};

TEST_F(BreakdownCli, MarksSeriesRowModeAndSavedDefinitions) {
    auto r = run({"--from", "1", "--to", "1", "--mark", "2026/1-1/1/1/3", "--series", "1-3", "--filled-only"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "1\tянварь\tГрафа 3\tПервая\n2\tфевраль\tГрафа 3\tПервая\n3\tмарт\tГрафа 3\tПервая\n"
              "Береговой\t\t1\t2\t3\nОзерный\t\t105\t200\t300\nВсего \t\t106\t202\t303\n");

    // Two tables marked, the first table's rows as result rows; saved as definition 1.
    r = run({"--mark", "2026/1-3/2/9/3", "--mark", "2026/1-3/1/1/4", "--row-mode", "1", "--save", "Два"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1\tянварь- март\tГрафа 4\tПервая\n1\tПервая\t611\n2\tСтрока 2\t60\n3\tСтрока 3\t0\n");
    EXPECT_EQ(r.err, "Разрез сохранен под номером 1\n");

    // Loaded for 2025 by facilities of district 5; column 4 comes in its
    // 2025 name, the mark of table 2 reads nothing there.
    auto old = testing::runCli({"--workdir", fx.dir().string(), "--year", "2025", "breakdown", "--form", "40",
                                "--from", "1", "--to", "3", "--district", "5", "--definition", "1", "--order", "2"},
                               fx.dir());
    ASSERT_EQ(old.status, 0) << old.err;
    EXPECT_EQ(old.out,
              "1\tянварь- март\tГрафа 4 2025\tПервая 2025 \n2\tянварь- март\tВсего\tСтрока 9 \n"
              "Береговой\tБольница*\t12\t0\nВсего \t\t12\t0\n");
}

// A cell asked for again with other periods is a second mark; the same
// mark asked for twice is one.
TEST_F(BreakdownCli, SameCellForOtherPeriodsIsAnotherMark) {
    auto r = run({"--mark", "2026/1/1/1/3", "--mark", "2026/2-3/1/1/3", "--mark", "2026/1/1/1/3", "--mark",
                  "2026/1/1/2/3", "--filled-only"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "1\tянварь\tГрафа 3\tПервая\n2\tфевраль- март\tГрафа 3\tПервая\n3\tянварь\tГрафа 3\tСтрока 2/ж\n"
              "Береговой\t\t1\t5\t10\nОзерный\t\t105\t500\t0\nВсего \t\t106\t505\t10\n");
}

// Saved in the order "ф,т,гр,стр", loaded in the order "ф,т,стр,гр" for
// the periods of --to alone: 1 to 3.
TEST_F(BreakdownCli, OrderAppliesToALoadedDefinition) {
    auto r = run({"--mark", "2026/1/1/1/3", "--mark", "2026/1/1/1/4", "--mark", "2026/1/1/2/3", "--save", "Три"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find("Береговой")),
              "1\tянварь\tГрафа 3\tПервая\n2\tянварь\tГрафа 3\tСтрока 2/ж\n3\tянварь\tГрафа 4\tПервая\n");

    r = run({"--to", "3", "--definition", "1", "--order", "2", "--filled-only"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "1\tянварь- март\tГрафа 3\tПервая \n2\tянварь- март\tГрафа 4\tПервая \n"
              "3\tянварь- март\tГрафа 3\tСтрока 2/ж \n"
              "Береговой\t\t6\t6\t60\nОзерный\t\t605\t605\t0\nВсего \t\t611\t611\t60\n");
}

TEST_F(BreakdownCli, Refusals) {
    EXPECT_EQ(run({}).status, 2);
    EXPECT_EQ(run({"--mark", "2026/1/1/1"}).status, 2);
    EXPECT_EQ(run({"--mark", "2026/1/1/1/3", "--definition", "1"}).status, 2);
    EXPECT_EQ(run({"--mark", "2026/1/1/1/3", "--sort", "size"}).status, 2);

    auto r = run({"--mark", "2026/1/1/77/3"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("нет строки 77"), std::string::npos) << r.err;
    r = run({"--mark", "2026/1/1/1/3", "--series", "1-13"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Неверно указан период"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace tavir::analysis
