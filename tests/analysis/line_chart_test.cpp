/*
 * Checks layoutLineChart, which turns one selected row of values and optional grey background rows
 * into pixel lines and text labels, and chartRange, which finds the extent of several rows. Each
 * test builds its input with the helper below. It then compares the full line and text lists, or
 * single entries, against coordinates worked out by hand in the comment above each test.
 */
#include "analysis/line_chart.h"

#include <gtest/gtest.h>

using namespace tavir::analysis;

namespace {

LineChartInput input(std::vector<double> selected, ChartRange range) {
    LineChartInput in;
    // The labels are taken from the row's length before the vector is moved into selected, because
    // the moved-from vector's size can no longer be relied on.
    in.pointLabels = defaultPointLabels(static_cast<int>(selected.size()));
    in.selected = std::move(selected);
    in.range = range;
    return in;
}

}  // namespace

// Values 10, 30, 20 scaled to 0…50: s = 0.5, step 500 / 3 = 166, so the
// points lie at x 10, 176, 342 and y 125 − v / 0.5 = 105, 65, 85.
TEST(LineChart, PositiveRowWithGreyRowsBehind) {
    auto in = input({10, 30, 20}, {0, 50});
    // One grey row 0, 50, 50 at s = 0.5 runs at y 125, 25, 25. It is expected after the black axis
    // and before the red row, drawn with pen 1.
    in.background = {{0, 50, 50}};
    LineChart chart = layoutLineChart(in);

    std::vector<ChartLine> lines{
        {10, 125, 510, 125, 1, kChartBlack},
        {10, 125, 176, 25, 1, kChartGrey},
        {176, 25, 342, 25, 1, kChartGrey},
        {10, 105, 176, 65, 3, kChartRed},
        {176, 65, 342, 85, 3, kChartRed},
    };
    EXPECT_EQ(chart.lines, lines);
    std::vector<ChartText> texts{
        {10, 105, "10"}, {10, 125, "гр1"}, {176, 65, "30"}, {176, 125, "2"}, {342, 85, "20"}, {342, 125, "3"},
    };
    EXPECT_EQ(chart.texts, texts);
}

// Range −20…30: s = 0.5, axis at 180 − 20 / 0.5 = 140, points at
// y 200 − (v + 20) / 0.5 = 200, 100, 140; only the selected row, pen 2,
// values as labels and no point numbers.
TEST(LineChart, NegativeRowMovesTheAxisAndDropsTheGreyRows) {
    auto in = input({-20, 30, 10}, {-20, 30});
    in.background = {{1, 2, 3}};
    // An empty text falls back to the value itself (-20). A non-empty text replaces it (30,0). The
    // third point has no entry and also shows its value.
    in.valueTexts = {"", "30,0"};
    LineChart chart = layoutLineChart(in);

    std::vector<ChartLine> lines{
        {10, 140, 510, 140, 1, kChartBlack},
        {10, 200, 176, 100, 2, kChartRed},
        {176, 100, 342, 140, 2, kChartRed},
    };
    EXPECT_EQ(chart.lines, lines);
    std::vector<ChartText> texts{{10, 200, "-20"}, {176, 100, "30,0"}, {342, 140, "10"}};
    EXPECT_EQ(chart.texts, texts);
}

// Coordinates are cut towards zero: 125 − 1 / 0.03 = 91.67 → 91, and with
// min −1, max 2 the axis 180 − 33.3 = 146.7 → 146.
TEST(LineChart, CoordinatesAreTruncated) {
    LineChart up = layoutLineChart(input({1, 2}, {0, 3}));
    ASSERT_EQ(up.lines.size(), 2u);
    // With two points the step is 500 / 2 = 250, so x runs 10, 260. Here s = 0.03, so y = 125 − 2
    // / 0.03 = 58.3, which is cut to 58.
    EXPECT_EQ(up.lines[1], (ChartLine{10, 91, 260, 58, 3, kChartRed}));

    LineChart down = layoutLineChart(input({-1, 1}, {-1, 2}));
    ASSERT_EQ(down.lines.size(), 2u);
    EXPECT_EQ(down.lines[0].y1, 146);
    EXPECT_EQ(down.lines[1], (ChartLine{10, 200, 260, 133, 2, kChartRed}));
}

TEST(LineChart, ZeroScaleIsFlatAndAllZeroDrawsNothing) {
    // Min equal to max gives a zero scale. The expected points are then flat on the axis at 125
    // for positive values and at 200, under an axis at 180, for negative values.
    LineChart flat = layoutLineChart(input({5, 5}, {5, 5}));
    ASSERT_EQ(flat.lines.size(), 2u);
    EXPECT_EQ(flat.lines[1], (ChartLine{10, 125, 260, 125, 3, kChartRed}));

    LineChart flatBelow = layoutLineChart(input({-5, -5}, {-5, -5}));
    ASSERT_EQ(flatBelow.lines.size(), 2u);
    EXPECT_EQ(flatBelow.lines[0].y1, 180);
    EXPECT_EQ(flatBelow.lines[1], (ChartLine{10, 200, 260, 200, 2, kChartRed}));

    // A row of zeros with range 0…0, and an empty row, both give an empty chart.
    EXPECT_TRUE(layoutLineChart(input({0, 0, 0}, {0, 0})).empty());
    EXPECT_TRUE(layoutLineChart(input({}, {1, 2})).empty());
}

TEST(LineChart, RangeSpansEveryRow) {
    std::vector<std::vector<double>> rows{{3, -2}, {}, {7, 1}};
    // An empty row adds nothing to the extent, and no rows at all give 0…0.
    EXPECT_EQ(chartRange(rows), (ChartRange{-2, 7}));
    EXPECT_EQ(chartRange(std::vector<std::vector<double>>{}), (ChartRange{0, 0}));
}
