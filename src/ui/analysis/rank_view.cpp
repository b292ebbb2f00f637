/*
 * Shows a rank table model in a window and feeds the user's edits back into it. The constructor
 * builds the list, the Min/Max and range-count entries, one pair of bound entries per range and
 * the buttons, then fills them from the model. "Расчет " reads Min and Max, lets the model split
 * the values and redisplays both the ranges and the rows. "Распределить" reads every bound,
 * reassigns and redisplays only the rows. An entry that does not parse stops the read with a
 * message. Excel and the map both go through the window's desktop opener.
 */
#include "ui/analysis/rank_view.h"

#include "platform/number_format.h"
#include "platform/picture.h"
#include "ui/analysis/map_options_dialog.h"
#include "ui/platform/desktop_opener_qt.h"
#include "ui/platform/qt_text.h"
#include "ui/platform/widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tavir::ui {

namespace {

using platform::Decimal;

// Min and Max carry three decimals, the bounds two.
const platform::Picture kMinMaxPicture{17, 3, true, false};
const platform::Picture kBoundPicture{17, 2, true, false};

// A right-aligned entry about 14 average characters wide, limited by the shared number validator;
// the object name is what tests find it by.
QLineEdit* numberEntry(QWidget* parent, const QString& name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setValidator(numberValidator(e));
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(e->fontMetrics().averageCharWidth() * 14);
    return e;
}

// Every cell is centred vertically; only the horizontal alignment varies, and the callers use
// right alignment for numbers.
QTableWidgetItem* cell(const QString& text, Qt::Alignment align = Qt::AlignLeft) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(align | Qt::AlignVCenter);
    return item;
}

}  // namespace

RankView::RankView(const data::Installation& installation, const InteractionFactory& interactions,
                   analysis::RankInput input, QWidget* parent)
    : QWidget(parent),
      installation_(installation),
      ui_(interactions(this)),
      opener_(std::make_unique<QtDesktopOpener>()),
      model_(std::move(input)),
      list_(new QTableWidget(this)),
      min_(numberEntry(this, "?MIN")),
      max_(numberEntry(this, "?MAX")),
      n_(new QSpinBox(this)),
      step_(new QLabel(this)) {
    setObjectName("RankTable");
    setWindowTitle("Ранговая таблица");
    // A reference into the input the model stores; it stays valid as long as model_, which the
    // window owns.
    const analysis::RankInput& in = model_.input();

    auto* year = new QLabel(QString::number(in.year) + " год", this);
    year->setObjectName("?YEAR");
    auto* title = new QLabel(toQString(in.title), this);
    title->setObjectName("?TITLE");
    title->setWordWrap(true);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* column = new QLabel(toQString(in.columnName), this);
    column->setObjectName("?COLUMN");
    column->setWordWrap(true);

    list_->setObjectName("?BROWSE");
    list_->setColumnCount(6);
    list_->setHorizontalHeaderLabels({"Стр", "Название", "Данные", "Ранг", "Диапазон", "рег"});
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->verticalHeader()->setVisible(false);
    // Narrow number columns, so the name takes what is left.
    const int unit = list_->fontMetrics().averageCharWidth();
    // Each width is unit·chars+12 pixels: with a 7-pixel average character, the data column (12
    // chars) is 7·12+12 = 96 pixels wide.
    for (const auto& [c, chars] : {std::pair{0, 5}, {2, 12}, {3, 6}, {4, 9}, {5, 5}}) list_->setColumnWidth(c, unit * chars + 12);
    list_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // The district column is shown only when the model ranks districts.
    list_->setColumnHidden(5, !model_.districtMode());

    // Entries accept up to 0 and 6 so that the limit to 1 … 5 shows.
    n_->setObjectName("?N");
    n_->setRange(0, 9);
    n_->setValue(model_.rangeCount());
    // The model may keep a different count from the one entered. In that case the spin box is set
    // back to the model's count with its signals blocked, so this handler does not run again for
    // the correction. The step is redisplayed either way, because it follows the count.
    connect(n_, &QSpinBox::valueChanged, this, [this](int n) {
        model_.setRangeCount(n);
        if (n != model_.rangeCount()) {
            const QSignalBlocker block(n_);
            n_->setValue(model_.rangeCount());
        }
        step_->setText(toQString(platform::formatNumber(model_.step(), 3)));
    });
    step_->setObjectName("?STEP");

    auto* ranges = new QGridLayout;
    ranges->addWidget(new QLabel("Min", this), 0, 0);
    ranges->addWidget(min_, 0, 1);
    ranges->addWidget(new QLabel("Max", this), 0, 2);
    ranges->addWidget(max_, 0, 3);
    ranges->addWidget(new QLabel("Число диапазонов", this), 1, 0);
    ranges->addWidget(n_, 1, 1);
    ranges->addWidget(new QLabel("Шаг диапазона", this), 1, 2);
    ranges->addWidget(step_, 1, 3);
    // One row per range k: the entries ?D1:k and ?D2:k sit in grid row k+1, below the Min/Max row
    // and the count row. The arrays keep them at index k−1 for readBounds and showRanges.
    for (int k = 1; k <= analysis::kMaxRanges; ++k) {
        QLineEdit* from = numberEntry(this, "?D1:" + QString::number(k));
        QLineEdit* to = numberEntry(this, "?D2:" + QString::number(k));
        from_[size_t(k - 1)] = from;
        to_[size_t(k - 1)] = to;
        ranges->addWidget(new QLabel(QString::number(k), this), k + 1, 0);
        ranges->addWidget(from, k + 1, 1);
        ranges->addWidget(new QLabel("-", this), k + 1, 2);
        ranges->addWidget(to, k + 1, 3);
    }

    QPushButton* calculate = namedButton(this, "?CALCULATE", "Расчет ");
    calculate->setToolTip("Разбить значения на диапазоны по Min, Max и числу диапазонов");
    // Nothing changes when Min or Max does not parse. Otherwise the model recalculates, and both
    // the range entries and the rows are redrawn so that they show the model's new values.
    connect(calculate, &QPushButton::clicked, this, [this] {
        if (!readMinMax()) return;
        model_.calculate();
        showRanges();
        showRows();
    });
    QPushButton* reassign = namedButton(this, "?REASSIGN", "Распределить");
    reassign->setToolTip("Распределить строки по диапазонам с введенными границами");
    // Reassignment uses the bounds as entered, so only the rows are redrawn.
    connect(reassign, &QPushButton::clicked, this, [this] {
        if (!readBounds()) return;
        model_.reassign();
        showRows();
    });
    // The button sits under the last bound row and spans the entry columns 1 to 3.
    ranges->addWidget(reassign, analysis::kMaxRanges + 2, 1, 1, 3);

    QPushButton* excel = namedButton(this, "?EXCEL", "Excel");
    excel->setToolTip("Выгрузка ранговой таблицы в Excel");
    // A spreadsheet server is made on each click over the current opener, so an opener set later
    // by setDesktopOpener is the one used.
    connect(excel, &QPushButton::clicked, this, [this] {
        platform::SpreadsheetServer server(*opener_);
        model_.exportExcel(server, *ui_, installation_);
    });
    QPushButton* map = namedButton(this, "?MAP", "Карта");
    map->setToolTip("Карта районов по диапазонам");
    // The map button is hidden rather than disabled when the model offers no map.
    map->setVisible(model_.mapAvailable());
    connect(map, &QPushButton::clicked, this, &RankView::openMap);
    QPushButton* print = namedButton(this, "?PRINT", "Печать");
    print->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(calculate);
    buttons->addWidget(excel);
    buttons->addWidget(map);
    buttons->addWidget(print);
    buttons->addStretch();

    auto* side = new QVBoxLayout;
    side->addLayout(ranges);
    side->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(list_, 1);
    body->addLayout(side);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(year);
    layout->addWidget(title);
    layout->addWidget(column);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    // The first display takes the model's initial values; showRanges sets n_ without triggering
    // its handler.
    showRanges();
    showRows();
    resize(1000, 560);
}

void RankView::showRows() {
    const auto& rows = model_.rows();
    // The column's picture is parsed once per redraw and applied to every value.
    const platform::Picture picture = platform::parsePicture(model_.input().columnPicture);
    // The row count follows the model's rows; setItem then replaces each cell, and the list takes
    // ownership of the new items.
    list_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const analysis::RankRow& row = rows[size_t(r)];
        list_->setItem(r, 0, cell(toQString(row.code)));
        list_->setItem(r, 1, cell(toQString(row.name)));
        list_->setItem(r, 2, cell(toQString(platform::formatPictureOrPlain(picture, row.value)), Qt::AlignRight));
        list_->setItem(r, 3, cell(QString::number(row.rank), Qt::AlignRight));
        list_->setItem(r, 4, cell(QString::number(row.range), Qt::AlignRight));
        list_->setItem(r, 5, cell(QString::number(row.district), Qt::AlignRight));
    }
}

void RankView::showRanges() {
    min_->setText(toQString(platform::formatNumber(model_.min())));
    max_->setText(toQString(platform::formatNumber(model_.max())));
    {
        // The signals are blocked so that showing the model's own count does not pass back through
        // the spin box handler into setRangeCount.
        const QSignalBlocker block(n_);
        n_->setValue(model_.rangeCount());
    }
    step_->setText(toQString(platform::formatNumber(model_.step(), 3)));
    // Bounds are shown with two decimals, the same as kBoundPicture uses when they are read back.
    for (size_t k = 0; k < from_.size(); ++k) {
        from_[k]->setText(toQString(platform::formatFixed(model_.bounds()[k].from, 2)));
        to_[k]->setText(toQString(platform::formatFixed(model_.bounds()[k].to, 2)));
    }
}

namespace {

// The value of an entry, or none after telling the user why it is refused.
std::optional<Decimal> entryValue(QLineEdit* entry, const platform::Picture& picture, platform::Interaction& ui) {
    // When the text is refused, the user sees the picture's error text and focus moves to that
    // entry, so that the correction starts where the problem is.
    const std::string text = toStdString(entry->text());
    if (auto v = platform::parsePictureInput(picture, text)) return v;
    ui.message(platform::pictureInputError(picture, text));
    entry->setFocus();
    return std::nullopt;
}

}  // namespace

// Max is read only after Min succeeds, and the model is changed only once both parse, so a bad Max
// leaves the model's Min and Max untouched.
bool RankView::readMinMax() {
    const auto min = entryValue(min_, kMinMaxPicture, *ui_);
    if (!min) return false;
    const auto max = entryValue(max_, kMinMaxPicture, *ui_);
    if (!max) return false;
    model_.setMin(*min);
    model_.setMax(*max);
    return true;
}

// Bounds are stored pair by pair as they parse: if the third pair fails, ranges 1 and 2 already
// hold their new bounds, but the caller does not run reassign.
bool RankView::readBounds() {
    for (size_t k = 0; k < from_.size(); ++k) {
        const auto from = entryValue(from_[k], kBoundPicture, *ui_);
        if (!from) return false;
        const auto to = entryValue(to_[k], kBoundPicture, *ui_);
        if (!to) return false;
        model_.setBounds(static_cast<int>(k) + 1, *from, *to);
    }
    return true;
}

// The options window is modal; when it is cancelled no map is made. The map input is taken from
// the model only after the options are accepted.
void RankView::openMap() {
    MapOptionsDialog dialog(installation_, this);
    if (dialog.exec() != QDialog::Accepted) return;
    analysis::showMap(installation_, *ui_, *opener_, model_.mapInput(), dialog.options());
}

RankView* openRankTable(const data::Installation& installation, const InteractionFactory& interactions,
                        analysis::RankInput input, QWidget* parent) {
    // Qt::Window makes the child a separate top-level window, and WindowModal then blocks only its
    // parent's window chain. The returned pointer stays valid only until the user closes the
    // window.
    auto* window = new RankView(installation, interactions, std::move(input), parent);
    window->setWindowFlag(Qt::Window);
    window->setWindowModality(Qt::WindowModal);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

}  // namespace tavir::ui
