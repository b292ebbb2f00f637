/*
 * Drives a two-page import of billing-table files into a DbfImport model. Page 0 picks a folder
 * path; page 1 lists the files found there, with marks, a target period and load buttons. open()
 * must succeed first, since it runs the facility choice and shows page 0. Продолжить lists the
 * folder and switches to page 1, while the again button goes back to page 0 and starts a new round
 * in the model. The widgets do not observe the model: marks are flipped in both places by hand,
 * and the period is copied into the model only when ЗАГРУЗИТЬ is pressed.
 */
#include "ui/exchange/dbf_import_window.h"

#include "app/startup.h"
#include "ui/controls/result_views.h"
#include "ui/platform/qt_text.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tavir::ui {

// The model takes the year from an atomic load of the shared state at construction, so a later
// change of the working year does not reach this window. *ui_ must exist before the model is built
// from it.
DbfImportWindow::DbfImportWindow(const data::Installation& installation, const app::SharedState& state,
                                 const InteractionFactory& interactions, QWidget* parent)
    : QWidget(parent),
      installation_(installation),
      ui_(interactions(this)),
      model_(std::make_unique<exchange::DbfImport>(installation_, *ui_, state.globYear.load(), state.subject(),
                                                   app::currentCalendarMonth())),
      pages_(new QStackedWidget(this)),
      path_(new QComboBox(this)),
      files_(makeList(this, "?BROWSE:1",
                      {"Отметка", "Год", "Месяц", "Форма", "Тип", "Имя файла", "Число записей"})),
      facility_(new QLabel(this)),
      loadInto_(new QCheckBox(toQString("Загружать в "), this)),
      year_(new QSpinBox(this)),
      month_(new QSpinBox(this)) {
    setObjectName("DbfImport");

    // The path page.
    auto* pathPage = new QWidget(pages_);
    path_->setObjectName("?PATH");
    path_->setEditable(true);
    // The combo lists kDbfPaths in order and stays editable, so a typed folder can be used too.
    // showPathPage resets it to the first entry.
    for (std::string_view p : exchange::kDbfPaths) path_->addItem(toQString(p));
    auto* go = new QPushButton("Продолжить", pathPage);
    go->setObjectName("?CONTINUE");
    connect(go, &QPushButton::clicked, this, &DbfImportWindow::proceed);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel("ПУТЬ :", pathPage));
    pathRow->addWidget(path_, 1);
    auto* pathLayout = new QVBoxLayout(pathPage);
    pathLayout->addLayout(pathRow);
    pathLayout->addWidget(new QLabel(toQString(exchange::kDbfDrives), pathPage));
    pathLayout->addWidget(new QLabel("Рабочий год " + QString::number(state.globYear.load()), pathPage));
    pathLayout->addStretch(1);
    pathLayout->addWidget(go, 0, Qt::AlignRight);
    pages_->addWidget(pathPage);

    // The load page.
    auto* loadPage = new QWidget(pages_);
    facility_->setObjectName("?LPU");
    loadInto_->setObjectName("?LOADINTO");
    year_->setObjectName("?YEAR");
    // The year box allows 1900 to 9999 and the month box 0 to 99. proceed fills them from the
    // model's targets, and the spin box clamps a target that falls outside its range.
    year_->setRange(1900, 9999);
    month_->setObjectName("?MONTH");
    month_->setRange(0, 99);
    files_->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(files_, &QTableWidget::cellClicked, this, [this](int row, int) {
        // A click anywhere on a line flips that file's MARK in the model and redraws only the mark
        // cell. The row is the file's index because showFiles writes the files in order.
        auto& f = model_->files()[size_t(row)];
        f.MARK = !f.MARK;
        files_->item(row, 0)->setText(f.MARK ? "√" : "");
    });
    auto* load = new QPushButton("ЗАГРУЗИТЬ", loadPage);
    load->setObjectName("?LOAD");
    connect(load, &QPushButton::clicked, this, [this] {
        // The period widgets are read only here, just before the load, so the model gets the
        // values on screen at that moment.
        model_->loadInto = loadInto_->isChecked();
        model_->targetYear = year_->value();
        model_->targetMonth = month_->value();
        // The current row is passed as one file index; with no current row, load receives nullopt.
        const int selected = files_->currentRow();
        // The wait cursor is pushed before the load and popped after it, which keeps the
        // override-cursor stack balanced.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        model_->load(selected < 0 ? std::nullopt : std::optional<size_t>(size_t(selected)));
        QApplication::restoreOverrideCursor();
    });
    auto* again = new QPushButton("Продолжить загрузку", loadPage);
    again->setObjectName("?AGAIN");
    // Returns to the path page, and showPathPage starts a new round in the model.
    connect(again, &QPushButton::clicked, this, &DbfImportWindow::showPathPage);
    auto* exit = new QPushButton("Выход", loadPage);
    exit->setObjectName("?EXIT");
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    auto* period = new QHBoxLayout;
    period->addWidget(loadInto_);
    period->addWidget(new QLabel("год", loadPage));
    period->addWidget(year_);
    period->addWidget(new QLabel("месяц(кварт)", loadPage));
    period->addWidget(month_);
    period->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(load);
    buttons->addWidget(again);
    buttons->addStretch(1);
    buttons->addWidget(exit);
    auto* loadLayout = new QVBoxLayout(loadPage);
    loadLayout->addWidget(new QLabel(toQString(exchange::kDbfPrompt), loadPage));
    loadLayout->addWidget(files_, 1);
    loadLayout->addWidget(facility_);
    loadLayout->addLayout(period);
    loadLayout->addLayout(buttons);
    pages_->addWidget(loadPage);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    resize(820, 480);
}

// Returns false and shows a message when chooseFacility fails. It returns false with no message
// when the call succeeds but nothing was chosen. Only after a choice does it set the facility
// label and show the path page.
bool DbfImportWindow::open() {
    bool chosen = false;
    if (auto st = model_->chooseFacility(chosen); !st) {
        ui_->message(st.message());
        return false;
    }
    if (!chosen) return false;
    facility_->setText(toQString(model_->label()));
    showPathPage();
    return true;
}

void DbfImportWindow::showPathPage() {
    // startRound runs on every visit to the path page, both from open and from the again button,
    // before the page is shown.
    model_->startRound();
    path_->setCurrentIndex(0);
    setWindowTitle(toQString(exchange::kDbfPathCaption));
    pages_->setCurrentIndex(0);
}

void DbfImportWindow::proceed() {
    // A listing failure is only reported. The window still moves to the file page and shows
    // whatever files the model now holds.
    if (auto st = model_->listFolder(toStdString(path_->currentText())); !st) ui_->message(st.message());
    showFiles();
    // Загружать в is checked again on every pass, and the year and month take the model's targets,
    // so edits from an earlier round are discarded.
    loadInto_->setChecked(true);
    year_->setValue(model_->targetYear);
    month_->setValue(model_->targetMonth);
    setWindowTitle(toQString(exchange::kDbfLoadCaption));
    pages_->setCurrentIndex(1);
}

void DbfImportWindow::showFiles() {
    // The list is cleared first so that rows from an earlier folder do not remain beyond the new
    // file count.
    files_->setRowCount(0);
    const auto& files = model_->files();
    for (int i = 0; i < int(files.size()); ++i) {
        const auto& f = files[size_t(i)];
        setLine(files_, i, {f.MARK ? "√" : "", QString::number(f.YEAR), QString::number(f.MES),
                            QString::number(f.CODFORM), QString::number(f.TIP), toQString(f.S),
                            QString::number(f.ZAP)});
        // Column 5 holds the file name; a non-empty reason is attached to that cell as a tooltip.
        if (!f.reason.empty()) files_->item(i, 5)->setToolTip(toQString(f.reason));
    }
    fitColumns(files_);
}

}  // namespace tavir::ui
