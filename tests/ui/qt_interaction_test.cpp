/*
 * Tests the Qt side of the interaction port: pick lists, question boxes, messages, period entry,
 * text entry and the progress dialog. Each test makes a QtInteraction whose window positions go to
 * a tavir.INI in a temporary folder. It schedules an action with whenOpen before calling the
 * blocking port method, and then checks what that method returned. The action finds the modal
 * window by its object name and reads its children by their "?" names. It then ends the window by
 * a key, a click or close(). Windows that never open are collected in `failures`, which init
 * clears and cleanup checks.
 */
#include "ui/platform/pick_window.h"
#include "ui/platform/qt_interaction.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

using namespace tavir;

namespace {

// Reports of windows that never opened; cleanup fails the current test when the list is not empty.
QStringList failures;

// Acts on the modal window named `name` as soon as it is open; modal windows
// block in exec(), so the test's part runs from their event loop. A check
// that fails there closes the window, so the test ends instead of hanging.
void whenOpen(const QString& name, std::function<void(QWidget*)> act, int tries = 300) {
    // Polls every 10 ms, so the default 300 tries wait about 3 seconds (300 × 10 ms); the lambda
    // captures by value because it runs after whenOpen has returned.
    QTimer::singleShot(10, [=] {
        // QPointer turns null if the window is destroyed while act runs, so the close below never
        // touches a deleted widget.
        QPointer<QWidget> modal = QApplication::activeModalWidget();
        // Another modal window, or one not yet visible, is not acted on; it just means trying
        // again on the next tick.
        if (modal && modal->isVisible() && modal->objectName() == name) {
            act(modal);
            // A failed QCOMPARE or QVERIFY returns from act early, leaving the window open;
            // closing it lets the blocking port call return and the test end.
            if (QTest::currentTestFailed() && modal && modal->isVisible()) modal->close();
        } else if (tries > 0) {
            // Each retry arms a fresh single-shot timer from the event loop, so waiting does not
            // deepen the call stack.
            whenOpen(name, act, tries - 1);
        } else {
            failures << "window " + name + " did not open";
        }
    });
}

// startLine 1 makes the second line current on opening, and "Forms" is both the object name
// whenOpen looks for and the INI section the window's position is saved under.
platform::PickRequest formsRequest() {
    platform::PickRequest request;
    request.caption = "ФОРМЫ";
    request.columns = {{"id", 4, platform::Align::Right, true}, {"код", 6}, {"наименование", 30}};
    request.lines = {{"1", "12", "Сведения о лечебно-профилактическом учреждении"},
                     {"7", "14", "Деятельность стационара"},
                     {"30", "30", "Сведения о медицинском учреждении"}};
    request.status = "Enter-выбор из списка";
    request.startLine = 1;
    request.name = "Forms";
    return request;
}

// The pick window's list is found by its object name.
QTreeWidget* listOf(QWidget* window) { return window->findChild<QTreeWidget*>("?BROWSE:1"); }

}  // namespace

class QtInteractionTest : public QObject {
    Q_OBJECT
private slots:
    void init() { failures.clear(); }
    // Turns failures recorded outside the slot, by timer callbacks, into a failure of the test
    // that scheduled them.
    void cleanup() { QVERIFY2(failures.isEmpty(), qPrintable(failures.join("; "))); }

    void pickShowsTheRequestAndTakesALineWithEnter();
    void pickTakesALineWithADoubleClick();
    void pickTakesNoneWithEscAndGivesTheExtraButton();
    void pickKeepsItsPositionInTheIniFile();
    void askGivesTheButtonNumberAndZeroWhenClosed();
    void messageBreaksLinesAtBars();
    void periodWindowRefusesQuarterSixAndTakesThree();
    void periodWindowClosedGivesZero();
    void enterTextGivesTheTextOrNone();
    void progressCanBeCancelled();

private:
    // Positions go to tavir.INI in dir_, never the working folder's file; dir_ lives as long as
    // the test object, so a position saved by one test is still there for the next.
    ui::WindowPositions positions() const { return ui::WindowPositions(dir_.filePath("tavir.INI").toStdString()); }
    QTemporaryDir dir_;
};

void QtInteractionTest::pickShowsTheRequestAndTakesALineWithEnter() {
    ui::QtInteraction port(nullptr, positions());
    whenOpen("Forms", [](QWidget* window) {
        QCOMPARE(window->windowTitle(), QString("ФОРМЫ"));
        QTreeWidget* list = listOf(window);
        QVERIFY(list);
        QCOMPARE(list->headerItem()->text(2), QString("наименование"));
        QCOMPARE(list->topLevelItem(2)->text(2), QString("Сведения о медицинском учреждении"));
        // Masks out the vertical bits so only the id column's right alignment is compared.
        QCOMPARE(list->topLevelItem(0)->textAlignment(0) & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));
        // Widths in characters: the name column is several times the id column.
        QVERIFY(list->columnWidth(2) > 4 * list->columnWidth(0));
        QCOMPARE(window->findChild<QLabel*>("?STATUS")->text(), QString("Enter-выбор из списка"));
        // startLine 1 from formsRequest: the second line is current, and Down then Return takes
        // index 2.
        QCOMPARE(list->indexOfTopLevelItem(list->currentItem()), 1);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
    });
    // pick blocks in the window's own event loop, where the action scheduled above runs; the
    // result is the zero-based line index.
    QCOMPARE(port.pick(formsRequest()), std::optional<int>(2));
}

void QtInteractionTest::pickTakesALineWithADoubleClick() {
    ui::QtInteraction port(nullptr, positions());
    whenOpen("Forms", [](QWidget* window) {
        QTreeWidget* list = listOf(window);
        // Centre of the first line in viewport coordinates, which the mouse events sent to the
        // viewport expect.
        const QPoint point = list->visualItemRect(list->topLevelItem(0)).center();
        // A single click only moves the selection.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, point);
        QVERIFY(window->isVisible());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, point);
    });
    QCOMPARE(port.pick(formsRequest()), std::optional<int>(0));
}

void QtInteractionTest::pickTakesNoneWithEscAndGivesTheExtraButton() {
    ui::QtInteraction port(nullptr, positions());
    whenOpen("Forms", [](QWidget* window) { QTest::keyClick(listOf(window), Qt::Key_Escape); });
    // Esc gives an empty optional, not a line index.
    QCOMPARE(port.pick(formsRequest()), std::optional<int>());

    platform::PickRequest request = formsRequest();
    request.heading = "Тарвинский район";
    request.extraButton = "Ввод по району";
    whenOpen("Forms", [](QWidget* window) {
        QCOMPARE(window->findChild<QLabel*>("?HEADING")->text(), QString("Тарвинский район"));
        auto* extra = window->findChild<QPushButton*>("?EXTRA");
        QVERIFY(extra);
        QCOMPARE(extra->text(), QString("Ввод по району"));
        extra->click();
    });
    // The extra button returns kPickExtraButton in place of a line number.
    QCOMPARE(port.pick(request), std::optional<int>(platform::kPickExtraButton));
}

void QtInteractionTest::pickKeepsItsPositionInTheIniFile() {
    ui::QtInteraction port(nullptr, positions());
    const QRect placed(40, 50, 420, 310);
    whenOpen("Forms", [placed](QWidget* window) {
        window->setGeometry(placed);
        QTest::keyClick(listOf(window), Qt::Key_Escape);
    });
    // The result is ignored; the window saves its geometry even when left with Esc.
    port.pick(formsRequest());
    QSettings ini(dir_.filePath("tavir.INI"), QSettings::IniFormat);
    QCOMPARE(ini.value("Forms/Width").toInt(), 420);
    QCOMPARE(ini.value("Forms/Y").toInt(), 50);

    QRect reopened;
    whenOpen("Forms", [&reopened](QWidget* window) {
        reopened = window->geometry();
        QTest::keyClick(listOf(window), Qt::Key_Escape);
    });
    port.pick(formsRequest());
    // The second pick restores exactly the geometry saved by the first.
    QCOMPARE(reopened, placed);

    // Without a path the file is tavir.INI of the working directory, in
    // whatever letter case the installation has it.
    QTemporaryDir workdir;
    // Creates an empty file in another letter case; the temporary QFile closes it at the end of
    // the statement.
    QFile(workdir.filePath("TAVIR.ini")).open(QIODevice::WriteOnly);
    const QString previous = QDir::currentPath();
    QDir::setCurrent(workdir.path());
    const QString file = ui::WindowPositions().file();
    // The working folder is restored before the comparison, so a failing check cannot leave the
    // process in the scratch folder.
    QDir::setCurrent(previous);
    QCOMPARE(QFileInfo(file).fileName(), QString("TAVIR.ini"));
}

void QtInteractionTest::askGivesTheButtonNumberAndZeroWhenClosed() {
    ui::QtInteraction port(nullptr, positions());
    whenOpen("Ask", [](QWidget* box) {
        // The bar in the question becomes a line break; buttons are numbered from 1 in the order
        // given.
        QCOMPARE(box->findChild<QLabel*>("?TEXT")->text(), QString("Сохранить отчет ?\nданные изменены"));
        // The ampersand stays in the button text as its access letter.
        QCOMPARE(box->findChild<QPushButton*>("?BUTTON1")->text(), QString("&Да"));
        box->findChild<QPushButton*>("?BUTTON2")->click();
    });
    QCOMPARE(port.ask("Сохранить отчет ?|данные изменены", "&Да|&Нет"), 2);

    whenOpen("Ask", [](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
    // Esc answers 0, like closing the box below.
    QCOMPARE(port.ask("Сохранить отчет ?", "&Да|&Нет"), 0);

    whenOpen("Ask", [](QWidget* box) { box->close(); });
    QCOMPARE(port.ask("Удалить ?", "&Выход"), 0);

    // Enter presses the first button; an access letter alone presses its own.
    whenOpen("Ask", [](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); });
    QCOMPARE(port.ask("Сохранить отчет ?", "&Да|&Нет"), 1);
    whenOpen("Ask", [](QWidget* box) {  // QTest types Latin letters only
        // The event carries the letter as text; it is the access letter of "&Нет", so the answer
        // is 2 even with a third button present.
        QKeyEvent press(QEvent::KeyPress, 0x041D, Qt::NoModifier, "н");
        QApplication::sendEvent(box, &press);
    });
    QCOMPARE(port.ask("Сохранить отчет ?", "&Да|&Нет|&Отмена"), 2);
}

void QtInteractionTest::messageBreaksLinesAtBars() {
    // The message box takes its title from the application display name.
    QApplication::setApplicationDisplayName("Мониторинг");
    ui::QtInteraction port(nullptr, positions());
    QString shown;
    whenOpen("Message", [&shown](QWidget* box) {
        shown = static_cast<QMessageBox*>(box)->text();
        QCOMPARE(static_cast<QMessageBox*>(box)->textFormat(), Qt::PlainText);
        QCOMPARE(box->windowTitle(), QString("Мониторинг"));
        QTest::keyClick(box, Qt::Key_Return);
    });
    port.message("Проверте путь-последний знак \\|<b>Записано</b>");
    // Only the bar becomes a line break; the backslash before it stays, and the plain-text format
    // shows "<b>" literally.
    QCOMPARE(shown, QString("Проверте путь-последний знак \\\n<b>Записано</b>"));
}

void QtInteractionTest::periodWindowRefusesQuarterSixAndTakesThree() {
    ui::QtInteraction port(nullptr, positions());
    QStringList errors;
    whenOpen("Period", [&errors](QWidget* window) {
        QCOMPARE(window->findChild<QLabel*>("?WORD")->text(), QString("квартал"));
        // The window names the form it asks for.
        QCOMPARE(window->findChild<QLabel*>("?FORM")->text(), QString("Ф5 Сведения о прививках"));
        auto* entry = window->findChild<QLineEdit*>("?MES");
        auto* proceed = window->findChild<QPushButton*>("?CONTINUE");
        QCOMPARE(proceed->text(), QString("Продолжить"));
        entry->clear();
        QTest::keyClicks(entry, "6");
        // Scheduled before the click because the click runs the message box's own modal loop and
        // returns only once it is closed.
        whenOpen("Message", [&errors](QWidget* box) {
            errors << static_cast<QMessageBox*>(box)->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        proceed->click();  // returns once the message box is closed
        // The error box joins its two lines with a newline; 6 is refused because only 1 to 5 is
        // allowed here.
        QCOMPARE(errors, QStringList{"Ошибка\nДопустимо число от 1 до 5"});
        QVERIFY(window->isVisible());
        entry->clear();
        QTest::keyClicks(entry, "3");
        QTest::keyClick(entry, Qt::Key_Return);
    });
    QCOMPARE(port.period({2, 0, "Ф5 Сведения о прививках"}), int64_t{3});
    // Entering 3 brought no second error.
    QCOMPARE(errors.size(), 1);
}

void QtInteractionTest::periodWindowClosedGivesZero() {
    ui::QtInteraction port(nullptr, positions());
    whenOpen("Period", [](QWidget* window) {
        // The entry starts filled from the request, here 5.
        QCOMPARE(window->findChild<QLineEdit*>("?MES")->text(), QString("5"));
        window->close();
    });
    QCOMPARE(port.period({1, 5}), int64_t{0});
    // Annual forms are never asked.
    QCOMPARE(port.period({0, 0}), int64_t{0});
}

void QtInteractionTest::enterTextGivesTheTextOrNone() {
    ui::QtInteraction port(nullptr, positions());
    whenOpen("EnterText", [](QWidget* dialog) {
        QCOMPARE(dialog->windowTitle(), QString("Разрез"));
        QCOMPARE(qobject_cast<QInputDialog*>(dialog)->okButtonText(), QString("Продолжить"));
        auto* entry = dialog->findChild<QLineEdit*>();
        QCOMPARE(entry->text(), QString("старое"));
        entry->selectAll();
        // insert replaces the selected old text.
        entry->insert("Койки 2014");  // QTest types Latin letters only
        QTest::keyClick(entry, Qt::Key_Return);
    });
    QCOMPARE(port.enterText("Разрез", "Имя:", "старое", "Продолжить"), std::optional<std::string>("Койки 2014"));
    // The accepting button is the caller's ("Добавить" of the breakdown's name window).
    whenOpen("EnterText", [](QWidget* dialog) {
        QCOMPARE(qobject_cast<QInputDialog*>(dialog)->okButtonText(), QString("Добавить"));
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    // Esc gives an empty optional rather than an empty string.
    QCOMPARE(port.enterText("Название разреза", "Имя:", "", "Добавить"), std::optional<std::string>());
}

void QtInteractionTest::progressCanBeCancelled() {
    QWidget owner;
    // The progress dialog is a child of owner, found below by its object name "Progress".
    ui::QtInteraction port(&owner, positions());
    auto progress = port.progress("Свод");
    auto* dialog = owner.findChild<QProgressDialog*>("Progress");
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QString("Свод"));
    // A total of 2^40 does not fit in int; the dialog's value must still stay within 0 and its
    // maximum.
    progress->update(10, int64_t{1} << 40, "Район 5");  // beyond int: scaled, not wrapped
    QTest::qWait(60);
    progress->update(int64_t{1} << 39, int64_t{1} << 40, "Район 6");
    QVERIFY(dialog->value() >= 0 && dialog->value() <= dialog->maximum());
    QVERIFY(!progress->cancelled());
    // The dialog's first push button, its cancel button, sets the cancelled flag.
    dialog->findChild<QPushButton*>()->click();
    QVERIFY(progress->cancelled());
    progress.reset();
    // Destroying the progress object removes its dialog from the owner.
    QVERIFY(!owner.findChild<QProgressDialog*>("Progress"));
}

QTEST_MAIN(QtInteractionTest)
#include "qt_interaction_test.moc"
