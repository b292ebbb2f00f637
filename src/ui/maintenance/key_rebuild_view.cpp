/*
 * Builds the key rebuild window over a model that reports its progress through a step callback.
 * "Ok" hands the typed code to the model for a single form. "Начать" clears the labels and hands
 * the three check boxes to the model as one set of choices. During either run, each step rewrites
 * the counter and the current form and lets pending events run, so the labels repaint while the
 * model works. The model receives the interaction port at construction, so ui_ must be built
 * before model_, which the member order ensures.
 */
#include "ui/maintenance/key_rebuild_view.h"

#include "ui/platform/qt_text.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavir::ui {

KeyRebuildView::KeyRebuildView(const data::Installation& installation, const app::SharedState& state,
                               const InteractionFactory& interactions, QWidget* parent)
    : QWidget(parent),
      installation_(installation),
      ui_(interactions(this)),
      model_(installation_, *ui_, state.globYear.load()),
      form_(new QLineEdit(this)),
      counter_(new QLabel("0", this)),
      current_(new QLabel(this)),
      allForms_(new QCheckBox("Все формы", this)),
      references_(new QCheckBox("Справочники форм, контролей", this)),
      registry_(new QCheckBox("Справочники ЛПУ, показатели", this)) {
    setObjectName("KeyRebuild");
    setWindowTitle(toQString(maintenance::KeyRebuildWindow::kCaption));
    form_->setObjectName("?FORM");
    // The validator and the length limit keep the text within 0..999. The field can still be
    // emptied, and QString::toInt then gives 0, which is what Ok sends.
    form_->setValidator(new QIntValidator(0, 999, form_));
    form_->setMaxLength(3);
    form_->setText("0");
    counter_->setObjectName("?COUNTER");
    current_->setObjectName("?CURRENTFORM");
    allForms_->setObjectName("?ALLFORMS");
    references_->setObjectName("?REFERENCES");
    registry_->setObjectName("?REGISTRY");
    auto* ok = new QPushButton("Ok", this);
    ok->setObjectName("?OK");
    auto* start = new QPushButton("Начать", this);
    start->setObjectName("?START");
    auto* year = new QLabel(QString::number(model_.year()), this);
    year->setObjectName("?GLOBYEAR");

    // A step with form 0 clears the form label rather than showing "0". Excluding user input keeps
    // clicks and keys queued during the run, so Ok or Начать cannot start a second run inside the
    // current one.
    model_.onStep([this](const maintenance::RebuildStep& s) {
        counter_->setText(QString::number(s.counter));
        current_->setText(s.form ? QString::number(s.form) : QString());
        // The counter moves while the files are worked through.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    connect(ok, &QPushButton::clicked, this, [this] { model_.rebuildForm(form_->text().toInt()); });
    connect(start, &QPushButton::clicked, this, [this] {
        // The labels are reset before the run, so a run that reports no step shows "0" and no form
        // instead of the previous run's values.
        counter_->setText("0");
        current_->clear();
        // The three flags are given by position in the order all forms, references, registry, so
        // they must match the field order of the model's options type.
        model_.start({allForms_->isChecked(), references_->isChecked(), registry_->isChecked()});
    });

    auto* formBox = new QGroupBox("Код формы", this);
    auto* formRow = new QHBoxLayout(formBox);
    formRow->addWidget(form_);
    formRow->addWidget(ok);
    auto* progress = new QGridLayout;
    progress->addWidget(new QLabel("Обработано", this), 0, 0);
    progress->addWidget(counter_, 0, 1);
    progress->addWidget(new QLabel("Форма", this), 1, 0);
    progress->addWidget(current_, 1, 1);
    auto* yearRow = new QHBoxLayout;
    yearRow->addWidget(new QLabel("Год", this));
    yearRow->addWidget(year);
    yearRow->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(formBox);
    layout->addLayout(progress);
    for (QCheckBox* c : {allForms_, references_, registry_}) layout->addWidget(c);
    layout->addLayout(yearRow);
    layout->addWidget(start, 0, Qt::AlignRight);
}

}  // namespace tavir::ui
