/*
 * Shows the registry model's report list with its form, year, periods, filters, marks and
 * searches, and opens analysis windows from it. Each control hands its input to the model and then
 * redraws from the model. showAll rewrites the title, year, period fields and filter choices and
 * then the list; showList rewrites the filters' current values and every row. open() must succeed
 * before the window is of use, and a form change that leaves stays false closes the window.
 */
#include "ui/registry/report_list_view.h"

#include "platform/numeric_text.h"
#include "ui/analysis/breakdown_view.h"
#include "ui/analysis/consolidation_view.h"
#include "ui/analysis/indicator_view.h"
#include "ui/app/help_window.h"
#include "ui/controls/result_views.h"
#include "ui/platform/qt_text.h"
#include "ui/platform/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tavir::ui {

namespace {

constexpr int kHelpTopic = 2;
// The values follow the order of the captions given to makeList, so each enumerator is that
// column's index and Name is the last column.
enum Column { Number, Facility, Period, Mark, District, Kind, Settlement, Name };

}  // namespace

ReportListView::ReportListView(const data::Installation& installation, app::SharedState& state,
                               const InteractionFactory& interactions, QWidget* parent)
    : QWidget(parent),
      installation_(installation),
      state_(state),
      interactions_(interactions),
      ui_(interactions(this)),
      model_(std::make_unique<registry::ReportListWindow>(installation_, state, *ui_)),
      year_(new QLineEdit(this)),
      periodLabel_(new QLabel("Период с", this)),
      lower_(new QLineEdit(this)),
      upper_(new QLineEdit(this)),
      list_(makeList(this, "?BROWSE", {"N", "КодЛПУ", "Период", "", "район", "вид", "село", "учреждение"})),
      districts_(new QComboBox(this)),
      kinds_(new QComboBox(this)),
      town_(new QCheckBox("Город", this)),
      village_(new QCheckBox("Село", this)),
      switch_(new QCheckBox("без учета типа граф", this)),
      count_(new QLabel(this)),
      marked_(new QLabel(this)),
      code_(new QLineEdit(this)),
      name_(new QLineEdit(this)) {
    setObjectName("ReportList");
    setWindowTitle("Список отчетов");

    QPushButton* form = namedButton(this, "?FORM", "Форма");
    form->setToolTip("Выбор отчетной  формы");
    connect(form, &QPushButton::clicked, this, &ReportListView::changeForm);
    year_->setObjectName("?GLOBYEAR");
    year_->setValidator(new QIntValidator(0, 9999, year_));
    year_->setMaxLength(4);
    year_->setFixedWidth(fontMetrics().horizontalAdvance("00000") + 12);
    // editingFinished fires on Return and again on losing focus. Only a typed change reloads the
    // year, and clearing the flag stops a second reload when Return is followed by a focus change.
    connect(year_, &QLineEdit::editingFinished, this, [this] {
        if (!year_->isModified()) return;
        year_->setModified(false);
        model_->changeYear(year_->text().toInt());
        showAll();
    });
    lower_->setObjectName("?PERIOD1");
    upper_->setObjectName("?PERIOD2");
    for (QLineEdit* e : {lower_, upper_}) {
        e->setFixedWidth(fontMetrics().horizontalAdvance("00.00.00") + 16);
        // Return in either period field runs the same build as the Ok button.
        connect(e, &QLineEdit::returnPressed, this, &ReportListView::build);
    }
    QPushButton* ok = namedButton(this, "?OK", "Ok");
    ok->setToolTip("Необходимо нажать после смены формы и (или)\nпериода");
    connect(ok, &QPushButton::clicked, this, &ReportListView::build);

    list_->verticalHeader()->setVisible(false);
    list_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    const int charWidth = fontMetrics().averageCharWidth();
    // Widths are counted in average characters plus 12 pixels: for example, District at 18
    // characters of 7 px gives 138 px. Name is left out because it stretches to fill the rest.
    for (auto [column, chars] : {std::pair{Number, 5}, {Facility, 9}, {Period, 9}, {Mark, 2}, {District, 18},
                                 {Kind, 20}, {Settlement, 6}}) {
        list_->setColumnWidth(column, charWidth * chars + 12);
    }
    list_->horizontalHeader()->setSectionResizeMode(Name, QHeaderView::Stretch);
    // Row i shows the model's entries[i], so the row index is also the model's index. The list is
    // redrawn in full because a toggle can change the mark column and the marked count.
    connect(list_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        model_->toggle(row);
        showList();
        list_->selectRow(row);
    });

    districts_->setObjectName("?QSR:NAME");
    kinds_->setObjectName("?QSV:NAME");
    // Item data holds the choice code added in showFilters, so the model receives that code, not
    // the combo's index.
    connect(districts_, &QComboBox::activated, this, [this](int index) {
        if (showing_) return;
        model_->chooseDistrict(districts_->itemData(index).toInt());
        showList();
    });
    connect(kinds_, &QComboBox::activated, this, [this](int index) {
        if (showing_) return;
        model_->chooseKind(kinds_->itemData(index).toInt());
        showList();
    });
    town_->setObjectName("?TOWN");
    village_->setObjectName("?VILLAGE");
    // setChecked in showList emits toggled; the showing_ guard stops that echo from being written
    // back into the model and redrawn a second time.
    connect(town_, &QCheckBox::toggled, this, [this](bool on) {
        if (showing_) return;
        model_->setTown(on);
        showList();
    });
    connect(village_, &QCheckBox::toggled, this, [this](bool on) {
        if (showing_) return;
        model_->setVillage(on);
        showList();
    });
    switch_->setObjectName("?SWITCH");
    // Only the model's setting changes here; the list is not redrawn.
    connect(switch_, &QCheckBox::toggled, this, [this](bool on) { model_->setIgnoreColumnKinds(on); });

    QPushButton* markAll = namedButton(this, "?MARKALL", "Выделить все");
    connect(markAll, &QPushButton::clicked, this, [this] {
        model_->markAll();
        showList();
    });
    QPushButton* reset = namedButton(this, "?RESET", "Сброс");
    reset->setToolTip("Сброс отметки о выделении в списке ЛПУ");
    connect(reset, &QPushButton::clicked, this, [this] {
        model_->reset();
        showList();
    });
    count_->setObjectName("?COUNT");
    marked_->setObjectName("?MARKED");

    code_->setObjectName("?CODE");
    code_->setValidator(new QIntValidator(0, 99999, code_));
    code_->setFixedWidth(fontMetrics().horizontalAdvance("000000") + 12);
    QPushButton* findCode = namedButton(this, "?FINDCODE", "По коду");
    connect(findCode, &QPushButton::clicked, this, [this] {
        // A text that parseIntegerStrict rejects reaches select as no line and beeps, without
        // asking the model.
        const auto code = platform::parseIntegerStrict(toStdString(code_->text()));
        select(code ? model_->findCode(static_cast<int>(*code)) : std::nullopt);
    });
    name_->setObjectName("?NAME");
    QPushButton* findName = namedButton(this, "?FINDNAME", "Поиск ЛПУ по названию");
    connect(findName, &QPushButton::clicked, this, [this] {
        const int current = list_->currentRow();
        // The current row, when there is one, is passed as the point the name search starts from;
        // with nothing selected, no start is given.
        select(model_->findName(toStdString(name_->text()), current >= 0 ? std::optional<int>(current) : std::nullopt));
    });
    // Return in the code or name field clicks the matching search button.
    connect(code_, &QLineEdit::returnPressed, findCode, &QPushButton::click);
    connect(name_, &QLineEdit::returnPressed, findName, &QPushButton::click);

    QPushButton* svod = namedButton(this, "?SVOD", "С В О Д     F3");
    svod->setToolTip("Формирует Свод по выбранной форме за выбранный период");
    svod->setShortcut(Qt::Key_F3);
    connect(svod, &QPushButton::clicked, this, &ReportListView::consolidate);
    QPushButton* konstr = namedButton(this, "?KONSTR", "Конструктор отчетов  F4");
    konstr->setShortcut(Qt::Key_F4);
    connect(konstr, &QPushButton::clicked, this, &ReportListView::breakdown);
    QPushButton* pokas = namedButton(this, "?POKAS", "Показатели");
    connect(pokas, &QPushButton::clicked, this, [this] {
        // When the model gives no request, no window opens.
        if (const auto request = model_->request(registry::Analysis::Indicators)) {
            openIndicators(installation_, interactions_, *request, this);
        }
    });
    QPushButton* polnota = namedButton(this, "?POLNOTA", "Полнота отчета");
    // "Полнота отчета" has no action.
    polnota->setEnabled(false);
    QPushButton* help = namedButton(this, "?HELP", QString());
    help->setToolTip("Справка");
    help->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    connect(help, &QPushButton::clicked, this, [this] {
        // The help window deletes itself on close, so each click opens a fresh window without
        // leaking the earlier ones.
        auto* window = new HelpWindow(installation_, interactions_, kHelpTopic, false, QString());
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
    });

    auto* top = new QHBoxLayout;
    top->addWidget(form);
    top->addWidget(new QLabel("Год", this));
    top->addWidget(year_);
    top->addWidget(periodLabel_);
    top->addWidget(lower_);
    top->addWidget(new QLabel("по", this));
    top->addWidget(upper_);
    top->addWidget(ok);
    top->addStretch(1);
    top->addWidget(switch_);
    top->addWidget(help);

    auto* filters = new QGridLayout;
    filters->addWidget(new QLabel("Район", this), 0, 0);
    filters->addWidget(districts_, 0, 1);
    filters->addWidget(new QLabel("Вид ЛПУ", this), 1, 0);
    filters->addWidget(kinds_, 1, 1);
    filters->addWidget(town_, 0, 2);
    filters->addWidget(village_, 1, 2);
    filters->addWidget(markAll, 0, 3);
    filters->addWidget(reset, 1, 3);
    filters->addWidget(count_, 0, 4);
    filters->addWidget(marked_, 1, 4);
    filters->setColumnStretch(1, 1);

    auto* search = new QHBoxLayout;
    search->addWidget(code_);
    search->addWidget(findCode);
    search->addWidget(name_, 1);
    search->addWidget(findName);

    auto* analyses = new QHBoxLayout;
    for (QPushButton* b : {svod, konstr, pokas, polnota}) analyses->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(filters);
    layout->addWidget(list_, 1);
    layout->addLayout(search);
    layout->addLayout(analyses);
    resize(980, 600);
}

bool ReportListView::open() {
    bool opened = false;
    // The model reports through its out flag; when it is false nothing is drawn and false tells
    // the caller not to show the window.
    model_->open(opened);
    if (!opened) return false;
    showAll();
    return true;
}

void ReportListView::changeForm() {
    bool stays = true;
    // When the model sets stays to false, the window closes before anything is redrawn from a
    // model that no longer holds a form.
    model_->changeForm(stays);
    if (!stays) {
        close();
        return;
    }
    showAll();
}

void ReportListView::build() {
    // If the period texts are rejected, nothing is built and the list keeps its rows.
    if (!model_->enterPeriods(toStdString(lower_->text()), toStdString(upper_->text()))) return;
    model_->build();
    showAll();
}

namespace {

// The list waits while an analysis window is open and stays as it was; a
// window that cannot open is never shown.
template <class View>
void showAnalysis(View* window) {
    // As a window-modal child, the window blocks the list and the list's ancestors, not other
    // top-level windows. WA_DeleteOnClose frees it once the user closes it.
    window->setWindowFlag(Qt::Window);
    window->setWindowModality(Qt::WindowModal);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // open runs before show, so a window that refuses is deleted without ever appearing.
    if (!window->open()) {
        delete window;
        return;
    }
    window->show();
}

}  // namespace

void ReportListView::consolidate() {
    if (const auto request = model_->request(registry::Analysis::Consolidation))
        showAnalysis(new ConsolidationView(installation_, state_, interactions_, *request, this));
}

void ReportListView::breakdown() {
    if (const auto request = model_->request(registry::Analysis::Breakdown))
        showAnalysis(new BreakdownView(installation_, state_, interactions_, *request, this));
}

// A found line is selected, scrolled into view and given focus, so the keyboard carries on in the
// list; no line beeps.
void ReportListView::select(std::optional<int> line) {
    if (!line) {
        ui_->beep();
        return;
    }
    list_->selectRow(*line);
    list_->scrollToItem(list_->item(*line, 0));
    list_->setFocus();
}

void ReportListView::showAll() {
    showForm();
    showFilters();
    showList();
}

void ReportListView::showForm() {
    setWindowTitle(toQString(model_->caption()));
    year_->setText(QString::number(model_->year()));
    const bool periods = model_->showsPeriods();
    // The label and both period fields are shown or hidden together, depending on the form.
    for (QWidget* w : {static_cast<QWidget*>(periodLabel_), static_cast<QWidget*>(lower_),
                       static_cast<QWidget*>(upper_)}) {
        w->setVisible(periods);
    }
    lower_->setText(toQString(model_->periodText(model_->lower())));
    // When the model has no upper bound, the second field is left empty.
    upper_->setText(model_->upper() ? toQString(model_->periodText(*model_->upper())) : QString());
    list_->horizontalHeaderItem(Period)->setText(model_->showsDates() ? "Дата" : "Период");
    switch_->setVisible(model_->offersColumnKindSwitch());
    switch_->setChecked(model_->ignoreColumnKinds());
}

void ReportListView::showFilters() {
    showing_ = true;
    districts_->clear();
    for (const auto& c : model_->districtChoices()) districts_->addItem(toQString(c.name), c.code);
    kinds_->clear();
    for (const auto& c : model_->kindChoices()) kinds_->addItem(toQString(c.name), c.code);
    showing_ = false;
}

void ReportListView::showList() {
    showing_ = true;
    // findData gives -1 when the model's filter code is not among the choices, which leaves the
    // combo with no current item.
    districts_->setCurrentIndex(districts_->findData(model_->districtFilter()));
    kinds_->setCurrentIndex(kinds_->findData(model_->kindFilter()));
    town_->setChecked(model_->town());
    village_->setChecked(model_->village());
    showing_ = false;

    const auto& entries = model_->entries();
    // The current row is noted before the rows are rewritten and selected again only if still in
    // range. For example, row 40 stays selected when 50 rows remain, but not when only 30 do.
    const int current = list_->currentRow();
    // Painting is suspended while the rows are written, so the table repaints once rather than
    // once per cell.
    list_->setUpdatesEnabled(false);
    list_->setRowCount(static_cast<int>(entries.size()));
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        const auto& e = entries[i];
        setLine(list_, i,
                {QString::number(e.number), QString::number(e.facility), toQString(model_->periodText(e.period)),
                 toQString(e.markText()), toQString(e.districtName), toQString(e.kindName), toQString(e.settlement),
                 toQString(e.facilityName)});
        // The stretched name column can cut long names short, so the full name is also given as
        // the cell's tooltip.
        list_->item(i, Name)->setToolTip(toQString(e.facilityName));
    }
    list_->setUpdatesEnabled(true);
    if (current >= 0 && current < list_->rowCount()) list_->selectRow(current);
    // The total counts every entry in the list; the marked count comes from the model rather than
    // being counted here.
    count_->setText("Всего отчетов: " + QString::number(entries.size()));
    marked_->setText("Отмечено  : " + QString::number(model_->markedCount()));
}

}  // namespace tavir::ui
