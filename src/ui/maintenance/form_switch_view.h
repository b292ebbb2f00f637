// Window "Полный список форм": the working year's forms with their access
// flags; a double click flips a flag, "Сохранить" writes the flips.
//
// Objects: "?GLOBYEAR", "?BROWSE:1" (Код, Доступ, наименование), "?SAVE".
#pragma once

#include "app/shared_state.h"
#include "maintenance/form_switch.h"
#include "ui/app/interaction_factory.h"

#include <QWidget>

#include <memory>

class QTableWidget;

namespace tavir::ui {

class FormSwitchView : public QWidget {
    Q_OBJECT
public:
    FormSwitchView(const data::Installation& installation, const app::SharedState& state,
                   const InteractionFactory& interactions, QWidget* parent = nullptr);

    // Reads the forms; false (the failure shown) when the window cannot open.
    bool open();
    maintenance::FormSwitchWindow& model() { return model_; }

private:
    void showLine(int line);

    data::Installation installation_;
    std::unique_ptr<platform::Interaction> ui_;
    maintenance::FormSwitchWindow model_;
    QTableWidget* list_;
};

}  // namespace tavir::ui
