// Report import of an exchange file of 100 000 records (a region's month of
// form 12 and part of the next) into an empty value file, beside tavir-cli
// load of the same records into an empty value file in one transaction.
// Both run as the program runs them, each a process of its own; the import
// also scans the file, runs the controls of each facility and checks each
// report before it replaces it.
#include "data/exchange_record.h"
#include "data/paths.h"
#include "data/record_binding.h"
#include "data/records.h"
#include "platform/number_format.h"
#include "region_value_file.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>

using namespace tavir;
namespace fs = std::filesystem;

namespace {

// Both benchmarks load this many records. setup() aborts unless the value file yields exactly this
// many, and each run is checked against it.
constexpr int64_t kRecords = 100000;

// Built once by setup() and shared by both benchmarks.
struct Setup {
    fs::path dir;        // the installation, without a value file of form 12
    fs::path exchange;   // dir/import/vm6F12.dat
    fs::path tsv;        // the same records for tavir-cli load
};

// Creates the file from the definition found by `label`, then adds every record in one
// transaction. Any failure aborts the process, so no benchmark runs on a half-built installation.
// Passing a label other than T::label lets one record type fill a file of another definition, as
// ContrStr does for contrMF.
template <class T>
void write(const fs::path& path, std::vector<T> records, std::string_view label = T::label) {
    if (!platform::KeyedFile::create(*data::findFile(label), path)) std::abort();
    data::RecordFile<T> file(path, label);
    if (!file.open()) std::abort();
    platform::Transaction tx(file);
    for (T& r : records) {
        if (!file.add(r)) std::abort();
    }
    if (!tx.commit()) std::abort();
}

const Setup& setup() {
    // Runs once per process; both benchmarks use the same copy, exchange file and TSV.
    static const Setup s = [] {
        Setup out;
        out.dir = bench::benchDir() / "import-installation";
        // Works on a copy so the removals below leave the shared installation alone. copy_symlinks
        // copies the form 12 value file's link rather than the 900 000 records behind it.
        fs::copy(bench::regionInstallation(), out.dir, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        const data::Installation inst(out.dir);
        // Removes that copied link, not the shared file it points to, so the installation has no
        // form 12 value file.
        fs::remove(inst.valueFile(bench::kBenchYear, 12));
        write<data::ContrStr>(inst.contrStrFile(bench::kBenchYear), {});
        write<data::ContrGr>(inst.contrGrFile(bench::kBenchYear), {});
        write<data::ContrTab>(inst.contrTabFile(bench::kBenchYear), {});
        write<data::ContrStr>(inst.contrMFFile(bench::kBenchYear), {}, data::label::contrMF);
        write<data::User1>(inst.user1File(), {data::User1{}});
        fs::create_directories(out.dir / "import");

        std::vector<data::Ot2> records;
        // The header names the otchet fields, with DATA1 … DATA35 as 35 columns.
        std::ofstream tsv(out.tsv = bench::benchDir() / "import.tsv");
        tsv << "OTC:CODREG\tOTC:CODUCH\tOTC:CODTAB\tOTC:MES\tOTC:TIP\tOTC:UNICODSTR";
        for (int v = 1; v <= 35; ++v) tsv << "\tOTC:DATA" << v;
        tsv << '\n';
        data::RecordFile<data::Otchet> values(bench::regionValueFile());
        if (!values.open()) std::abort();
        // Key order from key value 6. At 300 facilities × 250 rows = 75 000 records a month, 100
        // 000 records are one month and 25 000 of the next.
        auto cursor = values.byKey("OTC:KEYCODUCH", {6});
        data::Otchet o;
        while (static_cast<int64_t>(records.size()) < kRecords && cursor.next(o)) {
            records.push_back(data::exchangeRecord(12, o));
            tsv << o.CODREG << '\t' << o.CODUCH << '\t' << o.CODTAB << '\t' << o.MES << '\t' << o.TIP << '\t'
                << o.UNICODSTR << '\t';
            // All 35 values, formatted as text and tab-separated.
            for (size_t v = 0; v < o.DATA.size(); ++v) tsv << (v ? "\t" : "") << platform::formatNumber(o.DATA[v]);
            tsv << '\n';
        }
        if (static_cast<int64_t>(records.size()) != kRecords) std::abort();
        out.exchange = out.dir / "import" / "vm6F12.dat";
        write(out.exchange, records, data::label::ot2);
        return out;
    }();
    return s;
}

// Each iteration starts from a fresh empty otchet file at the form 12 path; both benchmarks write
// to this same path.
fs::path emptyValueFile() {
    const fs::path path = data::Installation(setup().dir).valueFile(bench::kBenchYear, 12);
    fs::remove(path);
    if (!platform::KeyedFile::create(*data::findFile("otchet"), path)) std::abort();
    return path;
}

// Single quotes so the shell passes a path with spaces as one word.
std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// Any non-zero exit status of the child process aborts the whole benchmark binary.
void run(const std::string& command) {
    if (std::system(command.c_str()) != 0) std::abort();
}

void BM_ImportExchangeFile(benchmark::State& state) {
    const Setup& s = setup();
    for (auto _ : state) {
        // Emptying the target and counting its records afterwards are outside the timed part.
        state.PauseTiming();
        const fs::path target = emptyValueFile();
        state.ResumeTiming();
        run(std::string(TAVIR_CLI_PATH) + " --workdir " + quoted(s.dir) + " --year " +
            std::to_string(bench::kBenchYear) + " import --from " + quoted(s.dir / "import") +
            " --all --on-errors continue >/dev/null 2>&1");
        state.PauseTiming();
        data::RecordFile<data::Otchet> check(target);
        if (!check.open() || check.count() != kRecords) std::abort();
        state.ResumeTiming();
    }
    // Gives the reported rate in records per second.
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_LoadSameRecords(benchmark::State& state) {
    const Setup& s = setup();
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path target = emptyValueFile();
        state.ResumeTiming();
        run(std::string(TAVIR_CLI_PATH) + " load " + quoted(target) + " < " + quoted(s.tsv) + " >/dev/null");
        state.PauseTiming();
        data::RecordFile<data::Otchet> check(target);
        if (!check.open() || check.count() != kRecords) std::abort();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

}  // namespace

// The work runs in child processes whose CPU time this process doesn't see, so wall time is
// measured.
BENCHMARK(BM_LoadSameRecords)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ImportExchangeFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
