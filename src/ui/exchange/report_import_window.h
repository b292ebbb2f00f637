// The windows of report import over its model: the first window "Загрузка
// отчетов на дискету" (path, year, the consolidated check box), then the
// facility window "Загрузка отчетов " or the consolidated window "Загрузка
// сводного отчета".
#pragma once

#include "exchange/report_import.h"
#include "ui/app/interaction_factory.h"
#include "ui/controls/result_views.h"

#include <QWidget>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QStackedWidget;
class QTableWidget;

namespace tavir::ui {

class ReportImportWindow : public QWidget {
    Q_OBJECT
public:
    ReportImportWindow(const data::Installation& installation, app::SharedState& state,
                       const InteractionFactory& interactions, QWidget* parent = nullptr);

    // Reads the candidate paths; false (the failure already shown) when the
    // window cannot open.
    bool open();
    exchange::ReportImport& model() { return *model_; }

private:
    QWidget* firstPage();
    QWidget* facilityPage();
    QWidget* consolidatedPage();
    void proceed();
    void loadMarked();
    void loadConsolidated();
    void moveFiles();
    void showLines();
    void showResults();
    void showFacilities();

    data::Installation installation_;
    std::unique_ptr<platform::Interaction> ui_;
    QtControlViews controlViews_;
    std::unique_ptr<exchange::ReportImport> model_;
    QStackedWidget* pages_;
    QComboBox* path_;
    QCheckBox* consolidated_;
    QLabel* folder_;
    QLabel* found_;
    QTableWidget* lines_;
    QTableWidget* results_;
    QCheckBox* markAll_;
    QButtonGroup* option_;
    QListWidget* files_;
    QTableWidget* facilities_;
    QTableWidget* consolidatedLines_;
    QTableWidget* consolidatedResults_;
};

}  // namespace tavir::ui
