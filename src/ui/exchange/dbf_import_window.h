// The windows of the billing-table import: the path window "Загрузка отчетов
// из программы ОМС ", then the load window "Загрузка отчетов из новой прогр.
// счета ЛПУ" with the file list, the target period and the load buttons.
//
// Objects: path page "?PATH", "?CONTINUE"; load page "?BROWSE:1" (a click
// flips a line's mark), "?LPU", "?LOADINTO", "?YEAR", "?MONTH", "?LOAD",
// "?AGAIN", "?EXIT".
#pragma once

#include "app/shared_state.h"
#include "exchange/dbf_import.h"
#include "ui/app/interaction_factory.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class QStackedWidget;
class QTableWidget;

namespace tavir::ui {

class DbfImportWindow : public QWidget {
    Q_OBJECT
public:
    DbfImportWindow(const data::Installation& installation, const app::SharedState& state,
                    const InteractionFactory& interactions, QWidget* parent = nullptr);

    // The district and facility picks; false when none was picked.
    bool open();
    exchange::DbfImport& model() { return *model_; }

private:
    void showPathPage();
    void proceed();
    void showFiles();

    data::Installation installation_;
    std::unique_ptr<platform::Interaction> ui_;
    std::unique_ptr<exchange::DbfImport> model_;
    QStackedWidget* pages_;
    QComboBox* path_;
    QTableWidget* files_;
    QLabel* facility_;
    QCheckBox* loadInto_;
    QSpinBox* year_;
    QSpinBox* month_;
};

}  // namespace tavir::ui
