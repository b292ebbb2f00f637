// The district map: the rank table's ranges drawn as a thematic map of the
// region. The page "index.html" stacks the pre-drawn picture of every
// district in the colour of its class (folder "Images") at one position,
// with the names overlay, optionally a table of values, the legend and the
// region's value, and is then shown in the user's browser.
#pragma once

#include "data/paths.h"
#include "platform/decimal.h"
#include "platform/desktop_opener.h"
#include "platform/interaction.h"
#include "platform/status.h"

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tavir::analysis {

inline constexpr int kMapLayers = 28;
inline constexpr int kMapClasses = 5;
inline constexpr int kMapSchemes = 7;
inline constexpr std::string_view kMapPageName = "index.html";
inline constexpr std::string_view kMapOpeningMessage = "счас запустится explorer";

struct MapRow {
    int district = 0;
    platform::Decimal value;
    int range = 0;
};

// What the rank table hands to the map.
struct MapInput {
    // Lower and upper bound of range 1, then of range 2, …; two decimals.
    std::array<platform::Decimal, 2 * kMapClasses> bounds{};
    int rangeCount = 0;
    std::string title;
    std::vector<MapRow> rows;
    platform::Decimal regionValue;  // the row with district code 250; 0 without one
};

// Window "Карта".
struct MapOptions {
    bool valuesTable = false;  // "таблица со значениями"
    bool title = true;         // "название показателя"
    int font = 1;              // "шрифт": 1 "мелкий", 2 "средний", 3 "крупный"
    bool legend = true;        // "Легенда"
    int scheme = 1;            // colour scheme 1 … 7
    bool regionValue = false;  // "Показатель по области"
};

// Layer of the page for a district code: 1 … 26 the districts of those
// codes, 27 the city 101, 28 the city 102; 0 for any other code.
int mapLayerOf(int district);

// The class of a value: the smallest k with B(2k−1) ≤ value ≤ B(2k), where
// a bound of 0 or below counts as 0; 0 when the value falls into no class.
int mapClassOf(const MapInput& input, platform::Decimal value);

// The value of every layer (index 1 … 28; 0 without a value above 0).
std::array<platform::Decimal, kMapLayers + 1> mapLayerValues(const MapInput& input);

// The lines of the page; `districtNames` are the names of the district
// file's records in order (the value table takes the first 28).
std::vector<std::string> mapPageLines(const MapInput& input, const MapOptions& options,
                                      const std::vector<std::string>& districtNames);

// "&OK": writes "index.html" into the working directory (Windows-1251),
// tells the user "счас запустится explorer" and has the desktop show the
// page. `page` receives the page's path once it is written.
platform::Status showMap(const data::Installation& installation, platform::Interaction& ui,
                         platform::DesktopOpener& opener, const MapInput& input, const MapOptions& options,
                         std::filesystem::path* page = nullptr);

// Writes the page only; the command line prints its path instead of opening it.
platform::Status writeMapPage(const data::Installation& installation, const MapInput& input,
                              const MapOptions& options, std::filesystem::path& page);

}  // namespace tavir::analysis
