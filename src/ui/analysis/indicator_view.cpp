/*
 * Lets the user choose how an indicator table is broken down and shows the computed result in its
 * own window. IndicatorParametersDialog presets the breakdown mode from the table type and keeps
 * its option boxes enabled or cleared as the choices change. It then turns the checked state into
 * a Parameters value. openIndicators runs the whole path: choose a table, ask for parameters,
 * compute under a progress indicator, open the IndicatorWindow model, then hand the model to an
 * IndicatorView. IndicatorView only renders what the model holds and forwards chart, filter, rank,
 * print and Excel actions to it.
 */
#include "ui/analysis/indicator_view.h"

#include "analysis/indicators/indicator_list.h"
#include "ui/analysis/rank_view.h"
#include "ui/app/help_window.h"
#include "ui/platform/desktop_opener_qt.h"
#include "ui/platform/preview_window.h"
#include "ui/platform/qt_text.h"
#include "ui/platform/widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tavir::ui {

namespace {

using namespace analysis::indicators;

// Background of every cell in the name column, set in showList.
const QColor kNameColumn(255, 255, 223);

// Dialog units are a quarter of the average character width.
int pixels(const QWidget* w, int units) { return units * w->fontMetrics().averageCharWidth() / 4 + 8; }

}  // namespace

// Radio buttons and check boxes are created in the initializer list, so they exist before any of
// the connections below can call update().
IndicatorParametersDialog::IndicatorParametersDialog(const data::Installation& installation,
                                                     const InteractionFactory& interactions, const IndicatorTable& table,
                                                     int year, QWidget* parent)
    : QDialog(parent),
      installation_(installation),
      interactions_(interactions),
      table_(table),
      districts_(new QRadioButton("по районам", this)),
      nosologies_(new QRadioButton("по нозоологиям", this)),
      facilities_(new QRadioButton("по ЛПУ", this)),
      groups_(new QCheckBox("Группировать по населению", this)),
      regional_(new QCheckBox("+обл.ЛПУ", this)),
      attached_(new QCheckBox("Рассчитывать на приписное население", this)),
      twoYears_(new QCheckBox("за 2 года", this)),
      series_(new QCheckBox("Динамический ряд", this)),
      seriesFrom_(new QSpinBox(this)),
      seriesTo_(new QSpinBox(this)) {
    setObjectName("IndicatorParameters");
    setWindowTitle("Параметры  показателя");
    districts_->setObjectName("?DISTRICTS");
    nosologies_->setObjectName("?NOSOLOGIES");
    facilities_->setObjectName("?FACILITIES");
    groups_->setObjectName("?GROUPS");
    regional_->setObjectName("?REGIONAL");
    attached_->setObjectName("?ATTACHED");
    twoYears_->setObjectName("?TWOYEARS");
    series_->setObjectName("?SERIES");
    seriesFrom_->setObjectName("?SERIESFROM");
    seriesTo_->setObjectName("?SERIESTO");
    // Both ends of the series start at the requested year, within 1990–2100.
    for (QSpinBox* s : {seriesFrom_, seriesTo_}) {
        s->setRange(1990, 2100);
        s->setValue(year);
    }
    auto* modes = new QButtonGroup(this);
    for (QRadioButton* b : {districts_, nosologies_, facilities_}) modes->addButton(b);
    // Only a Nosologies preset checks the nosologies button; any other preset, Facilities
    // included, leaves districts checked.
    const Mode preset = presetMode(table.type, Mode::Districts);
    (preset == Mode::Nosologies ? nosologies_ : districts_)->setChecked(true);
    // Which modes may be chosen is fixed here from the preset with the series off; update() never
    // changes the radio buttons' enabled state.
    const OptionStates offered = optionStates(table, preset, false);
    districts_->setEnabled(offered.districts);
    nosologies_->setEnabled(offered.nosologies);
    facilities_->setEnabled(offered.facilities);
    // Switching modes emits buttonToggled twice, once for the button turned off and once for the
    // one turned on, so update() runs twice; the second run leaves the final state.
    connect(modes, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool) { update(); });
    connect(series_, &QCheckBox::toggled, this, [this](bool) { update(); });

    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel("За период", this));
    period->addWidget(seriesFrom_);
    period->addWidget(seriesTo_);
    QPushButton* ok = namedButton(this, "?OK", "Ok");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    QPushButton* help = namedButton(this, "?HELP", "Help");
    connect(help, &QPushButton::clicked, this, [this] {
        // A child of the dialog: a window of its own that the modal dialog does not block.
        auto* window = new HelpWindow(installation_, interactions_, app::kAnalysesHelpTopic, false, QString(), this);
        // Qt::Window makes the child a separate top-level window, and WA_DeleteOnClose frees it
        // when closed instead of when the dialog goes.
        window->setWindowFlag(Qt::Window);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(help);

    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(toQString(table.name), this);
    title->setWordWrap(true);
    layout->addWidget(title);
    for (QWidget* w : {static_cast<QWidget*>(districts_), static_cast<QWidget*>(nosologies_),
                       static_cast<QWidget*>(facilities_), static_cast<QWidget*>(groups_),
                       static_cast<QWidget*>(regional_), static_cast<QWidget*>(attached_),
                       static_cast<QWidget*>(twoYears_), static_cast<QWidget*>(series_)}) {
        layout->addWidget(w);
    }
    layout->addLayout(period);
    layout->addLayout(buttons);
    // Applies the preset mode's option states before the dialog is first shown.
    update();
}

// Recomputes which options are allowed for the current mode and series choice. Any disabled box is
// also unchecked, so parameters() never reports an option the table does not offer. Population
// grouping and regional facilities share the single grouping state.
void IndicatorParametersDialog::update() {
    const OptionStates o = optionStates(table_, parameters().mode, series_->isChecked());
    const std::pair<QCheckBox*, bool> boxes[] = {{groups_, o.grouping}, {regional_, o.grouping}, {attached_, o.attached},
                                                 {twoYears_, o.twoYears}, {series_, o.series}};
    for (const auto& [box, enabled] : boxes) {
        box->setEnabled(enabled);
        // Unchecking the series box emits toggled, which re-enters update(); the nested run sees
        // the series off and hides the year boxes.
        if (!enabled) box->setChecked(false);
    }
    for (QSpinBox* s : {seriesFrom_, seriesTo_}) s->setVisible(series_->isChecked());
}

// Reads the current widget state. The mode falls back to Districts when neither nosologies nor
// facilities is checked. The series years are filled in only when the series box is checked;
// otherwise they keep Parameters' defaults.
Parameters IndicatorParametersDialog::parameters() const {
    Parameters p;
    p.mode = nosologies_->isChecked() ? Mode::Nosologies : facilities_->isChecked() ? Mode::Facilities : Mode::Districts;
    p.populationGroups = groups_->isChecked();
    p.regionalFacilities = regional_->isChecked();
    p.attachedPopulation = attached_->isChecked();
    p.twoYears = twoYears_->isChecked();
    if (series_->isChecked()) {
        p.seriesFrom = seriesFrom_->value();
        p.seriesTo = seriesTo_->value();
    }
    return p;
}

// Takes ownership of the interaction and the model. Exports use a Qt desktop opener unless opener_
// is replaced later.
IndicatorView::IndicatorView(const data::Installation& installation, const InteractionFactory& interactions,
                             std::unique_ptr<platform::Interaction> ui, std::unique_ptr<IndicatorWindow> model,
                             QWidget* parent)
    : QWidget(parent),
      installation_(installation),
      interactions_(interactions),
      ui_(std::move(ui)),
      opener_(std::make_unique<QtDesktopOpener>()),
      model_(std::move(model)),
      rowName_(new QLabel(this)),
      graph_(new QCheckBox("График", this)),
      chart_(new LineChartWidget(this)),
      list_(new QTableWidget(this)),
      filled_(new QCheckBox("только заполненные строки", this)) {
    setObjectName("Indicators");
    setWindowTitle("Показатели");
    auto* year = new QLabel(QString::number(model_->year()), this);
    year->setObjectName("?YEAR");
    auto* title = new QLabel(toQString(model_->title()), this);
    title->setObjectName("?TITLE");
    title->setWordWrap(true);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    rowName_->setObjectName("?ROWNAME");
    rowName_->setWordWrap(true);

    list_->setObjectName("?BROWSE");
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->verticalHeader()->setVisible(false);
    list_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // The current row is -1 when the list is cleared or empty; that case, or any row outside the
    // model, blanks the name label.
    connect(list_, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        const auto& rows = model_->rows();
        rowName_->setText(row >= 0 && row < static_cast<int>(rows.size()) ? toQString(rows[row].name) : QString());
    });
    connect(list_, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        // The column is selected before the chart is rebuilt, so the chart is requested after the
        // model has seen the new column.
        model_->selectColumn(column);
        if (graph_->isChecked()) chart_->setChart(model_->chart(row));
    });

    graph_->setObjectName("?GRAPH");
    chart_->setVisible(false);
    connect(graph_, &QCheckBox::toggled, this, [this](bool on) {
        chart_->setVisible(on);
        // currentRow() is -1 when no row is current, and that value goes to the model unchanged.
        if (on) chart_->setChart(model_->chart(list_->currentRow()));
    });
    filled_->setObjectName("?FILLED");
    connect(filled_, &QCheckBox::toggled, this, [this](bool on) {
        // The filter only works one way: checking it filters the model once and disables the box,
        // and unchecking does nothing.
        if (!on) return;
        model_->setFilledOnly();
        filled_->setEnabled(false);
        showList();
    });
    QPushButton* rank = namedButton(this, "?RANG", "Ранг");
    connect(rank, &QPushButton::clicked, this, [this] {
        // No rank table opens when the model offers no rank input.
        if (auto input = model_->rankInput()) openRankTable(installation_, interactions_, std::move(*input), this);
    });
    QPushButton* print = namedButton(this, "?PRINT", "Печать");
    connect(print, &QPushButton::clicked, this, [this] {
        const QDateTime now = QDateTime::currentDateTime();
        // The printout gets today's date as dd.MM.yy and the time as hh:mm.
        showPreview(model_->printout(toStdString(now.toString("dd.MM.yy")), toStdString(now.toString("hh:mm"))), this);
    });
    QPushButton* excel = namedButton(this, "?EXCEL", "Excel");
    connect(excel, &QPushButton::clicked, this, [this] {
        // The server lives only for this click and opens the result through whichever opener_ is
        // current.
        platform::SpreadsheetServer server(*opener_);
        model_->exportResult(server);
    });

    auto* head = new QHBoxLayout;
    head->addWidget(year);
    head->addWidget(title, 1);
    auto* buttons = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(graph_), static_cast<QWidget*>(filled_), static_cast<QWidget*>(rank),
                       static_cast<QWidget*>(print), static_cast<QWidget*>(excel)}) {
        buttons->addWidget(w);
    }
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(rowName_);
    layout->addWidget(list_, 1);
    layout->addWidget(chart_);
    layout->addLayout(buttons);
    resize(1000, 620);
    showList();
}

// Rebuilds the whole table from the model. Column 0 holds the row code and column 1 its name, and
// result column c appears at column c + 2. Both the headings and each row's texts use this offset.
void IndicatorView::showList() {
    const auto& columns = model_->columns();
    const auto& rows = model_->rows();
    list_->clear();
    list_->setColumnCount(static_cast<int>(columns.size()) + 2);
    QStringList headings{toQString(model_->numberHeading()), toQString(model_->nameHeading())};
    for (const ShownColumn& c : columns) headings << toQString(c.listHeading);
    list_->setHorizontalHeaderLabels(headings);
    // Short headings are cut by narrow columns; the full heading is the tip.
    for (size_t c = 0; c < columns.size(); ++c) {
        list_->horizontalHeaderItem(static_cast<int>(c) + 2)->setToolTip(toQString(columns[c].printHeading));
    }
    // In dialog units the code column is 40 and the name column 200 (150 * 4 / 3 in integers).
    // With an average character width of 8 px these become 40 * 8 / 4 + 8 = 88 px and 200 * 8 / 4
    // + 8 = 408 px.
    list_->setColumnWidth(0, pixels(this, 10 * 4));
    list_->setColumnWidth(1, pixels(this, 150 * 4 / 3));
    for (size_t c = 0; c < columns.size(); ++c) list_->setColumnWidth(static_cast<int>(c) + 2, pixels(this, columns[c].listWidth));
    list_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const ResultRow& row = rows[static_cast<size_t>(r)];
        list_->setItem(r, 0, new QTableWidgetItem(toQString(row.code)));
        auto* name = new QTableWidgetItem(toQString(row.name));
        name->setBackground(kNameColumn);
        name->setToolTip(toQString(row.name));
        list_->setItem(r, 1, name);
        // The loop runs over the row's own texts, so a row with fewer texts than columns leaves
        // the trailing cells without items.
        for (size_t c = 0; c < row.texts.size(); ++c) {
            auto* item = new QTableWidgetItem(toQString(row.texts[c]));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            list_->setItem(r, static_cast<int>(c) + 2, item);
        }
    }
}

// Returns nullptr when no table is chosen, when the dialog is cancelled, when the computation
// fails, or when the model does not open. Only a shown window is returned.
IndicatorView* openIndicators(const data::Installation& installation, const InteractionFactory& interactions,
                              registry::AnalysisRequest request, QWidget* parent) {
    std::unique_ptr<platform::Interaction> ui = interactions(parent);
    const std::optional<IndicatorTable> table = chooseTable(installation, *ui, request);
    if (!table) return nullptr;
    IndicatorParametersDialog dialog(installation, interactions, *table, request.year, parent);
    if (dialog.exec() != QDialog::Accepted) return nullptr;
    Computation computation;
    {
        auto progress = ui->progress("Показатели");
        if (!compute(installation, request, *table, dialog.parameters(), *ui, progress.get(), computation)) return nullptr;
    }
    auto model = std::make_unique<IndicatorWindow>(installation, request, *ui, std::move(computation));
    // A failed open reports the status message through the same interaction. The model and
    // interaction are then dropped, and no view is made.
    if (platform::Status st = model->open(); !st) {
        ui->message(st.message());
        return nullptr;
    }
    // The view takes over the interaction and the model. It deletes itself on close, so the
    // returned pointer is valid only until the window closes.
    auto* view = new IndicatorView(installation, interactions, std::move(ui), std::move(model), parent);
    view->setWindowFlag(Qt::Window);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->show();
    return view;
}

}  // namespace tavir::ui
