#include "exchange/report_import.h"

#include "../controls/controls_fixture.h"
#include "../support/cli_runner.h"
#include "exchange/exchange_file.h"
#include "platform/number_format.h"
#include "platform/scripted_interaction.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <utility>

using namespace tavir;
using namespace tavir::exchange;
using namespace tavir::fixture;

namespace {

using Strings = std::vector<std::string>;

// Runs `beforeAsk` when the next question comes: what another workstation
// does while the user reads it.
class InterruptedInteraction : public platform::ScriptedInteraction {
public:
    std::function<void()> beforeAsk;
    int ask(std::string_view text, std::string_view buttons, int safe) override {
        if (beforeAsk) std::exchange(beforeAsk, nullptr)();
        return ScriptedInteraction::ask(text, buttons, safe);
    }
};

// District 5 "Береговой" holds facilities 284 and 300, district 6 facility
// 601, city 101 facility 1011. Forms of 2014: 111 monthly, 12 quarterly
// whose rule 10 ("row 1 is 0, then row 2 is 0") fails for a report with
// row 2 alone. Exchange files go to import/.
class ReportImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        fx.regions({{5, "Береговой"}, {6, "Озерный"}, {101, "Тарвин"}});
        fx.facilities({InstallationFixture::facility(284, 5, "ЦРБ"), InstallationFixture::facility(300, 5, "Больница А"),
                       InstallationFixture::facility(601, 6, "Озерная ЦРБ"),
                       InstallationFixture::facility(1011, 101, "Горбольница")});
        YearFiles y;
        y.forms = {InstallationFixture::form(111, "111", "Месячная 111", 1),
                   InstallationFixture::form(12, "12", "Сведения о заболеваемости", 2)};
        y.tables = {table(12, 1, 1, 3), table(111, 1, 1, 6)};
        y.rows = {row(12, 1, 1, 1, "1"), row(12, 1, 2, 2, "2")};
        y.rowRules = {rowRule(10, 12, 2, 1, 6, {2})};
        writeYear(fx, y);
        fx.write(fx.installation().valueFile(kYear, 111), std::vector<data::Otchet>{});
        fx.write(fx.installation().valueFile(kYear, 12), std::vector<data::Otchet>{});
        data::User1 u;
        u.TIPUSER = app::kSubjectRegion;
        fx.settings({u});
        std::filesystem::create_directories(fx.dir() / "import");
        state.globYear = kYear;
        state.setSubject({app::kSubjectRegion, 0, 0, ""});
    }

    std::filesystem::path importFile(const std::string& name) const { return fx.dir() / "import" / name; }

    void exchangeFile(const std::string& name, const std::vector<std::pair<int, data::Otchet>>& records,
                      int describedYear = 0) {
        std::vector<data::Ot2> rows;
        for (const auto& [form, o] : records) rows.push_back(fixture::exchange(form, o));
        writeAs(importFile(name), data::label::ot2, rows);
        if (describedYear > 0) {
            data::RecordFile<data::Ot2> f(importFile(name), data::label::ot2);
            InstallationFixture::ensure(f.open());
            InstallationFixture::ensure(f.writeDescription(describe(describedYear, {app::kSubjectFacility, 5, 284, ""})));
        }
    }

    ReportImport& opened(bool consolidated = false) {
        importer = std::make_unique<ReportImport>(fx.installation(), state, ui, views);
        EXPECT_TRUE(importer->open().isOk());
        importer->setExchangePath("\\import");
        importer->consolidated = consolidated;
        EXPECT_TRUE(importer->proceed()) << ::testing::PrintToString(ui.messages());
        return *importer;
    }

    // The stored report as "table/row: values" lines in key order.
    Strings stored(int form, int facility, int64_t period) {
        Strings out;
        data::RecordFile<data::Otchet> f(fx.installation().valueFile(kYear, form));
        InstallationFixture::ensure(f.forEachEqual("OTC:KEYCODUCH", {period, facility}, [&](const data::Otchet& o) {
            out.push_back(std::to_string(o.CODTAB) + "/" + std::to_string(o.UNICODSTR) + ": " +
                          platform::formatNumber(o.DATA[0]));
        }));
        return out;
    }
    void store(int form, std::vector<data::Otchet> records) {
        data::RecordFile<data::Otchet> f(fx.installation().valueFile(kYear, form));
        InstallationFixture::ensure(f.open());
        for (auto& r : records) InstallationFixture::ensure(f.add(r));
    }

    Strings lines(const ReportImport& i) const {
        Strings out;
        for (const auto& l : i.lines()) {
            out.push_back(std::to_string(l.form) + " " + std::to_string(l.period) + " " + std::to_string(l.facility) +
                          " " + i.fileText(l) + " " + std::to_string(l.mark));
        }
        return out;
    }
    Strings results(const ReportImport& i) const {
        Strings out;
        for (const auto& r : i.results()) {
            out.push_back(std::to_string(r.period) + " " + std::to_string(r.form) + " " + std::to_string(r.facility) +
                          " " + r.facilityName + ": " + r.outcome);
        }
        return out;
    }

    InstallationFixture fx;
    app::SharedState state;
    InterruptedInteraction ui;
    RecordingViews views;
    std::unique_ptr<ReportImport> importer;
};

}  // namespace

// Two files hold 284's form 111 of month 10: the one scanned first (listed
// last) is the one offered. A facility the file puts in another district is
// marked with "?", one the references do not know has no names, and a
// consolidated file is invisible here.
TEST_F(ReportImportTest, ScanListsEachCombinationFromTheFirstFileScanned) {
    exchangeFile("a.dat", {{111, value(5, 284, 1, 10, 1, {1})}, {111, value(5, 300, 1, 10, 1, {2})}});
    exchangeFile("b.dat", {{111, value(5, 284, 1, 10, 1, {3})}, {111, value(5, 601, 1, 10, 1, {4})},
                           {12, value(5, 9999, 1, 3, 1, {5})}});
    exchangeFile("ssw5F111.dat", {{111, value(5, 21005, 1, 10, 1, {6})}});
    auto& i = opened();
    EXPECT_EQ(lines(i), (Strings{"111 10 284 b.dat 0", "111 10 300 a.dat 0", "111 10 601 b.dat 0",
                                 "12 3 9999 b.dat 0"}));
    Strings facilities;
    for (const auto& f : i.facilities()) {
        facilities.push_back(std::to_string(f.district) + " " + f.districtName + " " + std::to_string(f.code) + " " +
                             f.name + " " + std::to_string(f.localDistrict));
    }
    EXPECT_EQ(facilities, (Strings{"5 Береговой 284 ЦРБ 5", "5 Береговой 300 Больница А 5", "5 ?Береговой 601 Озерная ЦРБ 6",
                                   "5  9999  0"}));
    EXPECT_EQ(i.files().size(), 3u);  // the listing keeps the consolidated file for the move
    EXPECT_EQ(i.lines()[0].formName, "Месячная 111");
}

// With the check box only "ssw" files are read; pseudo-facilities of
// districts are named by their district, "район" below 100, "город" above.
TEST_F(ReportImportTest, ConsolidatedFilesNamedByTheirDistrict) {
    exchangeFile("u284m10F111.dat", {{111, value(5, 284, 1, 10, 1, {1})}});
    exchangeFile("ssw5F111.dat", {{111, value(5, 21005, 1, 10, 1, {6})}});
    exchangeFile("ssw101F111.dat", {{111, value(101, 21101, 1, 10, 1, {7})}});
    exchangeFile("ssw7F111.dat", {{111, value(7, 21007, 1, 10, 1, {8})}, {111, value(0, 20000, 1, 10, 1, {9})}});
    auto& i = opened(true);
    Strings names;
    for (const auto& l : i.lines()) names.push_back(std::to_string(l.facility) + " " + l.name);
    EXPECT_EQ(names, (Strings{"20000 Тарвинская область ", "21005 Береговой Береговой район", "21007 ??? ??? район",
                              "21101 Тарвин Тарвин город"}));

    i.loadConsolidated(3);
    i.loadConsolidated(1);
    EXPECT_EQ(results(i), (Strings{"10 111 21101 Тарвин город: 1", "10 111 21005 Береговой район: 1"}));
    EXPECT_EQ(stored(111, 21005, 10), Strings{"1/1: 6"});
    EXPECT_EQ(stored(111, 284, 10), Strings{});
}

TEST_F(ReportImportTest, NothingToLoadSaysSo) {
    exchangeFile("ssw5F111.dat", {{111, value(5, 21005, 1, 10, 1, {6})}});
    ReportImport i(fx.installation(), state, ui, views);
    ASSERT_TRUE(i.open().isOk());
    EXPECT_EQ(i.candidates(), (Strings{"A:\\", "F:\\", "\\import\\"}));
    i.setExchangePath("\\import");
    EXPECT_FALSE(i.proceed());
    EXPECT_EQ(i.exchangePath(), "\\import\\");
    i.setExchangePath("\\nowhere\\");
    EXPECT_FALSE(i.proceed());
    EXPECT_EQ(ui.messages(), (Strings{std::string(kNothingToImport), std::string(kNothingToImport)}));
}

// The program's exchange path starts at "A:\", which the import keeps like
// any path used before; only a blank path takes the first candidate.
TEST_F(ReportImportTest, ExchangePathStartsAtTheFirstDrive) {
    data::User1 u;
    u.TIPUSER = app::kSubjectRegion;
    u.S1 = "\\mine\\";
    std::filesystem::remove(fx.dir() / "USER1.dat");
    fx.settings({u});
    app::SharedState fresh;
    ReportImport first(fx.installation(), fresh, ui, views);
    ASSERT_TRUE(first.open().isOk());
    EXPECT_EQ(first.exchangePath(), "A:\\");
    fresh.setExchangePath("");
    ReportImport blank(fx.installation(), fresh, ui, views);
    ASSERT_TRUE(blank.open().isOk());
    EXPECT_EQ(blank.exchangePath(), "\\mine\\");
}

// "все ЛПУ": each facility is checked on its own; 300's failing report is
// kept out when the user declines, 284's loads.
TEST_F(ReportImportTest, EachFacilityLoadsAfterItsOwnControlRun) {
    exchangeFile("r5k3F12.dat", {{12, value(5, 284, 1, 3, 1, {1})}, {12, value(5, 284, 1, 3, 2, {1})},
                                 {12, value(5, 300, 1, 3, 2, {2})}});
    auto& i = opened();
    i.markAll(true);
    ui.answerAsk(2);  // "Ошибки в формах! Продолжить загрузку?" for 300: НЕТ
    i.loadMarked();
    EXPECT_EQ(ui.questions(), Strings{std::string(kImportControlErrors)});
    EXPECT_EQ(results(i), Strings{"3 12 284 ЦРБ: 2"});
    EXPECT_EQ(stored(12, 284, 3), (Strings{"1/1: 1", "1/2: 1"}));
    EXPECT_EQ(stored(12, 300, 3), Strings{});
    EXPECT_EQ(lines(i), (Strings{"12 3 284 r5k3F12.dat 2", "12 3 300 r5k3F12.dat 1"}));
    EXPECT_EQ(ui.messages().back(), std::string(kImportDone));
}

// Quarters 2 and 3 of one facility both fail their controls: the user sees
// one results window holding the lines of both, and one question.
TEST_F(ReportImportTest, OneControlOutcomePerFacility) {
    exchangeFile("u284.dat", {{12, value(5, 284, 1, 2, 2, {1})}, {12, value(5, 284, 1, 3, 2, {2})},
                              {111, value(5, 284, 1, 10, 1, {1})}});
    auto& i = opened();
    ui.answerAsk(2);
    i.loadMarked();
    EXPECT_EQ(ui.questions(), Strings{std::string(kImportControlErrors)});
    ASSERT_EQ(views.results.size(), 1u);
    EXPECT_EQ(views.results[0].lines().size(), 2u);
    EXPECT_TRUE(i.results().empty());
}

// An existing report is replaced only on "ДА"; a line loads only its own
// period, so the stored report of another period stays as it is.
TEST_F(ReportImportTest, ExistingReportReplacedOnlyWhenTheUserAgrees) {
    store(111, {value(5, 284, 1, 10, 1, {7}), value(5, 284, 1, 10, 5, {7}), value(5, 284, 1, 11, 1, {8})});
    exchangeFile("u284.dat", {{111, value(5, 284, 1, 10, 1, {1})}, {111, value(5, 284, 1, 10, 2, {2})},
                              {111, value(5, 284, 1, 11, 1, {3})}});
    auto& i = opened();
    EXPECT_EQ(i.option, ReportImport::kChosenFacility);  // one facility: selected, its lines marked
    ui.answerAsk(2);  // month 10: НЕТ
    ui.answerAsk(2);  // month 11: НЕТ
    i.loadMarked();
    EXPECT_EQ(ui.questions(), (Strings{"ОТЧЕТ ЛПУ 284 по форме 111 за 10 существует. |УДАЛИТЬ старый ОТЧЕТ ?",
                                       "ОТЧЕТ ЛПУ 284 по форме 111 за 11 существует. |УДАЛИТЬ старый ОТЧЕТ ?"}));
    for (const auto& e : ui.events()) {
        if (e.kind == platform::ScriptedInteraction::Event::Ask) {
            EXPECT_EQ(e.safe, 2) << e.text;  // Enter keeps it
        }
    }
    EXPECT_EQ(results(i), (Strings{"10 111 284 ЦРБ: УДАЛИТЕ СТАРЫЙ ОТЧЕТ ", "11 111 284 ЦРБ: УДАЛИТЕ СТАРЫЙ ОТЧЕТ "}));
    EXPECT_EQ(stored(111, 284, 10), (Strings{"1/1: 7", "1/5: 7"}));

    i.flipMark(1);  // month 11 not this time
    ui.answerAsk(1);
    i.loadMarked();
    EXPECT_EQ(results(i), Strings{"10 111 284 ЦРБ: 2"});
    EXPECT_EQ(stored(111, 284, 10), (Strings{"1/1: 1", "1/2: 2"}));
    EXPECT_EQ(stored(111, 284, 11), Strings{"1/1: 8"});
}

// A report another workstation stores while the user answers a question
// about another one is kept whole: the load never asked about it, so it
// does not add its rows on top.
TEST_F(ReportImportTest, ReportStoredSinceTheQuestionIsKept) {
    store(111, {value(5, 300, 1, 10, 1, {7})});
    exchangeFile("a.dat", {{111, value(5, 284, 1, 10, 1, {1})}, {111, value(5, 284, 1, 10, 2, {2})},
                           {111, value(5, 300, 1, 10, 1, {3})}});
    auto& i = opened();
    i.markAll(true);
    ui.beforeAsk = [&] { store(111, {value(5, 284, 1, 10, 5, {9})}); };
    ui.answerAsk(1);  // 300: replace
    i.loadMarked();
    EXPECT_EQ(ui.questions(), Strings{"ОТЧЕТ ЛПУ 300 по форме 111 за 10 существует. |УДАЛИТЬ старый ОТЧЕТ ?"});
    EXPECT_EQ(results(i), (Strings{"10 111 284 ЦРБ: УДАЛИТЕ СТАРЫЙ ОТЧЕТ ", "10 111 300 Больница А: 1"}));
    EXPECT_EQ(stored(111, 284, 10), Strings{"1/5: 9"});
    EXPECT_EQ(stored(111, 300, 10), Strings{"1/1: 3"});
    EXPECT_EQ(lines(i), (Strings{"111 10 284 a.dat 1", "111 10 300 a.dat 2"}));
}

// A storage failure in the middle of a replacing load (the file system
// refuses to grow the value file) leaves the old report whole.
TEST_F(ReportImportTest, FailedReplaceLeavesTheOldReportWhole) {
    store(111, {value(5, 284, 1, 10, 1, {7}), value(5, 284, 1, 10, 5, {7})});
    std::vector<std::pair<int, data::Otchet>> big;
    for (int r = 1; r <= 3000; ++r) big.push_back({111, value(5, 284, 1, 10, r, {double(r), 1, 2, 3, 4, 5})});
    exchangeFile("u284.dat", big);
    auto& i = opened();
    const auto valueFile = fx.installation().valueFile(kYear, 111);
    const auto size = std::filesystem::file_size(valueFile);

    ui.answerAsk(1);  // replace
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    limited.rlim_cur = size + 16 * 1024;
    setrlimit(RLIMIT_FSIZE, &limited);
    i.loadMarked();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    EXPECT_TRUE(i.results().empty());
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_EQ(ui.messages()[0].rfind("Отчет ЛПУ 284 по форме 111 за 10 не загружен: ", 0), 0u) << ui.messages()[0];
    EXPECT_EQ(stored(111, 284, 10), (Strings{"1/1: 7", "1/5: 7"}));
    EXPECT_EQ(i.lines()[0].mark, 1);
}

// A file written in another working year loads into this one only when
// the user agrees, asked once per file and press however many facilities
// it holds; a file that does not say its year loads as it is.
TEST_F(ReportImportTest, FileOfAnotherYearAsksFirst) {
    exchangeFile("u284.dat", {{111, value(5, 284, 1, 10, 1, {1})}, {111, value(6, 601, 1, 10, 1, {3})}}, 2013);
    exchangeFile("u300.dat", {{111, value(5, 300, 1, 10, 1, {2})}});
    auto& i = opened();
    EXPECT_EQ(lines(i), (Strings{"111 10 284 u284.dat (2013) 0", "111 10 300 u300.dat 0", "111 10 601 u284.dat (2013) 0"}));
    const std::string question = "Файл u284.dat выгружен в 2013 году.|Загрузить его отчеты в 2014 год?";
    i.markAll(true);
    ui.answerAsk(2);
    i.loadMarked();
    EXPECT_EQ(ui.questions(), Strings{question});
    EXPECT_EQ(results(i), (Strings{"10 111 284 ЦРБ: ФАЙЛ 2013 ГОДА НЕ ЗАГРУЖЕН", "10 111 601 Озерная ЦРБ: ФАЙЛ 2013 ГОДА НЕ ЗАГРУЖЕН",
                                   "10 111 300 Больница А: 1"}));
    EXPECT_EQ(stored(111, 284, 10), Strings{});

    // The next press asks again.
    ui.answerAsk(1);
    i.loadMarked();
    EXPECT_EQ(ui.questions(), (Strings{question, question}));
    EXPECT_EQ(results(i), (Strings{"10 111 284 ЦРБ: 1", "10 111 601 Озерная ЦРБ: 1"}));
    EXPECT_EQ(stored(111, 284, 10), Strings{"1/1: 1"});
    EXPECT_EQ(stored(111, 601, 10), Strings{"1/1: 3"});
}

// "Выбрать из списка" without a facility, then the facility selected.
TEST_F(ReportImportTest, ChosenFacilityMarksItsLines) {
    exchangeFile("a.dat", {{111, value(5, 284, 1, 10, 1, {1})}, {111, value(5, 300, 1, 10, 1, {2})}});
    auto& i = opened();
    EXPECT_EQ(i.option, ReportImport::kAllFacilities);
    i.option = ReportImport::kChosenFacility;
    i.loadMarked();
    EXPECT_EQ(ui.messages(), Strings{"Вы не выбрали ЛПУ"});
    i.flipMark(0);
    i.selectFacility(1);
    EXPECT_EQ(lines(i), (Strings{"111 10 284 a.dat 0", "111 10 300 a.dat 1"}));
    i.loadMarked();
    EXPECT_EQ(results(i), Strings{"10 111 300 Больница А: 1"});
    i.flipMark(1);  // a loaded line stays loaded
    EXPECT_EQ(i.lines()[1].mark, 2);
    i.markAll(false);
    EXPECT_EQ(i.lines()[1].mark, 0);
}

// Files that do not read cleanly as exchange files are named with the
// reason and never stored; a file damaged after the scan is refused at the
// load. An old-format file in the folder is left to its own import.
TEST_F(ReportImportTest, DamagedFilesAreRefusedWithTheirReason) {
    exchangeFile("good.dat", {{111, value(5, 284, 1, 10, 1, {1})}});
    std::ofstream(importFile("text.dat")) << "not an exchange file at all";
    exchangeFile("schema.dat", {{111, value(5, 300, 1, 10, 1, {1})}});
    exchangeFile("range.dat", {{111, value(5, 601, 1, 10, 1, {1})}});
    exchangeFile("truncated.dat", {{111, value(5, 1011, 1, 10, 1, {1})}});
    writeAs(importFile("W0111a10.dat"), data::label::otchetOld, std::vector{value(5, 284, 1, 10, 1, {1})});
    auto exec = [&](const std::string& name, const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(importFile(name).c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    };
    exec("schema.dat", "CREATE TABLE extra (x)");
    exec("range.dat", "UPDATE OT2 SET TIP = 1000");
    std::filesystem::resize_file(importFile("truncated.dat"), std::filesystem::file_size(importFile("truncated.dat")) / 2);

    auto& i = opened();
    ASSERT_EQ(ui.messages().size(), 1u);
    const std::string refused = ui.messages()[0];
    for (const char* name : {"text.dat", "schema.dat", "range.dat", "truncated.dat"}) {
        EXPECT_NE(refused.find(std::string("|") + name + ": "), std::string::npos) << name << " in " << refused;
    }
    EXPECT_EQ(refused.find("W0111a10.dat"), std::string::npos);
    EXPECT_EQ(lines(i), Strings{"111 10 284 good.dat 1"});

    // Damaged between the scan and the load.
    std::filesystem::resize_file(importFile("good.dat"), 1000);
    i.loadMarked();
    // The control run cannot read it either and says so first.
    const Strings messages = ui.messages();
    ASSERT_EQ(messages.size(), 4u) << ::testing::PrintToString(messages);
    EXPECT_EQ(messages[1].rfind("Otchet2-err90|", 0), 0u) << messages[1];
    EXPECT_EQ(messages[2].rfind("good.dat ошибка ?90|", 0), 0u) << messages[2];
    EXPECT_TRUE(i.results().empty());
    EXPECT_EQ(stored(111, 284, 10), Strings{});
}

// The move never replaces a file in impfile: a second name with "_1", and
// when that is taken too the file stays.
TEST_F(ReportImportTest, MoveKeepsFilesAlreadyThere) {
    exchangeFile("a.dat", {{111, value(5, 284, 1, 10, 1, {1})}});
    exchangeFile("b.x.dat", {{111, value(5, 300, 1, 10, 1, {2})}});
    exchangeFile("c.dat", {{111, value(5, 601, 1, 10, 1, {3})}});
    const auto impfile = fx.dir() / "impfile";
    std::filesystem::create_directories(impfile);
    std::ofstream(impfile / "a.dat") << "older a";
    std::ofstream(impfile / "c.dat") << "older c";
    std::ofstream(impfile / "c_1.dat") << "older c_1";
    auto& i = opened();
    i.moveFiles();
    EXPECT_TRUE(i.lines().empty());
    EXPECT_TRUE(i.files().empty());
    EXPECT_TRUE(std::filesystem::exists(impfile / "a_1.dat"));
    EXPECT_TRUE(std::filesystem::exists(impfile / "b.x.dat"));
    EXPECT_TRUE(std::filesystem::exists(importFile("c.dat")));
    EXPECT_FALSE(std::filesystem::exists(importFile("a.dat")));
    std::ifstream older(impfile / "c_1.dat");
    std::string text;
    std::getline(older, text);
    EXPECT_EQ(text, "older c_1");
    EXPECT_EQ(ui.messages().back(), "Не перемещены в " + impfile.string() + ": c.dat");
}

// tavir-cli import: the list's columns, one facility's result lines, an
// existing report kept by default, another year's file refused by default.
TEST_F(ReportImportTest, CommandLine) {
    store(111, {value(5, 284, 1, 10, 5, {7})});
    exchangeFile("a.dat", {{111, value(5, 284, 1, 10, 1, {1})}, {111, value(5, 300, 1, 10, 1, {2})}});
    exchangeFile("b.dat", {{111, value(6, 601, 1, 10, 1, {3})}}, 2013);
    auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"--workdir", fx.dir().string(), "--year", "2014", "import", "--from", "\\import"});
        return tavir::testing::runCli(args, fx.dir());
    };
    auto r = run({"--list"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "111\t10\t284\tЦРБ\ta.dat\n111\t10\t300\tБольница А\ta.dat\n"
                     "111\t10\t601\tОзерная ЦРБ\tb.dat (2013)\n");

    r = run({"--facility", "284"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "10\t111\tМесячная 111\t284\tЦРБ\tУДАЛИТЕ СТАРЫЙ ОТЧЕТ \n");
    EXPECT_EQ(stored(111, 284, 10), Strings{"1/5: 7"});

    r = run({"--facility", "300"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "10\t111\tМесячная 111\t300\tБольница А\t1\n");
    EXPECT_EQ(stored(111, 300, 10), Strings{"1/1: 2"});

    r = run({"--facility", "601"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "10\t111\tМесячная 111\t601\tОзерная ЦРБ\tФАЙЛ 2013 ГОДА НЕ ЗАГРУЖЕН\n");
    EXPECT_EQ(stored(111, 601, 10), Strings{});
    r = run({"--facility", "601", "--other-year", "yes"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "10\t111\tМесячная 111\t601\tОзерная ЦРБ\t1\n");
}
