/*
 * Presents a two-page import of old-format report files through an OldFormatImport model, which
 * also reports to controlViews_. Page 0 takes a path, and its Загрузить button calls proceed.
 * proceed stays on page 0 if the model's proceed fails; otherwise it fills the file and facility
 * lists and switches to page 1. On page 1, file clicks and Отметить все change marks, while the
 * radio buttons and facility clicks set the model's option and selected facility. Either load
 * button runs the model's load and then shows its results. The tables hold copies of model data
 * and are redrawn by hand after each change.
 */
#include "ui/exchange/old_format_import_window.h"

#include "exchange/report_import.h"
#include "ui/platform/qt_text.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tavir::ui {

// model_ is built from *ui_ and controlViews_, so both are declared before it. The shared state is
// passed on to the model by non-const reference.
OldFormatImportWindow::OldFormatImportWindow(const data::Installation& installation, app::SharedState& state,
                                             const InteractionFactory& interactions, QWidget* parent)
    : QWidget(parent),
      installation_(installation),
      ui_(interactions(this)),
      controlViews_(this),
      model_(std::make_unique<exchange::OldFormatImport>(installation_, state, *ui_, controlViews_)),
      pages_(new QStackedWidget(this)),
      path_(new QLineEdit(this)),
      count_(new QLabel(this)),
      files_(makeList(this, "?FILES", {"Код", "период", "наименование формы", "", "файл"})),
      markAll_(new QCheckBox("Отметить все", this)),
      all_(new QRadioButton("все ЛПУ", this)),
      chosen_(new QRadioButton("Выбрать из списка", this)),
      facilities_(makeList(this, "?FACILITIES", {"", "Регион", "", "ЛПУ", "КодРег"})),
      results_(makeList(this, "?RESULTS", {"период", "КодФормы", "Форма", "КодЛПУ", "ЛПУ", "записей"})) {
    setObjectName("OldFormatImport");

    auto* pathPage = new QWidget(pages_);
    path_->setObjectName("?PATH");
    // The line edit holds at most 250 characters. It starts with the model's exchange path.
    path_->setMaxLength(250);
    path_->setText(toQString(model_->exchangePath()));
    auto* go = new QPushButton("Загрузить", pathPage);
    go->setObjectName("?CONTINUE");
    connect(go, &QPushButton::clicked, this, &OldFormatImportWindow::proceed);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel("ПУТЬ :", pathPage));
    pathRow->addWidget(path_, 1);
    auto* pathLayout = new QVBoxLayout(pathPage);
    pathLayout->addLayout(pathRow);
    pathLayout->addWidget(new QLabel("Например: /media/user/DISK/ или \\import\\", pathPage));
    // The working year is read from the model once, when the page is built.
    pathLayout->addWidget(new QLabel("Рабочий год " + QString::number(model_->year()), pathPage));
    pathLayout->addStretch(1);
    pathLayout->addWidget(go, 0, Qt::AlignRight);
    pages_->addWidget(pathPage);

    auto* loadPage = new QWidget(pages_);
    count_->setObjectName("?COUNT");
    markAll_->setObjectName("?MARKALL");
    all_->setObjectName("?ALL");
    chosen_->setObjectName("?CHOSEN");
    connect(files_, &QTableWidget::cellClicked, this, [this](int row, int) {
        // Flips the file's MARK and redraws only column 3, the mark column. The row indexes the
        // model's files because showFiles writes them in order.
        auto& f = model_->files()[size_t(row)];
        f.MARK = !f.MARK;
        files_->item(row, 3)->setText(f.MARK ? "√" : "");
    });
    connect(markAll_, &QCheckBox::toggled, this, [this](bool on) {
        // The model applies the box state to the marks, then the whole file list is redrawn.
        model_->markAll(on);
        showFiles();
    });
    connect(all_, &QRadioButton::toggled, this, [this](bool on) {
        // toggled fires both when all_ turns on and when it turns off. The two radio buttons share
        // the group box as parent and exclude each other, so picking chosen_ turns all_ off and
        // sets kChosenFacility through this one handler.
        model_->option = on ? exchange::OldFormatImport::kAllFacilities : exchange::OldFormatImport::kChosenFacility;
    });
    // The row is passed as the facility index; proceed writes the facilities in model order.
    connect(facilities_, &QTableWidget::cellClicked, this, [this](int row, int) { model_->selectFacility(size_t(row)); });
    auto* loadButton = new QPushButton("Загрузить", loadPage);
    loadButton->setObjectName("?LOAD");
    connect(loadButton, &QPushButton::clicked, this, [this] { load(false); });
    // The second button has no caption: it loads without asking whether a
    // report is there, adding only the rows not yet stored.
    auto* skip = new QPushButton(loadPage);
    skip->setObjectName("?LOADSKIP");
    skip->setToolTip("Загрузить без проверки наличия отчета");
    connect(skip, &QPushButton::clicked, this, [this] { load(true); });
    auto* exit = new QPushButton("Выход", loadPage);
    exit->setObjectName("?EXIT");
    connect(exit, &QPushButton::clicked, this, &QWidget::close);

    auto* option = new QGroupBox("Загрузить", loadPage);
    auto* optionRow = new QHBoxLayout(option);
    optionRow->addWidget(all_);
    optionRow->addWidget(chosen_);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("Учреждений:", loadPage));
    top->addWidget(count_);
    top->addStretch(1);
    top->addWidget(markAll_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(loadButton);
    buttons->addWidget(skip);
    buttons->addStretch(1);
    buttons->addWidget(exit);
    auto* loadLayout = new QVBoxLayout(loadPage);
    loadLayout->addLayout(top);
    loadLayout->addWidget(new QLabel("Формы", loadPage));
    loadLayout->addWidget(files_, 1);
    loadLayout->addWidget(option);
    loadLayout->addWidget(facilities_, 1);
    loadLayout->addWidget(new QLabel("Результат копирования", loadPage));
    loadLayout->addWidget(results_, 1);
    loadLayout->addLayout(buttons);
    pages_->addWidget(loadPage);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    setWindowTitle(toQString(exchange::kImportCaption));
    resize(860, 640);
}

void OldFormatImportWindow::proceed() {
    // The typed path reaches the model before proceed. If proceed fails, the window stays on the
    // path page and nothing below runs.
    model_->setExchangePath(toStdString(path_->text()));
    if (!model_->proceed()) return;
    // After proceed, the field shows the exchange path the model now holds.
    path_->setText(toQString(model_->exchangePath()));
    // This shows the number of facilities, not the number of files.
    count_->setText(QString::number(model_->facilities().size()));
    showFiles();
    facilities_->setRowCount(0);
    const auto& facilities = model_->facilities();
    for (int i = 0; i < int(facilities.size()); ++i) {
        const auto& f = facilities[size_t(i)];
        // Each line shows district, district name, code, name and localDistrict, in the header's
        // column order.
        setLine(facilities_, i, {QString::number(f.district), toQString(f.districtName), QString::number(f.code),
                                 toQString(f.name), QString::number(f.localDistrict)});
    }
    fitColumns(facilities_);
    // The radio state follows the model's option, and the model's selected facility, if there is
    // one, is highlighted.
    chosen_->setChecked(model_->option == exchange::OldFormatImport::kChosenFacility);
    if (model_->selectedFacility) facilities_->selectRow(int(*model_->selectedFacility));
    // Results from an earlier pass are cleared before the load page appears.
    results_->setRowCount(0);
    setWindowTitle(toQString(exchange::kImportFacilityCaption));
    pages_->setCurrentIndex(1);
}

void OldFormatImportWindow::showFiles() {
    // The list is cleared first so a shorter list leaves no old rows. The mark goes in column 3,
    // under the untitled header.
    files_->setRowCount(0);
    const auto& files = model_->files();
    for (int i = 0; i < int(files.size()); ++i) {
        const auto& f = files[size_t(i)];
        setLine(files_, i, {QString::number(f.UNICODFOR), QString::number(f.MES), toQString(f.NAMEFOR),
                            f.MARK ? "√" : "", toQString(f.name)});
    }
    fitColumns(files_);
}

void OldFormatImportWindow::showResults() {
    // Redrawn in full after every load; the last column shows the outcome text under the записей
    // header.
    results_->setRowCount(0);
    const auto& results = model_->results();
    for (int i = 0; i < int(results.size()); ++i) {
        const auto& r = results[size_t(i)];
        setLine(results_, i, {QString::number(r.period), QString::number(r.form), toQString(r.formName),
                              QString::number(r.facility), toQString(r.facilityName), toQString(r.outcome)});
    }
    fitColumns(results_);
}

void OldFormatImportWindow::load(bool skipCheck) {
    // The wait cursor wraps only the model call, and results are drawn after it is restored.
    // skipCheck is true only from the untitled button.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    model_->load(skipCheck);
    QApplication::restoreOverrideCursor();
    showResults();
}

}  // namespace tavir::ui
