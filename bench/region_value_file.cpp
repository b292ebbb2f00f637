/*
 * Builds, once per process, the fixtures the benchmarks share: a scratch folder, the 900
 * 000-record regional value file, a SQLite copy of it with one column per value, and a working
 * directory around the value file. Each accessor keeps its result in a function-local static, so
 * the first call builds and every later call returns the same path. columnFile() and
 * regionInstallation() both call regionValueFile(), so the value file is always built before
 * either of them. timeSqliteQuery() times a query prepared once on any of these databases.
 */
#include "region_value_file.h"

#include "data/dictionary.h"
#include "data/paths.h"
#include "data/records.h"
#include "platform/keyed_file.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>

namespace tavir::bench {

namespace {

// The values of one record: about eight of the 25 non-zero, reproducible.
void fillValues(std::mt19937& rng, platform::Record& r) {
    // Every one of the 35 elements is cleared first, because the caller reuses one Record for all
    // records and nothing may carry over. Then eight draws set a position among the first kValues
    // (25) to a multiple of 10 below 1 000 000. Positions can repeat and a draw can be 0, which is
    // why a record holds about eight non-zero values rather than exactly eight.
    const int data = otchet().fieldIndex("OTC:DATA");
    for (int i = 0; i < 35; ++i) r.setNum(data, 0, i);
    for (int k = 0; k < 8; ++k) r.setNum(data, static_cast<int64_t>(rng() % 100000) * 10, static_cast<int>(rng() % kValues));
}

}  // namespace

std::filesystem::path benchDir() {
    static const auto dir = [] {
        // The process id in the name keeps two runs at the same time from sharing a folder.
        auto d = std::filesystem::temp_directory_path() / ("tavir-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// Dereferences the definition found by label; every fixture here uses it.
const platform::FileDef& otchet() { return *data::findFile("otchet"); }

// Removes any earlier file so the records below are the whole content.
bool buildRegionValueFile(const std::filesystem::path& path) {
    std::filesystem::remove(path);
    if (!platform::KeyedFile::create(otchet(), path).isOk()) return false;
    platform::KeyedFile file(otchet(), path);
    if (!file.open().isOk()) return false;
    // A fixed seed, so each build writes the same values and repeated loads time the same work.
    std::mt19937 rng(42);
    platform::Record r(otchet());
    platform::Transaction tx(file);
    // Month outermost, then facility, then row: 12 × 300 × 250 = 900 000 records, all in one
    // transaction. Facility 28 falls in district 28 % 28 + 1 = 1 and facility 300 in district 21.
    // Table 1000 + row / 64 puts rows 1–63 in 1000, 64–127 in 1001 and 250 in 1003.
    for (int mes = 1; mes <= kMonths; ++mes) {
        for (int uch = 1; uch <= kFacilities; ++uch) {
            for (int row = 1; row <= kRows; ++row) {
                r.setNum("OTC:CODREG", uch % 28 + 1);
                r.setNum("OTC:CODUCH", uch);
                r.setNum("OTC:CODTAB", 1000 + row / 64);
                r.setNum("OTC:MES", mes);
                r.setNum("OTC:TIP", 1);
                r.setNum("OTC:UNICODSTR", row);
                fillValues(rng, r);
                if (!file.add(r).isOk()) return false;
            }
        }
    }
    return tx.commit().isOk();
}

// The same records, one INTEGER column per value, built from our file.
const std::filesystem::path& columnFile() {
    // Copies the value file record by record in position order into a new SQLite database,
    // removing any earlier one first.
    static const auto path = [] {
        auto p = benchDir() / "columns.db";
        std::filesystem::remove(p);
        sqlite3* db = nullptr;
        sqlite3_open(p.c_str(), &db);
        std::string cols, params;
        for (int i = 1; i <= 35; ++i) {
            cols += ", DATA" + std::to_string(i) + " INTEGER NOT NULL";
            params += ", ?";
        }
        sqlite3_exec(db,
                     ("CREATE TABLE otchet (CODREG INTEGER NOT NULL, CODUCH INTEGER NOT NULL, CODTAB INTEGER NOT "
                      "NULL, MES INTEGER NOT NULL, TIP INTEGER NOT NULL, UNICODSTR INTEGER NOT NULL" +
                      cols + ")")
                         .c_str(),
                     nullptr, nullptr, nullptr);
        // Each (MES, CODUCH, UNICODSTR) triple is written once by the loops above, so the unique
        // index holds. BEGIN opens one transaction for all inserts, closed by the COMMIT below.
        sqlite3_exec(db, "CREATE UNIQUE INDEX k ON otchet (MES, CODUCH, UNICODSTR); BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(db, ("INSERT INTO otchet VALUES (?, ?, ?, ?, ?, ?" + params + ")").c_str(), -1, &ins,
                           nullptr);
        platform::KeyedFile file(otchet(), regionValueFile());
        file.open();
        platform::Record r(otchet());
        auto cursor = file.byPosition();
        while (cursor.next(r)) {
            // Binds fields 0–5 to the six leading columns in order and the 35 elements of field 6
            // to DATA1 … DATA35, parameters 7 to 41.
            for (int f = 0; f < 6; ++f) sqlite3_bind_int64(ins, f + 1, r.num(f));
            for (int i = 0; i < 35; ++i) sqlite3_bind_int64(ins, 7 + i, r.num(6, i));
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return p;
    }();
    return path;
}

const std::filesystem::path& regionValueFile() {
    static const auto path = [] {
        auto p = benchDir() / "F0012.dat";
        // Any build failure ends the whole process, because every benchmark depends on this file.
        if (!buildRegionValueFile(p)) std::abort();
        return p;
    }();
    return path;
}

namespace {

template <class T>
bool writeFile(const std::filesystem::path& path, std::vector<T> records) {
    // Same pattern as the value file: create from the type's definition, then add all records in
    // one transaction; false at the first failure.
    if (!platform::KeyedFile::create(data::defOf<T>(), path).isOk()) return false;
    data::RecordFile<T> file(path);
    if (!file.open().isOk()) return false;
    platform::Transaction tx(file);
    for (T& r : records) {
        if (!file.add(r).isOk()) return false;
    }
    return tx.commit().isOk();
}

bool buildInstallation(const std::filesystem::path& dir) {
    const std::filesystem::path year = dir / data::yearDirName(kBenchYear);
    std::filesystem::create_directories(year);
    std::vector<data::Forma> forms(1);
    forms[0].UNICOD = 12;
    forms[0].COD = "12";
    forms[0].NAME = "Сведения о заболеваемости";
    forms[0].TIP = 1;
    std::vector<data::Region1> districts;
    for (int d = 1; d <= 28; ++d) districts.push_back({d, "Район " + std::to_string(d)});
    std::vector<data::Viduch> kinds;
    for (int k = 1; k <= 5; ++k) kinds.push_back({k, "Вид " + std::to_string(k)});
    std::vector<data::Bolnbol> facilities;
    for (int n = 1; n <= kFacilities; ++n) {
        data::Bolnbol b;
        b.UNICOD = n;
        b.CODREG = n % 28 + 1;
        b.VID = n % 5 + 1;
        // SEL alternates between 2 for odd codes and 1 for even ones.
        b.SEL = n % 2 + 1;
        b.NAZV = "Учреждение " + std::to_string(n);
        facilities.push_back(b);
    }
    std::vector<data::Tabl> tables;
    // 250 / 64 = 3, so tables 1000 to 1003, each with kValues columns.
    for (int code = 1000; code <= 1000 + kRows / 64; ++code) {
        data::Tabl t;
        t.UNICODT = code;
        t.CODFORM = 12;
        t.CODTABL = code;
        t.SM = 2;
        t.A = kValues;
        tables.push_back(t);
    }
    std::vector<data::Stroka> rows;
    for (int row = 1; row <= kRows; ++row) {
        data::Stroka s;
        s.UNICOD = row;
        s.CODFORM = 12;
        s.CODTABL = 1000 + row / 64;
        // Position within the table: row 1 gets 2 and row 64, first of table 1001, gets 1.
        s.NUMBER = row % 64 + 1;
        s.CODSTR = std::to_string(row);
        s.NAME = "Строка " + s.CODSTR;
        rows.push_back(s);
    }
    std::error_code ec;
    // The form's value file is a link to the shared file, not a copy. An error, such as the link
    // already existing, makes the whole build return false.
    std::filesystem::create_symlink(regionValueFile(), year / data::valueFileName(12), ec);
    // The && chain stops at the first failed write, leaving later files unwritten.
    return !ec && writeFile(year / "Forma.dat", forms) && writeFile(year / "Tabl.dat", tables) && writeFile<data::Grafa>(year / "Grafa.dat", {}) &&
           writeFile(year / "Stroka.dat", rows) &&
           writeFile(dir / "REGION1.dat", districts) && writeFile(dir / "VIDUCH.dat", kinds) &&
           writeFile(dir / "BOLN.dat", facilities) && writeFile<data::Wwod>(dir / "WWOD.dat", {});
}

}  // namespace

const std::filesystem::path& regionInstallation() {
    static const auto dir = [] {
        auto d = benchDir() / "installation";
        if (!buildInstallation(d)) std::abort();
        return d;
    }();
    return dir;
}

// The statement is prepared once outside the loop, so only stepping is timed. Column 1 of every
// row is summed and passed to DoNotOptimize so the read can't be dropped. The reset lets the next
// iteration run the query again.
void timeSqliteQuery(benchmark::State& state, const std::filesystem::path& path, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
    for (auto _ : state) {
        int64_t total = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) total += sqlite3_column_int64(stmt, 1);
        sqlite3_reset(stmt);
        benchmark::DoNotOptimize(total);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

}  // namespace tavir::bench
