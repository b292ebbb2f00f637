/*
 * Lays out a line chart of one row of values. The chart has a horizontal axis, optional grey
 * background rows and the selected row as a red polyline, with its value text and point label at
 * each point. chartRange finds the value range over the rows, and layoutLineChart maps that range
 * onto 100 vertical units, spreading the points evenly over the chart width.
 */
#include "analysis/line_chart.h"

#include "platform/number_format.h"

#include <algorithm>

namespace tavir::analysis {

namespace {

// Coordinates are whole units, cut towards zero as the chart area takes them.
int whole(double v) { return static_cast<int>(v); }

// Maps a point index to x by a fixed step from kChartLeft. It maps a value to y by measuring up
// from base, so larger values get smaller y.
struct Geometry {
    double min = 0;
    double scale = 0;  // value per unit; 0 draws flat lines
    double base = 0;   // y of a value equal to min
    int step = 0;

    int x(size_t i) const { return kChartLeft + static_cast<int>(i) * step; }
    // When all values are equal the scale is 0 and every point lies on base.
    int y(double v) const { return whole(scale == 0 ? base : base - (v - min) / scale); }
};

void addPolyline(LineChart& chart, const Geometry& g, const std::vector<double>& values, int pen,
                 ChartColour colour) {
    // Each pair of neighbouring values gives one segment, so fewer than two values draw nothing.
    for (size_t i = 1; i < values.size(); ++i)
        chart.lines.push_back({g.x(i - 1), g.y(values[i - 1]), g.x(i), g.y(values[i]), pen, colour});
}

}  // namespace

ChartRange chartRange(std::span<const double> row) {
    if (row.empty()) return {};
    auto [lo, hi] = std::minmax_element(row.begin(), row.end());
    return {*lo, *hi};
}

// Empty rows are skipped. With no values at all the default range is returned.
ChartRange chartRange(std::span<const std::vector<double>> rows) {
    ChartRange range;
    bool any = false;
    for (const auto& row : rows) {
        if (row.empty()) continue;
        ChartRange r = chartRange(std::span<const double>(row));
        range = any ? ChartRange{std::min(range.min, r.min), std::max(range.max, r.max)} : r;
        any = true;
    }
    return range;
}

std::vector<std::string> defaultPointLabels(int count) {
    std::vector<std::string> labels;
    for (int i = 1; i <= count; ++i) labels.push_back(i == 1 ? "гр1" : std::to_string(i));
    return labels;
}

LineChart layoutLineChart(const LineChartInput& input) {
    LineChart chart;
    const auto& values = input.selected;
    const ChartRange range = input.range;
    // Nothing is drawn without values, or when the range is exactly 0 to 0.
    if (values.empty() || (range.min == range.max && range.max == 0)) return chart;

    Geometry g;
    g.min = range.min;
    // The range spans 100 units. Example: min 0 and max 50 give a scale of 0.5, so 25 is drawn 50
    // units above base.
    g.scale = (range.max - range.min) / 100;
    // The integer step truncates, so the points can fall short of the full width.
    g.step = kChartWidth / static_cast<int>(values.size());
    const bool negative = range.min < 0;
    // With negative values the axis and base move, background rows are skipped and the selected
    // line uses pen 2.
    const int axisY = negative ? whole(180 + (g.scale == 0 ? 0 : range.min / g.scale)) : kChartAxisY;
    g.base = negative ? 200 : kChartAxisY;

    chart.lines.push_back({kChartLeft, axisY, kChartLeft + kChartWidth, axisY, 1, kChartBlack});
    if (!negative)
        for (const auto& row : input.background) addPolyline(chart, g, row, 1, kChartGrey);
    addPolyline(chart, g, values, negative ? 2 : 3, kChartRed);

    for (size_t i = 0; i < values.size(); ++i) {
        std::string text = i < input.valueTexts.size() ? input.valueTexts[i] : std::string();
        // A point without its own text is labelled with the formatted number.
        if (text.empty()) text = platform::formatNumber(values[i]);
        chart.texts.push_back({g.x(i), g.y(values[i]), std::move(text)});
        // Point labels sit on the standard axis line and are drawn only when no value range is
        // negative.
        if (!negative && i < input.pointLabels.size())
            chart.texts.push_back({g.x(i), kChartAxisY, input.pointLabels[i]});
    }
    return chart;
}

}  // namespace tavir::analysis
