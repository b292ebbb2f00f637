// The chart area of the analysis windows: draws the lines and texts that the
// core's line chart geometry computed, scaled to the widget, with the
// chart's 500-unit area and y growing downwards.
#pragma once

#include "analysis/line_chart.h"

#include <QWidget>

namespace tavir::ui {

class LineChartWidget : public QWidget {
    Q_OBJECT
public:
    explicit LineChartWidget(QWidget* parent = nullptr);

    void setChart(analysis::LineChart chart);
    const analysis::LineChart& chart() const { return chart_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    analysis::LineChart chart_;
};

}  // namespace tavir::ui
