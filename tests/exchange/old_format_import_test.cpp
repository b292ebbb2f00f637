/*
 * Checks the import of old-format report files from an exchange folder into the year's value file
 * of form 111. The name test checks which file names yield a form and period. The fixture builds
 * the references and a stored report. Then scanned() creates an OldFormatImport, runs proceed() to
 * scan the folder and marks every file. Each test picks one facility or the all-facilities option
 * and calls load(). It then checks the scripted messages, the per-facility results and the records
 * read back from the value file.
 */
#include "exchange/old_format_import.h"

#include "../app/installation_fixture.h"
#include "../controls/controls_fixture.h"
#include "platform/scripted_interaction.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

namespace tavir::exchange {
namespace {

namespace fs = std::filesystem;
using fixture::InstallationFixture;

// The year under which the fixture writes the form files. SetUp also makes it the shared current
// year, so values() and the import resolve the same value file.
constexpr int kYear = 2014;

// A parsed name yields {form, period}. For example, "w0111a10.dat" gives form 111 from the four
// digits 0111 and period 10 from the last two, while the letter between them is passed over. The
// null cases refuse a leading letter other than W, three form digits, a non-digit in the period,
// another extension and a trailing suffix. A lowercase w and ".DAT" are accepted.
TEST(OldFormatNames, FormAndPeriodFromTheName) {
    struct Case {
        const char* name;
        std::optional<std::pair<int, int>> parsed;
    } cases[] = {
        {"w0111a10.dat", std::pair{111, 10}}, {"W0342x05.DAT", std::pair{342, 5}}, {"X0111a10.dat", std::nullopt},
        {"W111a10.dat", std::nullopt},        {"W0111a1x.dat", std::nullopt},      {"W0111a10.dbf", std::nullopt},
        {"W0111a10.dat.bak", std::nullopt},
    };
    // Streaming the name lets a failing case be told apart from the others.
    for (const Case& c : cases) EXPECT_EQ(oldFormatName(c.name), c.parsed) << c.name;
}

// Form 111 of 2014; facilities 101 and 102 of district 5, 201 of district
// 7; a stored report of 101 for period 10 with rows 1 and 2.
class OldFormatImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixture::writeYear(inst, {.forms = {InstallationFixture::form(111, "111", "Форма 111", 1)},
                                  .tables = {fixture::table(111, 1, 1, 3)},
                                  .rows = {fixture::row(111, 1, 1, 1, "1"), fixture::row(111, 1, 2, 2, "2"),
                                           fixture::row(111, 1, 3, 3, "3")}},
                           kYear);
        inst.regions({{5, "Береговой", 0}, {7, "Лесной", 0}});
        inst.facilities({InstallationFixture::facility(101, 5, "Больница А"), InstallationFixture::facility(102, 5, "Больница Б"),
                         InstallationFixture::facility(201, 7, "Больница В")});
        // Facility 101 already holds period 10 with rows 1 and 2 at values 1 and 2. The load tests
        // rely on this record: a value of 1 reads back as milli() 1000 when it is left untouched.
        inst.write(values(), std::vector<data::Otchet>{fixture::value(5, 101, 1, 10, 1, {1}), fixture::value(5, 101, 1, 10, 2, {2})});
        // The folder must exist before scanning, because oldFile writes straight into it.
        fs::create_directories(inst.dir() / "in");
        state.globYear = kYear;
        // The relative path lacks its final backslash. The first scan test checks that the import
        // completes it in the shared state.
        state.setExchangePath("\\in");
    }
    fs::path values() const { return inst.installation().valueFile(kYear, 111); }
    // The records are written under the old-format label, so the import reads them with the old
    // layout.
    void oldFile(const std::string& name, std::vector<data::Otchet> records) {
        fixture::writeAs(inst.dir() / "in" / name, data::label::otchetOld, std::move(records));
    }
    // Reads the value file again on each call, so it shows what the latest load() left. A failed
    // read is flagged but still returns whatever was collected.
    std::vector<data::Otchet> stored() const {
        std::vector<data::Otchet> out;
        EXPECT_TRUE(data::readAll(values(), out));
        return out;
    }
    // A scanned import with every file marked.
    OldFormatImport& scanned() {
        import = std::make_unique<OldFormatImport>(inst.installation(), state, ui, views);
        // proceed() must succeed even on an empty folder, as the second test shows. Marking all
        // files makes load() consider every listed file.
        EXPECT_TRUE(import->proceed());
        import->markAll(true);
        return *import;
    }
    // Needs scanned() to have run first. If no listed facility has the code, the result equals
    // facilities().size().
    size_t indexOf(int code) const {
        const auto& f = import->facilities();
        return size_t(std::find_if(f.begin(), f.end(), [&](const ImportFacility& x) { return x.code == code; }) - f.begin());
    }

    InstallationFixture inst;
    app::SharedState state;
    platform::ScriptedInteraction ui;
    fixture::RecordingViews views;
    // Held by pointer so each scanned() call builds a fresh import, while state, ui and views
    // carry over between scans.
    std::unique_ptr<OldFormatImport> import;
};

// The lowercase file spans districts 7 and 5, and the second file spans 5 and 9. The warning about
// several districts must still appear only once. The X-file is dropped by its name, so two files
// are listed.
TEST_F(OldFormatImportTest, ScanListsFilesAndFacilitiesAndWarnsOnceForSeveralDistricts) {
    oldFile("w0111a10.dat", {fixture::value(7, 201, 1, 10, 1, {1}), fixture::value(5, 102, 1, 10, 1, {1}),
                             fixture::value(5, 102, 1, 10, 2, {1})});
    oldFile("W0111b11.dat", {fixture::value(5, 101, 1, 11, 1, {1}), fixture::value(9, 9999, 1, 11, 1, {1})});
    oldFile("X0111a10.dat", {fixture::value(5, 101, 1, 10, 1, {1})});
    OldFormatImport& import = scanned();
    EXPECT_EQ(state.exchangePath(), "\\in\\");
    ASSERT_EQ(import.files().size(), 2u);
    EXPECT_EQ(import.files()[0].name, "W0111b11.dat");
    EXPECT_EQ(import.files()[1].UNICODFOR, 111);
    EXPECT_EQ(import.files()[1].MES, 10);
    EXPECT_EQ(import.files()[1].NAMEFOR, "Форма 111");
    // Exactly one message is shown for the whole scan.
    EXPECT_EQ(ui.messages(), std::vector<std::string>{std::string(kSeveralDistricts)});
    // By district, each named from the local references.
    std::vector<std::tuple<int, int, std::string, std::string>> facilities;
    // Facility 102 appears twice in one file but is listed once. The list is ordered by district
    // and then code. Code 9999 of the unknown district 9 gets empty district and facility names.
    for (const auto& f : import.facilities()) facilities.emplace_back(f.district, f.code, f.districtName, f.name);
    const std::vector<std::tuple<int, int, std::string, std::string>> expected{
        {5, 101, "Береговой", "Больница А"}, {5, 102, "Береговой", "Больница Б"}, {7, 201, "Лесной", "Больница В"},
        {9, 9999, "", ""}};
    EXPECT_EQ(facilities, expected);
    // With several facilities listed, the option starts at the chosen-facility mode and no
    // facility is picked.
    EXPECT_EQ(import.option, OldFormatImport::kChosenFacility);
}

TEST_F(OldFormatImportTest, OneFacilityIsChosenAndAnEmptyFolderStillOpens) {
    oldFile("W0111a10.dat", {fixture::value(5, 102, 1, 10, 1, {1})});
    // A file holding a single facility makes it the chosen one without any warning.
    EXPECT_EQ(scanned().chosenFacility(), 102);
    EXPECT_TRUE(ui.messages().empty());

    fs::remove(inst.dir() / "in" / "W0111a10.dat");
    // A fresh interaction, so the second scan's messages are checked on their own.
    ui = platform::ScriptedInteraction();
    EXPECT_TRUE(scanned().files().empty());
    // An empty folder still opens: the nothing-to-import message comes first, followed by the
    // several-districts warning.
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{std::string(kNothingToImport), std::string(kSeveralDistricts)}));
}

// Facility 101 already has period 10 stored, so load(false) refuses its rows 1 and 3. The message
// names the form and the facility as "101/101", and a single result line carries the refusal text.
// The stored two records keep their values.
TEST_F(OldFormatImportTest, ExistingReportIsNeverReplaced) {
    oldFile("W0111a10.dat", {fixture::value(5, 101, 1, 10, 1, {7}), fixture::value(5, 101, 1, 10, 3, {7}),
                             fixture::value(5, 102, 1, 10, 1, {4})});
    OldFormatImport& import = scanned();
    import.selectFacility(indexOf(101));
    import.load(false);
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{"УДАЛИТЕ СТАРЫЙ ОТЧЕТ 111 ИЗ ЛПУ 101/101", "ГОТОВО"}));
    ASSERT_EQ(import.results().size(), 1u);
    EXPECT_EQ(import.results()[0].outcome, "УДАЛИТЕ СТАРЫЙ ОТЧЕТ ");
    EXPECT_EQ(stored().size(), 2u);
    EXPECT_EQ(stored()[0].DATA[0].milli(), 1000);
}

// load(true) merges instead of refusing. Row 1 is already stored, so it stays at 1 (milli 1000),
// and only row 3 is appended with its value 7. The outcome "1" is the count of added rows, and the
// result takes its facility name from the references.
TEST_F(OldFormatImportTest, UnlabeledButtonAddsOnlyTheMissingRows) {
    oldFile("W0111a10.dat", {fixture::value(5, 101, 1, 10, 1, {7}), fixture::value(5, 101, 1, 10, 3, {7}),
                             fixture::value(5, 102, 1, 10, 1, {4})});
    OldFormatImport& import = scanned();
    import.selectFacility(indexOf(101));
    import.load(true);
    ASSERT_EQ(import.results().size(), 1u);
    EXPECT_EQ(import.results()[0].facility, 101);
    EXPECT_EQ(import.results()[0].facilityName, "Больница А");
    EXPECT_EQ(import.results()[0].outcome, "1");
    const auto got = stored();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].DATA[0].milli(), 1000);  // the stored row stays as it was
    EXPECT_EQ(got[2].UNICODSTR, 3);
    EXPECT_EQ(got[2].DATA[0].milli(), 7000);
}

// In all-facilities mode, the file's name gives period 10, which matches 101's stored report, so
// 101 is refused. 102 adds its 2 rows, 201 adds 1 and code 0 is skipped. That gives 2 stored + 3
// added = 5 records. The added records keep period 11 from the records themselves.
TEST_F(OldFormatImportTest, AllFacilitiesSkipCodeZeroAndStoredReports) {
    // The check looks at the period of the name; records keep their own.
    oldFile("W0111a10.dat", {fixture::value(5, 101, 1, 11, 1, {7}), fixture::value(5, 102, 1, 11, 1, {4}),
                             fixture::value(5, 102, 1, 11, 2, {4}), fixture::value(5, 0, 1, 11, 1, {1}),
                             fixture::value(7, 201, 1, 11, 1, {3})});
    OldFormatImport& import = scanned();
    import.option = OldFormatImport::kAllFacilities;
    import.load(false);
    // In this mode the refusal names only the facility code, without the "/101" suffix seen with a
    // chosen facility.
    const std::vector<std::string> expected{std::string(kSeveralDistricts), "УДАЛИТЕ СТАРЫЙ ОТЧЕТ 111 ИЗ ЛПУ 101", "ГОТОВО"};
    EXPECT_EQ(ui.messages(), expected);
    std::vector<std::pair<int, std::string>> results;
    for (const auto& r : import.results()) results.emplace_back(r.facility, r.outcome);
    EXPECT_EQ(results, (std::vector<std::pair<int, std::string>>{{101, "УДАЛИТЕ СТАРЫЙ ОТЧЕТ "}, {102, "2"}, {201, "1"}}));
    const auto got = stored();
    ASSERT_EQ(got.size(), 5u);
    for (size_t i = 2; i < got.size(); ++i) {
        EXPECT_EQ(got[i].MES, 11);
        EXPECT_NE(got[i].CODUCH, 0);
    }
}

// A load with no facility chosen only shows the "none chosen" message. Once 201 is chosen, the
// file of period 11 does not hold it, which is reported by that file's name before the final done
// message.
TEST_F(OldFormatImportTest, NoFacilityChosenAndFacilityMissingFromTheFile) {
    oldFile("W0111a10.dat", {fixture::value(5, 102, 1, 10, 1, {1}), fixture::value(7, 201, 1, 10, 1, {1})});
    oldFile("W0111a11.dat", {fixture::value(5, 102, 1, 11, 1, {1})});
    OldFormatImport& import = scanned();
    import.load(false);
    EXPECT_EQ(ui.messages().back(), "Вы не выбрали ЛПУ");
    import.selectFacility(indexOf(201));
    import.load(false);
    const auto msgs = ui.messages();
    EXPECT_EQ(msgs[msgs.size() - 2], "W0111a11.dat НА ДИСКЕТЕ НЕТ");
    EXPECT_EQ(msgs.back(), "ГОТОВО");
}

// A valid old-format file changed byte by byte and cut short: every variant
// is refused with its name or read and loaded whole.
TEST_F(OldFormatImportTest, MutatedFilesAreRefusedOrLoadedWhole) {
    // Period 12 is not stored, so no facility is refused on the clean file. The 1.5 value adds a
    // fraction to the encoded data, and two districts are present.
    oldFile("W0111a12.dat", {fixture::value(5, 102, 1, 12, 1, {1.5}), fixture::value(5, 102, 1, 12, 2, {2}),
                             fixture::value(7, 201, 1, 12, 1, {3}), fixture::value(7, 201, 1, 12, 3, {4})});
    const fs::path file = inst.dir() / "in" / "W0111a12.dat";
    std::string valid;
    {
        std::ifstream in(file, std::ios::binary);
        valid.assign(std::istreambuf_iterator<char>(in), {});
    }
    // A copy of the untouched value file, restored before each round so that every load starts
    // from the same two records.
    const fs::path clean = inst.dir() / "clean.dat";
    fs::copy_file(values(), clean);
    // A fixed seed makes each run mutate the same bytes.
    std::mt19937 rng(65);
    // Returns a uniform index in [0, n-1].
    auto pick = [&](size_t n) { return size_t(std::uniform_int_distribution<size_t>(0, n - 1)(rng)); };
    int refused = 0, loaded = 0;
    for (int i = 0; i < 1000; ++i) {
        std::string bytes = valid;
        // Rounds cycle through three kinds of damage by i % 4. Case 0 cuts the file to a random
        // length. Case 1 changes one byte among the first 100. Cases 2 and 3 change 1 + i % 8
        // bytes anywhere, which is 3 or 7 bytes for i % 4 == 2 and 4 or 8 bytes for i % 4 == 3.
        if (i % 4 == 0) {
            bytes.resize(pick(bytes.size()));
        } else if (i % 4 == 1) {
            bytes[pick(100)] = char(pick(256));  // the database header
        } else {
            for (int k = 0; k < 1 + i % 8; ++k) bytes[pick(bytes.size())] = char(pick(256));
        }
        std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
        // Restores the value file so the previous round's additions do not count twice.
        fs::copy_file(clean, values(), fs::copy_options::overwrite_existing);
        ui = platform::ScriptedInteraction();
        // Prepares answer 1 for a question the scan or load may ask on a damaged file.
        ui.answerAsk(1);
        OldFormatImport& import = scanned();
        // An empty file list means the file was refused. The first message must then carry the
        // file's name.
        if (import.files().empty()) {
            const auto msgs = ui.messages();
            ASSERT_FALSE(msgs.empty());
            EXPECT_NE(msgs[0].find("W0111a12.dat"), std::string::npos) << msgs[0];
            ++refused;
            continue;
        }
        import.option = OldFormatImport::kAllFacilities;
        import.load(false);
        // Sums the added-row counts of every result that was not refused. The stored count must
        // equal 2 + that sum, so no file may be loaded in part.
        int64_t added = 0;
        for (const auto& r : import.results()) {
            if (r.outcome != "УДАЛИТЕ СТАРЫЙ ОТЧЕТ ") added += std::stoll(r.outcome);
        }
        EXPECT_EQ(int64_t(stored().size()), 2 + added) << i;
        ++loaded;
    }
    // Both outcomes must occur often over the 1000 rounds, so neither path goes untested.
    EXPECT_GT(refused, 100);
    EXPECT_GT(loaded, 100);
}

}  // namespace
}  // namespace tavir::exchange
