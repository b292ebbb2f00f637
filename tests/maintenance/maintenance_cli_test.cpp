/*
 * Drives the maintenance commands of the command-line tool end to end over a small scratch
 * installation: listing and switching forms, rebuilding keys, and importing DBF and old-format
 * reports. Every test goes through run, so each call addresses the fixture's installation for
 * 2014, and each test checks the exit status, the standard output and the error text. SetUp
 * registers forms 12 and 47 and stores one report of form 12; the listing, the key rebuild and the
 * old-format import all depend on that. The tests expect status 0 on success, 1 for an unknown
 * form or facility or a refused run, and 2 for a bad flag value or a missing selection.
 */
#include "../app/installation_fixture.h"
#include "../controls/controls_fixture.h"
#include "../support/cli_runner.h"
#include "platform/dbf_writer.h"

#include <gtest/gtest.h>

namespace tavir {
namespace {

using fixture::InstallationFixture;

class MaintenanceCli : public ::testing::Test {
protected:
    void SetUp() override {
        // Form 47 takes one more argument than form 12. The first listing shows form 47 with flag
        // 1 and form 12 with flag 0.
        inst.forms(2014, {InstallationFixture::form(12, "12", "Форма 12", 1), InstallationFixture::form(47, "47", "Форма 47", 2, 1)});
        // This single record of form 12 is the only value file that rebuild-keys finds.
        // ImportOldListsAndLoads reads it back as facility 101, row 1, value 5, which is the
        // report already stored for month 3.
        inst.write(inst.installation().valueFile(2014, 12), std::vector<data::Otchet>{fixture::value(5, 101, 1, 3, 1, {5})});
    }
    testing::CliResult run(std::vector<std::string> args) {
        // The global options are inserted before the caller's subcommand, so every invocation
        // works on the fixture's directory and the year 2014.
        args.insert(args.begin(), {"--workdir", inst.dir().string(), "--year", "2014"});
        return testing::runCli(args, inst.dir());
    }
    InstallationFixture inst;
};

TEST_F(MaintenanceCli, FormsListedAndFlagsSaved) {
    auto r = run({"forms"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "12\t0\tФорма 12\n47\t1\tФорма 47\n");
    r = run({"forms", "--set", "12=1,47=1"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Only flags that actually change are counted: 47 is already 1, so setting 12=1,47=1 saves 1
    // change.
    EXPECT_EQ(r.out, "Сохранено изменений: 1\n");
    EXPECT_EQ(run({"forms"}).out, "12\t1\tФорма 12\n47\t1\tФорма 47\n");
    // An unknown form code fails with status 1, while a flag value of 2 is rejected with status 2.
    EXPECT_EQ(run({"forms", "--set", "99=1"}).status, 1);
    EXPECT_EQ(run({"forms", "--set", "12=2"}).status, 2);
}

TEST_F(MaintenanceCli, RebuildKeysPrintsEachFileAndFailsOnARefusal) {
    const std::string f12 = inst.installation().valueFile(2014, 12).string();
    auto r = run({"rebuild-keys", "--all-forms"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Only form 12 has a value file, so one line is printed: 1, the form code, the file's path and
    // the result word.
    EXPECT_EQ(r.out, "1\t12\t" + f12 + "\tперестроен\n");
    EXPECT_EQ(r.err, "Готово\n");
    r = run({"rebuild-keys", "--form", "0"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Форма ?\n");
    // Without --form or --all-forms nothing is selected, and the command stops with status 2.
    EXPECT_EQ(run({"rebuild-keys"}).status, 2);
}

TEST_F(MaintenanceCli, ImportDbfListsAndLoads) {
    inst.write(inst.installation().strokaFile(2014), std::vector<data::Stroka>{fixture::row(12, 1, 1, 1, "1"), fixture::row(12, 1, 2, 2, "2")});
    inst.regions({{5, "Район", 0}});
    inst.settings({data::User1{}});
    inst.facilities({InstallationFixture::facility(102, 5, "Больница")});
    std::vector<platform::DbfField> fields{{"FORMA", 10}, {"NUMBSTR", 10}};
    // The table has FORMA and NUMBSTR followed by 25 columns, C1 to C25; the two data rows fill
    // only C1.
    for (int i = 1; i <= 25; ++i) fields.push_back({"C" + std::to_string(i), 12});
    std::filesystem::create_directories(inst.dir() / "in");
    // The period is taken from the file name: omc_032014 gives month 3 of 2014, as the --list line
    // below shows.
    ASSERT_TRUE(platform::writeDbf(inst.dir() / "in" / "omc_032014.dbf", fields, {{"12", "1", "4"}, {"12", "2", "5"}}));

    auto r = run({"import-dbf", "--from", "\\in\\", "--district", "5", "--facility", "102", "--list"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The fields are 0, the year and month from the name, form 12, then an unexplained 1, the file
    // name, and 2 rows.
    EXPECT_EQ(r.out, "0\t2014\t3\t12\t1\tomc_032014.dbf\t2\n");
    r = run({"import-dbf", "--from", "\\in\\", "--district", "5", "--facility", "102", "--into", "2014:3"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "ГОТОВО 2(ошибок 0)\n");
    r = run({"import-dbf", "--from", "\\in\\", "--district", "5", "--facility", "102", "--period-from-name"});
    // Loading the same rows for the same period again refuses them as already present: nothing is
    // loaded and both rows count as errors.
    EXPECT_EQ(r.out, "в форме12 за 2014год 3месяц строка 1 уже есть\nГОТОВО 0(ошибок 2)\n");
    // Facility 999 is not among the registered facilities, so the import fails with status 1.
    EXPECT_EQ(run({"import-dbf", "--from", "\\in\\", "--district", "5", "--facility", "999"}).status, 1);
}

// The old-format import from the command line: the list, then the load of
// every facility, which keeps a stored report and adds the new one; with
// --skip-check a stored report gets only the rows it lacks.
TEST_F(MaintenanceCli, ImportOldListsAndLoads) {
    std::filesystem::remove(inst.installation().formaFile(2014));  // written again with the year's references
    fixture::writeYear(inst, {.forms = {InstallationFixture::form(12, "12", "Форма 12", 1)},
                              .tables = {fixture::table(12, 1, 1, 3)},
                              .rows = {fixture::row(12, 1, 1, 1, "1"), fixture::row(12, 1, 2, 2, "2")}},
                       2014);
    inst.regions({{5, "Район", 0}});
    inst.settings({data::User1{}});
    inst.facilities({InstallationFixture::facility(101, 5, "Больница А"), InstallationFixture::facility(102, 5, "Больница Б")});
    const auto values = inst.installation().valueFile(2014, 12);
    // The old-format file holds rows 1 and 2 of facility 101 with values 7 and 8, and row 1 of
    // facility 102 with value 9.
    fixture::writeAs(inst.dir() / "in" / "W0012a03.dat", data::label::otchetOld,
                     std::vector<data::Otchet>{fixture::value(5, 101, 1, 3, 1, {7}), fixture::value(5, 101, 1, 3, 2, {8}),
                                               fixture::value(5, 102, 1, 3, 1, {9})});
    // Builds triples of facility, row code and first value, sorted so the comparisons do not
    // depend on the order of records in the file.
    auto stored = [&] {
        std::vector<data::Otchet> out;
        EXPECT_TRUE(data::readAll(values, out));
        std::vector<std::tuple<int, int, double>> rows;
        for (const auto& o : out) rows.emplace_back(o.CODUCH, o.UNICODSTR, o.DATA[0].toDouble());
        std::sort(rows.begin(), rows.end());
        return rows;
    };

    auto r = run({"import-old", "--from", "\\in\\", "--list"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The list gives one form line, then one line per facility found in the file, each with its
    // district.
    EXPECT_EQ(r.out,
              "форма\t12\t3\tФорма 12\tW0012a03.dat\n"
              "ЛПУ\t5\tРайон\t101\tБольница А\t5\n"
              "ЛПУ\t5\tРайон\t102\tБольница Б\t5\n");

    // Facility 101 already has the report stored in SetUp, so it keeps value 5 instead of 7 and is
    // flagged; facility 102 is loaded with 9.
    r = run({"import-old", "--from", "\\in\\", "--all", "--on-errors", "continue"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\t101\tБольница А\tУДАЛИТЕ СТАРЫЙ ОТЧЕТ"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("3\t12\tФорма 12\t102\tБольница Б\t"), std::string::npos) << r.out;
    EXPECT_EQ(stored(), (std::vector<std::tuple<int, int, double>>{{101, 1, 5}, {102, 1, 9}}));

    // With --skip-check, facility 101 gets only its missing row 2 with value 8, and row 1 keeps 5.
    r = run({"import-old", "--from", "\\in\\", "--facility", "101", "--skip-check", "--on-errors", "continue"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(stored(), (std::vector<std::tuple<int, int, double>>{{101, 1, 5}, {101, 2, 8}, {102, 1, 9}}));

    EXPECT_EQ(run({"import-old", "--from", "\\in\\", "--facility", "999"}).status, 1);
    // With neither --all nor --facility the command stops with status 2.
    EXPECT_EQ(run({"import-old", "--from", "\\in\\"}).status, 2);
    // A control run that cannot be done loads nothing and fails the command.
    std::filesystem::remove(inst.installation().tablFile(2014));
    // Removing the value file lets the final check show that the failed run wrote nothing.
    std::filesystem::remove(values);
    r = run({"import-old", "--from", "\\in\\", "--all"});
    EXPECT_EQ(r.status, 1);
    // The error names Tabl.dat, the table file removed just above.
    EXPECT_NE(r.err.find("Tabl.dat"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(values));
}

}  // namespace
}  // namespace tavir
