// A breakdown of 105 marks by districts over the year's regional value file
// (900 000 records), beside SQLite's own SUM … GROUP BY district for the same
// 105 cells over the one-column-per-value copy. The marks lie on 105
// different rows, each for the whole year, so every mark reads its own
// 3 600 records: the most a breakdown of 105 marks reads.
#include "region_value_file.h"

#include "analysis/breakdown.h"
#include "data/paths.h"
#include "platform/scripted_interaction.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <map>
#include <string>
#include <vector>

using namespace tavir;
using namespace tavir::bench;

namespace {

analysis::BreakdownInput input105() {
    analysis::BreakdownInput in;
    in.request.form = 12;
    in.request.periodType = 1;
    in.request.lower = 1;
    in.request.upper = kMonths;
    in.request.year = kBenchYear;
    for (int h = 1; h <= analysis::kMaxMarks; ++h) {
        analysis::Mark m;
        m.NN = h;
        m.YEAR = kBenchYear;
        m.MES1 = 1;
        m.MES2 = kMonths;
        m.FORMA = 12;
        m.UNICODSTR = h;
        m.CODTABL = 1000 + h / 64;
        m.GR = h % kValues + 1;
        m.periodType = 1;
        in.marks.push_back(m);
    }
    return in;
}

// SUM(CASE …) per mark over the rows the marks name, grouped by district.
std::string groupByDistrict(const std::vector<analysis::Mark>& marks) {
    std::string sql = "SELECT CODREG";
    std::string rows;
    for (const analysis::Mark& m : marks) {
        sql += ", sum(CASE WHEN UNICODSTR = " + std::to_string(m.UNICODSTR) + " AND MES BETWEEN " +
               std::to_string(m.MES1) + " AND " + std::to_string(m.MES2) + " THEN DATA" + std::to_string(m.GR) +
               " ELSE 0 END)";
        rows += (rows.empty() ? "" : ",") + std::to_string(m.UNICODSTR);
    }
    return sql + " FROM otchet WHERE UNICODSTR IN (" + rows + ") GROUP BY CODREG ORDER BY CODREG";
}

// district -> the 105 sums in thousandths.
std::map<int, std::vector<int64_t>> sqliteSums(sqlite3_stmt* stmt, size_t marks) {
    std::map<int, std::vector<int64_t>> out;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        auto& v = out[sqlite3_column_int(stmt, 0)];
        for (size_t h = 0; h < marks; ++h) v.push_back(sqlite3_column_int64(stmt, static_cast<int>(h) + 1));
    }
    sqlite3_reset(stmt);
    return out;
}

void BM_SqliteGroupByDistrict105Cells(benchmark::State& state) {
    const analysis::BreakdownInput in = input105();
    sqlite3* db = nullptr;
    sqlite3_open_v2(columnFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, groupByDistrict(in.marks).c_str(), -1, &stmt, nullptr);
    for (auto _ : state) benchmark::DoNotOptimize(sqliteSums(stmt, in.marks.size()));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}
BENCHMARK(BM_SqliteGroupByDistrict105Cells)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Breakdown105MarksByDistricts(benchmark::State& state) {
    const data::Installation inst(regionInstallation());
    const analysis::BreakdownInput in = input105();
    platform::ScriptedInteraction ui;
    analysis::BreakdownResult result;
    for (auto _ : state) {
        if (!analysis::buildBreakdown(inst, in, ui, result)) state.SkipWithError("breakdown failed");
    }
    // The same sums as SQLite's own, district by district.
    sqlite3* db = nullptr;
    sqlite3_open_v2(columnFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, groupByDistrict(in.marks).c_str(), -1, &stmt, nullptr);
    const auto expected = sqliteSums(stmt, in.marks.size());
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    size_t compared = 0;
    for (const analysis::ResultRow& row : result.rows) {
        auto it = expected.find(row.CODUCH);
        if (it == expected.end() || row.isTotals()) continue;
        for (size_t h = 0; h < in.marks.size(); ++h) {
            if (row.DATA[h].milli() != it->second[h]) state.SkipWithError("sums differ from SQLite's");
        }
        ++compared;
    }
    if (compared != expected.size()) state.SkipWithError("districts differ from SQLite's");
    state.counters["records"] = static_cast<double>(result.recordsRead);
}
// The breakdown reads on two threads: CPU time is that of the whole process.
BENCHMARK(BM_Breakdown105MarksByDistricts)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
