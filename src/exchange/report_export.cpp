/*
 * Exports stored report values to exchange files, and writes consolidated report files.
 * ReportExport::open reads the year, the subject and the user settings and offers candidate paths.
 * proceed lists the forms whose period type has a chosen period. exportMarked runs the controls
 * per period and then runExport, which copies each marked form's records into a working file under
 * the installation, builds the file name from the subject, period markers and forms, and places
 * the file at the exchange target. ConsolidatedExport writes caller-supplied rows through
 * exportConsolidation, building the file beside its target. Both keep the exchange path in the
 * shared state.
 */
#include "exchange/report_export.h"

#include "controls/control_run.h"
#include "data/dictionary.h"
#include "data/exchange_record.h"
#include "data/record_binding.h"
#include "exchange/exchange_file.h"
#include "exchange/user_settings.h"
#include "platform/number_format.h"
#include "platform/text.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

namespace tavir::exchange {

using platform::ErrorKind;
using platform::Status;

namespace {

// Indexed by month number minus one in periodButtonText.
constexpr std::array<std::string_view, 12> kMonths{"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                                   "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};

std::string trimmed(std::string_view text) { return std::string(platform::trimRight(text)); }

// The chosen number of a period type, or none when the type has no choice.
std::optional<int64_t> chosenPeriod(int type, const PeriodChoice& p) {
    // Annual gives period 0 when chosen; the other types need a positive number, so quarter 2
    // gives 2, while month 0 gives none and the form is left out.
    switch (type) {
        case 0: return p.annual ? std::optional<int64_t>(0) : std::nullopt;
        case 1: return p.month > 0 ? std::optional<int64_t>(p.month) : std::nullopt;
        case 2: return p.quarter > 0 ? std::optional<int64_t>(p.quarter) : std::nullopt;
        case 3: return p.half > 0 ? std::optional<int64_t>(p.half) : std::nullopt;
        default: return std::nullopt;
    }
}

std::string_view typeWord(int type) {
    switch (type) {
        case 0: return "год";
        case 1: return "месяц";
        case 2: return "квартал";
        case 3: return "полугодие";
        default: return "";
    }
}

// "export\W0284.dat": the facility in at least four digits.
std::string workingFileName(int facility) {
    char digits[16];
    // %04d pads to four digits: 284 gives "0284" and 0 gives "0000", while 12345 stays as it is;
    // 16 bytes holds any int.
    std::snprintf(digits, sizeof digits, "%04d", facility);
    return std::string("export\\W") + digits + ".dat";
}

// Creates the working file anew; one retry after deleting it again.
bool createWorkingFile(const std::filesystem::path& path) {
    // The definition is dereferenced unchecked.
    const auto& def = *data::findFile(data::label::ot2);
    // Each attempt deletes any earlier file first; after two failures runExport tells the user to
    // insert a disk.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::error_code ec;
        std::filesystem::remove(path, ec);
        if (platform::KeyedFile::create(def, path)) return true;
    }
    return false;
}

// Adds the subject's records of one form and period to `out`; the count of
// records added.
Status copyRecords(const std::filesystem::path& valueFile, const ExportSubject& subject, int form, int64_t period,
                   data::RecordFile<data::Ot2>& out, int64_t& count) {
    count = 0;
    data::RecordFile<data::Otchet> values(valueFile);
    if (Status st = values.open(); !st) {
        // A form nobody has reported yet has no value file: nothing to export.
        return st.kind() == ErrorKind::NotFound ? Status::ok() : st;
    }
    auto take = [&](const data::Otchet& value) {
        data::Ot2 record = data::exchangeRecord(form, value);
        // Records that out.add refuses are not counted.
        if (out.add(record)) ++count;
    };
    Status st;
    data::Otchet value;
    if (subject.type == app::kSubjectFacility) {
        // For a facility, the key goes straight to the period and the facility.
        auto cursor = values.equal("OTC:KEYCODUCH", {period, subject.facility});
        while (cursor.next(value)) take(value);
        st = cursor.status();
    } else {
        // A district walks its district key, and any other subject walks the whole key from 0;
        // both filter by period in the loop.
        auto cursor = subject.type == app::kSubjectDistrict ? values.equal("OTC:KEYCODREG", {subject.district})
                                                            : values.byKey("OTC:KEYCODREG", {0});
        while (cursor.next(value)) {
            if (value.MES == period) take(value);
        }
        st = cursor.status();
    }
    values.close();
    return st;
}

// The exchange path's text and a file name joined as the user typed them,
// then split at the last separator into folder and name.
void splitPath(const std::string& text, std::string& folder, std::string& name) {
    // Splits at the last separator of either kind: "A:\ssw5F3.dat" gives "A:\" and "ssw5F3.dat",
    // while "A:x.dat" gives "A:" and "x.dat".
    const size_t cut = text.find_last_of("\\/");
    if (cut == std::string::npos) {
        const size_t drive = text.size() >= 2 && text[1] == ':' ? 2 : 0;
        folder = text.substr(0, drive);
        name = text.substr(drive);
    } else {
        folder = text.substr(0, cut + 1);
        name = text.substr(cut + 1);
    }
}

}  // namespace

std::string periodButtonText(int periodType, int number) {
    switch (periodType) {
        // A month outside 1–12 gives an empty label.
        case 1: return number >= 1 && number <= 12 ? std::string(kMonths[static_cast<size_t>(number - 1)]) : "";
        // Number and word are joined without a space, as in "2квартал".
        case 2: return platform::formatNumber(number) + "квартал";
        case 3: return platform::formatNumber(number) + "полугодие";
        default: return "";
    }
}

Status exportForms(const data::Installation& installation, int year, const PeriodChoice& periods,
                   std::vector<ExportForm>& forms) {
    forms.clear();
    std::vector<data::Forma> all;
    if (Status st = data::readAll(installation.formaFile(year), all); !st) return st;
    for (const data::Forma& f : all) {
        // Forms with VKL 1 are never offered.
        if (f.VKL == 1) continue;
        const auto period = chosenPeriod(f.TIP, periods);
        if (!period) continue;
        forms.push_back({f.UNICOD, false, platform::cutToWidth(f.NAME, 200), *period, std::string(typeWord(f.TIP)),
                         f.TIP});
    }
    // Ordered by period type, then by form, which fixes the order of the markers in the exported
    // file name.
    std::stable_sort(forms.begin(), forms.end(), [](const ExportForm& a, const ExportForm& b) {
        return a.type != b.type ? a.type < b.type : a.form < b.form;
    });
    return Status::ok();
}

// Gives "m3" for month 3, "k2" for quarter 2, "p1" for half 1, and "_" followed by the year for
// annual.
std::string nameMarker(int periodType, int64_t period, int year) {
    switch (periodType) {
        case 0: return "_" + platform::formatNumber(year);
        case 1: return "m" + platform::formatNumber(period);
        case 2: return "k" + platform::formatNumber(period);
        case 3: return "p" + platform::formatNumber(period);
        default: return "";
    }
}

// Facility 284 gives "u284", district 5 gives "r5", and any other subject gives "v".
std::string ExportSubject::stem() const {
    switch (type) {
        case app::kSubjectFacility: return "u" + platform::formatNumber(facility);
        case app::kSubjectDistrict: return "r" + platform::formatNumber(district);
        default: return "v";
    }
}

std::string destinationAddress(const data::NameProg& program, int district) {
    std::string address;
    // Districts 101 and 102 have their own addresses; a blank one, or any other district, falls
    // back to MAIL.
    if (district == 101) address = trimmed(program.MAILTAR);
    if (district == 102) address = trimmed(program.MAIL_OLM);
    return address.empty() ? trimmed(program.MAIL) : address;
}

Status runExport(const data::Installation& installation, platform::Interaction& ui, const ExportRequest& request,
                 ExportOutcome& outcome) {
    outcome = {};
    const ExportSubject& subject = request.subject;
    // Non-facility subjects share the working file "export\W0000.dat".
    const int facility = subject.type == app::kSubjectFacility ? subject.facility : 0;
    const std::filesystem::path working = installation.resolve(workingFileName(facility));
    if (!createWorkingFile(working)) {
        ui.message(kInsertDisk);
        // noWorkingFile is what makes exportMarked return false.
        outcome.noWorkingFile = true;
        return Status::fail(ErrorKind::Io, std::string(kInsertDisk));
    }

    std::string name = subject.stem();
    {
        data::RecordFile<data::Ot2> out(working, data::label::ot2);
        if (Status st = out.open(); !st) {
            ui.message(st.message());
            return st;
        }
        // One transaction covers the records of every form.
        platform::Transaction tx(out);
        // A marker is added only where the type changes from the previous marked form, counted or
        // not. Subject u284 with annual F1, month 3 F5 and F7 gives "u284F1m3F5F7". If F5 had no
        // records, the name would be "u284F1F7".
        int previousType = 0;  // the run starts as if an annual form came before
        for (const ExportForm& form : request.forms) {
            if (!form.marked) continue;
            int64_t count = 0;
            if (Status st = copyRecords(installation.valueFile(request.year, form.form), subject, form.form,
                                        form.period, out, count);
                !st) {
                // A copy error is reported and the export goes on with the next form.
                ui.message(st.message());
            }
            if (count > 0) {
                if (form.type != previousType) name += nameMarker(form.type, form.period, request.year);
                name += "F" + platform::formatNumber(form.form);
            }
            previousType = form.type;
            // Annual lines show the year as their period text.
            const std::string periodText = form.type == 0 ? platform::formatNumber(request.year)
                                                          : periodButtonText(form.type, static_cast<int>(form.period));
            outcome.lines.push_back({form.form, platform::cutToWidth(form.name, 100), periodText, count, form.type});
            outcome.total += count;
        }
        Status st = tx.commit();
        // The description is written only after the commit succeeds.
        if (st) st = out.writeDescription(describe(request.year, request.settings));
        out.close();
        if (!st) {
            ui.message(st.message());
            return st;
        }
    }
    outcome.name = name + ".dat";

    if (Status st = exchangeTarget(installation, request.exchangePath, outcome.name, outcome.target); !st) {
        ui.message(st.message());
        return st;
    }
    // With no records, an old target of this name is removed; the working file stays under the
    // installation.
    if (outcome.total == 0) {
        // An older file of this name would pass for this run's result.
        std::error_code ec;
        std::filesystem::remove(outcome.target, ec);
        ui.message(kNothingExported);
        return Status::ok();
    }
    // The rename replaces an older file of this name; a failure leaves it.
    if (Status st = placeFile(working, outcome.target); !st) {
        ui.message(st.message());
        return st;
    }
    outcome.written = true;
    ui.message(kDone);
    return Status::ok();
}

// --- The procedure ---------------------------------------------------------

ReportExport::ReportExport(const data::Installation& installation, app::SharedState& state, platform::Interaction& ui,
                           controls::ControlViews& views)
    : installation_(installation), state_(state), ui_(ui), views_(views) {}

Status ReportExport::open() {
    // Year and subject are re-read on each open, so one object can serve several runs.
    year_ = state_.globYear.load();
    settings_ = state_.subject();
    subject_ = {};
    subject_.type = settings_.type;
    data::User1 record;
    Status st = readSettings(installation_, record);
    if (!st) {
        ui_.message(st.message());
        return st;
    }
    if (settings_.type == app::kSubjectDistrict || settings_.type == app::kSubjectFacility) {
        // A district subject uses its code, and a facility subject uses its district field.
        subject_.district = settings_.type == app::kSubjectDistrict ? settings_.code : settings_.district;
        bool found = false;
        data::RecordFile<data::Region1> districts(installation_.region1File());
        // If several records match, the last name wins; a missing district is warned about but
        // does not stop the export.
        st = districts.forEachEqual("REG:KEYCODREG", {subject_.district}, [&](const data::Region1& r) {
            subject_.districtLabel = trimmed(r.NAME);
            found = true;
        });
        if (!st) {
            ui_.message(st.message());
            return st;
        }
        if (!found) ui_.message(kWrongSettings);
    }
    if (settings_.type == app::kSubjectFacility) {
        subject_.facility = settings_.code;
        bool found = false;
        data::RecordFile<data::Bolnbol> facilities(installation_.bolnFile());
        st = facilities.forEachEqual("BOL:KEYUNICOD", {subject_.facility}, [&](const data::Bolnbol& f) {
            subject_.facilityLabel = trimmed(f.NAZV);
            found = true;
        });
        if (!st) {
            ui_.message(st.message());
            return st;
        }
        if (!found) ui_.message(kWrongSettings);
    } else if (settings_.type == app::kSubjectRegion) {
        // A region subject shows the all-facilities label instead of a facility name.
        subject_.facilityLabel = std::string(kAllFacilities);
    }
    std::vector<data::NameProg> program;
    // A failed read or an empty list leaves address_ as it was.
    if (data::readAll(installation_.nameProgFile(), program) && !program.empty()) {
        address_ = destinationAddress(program.front(), settings_.district);
    }
    candidates_ = candidatePaths(record.S1, record.S2);
    // candidates_ is never empty, because the fixed entries follow the user's folders.
    state_.setExchangePath(candidates_.front());
    return Status::ok();
}

void ReportExport::pickCandidate(size_t index) {
    if (index < candidates_.size()) state_.setExchangePath(candidates_[index]);
}

bool ReportExport::proceed() {
    std::string path = state_.exchangePath();
    if (path.empty() || path.back() != '\\') {
        path += '\\';
        state_.setExchangePath(path);
    }
    if (Status st = exportForms(installation_, year_, periods, forms_); !st) {
        ui_.message(st.message());
        return false;
    }
    if (forms_.empty()) {
        ui_.message(kNoPeriod);
        return false;
    }
    return true;
}

void ReportExport::setMarked(size_t line, bool marked) {
    if (line < forms_.size()) forms_[line].marked = marked;
}

void ReportExport::markAll(bool marked) {
    for (ExportForm& f : forms_) f.marked = marked;
}

bool ReportExport::exportMarked() {
    // With nothing marked nothing runs, and the window stays open.
    if (std::none_of(forms_.begin(), forms_.end(), [](const ExportForm& f) { return f.marked; })) {
        ui_.message(kNothingMarked);
        return true;
    }
    // Each form is checked at the period it is exported for: forms of one
    // period make one request, and the user sees the outcome of all of
    // them at once.
    std::map<int64_t, controls::BatchRequest> byPeriod;
    for (const ExportForm& f : forms_) {
        if (!f.marked) continue;
        controls::BatchRequest& run = byPeriod[f.period];
        run.period = f.period;
        run.forms.push_back({f.form, true, f.name, {}});
        if (subject_.type == app::kSubjectFacility) {
            run.facility = entry::FacilityLine{subject_.facility, subject_.district, subject_.facilityLabel};
        } else if (subject_.type == app::kSubjectDistrict) {
            run.district = subject_.district;
        }
    }
    const entry::ChooserContext ctx{installation_, ui_, year_, settings_};
    bool errors = false;
    // A failed control run ends the call with true, leaving the window open.
    if (!controls::controlRunBatchEntry(ctx, views_, byPeriod, errors)) return true;
    // Answer 1 is yes; anything else cancels the export.
    if (errors && ui_.ask(kControlErrors, kYesNo) != 1) return true;

    ExportRequest request{year_, subject_, settings_, forms_, state_.exchangePath()};
    const Status st = runExport(installation_, ui_, request, last_);
    // False only when the working file could not be created.
    if (last_.noWorkingFile) return false;
    // Result lines pile up across exports, while total_ holds only the last export's total.
    results_.insert(results_.end(), last_.lines.begin(), last_.lines.end());
    total_ = last_.total;
    if (st && last_.written) {
        textLine_ = "Файл  " + last_.target.string() + "  отправить на   " + address_;
    } else if (st && last_.total == 0) {
        textLine_ = std::string(kCheckReports);
    }
    // Checked only after the export has already run.
    if (subject_.type == app::kSubjectFacility && subject_.facility == 0) {
        ui_.message(kNoFacility);
        return false;
    }
    return true;
}

// --- Consolidated export ---------------------------------------------------

int consolidatedFacilityCode(const app::Subject& subject) {
    switch (subject.type) {
        // Region gives 20000, and district 5 gives 21005; any other subject uses its own code.
        case app::kSubjectRegion: return 20000;
        case app::kSubjectDistrict: return 21000 + subject.district;
        default: return subject.code;
    }
}

Status exportConsolidation(const data::Installation& installation, platform::Interaction& ui, int year,
                           const app::Subject& subject, std::string_view exchangePath, int form, int64_t period,
                           const std::vector<ConsolidatedExportRow>& rows, std::filesystem::path& file,
                           int64_t& written) {
    written = 0;
    auto failed = [&](const Status& st) {
        ui.message(st.message());
        return st;
    };
    std::string folder, name;
    // The path text and the name are joined before splitting: "A:\" with code 5 and form 3 gives
    // "A:\ssw5F3.dat", while "A:\out" would give the name "outssw5F3.dat".
    splitPath(trimmed(exchangePath) + "ssw" + platform::formatNumber(subject.code) + "F" + platform::formatNumber(form) +
                  ".dat",
              folder, name);
    if (Status st = exchangeTarget(installation, folder, name, file); !st) return failed(st);

    // Built beside the target and renamed over it when whole.
    const std::filesystem::path working = file.parent_path() / ("~" + file.filename().string() + ".part");
    std::error_code ec;
    // A working file left by an earlier run is removed before it is created anew.
    std::filesystem::remove(working, ec);
    if (Status st = platform::KeyedFile::create(*data::findFile(data::label::ot2), working); !st) return failed(st);
    Status st;
    {
        data::RecordFile<data::Ot2> out(working, data::label::ot2);
        st = out.open();
        if (st) {
            platform::Transaction tx(out);
            for (const ConsolidatedExportRow& row : rows) {
                data::Ot2 record;
                record.CODFORM = form;
                record.CODREG = subject.district;
                record.CODUCH = consolidatedFacilityCode(subject);
                record.CODTAB = row.table;
                record.MES = static_cast<int>(period);
                record.TIP = 0;
                record.UNICODSTR = row.unicod;
                std::copy(row.values.begin(), row.values.end(), record.DATA.begin());
                // written counts only the records the file accepted.
                if (out.add(record)) ++written;
            }
            st = tx.commit();
            if (st) st = out.writeDescription(describe(year, subject));
            out.close();
        }
    }
    if (st) {
        // Only a whole, committed file is renamed over the target; an older target stays until
        // then.
        std::filesystem::rename(working, file, ec);
        if (ec) st = Status::fail(ErrorKind::Io, "Файл " + file.string() + " не записан: " + ec.message());
    }
    if (!st) {
        // On any failure the working file goes and written returns 0, so no partial count is
        // shown.
        std::filesystem::remove(working, ec);
        written = 0;
        return failed(st);
    }
    ui.message("Число записей:" + platform::formatNumber(written) + " в файле" + file.string());
    return Status::ok();
}

ConsolidatedExport::ConsolidatedExport(const data::Installation& installation, app::SharedState& state,
                                       platform::Interaction& ui)
    : installation_(installation), state_(state), ui_(ui) {}

Status ConsolidatedExport::open() {
    // After the first call the path the user last picked is kept.
    if (!candidates_.empty()) return Status::ok();
    data::User1 record;
    if (Status st = readSettings(installation_, record); !st) {
        ui_.message(st.message());
        return st;
    }
    candidates_ = candidatePaths(record.S1, record.S2);
    state_.setExchangePath(candidates_.front());
    return Status::ok();
}

void ConsolidatedExport::pickCandidate(size_t index) {
    if (index < candidates_.size()) state_.setExchangePath(candidates_[index]);
}

Status ConsolidatedExport::write(int form, int64_t period, const std::vector<ConsolidatedExportRow>& rows) {
    int64_t written = 0;
    // Year and subject are read at each write; file_ keeps the last target, and the count only
    // reaches the user's message.
    return exportConsolidation(installation_, ui_, state_.globYear.load(), state_.subject(), state_.exchangePath(),
                               form, period, rows, file_, written);
}

}  // namespace tavir::exchange
