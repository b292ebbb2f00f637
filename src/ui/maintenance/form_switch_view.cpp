/*
 * Shows the working year's forms in a three-column list and writes the user's changes through the
 * model. The constructor builds the list but leaves it empty; open() must run before the window is
 * useful, because it reads the forms and fills one row per model line. A double click flips that
 * line's flag in the model and repaints only that row. "Сохранить" passes the model's save
 * failure, if any, to the interaction port.
 */
#include "ui/maintenance/form_switch_view.h"

#include "ui/controls/result_views.h"
#include "ui/platform/qt_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tavir::ui {

FormSwitchView::FormSwitchView(const data::Installation& installation, const app::SharedState& state,
                               const InteractionFactory& interactions, QWidget* parent)
    : QWidget(parent),
      installation_(installation),
      ui_(interactions(this)),
      model_(installation_, state.globYear.load()),
      list_(makeList(this, "?BROWSE:1", {"Код", "Доступ", "наименование"})) {
    setObjectName("FormSwitch");
    setWindowTitle(toQString(maintenance::FormSwitchWindow::kCaption));
    auto* year = new QLabel(QString::number(model_.year()), this);
    year->setObjectName("?GLOBYEAR");
    auto* save = new QPushButton("Сохранить", this);
    save->setObjectName("?SAVE");
    // The model is flipped first and the row is then redrawn from model_.lines(), so the table
    // keeps no flag of its own and always mirrors the model.
    connect(list_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        model_.flip(size_t(row));
        showLine(row);
    });
    connect(save, &QPushButton::clicked, this, [this] {
        if (auto st = model_.save(); !st) ui_->message(st.message());
    });
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("Год", this));
    top->addWidget(year);
    top->addStretch(1);
    top->addWidget(new QLabel(toQString(maintenance::FormSwitchWindow::kLegend), this));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(toQString(maintenance::FormSwitchWindow::kHint), this));
    bottom->addStretch(1);
    bottom->addWidget(save);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(list_, 1);
    layout->addLayout(bottom);
    resize(700, 520);
}

bool FormSwitchView::open() {
    if (auto st = model_.open(); !st) {
        ui_->message(st.message());
        return false;
    }
    // Row i is written from model_.lines()[i], so the row number from a double click indexes the
    // model directly.
    for (int i = 0; i < int(model_.lines().size()); ++i) showLine(i);
    fitColumns(list_);
    // A first row is selected only when there is one; a year with no forms leaves nothing
    // selected.
    if (list_->rowCount() > 0) list_->selectRow(0);
    return true;
}

void FormSwitchView::showLine(int line) {
    const auto& l = model_.lines()[size_t(line)];
    setLine(list_, line, {QString::number(l.UNICOD), QString::number(l.VKL), toQString(l.NAME)});
}

}  // namespace tavir::ui
