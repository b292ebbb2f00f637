// Form switching ("Полный список форм"): every form of the working year with
// its access flag FOR:VKL (0 available, 1 not), flipped by a double click
// and written by "Сохранить".
#pragma once

#include "data/paths.h"
#include "platform/status.h"

#include <string>
#include <string_view>
#include <vector>

namespace tavir::maintenance {

// One line of the access list (QS).
struct FormAccess {
    int UNICOD = 0;
    int VKL = 0;       // as shown, flips included
    std::string NAME;  // first 100 characters of FOR:NAME
    int stored = 0;    // FOR:VKL as last read or saved
};

class FormSwitchWindow {
public:
    static constexpr std::string_view kCaption = "Полный список форм";
    static constexpr std::string_view kLegend = "0-форма доступна     1- не доступна";
    static constexpr std::string_view kHint = "(работаем мышкой)";
    static constexpr int kNameWidth = 100;

    FormSwitchWindow(const data::Installation& installation, int year);

    // Reads every form of the year in file order.
    platform::Status open();
    const std::vector<FormAccess>& lines() const { return lines_; }
    int year() const { return year_; }

    // A double click on a line: its flag between 0 and 1.
    void flip(size_t line);
    // Lines whose flag differs from the stored one.
    size_t changedCount() const;
    // "Сохранить": every changed flag written in one transaction (all or
    // none land); the window stays open.
    platform::Status save();

private:
    const data::Installation& installation_;
    int year_;
    std::vector<FormAccess> lines_;
};

}  // namespace tavir::maintenance
