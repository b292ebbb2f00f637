/*
 * Runs the report import window over a ReportImport model through three stacked pages: a path
 * page, a per-facility page and a page for consolidated reports. open() fills the path choices
 * from the model's candidates. proceed hands the path and the consolidated flag to the model. When
 * the model finds something, proceed switches to page 2 for a consolidated load, or to page 1
 * otherwise. Each user action calls into the model and then redraws the affected tables from it,
 * since the tables hold copies of model data. The consolidated flag set at proceed also decides
 * which table showLines draws into.
 */
#include "ui/exchange/report_import_window.h"

#include "ui/platform/qt_text.h"
#include "ui/platform/widgets.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tavir::ui {

namespace {

// Builds the six cells shared by both line tables. The facility name is found by scanning all
// facilities for the line's code. With several matches the last one wins; with none, the cell
// shows the code followed by a space.
QStringList lineCells(const exchange::ReportImport& model, const exchange::ImportLine& line) {
    std::string facility;
    for (const auto& f : model.facilities()) {
        if (f.code == line.facility) facility = f.name;
    }
    return {QString::number(line.period), QString::number(line.form), toQString(line.formName),
            QString::number(line.mark),   QString::number(line.facility) + " " + toQString(facility),
            toQString(model.fileText(line))};
}

// Rewrites a result table from the given results and scrolls to the end, so the last result is in
// view.
void fillResults(QTableWidget* list, const std::vector<exchange::ImportResult>& results) {
    list->setRowCount(0);
    for (int i = 0; i < static_cast<int>(results.size()); ++i) {
        const auto& r = results[static_cast<size_t>(i)];
        setLine(list, i,
                {QString::number(r.period), QString::number(r.form), toQString(r.formName), QString::number(r.facility),
                 toQString(r.facilityName), toQString(r.outcome)});
    }
    list->scrollToBottom();
}

// Codes and marks as narrow as their texts; the name column takes the rest.
void fitColumns(QTableWidget* list, int stretched) {
    // Only the column whose index equals stretched fills the remaining width. An index past the
    // last column leaves every column sized to its contents. For lines_, stretched is 2, the ФОРМА
    // column.
    for (int c = 0; c < list->columnCount(); ++c) {
        list->horizontalHeader()->setSectionResizeMode(c, c == stretched ? QHeaderView::Stretch
                                                                         : QHeaderView::ResizeToContents);
    }
}

// Both result tables share these titles, matching the six cells that fillResults writes.
const QStringList kResultTitles{"период", "КодФормы", "Форма", "КодЛПУ", "ЛПУ", "записей"};

}  // namespace

// *ui_ and controlViews_ must be constructed before model_ is built from them.
ReportImportWindow::ReportImportWindow(const data::Installation& installation, app::SharedState& state,
                                       const InteractionFactory& interactions, QWidget* parent)
    : QWidget(parent),
      installation_(installation),
      ui_(interactions(this)),
      controlViews_(this),
      model_(std::make_unique<exchange::ReportImport>(installation_, state, *ui_, controlViews_)),
      pages_(new QStackedWidget(this)),
      path_(new QComboBox(this)),
      consolidated_(new QCheckBox("для загрузки сводного отчета", this)),
      folder_(new QLabel(this)),
      found_(new QLabel(this)),
      lines_(makeList(this, "?FORMS", {"период", "Код", "ФОРМА", "", "ЛПУ", "Файл"})),
      results_(makeList(this, "?RESULTS", kResultTitles)),
      markAll_(new QCheckBox("Отметить все", this)),
      option_(new QButtonGroup(this)),
      files_(new QListWidget(this)),
      facilities_(makeList(this, "?FACILITIES", {"Код", "Регион", "Код", "ЛПУ", "КодРег"})),
      consolidatedLines_(makeList(this, "?SVODFORMS", {"период", "Код", "ФОРМА", "", "ЛПУ", "Файл", "Наименование"})),
      consolidatedResults_(makeList(this, "?SVODRESULTS", kResultTitles)) {
    setObjectName("ReportImport");
    setWindowTitle(toQString(exchange::kImportCaption));
    // Pages are added in this order because proceed switches by index: 0 is the path page, 1 the
    // facility page, 2 the consolidated page.
    pages_->addWidget(firstPage());
    pages_->addWidget(facilityPage());
    pages_->addWidget(consolidatedPage());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    resize(1100, 640);
}

QWidget* ReportImportWindow::firstPage() {
    auto* page = new QWidget(pages_);
    // The combo was created on the window and is moved onto the page that lays it out; the other
    // shared widgets are moved the same way.
    path_->setParent(page);
    path_->setObjectName("?PATH");
    path_->setEditable(true);
    // The activated index is used as a candidate index, which lines up because open() appends the
    // candidates in order. The model's resulting exchange path then replaces the edit text.
    connect(path_, &QComboBox::activated, this, [this](int index) {
        model_->pickCandidate(static_cast<size_t>(index));
        path_->setEditText(toQString(model_->exchangePath()));
    });
    // The year is read from the model once, when the page is built.
    auto* year = new QLabel(QString::number(model_->year()), page);
    year->setObjectName("?GLOBYEAR");
    consolidated_->setParent(page);
    consolidated_->setObjectName("?SVOD");
    QPushButton* go = namedButton(page, "?LOAD", "Загрузить");
    connect(go, &QPushButton::clicked, this, &ReportImportWindow::proceed);
    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel("Год", page), 0, 0);
    grid->addWidget(year, 0, 1);
    grid->addWidget(new QLabel("ПУТЬ :", page), 1, 0);
    grid->addWidget(path_, 1, 1);
    grid->addWidget(consolidated_, 2, 0, 1, 2);
    grid->addWidget(new QLabel("Сводный отчет выгружается из раздела \"СВОД\"", page), 3, 0, 1, 2);
    grid->addWidget(new QLabel("по нескольким  ЛПУ. Пример файла: ssw284m10F111.dat", page), 4, 0, 1, 2);
    grid->addWidget(go, 5, 1, Qt::AlignRight);
    grid->setRowStretch(6, 1);
    return page;
}

QWidget* ReportImportWindow::facilityPage() {
    auto* page = new QWidget(pages_);
    folder_->setParent(page);
    folder_->setObjectName("?EXCHANGEPATH");
    found_->setParent(page);
    found_->setObjectName("?FOUND");
    lines_->setParent(page);
    connect(lines_, &QTableWidget::cellClicked, this, [this](int line, int) {
        // The model flips that line's mark, then the whole line table is redrawn from the model.
        model_->flipMark(static_cast<size_t>(line));
        showLines();
    });
    markAll_->setParent(page);
    markAll_->setObjectName("?MARKALL");
    // clicked fires only on a user click, not on setChecked from code, so only the user's action
    // marks or unmarks lines.
    connect(markAll_, &QCheckBox::clicked, this, [this](bool on) {
        model_->markAll(on);
        showLines();
    });
    QGroupBox* option = optionBox(page, "Загрузить", "?OPTION", option_, {"Выбрать из списка", "все ЛПУ"}, 1,
                                  Qt::Horizontal);
    connect(option_, &QButtonGroup::idClicked, this, [this](int id) {
        // The button id is stored as the option. Switching to the chosen-facility option reuses
        // the facility row that is already current, if any, and redraws the lines.
        model_->option = id;
        if (id == exchange::ReportImport::kChosenFacility && facilities_->currentRow() >= 0) {
            model_->selectFacility(static_cast<size_t>(facilities_->currentRow()));
            showLines();
        }
    });
    files_->setParent(page);
    files_->setObjectName("?FILES");
    facilities_->setParent(page);
    connect(facilities_, &QTableWidget::cellClicked, this, [this](int line, int) {
        // The row is the facility index, because showFacilities writes facilities in model order.
        // The lines are redrawn after the pick.
        model_->selectFacility(static_cast<size_t>(line));
        showLines();
    });
    QPushButton* load = namedButton(page, "?LOADMARKED", "Загрузить отмеченные отчеты");
    connect(load, &QPushButton::clicked, this, &ReportImportWindow::loadMarked);
    QPushButton* move = namedButton(page, "?MOVE", "Переместить файлы в папку <impfile>");
    move->setToolTip("После загрузки отчетов");
    connect(move, &QPushButton::clicked, this, &ReportImportWindow::moveFiles);

    auto* head = new QHBoxLayout;
    head->addWidget(folder_, 1);
    head->addWidget(new QLabel("Найдено ЛПУ:", page));
    head->addWidget(found_);
    auto* formsBox = new QGroupBox("Формы", page);
    auto* formsLayout = new QVBoxLayout(formsBox);
    lines_->setParent(formsBox);
    formsLayout->addWidget(lines_);
    auto* resultsBox = new QGroupBox("Результат загрузки", page);
    auto* resultsLayout = new QVBoxLayout(resultsBox);
    results_->setParent(resultsBox);
    resultsLayout->addWidget(results_);
    auto* left = new QVBoxLayout;
    left->addWidget(formsBox, 3);
    auto* marks = new QHBoxLayout;
    marks->addWidget(markAll_);
    marks->addWidget(option);
    marks->addStretch(1);
    marks->addWidget(load);
    left->addLayout(marks);
    left->addWidget(resultsBox, 2);
    auto* right = new QVBoxLayout;
    right->addWidget(files_, 1);
    right->addWidget(facilities_, 3);
    right->addWidget(move);
    auto* body = new QHBoxLayout;
    body->addLayout(left, 3);
    body->addLayout(right, 2);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(head);
    layout->addLayout(body, 1);
    // The name columns take the spare width: column 2 for lines and results, column 3 (ЛПУ) for
    // facilities.
    fitColumns(lines_, 2);
    fitColumns(results_, 2);
    fitColumns(facilities_, 3);
    return page;
}

QWidget* ReportImportWindow::consolidatedPage() {
    auto* page = new QWidget(pages_);
    consolidatedLines_->setParent(page);
    consolidatedResults_->setParent(page);
    QPushButton* load = namedButton(page, "?SVODLOAD", "Загрузить");
    connect(load, &QPushButton::clicked, this, &ReportImportWindow::loadConsolidated);
    // A double click loads the same way the button does. The cell coordinates are dropped and the
    // current row is used.
    connect(consolidatedLines_, &QTableWidget::cellDoubleClicked, this, &ReportImportWindow::loadConsolidated);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(load);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel("Отметте мышкой  файл, которые нужно загрузить", page));
    layout->addWidget(consolidatedLines_, 3);
    layout->addLayout(buttons);
    layout->addWidget(consolidatedResults_, 2);
    fitColumns(consolidatedLines_, 6);
    fitColumns(consolidatedResults_, 2);
    return page;
}

bool ReportImportWindow::open() {
    // When the model cannot open, no candidates are added and false is returned.
    if (!model_->open()) return false;
    for (const auto& c : model_->candidates()) path_->addItem(toQString(c));
    path_->setEditText(toQString(model_->exchangePath()));
    return true;
}

void ReportImportWindow::proceed() {
    model_->setExchangePath(toStdString(path_->currentText()));
    // The path and the consolidated flag are stored in the model before its proceed runs.
    model_->consolidated = consolidated_->isChecked();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool found = model_->proceed();
    QApplication::restoreOverrideCursor();
    // The edit text is refreshed from the model even when nothing was found; in that case the
    // window stays on the path page.
    path_->setEditText(toQString(model_->exchangePath()));
    if (!found) return;
    // The consolidated branch redraws only the lines, which go into consolidatedLines_, and does
    // not fill facilities or files.
    if (model_->consolidated) {
        setWindowTitle(toQString(exchange::kImportConsolidatedCaption));
        showLines();
        pages_->setCurrentIndex(2);
        return;
    }
    setWindowTitle(toQString(exchange::kImportFacilityCaption));
    folder_->setText(toQString(model_->exchangePath()));
    found_->setText(QString::number(model_->facilities().size()));
    // The model's option is used as a button id, so it must be one of the ids optionBox created
    // for option_.
    option_->button(model_->option)->setChecked(true);
    showFacilities();
    if (model_->selectedFacility) facilities_->selectRow(static_cast<int>(*model_->selectedFacility));
    files_->clear();
    // The file list shows names only and is cleared first, so a second proceed does not duplicate
    // entries.
    for (const auto& f : model_->files()) files_->addItem(toQString(f.name));
    showLines();
    showResults();
    pages_->setCurrentIndex(1);
}

void ReportImportWindow::loadMarked() {
    // With the chosen-facility option and no current facility row, the model's selection is
    // dropped, so a facility picked earlier is not used for this load.
    if (model_->option == exchange::ReportImport::kChosenFacility && facilities_->currentRow() < 0) {
        model_->selectedFacility.reset();
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    model_->loadMarked();
    QApplication::restoreOverrideCursor();
    showLines();
    showResults();
}

void ReportImportWindow::loadConsolidated() {
    // Only the current row is loaded. Without one, the user gets the page's own prompt and nothing
    // runs.
    const int line = consolidatedLines_->currentRow();
    if (line < 0) {
        ui_->message("Отметте мышкой  файл, которые нужно загрузить");
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    model_->loadConsolidated(static_cast<size_t>(line));
    QApplication::restoreOverrideCursor();
    showLines();
    // Consolidated results go to their own table; results_ on the facility page is left unchanged.
    fillResults(consolidatedResults_, model_->results());
}

void ReportImportWindow::moveFiles() {
    // After the move, the file list is cleared rather than refilled from the model, and the lines
    // are redrawn.
    model_->moveFiles();
    files_->clear();
    showLines();
}

void ReportImportWindow::showLines() {
    const auto& lines = model_->lines();
    // The target table follows the model's consolidated flag, the same flag proceed used to pick
    // the page.
    QTableWidget* list = model_->consolidated ? consolidatedLines_ : lines_;
    // The current row is saved before the clear and selected again afterwards if it is still in
    // range. For example, with row 4 current and only 3 lines now, no row is selected.
    const int current = list->currentRow();
    list->setRowCount(0);
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        const auto& line = lines[static_cast<size_t>(i)];
        QStringList cells = lineCells(*model_, line);
        // Consolidated lines get a seventh cell, the line's name, for the Наименование column.
        if (model_->consolidated) cells << toQString(line.name);
        setLine(list, i, cells);
    }
    if (current >= 0 && current < list->rowCount()) list->selectRow(current);
}

void ReportImportWindow::showResults() { fillResults(results_, model_->results()); }

void ReportImportWindow::showFacilities() {
    // Facilities are written in model order, so a row index is the facility index that the click
    // handlers pass to selectFacility.
    const auto& facilities = model_->facilities();
    facilities_->setRowCount(0);
    for (int i = 0; i < static_cast<int>(facilities.size()); ++i) {
        const auto& f = facilities[static_cast<size_t>(i)];
        setLine(facilities_, i,
                {QString::number(f.district), toQString(f.districtName), QString::number(f.code), toQString(f.name),
                 QString::number(f.localDistrict)});
    }
}

}  // namespace tavir::ui
