/*
 * Tests the DBF import: how the period is read from file names, how a folder is listed and each
 * table's layout detected, and how marked files are loaded into the per-year value files. The
 * fixture builds an installation for 2013 and 2014 with forms 12 and 47, their rows and empty
 * value files, and an import folder. `table` writes DBF files into that folder. `listed` creates a
 * `DbfImport` for district 5 and facility 101, lists the folder and marks every file, and `load`
 * is then called on the result. Tests check the messages collected by the scripted interaction and
 * the records read back through `stored`.
 */
#include "exchange/dbf_import.h"

#include "../app/installation_fixture.h"
#include "platform/dbf_writer.h"
#include "platform/scripted_interaction.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

namespace tavir::exchange {
namespace {

namespace fs = std::filesystem;
using fixture::InstallationFixture;
using Rows = std::vector<std::vector<std::string>>;

// The report layout has FORMA and NUMBSTR followed by 25 numeric columns COL1..COL25, all 12 wide,
// for 27 fields in total.
std::vector<platform::DbfField> reportFields() {
    std::vector<platform::DbfField> f{{"FORMA", 10}, {"NUMBSTR", 10}};
    for (int i = 1; i <= 25; ++i) f.push_back({"COL" + std::to_string(i), 12});
    return f;
}

// The person layout adds a 40-wide FIO text field and has only five columns.
std::vector<platform::DbfField> personFields() {
    std::vector<platform::DbfField> f{{"FORMA", 10}, {"NUMBSTR", 10}, {"FIO", 40}};
    for (int i = 1; i <= 5; ++i) f.push_back({"COL" + std::to_string(i), 12});
    return f;
}

// Form 12 (monthly) with rows 1 and 2 in table 1 and row 3 in table 2; form
// 47 (quarterly) with row 5. Value files in 2013 and 2014, no 2015 folder.
class DbfImportTest : public ::testing::Test {
protected:
    // Both years get the same forms and rows. Form 12 gets type 1 and form 47 type 2, which tests
    // later see as the stored TIP. No 2015 folder is created, so loading a 2015 file can fail.
    void SetUp() override {
        for (int year : {2013, 2014}) {
            inst.forms(year, {InstallationFixture::form(12, "12", "Форма 12", 1),
                              InstallationFixture::form(47, "47", "Форма 47", 2)});
            inst.write(inst.installation().strokaFile(year),
                       std::vector<data::Stroka>{fixture::row(12, 1, 1, 1, "1"), fixture::row(12, 1, 2, 2, "2"),
                                                 fixture::row(12, 2, 3, 1, "1"), fixture::row(47, 1, 5, 1, "1")});
            for (int form : {12, 47}) inst.write(valueFile(year, form), std::vector<data::Otchet>{});
        }
        fs::create_directories(inst.dir() / "import");
    }

    fs::path valueFile(int year, int form) const { return inst.installation().valueFile(year, form); }
    // Asserts inside a helper only end the helper, so a failed write does not stop the calling
    // test.
    void table(const std::string& name, const Rows& rows, const std::vector<platform::DbfField>& fields = reportFields()) {
        ASSERT_TRUE(platform::writeDbf(inst.dir() / "import" / name, fields, rows));
    }
    // `readAll` returns records in file order, and tests index the result by position.
    std::vector<data::Otchet> stored(int year, int form) const {
        std::vector<data::Otchet> out;
        EXPECT_TRUE(data::readAll(valueFile(year, form), out));
        return out;
    }
    // The import for facility 101 of district 5, every listed file marked.
    DbfImport& listed(int currentMonth = 4) {
        import = std::make_unique<DbfImport>(inst.installation(), ui, 2014, app::Subject{}, currentMonth);
        import->setFacility(5, "Район", 101, "Больница");
        // The folder is named with backslashes relative to the installation directory, as the
        // import expects.
        EXPECT_TRUE(import->listFolder("\\import\\"));
        // Every listed file is marked; a load with a selected line then processes all the marked
        // files.
        for (auto& f : import->files()) f.MARK = true;
        return *import;
    }

    InstallationFixture inst;
    platform::ScriptedInteraction ui;
    std::unique_ptr<DbfImport> import;
};

// The six characters before the first point give month then year. For example, "rep_032013" gives
// 03 and 2013. "rep.v2_..." has only three characters before its first point, so both values are
// 0. "1x2013" keeps year 2013 but gives month 0.
TEST(DbfImportNames, PeriodFromTheSixCharactersBeforeTheFirstPoint) {
    struct Case {
        const char* name;
        int year, month;
    } cases[] = {
        {"rep_032013.dbf", 2013, 3},
        {"omc1601_102026.DBF", 2026, 10},
        {"102013.dbf", 2013, 10},
        {"rep.v2_032013.dbf", 0, 0},       // the first point is used
        {"report1.032013.dbf", 0, 0},
        {"ab_1x2013.dbf", 2013, 0},
        {"13.dbf", 0, 0},
    };
    for (const Case& c : cases) {
        int year = -1, month = -1;
        periodFromName(c.name, year, month);
        EXPECT_EQ(year, c.year) << c.name;
        EXPECT_EQ(month, c.month) << c.name;
    }
}

// The year stays 2014 even when January proposes December, and loading into the window's period is
// on by default.
TEST_F(DbfImportTest, ProposedMonthIsThePreviousOneAndDecemberInJanuary) {
    for (auto [current, proposed] : {std::pair{1, 12}, std::pair{2, 1}, std::pair{12, 11}}) {
        DbfImport import(inst.installation(), ui, 2014, {}, current);
        EXPECT_EQ(import.targetYear, 2014);
        EXPECT_EQ(import.targetMonth, proposed) << current;
        EXPECT_TRUE(import.loadInto);
    }
}

// Only .dbf files are listed, whatever the case of the extension, so note.txt is skipped. The
// expected order puts the upper-case "VOV" name before the lower-case names.
TEST_F(DbfImportTest, ListsEveryDbfWithItsLayout) {
    table("rep_032013.dbf", {{"12", "1", "5"}, {"47", "5", "1"}});
    table("VOV_042014.dbf", {{"47", "2", "Иванова Мария Петровна", "1250.00"}}, personFields());
    // The rename checks that an extension in mixed case is still listed.
    fs::rename(inst.dir() / "import" / "VOV_042014.dbf", inst.dir() / "import" / "VOV_042014.DbF");
    auto wide = reportFields();
    // Index 5 is COL4. A width of 13 instead of 12 is enough to make the table unreadable.
    wide[5].width = 13;
    table("wide_042014.dbf", {{"12", "1"}}, wide);
    table("text_042014.dbf", {{"12", "1", "пять"}});
    // A file with a DBF name but not in DBF format is still listed, marked as unreadable.
    std::ofstream(inst.dir() / "import" / "junk_042014.dbf") << "not a table";
    std::ofstream(inst.dir() / "import" / "note.txt") << "x";

    auto& files = listed().files();
    ASSERT_EQ(files.size(), 5u);
    struct Expected {
        const char* name;
        int type;
        int64_t form, rows;
        int year, month;
    } expected[] = {
        {"VOV_042014.DbF", kLayoutVov4000, 47, 1, 2014, 4}, {"junk_042014.dbf", kUnreadable, 0, 0, 2014, 4},
        {"rep_032013.dbf", kLayoutImport1, 12, 2, 2013, 3}, {"text_042014.dbf", kUnreadable, 0, 0, 2014, 4},
        {"wide_042014.dbf", kUnreadable, 0, 0, 2014, 4},
    };
    // ZAP is the row count (2 for the two-row report), and CODFORM is the form of the table's
    // first row.
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(files[i].S, expected[i].name);
        EXPECT_EQ(files[i].TIP, expected[i].type) << files[i].S;
        EXPECT_EQ(files[i].CODFORM, expected[i].form) << files[i].S;
        EXPECT_EQ(files[i].ZAP, expected[i].rows) << files[i].S;
        EXPECT_EQ(files[i].YEAR, expected[i].year) << files[i].S;
        EXPECT_EQ(files[i].MES, expected[i].month) << files[i].S;
        // A reason is given exactly when a table is unreadable.
        EXPECT_EQ(files[i].TIP == kUnreadable, !files[i].reason.empty()) << files[i].S;
    }
    // After sorting, files[3] is text_042014.dbf, and its reason names column 1 and the
    // non-numeric value.
    EXPECT_NE(files[3].reason.find("графа 1 \"пять\""), std::string::npos) << files[3].reason;
}

TEST_F(DbfImportTest, LoadsIntoThePeriodOfTheNameWhenTheWindowsPeriodIsCleared) {
    // The rows with row code 0 and form code 0 are skipped silently: they are neither loaded nor
    // counted as errors, so the result is 2 loaded and 0 errors.
    Rows rows{{"12", "1", "1.5", "", "1.2345"}, {"12", "3", "-7"}, {"12", "0", "99"}, {"0", "2", "99"}};
    // Padding to 27 values fills all 25 columns; value 26 is COL25, stored at DATA[24] as 25000
    // thousandths.
    rows[0].resize(27, "");
    rows[0][26] = "25";
    table("rep_032013.dbf", rows);
    DbfImport& import = listed();
    import.loadInto = false;
    import.load(0);

    EXPECT_EQ(ui.messages(), std::vector<std::string>{"ГОТОВО 2(ошибок 0)"});
    // With loadInto cleared, the period 2013/3 comes from the file name and not from the window's
    // 2014/3, so 2014 stays empty.
    EXPECT_TRUE(stored(2014, 12).empty());
    const auto got = stored(2013, 12);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].CODREG, 5);
    EXPECT_EQ(got[0].CODUCH, 101);
    EXPECT_EQ(got[0].MES, 3);
    EXPECT_EQ(got[0].TIP, 1);
    EXPECT_EQ(got[0].UNICODSTR, 1);
    EXPECT_EQ(got[0].CODTAB, 1);
    EXPECT_EQ(got[0].DATA[0].milli(), 1500);
    EXPECT_EQ(got[0].DATA[1].milli(), 0);
    EXPECT_EQ(got[0].DATA[2].milli(), 1235);  // three decimals kept
    EXPECT_EQ(got[0].DATA[24].milli(), 25000);
    // DATA has at least 35 slots; the ones past the 25 columns are zero.
    for (size_t i = 25; i < 35; ++i) EXPECT_TRUE(got[0].DATA[i].isZero());
    // Row 3 belongs to table 2 in the fixture, so CODTAB follows the row and not the position in
    // the file.
    EXPECT_EQ(got[1].CODTAB, 2);
    EXPECT_EQ(got[1].DATA[0].milli(), -7000);
}

TEST_F(DbfImportTest, WindowPeriodAndNothingWithoutASelectedLine) {
    table("rep_032013.dbf", {{"47", "5", "3"}});
    DbfImport& import = listed();
    import.targetYear = 2013;
    import.targetMonth = 2;  // a quarter for a quarterly form
    import.load(std::nullopt);
    // Without a selected line, load does nothing and posts no message.
    EXPECT_TRUE(ui.messages().empty());
    import.load(0);
    // With loadInto on, the window's 2013/2 is used even though the file name says 2013/3.
    const auto got = stored(2013, 47);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].MES, 2);
    EXPECT_EQ(got[0].TIP, 2);
}

// The second load refuses all four rows as already present, but posts the "already exists" message
// only once per form, which gives two messages for four refusals plus the final count of 0 loaded
// and 4 errors.
TEST_F(DbfImportTest, LoadingTwiceRefusesEveryRowOnceMessagedPerForm) {
    table("rep_032013.dbf", {{"12", "1", "1"}, {"12", "2", "2"}, {"47", "5", "3"}, {"12", "3", "4"}});
    DbfImport& import = listed();
    import.load(0);
    import.load(0);
    const std::vector<std::string> expected{
        "ГОТОВО 4(ошибок 0)", "в форме12 за 2014год 3месяц строка 1 уже есть",
        "в форме47 за 2014год 3месяц строка 5 уже есть", "ГОТОВО 0(ошибок 4)"};
    EXPECT_EQ(ui.messages(), expected);
    // Form 12 still holds its three rows from the first load; nothing was duplicated.
    EXPECT_EQ(stored(2014, 12).size(), 3u);
}

TEST_F(DbfImportTest, UnknownRowsAndFormsAreReportedAndTheRestLoads) {
    table("rep_032013.dbf", {{"998", "1", "1"}, {"12", "9999", "2"}, {"12", "1", "3"}, {"998", "2", "1"}, {"12", "2", "3"}});
    DbfImport& import = listed();
    import.load(0);
    // Each row with an unknown form gets its own message, as does the unknown row 9999. Neither
    // kind adds to the error count in the final message.
    const std::vector<std::string> expected{"В справочнике нет формы 998", "В справочнике нет формы 998",
                                            "Ошибка код строки9999", "ГОТОВО 2(ошибок 0)"};
    EXPECT_EQ(ui.messages(), expected);
    EXPECT_EQ(stored(2014, 12).size(), 2u);
}

TEST_F(DbfImportTest, MissingYearFolderOrValueFileIsAMessage) {
    table("rep_032015.dbf", {{"12", "1", "1"}});
    table("rep_042014.dbf", {{"12", "1", "1"}, {"47", "5", "2"}});
    // With form 47's value file gone, only the form 12 row of the 2014 file can be stored.
    fs::remove(valueFile(2014, 47));
    DbfImport& import = listed();
    import.loadInto = false;
    import.load(0);
    // The 2015 file comes first in name order, so its missing-folder message precedes the 2014
    // one. Both messages contain the full path of the missing value file.
    const auto msgs = ui.messages();
    ASSERT_EQ(msgs.size(), 3u);
    EXPECT_NE(msgs[0].find(valueFile(2015, 12).string()), std::string::npos) << msgs[0];
    EXPECT_NE(msgs[1].find(valueFile(2014, 47).string()), std::string::npos) << msgs[1];
    EXPECT_EQ(msgs[2], "ГОТОВО 1(ошибок 0)");
    EXPECT_EQ(stored(2014, 12).size(), 1u);
}

TEST_F(DbfImportTest, PersonRegisterAndUnreadableTablesLoadNothing) {
    table("VOV_042014.dbf", {{"12", "1", "Иванова", "1"}}, personFields());
    std::ofstream(inst.dir() / "import" / "junk_042014.dbf") << "not a table";
    DbfImport& import = listed();
    import.load(0);
    // Neither the person-register table nor the unreadable file loads any record, and neither
    // counts as an error.
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"ГОТОВО 0(ошибок 0)"});
    EXPECT_TRUE(stored(2014, 12).empty());
}

// A district user's district is taken from the subject, so only the facility list is offered. A
// user with no subject is asked for a district first, and cancelling that choice ends with nothing
// chosen.
TEST_F(DbfImportTest, DistrictOfADistrictUserIsTakenWithoutAskingAndCancelEnds) {
    inst.regions({{5, "Район", 0}, {7, "Другой", 0}});
    inst.facilities({InstallationFixture::facility(101, 5, "Больница"), InstallationFixture::facility(102, 5, "Поликлиника")});
    app::Subject subject{app::kSubjectDistrict, 5, 5, ""};
    DbfImport import(inst.installation(), ui, 2014, subject, 4);
    // Index 1 is picked, and the label check accepts either facility, so the test does not depend
    // on the order of the list.
    ui.answerPick(1);
    bool chosen = false;
    ASSERT_TRUE(import.chooseFacility(chosen));
    EXPECT_TRUE(chosen);
    ASSERT_EQ(ui.pickRequests().size(), 1u);  // the facility list only
    EXPECT_EQ(import.district(), 5);
    // The label is built as facility code, district name, then facility name.
    EXPECT_EQ(import.label(), std::to_string(import.facility()) + " Район " +
                                  (import.facility() == 101 ? "Больница" : "Поликлиника"));

    DbfImport region(inst.installation(), ui, 2014, {}, 4);
    // Cancelling makes chooseFacility return true with chosen false; it reports no failure.
    ui.answerPick(std::nullopt);
    ASSERT_TRUE(region.chooseFacility(chosen));
    EXPECT_FALSE(chosen);
    // Only one more pick request was made, so nothing was asked after the cancel.
    EXPECT_EQ(ui.pickRequests().size(), 2u);
    // Every interaction was one that had been scripted.
    EXPECT_TRUE(ui.unexpected().empty());
}

// A valid table changed byte by byte, field by field and cut short: every
// variant is either refused with the file's name or read and loaded whole.
TEST_F(DbfImportTest, MutatedTablesAreRefusedOrLoadedWhole) {
    // The valid table is read into memory and then removed, so each variant is alone in the folder
    // and listed as the only file.
    const fs::path dir = inst.dir() / "import";
    table("valid_032014.dbf", {{"12", "1", "1.5", "2"}, {"12", "2", "3"}, {"47", "5", "4"}, {"12", "3", "-1"}});
    std::string valid;
    {
        std::ifstream in(dir / "valid_032014.dbf", std::ios::binary);
        valid.assign(std::istreambuf_iterator<char>(in), {});
    }
    fs::remove(dir / "valid_032014.dbf");
    const fs::path emptyValues = inst.dir() / "empty.dat";
    fs::copy_file(valueFile(2014, 12), emptyValues);
    // In the dBASE header, bytes 8 and 9 hold the header length, little-endian.
    const size_t headerLength = size_t(uint8_t(valid[8])) | size_t(uint8_t(valid[9])) << 8;

    // A fixed seed makes every run produce the same 1200 variants.
    std::mt19937 rng(15);
    // Returns a uniform index in 0..n-1.
    auto pick = [&](size_t n) { return size_t(std::uniform_int_distribution<size_t>(0, n - 1)(rng)); };
    int refused = 0, loaded = 0;
    for (int i = 0; i < 1200; ++i) {
        std::string bytes = valid;
        switch (i % 6) {
            case 0:  // header fields: version, record count, lengths, language driver
                // Offsets 4 to 7 hold the record count and 10 and 11 the record length; offset 29
                // is the language driver.
                bytes[std::array<size_t, 8>{0, 4, 5, 7, 8, 9, 10, 29}[pick(8)]] = char(pick(256));
                break;
            case 1:  // a field descriptor: name, type, width, the terminator
                // Descriptors are 32 bytes each, starting at offset 32, one for each of the 27
                // fields. Within a descriptor, offset 0 is the name, 11 the type, 16 the width and
                // 17 the decimal count.
                bytes[32 + 32 * pick(27) + std::array<size_t, 4>{0, 11, 16, 17}[pick(4)]] = char(pick(256));
                // The byte just before the records is the header terminator.
                if (pick(4) == 0) bytes[headerLength - 1] = char(pick(256));
                break;
            case 2:  // truncation
                // The new size is below the full size, so the file is always cut short.
                bytes.resize(pick(bytes.size()));
                break;
            case 3:  // record bytes
                // The changed bytes are picked from the region after the header, so the header
                // itself is left intact.
                for (int k = 0; k < 3; ++k) bytes[headerLength + pick(bytes.size() - headerLength)] = char(pick(256));
                break;
            case 4: {  // record count beyond the file, or below it
                // One case in four uses the largest count; otherwise the count is 0..9, which can
                // fall below or above the four records written.
                const uint32_t n = uint32_t(pick(4) == 0 ? 0xFFFFFFFFu : pick(10));
                for (int k = 0; k < 4; ++k) bytes[4 + size_t(k)] = char((n >> (8 * k)) & 0xFF);
                break;
            }
            default:  // anywhere
                for (int k = 0; k < 4; ++k) bytes[pick(bytes.size())] = char(pick(256));
        }
        const fs::path file = dir / "m_032014.dbf";
        std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
        // Both value files are reset to empty copies, so the stored count reflects only this
        // iteration's load.
        fs::copy_file(emptyValues, valueFile(2014, 12), fs::copy_options::overwrite_existing);
        fs::copy_file(emptyValues, valueFile(2014, 47), fs::copy_options::overwrite_existing);

        // A fresh interaction keeps messages from earlier iterations out of this one.
        ui = platform::ScriptedInteraction();
        DbfImport& import = listed();
        ASSERT_EQ(import.files().size(), 1u);
        const BillingFile& f = import.files()[0];
        // A refused table must name the file's full path in its reason.
        if (f.TIP == kUnreadable) {
            EXPECT_NE(f.reason.find(file.string()), std::string::npos) << f.reason;
            ++refused;
            continue;
        }
        import.load(0);
        // Whatever was read is stored completely: the count the load gives
        // is the number of records in the value files.
        EXPECT_EQ(int64_t(stored(2014, 12).size() + stored(2014, 47).size()), import.loaded()) << i;
        ++loaded;
    }
    // Both bounds ensure that both branches are exercised many times across the 1200 variants.
    EXPECT_GT(refused, 300);
    EXPECT_GT(loaded, 100);
}

}  // namespace
}  // namespace tavir::exchange
