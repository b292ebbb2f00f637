// Reports travelling up the hierarchy through exchange files, between three
// installations made from one demo: a facility exports its month, its
// district imports and exports the district, the region imports. Every
// record arrives as the facility stored it; a district's consolidation
// arrives as the district computed it. Then a load killed halfway leaves
// every report absent, old or new, never partial.
#include "../support/cli_runner.h"
#include "data/paths.h"
#include "data/record_binding.h"
#include "demo/demo.h"
#include "platform/number_format.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace tavir;
namespace fs = std::filesystem;

namespace {

// Every file this suite reads or writes belongs to this year, and the demo's value files are found
// under a folder named by it.
constexpr int kYear = 2026;
// The month that every export, import and key lookup below works on; `OTC:KEYCODUCH` lookups pass
// it as the first key part.
constexpr int kMonth = 11;

// The demo is built once for the suite, and each test works on its own copies of it, so tests can
// change files without touching the demo.
class ImportRoundTripTest : public ::testing::Test {
protected:
    // The root folder carries the process id, so two runs at once build their demos in different
    // folders.
    static void SetUpTestSuite() {
        root = fs::temp_directory_path() / ("tavir-round-trip-" + std::to_string(::getpid()));
        fs::remove_all(root);
        demo::DemoSummary summary;
        // The build's status is kept instead of asserted here, so that every test can report the
        // failure message through `SetUp`.
        status = demo::buildDemo({root / "demo", demo::defaultDataDir(), 90, 7}, summary);
    }
    static void TearDownTestSuite() { fs::remove_all(root); }

    // Each test stops at once with the demo's error message when the build failed, instead of
    // running against a half-built folder.
    void SetUp() override { ASSERT_TRUE(status.isOk()) << status.message(); }

    // A copy of the demo whose settings name the subject.
    static fs::path installation(const std::string& name, int type, int district, int code) {
        const fs::path dir = root / name;
        // A name reused within the run gets a fresh copy of the demo, not what an earlier test
        // left in that folder.
        fs::remove_all(dir);
        fs::copy(root / "demo", dir, fs::copy_options::recursive);
        data::RecordFile<data::User1> settings(data::Installation(dir).user1File());
        EXPECT_TRUE(settings.open().isOk());
        std::vector<data::User1> all;
        auto cursor = settings.all();
        data::User1 u;
        while (cursor.next(u)) all.push_back(u);
        EXPECT_FALSE(all.empty());
        // Only the first settings record is rewritten. The tests pass 2 for the facility copy, 1
        // for the district copy and 0 for the region copy.
        all.front().TIPUSER = type;
        all.front().CODREG = district;
        all.front().KODUSER = code;
        // `EXPECT` is used instead of `ASSERT` throughout this function because gtest's fatal
        // assertions can only be used in functions that return void, and this one returns the
        // path.
        EXPECT_TRUE(settings.update(all.front()).isOk());
        return dir;
    }

    // The value files of the monthly forms: the ones a month's export takes.
    static std::vector<fs::path> valueFiles(const fs::path& dir) {
        std::vector<fs::path> files;
        std::vector<data::Forma> forms;
        EXPECT_TRUE(data::readAll(data::Installation(dir).formaFile(kYear), forms).isOk());
        for (const data::Forma& f : forms) {
            const fs::path file = data::Installation(dir).valueFile(kYear, f.UNICOD);
            // Only forms with `TIP` 1 and `VKL` not 1 whose value file exists are taken. Just the
            // file name is kept, so the same list can be joined to another installation's folder.
            if (f.TIP == 1 && f.VKL != 1 && fs::exists(file)) files.push_back(file.filename());
        }
        // Sorting makes the list, and so the walk order, the same in every copy of the demo.
        std::sort(files.begin(), files.end());
        return files;
    }

    // Every stored record of a facility's month, form by form, as text.
    static std::map<std::string, std::multiset<std::string>> reports(const fs::path& dir, int facility) {
        // Records are keyed by value file name and kept as a multiset of text lines. Two
        // installations then compare equal when they hold the same records, in any storage order.
        std::map<std::string, std::multiset<std::string>> out;
        for (const fs::path& name : valueFiles(dir)) {
            data::RecordFile<data::Otchet> f(dir / std::to_string(kYear) / name);
            EXPECT_TRUE(f.forEachEqual("OTC:KEYCODUCH", {kMonth, facility}, [&](const data::Otchet& o) {
                std::string text = std::to_string(o.CODREG) + " " + std::to_string(o.CODTAB) + " " +
                                   std::to_string(o.TIP) + " " + std::to_string(o.UNICODSTR);
                for (const auto& v : o.DATA) text += " " + platform::formatNumber(v);
                out[name.string()].insert(text);
            }).isOk()) << f.lastStatus().message();
        }
        return out;
    }

    // Deletes the facility's records of `kMonth` from every monthly value file of an installation.
    static void removeReports(const fs::path& dir, int facility) {
        for (const fs::path& name : valueFiles(dir)) {
            data::RecordFile<data::Otchet> f(dir / std::to_string(kYear) / name);
            ASSERT_TRUE(f.open().isOk());
            std::vector<int64_t> positions;
            ASSERT_TRUE(f.forEachEqual("OTC:KEYCODUCH", {kMonth, facility},
                                       [&](const data::Otchet& o) { positions.push_back(o.position); }).isOk());
            for (int64_t p : positions) ASSERT_TRUE(f.remove(p).isOk());
        }
    }

    static tavir::testing::CliResult cli(const fs::path& dir, std::vector<std::string> args) {
        // The working folder and year are put in front of the caller's arguments, so every command
        // runs against the given installation and `kYear`.
        args.insert(args.begin(), {"--workdir", dir.string(), "--year", std::to_string(kYear)});
        return tavir::testing::runCli(args, root);
    }

    // A facility with a stored report of the month in form 16, and its
    // district, whose reports all carry that district (the demo stores one
    // report under another district on purpose; the district's export does
    // not take it).
    static std::pair<int, int> someFacility() {
        const fs::path dir = root / "demo";
        std::vector<std::pair<int, int>> candidates;
        data::RecordFile<data::Otchet> f(data::Installation(dir).valueFile(kYear, 16));
        EXPECT_TRUE(f.forEachEqual("OTC:KEYCODUCH", {kMonth}, [&](const data::Otchet& o) {
            // Only a repeat of the previous record's facility is dropped. A facility whose records
            // were not adjacent would appear twice, which changes only the work done, not the
            // pick.
            if (o.CODUCH < 20000 && (candidates.empty() || candidates.back().first != o.CODUCH)) {
                candidates.emplace_back(o.CODUCH, o.CODREG);
            }
        }).isOk());
        std::pair<int, int> best{0, 0};
        size_t mostForms = 0;
        for (const auto& [facility, district] : candidates) {
            bool own = true;
            size_t forms = 0;
            for (const fs::path& name : valueFiles(dir)) {
                data::RecordFile<data::Otchet> v(dir / std::to_string(kYear) / name);
                bool any = false;
                EXPECT_TRUE(v.forEachEqual("OTC:KEYCODUCH", {kMonth, facility}, [&](const data::Otchet& o) {
                    // One record of the month stored under another district rules the facility
                    // out.
                    own = own && o.CODREG == district;
                    any = true;
                }).isOk());
                forms += any ? 1 : 0;
            }
            // The strict comparison keeps the earliest facility on a tie. A facility with no
            // records never wins, so when nothing qualifies the result stays {0, 0}, which the
            // test rejects.
            if (own && forms > mostForms) {
                best = {facility, district};
                mostForms = forms;
            }
        }
        return best;
    }

    static inline fs::path root;
    static inline platform::Status status;
};

TEST_F(ImportRoundTripTest, FacilityToDistrictToRegion) {
    const auto [facility, district] = someFacility();
    ASSERT_GT(facility, 0);
    const fs::path fac = installation("facility", 2, district, facility);
    const fs::path dis = installation("district", 1, district, district);
    const fs::path reg = installation("region", 0, 0, 0);
    const auto original = reports(fac, facility);
    // The trip must carry at least two value files, so more than one form is exercised.
    ASSERT_GE(original.size(), 2u);
    // The facility's month is cleared at the district and the region, so any records found there
    // afterwards can only have come from the imports below.
    removeReports(dis, facility);
    removeReports(reg, facility);
    ASSERT_TRUE(reports(reg, facility).empty());
    // Each hop gets its own folder, so each import reads only the files of the export before it.
    for (const char* folder : {"up1", "up2", "up3"}) fs::create_directories(root / folder);

    auto r = cli(fac, {"export", "--to", (root / "up1").string(), "--month", std::to_string(kMonth), "--on-errors",
                       "continue"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = cli(dis, {"import", "--from", (root / "up1").string(), "--all", "--on-errors", "continue"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(reports(dis, facility), original);

    r = cli(dis, {"export", "--to", (root / "up2").string(), "--month", std::to_string(kMonth), "--on-errors",
                  "continue"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = cli(reg, {"import", "--from", (root / "up2").string(), "--all", "--replace", "yes", "--on-errors", "continue"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(reports(reg, facility), original);
    // The district's other facilities came along, each line its own result.
    EXPECT_GT(std::count(r.out.begin(), r.out.end(), '\n'), static_cast<long>(original.size()));

    // The district's consolidation of form 16, imported at the region.
    r = cli(dis, {"consolidate", "--form", "16", "--from", std::to_string(kMonth), "--to", std::to_string(kMonth),
                  "--district", std::to_string(district), "--export-to", (root / "up3").string() + "/"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The first output of the exporting run is read as the number of records written; `stol` takes
    // the leading number.
    const long written = std::stol(r.out);
    ASSERT_GT(written, 0);
    // The same consolidation without `--export-to` prints its rows, tab-separated: table, a code
    // column, the row key, then the values.
    r = cli(dis, {"consolidate", "--form", "16", "--from", std::to_string(kMonth), "--to", std::to_string(kMonth),
                  "--district", std::to_string(district)});
    ASSERT_EQ(r.status, 0) << r.err;
    std::map<std::pair<int, int>, std::vector<std::string>> consolidation;  // (table, row) → values
    std::istringstream rows(r.out);
    for (std::string line; std::getline(rows, line);) {
        std::istringstream cells(line);
        std::string table, code, unicod, v;
        std::getline(cells, table, '\t');
        std::getline(cells, code, '\t');
        std::getline(cells, unicod, '\t');
        // Rows are keyed by table and row key; the second column is read but not used.
        auto& values = consolidation[{std::stoi(table), std::stoi(unicod)}];
        while (std::getline(cells, v, '\t')) values.push_back(v);
    }
    r = cli(reg, {"import", "--from", (root / "up3").string(), "--consolidated", "--all", "--replace", "yes"});
    ASSERT_EQ(r.status, 0) << r.err;
    long stored = 0;
    data::RecordFile<data::Otchet> f(data::Installation(reg).valueFile(kYear, 16));
    // Each stored consolidation record must have a printed row, and its values must match that
    // row's text, one by one.
    ASSERT_TRUE(f.forEachEqual("OTC:KEYCODUCH", {kMonth, 21000 + district}, [&](const data::Otchet& o) {
        ++stored;
        const auto it = consolidation.find({o.CODTAB, o.UNICODSTR});
        ASSERT_NE(it, consolidation.end()) << o.CODTAB << "/" << o.UNICODSTR;
        for (size_t v = 0; v < it->second.size(); ++v) {
            EXPECT_EQ(platform::formatNumber(o.DATA[v]), it->second[v]) << o.CODTAB << "/" << o.UNICODSTR << " " << v;
        }
    }).isOk());
    // No record is missing or extra compared with what the export reported writing.
    EXPECT_EQ(stored, written);
}

// A large load killed with SIGKILL: each report is absent, the old one or
// the new one, never a part.
TEST_F(ImportRoundTripTest, KilledLoadLeavesEveryReportWhole) {
    const fs::path reg = installation("killed", 0, 0, 0);
    // Every facility's month of form 16 comes back with other values, and
    // many rows more than it has.
    std::map<int, std::multiset<std::string>> before, after;
    std::vector<data::Ot2> incoming;
    data::RecordFile<data::Otchet> f(data::Installation(reg).valueFile(kYear, 16));
    std::set<int> facilities;
    ASSERT_TRUE(f.forEachEqual("OTC:KEYCODUCH", {kMonth}, [&](const data::Otchet& o) {
        // Codes of 20000 and above are left out, both here and in `facilities`, the same as in
        // `someFacility`.
        if (o.CODUCH >= 20000) return;
        facilities.insert(o.CODUCH);
        // Only table, row and first value are recorded, which is enough to tell the old report
        // from the new one.
        before[o.CODUCH].insert(std::to_string(o.CODTAB) + "/" + std::to_string(o.UNICODSTR) + " " +
                                platform::formatNumber(o.DATA[0]));
    }).isOk());
    ASSERT_GT(facilities.size(), 10u);
    for (int facility : facilities) {
        // Each facility gets 3000 rows of table 9, with the first value equal to the row number.
        // The text is built as in `before`, so the two sets compare like with like.
        for (int row = 1; row <= 3000; ++row) {
            data::Ot2 r;
            r.CODFORM = 16;
            r.CODREG = 1;
            r.CODUCH = facility;
            r.CODTAB = 9;
            r.MES = kMonth;
            r.TIP = 1;
            r.UNICODSTR = row;
            r.DATA[0] = platform::Decimal::fromDouble(row);
            incoming.push_back(r);
            after[facility].insert("9/" + std::to_string(row) + " " + platform::formatNumber(r.DATA[0]));
        }
    }
    fs::create_directories(root / "big");
    const fs::path file = root / "big" / "vm11F16.dat";
    ASSERT_TRUE(platform::KeyedFile::create(*data::findFile(data::label::ot2), file).isOk());
    {
        data::RecordFile<data::Ot2> out(file, data::label::ot2);
        ASSERT_TRUE(out.open().isOk());
        // All incoming records are committed in one transaction, so the exchange file is complete
        // before any import reads it.
        platform::Transaction tx(out);
        for (auto& r : incoming) ASSERT_TRUE(out.add(r).isOk());
        ASSERT_TRUE(tx.commit().isOk());
    }

    // `exec` makes the shell replace itself with the CLI, so the `SIGKILL` sent to the child's pid
    // reaches the import itself, not a shell that would leave it running.
    const std::string command = "exec " + tavir::testing::shellQuote(TAVIR_CLI_PATH) + " --workdir " +
                                tavir::testing::shellQuote(reg.string()) + " --year " + std::to_string(kYear) +
                                " import --from " + tavir::testing::shellQuote((root / "big").string()) +
                                " --all --replace yes --on-errors continue >/dev/null 2>&1";
    const fs::path valueFile = data::Installation(reg).valueFile(kYear, 16);
    const fs::path saved = root / "F0016.saved";
    fs::copy_file(valueFile, saved, fs::copy_options::overwrite_existing);

    // Killed after growing delays, the last run left to finish: each time
    // every report is the old one or the new one.
    int whole = 0, untouched = 0;
    for (int delay : {150, 400, 800, 1600, -1}) {
        // Every run starts from the same old value file, whatever the previous kill left in it.
        fs::copy_file(saved, valueFile, fs::copy_options::overwrite_existing);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            // Reached only if `execl` fails. `_exit` ends the child without running the parent's
            // exit handlers or test code a second time.
            _exit(127);
        }
        // A delay of -1 sends no signal, so that run finishes on its own.
        if (delay > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            kill(child, SIGKILL);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (delay < 0) {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }

        data::RecordFile<data::Otchet> after16(valueFile);
        ASSERT_TRUE(after16.open().isOk());
        // The value file must pass its own check after every kill, not just show the right
        // records.
        ASSERT_TRUE(after16.check().isOk()) << "after " << delay << " ms";
        int replaced = 0;
        for (int facility : facilities) {
            std::multiset<std::string> now;
            ASSERT_TRUE(after16.forEachEqual("OTC:KEYCODUCH", {kMonth, facility}, [&](const data::Otchet& o) {
                now.insert(std::to_string(o.CODTAB) + "/" + std::to_string(o.UNICODSTR) + " " +
                           platform::formatNumber(o.DATA[0]));
            }).isOk());
            // A facility must hold exactly the new set or exactly the old set; anything else is
            // reported with its record count.
            if (now == after[facility]) {
                ++replaced;
            } else if (now != before[facility]) {
                ADD_FAILURE() << "after " << delay << " ms facility " << facility << " holds a part: " << now.size()
                              << " records";
            }
        }
        // The finished run must replace every facility. Killed runs are counted as untouched when
        // nothing was replaced, and as whole otherwise.
        if (delay < 0) EXPECT_EQ(replaced, static_cast<int>(facilities.size()));
        else if (replaced == 0) ++untouched;
        else ++whole;
    }
    // Both counts go into gtest's recorded test properties, showing where the kills landed without
    // making the test depend on timing.
    RecordProperty("killed_before_the_store", untouched);
    RecordProperty("killed_after_the_store", whole);
}

}  // namespace
