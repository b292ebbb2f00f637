/*
 * Imports old-format report value files from an exchange folder into the year's value files.
 * proceed lists the names that oldFormatName accepts, attaches form names, and reads each file to
 * gather its facilities, dropping files that do not read. The caller then marks files, picks an
 * option and a facility, and calls load. load groups the marked files by period for a control run
 * and asks whether to go on after errors. loadFile then reads each file again, and addRecords
 * stores each facility's records unless a report for that facility and period is already stored.
 * Outcomes collect in results_, which both proceed and load clear.
 */
#include "exchange/old_format_import.h"

#include "controls/control_run.h"
#include "data/record_binding.h"
#include "entry/choosers.h"
#include "exchange/exchange_file.h"
#include "exchange/report_export.h"
#include "platform/number_format.h"
#include "platform/text.h"

#include <algorithm>
#include <map>

namespace tavir::exchange {

namespace fs = std::filesystem;
using platform::ErrorKind;
using platform::Status;
using platform::formatNumber;

std::optional<std::pair<int, int>> oldFormatName(std::string_view name) {
    // Gives -1 as soon as a non-digit appears; four digits cannot overflow an int.
    auto digits = [&](size_t from, size_t count) {
        int v = 0;
        for (size_t i = from; i < from + count; ++i) {
            if (name[i] < '0' || name[i] > '9') return -1;
            v = v * 10 + (name[i] - '0');
        }
        return v;
    };
    // The name must be exactly 12 characters: "W0284_03.DAT" gives form 284 and period 3. The
    // character at index 5 is never checked.
    if (name.size() != 12 || (name[0] != 'W' && name[0] != 'w')) return std::nullopt;
    if (!platform::equalsIgnoreAsciiCase(name.substr(8), ".dat")) return std::nullopt;
    // The form comes from indices 1–4 and the period from indices 6–7.
    const int form = digits(1, 4), period = digits(6, 2);
    if (form < 0 || period < 0) return std::nullopt;
    return std::pair{form, period};
}

namespace {

// Every record of an old-format file, read as a file from outside: a file
// that does not read cleanly to its last record gives none.
Status readOldFormat(const fs::path& path, std::vector<data::Otchet>& records) {
    records.clear();
    data::RecordFile<data::Otchet> file(path, data::label::otchetOld);
    if (Status st = file.open(platform::OpenMode::Foreign); !st) return st;
    auto cursor = file.all();
    data::Otchet r;
    while (cursor.next(r)) records.push_back(r);
    Status st = cursor.status();
    file.close();
    // On a read error the records read so far are discarded, so callers never get half a file.
    if (!st) records.clear();
    return st;
}

}  // namespace

// The year and subject are captured once here; later changes in the shared state are not seen by
// this import.
OldFormatImport::OldFormatImport(const data::Installation& installation, app::SharedState& state,
                                 platform::Interaction& ui, controls::ControlViews& views)
    : installation_(installation),
      state_(state),
      ui_(ui),
      views_(views),
      year_(state.globYear.load()),
      subject_(state.subject()) {}

bool OldFormatImport::proceed() {
    std::string path = state_.exchangePath();
    // The completed path is written back to the shared state, so the window shows it with the
    // trailing backslash.
    if (path.empty() || path.back() != '\\') {
        path += '\\';
        state_.setExchangePath(path);
    }
    // Clears everything from a previous scan and resets the option to a chosen facility.
    files_.clear();
    facilities_.clear();
    results_.clear();
    selectedFacility.reset();
    chosen_ = 0;
    option = kChosenFacility;
    fs::path folder;
    // An empty file name makes the target the folder itself.
    if (Status st = exchangeTarget(installation_, path, "", folder); !st) {
        ui_.message(st.message());
        return false;
    }
    folder_ = folder;
    std::error_code ec;
    // With the error_code overload an unreadable folder simply gives no files, and the user is
    // then told there is nothing to import.
    for (const auto& entry : fs::directory_iterator(folder_, ec)) {
        const std::string name = entry.path().filename().string();
        const auto parsed = oldFormatName(name);
        // The name is parsed before the type is checked; directories with matching names are
        // skipped.
        if (!parsed || !entry.is_regular_file(ec)) continue;
        files_.push_back({parsed->first, parsed->second, "", false, entry.path(), name});
    }
    std::vector<data::Forma> forms;
    if (Status st = data::readAll(installation_.formaFile(year_), forms); !st) {
        ui_.message(st.message());
        return false;
    }
    // Sorted by form, then by file name; the stable sort keeps scan order when both are equal.
    std::stable_sort(files_.begin(), files_.end(), [](const OldFormatFile& a, const OldFormatFile& b) {
        return std::tie(a.UNICODFOR, a.name) < std::tie(b.UNICODFOR, b.name);
    });
    for (OldFormatFile& f : files_) {
        for (const data::Forma& form : forms) {
            // Each matching form row overwrites the name, so the last one wins; a form missing
            // from the year's list keeps an empty name.
            if (form.UNICOD == f.UNICODFOR) f.NAMEFOR = std::string(platform::trimRight(form.NAME));
        }
    }
    // An empty list is only reported; proceed still returns true, so the load window opens empty.
    if (files_.empty()) ui_.message(kNothingToImport);

    // The facilities of every file, in the order met; a file that does not
    // read cleanly is named and left out of the list.
    std::string refused;
    std::map<int, ImportFacility> found;
    for (auto it = files_.begin(); it != files_.end();) {
        std::vector<data::Otchet> records;
        if (Status st = readOldFormat(it->PATH, records); !st) {
            refused += "|" + it->name + ": " + st.message();
            // erase returns the next element, so the iterator must not be advanced on this path.
            it = files_.erase(it);
            continue;
        }
        int previous = 0;
        bool first = true;
        for (const data::Otchet& r : records) {
            // A facility is added at a change of code if it is not yet known. Its district and
            // period come from the first record seen across all files: codes 12, 12, 7, 12 add 12
            // and then 7.
            if ((first || r.CODUCH != previous) && !found.count(r.CODUCH)) {
                ImportFacility f;
                f.code = r.CODUCH;
                f.district = r.CODREG;
                f.period = r.MES;
                found.emplace(r.CODUCH, f);
            }
            previous = r.CODUCH;
            first = false;
        }
        ++it;
    }
    if (!refused.empty()) ui_.message("Файлы не читаются и не загружаются:" + refused);
    // The map gives code order, and the stable sort by district keeps that order within each
    // district: (7, district 2) and (12, district 1) end as 12, then 7.
    for (auto& [code, f] : found) facilities_.push_back(std::move(f));
    std::stable_sort(facilities_.begin(), facilities_.end(),
                     [](const ImportFacility& a, const ImportFacility& b) { return a.district < b.district; });
    // A failure to name the facilities is reported but does not stop the import.
    if (Status st = nameFacilities(installation_, facilities_, false); !st) ui_.message(st.message());
    // An empty facility list also counts as not one district, so the warning is shown then too.
    const bool oneDistrict = !facilities_.empty() && std::all_of(facilities_.begin(), facilities_.end(), [&](const ImportFacility& f) {
        return f.district == facilities_.front().district;
    });
    if (!oneDistrict) ui_.message(kSeveralDistricts);
    // A lone facility is selected at once, so with the default option it becomes the chosen one.
    if (facilities_.size() == 1) selectFacility(0);
    return true;
}

void OldFormatImport::selectFacility(size_t index) {
    if (index >= facilities_.size()) return;
    selectedFacility = index;
    // With the all-facilities option chosen_ keeps its earlier value.
    if (option == kChosenFacility) chosen_ = facilities_[index].code;
}

const ImportFacility& OldFormatImport::facility(int code) const {
    // Unknown codes get a shared, default-built line, so callers need no null check.
    static const ImportFacility none;
    auto it = std::find_if(facilities_.begin(), facilities_.end(), [&](const ImportFacility& f) { return f.code == code; });
    return it == facilities_.end() ? none : *it;
}

void OldFormatImport::markAll(bool marked) {
    for (OldFormatFile& f : files_) f.MARK = marked;
}

bool OldFormatImport::load(bool skipCheck) {
    // Nothing is loaded and no control run starts; true because the message is the whole outcome.
    if (option == kChosenFacility && (!selectedFacility || chosen_ == 0)) {
        ui_.message(kNoFacility);
        return true;
    }
    results_.clear();
    std::map<int64_t, controls::BatchRequest> runs;
    for (const OldFormatFile& f : files_) {
        if (!f.MARK) continue;
        // One batch request per period: files of periods 3, 3 and 6 make two requests.
        controls::BatchRequest& run = runs[f.MES];
        run.period = f.MES;
        run.fromFiles = true;
        run.oldFormat = true;
        if (option == kChosenFacility) {
            const ImportFacility& chosen = facility(chosen_);
            run.facility = entry::FacilityLine{chosen_, chosen.district, chosen.name};
        }
        run.forms.push_back({f.UNICODFOR, true, f.NAMEFOR, f.PATH});
    }
    // Each period's files are checked at their own period, with one outcome
    // shown for them all.
    const entry::ChooserContext ctx{installation_, ui_, year_, subject_};
    bool errors = false;
    if (Status st = controls::controlRunBatchEntry(ctx, views_, runs, errors); !st) return false;
    // Any answer other than 1 stops before any file is loaded.
    if (errors && ui_.ask(kImportControlErrors, kYesNo) != 1) return true;
    auto progress = ui_.progress(kImportFacilityCaption);
    int64_t done = 0;
    for (const OldFormatFile& f : files_) {
        if (!f.MARK) continue;
        if (progress) progress->update(done++, int64_t(files_.size()), f.name);
        loadFile(f, skipCheck);
    }
    progress.reset();
    ui_.message(kImportDone);
    return true;
}

void OldFormatImport::loadFile(const OldFormatFile& file, bool skipCheck) {
    std::vector<data::Otchet> records;
    // The file is read again here, since it may have changed after proceed scanned it.
    if (Status st = readOldFormat(file.PATH, records); !st) {
        ui_.message(file.name + " ошибка ?" + formatNumber(platform::fileErrorCode(st.kind())) + "|" + st.message());
        return;
    }
    if (records.empty()) {
        ui_.message(file.name + " пустой");
        return;
    }
    data::RecordFile<data::Otchet> values(installation_.valueFile(year_, file.UNICODFOR));
    if (Status st = values.open(); !st) {
        ui_.message(st.message());
        return;
    }
    // A failed existence check is reported and treated as already stored, so nothing is added in
    // doubt.
    auto stored = [&](int facility) {
        bool exists = false;
        if (Status st = reportExists(values, facility, file.MES, exists); !st) {
            ui_.message(st.message());
            return true;
        }
        return exists;
    };
    // A refused facility still gets a result line, with the delete-old-report text as its outcome.
    auto refuse = [&](int facility, const std::string& name, const std::string& message) {
        ui_.message(message);
        results_.push_back({file.MES, file.UNICODFOR, file.NAMEFOR, facility, name, std::string(kDeleteOldReport)});
    };
    if (option == kChosenFacility) {
        const std::string name = facility(chosen_).name;
        // skipCheck skips the existence check only for a chosen facility; the all-facilities
        // branch always checks.
        if (!skipCheck && stored(chosen_)) {
            refuse(chosen_, name, std::string(kDeleteOldReport) + formatNumber(file.UNICODFOR) + " ИЗ ЛПУ " +
                                      formatNumber(chosen_) + "/" + formatNumber(chosen_));
        } else if (std::none_of(records.begin(), records.end(), [&](const data::Otchet& r) { return r.CODUCH == chosen_; })) {
            // The file holds nothing of the chosen facility.
            ui_.message(file.name + " НА ДИСКЕТЕ НЕТ");
        } else {
            addRecords(file, values, records, chosen_);
        }
    } else {
        // Uses the facility list from proceed; lines with code 0 are skipped.
        for (const ImportFacility& f : facilities_) {
            if (f.code == 0) continue;
            if (stored(f.code)) {
                refuse(f.code, f.name, std::string(kDeleteOldReport) + formatNumber(file.UNICODFOR) + " ИЗ ЛПУ " +
                                           formatNumber(f.code));
                continue;
            }
            // addRecords filters by facility, so a listed facility with no records in this file
            // adds nothing.
            addRecords(file, values, records, f.code);
        }
    }
    values.close();
}

void OldFormatImport::addRecords(const OldFormatFile& file, data::RecordFile<data::Otchet>& values,
                                 const std::vector<data::Otchet>& records, int facility) {
    std::vector<data::Otchet> mine;
    for (const data::Otchet& r : records) {
        if (r.CODUCH == facility) mine.push_back(r);
    }
    if (mine.empty()) return;
    const std::string name = this->facility(facility).name;
    int64_t added = 0;
    // The facility's records of this file land together or not at all.
    if (Status st = replaceReport(values, facility, file.MES, mine, false, added); !st) {
        ui_.message("Отчет ЛПУ " + formatNumber(facility) + " по форме " + formatNumber(file.UNICODFOR) + " за " +
                    formatNumber(file.MES) + " не загружен: " + st.message());
        return;
    }
    // Only a positive count makes a result line, so a load where every row was already stored
    // leaves no line.
    if (added > 0) results_.push_back({file.MES, file.UNICODFOR, file.NAMEFOR, facility, name, formatNumber(added)});
}

}  // namespace tavir::exchange
