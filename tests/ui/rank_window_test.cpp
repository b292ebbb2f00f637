// The rank table window and the map options window on the demo
// installation: the ranked list, "Расчет ", the reassignment to edited
// bounds, "Excel", and "Карта" writing the page and handing it to the
// desktop opener (or, on "&Cancel", writing nothing).
#include "../app/demo_installation.h"
#include "data/record_binding.h"
#include "data/records.h"
#include "platform/cp1251.h"
#include "platform/scripted_interaction.h"
#include "ui/analysis/rank_view.h"
#include "window_test_support.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#ifndef TAVIR_CLI_PATH
// Lets the test build when no CLI path is given.
#define TAVIR_CLI_PATH ""
#endif

using namespace tavir;
using fixture::child;

// Shares one demo installation prepared in initTestCase; each test opens its own window through
// open(), which keeps pointers to the scripted interaction and the recording opener so checks can
// read the messages shown and the files opened.
class RankWindowTest : public QObject {
    Q_OBJECT

private:
    std::filesystem::path demo;
    // Points at the interaction the window's factory last created; the window owns it, and each
    // new window replaces the pointer.
    platform::ScriptedInteraction* script = nullptr;
    // Owned by the current window; records the paths handed to the desktop opener instead of
    // opening them.
    platform::RecordingDesktopOpener* opener = nullptr;

    // The demo's districts with the texts an indicator column shows for
    // them: a whole number, decimals to cut, a fraction text and a blank.
    analysis::RankInput byDistricts() {
        std::vector<data::Region1> districts;
        // An unreadable district file gives an empty input.
        if (!data::readAll(data::Installation(demo).region1File(), districts)) return {};
        analysis::RankInput in;
        in.districtMode = true;
        in.year = 2026;
        in.title = "Заболеваемость: Всего";
        in.columnName = "На 1000 населения";
        in.columnPicture = "@N8.2";
        // The first five districts get these texts; every other district gets "2".
        const std::vector<std::string> texts{"10", "7,5", "  1/3", "", "4,259"};
        for (size_t i = 0; i < districts.size(); ++i) {
            in.rows.push_back({districts[i].NAME, "", i < texts.size() ? texts[i] : "2", districts[i].CODREG});
        }
        // The region's own row, with value 6,1 and kRegionCode.
        in.rows.push_back({"Область", "", "6,1", analysis::kRegionCode});
        return in;
    }

    QPointer<ui::RankView> open(analysis::RankInput input) {
        // The factory is called by the window, so script is set only once the window asks for its
        // interaction.
        ui::RankView* w = ui::openRankTable(
            data::Installation(demo),
            [this](QWidget*) {
                auto s = std::make_unique<platform::ScriptedInteraction>();
                script = s.get();
                return s;
            },
            std::move(input), nullptr);
        auto recording = std::make_unique<platform::RecordingDesktopOpener>();
        opener = recording.get();
        w->setDesktopOpener(std::move(recording));
        return w;
    }

    // The map page lands in the demo folder's root.
    std::filesystem::path page() const { return demo / "index.html"; }

private slots:
    void initTestCase() {
        fixture::workInScratchFolder();
        auto dir = fixture::demoInstallation(TAVIR_BUILD_DIR, TAVIR_CLI_PATH);
        if (!dir) QSKIP("tavir-cli demo is not available");
        demo = *dir;
    }

    void ranksAndRecalculates() {
        auto w = open(byDistricts());
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->windowTitle(), QString("Ранговая таблица"));
        auto* list = child<QTableWidget>(w, "?BROWSE");
        // Rows are sorted by value, highest first.
        QCOMPARE(list->rowCount(), 31);  // 30 districts and units, the region
        QCOMPARE(list->horizontalHeaderItem(4)->text(), QString("Диапазон"));
        QStringList data = fixture::listColumn(list, 2);
        // Comma decimals are read, and 4,259 shows as 4.25, cut rather than rounded; the fraction
        // text and the blank count as 0.00.
        QCOMPARE(data.mid(0, 4), (QStringList{"   10.00", "    7.50", "    6.10", "    4.25"}));
        QCOMPARE(data.back(), QString("    0.00"));
        // Equal values share a rank: the districts given "2" all get rank 5.
        QCOMPARE(fixture::listColumn(list, 3).mid(0, 6), (QStringList{"1", "2", "3", "4", "5", "5"}));
        QCOMPARE(fixture::listColumn(list, 5).at(2), QString("250"));
        QVERIFY(child<QPushButton>(w, "?MAP")->isVisibleTo(w));
        QVERIFY(!child<QPushButton>(w, "?PRINT")->isEnabled());
        // Min 0 (the fraction and the blank), Max 10, three ranges.
        QCOMPARE(child<QLineEdit>(w, "?D2:1")->text(), QString("3.33"));
        QCOMPARE(child<QLineEdit>(w, "?D2:3")->text(), QString("10.00"));
        QCOMPARE(child<QLineEdit>(w, "?D1:4")->text(), QString("0.00"));

        auto* n = child<QSpinBox>(w, "?N");
        n->setValue(7);
        // The range count is held between 1 and 5.
        QCOMPARE(n->value(), 5);
        n->setValue(0);
        QCOMPARE(n->value(), 1);
        n->setValue(2);
        child<QLineEdit>(w, "?MIN")->setText("2");
        child<QLineEdit>(w, "?MAX")->setText("12");
        // Nothing changes before the calculation.
        QCOMPARE(child<QLineEdit>(w, "?D2:1")->text(), QString("3.33"));
        child<QPushButton>(w, "?CALCULATE")->click();
        // Step (12 − 2) / 2 = 5: range 1 ends at 7.00, and the unused third bound is cleared to
        // 0.00.
        QCOMPARE(child<QLabel>(w, "?STEP")->text(), QString("5"));
        QCOMPARE(child<QLineEdit>(w, "?D2:1")->text(), QString("7.00"));
        QCOMPARE(child<QLineEdit>(w, "?D2:3")->text(), QString("0.00"));
        // 10 and 7.5 lie above 7 and fall in range 2; 6.1, 4.25 and 2 fall in range 1.
        QCOMPARE(fixture::listColumn(list, 4).mid(0, 5), (QStringList{"2", "2", "1", "1", "1"}));

        // Range 2 narrowed to 7-9: 10 keeps its number, 7.5 stays in range 2.
        child<QLineEdit>(w, "?D2:2")->setText("9");
        child<QPushButton>(w, "?REASSIGN")->click();
        QCOMPARE(fixture::listColumn(list, 4).mid(0, 2), (QStringList{"2", "2"}));
        // A comma is accepted, and 7.5 equal to range 1's upper bound now falls in range 1, so the
        // bound belongs to the lower range.
        child<QLineEdit>(w, "?D2:1")->setText("7,5");
        child<QPushButton>(w, "?REASSIGN")->click();
        QCOMPARE(fixture::listColumn(list, 4).at(1), QString("1"));

        const QString shots = QString(TAVIR_BUILD_DIR) + "/screenshots";
        QVERIFY(QDir().mkpath(shots));
        QVERIFY(w->grab().save(shots + "/rank_table.png"));

        child<QPushButton>(w, "?EXCEL")->click();
        // The export reports its end and hands one file to the opener.
        QCOMPARE(script->messages().back(), std::string("Выгрузка в Excel завершена"));
        QCOMPARE(opener->opened().size(), size_t(1));
        w->close();
        // The window deletes itself on close, which the QPointer sees as null.
        QTRY_VERIFY(!w);
    }

    void mapWritesThePageAndOpensIt() {
        // Removed first so that its presence later shows the map wrote it.
        std::filesystem::remove(page());
        auto w = open(byDistricts());
        QVERIFY(QTest::qWaitForWindowExposed(w));
        auto options = fixture::whenModal("MapOptions", [](QWidget* d) {
            QCOMPARE(d->windowTitle(), QString("Карта"));
            // The options window opens with these defaults: values and region value off, title and
            // legend on, font 1, scheme 1.
            QVERIFY(!child<QCheckBox>(d, "?VALUES")->isChecked());
            QVERIFY(child<QCheckBox>(d, "?SHOWTITLE")->isChecked());
            QVERIFY(child<QCheckBox>(d, "?LEGEND")->isChecked());
            QVERIFY(!child<QCheckBox>(d, "?REGIONVALUE")->isChecked());
            QVERIFY(child<QRadioButton>(d, "?FONT:1")->isChecked());
            QVERIFY(child<QRadioButton>(d, "?SCHEME:1")->isChecked());
            QCOMPARE(child<QRadioButton>(d, "?SCHEME:4")->text(), QString(" 4"));
            // The unlabelled schemes are told apart by their class colours.
            QVERIFY(child<QRadioButton>(d, "?SCHEME:5")->text().isEmpty());
            const QImage samples = child<QRadioButton>(d, "?SCHEME:5")->icon().pixmap(100, 14).toImage();
            QVERIFY(!samples.isNull());
            QVERIFY(samples.pixelColor(10, 7) != samples.pixelColor(90, 7));
            QVERIFY(d->grab().save(QString(TAVIR_BUILD_DIR) + "/screenshots/map_options.png"));
            child<QCheckBox>(d, "?VALUES")->setChecked(true);
            child<QCheckBox>(d, "?REGIONVALUE")->setChecked(true);
            child<QRadioButton>(d, "?FONT:3")->setChecked(true);
            child<QRadioButton>(d, "?SCHEME:6")->setChecked(true);
            child<QPushButton>(d, "?OK")->click();
        });
        child<QPushButton>(w, "?MAP")->click();
        // Confirms the options window actually opened and its action ran.
        QVERIFY(fixture::shown(options));
        QCOMPARE(script->messages().back(), std::string("счас запустится explorer"));
        QCOMPARE(opener->opened(), (std::vector<std::filesystem::path>{page()}));
        std::vector<std::string> lines;
        QVERIFY(platform::readTextLines(page(), lines).isOk());
        QCOMPARE(lines.at(7), std::string("<H3 align=center>Заболеваемость: Всего</H3>"));
        auto has = [&](const std::string& piece) {
            return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(piece) != std::string::npos; });
        };
        // The picture path is scheme 6, class 3, layer 1: the district valued 10 in the last of
        // three ranges.
        QVERIFY(has("\"Images/6/3/1.gif\""));  // 10 in the last of three ranges
        QVERIFY(has("<font Size=1>Березовский</FONT>"));
        // Shown because the region value box was checked; 6,1 is written as 6.1.
        QVERIFY(has("Показатель по области <B> 6.1</B>"));

        // "&Cancel" writes nothing.
        std::filesystem::remove(page());
        auto cancel = fixture::whenModal("MapOptions", [](QWidget* d) { child<QPushButton>(d, "?CANCEL")->click(); });
        child<QPushButton>(w, "?MAP")->click();
        QVERIFY(fixture::shown(cancel));
        QVERIFY(!std::filesystem::exists(page()));
        // Cancel leaves the opener's count at the one page from before.
        QCOMPARE(opener->opened().size(), size_t(1));
        w->close();
        QTRY_VERIFY(!w);
    }

    void noMapOutsideDistrictMode() {
        analysis::RankInput in = byDistricts();
        in.districtMode = false;
        auto w = open(in);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Outside district mode the map button is hidden.
        QVERIFY(!child<QPushButton>(w, "?MAP")->isVisibleTo(w));
        QCOMPARE(child<QLineEdit>(w, "?MIN")->text(), QString("10"));
        QCOMPARE(child<QLineEdit>(w, "?MAX")->text(), QString("0"));
        w->close();
        QTRY_VERIFY(!w);
    }
};

QTEST_MAIN(RankWindowTest)
#include "rank_window_test.moc"
