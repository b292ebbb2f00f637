// Exchange files damaged in every way a transfer or a hostile sender can
// damage them: each variant is refused with a message naming the file and
// nothing of it stored, or loaded whole; the value file stays sound.
#include "exchange/report_import.h"

#include "../controls/controls_fixture.h"
#include "platform/number_format.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

using namespace tavir;
using namespace tavir::fixture;

namespace {

// Says yes to every question and keeps the messages.
class AgreeingInteraction : public platform::Interaction {
public:
    void message(std::string_view text) override { messages.emplace_back(text); }
    int ask(std::string_view, std::string_view, int) override { return 1; }
    void beep() override {}
    std::optional<int> pick(const platform::PickRequest&) override { return std::nullopt; }
    int64_t period(const platform::PeriodRequest&) override { return 0; }
    std::optional<std::string> enterText(std::string_view, std::string_view, std::string_view, std::string_view) override {
        return std::nullopt;
    }
    std::unique_ptr<platform::Progress> progress(std::string_view) override { return nullptr; }
    std::vector<std::string> messages;
};

using Report = std::vector<std::string>;  // "table/row: values" lines in row order
using Key = std::pair<int64_t, int>;       // period, facility
using Reports = std::map<Key, Report>;

std::string recordText(int table, int row, const std::array<platform::Decimal, 35>& values) {
    std::string text = std::to_string(table) + "/" + std::to_string(row) + ":";
    for (const auto& v : values) text += " " + platform::formatNumber(v);
    return text;
}

Reports storedReports(const std::filesystem::path& valueFile) {
    Reports out;
    std::vector<data::Otchet> all;
    InstallationFixture::ensure(data::readAll(valueFile, all));
    for (const auto& o : all) out[{o.MES, o.CODUCH}].push_back(recordText(o.CODTAB, o.UNICODSTR, o.DATA));
    for (auto& [key, report] : out) std::sort(report.begin(), report.end());
    return out;
}

// What a clean read of the file gives for form 111 (the year's only form),
// the first record of a row winning as the value file's unique key has it;
// none when the file does not read cleanly.
std::optional<Reports> cleanContent(const std::filesystem::path& file) {
    data::RecordFile<data::Ot2> f(file, data::label::ot2);
    if (!f.open(platform::OpenMode::Foreign)) return std::nullopt;
    Reports out;
    std::set<std::tuple<int64_t, int, int>> rows;
    auto cursor = f.all();
    data::Ot2 r;
    while (cursor.next(r)) {
        if (r.CODFORM != 111 || !rows.insert({r.MES, r.CODUCH, r.UNICODSTR}).second) continue;
        out[{r.MES, r.CODUCH}].push_back(recordText(r.CODTAB, r.UNICODSTR, r.DATA));
    }
    if (!cursor.status()) return std::nullopt;
    for (auto& [key, report] : out) std::sort(report.begin(), report.end());
    return out;
}

std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void execSql(const std::filesystem::path& path, const std::string& sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

}  // namespace

// In memory where the system has it: a thousand loads measure the import,
// not the disk's flushes.
std::filesystem::path memoryFolder() {
    std::error_code ec;
    return std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                         : std::filesystem::temp_directory_path();
}

TEST(ImportMutationTest, EveryVariantIsRefusedOrLoadedWhole) {
    InstallationFixture fx(memoryFolder());
    fx.regions({{5, "Береговой"}});
    fx.facilities({InstallationFixture::facility(284, 5, "ЦРБ"), InstallationFixture::facility(300, 5, "Больница А")});
    YearFiles y;
    y.forms = {InstallationFixture::form(111, "111", "Месячная 111", 1)};
    y.tables = {table(111, 1, 1, 3)};
    writeYear(fx, y);
    const auto valueFile = fx.installation().valueFile(kYear, 111);
    fx.write(valueFile, std::vector{value(5, 284, 1, 10, 1, {9}), value(5, 284, 1, 10, 7, {9})});
    data::User1 u;
    fx.settings({u});
    const auto folder = fx.dir() / "import";
    std::filesystem::create_directories(folder);

    const auto pristine = folder / "pristine";
    std::vector<data::Ot2> records;
    for (int facility : {284, 300}) {
        for (int month : {10, 11}) {
            for (int row = 1; row <= 3; ++row) {
                records.push_back(fixture::exchange(111, value(5, facility, 1, month, row, {double(row), 0.5, 1000})));
            }
        }
    }
    writeAs(pristine, data::label::ot2, records);
    const std::string good = readBytes(pristine);
    std::filesystem::remove(pristine);

    const std::vector<std::string> columns{"CODFORM", "CODREG", "CODUCH", "CODTAB", "MES", "TIP", "UNICODSTR", "DATA"};
    const std::vector<std::string> oddValues{"300",  "-1",   "70000", "9223372036854775807", "'x'", "X'00'",
                                             "2.5",  "NULL", "0",     "X'0102030405'",       "''",  "1e300"};
    const std::vector<std::string> schemaChanges{
        "ALTER TABLE OT2 ADD COLUMN extra",
        "CREATE TABLE description (name TEXT, value TEXT, more TEXT)",
        "CREATE TABLE description (name TEXT, value TEXT); INSERT INTO description VALUES ('year', 'x')",
        "CREATE INDEX odd ON OT2 (MES)",
        "CREATE VIEW v AS SELECT * FROM OT2",
        "CREATE TRIGGER t AFTER INSERT ON OT2 BEGIN DELETE FROM OT2; END",
        "DROP TABLE OT2",
        "ALTER TABLE OT2 RENAME TO OT3",
        "PRAGMA writable_schema=ON; UPDATE sqlite_schema SET sql = replace(sql, 'MES', 'MESS')",
        "PRAGMA writable_schema=ON; UPDATE sqlite_schema SET rootpage = 7",
        "PRAGMA user_version = 99",
        "DELETE FROM OT2",
    };

    std::mt19937 random(20261211);
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    const auto variant = folder / "u284.dat";
    int refused = 0, loaded = 0;
    for (int i = 0; i < 1000; ++i) {
        std::string bytes = good;
        const int kind = i % 5;
        if (kind == 0) {
            for (size_t n = 1 + pick(4); n > 0; --n) bytes[pick(bytes.size())] ^= static_cast<char>(1 + pick(255));
            writeBytes(variant, bytes);
        } else if (kind == 1) {
            // The database header: page size, counts, schema cookie, encoding.
            bytes[pick(100)] ^= static_cast<char>(1 + pick(255));
            writeBytes(variant, bytes);
        } else if (kind == 2) {
            bytes.resize(pick(bytes.size()));
            writeBytes(variant, bytes);
        } else if (kind == 3) {
            writeBytes(variant, bytes);
            execSql(variant, "UPDATE OT2 SET " + columns[pick(columns.size())] + " = " +
                                 oddValues[pick(oddValues.size())] + " WHERE rowid = " +
                                 std::to_string(1 + pick(records.size())));
        } else {
            writeBytes(variant, bytes);
            execSql(variant, schemaChanges[pick(schemaChanges.size())]);
        }

        const Reports before = storedReports(valueFile);
        const std::optional<Reports> content = cleanContent(variant);
        app::SharedState state;
        state.globYear = kYear;
        AgreeingInteraction ui;
        RecordingViews views;
        exchange::ReportImport import(fx.installation(), state, ui, views);
        ASSERT_TRUE(import.open().isOk());
        import.setExchangePath("\\import\\");
        if (import.proceed()) {
            import.markAll(true);
            import.loadMarked();
        }
        const Reports after = storedReports(valueFile);

        if (!content) {
            // Refused: the user is told which file, and nothing of it is stored.
            ASSERT_TRUE(std::any_of(ui.messages.begin(), ui.messages.end(),
                                    [](const std::string& m) { return m.find("u284.dat") != std::string::npos; }))
                << "variant " << i << " refused without naming the file: " << ::testing::PrintToString(ui.messages);
            ASSERT_TRUE(import.results().empty()) << "variant " << i;
            ASSERT_EQ(after, before) << "variant " << i;
            ++refused;
        } else {
            // Loaded whole: every report of the file stored as the file holds
            // it, each told by its result line; a line of a form the year
            // does not have is not told as stored.
            Reports expected = before;
            for (const auto& [key, report] : *content) expected[key] = report;
            ASSERT_EQ(after, expected) << "variant " << i;
            std::map<Key, std::string> told;
            for (const auto& r : import.results()) {
                ASSERT_EQ(r.form, 111) << "variant " << i << " stored form " << r.form;
                told[{r.period, r.facility}] = r.outcome;
            }
            std::map<Key, std::string> wanted;
            for (const auto& [key, report] : *content) wanted[key] = std::to_string(report.size());
            ASSERT_EQ(told, wanted) << "variant " << i;
            if (!content->empty()) ++loaded;
        }
        data::RecordFile<data::Otchet> check(valueFile);
        ASSERT_TRUE(check.open().isOk());
        ASSERT_TRUE(check.check().isOk()) << "variant " << i;
        check.close();
    }
    // Both outcomes occur: the variants are not all refused nor all harmless.
    EXPECT_GT(refused, 100);
    EXPECT_GT(loaded, 100);
}
