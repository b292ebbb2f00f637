/*
 * Paints a line chart that core laid out in fixed units, scaling those units to the widget's
 * current size on every paint. setChart replaces the chart and schedules a repaint. paintEvent
 * draws each line in its own colour and pen width, then each text in black at 7 points.
 */
#include "ui/platform/line_chart_area.h"

#include "ui/platform/qt_text.h"

#include <QPainter>

namespace tavir::ui {

namespace {

// The chart's units: 500 wide from x 10, texts to about y 215.
constexpr double kUnitsWide = analysis::kChartLeft + analysis::kChartWidth + 40;
constexpr double kUnitsHigh = 230;

}  // namespace

LineChartArea::LineChartArea(QWidget* parent) : QWidget(parent) {
    setObjectName("?CHART");
    setMinimumHeight(180);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

void LineChartArea::setChart(analysis::LineChart chart) {
    chart_ = std::move(chart);
    update();
}

void LineChartArea::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The two axes scale independently, so a wide widget stretches the chart sideways. Pen widths
    // and the font are scaled along with the coordinates.
    painter.scale(width() / kUnitsWide, height() / kUnitsHigh);
    for (const analysis::ChartLine& l : chart_.lines) {
        painter.setPen(QPen(QColor(l.colour.r, l.colour.g, l.colour.b), l.pen));
        painter.drawLine(l.x1, l.y1, l.x2, l.y2);
    }
    painter.setPen(Qt::black);
    QFont font = painter.font();
    font.setPointSizeF(7);
    painter.setFont(font);
    for (const analysis::ChartText& t : chart_.texts) {
        // A text's y is its top, so adding the ascent moves the baseline down and the text hangs
        // below that point.
        painter.drawText(QPointF(t.x, t.y + QFontMetricsF(font).ascent()), toQString(t.text));
    }
}

}  // namespace tavir::ui
