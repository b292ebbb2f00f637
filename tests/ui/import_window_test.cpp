// The windows of report import on a copy of the demo installation (the
// whole region): the first window, the facility window with a load and a
// kept report, the consolidated window, the move of the files.
#include "../app/demo_installation.h"
#include "app/startup.h"
#include "data/record_binding.h"
#include "platform/scripted_interaction.h"
#include "ui/app/main_window.h"
#include "ui/exchange/report_import_window.h"
#include "window_test_support.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#ifndef TAVIR_CLI_PATH
#define TAVIR_CLI_PATH ""
#endif

using namespace tavir;
using fixture::child;

class ImportWindowTest : public QObject {
    Q_OBJECT

private:
    static constexpr int kYear = 2026;
    // A member, so the copied installation lasts for the whole test case and is removed with the
    // test object.
    QTemporaryDir copy;
    std::filesystem::path demo;
    app::SharedState state;
    // Points at the script of the most recently opened import window; it does not own it.
    platform::ScriptedInteraction* script = nullptr;
    std::vector<int> answers;

    // The window deletes itself on close, and the QPointer lets tests wait for that. If open()
    // fails, the window is deleted and null is returned.
    QPointer<ui::ReportImportWindow> openWindow() {
        auto* w = new ui::ReportImportWindow(data::Installation(demo), state, [this](QWidget*) {
            auto s = std::make_unique<platform::ScriptedInteraction>();
            script = s.get();
            return s;
        });
        w->setAttribute(Qt::WA_DeleteOnClose);
        if (!w->open()) {
            delete w;
            return nullptr;
        }
        w->show();
        return w;
    }

    // Counts the month-11 records of one facility in a form's value file, and returns -1 if the
    // file cannot be read.
    int stored(int form, int facility) {
        std::vector<data::Otchet> all;
        if (!data::readAll(data::Installation(demo).valueFile(kYear, form), all)) return -1;
        return static_cast<int>(std::count_if(all.begin(), all.end(),
                                              [&](const data::Otchet& o) { return o.CODUCH == facility && o.MES == 11; }));
    }

private slots:
    void initTestCase() {
        fixture::workInScratchFolder();
        auto dir = fixture::demoInstallation(TAVIR_BUILD_DIR, TAVIR_CLI_PATH);
        if (!dir) QSKIP("tavir-cli demo is not available");
        // The loads change the installation: they work on a copy.
        demo = std::filesystem::path(copy.path().toStdString()) / "demo";
        // The recursive copy takes the whole demo folder, including its import folder.
        std::filesystem::copy(*dir, demo, std::filesystem::copy_options::recursive);
        platform::ScriptedInteraction startupUi;
        app::StartupData data;
        QVERIFY(app::startUp(data::Installation(demo), state, startupUi, kYear, data).isOk());
        state.globYear = kYear;
    }

    void loadsOneFacilityThenKeepsItsReports() {
        auto w = openWindow();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QString("Загрузка отчетов на дискету"));
        auto* path = child<QComboBox>(w, "?PATH");
        QCOMPARE(path->itemText(path->count() - 1), QString("\\import\\"));
        QCOMPARE(path->currentText(), QString("A:\\"));  // the program's start, before any export
        // The path is typed without a trailing backslash, and the label below shows it with one
        // added.
        path->setEditText("\\import");
        child<QPushButton>(w, "?LOAD")->click();
        QCOMPARE(w->windowTitle(), QString("Загрузка отчетов "));
        QCOMPARE(child<QLabel>(w, "?EXCHANGEPATH")->text(), QString("\\import\\"));
        QCOMPARE(child<QLabel>(w, "?FOUND")->text(), QString("4"));
        auto* files = child<QListWidget>(w, "?FILES");
        QCOMPARE(files->count(), 3);  // the old-format file is not an exchange file
        auto* lines = child<QTableWidget>(w, "?FORMS");
        // The three exchange files give 7 form lines.
        QCOMPARE(lines->rowCount(), 7);
        QVERIFY(child<QAbstractButton>(w, "?OPTION:2")->isChecked());

        // Nothing is stored for the facility yet; choose it from the list.
        QCOMPARE(stored(117, 401), 0);
        // The first option switches to choosing a facility from the list.
        child<QAbstractButton>(w, "?OPTION:1")->click();
        auto* facilities = child<QTableWidget>(w, "?FACILITIES");
        // The facility's line is found by its code in column 2.
        const int line = fixture::listColumn(facilities, 2).indexOf("401");
        QVERIFY(line >= 0);
        QCOMPARE(facilities->item(line, 3)->text(), QString("Глинковская ЦРБ"));
        QTest::mouseClick(facilities->viewport(), Qt::LeftButton, {},
                          facilities->visualItemRect(facilities->item(line, 0)).center());
        // Choosing facility 401 sets column 3 to "1" on its 4 lines.
        QCOMPARE(fixture::listColumn(lines, 3).count("1"), 4);

        // The results window is modal; the handler closes it so the click below returns.
        auto runResults = fixture::whenModal("RunResults", [](QWidget* results) { results->close(); });
        child<QPushButton>(w, "?LOADMARKED")->click();
        auto* results = child<QTableWidget>(w, "?RESULTS");
        QCOMPARE(results->rowCount(), 4);
        // After the load, those 4 lines read "2" in column 3.
        QCOMPARE(fixture::listColumn(lines, 3).count("2"), 4);
        QCOMPARE(script->messages().back(), std::string("ГОТОВО"));
        const int loaded = stored(117, 401);
        QVERIFY(loaded > 0);
        QCOMPARE(fixture::listColumn(results, 3).count("401"), 4);
        // On the line for form 117, column 5 equals the number of records now stored for the
        // facility.
        QCOMPARE(results->item(fixture::listColumn(results, 1).indexOf("117"), 5)->text(), QString::number(loaded));

        // Loaded again: every report exists; "НЕТ" keeps each of them.
        child<QCheckBox>(w, "?MARKALL")->click();
        QTest::mouseClick(facilities->viewport(), Qt::LeftButton, {},
                          facilities->visualItemRect(facilities->item(line, 0)).center());
        // Four "НЕТ" answers are queued on the window's current script, one for each report that
        // already exists.
        for (int i = 0; i < 4; ++i) script->answerAsk(2);
        child<QPushButton>(w, "?LOADMARKED")->click();
        QCOMPARE(fixture::listColumn(results, 5), QStringList(4, "УДАЛИТЕ СТАРЫЙ ОТЧЕТ "));
        // The question names facility 401, form 342 and month 11; it is the last of the four
        // asked.
        QCOMPARE(script->questions().back(), std::string("ОТЧЕТ ЛПУ 401 по форме 342 за 11 существует. |УДАЛИТЬ старый ОТЧЕТ ?"));
        QCOMPARE(stored(117, 401), loaded);

        const QString dir = QString(TAVIR_BUILD_DIR) + "/screenshots";
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(w->grab().save(dir + "/report_import.png"));

        // The files go to impfile; the lists empty, the window stays.
        child<QPushButton>(w, "?MOVE")->click();
        QCOMPARE(files->count(), 0);
        QCOMPARE(lines->rowCount(), 0);
        // The facility's exchange file is found under impfile.
        QVERIFY(std::filesystem::exists(demo / "impfile" / "u401m11F16F117F124F342.dat"));
        w->close();
        QTRY_VERIFY(!w);
        // Put back for the consolidated window.
        for (const char* name : {"u401m11F16F117F124F342.dat", "r9m11F16.dat", "ssw7F950.dat"}) {
            std::filesystem::rename(demo / "impfile" / name, demo / "import" / name);
        }
    }

    void loadsAConsolidatedReport() {
        auto w = openWindow();
        QVERIFY(w);
        child<QComboBox>(w, "?PATH")->setEditText("\\import\\");
        // Ticking the consolidated box switches the next window to consolidated reports.
        child<QCheckBox>(w, "?SVOD")->setChecked(true);
        child<QPushButton>(w, "?LOAD")->click();
        QCOMPARE(w->windowTitle(), QString("Загрузка сводного отчета"));
        auto* lines = child<QTableWidget>(w, "?SVODFORMS");
        QCOMPARE(lines->rowCount(), 1);
        QCOMPARE(lines->item(0, 4)->text(), QString("21007 Жердевский район"));
        QCOMPARE(lines->item(0, 6)->text(), QString("Жердевский Жердевский район"));
        // Pressing load with no line selected only brings the message.
        child<QPushButton>(w, "?SVODLOAD")->click();
        QCOMPARE(script->messages().back(), std::string("Отметте мышкой  файл, которые нужно загрузить"));
        lines->selectRow(0);
        child<QPushButton>(w, "?SVODLOAD")->click();
        auto* results = child<QTableWidget>(w, "?SVODRESULTS");
        QCOMPARE(results->rowCount(), 1);
        QCOMPARE(results->item(0, 3)->text(), QString("21007"));
        // The consolidated report is stored under code 21007 in form 950's value file.
        QVERIFY(stored(950, 21007) > 0);
        // The loaded line is set to "2", as in the facility window.
        QCOMPARE(lines->item(0, 3)->text(), QString("2"));
        w->close();
        QTRY_VERIFY(!w);
    }

    void enabledInTheMainWindow() {
        app::StartupData data;
        platform::ScriptedInteraction startupUi;
        QVERIFY(app::startUp(data::Installation(demo), state, startupUi, kYear, data).isOk());
        app::MainWindowModel model(state, std::move(data));
        ui::MainWindow window(data::Installation(demo), model,
                              [](QWidget*) { return std::make_unique<platform::ScriptedInteraction>(); });
        auto* button = child<QToolButton>(&window, "?BUTTON8");
        QVERIFY(button->isEnabled());
        button->click();
        // Polls until the import window appears as a child of the main window.
        QTRY_VERIFY(window.findChild<ui::ReportImportWindow*>());
    }
};

QTEST_MAIN(ImportWindowTest)
#include "import_window_test.moc"
