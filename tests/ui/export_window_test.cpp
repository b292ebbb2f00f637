// The windows of report export on the demo installation (the whole region):
// the path and period window, the form window, a run and its file.
#include "../app/demo_installation.h"
#include "app/startup.h"
#include "data/dictionary.h"
#include "data/record_binding.h"
#include "platform/scripted_interaction.h"
#include "ui/app/main_window.h"
#include "ui/exchange/report_export_window.h"
#include "window_test_support.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#ifndef TAVIR_CLI_PATH
// With no path given by the build, the demo installation may be unavailable, and initTestCase then
// skips the tests.
#define TAVIR_CLI_PATH ""
#endif

using namespace tavir;
using fixture::child;

class ExportWindowTest : public QObject {
    Q_OBJECT

private:
    static constexpr int kYear = 2026;
    std::filesystem::path demo;
    app::SharedState state;
    // Points at the script of the most recently opened export window; it does not own it.
    platform::ScriptedInteraction* script = nullptr;

    // The window deletes itself on close, and the QPointer turns null when that happens, which
    // lets a test wait for the close to finish. If open() fails, the window is deleted here and
    // null is returned.
    QPointer<ui::ReportExportWindow> openWindow() {
        auto* w = new ui::ReportExportWindow(data::Installation(demo), state, [this](QWidget*) {
            auto s = std::make_unique<platform::ScriptedInteraction>();
            s->answerAsk(1);  // "ДА" should the controls find errors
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

private slots:
    void initTestCase() {
        fixture::workInScratchFolder();
        auto dir = fixture::demoInstallation(TAVIR_BUILD_DIR, TAVIR_CLI_PATH);
        if (!dir) QSKIP("tavir-cli demo is not available");
        demo = *dir;
        platform::ScriptedInteraction startupUi;
        app::StartupData data;
        QVERIFY(app::startUp(data::Installation(demo), state, startupUi, kYear, data).isOk());
        state.globYear = kYear;
    }

    void exportsAMonthOfOneForm() {
        auto w = openWindow();
        QVERIFY(w);
        // The title keeps a trailing space in this first state.
        QCOMPARE(w->windowTitle(), QString("Выгрузка отчетов "));
        auto* path = child<QComboBox>(w, "?PATH");
        QCOMPARE(path->itemText(0), QString("\\export\\"));
        QCOMPARE(path->itemText(path->count() - 1), QString("C:\\1\\"));
        QCOMPARE(path->currentText(), QString("\\export\\"));

        // No period chosen: told, and the window stays as it is.
        child<QPushButton>(w, "?CONTINUE")->click();
        // The message is checked while the title stays in its first state.
        QCOMPARE(script->messages().back(), std::string("Укажите период за который выгружается отчет."));
        QCOMPARE(w->windowTitle(), QString("Выгрузка отчетов "));

        QTemporaryDir target;
        path->setEditText(target.path());
        // Choosing month 11 supplies the period whose absence was reported above.
        child<QAbstractButton>(w, "?MONTH:11")->click();
        child<QPushButton>(w, "?CONTINUE")->click();
        QCOMPARE(w->windowTitle(), QString("Выгрузка отчетов на дискету"));
        // The label shows the chosen path with a backslash appended.
        QCOMPARE(child<QLabel>(w, "?EXCHANGEPATH")->text(), target.path() + "\\");
        QCOMPARE(child<QLabel>(w, "?FACILITY")->text(), QString("Все ЛПУ"));
        auto* forms = child<QTableWidget>(w, "?FORMS");
        QVERIFY(forms->rowCount() > 0);
        // Every form line's period column reads "месяц" for a monthly choice.
        for (int r = 0; r < forms->rowCount(); ++r) QCOMPARE(forms->item(r, 4)->text(), QString("месяц"));

        // Ticking and clearing "mark all" sets and then clears the "V" in column 1 of every line.
        child<QCheckBox>(w, "?MARKALL")->setChecked(true);
        QCOMPARE(fixture::listColumn(forms, 1).count("V"), forms->rowCount());
        child<QCheckBox>(w, "?MARKALL")->setChecked(false);
        QCOMPARE(fixture::listColumn(forms, 1).count("V"), 0);

        // Nothing marked.
        child<QPushButton>(w, "?EXPORT")->click();
        QCOMPARE(script->messages().back(), std::string("Вы забыли отметить формы для выгрузки"));

        QTest::mouseClick(forms->viewport(), Qt::LeftButton, {}, forms->visualItemRect(forms->item(0, 0)).center());
        QCOMPARE(forms->item(0, 1)->text(), QString("V"));
        const QString form = forms->item(0, 0)->text();
        // The results window is modal; the handler closes it so the click below returns.
        auto resultsShown = fixture::whenModal("RunResults", [](QWidget* results) { results->close(); });
        child<QPushButton>(w, "?EXPORT")->click();
        auto* results = child<QTableWidget>(w, "?RESULTS");
        QCOMPARE(results->rowCount(), 1);
        QCOMPARE(results->item(0, 0)->text(), form);
        // Month 11 is shown as "Ноябрь".
        QCOMPARE(results->item(0, 2)->text(), QString("Ноябрь"));
        const int count = results->item(0, 3)->text().toInt();
        QVERIFY(count > 0);
        QCOMPARE(child<QLabel>(w, "?TOTAL")->text(), QString::number(count));
        // The file name is built as vm11F, the form code and .dat; form 950 would give
        // vm11F950.dat.
        const QString name = "vm11F" + form + ".dat";
        QVERIFY(QFile::exists(target.path() + "/" + name));
        // The text has two spaces on each side of the path and three after its last word.
        QVERIFY(child<QLabel>(w, "?TEXT")->text().startsWith("Файл  " + target.path() + "/" + name + "  отправить на   "));
        QCOMPARE(script->messages().back(), std::string("ГОТОВО "));

        std::vector<data::Ot2> records;
        // The file is read back with the ot2 label. It must hold as many records as the results
        // reported, and each must be for month 11.
        QVERIFY(data::readAll(std::filesystem::path(target.path().toStdString()) / name.toStdString(), records,
                              data::label::ot2)
                    .isOk());
        QCOMPARE(static_cast<int>(records.size()), count);
        for (const auto& r : records) QCOMPARE(r.MES, 11);

        const QString dir = QString(TAVIR_BUILD_DIR) + "/screenshots";
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(w->grab().save(dir + "/report_export.png"));
        w->close();
        // The window is deleted later than the close call, so the check polls until the pointer
        // turns null.
        QTRY_VERIFY(!w);
    }

    void enabledInTheMainWindow() {
        app::StartupData data;
        platform::ScriptedInteraction startupUi;
        // Fresh startup data is needed, because the main window model takes it by move.
        QVERIFY(app::startUp(data::Installation(demo), state, startupUi, kYear, data).isOk());
        app::MainWindowModel model(state, std::move(data));
        ui::MainWindow window(data::Installation(demo), model,
                              [](QWidget*) { return std::make_unique<platform::ScriptedInteraction>(); });
        // The seventh button of the main window is the one that opens the export window.
        QVERIFY(child<QToolButton>(&window, "?BUTTON7")->isEnabled());
        auto shown = fixture::whenModal("ReportExport", [](QWidget* w) { w->close(); });
        child<QToolButton>(&window, "?BUTTON7")->click();
        QVERIFY(fixture::shown(shown));
    }
};

QTEST_MAIN(ExportWindowTest)
#include "export_window_test.moc"
