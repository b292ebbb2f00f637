// Window "Восстановление ключей": one form's value file by its code and "Ok",
// or the ticked groups of files by the start button, with a counter and the
// form being worked on.
//
// Objects: "?FORM" (code entry), "?OK", "?COUNTER", "?CURRENTFORM",
// "?ALLFORMS", "?REFERENCES", "?REGISTRY", "?GLOBYEAR", "?START".
#pragma once

#include "app/shared_state.h"
#include "maintenance/key_rebuild.h"
#include "ui/app/interaction_factory.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace tavir::ui {

class KeyRebuildView : public QWidget {
    Q_OBJECT
public:
    KeyRebuildView(const data::Installation& installation, const app::SharedState& state,
                   const InteractionFactory& interactions, QWidget* parent = nullptr);
    maintenance::KeyRebuildWindow& model() { return model_; }

private:
    data::Installation installation_;
    std::unique_ptr<platform::Interaction> ui_;
    maintenance::KeyRebuildWindow model_;
    QLineEdit* form_;
    QLabel* counter_;
    QLabel* current_;
    QCheckBox* allForms_;
    QCheckBox* references_;
    QCheckBox* registry_;
};

}  // namespace tavir::ui
