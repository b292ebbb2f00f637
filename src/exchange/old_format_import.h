// Old-format report import: one file per form and period ("W" + form in four
// digits + any character + period in two digits + ".dat") holding bare
// report value records of one or more facilities. Built on the report
// import's facility list, naming, existing-report check and result list;
// unlike it, this import never deletes a report: a report that is there
// already is left for the user to delete, and the second load button only
// adds the rows not yet stored.
#pragma once

#include "app/shared_state.h"
#include "controls/views.h"
#include "data/paths.h"
#include "exchange/report_import.h"
#include "platform/interaction.h"
#include "platform/status.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavir::exchange {

inline constexpr std::string_view kSeveralDistricts =
    "Внимание на дискете отчеты из нескольких регионов. !!! Просмотрите список ЛПУ";

// Form and period of an old-format file name; none for any other name.
std::optional<std::pair<int, int>> oldFormatName(std::string_view name);

// A line of the file list (QS).
struct OldFormatFile {
    int UNICODFOR = 0;
    int MES = 0;
    std::string NAMEFOR;
    bool MARK = false;
    std::filesystem::path PATH;
    std::string name;
};

class OldFormatImport {
public:
    OldFormatImport(const data::Installation& installation, app::SharedState& state, platform::Interaction& ui,
                    controls::ControlViews& views);

    int year() const { return year_; }
    std::string exchangePath() const { return state_.exchangePath(); }
    void setExchangePath(std::string path) { state_.setExchangePath(std::move(path)); }

    // "Загрузить" of the path window: completes the path with "\", lists
    // the old-format files, scans their facilities and warns when they
    // belong to several districts (or none). The load window opens
    // whatever was found; false only when the path leads nowhere.
    bool proceed();

    std::vector<OldFormatFile>& files() { return files_; }
    const std::vector<ImportFacility>& facilities() const { return facilities_; }
    const std::vector<ImportResult>& results() const { return results_; }
    const std::filesystem::path& folder() const { return folder_; }

    // "все ЛПУ" (2) or "Выбрать из списка" (1).
    static constexpr int kAllFacilities = 2;
    static constexpr int kChosenFacility = 1;
    int option = kChosenFacility;
    std::optional<size_t> selectedFacility;
    // A facility line selected: with "Выбрать из списка" it is the chosen one.
    void selectFacility(size_t index);
    int chosenFacility() const { return chosen_; }
    // "Отметить все".
    void markAll(bool marked);

    // "Загрузить" (skipCheck false) and the unlabeled button (true): the
    // marked files loaded for the chosen facility or for every facility,
    // each facility's records of a file in one transaction. A record whose
    // row the report holds already is refused by the unique key and not
    // counted; nothing is ever deleted. False when the control run could
    // not be done (its message is told) and nothing was loaded.
    bool load(bool skipCheck);

private:
    // The facility list's line of a code (an empty one when it is not there).
    const ImportFacility& facility(int code) const;
    void loadFile(const OldFormatFile& file, bool skipCheck);
    void addRecords(const OldFormatFile& file, data::RecordFile<data::Otchet>& values,
                    const std::vector<data::Otchet>& records, int facility);

    const data::Installation& installation_;
    app::SharedState& state_;
    platform::Interaction& ui_;
    controls::ControlViews& views_;
    int year_ = 0;
    app::Subject subject_;
    std::filesystem::path folder_;
    std::vector<OldFormatFile> files_;
    std::vector<ImportFacility> facilities_;
    std::vector<ImportResult> results_;
    int chosen_ = 0;
};

}  // namespace tavir::exchange
