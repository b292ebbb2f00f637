#include "ui/analysis/line_chart_widget.h"

#include "ui/platform/qt_text.h"

#include <QPainter>

namespace tavir::ui {

namespace {

// The chart's units: x from 0 to a little past 510, y to a little past 220
// (points below zero lie down to y 200 with their labels under them).
constexpr double kAreaWidth = 530;
constexpr double kAreaHeight = 230;

}  // namespace

LineChartWidget::LineChartWidget(QWidget* parent) : QWidget(parent) {
    setObjectName("?CHART");
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setMinimumSize(265, 115);
}

void LineChartWidget::setChart(analysis::LineChart chart) {
    chart_ = std::move(chart);
    update();
}

QSize LineChartWidget::sizeHint() const { return {static_cast<int>(kAreaWidth), static_cast<int>(kAreaHeight)}; }

void LineChartWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(width() / kAreaWidth, height() / kAreaHeight);
    for (const analysis::ChartLine& l : chart_.lines) {
        painter.setPen(QPen(QColor(l.colour.r, l.colour.g, l.colour.b), l.pen));
        painter.drawLine(l.x1, l.y1, l.x2, l.y2);
    }
    QFont font = painter.font();
    font.setPointSizeF(7);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const int ascent = painter.fontMetrics().ascent();
    for (const analysis::ChartText& t : chart_.texts) painter.drawText(t.x, t.y + ascent, toQString(t.text));
}

}  // namespace tavir::ui
