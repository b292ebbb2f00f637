// Window "Ранговая таблица" over its core model: the ranked rows, Min, Max,
// the number of ranges, the step and the five range bounds, "Расчет ", the
// reassignment to edited bounds, "Excel", "Карта" (by districts only) and
// "Печать" (no printout of this window: unavailable).
//
// Objects: "?YEAR", "?TITLE", "?COLUMN", the list "?BROWSE", "?MIN", "?MAX",
// "?N", "?STEP", "?D1:1" … "?D1:5", "?D2:1" … "?D2:5", "?CALCULATE",
// "?REASSIGN", "?EXCEL", "?MAP", "?PRINT".
#pragma once

#include "analysis/rank_table.h"
#include "platform/desktop_opener.h"
#include "ui/app/interaction_factory.h"

#include <QWidget>

#include <array>
#include <memory>

class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;

namespace tavir::ui {

class RankView : public QWidget {
    Q_OBJECT
public:
    RankView(const data::Installation& installation, const InteractionFactory& interactions,
             analysis::RankInput input, QWidget* parent = nullptr);

    // What the export and the map open; tests record it instead.
    void setDesktopOpener(std::unique_ptr<platform::DesktopOpener> opener) { opener_ = std::move(opener); }

private:
    void showRows();
    void showRanges();
    // The entries read into the model; false (with a message) when one is not a number.
    bool readMinMax();
    bool readBounds();
    void openMap();

    data::Installation installation_;
    std::unique_ptr<platform::Interaction> ui_;
    std::unique_ptr<platform::DesktopOpener> opener_;
    analysis::RankTable model_;
    QTableWidget* list_;
    QLineEdit* min_;
    QLineEdit* max_;
    QSpinBox* n_;
    QLabel* step_;
    std::array<QLineEdit*, analysis::kMaxRanges> from_{};
    std::array<QLineEdit*, analysis::kMaxRanges> to_{};
};

// Opens the rank table of an indicator column: the window of the indicator
// window's "Ранг", modal to `parent` and deleted when closed.
RankView* openRankTable(const data::Installation& installation, const InteractionFactory& interactions,
                        analysis::RankInput input, QWidget* parent);

}  // namespace tavir::ui
