/*
 * Puts a Qt face on analysis::BreakdownWindow, which holds all the state. A stack holds two pages:
 * the selection page, with form, year, periods, table grid and the list of marks, and the result
 * page, with the result table, chart, sorting, print and Excel. Each control calls one model_
 * method and then redraws what that call can change through showSelection, showGrid, showMarks,
 * showResult or showChart, which only copy model data into widgets. Actions that depend on the
 * periods call readPeriods first, so typed text reaches the model. open() must succeed before the
 * view is used, and done() moves it to the result page.
 */
#include "ui/analysis/breakdown_view.h"

#include "data/periods.h"
#include "platform/number_format.h"
#include "platform/numeric_text.h"
#include "ui/analysis/line_chart_widget.h"
#include "ui/app/help_window.h"
#include "ui/platform/desktop_opener_qt.h"
#include "ui/platform/preview_window.h"
#include "ui/platform/qt_text.h"
#include "ui/platform/widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tavir::ui {

namespace {

// Dialog units are a quarter of the average character width.
int pixels(const QWidget* w, int units) { return units * w->fontMetrics().averageCharWidth() / 4 + 8; }

// Chart colours carry plain red, green and blue components.
QColor colour(analysis::ChartColour c) { return QColor(c.r, c.g, c.b); }

// Shared setup of every list: read-only, one selection at a time, no row numbers, rows a little
// taller than the font.
QTableWidget* listWidget(QWidget* parent, const QString& name) {
    auto* list = new QTableWidget(parent);
    list->setObjectName(name);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->verticalHeader()->setVisible(false);
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 6);
    list->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    return list;
}

// A new cell, left-aligned and vertically centred by default; the table takes ownership once it is
// set.
QTableWidgetItem* item(const QString& text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* it = new QTableWidgetItem(text);
    it->setTextAlignment(align);
    return it;
}

// A period field: a code, or a date dd.mm.yy for daily forms.
std::optional<int64_t> periodValue(const QString& text, int periodType) {
    const std::string s = toStdString(text.trimmed());
    // Both parsers give no value for text they reject, and readPeriods then beeps.
    if (periodType == static_cast<int>(data::PeriodType::Daily)) return data::parseDdMmYy(s);
    return platform::parseIntegerStrict(s);
}

// The inverse of periodValue, used to write the model's values back into the fields.
QString periodField(int64_t value, int periodType) {
    if (periodType == static_cast<int>(data::PeriodType::Daily)) return toQString(data::formatDayNumber(value));
    return QString::number(value);
}

}  // namespace

// model_ receives *ui_, so ui_ must be initialised before it; members are initialised in their
// declaration order, not in the order of this list.
BreakdownView::BreakdownView(const data::Installation& installation, app::SharedState& state,
                             const InteractionFactory& interactions, registry::AnalysisRequest request, QWidget* parent)
    : QWidget(parent),
      installation_(installation),
      interactions_(interactions),
      ui_(interactions(this)),
      opener_(std::make_unique<QtDesktopOpener>()),
      model_(std::make_unique<analysis::BreakdownWindow>(installation_, state, *ui_, std::move(request))) {
    setObjectName("Breakdown");
    pages_ = new QStackedWidget(this);
    // The selection page is index 0 and the result page index 1; done() switches to 1.
    pages_->addWidget(buildSelection());
    pages_->addWidget(buildResult());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
}

bool BreakdownView::open() {
    // On failure the message is shown, the pages stay unfilled and the caller gets false.
    if (platform::Status st = model_->open(); !st) {
        ui_->message(st.message());
        return false;
    }
    showSelection();
    return true;
}

QWidget* BreakdownView::buildSelection() {
    auto* page = new QWidget(this);
    QPushButton* form = namedButton(page, "?FORM", "Форма");
    form->setToolTip(toQString(analysis::kFormHint));
    connect(form, &QPushButton::clicked, this, [this] {
        // Typed periods are committed before the form changes; showSelection then redraws
        // everything, since another form can bring another year and period type.
        readPeriods();
        model_->chooseForm();
        showSelection();
    });
    formName_ = new QLabel(page);
    formName_->setObjectName("?FORMNAME");
    formName_->setWordWrap(true);
    year_ = new QSpinBox(page);
    year_->setObjectName("?YEAR");
    year_->setRange(1990, 2100);
    // Fires when editing ends, not on each step of the spin box.
    connect(year_, &QSpinBox::editingFinished, this, [this] {
        readPeriods();
        model_->setYear(year_->value());
        showSelection();
    });
    periodType_ = new QLabel(page);
    periodType_->setObjectName("?PERIODTYPE");
    from_ = new QLineEdit(page);
    from_->setObjectName("?FROM");
    to_ = new QLineEdit(page);
    to_->setObjectName("?TO");
    for (QLineEdit* e : {from_, to_}) {
        e->setMaximumWidth(pixels(this, 40));
        // readPeriods rewrites both fields from the model, so a rejected entry reverts at once.
        connect(e, &QLineEdit::editingFinished, this, &BreakdownView::readPeriods);
    }
    QPushButton* copy = namedButton(page, "?COPY", "+");
    copy->setToolTip("Добавить копию отметки с текущим годом и периодом");
    connect(copy, &QPushButton::clicked, this, [this] {
        // The copy takes the current year and periods, so they are read first; only the list of
        // marks changes.
        readPeriods();
        model_->copyMark();
        showMarks();
    });

    QPushButton* choose = namedButton(page, "?CHOOSETABLE", "Выбор таблицы");
    connect(choose, &QPushButton::clicked, this, [this] {
        // Choosing or stepping tables redraws only the grid.
        model_->chooseTable();
        showGrid();
    });
    next_ = namedButton(page, "?NEXT", "Следующая таблица");
    connect(next_, &QPushButton::clicked, this, [this] {
        model_->nextTable();
        showGrid();
    });
    previous_ = namedButton(page, "?PREVIOUS", "Предыдущая таблица");
    connect(previous_, &QPushButton::clicked, this, [this] {
        model_->previousTable();
        showGrid();
    });
    tableName_ = new QLabel(page);
    tableName_->setObjectName("?TABLENAME");
    tableName_->setWordWrap(true);

    auto* markModes = new QButtonGroup(page);
    QGroupBox* markBox = optionBox(page, "Отметка", "?MARKMODE", markModes, {"Ячейка", "Строка", "Графа"}, 1, Qt::Horizontal);
    // Button ids start at 1, so id − 1 gives the MarkMode; checking button 1 here does not emit
    // idClicked.
    markModes->button(1)->setChecked(true);
    connect(markModes, &QButtonGroup::idClicked, this,
            [this](int id) { model_->setMarkMode(static_cast<analysis::MarkMode>(id - 1)); });

    grid_ = listWidget(page, "?GRID");
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        readPeriods();
        // The grid has three fixed columns before the value columns, so column − 2 hands the model
        // 1 for the first value column and 0 or less for a fixed one.
        model_->doubleClick(row, column - 2);
        showGrid();
        showMarks();
    });

    auto* seriesBox = new QGroupBox("Динамический ряд", page);
    seriesFrom_ = new QLineEdit(seriesBox);
    seriesFrom_->setObjectName("?SERIESFROM");
    seriesTo_ = new QLineEdit(seriesBox);
    seriesTo_->setObjectName("?SERIESTO");
    QPushButton* series = namedButton(seriesBox, "?SERIES", "Динамический ряд");
    connect(series, &QPushButton::clicked, this, [this] {
        readPeriods();
        const auto first = platform::parseIntegerStrict(toStdString(seriesFrom_->text().trimmed()));
        const auto last = platform::parseIntegerStrict(toStdString(seriesTo_->text().trimmed()));
        // A field that does not parse as a whole number is passed as 0.
        model_->timeSeries(first.value_or(0), last.value_or(0));
        showGrid();
        showMarks();
    });
    auto* seriesLayout = new QHBoxLayout(seriesBox);
    seriesLayout->addWidget(new QLabel("c", seriesBox));
    seriesLayout->addWidget(seriesFrom_);
    seriesLayout->addWidget(new QLabel("по", seriesBox));
    seriesLayout->addWidget(seriesTo_);
    seriesLayout->addWidget(series);

    auto* orders = new QButtonGroup(page);
    QGroupBox* orderBox = optionBox(page, "Сортировка граф", "?ORDER", orders,
                                    {"ф,т,гр,стр,м2,м1", "ф,т,стр,гр,м2,м1", "м2,м1,ф,т,гр,стр", "м2,м1,ф,т,стр,гр"}, 1,
                                    Qt::Vertical);
    orders->button(1)->setChecked(true);
    connect(orders, &QButtonGroup::idClicked, this, [this](int id) {
        // Unlike the mark mode, the id goes to MarkOrder unchanged.
        model_->setOrder(static_cast<analysis::MarkOrder>(id));
        showMarks();
    });

    marks_ = listWidget(page, "?MARKS");
    marks_->setSelectionBehavior(QAbstractItemView::SelectRows);
    QStringList headings;
    for (const std::string& h : analysis::BreakdownWindow::markListHeadings()) headings << toQString(h);
    marks_->setColumnCount(headings.size());
    marks_->setHorizontalHeaderLabels(headings);
    const int widths[] = {12, 20, 22, 22, 18, 22, 26, 22, 160, 160};
    // Widths cover at most the first ten headings; any further column keeps the default width.
    for (int c = 0; c < headings.size() && c < 10; ++c) marks_->setColumnWidth(c, pixels(this, widths[c]));
    // row is -1 when the current cell is cleared; showMarks blocks this signal while it rebuilds
    // the list.
    connect(marks_, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) { model_->selectMark(row); });
    QPushButton* remove = namedButton(page, "?DELETE", "Удалить");
    remove->setToolTip("Удалить отметку из списка");
    connect(remove, &QPushButton::clicked, this, [this] {
        // Removing or resetting marks changes both the list and the O cells of the grid, so both
        // are redrawn.
        model_->removeMark();
        showGrid();
        showMarks();
    });
    QPushButton* reset = namedButton(page, "?RESET", "Сброс выборки");
    connect(reset, &QPushButton::clicked, this, [this] {
        model_->resetSelection();
        showGrid();
        showMarks();
    });
    rowMode_ = new QCheckBox("по строкам по текущей таблицы", page);
    rowMode_->setObjectName("?ROWMODE");
    connect(rowMode_, &QCheckBox::toggled, this, [this](bool on) { model_->setRowMode(on); });
    QPushButton* save = namedButton(page, "?SAVE", "Сохранить  разрез в базу");
    connect(save, &QPushButton::clicked, this, [this] { model_->saveDefinition(); });
    QPushButton* load = namedButton(page, "?LOAD", "Загрузить разрез");
    connect(load, &QPushButton::clicked, this, [this] {
        // A loaded definition is applied with the periods now typed, so they are read first.
        readPeriods();
        model_->loadDefinition();
        showGrid();
        showMarks();
    });
    QPushButton* doneButton = namedButton(page, "?DONE", "Готово");
    doneButton->setToolTip("Сфoрмировать таблицу по выбранному списку");
    connect(doneButton, &QPushButton::clicked, this, &BreakdownView::done);
    QPushButton* help = namedButton(page, "?HELP", "Help");
    connect(help, &QPushButton::clicked, this, [this] {
        // The help window has no parent and deletes itself when closed.
        auto* window = new HelpWindow(installation_, interactions_, app::kAnalysesHelpTopic, false, QString());
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
    });

    auto* top = new QHBoxLayout;
    top->addWidget(form);
    top->addWidget(formName_, 1);
    top->addWidget(new QLabel("Год", page));
    top->addWidget(year_);
    top->addWidget(periodType_);
    top->addWidget(new QLabel("c", page));
    top->addWidget(from_);
    top->addWidget(new QLabel("по", page));
    top->addWidget(to_);
    top->addWidget(copy);
    auto* tables = new QHBoxLayout;
    tables->addWidget(choose);
    tables->addWidget(previous_);
    tables->addWidget(next_);
    tables->addWidget(tableName_, 1);
    tables->addWidget(markBox);
    auto* side = new QVBoxLayout;
    side->addWidget(seriesBox);
    side->addWidget(orderBox);
    side->addWidget(rowMode_);
    side->addWidget(save);
    side->addWidget(load);
    side->addStretch(1);
    side->addWidget(doneButton);
    side->addWidget(help);
    auto* markButtons = new QVBoxLayout;
    markButtons->addWidget(remove);
    markButtons->addWidget(reset);
    markButtons->addStretch(1);
    auto* lower = new QHBoxLayout;
    lower->addWidget(marks_, 1);
    lower->addLayout(markButtons);
    auto* left = new QVBoxLayout;
    left->addLayout(tables);
    left->addWidget(grid_, 3);
    left->addLayout(lower, 2);
    auto* body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addLayout(side);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addLayout(body);
    return page;
}

QWidget* BreakdownView::buildResult() {
    auto* page = new QWidget(this);
    general_ = new QCheckBox("График общий", page);
    general_->setObjectName("?GENERAL");
    oneRow_ = new QCheckBox("График по 1строке", page);
    oneRow_->setObjectName("?ONEROW");
    // Either chart box changes only what showChart draws.
    for (QCheckBox* box : {general_, oneRow_}) connect(box, &QCheckBox::toggled, this, &BreakdownView::showChart);
    sortGroup_ = new QButtonGroup(page);
    sort_ = optionBox(page, "Сортировать", "?SORT", sortGroup_, {"по районам", "по ЛПУ", "вид ЛПУ", "город/село"}, 1,
                      Qt::Horizontal);
    connect(sortGroup_, &QButtonGroup::idClicked, this, [this](int id) {
        // Ids go to ResultOrder unchanged.
        model_->sort(static_cast<analysis::ResultOrder>(id));
        showResult();
    });
    filled_ = new QCheckBox("Только заполненные строки", page);
    filled_->setObjectName("?FILLED");
    connect(filled_, &QCheckBox::toggled, this, [this](bool on) {
        // Unticking does nothing; after filtering the box is disabled, so it cannot be unticked.
        if (!on) return;
        model_->showFilledOnly();
        filled_->setEnabled(false);
        showResult();
    });
    QPushButton* print = namedButton(page, "?PRINT", "Печать");
    connect(print, &QPushButton::clicked, this, [this] { showPreview(model_->printDocument(), this); });
    QPushButton* excel = namedButton(page, "?EXCEL", "Excel");
    excel->setToolTip("Выгрузка разреза в Excel");
    connect(excel, &QPushButton::clicked, this, [this] {
        // The spreadsheet server is built on the view's opener for this one export.
        platform::SpreadsheetServer server(*opener_);
        model_->exportExcel(server);
    });
    count_ = new QLabel(page);
    count_->setObjectName("?COUNT");
    result_ = listWidget(page, "?RESULT");
    result_->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(result_, &QTableWidget::cellClicked, this, [this](int row, int column) {
        const std::vector<analysis::ResultColumn> columns = model_->resultColumns();
        // A column without a mark, or a click outside the columns, gives -1.
        const int mark = column >= 0 && column < static_cast<int>(columns.size()) ? columns[size_t(column)].mark : -1;
        const analysis::RowInfo info = model_->rowInfo(row, mark);
        place_->setText(toQString(info.place));
        markInfo_->setText(toQString(info.mark));
        showChart();
    });
    place_ = new QLabel(page);
    place_->setObjectName("?PLACE");
    markInfo_ = new QLabel(page);
    markInfo_->setObjectName("?MARKINFO");
    markInfo_->setWordWrap(true);
    chart_ = new LineChartWidget(page);

    auto* controls = new QHBoxLayout;
    controls->addWidget(general_);
    controls->addWidget(oneRow_);
    controls->addWidget(sort_);
    controls->addWidget(filled_);
    controls->addStretch(1);
    controls->addWidget(print);
    controls->addWidget(excel);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(controls);
    layout->addWidget(count_);
    layout->addWidget(result_, 1);
    layout->addWidget(place_);
    layout->addWidget(markInfo_);
    layout->addWidget(chart_);
    return page;
}

void BreakdownView::showSelection() {
    setWindowTitle(toQString(model_->caption()));
    formName_->setText(toQString(model_->caption()));
    {
        // The year is written with signals blocked, so filling the field is not taken as the
        // user's edit.
        const QSignalBlocker block(year_);
        year_->setValue(model_->year());
    }
    periodType_->setText(toQString(model_->periodTypeName()));
    // Period type 0 means the form has no periods: both fields are emptied and disabled.
    const bool periods = model_->periodType() != 0;
    from_->setEnabled(periods);
    to_->setEnabled(periods);
    from_->setText(periods ? periodField(model_->periodFrom(), model_->periodType()) : QString());
    to_->setText(periods ? periodField(model_->periodTo(), model_->periodType()) : QString());
    showGrid();
    showMarks();
}

void BreakdownView::readPeriods() {
    if (model_->periodType() == 0) return;
    const auto from = periodValue(from_->text(), model_->periodType());
    const auto to = periodValue(to_->text(), model_->periodType());
    // Only a pair that both parse reaches the model; otherwise a beep, and the lines below show
    // the model's values again.
    if (from && to) {
        model_->setPeriods(*from, *to);
    } else {
        ui_->beep();
    }
    from_->setText(periodField(model_->periodFrom(), model_->periodType()));
    to_->setText(periodField(model_->periodTo(), model_->periodType()));
}

void BreakdownView::showGrid() {
    const data::Tabl* t = model_->table();
    tableName_->setText(t ? toQString(t->NAME) : QString());
    next_->setEnabled(model_->hasNext());
    previous_->setEnabled(model_->hasPrevious());
    const auto& columns = model_->gridColumns();
    const auto& rows = model_->grid();
    // The current cell is taken before clear(), so the cursor survives the rebuild while its row
    // still exists.
    const int keepRow = grid_->currentRow(), keepColumn = grid_->currentColumn();
    grid_->clear();
    // Three fixed columns (line code, name and a narrow third one) precede one column per grid
    // column.
    grid_->setColumnCount(3 + static_cast<int>(columns.size()));
    grid_->setRowCount(static_cast<int>(rows.size()));
    QStringList headings{"Nстроки", "Название", ""};
    for (const analysis::GridColumn& c : columns) headings << toQString(c.heading);
    grid_->setHorizontalHeaderLabels(headings);
    grid_->setColumnWidth(0, pixels(this, 30));
    grid_->setColumnWidth(1, pixels(this, 160));
    grid_->setColumnWidth(2, pixels(this, 8));
    // Narrow value columns: as wide as their heading, up to 40 units; the
    // whole heading shows as the tip.
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        const QString heading = toQString(columns[size_t(c)].heading);
        const int text = grid_->horizontalHeader()->fontMetrics().horizontalAdvance(heading) + 10;
        // Example: with an average character width of 8, the limits are 36 and 88 pixels, so a
        // heading 120 pixels wide gets 88 and its tip shows it whole.
        grid_->setColumnWidth(3 + c, std::clamp(text, pixels(this, 14), pixels(this, 40)));
        grid_->horizontalHeaderItem(3 + c)->setToolTip(heading);
    }
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const analysis::GridRow& row = rows[size_t(r)];
        auto* code = item(toQString(row.CODSTR));
        code->setBackground(QColor(255, 255, 204));
        grid_->setItem(r, 0, code);
        grid_->setItem(r, 1, item(toQString(row.S)));
        grid_->setItem(r, 2, item(toQString(row.POL), Qt::AlignCenter));
        for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
            // Only the first kMarkableColumns columns read DATA and can show an O; the rest stay
            // blank.
            const bool marked = c < analysis::kMarkableColumns && row.DATA[size_t(c)];
            grid_->setItem(r, 3 + c, item(marked ? "O" : QString(), Qt::AlignCenter));
        }
    }
    if (keepRow >= 0 && keepRow < grid_->rowCount()) grid_->setCurrentCell(keepRow, keepColumn);
}

void BreakdownView::showMarks() {
    const auto& marks = model_->marks();
    // Blocked, so rebuilding rows and the selection does not call selectMark.
    const QSignalBlocker block(marks_);
    marks_->setRowCount(static_cast<int>(marks.size()));
    for (int r = 0; r < static_cast<int>(marks.size()); ++r) {
        const std::vector<std::string> cells = model_->markListLine(marks[size_t(r)]);
        for (int c = 0; c < static_cast<int>(cells.size()); ++c) marks_->setItem(r, c, item(toQString(cells[size_t(c)])));
    }
    const int selected = model_->selectedMark();
    if (selected >= 0 && selected < marks_->rowCount()) {
        marks_->selectRow(selected);
    } else {
        marks_->clearSelection();
        // Clearing the current cell as well keeps a stale row from staying current.
        marks_->setCurrentCell(-1, -1);
    }
}

void BreakdownView::done() {
    readPeriods();
    platform::Status st;
    {
        // The progress object lives only in this block, so it is gone before the result page
        // appears.
        auto progress = ui_->progress("Разрез");
        st = model_->done(progress.get());
    }
    // A failed run, or one that leaves the model out of result mode, stays on the selection page.
    if (!st || !model_->resultMode()) return;
    const bool facilities = model_->sortVisible();
    sort_->setVisible(facilities);
    sort_->setTitle("Сортировка");
    // The option with id 2 is hidden on every result page.
    sortGroup_->button(2)->setVisible(false);
    pages_->setCurrentIndex(1);
    showResult();
}

void BreakdownView::showResult() {
    count_->setText(toQString(model_->counterText()));
    const std::vector<analysis::ResultColumn> columns = model_->resultColumns();
    const auto& rows = model_->result().rows;
    result_->clear();
    result_->setColumnCount(static_cast<int>(columns.size()));
    result_->setRowCount(static_cast<int>(rows.size()));
    QStringList headings;
    for (const analysis::ResultColumn& c : columns) headings << toQString(c.heading);
    result_->setHorizontalHeaderLabels(headings);
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) result_->setColumnWidth(c, pixels(this, columns[size_t(c)].width));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const analysis::ResultRow& row = rows[size_t(r)];
        for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
            const analysis::ResultColumn& col = columns[size_t(c)];
            QTableWidgetItem* it;
            // Columns tied to a mark show the model's value text centred; the others show a label,
            // REG in column 0 and UCH elsewhere, cut to col.chars characters.
            if (col.mark >= 0) {
                it = item(toQString(model_->valueText(row, size_t(col.mark))), Qt::AlignCenter);
            } else {
                const QString text = toQString(c == 0 ? row.REG : row.UCH);
                it = item(text.left(static_cast<int>(col.chars)));
            }
            it->setBackground(colour(col.background));
            result_->setItem(r, c, it);
        }
    }
    // The first cell is made current so showChart has a row to draw.
    if (!rows.empty()) result_->setCurrentCell(0, 0);
    showChart();
}

void BreakdownView::showChart() {
    // The chart is hidden unless a box is ticked, yet it is still given the data for the current
    // row.
    chart_->setVisible(general_->isChecked() || oneRow_->isChecked());
    chart_->setChart(model_->chart(result_->currentRow(), general_->isChecked(), oneRow_->isChecked()));
}

}  // namespace tavir::ui
