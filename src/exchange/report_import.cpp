/*
 * Finds report exchange files in a folder, lists the form, period and facility combinations they
 * hold, and stores the reports the user marks into the installation's per-form value files for the
 * working year. scanFolder reads the files into an ImportScan of files, lines and facilities,
 * taking files last in name order first. ReportImport keeps that scan, the per-file record cache
 * read_ and the queue agreed_ between calls. Calls are expected in this order: open, proceed,
 * marking through flipMark, markAll or selectFacility, then loadMarked or loadConsolidated, and
 * finally moveFiles. A load checks the forms of every period in one batch, asks about other-year
 * files and existing reports, then writes each form's queued reports in one transaction.
 */
#include "exchange/report_import.h"

#include "controls/control_run.h"
#include "data/exchange_record.h"
#include "data/record_binding.h"
#include "entry/choosers.h"
#include "exchange/exchange_file.h"
#include "exchange/report_export.h"
#include "exchange/user_settings.h"
#include "platform/number_format.h"
#include "platform/numeric_text.h"
#include "platform/text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <set>
#include <tuple>
#include <unistd.h>

namespace tavir::exchange {

namespace fs = std::filesystem;
using platform::ErrorKind;
using platform::Status;

namespace {

// Only trailing blanks are cut, which is what the fixed-width name fields of the reference records
// carry.
std::string trimmed(std::string_view text) { return std::string(platform::trimRight(text)); }

std::string lowered(std::string text) {
    // Each byte goes through unsigned char so that bytes above 127 never reach std::tolower as
    // negative values.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The "*.dat" files of a folder in name order (letter case of the
// extension ignored, as on the systems the files come from).
std::vector<fs::path> listExchangeFiles(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code ec;
    // With the error code, a folder that cannot be read gives an empty list rather than an
    // exception.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        // The regular-file test keeps out a subfolder whose name happens to end in ".dat".
        if (entry.is_regular_file(ec) && lowered(entry.path().extension().string()) == ".dat") {
            found.push_back(entry.path());
        }
    }
    // The order is a plain comparison of file names and is case-sensitive, so "B.dat" sorts before
    // "a.dat". scanFolder relies on this order to decide which file wins a combination.
    std::sort(found.begin(), found.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
    return found;
}

// The working year an exchange file names in its description, 0 when it
// names none.
int describedYear(platform::KeyedFile& file) {
    platform::KeyedFile::Description lines;
    // A file without a readable description counts as naming no year.
    if (!file.readDescription(lines)) return 0;
    for (const auto& [name, value] : lines) {
        if (name != "year") continue;
        // Only the first "year" entry is used. A value that fails strict parsing or falls outside
        // 1..9999, such as 12000, gives 0 just as a missing entry does.
        const auto year = platform::parseIntegerStrict(value);
        return year && *year > 0 && *year < 10000 ? static_cast<int>(*year) : 0;
    }
    return 0;
}

// Opens an exchange file as a file from outside: schema, pages and every
// value are checked as they are read.
Status openExchange(data::RecordFile<data::Ot2>& file) {
    return file.open(platform::OpenMode::Foreign);
}

using Combination = std::tuple<int, int64_t, int>;  // form, period, facility

// What one file holds: its combinations and facilities in the order met.
struct FileContents {
    // 0 when the description names no year; fileText and agreedToYear then treat the file as
    // belonging to the working year.
    int year = 0;
    std::vector<Combination> combinations;
    // The first record met for a facility supplies the district and period that scanFolder records
    // for it.
    std::vector<std::pair<int, data::Ot2>> facilities;  // code and the record that brought it
};

// Reads the records in file order. Combinations and facilities are kept once each, in the order
// they first appear.
Status readContents(const fs::path& path, FileContents& contents) {
    data::RecordFile<data::Ot2> file(path, data::label::ot2);
    if (Status st = openExchange(file); !st) return st;
    // describedYear reads the description of the file that is already open.
    contents.year = describedYear(file);
    std::set<Combination> seen;
    std::set<int> facilities;
    data::Ot2 record;
    bool first = true;
    Combination previous{};
    int previousFacility = 0;
    auto cursor = file.all();
    while (cursor.next(record)) {
        // The facility set is consulted only when the code changes from the previous record. For
        // facilities 5, 5, 7, 5 the list becomes [5, 7], because the set still rejects the later
        // 5.
        if (first || record.CODUCH != previousFacility) {
            if (facilities.insert(record.CODUCH).second) contents.facilities.emplace_back(record.CODUCH, record);
        }
        const Combination combination{record.CODFORM, record.MES, record.CODUCH};
        // Runs of records with the same combination skip the set lookup; the set still drops a
        // combination that comes back after another one.
        if ((first || combination != previous) && seen.insert(combination).second) {
            contents.combinations.push_back(combination);
        }
        previous = combination;
        previousFacility = record.CODUCH;
        first = false;
    }
    // A read error partway through still fails the whole file, even though some contents may
    // already be filled.
    Status st = cursor.status();
    file.close();
    return st;
}

// A file of the old exchange format, which has an import of its own: not
// this import's to complain about.
bool isOldFormat(const fs::path& path, const Status& refusal) {
    // Only a schema mismatch can point to the old format; any other refusal is reported.
    if (refusal.kind() != ErrorKind::SchemaMismatch) return false;
    data::RecordFile<data::Otchet> old(path, data::label::otchetOld);
    // If the file opens under the old record layout, the refusal is not listed.
    return old.open(platform::OpenMode::Foreign).isOk();
}

}  // namespace

// Fills names and district names from the region and facility reference files. With pseudoNames,
// codes 20000, 20001 and 21001–21999 get built names instead of a lookup.
Status nameFacilities(const data::Installation& installation, std::vector<ImportFacility>& facilities,
                      bool pseudoNames) {
    std::vector<data::Region1> districts;
    if (Status st = data::readAll(installation.region1File(), districts); !st) return st;
    std::vector<data::Bolnbol> known;
    if (Status st = data::readAll(installation.bolnFile(), known); !st) return st;
    auto districtName = [&](int code) -> std::string {
        for (const data::Region1& r : districts) {
            if (r.CODREG == code) return trimmed(r.NAME);
        }
        // Placeholder for a district code missing from the region reference.
        return "???";
    };
    for (ImportFacility& f : facilities) {
        if (pseudoNames && f.code == 20000) {
            f.districtName = std::string(entry::kRegionDistrictName);
        } else if (pseudoNames && f.code == 20001) {
            f.districtName = "Районы ";
        } else if (pseudoNames && f.code > 21000 && f.code < 22000) {
            f.districtName = districtName(f.district);
            // The offset from 21000 chooses the suffix: 21005 gives offset 5, below 100, so the
            // name is "<district> район"; 21150 gives 150, so it is "<district> город".
            f.name = f.districtName + (f.code - 21000 < 100 ? " район" : " город");
        } else {
            auto it = std::find_if(known.begin(), known.end(), [&](const data::Bolnbol& b) { return b.UNICOD == f.code; });
            // A facility missing from the reference keeps an empty name and district name.
            if (it == known.end()) continue;
            // The reference name is cut to a width of 30 for the list.
            f.name = platform::cutToWidth(trimmed(it->NAZV), 30);
            f.localDistrict = it->CODREG;
            f.districtName = districtName(f.district);
            // The file puts the facility in another district than the local
            // reference does: the list marks it for a look before loading.
            if (f.localDistrict != f.district) f.districtName = "?" + f.districtName;
        }
    }
    return Status::ok();
}

namespace {

// "a.dat" → "a_1.dat": "_1" before the first ".".
std::string secondName(const std::string& name) {
    // The first dot is used, so "a.b.dat" becomes "a_1.b.dat"; a name without a dot gets "_1" at
    // the end.
    const size_t dot = name.find('.');
    return dot == std::string::npos ? name + "_1" : name.substr(0, dot) + "_1" + name.substr(dot);
}

// Moves one file to `to` unless something is there already.
bool moveTo(const fs::path& from, const fs::path& to) {
    // With RENAME_NOREPLACE, an existing target makes the rename fail, and that error reaches the
    // final return false.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    const int error = errno;
    std::error_code ec;
    if (error == EXDEV) {
        // Another file system (removable media): copy, make it durable,
        // then remove the original; copy_file refuses an existing target.
        if (!fs::copy_file(from, to, fs::copy_options::none, ec)) return false;
        // The copy is synced to disk before the original is removed, so only a durable copy
        // replaces it.
        const int fd = ::open(to.c_str(), O_RDONLY);
        const bool synced = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0) ::close(fd);
        // If the sync or the removal fails, the copy is deleted so the file stays only at its
        // source.
        if (!synced || !fs::remove(from, ec)) {
            fs::remove(to, ec);
            return false;
        }
        return true;
    }
    // The kernel or file system does not support the no-replace flag.
    if (error == EINVAL || error == ENOSYS) {
        // A file system without the no-replace rename.
        if (fs::exists(to, ec)) return false;
        // Falls back to checking for the target and then doing an ordinary rename.
        fs::rename(from, to, ec);
        return !ec;
    }
    return false;
}

}  // namespace

Status scanFolder(const data::Installation& installation, int year, const fs::path& folder, bool consolidated,
                  ImportScan& scan) {
    // The scan is reset first, so an early return leaves no lines from an earlier scan.
    scan = {};
    std::error_code ec;
    // Reported as NotFound, which proceed does not show as an error; the user sees "nothing to
    // import" instead.
    if (!fs::is_directory(folder, ec)) {
        return Status::fail(ErrorKind::NotFound, "Нет папки " + folder.string());
    }
    const std::vector<fs::path> listing = listExchangeFiles(folder);
    std::vector<FileContents> contents(listing.size());
    // Set to false only for files that fail to read. Files skipped by the consolidated filter stay
    // true and are still listed in scan.files.
    std::vector<bool> readable(listing.size(), true);
    // A combination maps to its file's listing index. Because this is a map, lines are emitted
    // ordered by form, period and facility.
    std::map<Combination, size_t> lines;  // combination → listing index of its file
    std::vector<Combination> order;
    std::map<int, ImportFacility> facilities;
    // Files are read from last to first in name order, so the later file claims a combination. If
    // a.dat and b.dat both hold form 1, period 3, facility 5, the line points to b.dat.
    for (size_t i = listing.size(); i-- > 0;) {
        const std::string name = listing[i].filename().string();
        // Consolidated mode takes only files whose lowered name contains "ssw"; the ordinary mode
        // takes all the others.
        if ((lowered(name).find("ssw") != std::string::npos) != consolidated) continue;
        if (Status st = readContents(listing[i], contents[i]); !st) {
            readable[i] = false;
            // A file refused as old format is only left out; any other refusal is listed with its
            // reason.
            if (!isOldFormat(listing[i], st)) scan.refused.push_back({name, st.message()});
            continue;
        }
        for (const Combination& c : contents[i].combinations) {
            if (lines.emplace(c, i).second) order.push_back(c);
        }
        for (const auto& [code, record] : contents[i].facilities) {
            if (facilities.count(code)) continue;
            ImportFacility f;
            f.code = code;
            f.district = record.CODREG;
            f.period = record.MES;
            facilities.emplace(code, f);
        }
    }
    // Maps a listing index to its position in scan.files, which skips the files that failed to
    // read.
    std::vector<size_t> index(listing.size(), 0);
    for (size_t i = 0; i < listing.size(); ++i) {
        if (!readable[i]) continue;
        index[i] = scan.files.size();
        // scan.files keeps name order; every line's file index refers to this vector.
        scan.files.push_back({listing[i], listing[i].filename().string(), contents[i].year});
    }
    std::vector<data::Forma> forms;
    if (Status st = data::readAll(installation.formaFile(year), forms); !st) return st;
    for (const auto& [combination, file] : lines) {
        ImportLine line;
        std::tie(line.form, line.period, line.facility) = combination;
        line.file = index[file];
        for (const data::Forma& f : forms) {
            // The last form record with a matching code gives the name; the name stays empty if no
            // record matches.
            if (f.UNICOD == line.form) line.formName = trimmed(f.NAME);
        }
        scan.lines.push_back(std::move(line));
    }
    // The map yields facilities ordered by code. The stable sort below groups them by district and
    // keeps code order inside each district.
    for (auto& [code, f] : facilities) scan.facilities.push_back(std::move(f));
    std::stable_sort(scan.facilities.begin(), scan.facilities.end(),
                     [](const ImportFacility& a, const ImportFacility& b) { return a.district < b.district; });
    // The scan's result is that of naming, so a failure to read a reference file fails the scan
    // after the lists have been filled.
    return nameFacilities(installation, scan.facilities, true);
}

bool moveWithoutReplacing(const fs::path& file, const fs::path& folder) {
    const std::string name = file.filename().string();
    // Tries the plain name and then one "_1" name; returns false when both are taken or both moves
    // fail.
    return moveTo(file, folder / name) || moveTo(file, folder / secondName(name));
}

// --- The procedure ---------------------------------------------------------

ReportImport::ReportImport(const data::Installation& installation, app::SharedState& state, platform::Interaction& ui,
                           controls::ControlViews& views)
    : installation_(installation), state_(state), ui_(ui), views_(views) {}

Status ReportImport::open() {
    // Year and subject are captured once here; later loads use these values even if the shared
    // state changes.
    year_ = state_.globYear.load();
    subject_ = state_.subject();
    data::User1 record;
    if (Status st = readSettings(installation_, record); !st) {
        ui_.message(st.message());
        return st;
    }
    // Candidate folders come from the two settings fields followed by the fixed paths;
    // pickCandidate indexes into this list.
    candidates_ = candidatePaths(record.S1, record.S2, kImportFixedPaths);
    // The first candidate is used only when no exchange path has been set.
    if (trimmed(state_.exchangePath()).empty()) state_.setExchangePath(candidates_.front());
    return Status::ok();
}

void ReportImport::pickCandidate(size_t index) {
    // An out-of-range index is ignored.
    if (index < candidates_.size()) state_.setExchangePath(candidates_[index]);
}

bool ReportImport::proceed() {
    std::string path = state_.exchangePath();
    // The path is kept ending in a backslash, both locally and in the shared state.
    if (path.empty() || path.back() != '\\') {
        path += '\\';
        state_.setExchangePath(path);
    }
    // A new scan drops the cached file reads, because file indexes are renumbered.
    scan_ = {};
    read_.clear();
    if (Status st = exchangeFolder(installation_, path, folder_); !st) {
        ui_.message(st.message());
        return false;
    }
    Status st = scanFolder(installation_, year_, folder_, consolidated, scan_);
    // A missing folder (NotFound) is not reported here; it leads to the empty-lines message below.
    if (!st && st.kind() != ErrorKind::NotFound) {
        ui_.message(st.message());
        return false;
    }
    if (!scan_.refused.empty()) {
        // Left out of the lists: the user must learn that a file came in
        // damaged, or its reports would be missed without a word.
        std::string text = "Файлы не читаются и не загружаются:";
        // "|" separates message lines, as it does in the texts passed to ask.
        for (const RefusedFile& f : scan_.refused) text += "|" + f.name + ": " + f.reason;
        ui_.message(text);
    }
    // Nothing loadable was found, including the case where every file was refused.
    if (scan_.lines.empty()) {
        ui_.message(kNothingToImport);
        return false;
    }
    // Consolidated lines keep their combination order and get a display name built from the
    // district and facility names.
    if (consolidated) {
        for (ImportLine& line : scan_.lines) {
            auto it = std::find_if(scan_.facilities.begin(), scan_.facilities.end(),
                                   [&](const ImportFacility& f) { return f.code == line.facility; });
            if (it != scan_.facilities.end()) line.name = it->districtName + " " + it->name;
        }
        return true;
    }
    // The ordinary list is grouped by facility, then form, then period.
    std::stable_sort(scan_.lines.begin(), scan_.lines.end(), [](const ImportLine& a, const ImportLine& b) {
        return std::tie(a.facility, a.form, a.period) < std::tie(b.facility, b.form, b.period);
    });
    // The facility choice and option are reset on every scan. When there is a single facility it
    // is chosen and its lines are marked.
    selectedFacility.reset();
    option = kAllFacilities;
    if (scan_.facilities.size() == 1) {
        option = kChosenFacility;
        selectFacility(0);
    }
    return true;
}

std::string ReportImport::fileText(const ImportLine& line) const {
    // A file index outside scan.files, for example after moveFiles clears it, gives an empty text.
    if (line.file >= scan_.files.size()) return {};
    const ImportFile& file = scan_.files[line.file];
    // The year is shown only for a file that names a year different from the working year.
    if (file.year == 0 || file.year == year_) return file.name;
    return file.name + " (" + platform::formatNumber(file.year) + ")";
}

void ReportImport::flipMark(size_t line) {
    if (line >= scan_.lines.size()) return;
    int& mark = scan_.lines[line].mark;
    // Mark 2 means stored by storeAgreed and cannot be flipped; 0 and 1 toggle.
    if (mark != 2) mark = mark == 0 ? 1 : 0;
}

void ReportImport::markAll(bool marked) {
    // Overwrites every mark, including the stored mark 2.
    for (ImportLine& line : scan_.lines) line.mark = marked ? 1 : 0;
}

void ReportImport::selectFacility(size_t index) {
    if (index >= scan_.facilities.size()) return;
    selectedFacility = index;
    if (option != kChosenFacility) return;
    const int code = scan_.facilities[index].code;
    // Marks exactly the chosen facility's lines and clears all the others, including stored ones.
    for (ImportLine& line : scan_.lines) line.mark = line.facility == code ? 1 : 0;
}

void ReportImport::loadMarked() {
    // Results and year answers are reset, so each press of the button asks about each other-year
    // file again.
    results_.clear();
    yearAnswers_.clear();
    if (option == kChosenFacility) {
        if (!selectedFacility || *selectedFacility >= scan_.facilities.size()) {
            ui_.message(kNoFacility);
            return;
        }
        // loadFacility only queues reports; nothing is written until storeAgreed.
        loadFacility(scan_.facilities[*selectedFacility].code);
    } else {
        // Facilities are loaded in scan order, grouped by district.
        for (const ImportFacility& f : scan_.facilities) loadFacility(f.code);
    }
    // Writes everything queued by all the facilities above, each form in its own transaction.
    storeAgreed();
    ui_.message(kImportDone);
}

void ReportImport::loadConsolidated(size_t line) {
    // results_ is not cleared here, so results build up over successive consolidated loads.
    if (line >= scan_.lines.size()) return;
    scan_.lines[line].mark = 1;
    yearAnswers_.clear();
    // loadFacility takes every line marked 1 for this facility, so other marked lines of the same
    // facility load too.
    loadFacility(scan_.lines[line].facility);
    storeAgreed();
}

void ReportImport::moveFiles() {
    // Every file of the scan is moved, not only the files whose reports were loaded.
    const fs::path target = installation_.resolve(kMoveFolder);
    std::string left;
    for (const ImportFile& file : scan_.files) {
        // Files that could not be moved are collected as a comma-separated list of names.
        if (!moveWithoutReplacing(file.path, target)) left += (left.empty() ? "" : ", ") + file.name;
    }
    // Lines are cleared with the files because their file indexes would otherwise point into an
    // empty vector.
    scan_.files.clear();
    scan_.lines.clear();
    read_.clear();
    if (!left.empty()) ui_.message("Не перемещены в " + target.string() + ": " + left);
}

std::string ReportImport::facilityName(int code) const {
    // Returns an empty name for a code not in the scan.
    for (const ImportFacility& f : scan_.facilities) {
        if (f.code == code) return f.name;
    }
    return {};
}

// Asked once per file and press of a load button: a file written in another
// working year would otherwise put last year's reports into this year's
// files unnoticed.
bool ReportImport::agreedToYear(size_t file) {
    const ImportFile& f = scan_.files[file];
    // A file that names no year, or names the working year, needs no question.
    if (f.year == 0 || f.year == year_) return true;
    // emplace reports true only when the file has no entry yet, so the question is put on the
    // first line of that file and later lines reuse the stored answer.
    auto [it, asked] = yearAnswers_.emplace(file, false);
    if (asked) {
        // Only the first button counts as agreement; any other answer keeps the file's reports
        // out.
        it->second = ui_.ask("Файл " + f.name + " выгружен в " + platform::formatNumber(f.year) +
                                 " году.|Загрузить его отчеты в " + platform::formatNumber(year_) + " год?",
                             "&ДА|&НЕТ", 2) == 1;
    }
    return it->second;
}

Status replaceReport(data::RecordFile<data::Otchet>& values, int facility, int64_t period,
                     std::vector<data::Otchet>& records, bool removeOld, int64_t& added) {
    // added counts records actually stored and is reset to 0 on every failure path.
    added = 0;
    platform::Transaction tx(values);
    if (!tx.status()) return tx.status();
    // All records of the period and facility are removed first. Their positions are gathered, and
    // removal starts only after the walk ends.
    if (removeOld) {
        std::vector<int64_t> old;
        Status st = values.forEachEqual("OTC:KEYCODUCH", {period, facility},
                                        [&](const data::Otchet& o) { old.push_back(o.position); });
        if (!st) return st;
        for (int64_t position : old) {
            if (st = values.remove(position); !st) return st;
        }
    }
    // A Duplicate refusal skips that record without counting it: 5 records with 1 duplicate give
    // added = 4.
    for (data::Otchet& r : records) {
        Status st = values.add(r);
        if (st) {
            ++added;
        } else if (st.kind() != ErrorKind::Duplicate) {
            // Any other failure returns without a commit and reports nothing added.
            added = 0;
            return st;
        }
    }
    Status st = tx.commit();
    // A failed commit also means nothing was added.
    if (!st) added = 0;
    return st;
}

Status reportExists(data::RecordFile<data::Otchet>& values, int facility, int64_t period, bool& exists) {
    exists = false;
    // exists becomes true as soon as any record matches the period and facility key.
    return values.forEachEqual("OTC:KEYCODUCH", {period, facility}, [&](const data::Otchet&) { exists = true; });
}

const ReportImport::FileReports& ReportImport::fileReports(size_t index) {
    // Results are cached per scan file index and reused while the file's write time and size stay
    // the same.
    const fs::path& path = scan_.files[index].path;
    std::error_code ec;
    // Errors from these calls are not checked; a value obtained through them is stored and
    // compared on the next call in the same way.
    const auto written = fs::last_write_time(path, ec);
    const auto size = fs::file_size(path, ec);
    auto found = read_.find(index);
    if (found != read_.end() && found->second.written == written && found->second.size == size) return found->second;
    // The reference into the map stays valid when other entries are added later.
    FileReports& out = read_[index];
    out = {};
    out.written = written;
    out.size = size;
    data::RecordFile<data::Ot2> file(path, data::label::ot2);
    // An open failure is kept in status and leaves no reports, so callers test status before
    // anything else.
    if (out.status = openExchange(file); !out.status) return out;
    // The record count lets loadFacility tell an empty file apart from a file that lacks the
    // report.
    out.records = file.count();
    data::Ot2 r;
    auto cursor = file.all();
    while (cursor.next(r)) out.reports[r.CODUCH][{r.CODFORM, r.MES}].push_back(data::valueRecord(r));
    out.status = cursor.status();
    // A read error partway through drops every report from the file, so no partial report can be
    // loaded.
    if (!out.status) out.reports.clear();
    return out;
}

void ReportImport::loadFacility(int facility) {
    // Empty when the facility is not in the scan.
    const std::string name = facilityName(facility);
    std::vector<ImportLine*> lines;
    for (ImportLine& line : scan_.lines) {
        // Only lines marked 1 are loaded; stored lines (2) and unmarked lines are skipped.
        if (line.mark != 1 || line.facility != facility) continue;
        if (!agreedToYear(line.file)) {
            // A refused other-year file gets a result line saying it was not loaded.
            results_.push_back({line.period, line.form, line.formName, facility, name,
                                "ФАЙЛ " + platform::formatNumber(scan_.files[line.file].year) + " ГОДА НЕ ЗАГРУЖЕН"});
            continue;
        }
        lines.push_back(&line);
    }
    if (lines.empty()) return;

    // The records of a line, or none when its file does not read.
    auto recordsOf = [&](const ImportLine& line) -> std::vector<data::Otchet>* {
        // fileReports has already filled read_[line.file] by the time the lookups below run.
        const FileReports& file = fileReports(line.file);
        if (!file.status) return nullptr;
        auto byFacility = read_[line.file].reports.find(facility);
        if (byFacility == read_[line.file].reports.end()) return nullptr;
        auto report = byFacility->second.find({line.form, line.period});
        return report == byFacility->second.end() ? nullptr : &report->second;
    };

    // Each form is checked at its own period, on the records it loads; the
    // user sees the outcome of all periods at once.
    std::map<int64_t, controls::BatchRequest> byPeriod;
    // The district comes from the scan's facility entry; 0 if the facility is not found.
    int district = 0;
    for (const ImportFacility& f : scan_.facilities) {
        if (f.code == facility) district = f.district;
    }
    for (const ImportLine* line : lines) {
        // Lines with the same period share one request; each line adds its form with the rows to
        // be checked.
        controls::BatchRequest& run = byPeriod[line->period];
        run.period = line->period;
        run.fromFiles = true;
        run.facility = entry::FacilityLine{facility, district, name};
        controls::BatchForm form{line->form, true, line->formName, scan_.files[line->file].path, std::nullopt};
        if (fileReports(line->file).status) {
            const auto* records = recordsOf(*line);
            // A line whose report is missing from its file is checked with no rows.
            form.rows = records ? controls::checkRowsOf(*records) : controls::CheckRows{};
        }
        run.forms.push_back(std::move(form));
    }
    const entry::ChooserContext ctx{installation_, ui_, year_, subject_};
    bool errors = false;
    // When the control run returns false, nothing from this facility is queued.
    if (!controls::controlRunBatchEntry(ctx, views_, byPeriod, errors)) return;
    // Control errors stop the load unless the user explicitly agrees to go on.
    if (errors && ui_.ask(kImportControlErrors, kYesNo) != 1) return;

    auto progress = ui_.progress(kImportFacilityCaption);
    int64_t done = 0;
    // Progress counts lines, not records, and shows the file name.
    for (ImportLine* line : lines) {
        const ImportFile& file = scan_.files[line->file];
        if (progress) progress->update(done++, static_cast<int64_t>(lines.size()), file.name);
        const FileReports& content = fileReports(line->file);
        // The message gives the numeric file error code for the status kind, followed by its text.
        if (!content.status) {
            ui_.message(file.name + " ошибка ?" + platform::formatNumber(platform::fileErrorCode(content.status.kind())) +
                        "|" + content.status.message());
            continue;
        }
        if (content.records == 0) {
            ui_.message(file.name + " пустой");
            continue;
        }
        // A report that appeared during the control run can disappear here if the file was
        // rewritten since; fileReports rereads it.
        std::vector<data::Otchet>* records = recordsOf(*line);
        if (!records) {
            ui_.message(file.name + " ОТЧЕТА НЕТ");
            continue;
        }
        // decideLine only queues the report; storeAgreed writes it.
        decideLine(*line, name, *records);
    }
}

void ReportImport::decideLine(ImportLine& line, const std::string& facilityName,
                              const std::vector<data::Otchet>& records) {
    data::RecordFile<data::Otchet> values(installation_.valueFile(year_, line.form));
    bool exists = false;
    // A failure to read the value file stops only this line.
    if (Status st = reportExists(values, line.facility, line.period, exists); !st) {
        ui_.message(st.message());
        return;
    }
    if (exists) {
        const std::string question = "ОТЧЕТ ЛПУ " + platform::formatNumber(line.facility) + " по форме " +
                                     platform::formatNumber(line.form) + " за " + platform::formatNumber(line.period) +
                                     " существует. |УДАЛИТЬ старый ОТЧЕТ ?";
        // Declining keeps the old report, and the line is recorded as not loaded.
        if (ui_.ask(question, "&ДА|&НЕТ", 2) != 1) {
            results_.push_back({line.period, line.form, line.formName, line.facility, facilityName,
                                std::string(kDeleteOldReport)});
            return;
        }
    }
    // Queues a pointer into scan_.lines, which must not change before storeAgreed runs; removeOld
    // records whether the user agreed to delete a report.
    agreed_.push_back({&line, facilityName, records, exists});
}

void ReportImport::storeAgreed() {
    std::vector<Agreed> agreed;
    // The queue is emptied first, so a later call never writes the same reports again.
    agreed.swap(agreed_);
    std::vector<int64_t> added(agreed.size(), 0);
    std::vector<bool> stored(agreed.size(), false);
    std::vector<bool> kept(agreed.size(), false);
    std::vector<int> forms;
    for (const Agreed& a : agreed) {
        // Forms are processed in the order they first appear in the queue, each against its own
        // value file.
        if (std::find(forms.begin(), forms.end(), a.line->form) == forms.end()) forms.push_back(a.line->form);
    }
    for (int form : forms) {
        std::vector<size_t> lines;
        for (size_t i = 0; i < agreed.size(); ++i) {
            if (agreed[i].line->form == form) lines.push_back(i);
        }
        // Reports a failure for one form: with a single line it names that report, otherwise it
        // gives the form and how many reports were not loaded.
        auto failed = [&](const Status& st) {
            const ImportLine& first = *agreed[lines.front()].line;
            ui_.message(lines.size() == 1
                            ? "Отчет ЛПУ " + platform::formatNumber(first.facility) + " по форме " +
                                  platform::formatNumber(form) + " за " + platform::formatNumber(first.period) +
                                  " не загружен: " + st.message()
                            : "Отчеты по форме " + platform::formatNumber(form) + " (" +
                                  platform::formatNumber(static_cast<int64_t>(lines.size())) +
                                  ") не загружены: " + st.message());
        };
        data::RecordFile<data::Otchet> values(installation_.valueFile(year_, form));
        if (Status st = values.open(); !st) {
            failed(st);
            continue;
        }
        // One transaction covers all reports of this form; if any of them fails, none of them is
        // committed.
        platform::Transaction tx(values);
        Status st = tx.status();
        for (size_t i : lines) {
            if (!st) break;
            Agreed& a = agreed[i];
            // Only reports that had no predecessor at question time are checked again here.
            if (!a.removeOld) {
                // No report was there at the question; one stored since (by
                // another workstation) is kept whole rather than mixed with
                // this one. The file is locked for writing, so the answer
                // holds until the commit.
                bool arrived = false;
                if (st = reportExists(values, a.line->facility, a.line->period, arrived); !st) break;
                if (arrived) {
                    kept[i] = true;
                    continue;
                }
            }
            // On failure the loop stops at the next pass and the transaction is not committed.
            st = replaceReport(values, a.line->facility, a.line->period, a.records, a.removeOld, added[i]);
        }
        if (st) st = tx.commit();
        if (!st) {
            failed(st);
            continue;
        }
        // Marked as stored only after a successful commit of the whole form.
        for (size_t i : lines) stored[i] = true;
    }
    // A stored line gets a result either because a newer report was kept or because it added
    // records. A stored line that added no records, for example because all its records were
    // duplicates, gets no result line.
    for (size_t i = 0; i < agreed.size(); ++i) {
        if (!stored[i]) continue;
        ImportLine& line = *agreed[i].line;
        if (kept[i]) {
            results_.push_back({line.period, line.form, line.formName, line.facility, agreed[i].facilityName,
                                std::string(kDeleteOldReport)});
        } else if (added[i] > 0) {
            results_.push_back({line.period, line.form, line.formName, line.facility, agreed[i].facilityName,
                                platform::formatNumber(added[i])});
            // Mark 2 keeps the line from being flipped or loaded again.
            line.mark = 2;
        }
    }
}

}  // namespace tavir::exchange
