/*
 * Builds the control-run window: a read-only year, a month range, a scope choice with a
 * one-district flag, and a checkable list of forms, all bound to a controls model that holds the
 * state. Each widget writes its change straight into the matching model field, so the model
 * already has the on-screen choices when the Контроль button calls control(). The table does not
 * observe the model. showForms copies the forms into it and must run after open() has loaded them
 * and again after each bulk mark change.
 */
#include "ui/controls/control_run_view.h"

#include "app/startup.h"

#include "ui/platform/qt_text.h"
#include "ui/platform/widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tavir::ui {

// The model is built from *ui_ and views_, so both must be declared, and so constructed, before
// model_. Members are initialized in declaration order, not in the order of this list.
ControlRunView::ControlRunView(const data::Installation& installation, const app::SharedState& state,
                               const InteractionFactory& interactions, QWidget* parent)
    : QWidget(parent),
      installation_(installation),
      ui_(interactions(this)),
      views_(this),
      model_(entry::currentContext(installation_, *ui_, state), views_, app::currentCalendarMonth()),
      forms_(makeList(this, "?BROWSE:1", {"марк", "форма", "наименование"})),
      lower_(new QSpinBox(this)),
      upper_(new QSpinBox(this)),
      scope_(new QButtonGroup(this)),
      oneDistrict_(new QCheckBox("1район", this)) {
    setObjectName("ControlRun");
    setWindowTitle("Список внутриформенные контроли");

    // The year is copied from the model once, at construction; a later change to the model's year
    // is not shown here.
    auto* year = new QLineEdit(QString::number(model_.year()), this);
    year->setObjectName("?GLOBYEAR");
    year->setReadOnly(true);
    year->setFocusPolicy(Qt::NoFocus);

    connect(forms_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // setCheckState in showForms also emits itemChanged, so filling_ keeps those writes from
        // echoing back into the model. Only column 0 carries the mark. The row equals the form's
        // index because showForms writes the forms in order.
        if (filling_ || item->column() != 0) return;
        model_.setMarked(static_cast<size_t>(item->row()), item->checkState() == Qt::Checked);
    });

    lower_->setObjectName("?MES1");
    upper_->setObjectName("?MES2");
    // Values are set before the valueChanged connections are made, so these first writes do not
    // feed back into the model.
    for (QSpinBox* month : {lower_, upper_}) month->setRange(0, 99);
    lower_->setValue(static_cast<int>(model_.lowerMonth));
    upper_->setValue(static_cast<int>(model_.upperMonth));
    connect(lower_, &QSpinBox::valueChanged, this, [this](int v) { model_.lowerMonth = v; });
    connect(upper_, &QSpinBox::valueChanged, this, [this](int v) { model_.upperMonth = v; });

    QGroupBox* scopeBox = optionBox(this, QString(), "?OPTION1", scope_,
                                    {"  ЛПУ", "Разрез ЛПУ", "РАЙОН", "Разрез  районы", "ОБЛАСТЬ"}, 1, Qt::Vertical);
    // Button ids are used as RunScope values in both directions: the model's scope picks the
    // checked button, and a clicked id is cast back to a scope.
    scope_->button(static_cast<int>(model_.scope))->setChecked(true);
    connect(scope_, &QButtonGroup::idClicked, this, [this](int s) { model_.scope = static_cast<controls::RunScope>(s); });
    oneDistrict_->setObjectName("?ONEREG");
    connect(oneDistrict_, &QCheckBox::toggled, this, [this](bool on) { model_.oneDistrict = on; });

    auto* markAll = namedButton(this, "?MARKALL", "Выделить все формы ");
    connect(markAll, &QPushButton::clicked, this, [this] {
        // The model changes the marks, then the table is redrawn, because it holds copies and does
        // not follow the model.
        model_.markAll();
        showForms();
    });
    auto* unmark = namedButton(this, "?UNMARK", "Cброс отметки");
    connect(unmark, &QPushButton::clicked, this, [this] {
        model_.clearMarks();
        showForms();
    });
    auto* control = namedButton(this, "?CONTROL", "Контроль");
    connect(control, &QPushButton::clicked, this, [this] { model_.control(); });
    auto* close = namedButton(this, "?CLOSE", "Выход");
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("Год", this));
    top->addWidget(year);
    top->addSpacing(20);
    top->addWidget(new QLabel("Месяцы с", this));
    top->addWidget(lower_);
    top->addWidget(new QLabel("по", this));
    top->addWidget(upper_);
    top->addStretch();
    auto* side = new QVBoxLayout;
    side->addWidget(scopeBox);
    side->addWidget(oneDistrict_);
    side->addStretch();
    side->addWidget(markAll);
    side->addWidget(unmark);
    side->addWidget(control);
    side->addWidget(close);
    auto* body = new QHBoxLayout;
    body->addWidget(forms_, 1);
    body->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(body);
    resize(820, 480);
}

// When the model cannot open, the list is left untouched and the call returns false. Otherwise the
// list is filled from the forms the model loaded.
bool ControlRunView::open() {
    if (!model_.open()) return false;
    showForms();
    return true;
}

void ControlRunView::showForms() {
    // The flag stays raised for the whole refill, so the itemChanged handler ignores every check
    // state set below.
    filling_ = true;
    const auto& forms = model_.forms();
    // Setting the row count to the form count drops any rows left over from a longer earlier list.
    forms_->setRowCount(static_cast<int>(forms.size()));
    for (int i = 0; i < static_cast<int>(forms.size()); ++i) {
        setLine(forms_, i, {"", QString::number(forms[i].form), toQString(forms[i].name)});
        // This relies on setLine having placed an item in column 0. That item is made checkable
        // here, and its check state is set from the model's mark.
        QTableWidgetItem* mark = forms_->item(i, 0);
        mark->setFlags(mark->flags() | Qt::ItemIsUserCheckable);
        mark->setCheckState(forms[i].marked ? Qt::Checked : Qt::Unchecked);
    }
    filling_ = false;
}

}  // namespace tavir::ui
