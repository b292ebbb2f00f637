// A district-mode indicator over a region's year: cases of one report row
// per 1000 population, from the 900 000-record value file and a population
// form, against SQLite's own GROUP BY of the same cells by district over the
// one-column-per-value copy.
#include "region_value_file.h"

#include "analysis/indicators/engine.h"
#include "data/dictionary.h"
#include "data/paths.h"
#include "data/records.h"
#include "platform/scripted_interaction.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>
#include <map>

using namespace tavir;
using namespace tavir::bench;

namespace {

// Columns 1 and 2 of report row kSourceRow in form 12 are what the indicator and the SQLite query
// both sum.
constexpr int kSourceRow = 10;
constexpr int kTable = 1;
constexpr int kDistricts = 28;

// Like the value file writers, but returns false at the first failure; installation() aborts on
// it.
template <class T>
bool writeFile(const std::filesystem::path& path, std::vector<T> records, std::string_view label = T::label) {
    if (!platform::KeyedFile::create(*data::findFile(label), path).isOk()) return false;
    data::RecordFile<T> file(path, label);
    if (!file.open().isOk()) return false;
    platform::Transaction tx(file);
    for (T& r : records) {
        if (!file.add(r).isOk()) return false;
    }
    return tx.commit().isOk();
}

// One item of indicator table kTable; constant and operation default to 0.
data::Pokas item(int unicod, int num, int form, int row, int column, int slot, double constant = 0, int operation = 0) {
    data::Pokas p;
    p.UNICOD = unicod;
    p.UNICODP = kTable;
    p.NUM = num;
    p.CODFORM = form;
    p.CODTABL = 1000;
    p.UNICODSTR = row;
    p.CODGR = column;
    p.CODGRP = slot;
    p.HISLO = constant;
    p.SNAK = operation;
    return p;
}

// The indicator files and the population form beside the region's value file.
const data::Installation& installation() {
    // Writes into the shared regionInstallation() directory, once per process, so these files stay
    // there for every later benchmark.
    static const data::Installation inst = [] {
        const std::filesystem::path dir = regionInstallation();
        data::Tabl t;
        t.UNICODT = kTable;
        t.CODFORM = 12;
        t.CODTABL = kTable;
        t.NAME = "Заболеваемость на 1000 населения";
        t.NAMEL = "2020 2030";
        t.A = 4;
        t.TYPE = 1;
        std::vector<data::Grafa> columns;
        for (int k = 1; k <= 4; ++k) {
            data::Grafa g;
            g.CODFORM = 12;
            g.CODTABL = kTable;
            g.COD = k;
            g.FORMAT = "@N12.1";
            columns.push_back(g);
        }
        // Items 1–3 read from files: columns 1 and 2 of row kSourceRow of form 12, then row 1
        // column 1 of form 999, the population file below. Items 4–6 name no form and carry
        // numbered steps, the last with the constant 1000.
        std::vector<data::Pokas> items{item(1, 0, 12, kSourceRow, 1, 1), item(2, 0, 12, kSourceRow, 2, 2),
                                       item(3, 0, 999, 1, 1, 3), item(4, 1, 0, 0, 1, 4),
                                       item(5, 2, 0, 0, 3, 4, 0, 4), item(6, 3, 0, 0, 0, 4, 1000, 3)};
        std::vector<data::Otchet> population;
        // One population record per district, with value 20000 + 1000·d. District 1 gets 21 000
        // and district 28 gets 48 000, given in thousandths to fromMilli.
        for (int d = 1; d <= kDistricts; ++d) {
            data::Otchet o;
            o.CODREG = d;
            o.CODUCH = 21000 + d;
            o.CODTAB = 1;
            o.UNICODSTR = 1;
            o.DATA[0] = platform::Decimal::fromMilli(int64_t(20000 + 1000 * d) * 1000);
            population.push_back(o);
        }
        // The population is written as the value file of form 999 in the bench year; && stops at
        // the first failed write.
        const bool ok = writeFile(dir / "TablP.dat", std::vector{t}, data::label::tablP) &&
                        writeFile(dir / "GrafaP.dat", columns, data::label::grafaP) &&
                        writeFile(dir / "POKAS.dat", items) &&
                        writeFile(dir / data::yearDirName(kBenchYear) / data::valueFileName(999), population);
        if (!ok) std::abort();
        return data::Installation(dir);
    }();
    return inst;
}

registry::AnalysisRequest yearRequest() {
    registry::AnalysisRequest r;
    r.form = 12;
    r.periodType = 1;
    r.lower = 1;
    r.upper = kMonths;
    r.year = kBenchYear;
    return r;
}

// Sums the indicator's two inputs, not the final ratio, so they can be compared directly with the
// engine's working values.
std::string groupByDistrict() {
    return "SELECT CODREG, sum(DATA1), sum(DATA2) FROM otchet WHERE UNICODSTR = " + std::to_string(kSourceRow) +
           " AND MES BETWEEN 1 AND " + std::to_string(kMonths) + " GROUP BY CODREG ORDER BY CODREG";
}

void BM_IndicatorDistrictsYear(benchmark::State& state) {
    const data::Installation& inst = installation();
    analysis::indicators::IndicatorTable table;
    if (!analysis::indicators::readTable(inst, kTable, table)) state.SkipWithError("no table");
    platform::ScriptedInteraction ui;
    analysis::indicators::Computation c;
    for (auto _ : state) {
        if (!analysis::indicators::compute(inst, yearRequest(), table, {}, ui, nullptr, c)) {
            state.SkipWithError("computation failed");
        }
    }
    // The same sums as SQLite's own, district by district.
    std::map<int, const analysis::indicators::WorkingRow*> rows;
    // The engine's working rows for the first year, found by district key.
    for (const auto& r : c.years.front().rows) rows[r.key] = &r;
    sqlite3* db = nullptr;
    sqlite3_open_v2(columnFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, groupByDistrict().c_str(), -1, &stmt, nullptr);
    bool equal = true;
    int n = 0;
    for (; sqlite3_step(stmt) == SQLITE_ROW; ++n) {
        auto it = rows.find(sqlite3_column_int(stmt, 0));
        // Working values are scaled to thousandths and rounded to match SQLite's integer sums, so
        // 12.345 compares as 12345. A district SQLite has but the engine lacks fails the
        // comparison.
        equal = equal && it != rows.end() &&
                std::llround(it->second->values[0] * 1000) == sqlite3_column_int64(stmt, 1) &&
                std::llround(it->second->values[1] * 1000) == sqlite3_column_int64(stmt, 2);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    // n == 0 also fails, so an empty query result is not taken as agreement.
    if (!equal || n == 0) state.SkipWithError("sums differ from SQLite's");
}
BENCHMARK(BM_IndicatorDistrictsYear)->Unit(benchmark::kMillisecond);

void BM_SqliteGroupByDistrict(benchmark::State& state) {
    // Only the (MES, CODUCH, UNICODSTR) index exists here, and it does not lead with UNICODSTR.
    timeSqliteQuery(state, columnFile(), groupByDistrict());
}
BENCHMARK(BM_SqliteGroupByDistrict)->Unit(benchmark::kMillisecond);

// The same query with an index that fits it (row, then period) on a copy of
// the one-column-per-value file, so SQLite need not scan the whole year as
// it does above; the copy keeps the other benchmarks' plans as they are.
void BM_SqliteGroupByDistrictRowIndex(benchmark::State& state) {
    // Built once per process. overwrite_existing replaces a copy left by an earlier call within
    // the same scratch folder.
    static const std::filesystem::path indexed = [] {
        const std::filesystem::path p = columnFile().parent_path() / "columns-row-index.db";
        std::filesystem::copy_file(columnFile(), p, std::filesystem::copy_options::overwrite_existing);
        sqlite3* db = nullptr;
        sqlite3_open(p.c_str(), &db);
        const bool ok = sqlite3_exec(db, "CREATE INDEX r ON otchet (UNICODSTR, MES)", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        if (!ok) std::abort();
        return p;
    }();
    timeSqliteQuery(state, indexed, groupByDistrict());
}
BENCHMARK(BM_SqliteGroupByDistrictRowIndex)->Unit(benchmark::kMillisecond);

}  // namespace
