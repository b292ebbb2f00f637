// The main window over a small installation: menus, toolbar, how commands
// run, the help window, the kept position, and a screenshot.
#include "../app/demo_installation.h"
#include "../entry/choosers_fixture.h"
#include "app/startup.h"
#include "platform/scripted_interaction.h"
#include "ui/app/help_window.h"
#include "ui/app/main_window.h"
#include "ui/app/translations.h"
#include "ui/platform/qt_text.h"
#include "window_test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#ifndef TAVIR_CLI_PATH
// When the build does not define the tool path, it falls back to an empty string so the file still
// compiles. The demo fixture receives this path, and screenshot falls back to the test's own
// installation when no demo comes back.
#define TAVIR_CLI_PATH ""
#endif

using namespace tavir;

namespace {


// A map picture and a help file beside the region's registry.
void addPictures(const std::filesystem::path& dir) {
    // Writes two BMP pictures into dir: a 400×300 blue field with a green ellipse, and a plain
    // 200×120 one. Their file names are the first fields of the help.TXT lines written in
    // initTestCase, so each help topic has a picture to show.
    QImage map(400, 300, QImage::Format_RGB32);
    map.fill(QColor(200, 220, 240));
    QPainter p(&map);
    p.setBrush(QColor(120, 180, 120));
    p.drawEllipse(QRect(60, 40, 280, 220));
    // Ends painting before the image is saved, so the ellipse is finished on the image that goes
    // to disk.
    p.end();
    map.save(QString::fromStdString((dir / "karta.bmp").string()), "BMP");
    QImage topic(200, 120, QImage::Format_RGB32);
    topic.fill(QColor(250, 240, 200));
    topic.save(QString::fromStdString((dir / "vvod.bmp").string()), "BMP");
}

}  // namespace

// Qt Test runs the private slots in their declared order, and all of them share the one window
// built in initTestCase. Later slots therefore see what earlier ones left behind. For example,
// yearEntryTakesTheYearAtOnce sets the working year back to 2014 before it ends.
class MainWindowTest : public QObject {
    Q_OBJECT

private:
    // Each call of the factory makes a new scripted interaction and hands ownership to the caller
    // through the unique_ptr. lastScript keeps a non-owning pointer to the newest one. The QWidget
    // argument is ignored.
    ui::InteractionFactory scriptedWindows() {
        return [this](QWidget*) {
            auto script = std::make_unique<platform::ScriptedInteraction>();
            lastScript = script.get();
            return script;
        };
    }
    // Matches by exact text, so the trailing spaces and '&' marks of the menu captions must be
    // given as they stand.
    QAction* menuItem(const QString& menu, const QString& item) { return fixture::menuItem(window->menuBar(), menu, item); }

    fixture::InstallationFixture fx;
    // Shared by startup, the model and the window; the year test reads and writes globYear here
    // directly.
    app::SharedState state;
    std::unique_ptr<app::MainWindowModel> model;
    // Declared after model, so it is destroyed first, while the model it was built from still
    // exists.
    std::unique_ptr<ui::MainWindow> window;
    // Stays null until some window calls the factory.
    platform::ScriptedInteraction* lastScript = nullptr;

private slots:
    // Builds a small installation: a region, a 2013 year folder, one user-settings record, one
    // program record, the pictures and a two-line help file. Startup runs on it and must succeed.
    // The toolbar test then expects working year 2014 with the range 2013 to 2014.
    void initTestCase() {
        fixture::buildRegion(fx);
        fx.yearDir(2013);
        data::User1 settings;
        settings.TIPUSER = 2;
        settings.CODREG = 5;
        settings.KODUSER = 312;
        settings.NAMEOBL = "Береговой Береговая ЦРБ";
        fx.settings({settings});
        data::NameProg program;
        // The trailing spaces are kept on purpose: captionFromTheProgramRecord expects the window
        // title without them.
        program.PROGA = "Мониторинг здравоохранения Тарвинской области   ";
        program.MAIL = "stat@zdrav.tarvin.example";
        fx.program({program});
        addPictures(fx.dir());
        // Each line holds a picture file name padded to a column, then the topic title; the help
        // list shows the titles in file order.
        fx.text("help.TXT", {"vvod.bmp            Ввод отчетов", "karta.bmp           Карта области"});

        platform::ScriptedInteraction startupUi;
        app::StartupData data;
        QVERIFY(app::startUp(fx.installation(), state, startupUi, 2015, data).isOk());
        // Any message from startup fails the run here, before a window exists.
        QVERIFY(startupUi.messages().empty());
        model = std::make_unique<app::MainWindowModel>(state, std::move(data));
        window = std::make_unique<ui::MainWindow>(fx.installation(), *model, scriptedWindows());
        window->show();
        // Later slots click, type and grab pixels, which needs the window actually on screen.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void captionFromTheProgramRecord() {
        QCOMPARE(window->windowTitle(), QString("Мониторинг здравоохранения Тарвинской области"));
    }

    // Pins each menu's caption and its items in order, including separators: a separator would add
    // an empty text and break the item comparison.
    void menusAndItems() {
        const QList<QPair<QString, QStringList>> expected = {
            {"Ввод отчетов", {"Ввод отчетов", "Список Отчетов", "Межформенные контроли"}},
            {"Контроли",
             {"Полнота Отчетов", "Внутриформенный контроль", "Список контролей", "Своды,показатели", "Печать бланков"}},
            {"&Обмен данными",
             {"Выгрузка отчетов ", "Загрузка отчетов", "Загрузка отчетов из DBF файлов (ПП счета ОМС)",
              "Загрузка отчетов из старого формата"}},
            {"&СЕРВИС",
             {"Настройки пользователя", "Восстановление ключей (индексация баз)",
              "Включение/Выключение форм отчетности", "Выбор принтера"}},
        };
        const QList<QAction*> menus = window->menuBar()->actions();
        QCOMPARE(menus.size(), expected.size());
        // Names the items expected enabled; any item not named here must be disabled. As written,
        // it names all sixteen listed items.
        const QStringList built = {"Настройки пользователя", "Выбор принтера", "Межформенные контроли",
                                   "Внутриформенный контроль", "Список контролей", "Ввод отчетов",
                                   "Печать бланков", "Своды,показатели", "Список Отчетов", "Полнота Отчетов",
                                   "Выгрузка отчетов ", "Загрузка отчетов", "Загрузка отчетов из DBF файлов (ПП счета ОМС)",
                                   "Загрузка отчетов из старого формата", "Восстановление ключей (индексация баз)", "Включение/Выключение форм отчетности"};
        for (int m = 0; m < menus.size(); ++m) {
            QCOMPARE(menus[m]->text(), expected[m].first);
            QStringList items;
            for (QAction* a : menus[m]->menu()->actions()) {
                items << a->text();
                QCOMPARE(a->isEnabled(), built.contains(a->text()));
            }
            QCOMPARE(items, expected[m].second);
        }
    }

    void toolbarControlsAndTips() {
        // Widgets and labels are gathered in toolbar order. Actions without a widget are skipped,
        // and labels are collected apart from the named controls.
        auto* bar = window->findChild<QToolBar*>("?TOOLBAR");
        QVERIFY(bar);
        QStringList names, labels;
        for (QAction* a : bar->actions()) {
            QWidget* w = bar->widgetForAction(a);
            if (auto* label = qobject_cast<QLabel*>(w)) labels << label->text();
            else if (w) names << w->objectName();
        }
        QCOMPARE(names, (QStringList{"?GLOBYEAR", "?GLOBYEAR_S", "?GLOBYEAR_E", "?VERSIA", "?HELP1", "?BUTTON6",
                                     "?BUTTON5", "?NAM:MAIL", "?BUTTON8", "?BUTTON7", "?BUTTON4", "?BUTTON1",
                                     "?BUTTON3"}));
        // Pins only the first three labels, by position, so extra labels after them do not fail
        // the test.
        QVERIFY(labels.indexOf("Год") == 0);
        QVERIFY(labels.indexOf("Период") == 1);
        QVERIFY(labels.indexOf("ПОЧТА") == 2);

        const QList<QPair<QString, QString>> tips = {
            {"?HELP1", "help"},
            {"?BUTTON6", "Сдано отчетов"},
            {"?BUTTON5", "Внутриформенные контроли"},
            {"?BUTTON8", "Загрузка отчетов"},
            {"?BUTTON7", "Выгрузка отчетов"},
            {"?BUTTON4", "Список отчетов, редактирование"},
            {"?BUTTON1", "Свод, разрезы,показатели."},
            {"?BUTTON3", "Ввод отчетов"},
        };
        // Each button must exist, with its exact tooltip. It must be enabled exactly when it is
        // named in the condition below. All eight listed names are in that condition, so the
        // faint-picture check only runs if the list and the condition drift apart.
        for (const auto& [name, tip] : tips) {
            auto* button = bar->findChild<QToolButton*>(name);
            QVERIFY2(button, qPrintable(name));
            QCOMPARE(button->toolTip(), tip);
            QCOMPARE(button->isEnabled(), name == "?HELP1" || name == "?BUTTON5" || name == "?BUTTON3" ||
                                              name == "?BUTTON1" || name == "?BUTTON4" || name == "?BUTTON6" ||
                                              name == "?BUTTON7" || name == "?BUTTON8");
            // A disabled button looks it: its picture is faint.
            if (!button->isEnabled()) {
                // Sums the alpha of every pixel of the icon drawn at toolbar size in the given
                // mode: a rough measure of how much is drawn.
                auto ink = [&](QIcon::Mode mode) {
                    const QImage image = button->icon().pixmap(bar->iconSize(), mode).toImage();
                    double alpha = 0;
                    for (int y = 0; y < image.height(); ++y) {
                        for (int x = 0; x < image.width(); ++x) alpha += qAlpha(image.pixel(x, y));
                    }
                    return alpha;
                };
                // The disabled picture must carry under half the ink. For example, a normal sum of
                // 1000 needs a disabled sum below 500.
                QVERIFY2(ink(QIcon::Disabled) < ink(QIcon::Normal) * 0.5, qPrintable(name));
            }
        }
        QCOMPARE(bar->findChild<QLineEdit*>("?GLOBYEAR")->text(), QString("2014"));
        QVERIFY(bar->findChild<QLineEdit*>("?GLOBYEAR")->font().bold());
        QCOMPARE(bar->findChild<QLineEdit*>("?GLOBYEAR_S")->text(), QString("2013"));
        QCOMPARE(bar->findChild<QLineEdit*>("?GLOBYEAR_E")->text(), QString("2014"));
        QCOMPARE(bar->findChild<QLineEdit*>("?VERSIA")->text(), QString("Версия ПП 2.1.4 от 24.01.12"));
        QCOMPARE(bar->findChild<QLineEdit*>("?NAM:MAIL")->text(), QString("stat@zdrav.tarvin.example"));
    }

    // The year entry, once accepted, is the working year, even outside the range.
    void yearEntryTakesTheYearAtOnce() {
        // Typing alone leaves the working year alone; only Return commits it, and 2016 is accepted
        // even though the range shown is 2013 to 2014.
        auto* entry = window->findChild<QLineEdit*>("?GLOBYEAR");
        entry->setFocus();
        entry->selectAll();
        QTest::keyClicks(entry, "2016");
        QCOMPARE(state.globYear.load(), 2014);
        QTest::keyClick(entry, Qt::Key_Return);
        QCOMPARE(state.globYear.load(), 2016);
        // A procedure's year check moves the working year; the toolbar follows.
        state.globYear = 2014;
        // Polls instead of comparing at once, since the entry is not required to change within the
        // assignment itself. This also puts 2014 back for the slots that follow.
        QTRY_COMPARE(entry->text(), QString("2014"));
    }

    // A command on the main window's thread holds the main window until its
    // window closes; the help button likewise.
    void blockingCommandsBlock() {
        // title is the expected caption of the modal window. closeButton is the object name of the
        // button that dismisses it; empty means the window is closed directly.
        struct Blocking {
            QString title;
            std::function<void()> start;
            QString closeButton;
        };
        const QList<Blocking> commands = {
            {"Реквизиты для выгрузки загрузки файлов",
             [this] { menuItem("&СЕРВИС", "Настройки пользователя")->trigger(); }, "?CLOSE"},
            {"Справка", [this] { window->findChild<QToolButton*>("?HELP1")->click(); }, ""},
            {"Полнота отчета ", [this] { menuItem("Контроли", "Полнота Отчетов")->trigger(); }, ""},
        };
        // The zero-delay timer can only fire once an event loop runs, which happens inside the
        // modal window while start() has not yet returned. returned being false then proves the
        // command blocks. If no modal window opens, seen stays empty when start() returns, and the
        // title comparison fails.
        for (const auto& command : commands) {
            bool returned = false;
            QString seen;
            bool blocked = false;
            QTimer::singleShot(0, this, [&] {
                QWidget* modal = QApplication::activeModalWidget();
                if (!modal) return;
                seen = modal->windowTitle();
                blocked = !returned && modal->windowModality() == Qt::ApplicationModal;
                if (command.closeButton.isEmpty()) {
                    modal->close();
                } else {
                    modal->findChild<QPushButton*>(command.closeButton)->click();
                }
            });
            command.start();
            returned = true;
            QCOMPARE(seen, command.title);
            QVERIFY(blocked);
            // Blocking commands must leave nothing behind in the frame's sub-window area.
            QCOMPARE(window->mdiArea()->subWindowList().size(), 0);
        }
    }

    // Windows of their own join the frame and leave the main window usable.
    void ownWindowsDoNotBlock() {
        // Both windows become sub-windows of the frame; no modal window appears, and the main
        // window stays enabled.
        window->open(new QLabel("первое"), app::Launch::NewThread);
        window->open(new QLabel("второе"), app::Launch::NewThread);
        QCOMPARE(window->mdiArea()->subWindowList().size(), 2);
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(window->isEnabled());
        // Closing may finish later through the event loop, hence the polling comparison.
        window->mdiArea()->closeAllSubWindows();
        QTRY_COMPARE(window->mdiArea()->subWindowList().size(), 0);

        // A window of the frame opens where the user left one of its kind,
        // and never beyond the frame's area.
        auto reopened = [this](const QRect& left) -> QMdiSubWindow* {
            // Every probe gets the same object name, so each call opens a window of the same kind.
            auto* probe = new QLabel("место");
            probe->setObjectName("Probe");
            window->open(probe, app::Launch::NewThread);
            QMdiSubWindow* sub = window->mdiArea()->subWindowList().value(0);
            // With a null rectangle the open sub-window is returned as is. Otherwise it is placed
            // at left, closed, and the pointer is returned only as a success flag once the area is
            // empty.
            if (!sub || left.isNull()) return sub;
            sub->setGeometry(left);
            sub->close();
            return QTest::qWaitFor([this] { return window->mdiArea()->subWindowList().isEmpty(); }) ? sub : nullptr;
        };
        // Leaves a window of this kind at (30, 40) with size 260×120.
        QVERIFY(reopened(QRect(30, 40, 260, 120)));
        QMdiSubWindow* sub = reopened({});
        QVERIFY(sub);
        QCOMPARE(sub->geometry(), QRect(30, 40, 260, 120));
        // A left edge at x = 5000 lies far outside the area; the next reopen must fit wholly
        // inside the viewport.
        sub->setGeometry(5000, 40, 260, 120);
        sub->close();
        QTRY_COMPARE(window->mdiArea()->subWindowList().size(), 0);
        sub = reopened({});
        QVERIFY(sub);
        QVERIFY(window->mdiArea()->viewport()->rect().contains(sub->geometry()));
        sub->close();
        QTRY_COMPARE(window->mdiArea()->subWindowList().size(), 0);
    }

    void helpWindowTopics() {
        // The two topics come from help.TXT. The second one, the map, starts selected with its
        // picture loaded.
        ui::HelpWindow help(fx.installation(), scriptedWindows(), 2, false, "поддержка");
        auto* list = help.findChild<QListWidget*>("?LIST");
        auto* picture = help.findChild<QLabel*>("?IMAGE");
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(0)->text(), QString("Ввод отчетов"));
        QCOMPARE(list->currentRow(), 1);
        QVERIFY(!picture->pixmap().isNull());
        help.show();
        QVERIFY(QTest::qWaitForWindowExposed(&help));
        // A click below the last line chooses no topic.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, list->viewport()->height() - 5));
        QCOMPARE(picture->text(), QString("Раздел не выбран"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        QVERIFY(!picture->pixmap().isNull());
        QTest::keyClick(list, Qt::Key_Escape);
        QVERIFY(!help.isVisible());
    }

    // Qt's own dialogs speak Russian: their standard buttons say so.
    void qtDialogsInRussian() {
        // The check goes through the QPlatformTheme context, where Qt's standard button texts
        // live.
        QVERIFY(ui::loadQtTranslations());
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Отмена"));
    }

    void positionKeptInIni() {
        // A second window on the same installation and model. Closing it must write tavir.INI
        // beside the installation, and a window built afterwards starts at the kept 700×500
        // without being shown.
        ui::MainWindow first(fx.installation(), *model, scriptedWindows());
        first.show();
        first.resize(700, 500);
        first.close();
        QVERIFY(QFile::exists(QString::fromStdString((fx.dir() / "tavir.INI").string())));
        ui::MainWindow second(fx.installation(), *model, scriptedWindows());
        QCOMPARE(second.size(), QSize(700, 500));
    }

    // From the demo installation when tavir-cli can write it, else from the test's own.
    void screenshot() {
        // TAVIR_BUILD_DIR has no fallback here and must come from the build; mkpath creates the
        // folder when it is missing.
        const QString dir = QString(TAVIR_BUILD_DIR) + "/screenshots";
        QVERIFY(QDir().mkpath(dir));
        auto demo = fixture::demoInstallation(TAVIR_BUILD_DIR, TAVIR_CLI_PATH);
        if (!demo) {
            qInfo("tavir-cli demo is not available yet: the screenshot shows the test's own installation");
            window->resize(1280, 720);
            // Lets the resize be laid out before the window is grabbed.
            QApplication::processEvents();
            QVERIFY(window->grab().save(dir + "/main_window.png"));
            return;
        }
        const data::Installation installation(*demo);
        app::SharedState demoState;
        platform::ScriptedInteraction quiet;
        app::StartupData data;
        // Starts on the demo with the current calendar year, so what the picture shows follows the
        // year it is taken.
        QVERIFY(app::startUp(installation, demoState, quiet, app::currentCalendarYear(), data).isOk());
        app::MainWindowModel demoModel(demoState, std::move(data));
        ui::MainWindow demoWindow(installation, demoModel, scriptedWindows());
        demoWindow.resize(1280, 720);
        demoWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&demoWindow));
        QVERIFY(demoWindow.grab().save(dir + "/main_window.png"));
    }
};

// Qt Test's QTEST_MAIN creates the application object and runs the slots; the .moc include is
// needed because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
