// The drawing area of the analysis windows' line chart: draws the lines and
// texts that core laid out in its 500-unit area, scaled to the widget.
//
// Object name "?CHART".
#pragma once

#include "analysis/line_chart.h"

#include <QWidget>

namespace tavir::ui {

class LineChartArea : public QWidget {
    Q_OBJECT
public:
    explicit LineChartArea(QWidget* parent = nullptr);
    void setChart(analysis::LineChart chart);
    const analysis::LineChart& chart() const { return chart_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    analysis::LineChart chart_;
};

}  // namespace tavir::ui
