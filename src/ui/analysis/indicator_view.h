// The indicator windows over their core models: the parameters window
// "Параметры  показателя" and the result window "Показатели".
//
// Objects of the parameters window ("IndicatorParameters"): the options
// "?DISTRICTS", "?NOSOLOGIES", "?FACILITIES", the boxes "?GROUPS",
// "?REGIONAL", "?ATTACHED", "?TWOYEARS", "?SERIES", the year fields
// "?SERIESFROM", "?SERIESTO", the buttons "?OK", "?HELP".
// Objects of the result window ("Indicators"): "?YEAR", "?TITLE", "?ROWNAME",
// the list "?BROWSE", "?GRAPH", the chart "?CHART", "?FILLED", "?RANG",
// "?PRINT", "?EXCEL".
#pragma once

#include "analysis/indicators/indicator_window.h"
#include "platform/desktop_opener.h"
#include "ui/app/interaction_factory.h"
#include "ui/analysis/line_chart_widget.h"

#include <QDialog>
#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace tavir::ui {

class IndicatorParametersDialog : public QDialog {
    Q_OBJECT
public:
    IndicatorParametersDialog(const data::Installation& installation, const InteractionFactory& interactions,
                              const analysis::indicators::IndicatorTable& table, int year, QWidget* parent = nullptr);
    analysis::indicators::Parameters parameters() const;

private:
    // Enables what the table type and the chosen mode offer.
    void update();

    data::Installation installation_;
    InteractionFactory interactions_;
    analysis::indicators::IndicatorTable table_;
    QRadioButton* districts_;
    QRadioButton* nosologies_;
    QRadioButton* facilities_;
    QCheckBox* groups_;
    QCheckBox* regional_;
    QCheckBox* attached_;
    QCheckBox* twoYears_;
    QCheckBox* series_;
    QSpinBox* seriesFrom_;
    QSpinBox* seriesTo_;
};

class IndicatorView : public QWidget {
    Q_OBJECT
public:
    IndicatorView(const data::Installation& installation, const InteractionFactory& interactions,
                  std::unique_ptr<platform::Interaction> ui, std::unique_ptr<analysis::indicators::IndicatorWindow> model,
                  QWidget* parent = nullptr);

    analysis::indicators::IndicatorWindow& model() { return *model_; }
    // What the export opens; tests record it instead.
    void setDesktopOpener(std::unique_ptr<platform::DesktopOpener> opener) { opener_ = std::move(opener); }

private:
    void showList();

    data::Installation installation_;
    InteractionFactory interactions_;
    std::unique_ptr<platform::Interaction> ui_;
    std::unique_ptr<platform::DesktopOpener> opener_;
    std::unique_ptr<analysis::indicators::IndicatorWindow> model_;
    QLabel* rowName_;
    QCheckBox* graph_;
    LineChartWidget* chart_;
    QTableWidget* list_;
    QCheckBox* filled_;
};

// "Показатели" of the report list: the indicator list, the parameters, the
// computation with progress, then the result window (deleted on close).
// Nothing opens when a step is cancelled or fails.
IndicatorView* openIndicators(const data::Installation& installation, const InteractionFactory& interactions,
                              registry::AnalysisRequest request, QWidget* parent);

}  // namespace tavir::ui
