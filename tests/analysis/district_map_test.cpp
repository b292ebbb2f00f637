/*
 * Tests the district map page: mapClassOf picks the range class of a value, mapLayerValues lays
 * the rows' values into numbered district slots, mapPageLines renders the page's HTML lines by
 * MapOptions, and showMap writes index.html into the installation's directory, tells the user and
 * hands the page to the desktop opener. Every test starts from the same sample input, whose
 * districts sit on shared bounds, above the last bound, at 0 and below 0, so each expected line
 * can be traced back to one value. The full-options page is compared line by line with a stored
 * reference page, and its raw bytes are checked for encoding and line ends.
 */
#include "analysis/district_map.h"

#include "../app/installation_fixture.h"
#include "platform/cp1251.h"
#include "platform/scripted_interaction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace tavir::analysis {
namespace {

using platform::Decimal;

// Builds every value through Decimal::fromDouble, so an expected value and a value the code
// computed from the same literal compare equal.
Decimal dec(double v) { return Decimal::fromDouble(v); }

// Ranges 0-4, 4-7, 7-10 with a lower bound below 0, and a district in each
// situation: on a shared bound, just above the last bound, without value,
// below 0, a city, a regional unit and the region.
MapInput sample() {
    MapInput in;
    // Bounds go in lower/upper pairs, one pair per range: -1.5..4, 4..7 and 7..10. That is why
    // rangeCount 3 fills all six slots.
    const double bounds[] = {-1.5, 4, 4, 7, 7, 10};
    for (size_t i = 0; i < 6; ++i) in.bounds[i] = dec(bounds[i]);
    in.rangeCount = 3;
    // The trailing blanks and the '<' check that the page trims the title and escapes it; the font
    // cases below expect "&lt;" and no trailing blanks.
    in.title = "Смертность <1 года: Всего   ";
    // Each row starts with its district code and its value. Codes 1 to 5 are districts, 101 and
    // 102 cities, 201 the regional unit and 250 the region.
    in.rows = {{1, dec(4), 1},    {2, dec(10.005), 0}, {3, dec(7), 2},   {5, dec(0), 1},
               {101, dec(9.5), 3}, {102, dec(-2), 0},  {201, dec(5), 2}, {250, dec(6.75), 2}};
    // The same 6.75 as row 250; the reference page prints it in the region's line.
    in.regionValue = dec(6.75);
    return in;
}

// Builds 29 names: 26 district names padded with three blanks, so the values table must trim them,
// then two city names and the regional one.
std::vector<std::string> names() {
    std::vector<std::string> out;
    for (int i = 1; i <= 26; ++i) out.push_back("Район " + std::to_string(i) + "   ");
    out.insert(out.end(), {"Тарвин", "Ольмов", "Областные"});
    return out;
}

bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(DistrictMap, ClassIsTheFirstRangeHoldingTheValue) {
    const MapInput in = sample();
    const std::vector<std::pair<double, int>> cases{
        {4, 1},       // a shared bound goes to the lower range
        {7, 2},
        {10, 3},
        {10.005, 0},  // above the last bound of two decimals
        {0, 1},       // the bound below 0 counts as 0
        {-0.5, 0},
    };
    // Traces: 4 lies in both -1.5..4 and 4..7, and the first range wins, giving 1. 0 lies under
    // the first range because its lower bound counts as 0. -0.5 falls under no range and gives 0.
    for (const auto& [value, cls] : cases) EXPECT_EQ(mapClassOf(in, dec(value)), cls) << value;
}

TEST(DistrictMap, LayersOnlyForDistrictsWithAValueAboveZero) {
    // Slots 1-26 hold districts by code, and slots 27 and 28 hold cities 101 and 102. Slot 2 keeps
    // 10.005 even though that value has no class; the class is only decided when the layers are
    // drawn.
    const auto values = mapLayerValues(sample());
    EXPECT_EQ(values[1], dec(4));
    EXPECT_EQ(values[2], dec(10.005));
    EXPECT_EQ(values[5], Decimal{});
    EXPECT_EQ(values[27], dec(9.5));   // city 101
    EXPECT_EQ(values[28], Decimal{});  // city 102 is below 0
    // Exactly four values are above 0: 4, 10.005, 7 and 9.5. District 5 has 0 and city 102 has -2,
    // and rows 201 and 250 put no positive value into any slot.
    EXPECT_EQ(std::count_if(values.begin(), values.end(), [](Decimal v) { return v > Decimal{}; }), 4);

    const auto lines = mapPageLines(sample(), MapOptions{}, {});
    std::vector<std::string> layers;
    for (const auto& l : lines) {
        // Keeps only the layer divs that draw a district image. The name_r.gif layer is the names
        // overlay and is not counted.
        if (l.rfind("<div id=\"Layer", 0) == 0 && l.find("/name_r.gif") == std::string::npos) layers.push_back(l);
    }
    // District 2 falls into no class, 5 and 102 have no value above 0.
    ASSERT_EQ(layers.size(), 3u);
    // The image path ends in class/slot.gif: district 1 (value 4) is class 1 slot 1, district 3
    // (value 7) is class 2 slot 3, and city 101 (value 9.5) is class 3 slot 27.
    EXPECT_NE(layers[0].find("\"Images/1/1/1.gif\""), std::string::npos) << layers[0];
    EXPECT_NE(layers[1].find("\"Images/1/2/3.gif\""), std::string::npos) << layers[1];
    EXPECT_NE(layers[2].find("\"Images/1/3/27.gif\""), std::string::npos) << layers[2];
}

TEST(DistrictMap, PageFollowsTheOptions) {
    MapOptions none;
    none.title = false;
    none.legend = false;
    const auto bare = mapPageLines(sample(), none, names());
    // With title and legend off, and the values table off by default, the page has 15 lines.
    EXPECT_EQ(bare.size(), 15u) << "no title, table, legend or region's value";
    // Without a title, the line where the heading would go holds the table's opening tag instead.
    EXPECT_EQ(bare[7].rfind("<TABLE width=78%", 0), 0u);
    EXPECT_EQ(bare.end()[-3], "</Table></div>");

    // Font 1 to 3 selects H5, H4 or H3 for the heading. Only H5 carries colspan=5.
    for (const auto& [font, line] : std::vector<std::pair<int, std::string>>{
             {1, "<H5 align=center colspan=5>Смертность &lt;1 года: Всего</H5>"},
             {2, "<H4 align=center>Смертность &lt;1 года: Всего</H4>"},
             {3, "<H3 align=center>Смертность &lt;1 года: Всего</H3>"}}) {
        MapOptions o;
        o.font = font;
        EXPECT_EQ(mapPageLines(sample(), o, names())[7], line);
    }

    MapOptions table;
    table.valuesTable = true;
    const auto withTable = mapPageLines(sample(), table, names());
    // Each values-table row shows the trimmed name in italics. District 5's value 0 still gets a
    // row.
    EXPECT_TRUE(contains(withTable, "<TR><TD align=center><I><font Size=1>Район 5</FONT></I></TD>"
                                    "<TD align=center><font Size=1>0</FONT></TD></TR>"));
    // The 28th name takes slot 28, which is empty because city 102's -2 is below 0, so it shows 0.
    EXPECT_TRUE(contains(withTable, "<TR><TD align=center><I><font Size=1>Ольмов</FONT></I></TD>"
                                    "<TD align=center><font Size=1>0</FONT></TD></TR>"));
    // The 29th name has no slot, so the values table gets no row for it.
    EXPECT_FALSE(contains(withTable, "<TR><TD align=center><I><font Size=1>Областные</FONT></I></TD>"
                                     "<TD align=center><font Size=1>0</FONT></TD></TR>"))
        << "only the first 28 districts";
    // The legend prints the first range's lower bound -1.5 as 0.
    EXPECT_TRUE(contains(withTable, "    <B>0</B> - <B>4</B>")) << "a lower bound below 0 shows as 0";
}

// readTextLines failing records a failure but still returns the lines read; the size assertion
// that follows then stops the comparison.
std::vector<std::string> fileLines(const std::filesystem::path& path) {
    std::vector<std::string> lines;
    EXPECT_TRUE(platform::readTextLines(path, lines)) << path;
    return lines;
}

TEST(DistrictMap, PageWithEveryOptionMatchesTheReferencePage) {
    fixture::InstallationFixture f;
    std::vector<data::Region1> districts;
    for (const std::string& name : names()) {
        // Codes run 1 to 26, then code + 74 gives 27 + 74 = 101, then 102 and 103, matching the
        // city and regional rows of the sample.
        const int code = static_cast<int>(districts.size()) + 1;
        districts.push_back({code <= 26 ? code : code + 74, name, 0});  // then 101, 102, 103
    }
    f.regions(districts);
    // Positional initialisation with every flag on. These values must stay the ones the reference
    // page was made with.
    MapOptions all{true, true, 2, true, 3, true};
    platform::ScriptedInteraction ui;
    platform::RecordingDesktopOpener opener;
    std::filesystem::path page;
    // showMap fills page with the written file's path, shows a message and passes the page to the
    // opener. All three are checked below.
    ASSERT_TRUE(showMap(f.installation(), ui, opener, sample(), all, &page));
    EXPECT_EQ(page, f.dir() / "index.html");
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{"счас запустится explorer"}));
    EXPECT_EQ(opener.opened(), (std::vector<std::filesystem::path>{page}));

    const auto written = fileLines(page);
    // TAVIR_SOURCE_DIR comes from the build and points to the source tree that holds the reference
    // page.
    const auto reference = fileLines(std::filesystem::path(TAVIR_SOURCE_DIR) / "tests/analysis/golden/index.html");
    ASSERT_EQ(written.size(), reference.size());
    // Reports a 1-based line number, so a mismatch can be found in the reference file.
    for (size_t i = 0; i < written.size(); ++i) EXPECT_EQ(written[i], reference[i]) << "line " << i + 1;

    // Windows-1251 with CR LF line ends, no trailing blanks.
    std::ifstream in(page, std::ios::binary);
    // The bytes are read in binary mode so that CR LF pairs reach the checks unchanged.
    std::stringstream bytes;
    bytes << in.rdbuf();
    // The expected line is converted to Windows-1251 before searching, because the page is written
    // in that encoding. The conversion result is dereferenced, so it must succeed for the check to
    // run.
    EXPECT_NE(bytes.str().find(*platform::utf8ToCp1251("Показатель по области <B> 6.75</B>\r\n")), std::string::npos);
    // No blank may stand before any line end: the page trims trailing blanks.
    EXPECT_EQ(bytes.str().find(" \r\n"), std::string::npos);
}

TEST(DistrictMap, PageThatCannotBeWrittenIsReportedAndNotOpened) {
    // The working directory lies under a folder that does not exist, so writing index.html fails.
    const data::Installation missing(std::filesystem::temp_directory_path() / "tavir-no-such-dir" / "work");
    platform::ScriptedInteraction ui;
    platform::RecordingDesktopOpener opener;
    EXPECT_FALSE(showMap(missing, ui, opener, sample(), MapOptions{}));
    ASSERT_EQ(ui.messages().size(), 1u);
    // The single message must name the full path of the page that could not be written.
    EXPECT_NE(ui.messages()[0].find((missing.workdir() / "index.html").string()), std::string::npos) << ui.messages()[0];
    EXPECT_TRUE(opener.opened().empty());
}

}  // namespace
}  // namespace tavir::analysis
