/*
 * Builds the HTML page of a thematic district map from the rank table's ranges and rows.
 * mapLayerValues turns each row into the value of one page layer, mapClassOf places that value in
 * a range, and mapPageLines stacks, for each layer with a class, the picture of that district in
 * that class's colour at one absolute position. It also adds the names overlay and, as the options
 * ask, a title, a value table, a legend and the region's value. writeMapPage writes those lines in
 * Windows-1251 into the working directory. showMap then has the desktop open the page and tells
 * the user of any failure on the way.
 */
#include "analysis/district_map.h"

#include "data/record_binding.h"
#include "data/records.h"
#include "platform/cp1251.h"
#include "platform/number_format.h"
#include "platform/text.h"

#include <algorithm>

namespace tavir::analysis {

using platform::Decimal;
using platform::Status;

namespace {

// Names and titles come from reference data: a "<" or "&" in them must show
// as itself, not open a tag of the page.
std::string htmlText(std::string_view text) {
    std::string out;
    // Trailing blanks are cut before escaping, so a padded reference name ends at its last
    // character inside its cell.
    for (char c : platform::trimRight(text)) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

// Bounds are numbered from 1 as in the rank table: i = 2k−1 is range k's lower bound and 2k its
// upper, so i must lie in 1 … 10. A stored bound at or below 0 reads as 0, e.g. −5 becomes 0.
Decimal bound(const MapInput& input, int i) {
    const Decimal b = input.bounds[static_cast<size_t>(i - 1)];
    return b > Decimal{} ? b : Decimal{};
}

// The layers are stacked at one absolute position, so the declarations must
// be CSS that browsers read ("left:15px", not "left=15").
std::string layerStyle(int left, int top, int widthPercent) {
    return "position:absolute; left:" + std::to_string(left) + "px; top:" + std::to_string(top) +
           "px; width:" + std::to_string(widthPercent) + "%; visibility:visible; z-index:1000;";
}

}  // namespace

int mapLayerOf(int district) {
    if (district >= 1 && district <= 26) return district;
    if (district == 101) return 27;
    if (district == 102) return 28;
    return 0;
}

int mapClassOf(const MapInput& input, Decimal value) {
    // All five pairs are tried whatever rangeCount says; unused pairs are 0 … 0 and match only 0,
    // which mapPageLines never asks about. Pairs are closed and tried from 1 up, so a value on a
    // shared bound takes the lower range, and one between ranges, e.g. 10.5 with 0 … 10 and 11 …
    // 20, gets no class.
    for (int k = 1; k <= kMapClasses; ++k) {
        if (bound(input, 2 * k - 1) <= value && value <= bound(input, 2 * k)) return k;
    }
    return 0;
}

std::array<Decimal, kMapLayers + 1> mapLayerValues(const MapInput& input) {
    std::array<Decimal, kMapLayers + 1> values{};
    for (const MapRow& row : input.rows) {
        const int layer = mapLayerOf(row.district);
        // A district given by several rows keeps the last value above 0; other codes and values at
        // or below 0 leave their layer at 0, and index 0 is never filled.
        if (layer != 0 && row.value > Decimal{}) values[static_cast<size_t>(layer)] = row.value;
    }
    return values;
}

std::vector<std::string> mapPageLines(const MapInput& input, const MapOptions& options,
                                      const std::vector<std::string>& districtNames) {
    const auto values = mapLayerValues(input);
    const std::string scheme = std::to_string(options.scheme);
    std::vector<std::string> page{
        R"(<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.0 Transitional//EN">)",
        "<!-- Карта районов: показатель по диапазонам значений -->",
        "<HTML>",
        "<HEAD>",
        "<META http-equiv=Content-Type content=text/html;charset=windows-1251>",
        R"(<!--<SCRIPT language="JavaScript" src="script_my.js">)",
        "</SCRIPT>-->",
    };
    if (options.title) {
        const std::string title = htmlText(input.title);
        switch (options.font) {
            case 2: page.push_back("<H4 align=center>" + title + "</H4>"); break;
            case 3: page.push_back("<H3 align=center>" + title + "</H3>"); break;
            default: page.push_back("<H5 align=center colspan=5>" + title + "</H5>"); break;
        }
    }
    page.push_back("<TABLE width=78% height=62% valign=bottom align=center border=0><TR><TD height=60%></TD></TR></TABLE>");
    // A layer with no value or no class is left out, so that district shows no picture; the
    // picture path runs scheme, then class, then layer.
    for (int i = 1; i <= kMapLayers; ++i) {
        const Decimal value = values[static_cast<size_t>(i)];
        if (value <= Decimal{}) continue;
        const int k = mapClassOf(input, value);
        if (k == 0) continue;
        page.push_back("<div id=\"Layer" + std::to_string(i) + "\" style=\"" + layerStyle(15, 30, 90) +
                       "\"><img src=\"Images/" + scheme + "/" + std::to_string(k) + "/" + std::to_string(i) +
                       ".gif\" width=\"90%\"></div>");
    }
    // Added on every page; coming later at the same z-index, the overlay draws over the district
    // pictures.
    page.push_back("<div id=\"Layer27\" style=\"" + layerStyle(15, 27, 90) +
                   "\"><img src=\"Images/name_r.gif\" width=\"90%\"></div>");
    if (options.valuesTable) {
        page.push_back("<div id=\"Layer28\" style=\"" + layerStyle(25, 5, 96) + "\">");
        page.push_back("<TABLE  width=10% valign=bottom align=right border=1 CELLSPACING=0 CELLPADDING=0>");
        // All 28 layers get a row in layer order, 0 where a layer has no value; the name is the
        // district file's record at the same position, or empty when the file has fewer records.
        for (int i = 1; i <= kMapLayers; ++i) {
            const std::string name =
                static_cast<size_t>(i) <= districtNames.size() ? htmlText(districtNames[static_cast<size_t>(i - 1)]) : "";
            page.push_back("<TR><TD align=center><I><font Size=1>" + name +
                           "</FONT></I></TD><TD align=center><font Size=1>" +
                           platform::formatNumber(values[static_cast<size_t>(i)]) + "</FONT></TD></TR>");
        }
    }
    page.push_back("</Table></div>");
    if (options.legend || options.regionValue) {
        page.push_back("<TABLE width=80% valign=bottom align=left border=1>");
        if (options.legend) {
            page.push_back("  <TR><TD align=left>");
            // Range k's cell is opened here for k > 1 and before the loop for k = 1, and closed
            // here except after the last, which the line after the loop closes, so cells stay
            // balanced for any rangeCount, 0 included.
            for (int k = 1; k <= input.rangeCount; ++k) {
                if (k > 1) page.push_back("  <TD align=left>");
                page.push_back("   <img src=\"Images/" + scheme + "/" + std::to_string(k) + "/legend.gif\" width=\"20\">");
                page.push_back("    <B>" + platform::formatNumber(bound(input, 2 * k - 1)) + "</B> - <B>" +
                               platform::formatNumber(bound(input, 2 * k)) + "</B>");
                if (k < input.rangeCount) page.push_back("  </TD>");
            }
            page.push_back("  </TD></TR>");
        }
        if (options.regionValue) {
            page.push_back("  <TD align=center colspan=5>");
            page.push_back("   Показатель по области <B> " + platform::formatNumber(input.regionValue) + "</B>");
            page.push_back("  </TD></TR>");
        }
    }
    page.push_back("</HEAD>");
    page.push_back("</HTML>");
    return page;
}

Status writeMapPage(const data::Installation& installation, const MapInput& input, const MapOptions& options,
                    std::filesystem::path& page) {
    std::vector<std::string> names;
    if (options.valuesTable) {
        std::vector<data::Region1> districts;
        if (Status st = data::readAll(installation.region1File(), districts); !st) return st;
        for (const data::Region1& d : districts) names.push_back(d.NAME);
    }
    // The path is set before the write, so the caller holds it even when writing fails.
    page = installation.workdir() / kMapPageName;
    return platform::writeTextLinesCp1251(page, mapPageLines(input, options, names));
}

Status showMap(const data::Installation& installation, platform::Interaction& ui, platform::DesktopOpener& opener,
               const MapInput& input, const MapOptions& options, std::filesystem::path* page) {
    std::filesystem::path written;
    if (Status st = writeMapPage(installation, input, options, written); !st) {
        ui.message(st.message());
        return st;
    }
    // The path is handed out once written and before opening, so a failure to open still leaves
    // the caller the page's location.
    if (page) *page = written;
    ui.message(kMapOpeningMessage);
    if (Status st = opener.open(written); !st) {
        ui.message(st.message());
        return st;
    }
    return Status::ok();
}

}  // namespace tavir::analysis
