/*
 * Runs the rank subcommand of the command-line tool inside an installation fixture. It feeds lines
 * of name, value and district code on standard input and checks the output, the errors, the exit
 * status and any page written. Each call puts the working directory, the year 2026 and the
 * subcommand in front of the test's own arguments, so tests pass only rank options.
 */
#include "../support/cli_runner.h"
#include "../app/installation_fixture.h"

#include <gtest/gtest.h>

namespace tavir::analysis {
namespace {

class RankCli : public ::testing::Test {
protected:
    testing::CliResult run(std::vector<std::string> args, const std::string& input) {
        args.insert(args.begin(), {"--workdir", fx.dir().string(), "--year", "2026", "rank"});
        return testing::runCli(args, fx.dir(), input);
    }
    fixture::InstallationFixture fx;
};

// The region line uses a comma decimal (5,5) and code 250. In the output it reads 5.5 and takes
// rank 3, between 7 and 4.
constexpr const char* kDistricts = "Первый\t4\t3\nВторой\t10\t1\nТретий\t1\t4\nЧетвертый\t7\t2\nОбласть\t5,5\t250\n";

TEST_F(RankCli, RowsThenRanges) {
    auto r = run({}, kDistricts);
    ASSERT_EQ(r.status, 0) << r.err;
    // Rows print as name, value, rank, range and code, largest value first. One line per range
    // follows with its number and bounds: 1…10 in three ranges gives a step of 3.
    EXPECT_EQ(r.out,
              "Второй\t10\t1\t3\t1\n"
              "Четвертый\t7\t2\t2\t2\n"
              "Область\t5.5\t3\t2\t250\n"
              "Первый\t4\t4\t1\t3\n"
              "Третий\t1\t5\t1\t4\n"
              "1\t1\t4\n2\t4\t7\n3\t7\t10\n");

    // Two ranges over the given 0…12 make a step of 6, so 10 falls in range 2.
    r = run({"--ranges", "2", "--min", "0", "--max", "12"}, kDistricts);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Второй\t10\t1\t2\t1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n1\t0\t6\n2\t6\t12\n"), std::string::npos) << r.out;

    // Edited bounds: a negative lower bound, and 10 in no range.
    r = run({"--bounds", "-5-4.5,4.5-9"}, kDistricts);
    ASSERT_EQ(r.status, 0) << r.err;
    // 10 lies above both edited ranges, yet it still reports range 3 from the default calculation.
    EXPECT_NE(r.out.find("Второй\t10\t1\t3\t1\n"), std::string::npos) << "keeps its range: " << r.out;
    EXPECT_NE(r.out.find("Первый\t4\t4\t1\t3\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n1\t-5\t4.5\n2\t4.5\t9\n"), std::string::npos) << r.out;
}

TEST_F(RankCli, MapPageIsWrittenIntoTheWorkingDirectory) {
    auto r = run({"--map", "--scheme", "4", "--font", "3", "--no-legend"}, kDistricts);
    ASSERT_EQ(r.status, 0) << r.err;
    // The path of the written page is printed as the last line, after the range lines.
    EXPECT_TRUE(r.out.ends_with("\n3\t7\t10\n" + (fx.dir() / "index.html").string() + "\n")) << r.out;
    const std::string page = testing::readFile(fx.dir() / "index.html");
    // Scheme 4 and font 3 choose the image folder Images/4/3, and --no-legend leaves out
    // legend.gif.
    EXPECT_NE(page.find("src=\"Images/4/3/1.gif\""), std::string::npos);
    EXPECT_EQ(page.find("legend.gif"), std::string::npos);
}

TEST_F(RankCli, RefusesWhatDoesNotRead) {
    // Each option value that does not read ends with status 2. This covers a comma decimal for
    // --min, a bound pair without its dash, six bound pairs, scheme 8 and font 0.
    const std::vector<std::pair<std::vector<std::string>, int>> cases{
        {{"--ranges", "x"}, 2},
        {{"--min", "1,5"}, 2},
        {{"--bounds", "1-2,3"}, 2},
        {{"--bounds", "0-1,1-2,2-3,3-4,4-5,5-6"}, 2},
        {{"--scheme", "8"}, 2},
        {{"--font", "0"}, 2},
    };
    for (const auto& [args, status] : cases) EXPECT_EQ(run(args, kDistricts).status, status) << args[0] << ' ' << args[1];

    // Input that does not read ends with status 1 and a message on standard error. This covers a
    // code given on only some lines and a code that is not a number.
    auto r = run({}, "Первый\t4\t3\nВторой\t10\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("код района указан не во всех строках"), std::string::npos) << r.err;
    r = run({}, "Первый\t4\tтри\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("строка 1: неверный код района три"), std::string::npos) << r.err;
    // A map request with no codes fails before any page is written.
    r = run({"--map"}, "Первый\t4\nВторой\t10\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(std::filesystem::exists(fx.dir() / "index.html"));
}

}  // namespace
}  // namespace tavir::analysis
