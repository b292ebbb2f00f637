// Report import: the exchange files of one folder scanned into a list of
// (form, period, facility) combinations, and the loads that store them in
// the working year's value files, facility by facility. Every file is
// untrusted: it is read whole and checked before anything of it is stored,
// and a report is replaced in one transaction, so a failure leaves the old
// report or the whole new one.
#pragma once

#include "app/shared_state.h"
#include "controls/views.h"
#include "data/paths.h"
#include "data/record_binding.h"
#include "data/records.h"
#include "platform/interaction.h"
#include "platform/status.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavir::exchange {

inline constexpr std::string_view kImportCaption = "Загрузка отчетов на дискету";
inline constexpr std::string_view kImportFacilityCaption = "Загрузка отчетов ";
inline constexpr std::string_view kImportConsolidatedCaption = "Загрузка сводного отчета";
inline constexpr std::string_view kNothingToImport = "Отсутствует директория для ввода данных и форматами таблиц";
inline constexpr std::string_view kImportControlErrors = "Ошибки в формах! Продолжить загрузку?";
inline constexpr std::string_view kDeleteOldReport = "УДАЛИТЕ СТАРЫЙ ОТЧЕТ ";
inline constexpr std::string_view kImportDone = "ГОТОВО";
inline constexpr std::string_view kMoveFolder = "impfile";

// An exchange file of the folder listing.
struct ImportFile {
    std::filesystem::path path;
    std::string name;
    int year = 0;  // the working year it was written in; 0 when it does not say
};

// A line of the import list: one (form, period, facility) combination.
struct ImportLine {
    int64_t period = 0;
    int form = 0;
    std::string formName;  // blank when the working year has no such form
    int mark = 0;          // 0 not marked, 1 marked, 2 loaded in this window
    int facility = 0;
    size_t file = 0;       // index into the folder listing: the file that holds it first
    std::string name;      // district and facility name (consolidated window)
};

// A line of the facility list: one facility code found in the files.
struct ImportFacility {
    int district = 0;          // as the file gives it
    std::string districtName;  // "?" in front when the local reference puts the facility elsewhere
    int code = 0;
    std::string name;
    int localDistrict = 0;     // district of the facility in the local reference
    int64_t period = 0;        // first period seen
};

// A line of the result list.
struct ImportResult {
    int64_t period = 0;
    int form = 0;
    std::string formName;
    int facility = 0;
    std::string facilityName;
    std::string outcome;  // records loaded, or why not
};

// A file the scan could not read, and why.
struct RefusedFile {
    std::string name;
    std::string reason;
};

// What a scan of the folder found.
struct ImportScan {
    std::vector<ImportFile> files;  // the folder listing, unreadable files left out
    std::vector<ImportLine> lines;  // sorted by form, period, facility
    std::vector<ImportFacility> facilities;  // sorted by district
    std::vector<RefusedFile> refused;
};

// Scans the "*.dat" files of `folder` from the last in name order to the
// first: with `consolidated` only names containing "ssw", without only the
// others. A file that does not read cleanly as an exchange file, to its last
// record, is left out whole and named in `refused`. The first file scanned
// that holds a combination is the one the line loads from. Form names come
// from the year's forms, facility names from the local references.
platform::Status scanFolder(const data::Installation& installation, int year, const std::filesystem::path& folder,
                            bool consolidated, ImportScan& scan);

// The import procedure's state: the first window, then the facility window
// or the consolidated window.
class ReportImport {
public:
    ReportImport(const data::Installation& installation, app::SharedState& state, platform::Interaction& ui,
                 controls::ControlViews& views);

    // The candidate paths; the first becomes the exchange path when it is
    // blank. A settings file that does not open is shown and returned.
    platform::Status open();

    int year() const { return year_; }
    const std::vector<std::string>& candidates() const { return candidates_; }
    std::string exchangePath() const { return state_.exchangePath(); }
    void setExchangePath(std::string path) { state_.setExchangePath(std::move(path)); }
    void pickCandidate(size_t index);

    // "для загрузки сводного отчета".
    bool consolidated = false;

    // "Загрузить" of the first window: completes the path with "\", scans
    // the folder and names the lines. False (after a message) when nothing
    // is there to load; the first window stays.
    bool proceed();

    const ImportScan& scan() const { return scan_; }
    const std::vector<ImportLine>& lines() const { return scan_.lines; }
    const std::vector<ImportFacility>& facilities() const { return scan_.facilities; }
    const std::vector<ImportFile>& files() const { return scan_.files; }
    const std::vector<ImportResult>& results() const { return results_; }
    // The folder the listing came from, as this system names it.
    const std::filesystem::path& folder() const { return folder_; }
    // The file name of a line, with the file's year when it was written in
    // another working year: "u284m10F30.dat (2025)".
    std::string fileText(const ImportLine& line) const;

    // Facility window. "все ЛПУ" (2) or "Выбрать из списка" (1).
    static constexpr int kAllFacilities = 2;
    static constexpr int kChosenFacility = 1;
    int option = kAllFacilities;
    // The facility selected in the list (index), if any.
    std::optional<size_t> selectedFacility;

    // A click on a line: 0 and 1 flip, 2 stays.
    void flipMark(size_t line);
    // "Отметить все".
    void markAll(bool marked);
    // A facility selected in the list: with "Выбрать из списка" its lines
    // are marked, all others cleared.
    void selectFacility(size_t index);
    // "Загрузить отмеченные отчеты".
    void loadMarked();
    // "Загрузить" of the consolidated window: the selected line's facility.
    void loadConsolidated(size_t line);
    // "Переместить файлы в папку <impfile>".
    void moveFiles();

    // The facility load for facility code `facility` over its marked lines:
    // its controls and questions. The lines agreed to are stored when the
    // load of all chosen facilities has asked its questions: each form's
    // reports in one transaction, so a failure or a crash leaves every
    // report old or new and the value file is written once, not once per
    // report. A report stored meanwhile where none was at the question is
    // kept ("УДАЛИТЕ СТАРЫЙ ОТЧЕТ ").
    void loadFacility(int facility);

    // The reports of one exchange file, read once and kept while the file
    // stays as it was.
    struct FileReports {
        platform::Status status;
        int64_t records = 0;
        std::filesystem::file_time_type written;
        uintmax_t size = 0;
        // facility → (form, period) → its records in file order
        std::map<int, std::map<std::pair<int, int64_t>, std::vector<data::Otchet>>> reports;
    };

private:
    const FileReports& fileReports(size_t file);
    std::string facilityName(int code) const;
    bool agreedToYear(size_t file);
    void decideLine(ImportLine& line, const std::string& facilityName, const std::vector<data::Otchet>& records);
    void storeAgreed();

    // A line the user agreed to load, waiting for the store that ends the
    // load.
    struct Agreed {
        ImportLine* line = nullptr;
        std::string facilityName;
        std::vector<data::Otchet> records;
        bool removeOld = false;
    };
    std::vector<Agreed> agreed_;
    // The answers to the other-year question, by file, for one press of a
    // load button: a file of many facilities is asked about once.
    std::map<size_t, bool> yearAnswers_;

    const data::Installation& installation_;
    app::SharedState& state_;
    platform::Interaction& ui_;
    controls::ControlViews& views_;
    int year_ = 0;
    app::Subject subject_;
    std::vector<std::string> candidates_;
    std::filesystem::path folder_;
    ImportScan scan_;
    std::map<size_t, FileReports> read_;
    std::vector<ImportResult> results_;
};

// Names the facilities from the local references, as the list shows them;
// with `pseudoNames` the codes of consolidated reports (20000, 20001, 21xxx)
// get the region's and districts' names.
platform::Status nameFacilities(const data::Installation& installation, std::vector<ImportFacility>& facilities,
                                bool pseudoNames);

// Whether the value file holds a report of the facility for the period
// (a record under OTC:KEYCODUCH).
platform::Status reportExists(data::RecordFile<data::Otchet>& values, int facility, int64_t period, bool& exists);

// Replaces the report (facility, period) of a value file by `records` in one
// transaction (`removeOld` deletes the stored one first): the old report
// stays whole unless every change lands. A record a unique key refuses is
// not counted in `added`.
platform::Status replaceReport(data::RecordFile<data::Otchet>& values, int facility, int64_t period,
                               std::vector<data::Otchet>& records, bool removeOld, int64_t& added);

// Moves `file` into `folder` under its own name, or with "_1" before the
// first "." when that name is taken; never replaces a file there. False
// when both names are taken or the move fails; the file then stays.
bool moveWithoutReplacing(const std::filesystem::path& file, const std::filesystem::path& folder);

}  // namespace tavir::exchange
