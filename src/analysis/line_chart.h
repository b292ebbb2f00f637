// The line chart of the analysis windows (breakdowns, indicators) as pure
// geometry: values in, the lines and texts to draw out, in a 500-unit wide
// area with y growing downwards. One Qt widget draws the result for every
// window, so the scaling rules live here once and are tested without a display.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace tavir::analysis {

struct ChartColour {
    int r = 0, g = 0, b = 0;
    friend bool operator==(const ChartColour&, const ChartColour&) = default;
};

inline constexpr ChartColour kChartBlack{0, 0, 0};
inline constexpr ChartColour kChartRed{255, 0, 0};
inline constexpr ChartColour kChartGrey{128, 128, 128};

struct ChartLine {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int pen = 1;
    ChartColour colour = kChartBlack;
    friend bool operator==(const ChartLine&, const ChartLine&) = default;
};

// A text whose top-left corner is at (x, y).
struct ChartText {
    int x = 0, y = 0;
    std::string text;
    friend bool operator==(const ChartText&, const ChartText&) = default;
};

struct LineChart {
    std::vector<ChartLine> lines;  // in drawing order: axis, grey rows, selected row
    std::vector<ChartText> texts;
    bool empty() const { return lines.empty() && texts.empty(); }
};

// The smallest and largest value the chart is scaled to.
struct ChartRange {
    double min = 0;
    double max = 0;
    friend bool operator==(const ChartRange&, const ChartRange&) = default;
};

// Range over every value of every row; {0, 0} when there is none.
ChartRange chartRange(std::span<const std::vector<double>> rows);
ChartRange chartRange(std::span<const double> row);

struct LineChartInput {
    // The selected row, drawn in red and labelled.
    std::vector<double> selected;
    // Texts of the selected row's values; blank or missing ones are the
    // plain number.
    std::vector<std::string> valueTexts;
    // Texts written at the axis under each point of the selected row: "гр1"
    // under the first, then the mark or column number (defaultPointLabels).
    std::vector<std::string> pointLabels;
    // Further rows drawn first in grey, unlabelled ("График общий"); left out
    // when the range goes below zero, where only the selected row is drawn.
    std::vector<std::vector<double>> background;
    ChartRange range;
};

inline constexpr int kChartLeft = 10;
inline constexpr int kChartWidth = 500;
inline constexpr int kChartAxisY = 125;

// "гр1", "2", "3", … "n".
std::vector<std::string> defaultPointLabels(int count);

// The chart of the input. Nothing is drawn for an empty selected row or for
// a range with min = max = 0. Step = 500 / count (whole division), scale
// s = (max − min) / 100 and every coordinate truncated to whole units:
// * min >= 0: axis at y 125 from x 10, 500 long; a point of value v at
//   y = 125 − (v − min) / s; the selected row in red, pen 3, each point
//   labelled with its value and its point label at y 125 ("гр1" at (10, 125));
// * min < 0: axis at y = 180 + min / s; a point at y = 200 − (v − min) / s;
//   the selected row in red, pen 2, each point labelled with its value.
// A zero scale gives flat lines (at 125, or at 200 with the axis at 180).
LineChart layoutLineChart(const LineChartInput& input);

}  // namespace tavir::analysis
