// "Показатели" from the report list over the demo installation: the
// indicator list, the parameters window, the result window with its hidden
// rows, the column choice, the print preview and the Excel export read back.
#include "../app/demo_installation.h"
#include "app/startup.h"
#include "platform/desktop_opener.h"
#include "platform/scripted_interaction.h"
#include "platform/xlsx_workbook.h"
#include "ui/analysis/indicator_view.h"
#include "ui/analysis/rank_view.h"
#include "ui/app/main_window.h"
#include "ui/platform/preview_window.h"
#include "window_test_support.h"

#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#ifndef TAVIR_CLI_PATH
// With no path given by the build, the demo installation may be unavailable, and initTestCase then
// skips the tests.
#define TAVIR_CLI_PATH ""
#endif

using namespace tavir;

namespace {

using fixture::child;

}  // namespace

class IndicatorWindowsTest : public QObject {
    Q_OBJECT

private:
    // The line of form 12 in the form chooser: switched-on forms in code order.
    int formLine(int form) {
        std::vector<data::Forma> forms;
        if (!data::readAll(data::Installation(demo).formaFile(kYear), forms)) return -1;
        // Forms with VKL equal to 1 are left out of the chooser, and the rest are in code order,
        // so the index is the form's line.
        std::erase_if(forms, [](const data::Forma& f) { return f.VKL == 1; });
        std::sort(forms.begin(), forms.end(), [](const auto& a, const auto& b) { return a.UNICOD < b.UNICOD; });
        for (size_t i = 0; i < forms.size(); ++i) {
            if (forms[i].UNICOD == form) return static_cast<int>(i);
        }
        return -1;
    }

    static constexpr int kYear = 2026;
    std::filesystem::path demo;
    app::SharedState state;
    std::unique_ptr<app::MainWindowModel> model;
    std::unique_ptr<ui::MainWindow> window;
    // Answers queued for the next script the factory creates; the factory hands them over and then
    // clears the queue.
    std::vector<std::optional<int>> picks;
    // Non-owning pointers to each script created, in order of creation.
    std::vector<platform::ScriptedInteraction*> scripts;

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
        // Each window that asks for an interaction gets a fresh script carrying the picks queued
        // at that moment.
        window = std::make_unique<ui::MainWindow>(data::Installation(demo), *model, [this](QWidget*) {
            auto script = std::make_unique<platform::ScriptedInteraction>();
            for (auto pick : picks) script->answerPick(pick);
            picks.clear();
            scripts.push_back(script.get());
            return script;
        });
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void fromTheReportListToExcel() {
        // This pick answers the form chooser that the report-list button opens.
        picks = {formLine(12)};
        QVERIFY(picks[0] >= 0);
        child<QToolButton>(window.get(), "?BUTTON1")->click();
        QWidget* list = window->mdiArea()->subWindowList().back()->widget();
        QPushButton* pokas = child<QPushButton>(list, "?POKAS");
        QVERIFY(pokas->isEnabled());

        // The first table of form 12: "по районам", grouped by population.
        picks = {0};
        // Starts as true, so the check at the end fails unless the handler found the choice
        // disabled.
        bool nosologiesOffered = true;
        // The handler runs while the modal parameters dialog is open, and it sets the choices
        // before pressing OK.
        auto parameters = fixture::whenModal("IndicatorParameters", [&](QWidget* dialog) {
            nosologiesOffered = child<QRadioButton>(dialog, "?NOSOLOGIES")->isEnabled();
            QVERIFY(child<QRadioButton>(dialog, "?DISTRICTS")->isChecked());
            child<QCheckBox>(dialog, "?GROUPS")->setChecked(true);
            child<QRadioButton>(dialog, "?FACILITIES")->setChecked(true);
            QVERIFY(!child<QCheckBox>(dialog, "?GROUPS")->isEnabled());  // districts only
            // Returning to districts re-enables the groups box, which is ticked again for the run.
            child<QRadioButton>(dialog, "?DISTRICTS")->setChecked(true);
            child<QCheckBox>(dialog, "?GROUPS")->setChecked(true);
            // "Help" opens the topic of the analyses, usable beside the modal dialog.
            child<QPushButton>(dialog, "?HELP")->click();
            auto* help = dialog->findChild<QWidget*>("Help");
            QVERIFY(help && help->isVisible() && help->isWindow());
            QCOMPARE(child<QListWidget>(help, "?LIST")->currentItem()->text(), QString("Своды, разрезы и показатели"));
            help->close();
            child<QPushButton>(dialog, "?OK")->click();
        });
        pokas->click();
        QVERIFY(fixture::shown(parameters));
        QVERIFY(!nosologiesOffered);
        // The last pick request the script received is the indicator list.
        QCOMPARE(scripts.back()->pickRequests().back().caption, std::string("Список показателей"));

        auto* view = list->findChild<ui::IndicatorView*>("Indicators");
        QVERIFY(view);
        platform::ScriptedInteraction* viewScript = scripts.back();  // the rank table gets its own
        auto* browse = child<QTableWidget>(view, "?BROWSE");
        const int rows = browse->rowCount();
        QVERIFY(rows > 0);
        // The header text comes from the stored layout.
        QCOMPARE(browse->horizontalHeaderItem(1)->text(), QString("Район, город"));  // the stored layout
        QCOMPARE(browse->item(rows - 1, 1)->text(), QString("ВСЕГО "));
        // The first row is painted in the shade checked here.
        QCOMPARE(browse->item(0, 1)->background().color(), QColor(255, 255, 223));

        // Hidden rows stay hidden: the box cannot be switched back.
        auto* filled = child<QCheckBox>(view, "?FILLED");
        filled->setChecked(true);
        QVERIFY(!filled->isEnabled());
        // After hiding, the grid holds exactly the model's rows.
        QCOMPARE(browse->rowCount(), static_cast<int>(view->model().rows().size()));

        // A double click chooses the column handed to the rank table.
        QVERIFY(QTest::qWaitForWindowExposed(view));
        const QRect cell = browse->visualRect(browse->model()->index(0, 3));
        QTest::mouseClick(browse->viewport(), Qt::LeftButton, {}, cell.center());
        // A single click comes before the double click, as with a real user.
        QTest::mouseDClick(browse->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(view->model().selectedColumn(), 3);

        // With "График" ticked a double click draws the clicked row.
        child<QCheckBox>(view, "?GRAPH")->setChecked(true);
        auto* chart = child<ui::LineChartWidget>(view, "?CHART");
        QVERIFY(chart->isVisible());
        const QRect second = browse->visualRect(browse->model()->index(1, 3));
        QTest::mouseClick(browse->viewport(), Qt::LeftButton, {}, second.center());
        QTest::mouseDClick(browse->viewport(), Qt::LeftButton, {}, second.center());
        // The double click on row 1 gives the chart data to draw.
        QVERIFY(!chart->chart().empty());

        // "Ранг": the name column gives the hint, an indicator column the rank table.
        view->model().selectColumn(1);
        child<QPushButton>(view, "?RANG")->click();
        // Choosing the name column brings only the hint, and no rank table opens.
        QCOMPARE(viewScript->messages().back(), std::string("Выберите мышкой колонку|(двойное нажатие левой кнопки мыши)"));
        view->model().selectColumn(3);
        child<QPushButton>(view, "?RANG")->click();
        auto* rank = view->findChild<ui::RankView*>("RankTable");
        QVERIFY(rank);
        // Every shown row is handed on, the region's total with its code, and
        // a result by districts may be mapped.
        auto* ranked = child<QTableWidget>(rank, "?BROWSE");
        QCOMPARE(ranked->rowCount(), browse->rowCount());
        // The first ranked row shows 1 in column 3.
        QCOMPARE(ranked->item(0, 3)->text(), QString("1"));
        bool region = false;
        for (int r = 0; r < ranked->rowCount(); ++r) {
            // The flag keeps the result for the last row labelled "ВСЕГО ", which must carry code
            // 250 in column 5.
            if (ranked->item(r, 1)->text() == "ВСЕГО ") region = ranked->item(r, 5)->text() == "250";
        }
        QVERIFY(region);
        // isVisibleTo checks the map button against the rank table itself, whatever that window's
        // own state.
        QVERIFY(child<QPushButton>(rank, "?MAP")->isVisibleTo(rank));
        rank->close();

        int pages = 0;
        // The handler is registered before the click because the preview is modal.
        auto preview = fixture::whenModal("Preview", [&](QWidget* w) {
            pages = qobject_cast<ui::PreviewWindow*>(w)->pageCount();
            w->close();
        });
        child<QPushButton>(view, "?PRINT")->click();
        QVERIFY(fixture::shown(preview));
        QVERIFY(pages >= 1);

        // The recording opener keeps the path of the exported workbook, so it can be read back
        // instead of opened.
        auto opener = std::make_unique<platform::RecordingDesktopOpener>();
        auto* opened = opener.get();
        view->setDesktopOpener(std::move(opener));
        child<QPushButton>(view, "?EXCEL")->click();
        QCOMPARE(opened->opened().size(), size_t(1));
        platform::XlsxWorkbook book;
        QVERIFY(platform::XlsxWorkbook::load(opened->opened()[0], book).isOk());
        // The workbook's title is in row 1, column 3.
        QCOMPARE(QString::fromStdString(book.value(1, 3).text), QString("Общая заболеваемость населения на 1000 жителей"));
        // Data rows start at row 11, so the first name there matches the grid's first row.
        QCOMPARE(QString::fromStdString(book.value(11, 1).text), browse->item(0, 1)->text());
        QCOMPARE(viewScript->messages().back(), std::string("Выгрузка в Excel завершена"));

        const QString dir = QString(TAVIR_BUILD_DIR) + "/screenshots";
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(view->grab().save(dir + "/indicators.png"));
        view->close();
        // Closing every subwindow leaves the main window empty.
        window->mdiArea()->closeAllSubWindows();
    }
};

QTEST_MAIN(IndicatorWindowsTest)
#include "indicator_windows_test.moc"
