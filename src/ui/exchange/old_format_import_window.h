// The windows of the old-format import: the path window "Загрузка отчетов на
// дискету", then the load window "Загрузка отчетов " with the file list, the
// facility list, the result list and the two load buttons.
//
// Objects: path page "?PATH", "?CONTINUE"; load page "?COUNT", "?FILES" (a
// click flips a line's mark), "?MARKALL", "?ALL", "?CHOSEN", "?FACILITIES",
// "?RESULTS", "?LOAD", "?LOADSKIP" (the unlabeled button), "?EXIT".
#pragma once

#include "app/shared_state.h"
#include "exchange/old_format_import.h"
#include "ui/app/interaction_factory.h"
#include "ui/controls/result_views.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QStackedWidget;
class QTableWidget;

namespace tavir::ui {

class OldFormatImportWindow : public QWidget {
    Q_OBJECT
public:
    OldFormatImportWindow(const data::Installation& installation, app::SharedState& state,
                          const InteractionFactory& interactions, QWidget* parent = nullptr);
    exchange::OldFormatImport& model() { return *model_; }

private:
    void proceed();
    void showFiles();
    void showResults();
    void load(bool skipCheck);

    data::Installation installation_;
    std::unique_ptr<platform::Interaction> ui_;
    QtControlViews controlViews_;
    std::unique_ptr<exchange::OldFormatImport> model_;
    QStackedWidget* pages_;
    QLineEdit* path_;
    QLabel* count_;
    QTableWidget* files_;
    QCheckBox* markAll_;
    QRadioButton* all_;
    QRadioButton* chosen_;
    QTableWidget* facilities_;
    QTableWidget* results_;
};

}  // namespace tavir::ui
