// Window "Разрез" over its core model, in its two modes: the selection of
// cells (form, year, periods, table grid, mark list, saved definitions) and
// the result (list, chart, printing, Excel).
//
// Objects: "?FORM", "?FORMNAME", "?YEAR", "?PERIODTYPE", "?FROM", "?TO",
// "?COPY", "?CHOOSETABLE", "?NEXT", "?PREVIOUS", "?TABLENAME", "?MARKMODE"
// (options ":1" cell, ":2" row, ":3" column), the grid "?GRID", "?SERIESFROM",
// "?SERIESTO", "?SERIES", "?ORDER" (":1" … ":4"), the mark list "?MARKS",
// "?DELETE", "?RESET", "?ROWMODE", "?SAVE", "?LOAD", "?DONE", "?HELP"; in the
// result mode "?GENERAL", "?ONEROW", "?SORT" (":1" … ":4"), "?FILLED",
// "?PRINT", "?EXCEL", "?COUNT", the list "?RESULT", "?PLACE", "?MARKINFO" and
// the chart "?CHART".
#pragma once

#include "analysis/breakdown_window.h"
#include "platform/desktop_opener.h"
#include "ui/app/interaction_factory.h"

#include <QWidget>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;

namespace tavir::ui {

class LineChartWidget;

class BreakdownView : public QWidget {
    Q_OBJECT
public:
    BreakdownView(const data::Installation& installation, app::SharedState& state,
                  const InteractionFactory& interactions, registry::AnalysisRequest request,
                  QWidget* parent = nullptr);

    // Reads the form's tables; false when that failed and the window does not open.
    bool open();
    analysis::BreakdownWindow& model() { return *model_; }
    // What the export opens; tests record it instead.
    void setDesktopOpener(std::unique_ptr<platform::DesktopOpener> opener) { opener_ = std::move(opener); }

private:
    QWidget* buildSelection();
    QWidget* buildResult();
    void showSelection();
    void showGrid();
    void showMarks();
    void readPeriods();
    void done();
    void showResult();
    void showChart();

    data::Installation installation_;
    InteractionFactory interactions_;
    std::unique_ptr<platform::Interaction> ui_;
    std::unique_ptr<platform::DesktopOpener> opener_;
    std::unique_ptr<analysis::BreakdownWindow> model_;
    QStackedWidget* pages_ = nullptr;
    // Selection mode.
    QLabel* formName_ = nullptr;
    QSpinBox* year_ = nullptr;
    QLabel* periodType_ = nullptr;
    QLineEdit* from_ = nullptr;
    QLineEdit* to_ = nullptr;
    QLabel* tableName_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* previous_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QLineEdit* seriesFrom_ = nullptr;
    QLineEdit* seriesTo_ = nullptr;
    QTableWidget* marks_ = nullptr;
    QCheckBox* rowMode_ = nullptr;
    // Result mode.
    QCheckBox* general_ = nullptr;
    QCheckBox* oneRow_ = nullptr;
    QGroupBox* sort_ = nullptr;
    QButtonGroup* sortGroup_ = nullptr;
    QCheckBox* filled_ = nullptr;
    QLabel* count_ = nullptr;
    QTableWidget* result_ = nullptr;
    QLabel* place_ = nullptr;
    QLabel* markInfo_ = nullptr;
    LineChartWidget* chart_ = nullptr;
};

}  // namespace tavir::ui
