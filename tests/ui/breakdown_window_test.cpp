// The breakdown window opened from the report list over the demo
// installation: cells marked in the grid, a definition saved and loaded
// again, a time series, "Готово", the chart, the print preview and the
// Excel work copy read back.
#include "../app/demo_installation.h"
#include "analysis/breakdown_definitions.h"
#include "app/startup.h"
#include "data/record_binding.h"
#include "data/records.h"
#include "platform/desktop_opener.h"
#include "platform/scripted_interaction.h"
#include "platform/xlsx_workbook.h"
#include "ui/analysis/breakdown_view.h"
#include "ui/analysis/line_chart_widget.h"
#include "ui/app/main_window.h"
#include "ui/platform/preview_window.h"
#include "window_test_support.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#ifndef TAVIR_CLI_PATH
// When the build gives no path, an empty one is passed on; initTestCase skips the tests if
// demoInstallation returns nothing.
#define TAVIR_CLI_PATH ""
#endif

using namespace tavir;

namespace {

using fixture::child;

// Counts the grid cells that read "O", scanning from column 3 onward. Every cell from column 3
// must have an item, because item() is dereferenced without a check.
int marked(QTableWidget* grid) {
    int n = 0;
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 3; c < grid->columnCount(); ++c) n += grid->item(r, c)->text() == "O";
    return n;
}

}  // namespace

class BreakdownWindowTest : public QObject {
    Q_OBJECT

private:
    static constexpr int kYear = 2026;
    static constexpr int kForm = 950;  // monthly, reported by every district
    std::filesystem::path demo;
    app::SharedState state;
    std::unique_ptr<app::MainWindowModel> model;
    std::unique_ptr<ui::MainWindow> window;
    // Answers queued for the next script the factory creates; the factory hands them over and then
    // empties the queue.
    std::vector<std::optional<int>> picks;
    std::vector<std::optional<std::string>> texts;
    // Non-owning pointers to every script created, in order of creation. Each script itself is
    // handed out as a unique_ptr.
    std::vector<platform::ScriptedInteraction*> scripts;

    // The two definition files that the test's save changes. They are backed up in initTestCase
    // and restored in cleanupTestCase.
    std::vector<std::filesystem::path> definitionFiles() const {
        const data::Installation inst(demo);
        return {inst.rasresFile(), inst.rasresnFile()};
    }

    int formLine(int form) {
        std::vector<data::Forma> forms;
        if (!data::readAll(data::Installation(demo).formaFile(kYear), forms)) return -1;
        std::erase_if(forms, [](const data::Forma& f) { return f.VKL == 1; });
        std::sort(forms.begin(), forms.end(), [](const auto& a, const auto& b) { return a.UNICOD < b.UNICOD; });
        for (size_t i = 0; i < forms.size(); ++i)
            if (forms[i].UNICOD == form) return static_cast<int>(i);
        return -1;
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
        model = std::make_unique<app::MainWindowModel>(state, std::move(data));
        // Each window that asks for an interaction gets a fresh script preloaded with the queued
        // picks and texts. Answers must therefore be queued just before the click that opens the
        // window.
        window = std::make_unique<ui::MainWindow>(data::Installation(demo), *model, [this](QWidget*) {
            auto script = std::make_unique<platform::ScriptedInteraction>();
            for (auto pick : picks) script->answerPick(pick);
            for (auto& text : texts) script->answerText(text);
            picks.clear();
            texts.clear();
            scripts.push_back(script.get());
            return script;
        });
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The demo installation is shared by the desktop tests: the saved
        // definitions go back to what they were when the test ends.
        for (const auto& file : definitionFiles()) {
            // The copies overwrite any .kept file left behind by an earlier run.
            QVERIFY(std::filesystem::copy_file(file, file.string() + ".kept",
                                               std::filesystem::copy_options::overwrite_existing));
        }
    }

    void cleanupTestCase() {
        for (const auto& file : definitionFiles()) std::filesystem::rename(file.string() + ".kept", file);
    }

    void breakdownFromTheList() {
        // This pick answers the form chooser that the report-list button opens.
        picks = {formLine(kForm)};
        QVERIFY(*picks[0] >= 0);
        child<QToolButton>(window.get(), "?BUTTON1")->click();
        // The report list is the newest MDI subwindow.
        QWidget* list = window->mdiArea()->subWindowList().back()->widget();
        auto* konstr = child<QPushButton>(list, "?KONSTR");
        QVERIFY(konstr->isEnabled());
        // The window's own script: the definition's name, then its line in
        // "Список", after the definitions stored before.
        std::vector<data::Rasresn> stored;
        QVERIFY(analysis::listDefinitions(data::Installation(demo), stored).isOk());
        // The test needs at least 3 stored definitions already in place.
        QVERIFY(stored.size() >= 3);
        texts = {std::string("Проверка разреза")};
        picks = {static_cast<int>(stored.size())};
        konstr->click();
        auto* view = list->findChild<ui::BreakdownView*>("Breakdown");
        QVERIFY(view);
        // The breakdown view's script is the last one the factory created.
        platform::ScriptedInteraction* script = scripts.back();
        QVERIFY(view->windowTitle().startsWith("950"));
        auto& m = view->model();

        // Two cells of the first value column.
        auto* grid = child<QTableWidget>(view, "?GRID");
        QVERIFY(grid->rowCount() >= 2);
        // Emitting the double-click signal marks cells (0,3) and (1,3) without real mouse input;
        // each mark adds one row to the marks table.
        emit grid->cellDoubleClicked(0, 3);
        emit grid->cellDoubleClicked(1, 3);
        QCOMPARE(marked(grid), 2);
        auto* marks = child<QTableWidget>(view, "?MARKS");
        QCOMPARE(marks->rowCount(), 2);

        child<QPushButton>(view, "?SAVE")->click();
        // Saving assigns the next free definition number after the stored ones.
        QCOMPARE(m.definition(), analysis::nextDefinitionNumber(stored));
        child<QPushButton>(view, "?RESET")->click();
        QCOMPARE(marks->rowCount(), 0);
        QCOMPARE(marked(grid), 0);
        child<QPushButton>(view, "?LOAD")->click();
        // The load list offers every stored definition plus the one just saved, so it has
        // stored.size() + 1 lines.
        QCOMPARE(script->pickRequests().back().lines.size(), stored.size() + 1);
        QCOMPARE(marks->rowCount(), 2);
        QCOMPARE(marked(grid), 2);

        // The first mark's series for January to March: three more columns.
        marks->setCurrentCell(0, 0);
        child<QLineEdit>(view, "?SERIESFROM")->setText("1");
        child<QLineEdit>(view, "?SERIESTO")->setText("3");
        child<QPushButton>(view, "?SERIES")->click();
        // A series for months 1 to 3 of the first mark adds three marks to the two already there,
        // giving 5.
        QCOMPARE(marks->rowCount(), 5);

        const QString dir = QString(TAVIR_BUILD_DIR) + "/screenshots";
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(view->grab().save(dir + "/breakdown_selection.png"));
        child<QPushButton>(view, "?DONE")->click();
        QVERIFY(m.resultMode());
        auto* result = child<QTableWidget>(view, "?RESULT");
        QVERIFY(result->isVisible());
        const int rows = result->rowCount();
        QVERIFY(rows > 2);
        // The last result row is the total, and its label keeps a trailing space.
        QCOMPARE(result->item(rows - 1, 0)->text(), QString("Всего "));
        // The count label leaves out the totals row, so it shows rows - 1.
        QCOMPARE(child<QLabel>(view, "?COUNT")->text(), "ВСЕГО : " + QString::number(rows - 1));
        // There are two leading columns plus one per mark: 2 + 5 = 7.
        QCOMPARE(result->columnCount(), 2 + 5);
        QVERIFY(!child<QWidget>(view, "?SORT")->isVisible());

        // The chart of the totals row over every row.
        result->setCurrentCell(rows - 1, 3);
        emit result->cellClicked(rows - 1, 3);
        QVERIFY(child<QLabel>(view, "?MARKINFO")->text().contains(" / "));
        child<QCheckBox>(view, "?GENERAL")->setChecked(true);
        auto* chart = child<ui::LineChartWidget>(view, "?CHART");
        QVERIFY(chart->isVisible());
        QVERIFY(chart->chart().lines.size() > 1 + 4);

        int pages = 0;
        // The handler is registered before the click because the preview is modal and would
        // otherwise block the test.
        auto previewShown = fixture::whenModal("Preview", [&](QWidget* preview) {
            pages = qobject_cast<ui::PreviewWindow*>(preview)->pageCount();
            preview->close();
        });
        child<QPushButton>(view, "?PRINT")->click();
        QVERIFY(fixture::shown(previewShown));
        QVERIFY(pages >= 1);

        // The recording opener keeps the path of the exported workbook instead of launching a
        // desktop program, so the file can be read back.
        auto opener = std::make_unique<platform::RecordingDesktopOpener>();
        auto* opened = opener.get();
        view->setDesktopOpener(std::move(opener));
        child<QPushButton>(view, "?EXCEL")->click();
        QCOMPARE(opened->opened().size(), size_t(1));
        platform::XlsxWorkbook book;
        QVERIFY(platform::XlsxWorkbook::load(opened->opened()[0], book).isOk());
        // The header row is row 9. Data rows follow it, so the total lands on row rows + 9; with
        // 10 result rows it is row 19.
        QCOMPARE(QString::fromStdString(book.value(9, 1).text), QString("Регион"));
        QCOMPARE(QString::fromStdString(book.value(8, 3).text), QString::fromStdString(m.result().marks[0].NAMEGR));
        QCOMPARE(QString::fromStdString(book.value(rows + 9, 1).text), QString("Всего"));
        QCOMPARE(book.value(rows + 9, 3).number, m.result().rows.back().DATA[0].toDouble());
        QCOMPARE(script->messages().back(), std::string("Выгрузка в Excel завершена"));
        // No prompt arrived that the script had no answer for.
        QVERIFY(script->unexpected().empty());

        QVERIFY(view->grab().save(dir + "/breakdown.png"));
        view->close();
        // Closing every subwindow leaves the main window empty for the next test.
        window->mdiArea()->closeAllSubWindows();
    }
};

QTEST_MAIN(BreakdownWindowTest)
#include "breakdown_window_test.moc"
