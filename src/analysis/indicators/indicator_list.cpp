/*
 * Lets the user pick one indicator table from a list and returns it, after writing the period
 * range that table computes over into the request. The list holds the tables of the request's form
 * for its year. The extra button switches the list to every form and back, and each switch reloads
 * the list. If the list cannot be read, the user gets the status message and nothing is returned.
 */
#include "analysis/indicators/indicator_list.h"

#include "analysis/indicators/engine.h"

namespace tavir::analysis::indicators {

std::optional<IndicatorTable> chooseTable(const data::Installation& installation, platform::Interaction& ui,
                                          registry::AnalysisRequest& request) {
    bool allForms = false;
    for (;;) {
        std::vector<IndicatorTable> tables;
        // Form 0 is what asks listTables for the tables of every form; the year always comes from
        // the request.
        if (platform::Status st = listTables(installation, allForms ? 0 : request.form, request.year, tables); !st) {
            ui.message(st.message());
            return std::nullopt;
        }
        platform::PickRequest pick;
        pick.caption = "Список показателей";
        pick.name = "IndicatorList";
        pick.columns = {{"Форма", 6, platform::Align::Right},
                        {"Наименование показателей", 70},
                        {"C", 5, platform::Align::Right},
                        {"по", 5, platform::Align::Right},
                        {"тип", 4, platform::Align::Right}};
        for (const IndicatorTable& t : tables) {
            pick.lines.push_back({std::to_string(t.form), t.name, std::to_string(t.firstYear),
                                  std::to_string(t.lastYear), std::to_string(t.type)});
        }
        pick.extraButton = std::string(allForms ? kThisFormButton : kAllFormsButton);
        const std::optional<int> chosen = ui.pick(pick);
        // The extra button only flips the form filter and shows the window again. It is not a
        // choice.
        if (chosen && *chosen == platform::kPickExtraButton) {
            allForms = !allForms;
            continue;
        }
        // A closed window, or any index outside the freshly read list, gives no table and leaves
        // the request unchanged.
        if (!chosen || *chosen < 0 || *chosen >= static_cast<int>(tables.size())) return std::nullopt;
        const IndicatorTable& t = tables[static_cast<size_t>(*chosen)];
        applyListRange(t, request);
        return t;
    }
}

}  // namespace tavir::analysis::indicators
