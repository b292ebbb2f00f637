/*
 * Tests KeyRebuildWindow, which rebuilds the keys of a year's value files and of the reference
 * files and reports through a ScriptedInteraction. The helpers work on the SQLite files directly.
 * copyPastTheKey adds records that the KEYCODUCH index does not hold, and integrity and records
 * then check the result. The tests cover a damaged key rebuilt with every record kept, a key
 * shared by two records that is reported with nothing deleted, a form code of zero or a missing
 * file, a file held open by another process, and the full run in its fixed group order ending in
 * one "Готово".
 */
#include "maintenance/key_rebuild.h"

#include "../app/installation_fixture.h"
#include "../controls/controls_fixture.h"
#include "platform/scripted_interaction.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavir::maintenance {
namespace {

namespace fs = std::filesystem;
using fixture::InstallationFixture;

constexpr int kYear = 2014;

// ASSERT inside a void helper returns from the helper only. The test goes on, and only the
// recorded failure marks it.
void exec(const fs::path& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

std::string integrity(const fs::path& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr);
    std::string out;
    while (sqlite3_step(stmt) == SQLITE_ROW) out += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

// Returns -1 when the file does not open, so a refused open can be told apart from a file with no
// records.
int64_t records(const fs::path& path) {
    data::RecordFile<data::Otchet> f(path);
    if (!f.open()) return -1;
    return f.count();
}

// Copies every record with its row id moved by `shift` while the key
// KEYCODUCH is kept out of date: its index then misses the copies (shift
// other than 0) or holds two records under one value (shift 0).
void copyPastTheKey(const fs::path& path, int shift) {
    // Adding " WHERE 0" makes the index a partial one that admits no row, so the inserts below
    // never reach it.
    exec(path, "PRAGMA writable_schema=ON; UPDATE sqlite_schema SET sql = sql || ' WHERE 0' "
               "WHERE name = 'otchet_KEYCODUCH'");
    // The copies go through a temp table with UNICODSTR moved by shift. With shift 1000, row 1
    // becomes row 1001.
    exec(path, "CREATE TEMP TABLE t AS SELECT * FROM otchet; UPDATE t SET UNICODSTR = UNICODSTR + " +
                   std::to_string(shift) + "; INSERT INTO otchet SELECT * FROM t");
    // substr cuts the 8 characters of " WHERE 0" back off. The index gets its old definition but
    // still lacks the copies.
    exec(path, "PRAGMA writable_schema=ON; UPDATE sqlite_schema SET sql = substr(sql, 1, length(sql) - 8) "
               "WHERE name = 'otchet_KEYCODUCH'");
}

class KeyRebuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        inst.forms(kYear, {InstallationFixture::form(12, "12", "Форма 12", 1),
                           InstallationFixture::form(30, "30", "Без значений", 1),
                           InstallationFixture::form(47, "47", "Форма 47", 1)});
        // Forms 12 and 47 get three records each. Form 30 gets no value file, and later tests rely
        // on that.
        for (int form : {12, 47}) {
            inst.write(valueFile(form), std::vector<data::Otchet>{fixture::value(1, 101, 1, 3, 1, {5}),
                                                                  fixture::value(1, 101, 1, 3, 2, {7}),
                                                                  fixture::value(1, 102, 1, 3, 1, {9})});
        }
    }
    fs::path valueFile(int form) const { return inst.installation().valueFile(kYear, form); }

    InstallationFixture inst;
    platform::ScriptedInteraction ui;
};

TEST_F(KeyRebuildTest, DamagedKeyIsRebuiltWithEveryRecordKept) {
    // The file now holds 6 records, 3 of them missing from the index, so integrity_check no longer
    // says "ok".
    copyPastTheKey(valueFile(12), 1000);
    ASSERT_NE(integrity(valueFile(12)), "ok");

    KeyRebuildWindow window(inst.installation(), ui, kYear);
    EXPECT_TRUE(window.rebuildForm(12));
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"Готово"});
    EXPECT_EQ(integrity(valueFile(12)), "ok");
    EXPECT_EQ(records(valueFile(12)), 6);
    // The rebuilt key finds the copies again.
    data::RecordFile<data::Otchet> f(valueFile(12));
    ASSERT_TRUE(f.open());
    data::Otchet o;
    // The key is period 3, facility 101 and row 1001. Only the rebuilt index can find this copy of
    // row 1.
    EXPECT_TRUE(f.equal("OTC:KEYCODUCH", {3, 101, 1001}).next(o));
}

TEST_F(KeyRebuildTest, KeySharedByTwoRecordsIsNamedAndNothingDeleted) {
    // With shift 0 every copy keeps its key, so the rebuild meets two records under each value. It
    // fails, names the file and the key, and leaves all 6 records in place.
    copyPastTheKey(valueFile(12), 0);
    KeyRebuildWindow window(inst.installation(), ui, kYear);
    EXPECT_FALSE(window.rebuildForm(12));
    ASSERT_EQ(ui.messages().size(), 1u);
    const std::string msg = ui.messages()[0];
    EXPECT_EQ(msg.rfind("Форма ?|", 0), 0u) << msg;
    EXPECT_NE(msg.find(valueFile(12).string()), std::string::npos) << msg;
    EXPECT_NE(msg.find("OTC:KEYCODUCH"), std::string::npos) << msg;
    EXPECT_EQ(records(valueFile(12)), 6);
}

TEST_F(KeyRebuildTest, FormCodeZeroAndMissingFileGiveFormQuestion) {
    KeyRebuildWindow window(inst.installation(), ui, kYear);
    // Code 0 gives a bare "Форма ?". Form 30 has no file, so its message is "Форма ?|" followed by
    // the reason. Neither call records a step.
    EXPECT_FALSE(window.rebuildForm(0));
    EXPECT_FALSE(window.rebuildForm(30));
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_EQ(ui.messages()[0], "Форма ?");
    EXPECT_EQ(ui.messages()[1].rfind("Форма ?|", 0), 0u);
    EXPECT_TRUE(window.steps().empty());
}

TEST_F(KeyRebuildTest, FileHeldByAnotherProcessIsRefusedWithItsMessage) {
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    // The child opens the file and sends 'y' or 'n' through ready. It then keeps the file open
    // until the parent writes to release, so both calls below meet a held file.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Another program: a path of its own to the file, so its open is
        // not the one this process inherited.
        const fs::path other = inst.dir() / "held.dat";
        fs::create_hard_link(valueFile(12), other);
        data::RecordFile<data::Otchet> f(other);
        char c = f.open().isOk() ? 'y' : 'n';
        (void)!write(ready[1], &c, 1);
        (void)!read(release[0], &c, 1);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    KeyRebuildWindow window(inst.installation(), ui, kYear);
    const bool rebuilt = window.rebuildForm(12);
    const bool allRebuilt = window.start({true, false, false});
    (void)!write(release[1], "x", 1);
    int status = 0;
    // Reaps the child after it has been let go, so no process is left behind.
    waitpid(child, &status, 0);

    EXPECT_FALSE(rebuilt);
    EXPECT_FALSE(allRebuilt);
    const auto msgs = ui.messages();
    ASSERT_EQ(msgs.size(), 3u);
    EXPECT_EQ(msgs[0], "Форма ?|Файл " + valueFile(12).string() + ": не открывается: файл открыт другим пользователем");
    // "Все формы" does not hide the file it could not rebuild behind "Готово".
    EXPECT_EQ(msgs[1], "Файл " + valueFile(12).string() + ": не открывается: файл открыт другим пользователем");
    EXPECT_EQ(msgs[2], "Готово");
    EXPECT_EQ(window.counter(), 1);
}

TEST_F(KeyRebuildTest, GroupsRunInOrderWithOneDone) {
    const auto& i = inst.installation();
    inst.write(i.strokaFile(kYear), std::vector<data::Stroka>{});
    inst.write(i.grafaFile(kYear), std::vector<data::Grafa>{});
    inst.write(i.rashFile(kYear), std::vector<data::Rash>{});
    inst.regions({});
    inst.facilities({});
    inst.write(i.pokasFile(), std::vector<data::Pokas>{});

    KeyRebuildWindow window(i, ui, kYear);
    std::vector<std::string> seen;
    // The hook records the file name of each step so the test can check the run order.
    window.onStep([&](const RebuildStep& s) { seen.push_back(fs::path(s.file).filename().string()); });
    // All three groups run, but start still returns false because some reference files are
    // missing.
    EXPECT_FALSE(window.start({true, true, true}));

    // Form 30 has no value file: passed over without a word or a count.
    const std::vector<std::string> order{"F0012.dat", "F0047.dat", "Forma.dat", "Tabl.dat",   "Stroka.dat",
                                         "Grafa.dat", "ContrGr.dat", "ContrStr.dat", "ContrTab.dat", "Rash.dat",
                                         "BOLN.dat",  "REGION1.dat", "TablP.dat", "GrafaP.dat", "POKAS.dat"};
    EXPECT_EQ(seen, order);
    // The second step, form 47's value file, carries counter 2.
    EXPECT_EQ(window.steps()[1].counter, 2);
    // 15 steps are counted, one for each file in the order above, missing files included.
    EXPECT_EQ(window.counter(), 15);
    // Missing files: the named ones say so, Tabl.dat and TablP.dat stay silent.
    const auto msgs = ui.messages();
    // Four named missing files each give a message, followed by a single "Готово".
    ASSERT_EQ(msgs.size(), 5u);
    EXPECT_EQ(msgs[0].substr(0, msgs[0].find('|')), "ContrGr ?");
    EXPECT_EQ(msgs[1].substr(0, msgs[1].find('|')), "ContrStr ?");
    EXPECT_EQ(msgs[2].substr(0, msgs[2].find('|')), "ContrTab ?");
    EXPECT_EQ(msgs[3].substr(0, msgs[3].find('|')), "grafa ?");
    EXPECT_EQ(msgs[4], "Готово");
}

}  // namespace
}  // namespace tavir::maintenance
