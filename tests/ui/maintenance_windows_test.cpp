// The windows of form switching, key rebuilding and the billing-table import
// on the demo installation (the whole region, working year 2026).
#include "../app/demo_installation.h"
#include "app/startup.h"
#include "data/record_binding.h"
#include "data/records.h"
#include "platform/scripted_interaction.h"
#include "ui/exchange/dbf_import_window.h"
#include "ui/exchange/old_format_import_window.h"
#include "ui/maintenance/form_switch_view.h"
#include "ui/maintenance/key_rebuild_view.h"
#include "window_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <deque>

#ifndef TAVIR_CLI_PATH
// An empty default keeps the file compiling; initTestCase then skips the whole case if no demo
// comes back.
#define TAVIR_CLI_PATH ""
#endif

using namespace tavir;
using fixture::child;

namespace {

// Takes pick-list lines by the code in their first cell.
class PickByCode : public platform::ScriptedInteraction {
public:
    // One code is taken from the front for each pick request, in order. With {"16", "1601"}, the
    // first pick is matched on "16" and the second on "1601".
    std::deque<std::string> codes;
    std::optional<int> pick(const platform::PickRequest& request) override {
        std::optional<int> line;
        // The loop does not stop at a match, so the last line whose first cell equals the code
        // wins. With no match, the answer is empty.
        for (size_t i = 0; !codes.empty() && i < request.lines.size(); ++i) {
            if (!request.lines[i].empty() && request.lines[i][0] == codes.front()) line = int(i);
        }
        // The code is used up even when nothing matched, so the next request gets the next code.
        if (!codes.empty()) codes.pop_front();
        answerPick(line);
        return ScriptedInteraction::pick(request);
    }
};

// Aims at the centre of the row's first cell, so which column was clicked does not matter.
void doubleClick(QTableWidget* list, int row) {
    // A double click follows a press on the same cell, as the view expects.
    const QPoint at = list->visualItemRect(list->item(row, 0)).center();
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// Returns the VKL flag of each form record in file order, so index i matches row i of the form
// switch list.
std::vector<int> storedFlags(const std::filesystem::path& forma) {
    std::vector<data::Forma> forms;
    data::readAll(forma, forms);
    std::vector<int> flags;
    for (const auto& f : forms) flags.push_back(f.VKL);
    return flags;
}

}  // namespace

// The slots share one copy of the demo and one state. The two import tests make further copies of
// their own, because loading writes the value files.
class MaintenanceWindowsTest : public QObject {
    Q_OBJECT

private:
    static constexpr int kYear = 2026;
    // A copy of the shared demo: the form switch and the key rebuild write
    // and lock its files, which other window tests read at the same time.
    QTemporaryDir own;
    std::filesystem::path demo;
    app::SharedState state;

    // Captures the pointer variable by reference, so that variable must outlive the factory's
    // calls. Each call points it at the newest object. Script lets a subclass such as PickByCode
    // be scripted.
    template <class Script = platform::ScriptedInteraction>
    ui::InteractionFactory scripted(Script*& script) {
        return [&script](QWidget*) {
            auto s = std::make_unique<Script>();
            script = s.get();
            return s;
        };
    }

private slots:
    void initTestCase() {
        fixture::workInScratchFolder();
        auto dir = fixture::demoInstallation(TAVIR_BUILD_DIR, TAVIR_CLI_PATH);
        // QSKIP in initTestCase skips every slot of the case.
        if (!dir) QSKIP("tavir-cli demo is not available");
        QVERIFY(own.isValid());
        demo = own.path().toStdString();
        // Copies the demo's contents into the existing, empty temporary folder.
        std::filesystem::copy(*dir, demo, std::filesystem::copy_options::recursive);
        platform::ScriptedInteraction startupUi;
        app::StartupData data;
        QVERIFY(app::startUp(data::Installation(demo), state, startupUi, kYear, data).isOk());
        // Fixes the working year after startup, so every window here sees 2026 whatever startup
        // chose.
        state.globYear = kYear;
    }

    // Flags are taken as 0 or 1: a double click turns f into 1 - f, so 0 becomes 1 and 1 becomes
    // 0. Row 2 is flipped twice and ends as it was. After the first save, row 1 differs on disk
    // while the window stays open. Flipping row 1 back and saving again restores the file.
    void formSwitchFlipsSavesAndDiscards() {
        const data::Installation inst(demo);
        const auto before = storedFlags(inst.formaFile(kYear));
        // More than three forms are needed because rows 0 to 2 are flipped.
        QVERIFY(before.size() > 3);
        platform::ScriptedInteraction* script = nullptr;
        {
            ui::FormSwitchView w(inst, state, scripted(script));
            QVERIFY(w.open());
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QCOMPARE(w.windowTitle(), QString("Полный список форм"));
            auto* list = child<QTableWidget>(&w, "?BROWSE:1");
            QCOMPARE(list->rowCount(), int(before.size()));
            QCOMPARE(list->currentRow(), 0);
            QCOMPARE(list->horizontalHeaderItem(1)->text(), QString("Доступ"));
            doubleClick(list, 1);
            QCOMPARE(list->item(1, 1)->text(), QString::number(1 - before[1]));
            doubleClick(list, 2);
            doubleClick(list, 2);
            child<QPushButton>(&w, "?SAVE")->click();
            QVERIFY(w.isVisible());
            auto after = storedFlags(inst.formaFile(kYear));
            QCOMPARE(after[1], 1 - before[1]);
            QCOMPARE(after[2], before[2]);
            // Flipped back and saved: the demo is as it was.
            doubleClick(list, 1);
            child<QPushButton>(&w, "?SAVE")->click();
            QVERIFY(script->messages().empty());
            // A flip not saved goes with the window.
            doubleClick(list, 0);
        }
        // Row 0 was flipped after the last save, and the window was destroyed at the end of the
        // block; the file must still equal the flags read at the start.
        QCOMPARE(storedFlags(inst.formaFile(kYear)), before);
    }

    void keyRebuildOfOneFormAndOfAllForms() {
        const data::Installation inst(demo);
        platform::ScriptedInteraction* script = nullptr;
        ui::KeyRebuildView w(inst, state, scripted(script));
        w.show();
        QCOMPARE(w.windowTitle(), QString("Восстановление ключей"));
        auto* form = child<QLineEdit>(&w, "?FORM");
        // Form 0 must yield the question message and form 117 the done message, in that order.
        form->setText("0");
        child<QPushButton>(&w, "?OK")->click();
        form->setText("117");
        child<QPushButton>(&w, "?OK")->click();
        QCOMPARE(script->messages(), (std::vector<std::string>{"Форма ?", "Готово"}));

        // Rebuilding all forms adds one more done message. The counter shows the number of steps,
        // and the current-form label shows the last step's form.
        child<QCheckBox>(&w, "?ALLFORMS")->setChecked(true);
        child<QPushButton>(&w, "?START")->click();
        QCOMPARE(script->messages().back(), std::string("Готово"));
        QCOMPARE(script->messages().size(), size_t(3));
        const int files = int(w.model().steps().size());
        QVERIFY(files > 3);
        QCOMPARE(child<QLabel>(&w, "?COUNTER")->text(), QString::number(files));
        QCOMPARE(child<QLabel>(&w, "?CURRENTFORM")->text(), QString::number(w.model().steps().back().form));
    }

    void dbfImportListsAndLoadsIntoACopyOfTheDemo() {
        QTemporaryDir copy;
        std::filesystem::copy(demo, copy.path().toStdString(), std::filesystem::copy_options::recursive);
        const data::Installation inst(copy.path().toStdString());
        PickByCode* script = nullptr;
        // The factory is called during construction, so script is set, and its codes are in place
        // before open() asks for district and facility.
        ui::DbfImportWindow w(inst, state, scripted(script));
        // The demo's billing table belongs to facility 1601 of district 16.
        QVERIFY(script);
        script->codes = {"16", "1601"};
        QVERIFY(w.open());
        w.show();
        QCOMPARE(w.windowTitle(), QString("Загрузка отчетов из программы ОМС "));
        auto* path = child<QComboBox>(&w, "?PATH");
        QCOMPARE(path->count(), 4);
        QCOMPARE(path->currentText(), QString("\\import\\"));
        child<QPushButton>(&w, "?CONTINUE")->click();

        QCOMPARE(w.windowTitle(), QString("Загрузка отчетов из новой прогр. счета ЛПУ"));
        QVERIFY(child<QLabel>(&w, "?LPU")->text().startsWith("1601 "));
        QVERIFY(child<QCheckBox>(&w, "?LOADINTO")->isChecked());
        QCOMPARE(child<QSpinBox>(&w, "?YEAR")->value(), kYear);
        const int month = QDate::currentDate().month();
        // The month defaults to the previous month: in January it is 12, otherwise the current
        // month minus one.
        QCOMPARE(child<QSpinBox>(&w, "?MONTH")->value(), month == 1 ? 12 : month - 1);
        auto* list = child<QTableWidget>(&w, "?BROWSE:1");
        const QStringList names = fixture::listColumn(list, 5);
        const QStringList types = fixture::listColumn(list, 4);
        // Column 5 holds file names and column 4 a type code. The test expects 1 for the billing
        // file, 2 for the other facility file, and 0 for the file of a different pattern.
        const int billing = int(names.indexOf("omc1601_102026.dbf"));
        QVERIFY(billing >= 0);
        QCOMPARE(types[billing], QString("1"));
        QCOMPARE(types[names.indexOf("vov1601_102026.dbf")], QString("2"));
        QCOMPARE(types[names.indexOf("obryv_112026.dbf")], QString("0"));

        // Without a selected line "ЗАГРУЗИТЬ" does nothing.
        list->setCurrentCell(-1, -1);
        child<QPushButton>(&w, "?LOAD")->click();
        QVERIFY(script->messages().empty());

        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(billing, 0)).center());
        QCOMPARE(list->item(billing, 0)->text(), QString("√"));
        child<QCheckBox>(&w, "?LOADINTO")->setChecked(false);
        child<QPushButton>(&w, "?LOAD")->click();
        // Column 6 gives the row count the message must report. For example, 12 expects the
        // message with 12 and zero errors, and exactly 12 form 117 records for facility 1601,
        // month 10. The copy must therefore hold none of those beforehand.
        const QString rows = list->item(billing, 6)->text();
        QCOMPARE(script->messages(), std::vector<std::string>{"ГОТОВО " + rows.toStdString() + "(ошибок 0)"});
        std::vector<data::Otchet> stored;
        QVERIFY(data::readAll(inst.valueFile(kYear, 117), stored).isOk());
        QCOMPARE(std::count_if(stored.begin(), stored.end(), [](const data::Otchet& o) { return o.CODUCH == 1601 && o.MES == 10; }),
                 long(rows.toInt()));

        child<QPushButton>(&w, "?AGAIN")->click();
        QCOMPARE(w.windowTitle(), QString("Загрузка отчетов из программы ОМС "));
        child<QPushButton>(&w, "?CONTINUE")->click();
        // After the restart, a file with faulty rows is listed. Its load must report both the
        // unknown form and the bad row code in any order, and still end with the done message.
        const int faults = int(fixture::listColumn(list, 5).indexOf("oshibki_112026.dbf"));
        QVERIFY(faults >= 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(faults, 0)).center());
        child<QPushButton>(&w, "?LOAD")->click();
        const auto msgs = script->messages();
        QVERIFY(std::find(msgs.begin(), msgs.end(), "В справочнике нет формы 777") != msgs.end());
        QVERIFY(std::find(msgs.begin(), msgs.end(), "Ошибка код строки9999") != msgs.end());
        QVERIFY(msgs.back().starts_with("ГОТОВО "));
        child<QPushButton>(&w, "?EXIT")->click();
        QVERIFY(!w.isVisible());
    }

    void oldFormatImportWarnsListsAndNeverReplaces() {
        QTemporaryDir copy;
        std::filesystem::copy(demo, copy.path().toStdString(), std::filesystem::copy_options::recursive);
        const data::Installation inst(copy.path().toStdString());
        // A separate state carrying the working year and the subject of the shared state.
        app::SharedState local;
        local.globYear = kYear;
        local.setSubject(state.subject());
        platform::ScriptedInteraction* script = nullptr;
        ui::OldFormatImportWindow w(inst, local, scripted(script));
        w.show();
        QCOMPARE(w.windowTitle(), QString("Загрузка отчетов на дискету"));
        // Typed without the trailing backslash; the second page shows the path with one added.
        child<QLineEdit>(&w, "?PATH")->setText("\\import");
        child<QPushButton>(&w, "?CONTINUE")->click();
        QCOMPARE(w.windowTitle(), QString("Загрузка отчетов "));
        QCOMPARE(child<QLineEdit>(&w, "?PATH")->text(), QString("\\import\\"));
        // The demo's files hold facilities of several districts: told once.
        QCOMPARE(script->messages(), std::vector<std::string>{std::string(exchange::kSeveralDistricts)});
        auto* files = child<QTableWidget>(&w, "?FILES");
        QCOMPARE(fixture::listColumn(files, 4), (QStringList{"W0117a11.dat", "W0342a10.dat"}));
        QCOMPARE(fixture::listColumn(files, 0), (QStringList{"117", "342"}));
        auto* facilities = child<QTableWidget>(&w, "?FACILITIES");
        // The count label must match the facilities list.
        QCOMPARE(child<QLabel>(&w, "?COUNT")->text(), QString::number(facilities->rowCount()));
        QVERIFY(child<QRadioButton>(&w, "?CHOSEN")->isChecked());

        child<QPushButton>(&w, "?LOAD")->click();
        QCOMPARE(script->messages().back(), std::string("Вы не выбрали ЛПУ"));

        // The facility whose report of form 117 is stored already.
        std::vector<data::Otchet> stored;
        QVERIFY(data::readAll(inst.valueFile(kYear, 117), stored).isOk());
        int existing = 0;
        // Keeps the last facility in the model's list that already has a form 117 report for month
        // 11.
        for (const auto& f : w.model().facilities()) {
            if (std::any_of(stored.begin(), stored.end(), [&](const auto& o) { return o.CODUCH == f.code && o.MES == 11; })) existing = f.code;
        }
        QVERIFY(existing != 0);
        const size_t before = stored.size();
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(files->item(0, 0)).center());
        QCOMPARE(files->item(0, 3)->text(), QString("√"));
        // Takes the model's facility order to be the order of the table rows.
        const int row = int(std::find_if(w.model().facilities().begin(), w.model().facilities().end(),
                                         [&](const auto& f) { return f.code == existing; }) - w.model().facilities().begin());
        QTest::mouseClick(facilities->viewport(), Qt::LeftButton, {}, facilities->visualItemRect(facilities->item(row, 0)).center());
        // Control results, if any, are looked at and closed.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        });
        closer.start(50);
        // Queues the answer to the question the load asks about the report already stored.
        script->answerAsk(1);
        child<QPushButton>(&w, "?LOAD")->click();
        const std::string code = std::to_string(existing);
        auto msgs = script->messages();
        // The second-to-last message names the form and the facility code twice, and the last is
        // the done message.
        QCOMPARE(msgs[msgs.size() - 2], "УДАЛИТЕ СТАРЫЙ ОТЧЕТ 117 ИЗ ЛПУ " + code + "/" + code);
        QCOMPARE(msgs.back(), std::string("ГОТОВО"));
        auto* results = child<QTableWidget>(&w, "?RESULTS");
        QCOMPARE(fixture::listColumn(results, 5), QStringList{"УДАЛИТЕ СТАРЫЙ ОТЧЕТ "});

        // The unlabeled button: every row is there, nothing is added.
        child<QPushButton>(&w, "?LOADSKIP")->click();
        QCOMPARE(script->messages().back(), std::string("ГОТОВО"));
        QCOMPARE(results->rowCount(), 0);
        QVERIFY(data::readAll(inst.valueFile(kYear, 117), stored).isOk());
        QCOMPARE(stored.size(), before);
        // Stopped before exit, so the timer does not close windows of later steps.
        closer.stop();
        child<QPushButton>(&w, "?EXIT")->click();
        QVERIFY(!w.isVisible());
    }
};

QTEST_MAIN(MaintenanceWindowsTest)
#include "maintenance_windows_test.moc"
