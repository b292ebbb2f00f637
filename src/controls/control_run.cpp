/*
 * Checks form reports against their intra-form rules and shows the error lines. Every path turns
 * records into check rows keyed by row code and summed value by value, reads the form's table list
 * and rules, and evaluates them with evaluateForm. ControlRunWindow::control turns a run scope
 * into subjects through runControls and walks each marked form's value file. Batch entry does the
 * same per period through runBatchRequest, from value files, from rows the caller read, or from
 * exchange files. showResults then sorts and shows the lines, or says why there are none.
 */
#include "controls/control_run.h"

#include "platform/number_format.h"
#include "platform/numeric_text.h"
#include "platform/text.h"

#include <algorithm>
#include <limits>
#include <map>

namespace tavir::controls {

using platform::Status;

namespace {


// A failure is shown to the user and handed back, as the choosers do.
Status reported(const entry::ChooserContext& ctx, Status status) {
    // Only a failure is shown; an ok status passes back without a message, so every return can be
    // wrapped in it.
    if (!status.isOk()) ctx.ui.message(status.message());
    return status;
}

int64_t ruleNumber(const ErrorLine& line) { return static_cast<int64_t>(platform::numericValue(line.code)); }

// Sums of stored values: a sum beyond 64 bits of thousandths (far outside
// any DECIMAL 9,3) stays at the limit instead of wrapping round.
void addValues(CheckValues& to, const std::array<Decimal, 35>& from) {
    for (int i = 0; i < kCheckValues; ++i) {
        int64_t sum;
        // Overflow needs both summands to share a sign, so the sign of the added value picks the
        // limit: adding 5 thousandths to max−1 gives max, and a negative overflow gives −max
        // rather than int64's minimum.
        if (__builtin_add_overflow(to[i].milli(), from[i].milli(), &sum)) {
            sum = from[i].milli() > 0 ? std::numeric_limits<int64_t>::max() : -std::numeric_limits<int64_t>::max();
        }
        to[i] = Decimal::fromMilli(sum);
    }
}

// The rules and tables of one form, read once for all subjects of a run.
struct FormSetup {
    FormRules rules;
    TableList tables;
};

Status setUp(const entry::ChooserContext& ctx, int form, FormSetup& setup) {
    if (Status st = readTableList(ctx.installation, ctx.year, form, setup.tables); !st) return st;
    return loadFormRules(ctx.installation, ctx.year, form, setup.rules);
}

// One subject of a run over stored reports: whose records, and what its
// result lines say about it.
struct Subject {
    CheckSubject who;
    bool labelled = false;  // subject code, name and district go into its result lines
    int64_t code = 0;
    std::string name;
    int district = 0;
};

// Unlabelled subjects (one chosen facility or district, or the region) leave the subject, name and
// district of their lines at defaults; the run's heading names them instead.
void appendResults(const std::vector<ErrorLine>& errors, int form, const Subject& subject,
                   std::vector<RunResultLine>& lines) {
    for (const ErrorLine& e : errors) {
        RunResultLine line;
        line.rule = ruleNumber(e);
        line.form = form;
        line.deviation = e.deviation;
        line.text = platform::cutToWidth(e.text, kResultTextWidth);
        if (subject.labelled) {
            line.subject = subject.code;
            line.name = subject.name;
            line.district = subject.district;
        }
        lines.push_back(std::move(line));
    }
}

Subject facilitySubject(const entry::FacilityLine& f) {
    return {{CheckSubject::Facility, f.code}, true, f.code, f.name, f.district};
}

// `checked` counts the subjects whose stored reports were checked.
Status runOverValueFiles(const entry::ChooserContext& ctx, const std::vector<int>& forms, int64_t lower,
                         int64_t upper, const std::vector<Subject>& subjects, std::vector<RunResultLine>& lines,
                         int& checked) {
    // Each form gets its own setup and file. checked rises once per form and subject with rows, so
    // a facility checked in two forms counts twice; callers only compare it with zero.
    for (int form : forms) {
        FormSetup setup;
        if (Status st = setUp(ctx, form, setup); !st) return st;
        data::RecordFile<data::Otchet> file(ctx.installation.valueFile(ctx.year, form));
        if (Status st = file.open(); !st) return st;
        for (const Subject& subject : subjects) {
            CheckRows rows;
            if (Status st = buildCheckRows(file, subject.who, lower, upper, rows); !st) return st;
            // A subject with no records in the months is neither evaluated nor counted.
            if (rows.empty()) continue;
            ++checked;
            appendResults(evaluateForm(setup.rules, rows, setup.tables, ctx.ui), form, subject, lines);
        }
        file.close();
    }
    return Status::ok();
}

// Shows the result lines; with `quietWhenNone` nothing at all when there are
// none. `checked` tells whether any report was checked.
Status showResults(const entry::ChooserContext& ctx, ControlViews& views, RunScope scope, bool oneDistrict,
                   bool quietWhenNone, bool checked, std::vector<RunResultLine> lines,
                   const std::string& districtName, const std::string& facilityName, std::string heading) {
    if (lines.empty()) {
        if (!quietWhenNone) ctx.ui.message(checked ? kNoErrors : kNothingChecked);
        return Status::ok();
    }
    // An arranging failure is shown and returned before the window is built.
    if (Status st = arrangeResults(ctx, scope, oneDistrict, lines); !st) return reported(ctx, st);
    RunResultsWindow window(districtName, facilityName, std::move(lines));
    window.setHeading(std::move(heading));
    views.showRunResults(window);
    return Status::ok();
}

// "Ф12, Ф30": the forms a run checked.
std::string formsText(const std::vector<int>& forms) {
    std::string text;
    // "Ф" before the first form and ", Ф" before the rest: {12, 30} gives "Ф12, Ф30", and no forms
    // give an empty text.
    for (int form : forms) text += (text.empty() ? "Ф" : ", Ф") + platform::formatNumber(form);
    return text;
}

// The forms, months and subjects of a run, as its printout names them.
std::string runHeading(int year, const RunRequest& r) {
    // E.g. form 12, months 1 to 3 and the District scope give "Ф12, месяцы с 1 по 3 ", then the
    // year and " г., ", then the trimmed district name.
    std::string text = formsText(r.forms) + ", месяцы с " + platform::formatNumber(r.lower) + " по " +
                       platform::formatNumber(r.upper) + " " + platform::formatNumber(year) + " г., ";
    auto name = [](const std::string& n) { return std::string(platform::trimRight(n)); };
    switch (r.scope) {
        case RunScope::Facility: return text + name(r.district.name) + " " + name(r.facility.name);
        case RunScope::Facilities: return text + (r.oneDistrict ? "ЛПУ " + name(r.district.name) : "все ЛПУ");
        case RunScope::District: return text + name(r.district.name);
        case RunScope::Districts: return text + "все районы";
        case RunScope::Region: return text + "область";
    }
    return text;
}

// The check rows of one facility from an exchange file: its records of the
// period (and, with the form in front, of the form) summed by row, a row
// met again added to its first check row.
template <class T>
Status checkRowsFromFile(data::RecordFile<T>& file, int form, int facility, int64_t period, CheckRows& rows) {
    std::map<int, size_t> at;
    auto cursor = file.all();
    T rec;
    while (cursor.next(rec)) {
        // Only record types that have a CODFORM field are filtered by form; for the others every
        // record of the facility and period counts.
        if constexpr (requires { rec.CODFORM; }) {
            if (rec.CODFORM != form) continue;
        }
        if (rec.CODUCH != facility || rec.MES != period) continue;
        // `at` maps a row code to its index in rows, so a row met again anywhere in the file is
        // added to its first check row, unlike buildCheckRows, which merges only consecutive
        // records. Rows keep the order their codes were first met.
        auto [it, added] = at.emplace(rec.UNICODSTR, rows.size());
        if (added) rows.push_back({rec.UNICODSTR, rec.CODTAB, {}});
        addValues(rows[it->second].DATA, rec.DATA);
    }
    return cursor.status();
}

// A form whose check rows were read by the caller: each subject is checked
// on them.
Status runOverRows(const entry::ChooserContext& ctx, const BatchForm& form, const std::vector<Subject>& subjects,
                   std::vector<RunResultLine>& lines) {
    FormSetup setup;
    if (Status st = setUp(ctx, form.form, setup); !st) return st;
    if (form.rows->empty()) return Status::ok();
    // Every subject is evaluated on the same rows, so each gets the same error lines labelled with
    // its own code and name; checked is not changed.
    for (const Subject& subject : subjects) {
        appendResults(evaluateForm(setup.rules, *form.rows, setup.tables, ctx.ui), form.form, subject, lines);
    }
    return Status::ok();
}

template <class T>
Status runOverFile(const entry::ChooserContext& ctx, const BatchForm& form, std::string_view label, int64_t period,
                   const std::vector<Subject>& subjects, std::vector<RunResultLine>& lines) {
    data::RecordFile<T> file(form.file, label);
    // A file that fails to open is reported with its error code, and the form is skipped with an
    // ok status, so the batch goes on with the next form.
    if (Status st = file.open(platform::OpenMode::Foreign); !st) {
        ctx.ui.message("Otchet2-err" + platform::formatNumber(platform::fileErrorCode(st.kind())) + "|" + st.message());
        return Status::ok();
    }
    FormSetup setup;
    if (Status st = setUp(ctx, form.form, setup); !st) return st;
    // Each subject scans the whole file again through a new cursor, keeping only its own
    // facility's records of the period; the subject code is narrowed to int for that comparison.
    for (const Subject& subject : subjects) {
        CheckRows rows;
        if (Status st = checkRowsFromFile(file, form.form, static_cast<int>(subject.code), period, rows); !st) {
            return st;
        }
        if (rows.empty()) continue;
        appendResults(evaluateForm(setup.rules, rows, setup.tables, ctx.ui), form.form, subject, lines);
    }
    return Status::ok();
}

}  // namespace

CheckRows checkRowsOf(const std::vector<data::Otchet>& records) {
    CheckRows rows;
    std::map<int, size_t> at;
    for (const data::Otchet& rec : records) {
        auto [it, added] = at.emplace(rec.UNICODSTR, rows.size());
        if (added) rows.push_back({rec.UNICODSTR, rec.CODTAB, {}});
        addValues(rows[it->second].DATA, rec.DATA);
    }
    return rows;
}

Status readTableList(const data::Installation& inst, int year, int form, TableList& tables) {
    // Cleared first so no tables of an earlier call remain; records read before a cursor failure
    // stay in the list.
    tables.clear();
    data::RecordFile<data::Tabl> file(inst.tablFile(year));
    if (Status st = file.open(); !st) return st;
    // The key is entered at the form and reading stops at the first record of another form, so the
    // whole list comes back only when the key orders records by form.
    auto cursor = file.byKey("TAB:TAB1", {form});
    data::Tabl t;
    while (cursor.next(t) && t.CODFORM == form) tables.push_back({t.CODTABL, t.SM, t.A});
    return cursor.status();
}

Status evaluateReport(const entry::ChooserContext& ctx, int form, const CheckRows& rows, const TableList& tables,
                      std::vector<ErrorLine>& lines) {
    FormRules rules;
    // The caller's table list is used as given; only the rules are read here, and a failure in
    // reading them is shown before it is returned.
    if (Status st = loadFormRules(ctx.installation, ctx.year, form, rules); !st) return reported(ctx, st);
    lines = evaluateForm(rules, rows, tables, ctx.ui);
    return Status::ok();
}

Status controlRunBatch(const entry::ChooserContext& ctx, int form, const CheckRows& rows, const TableList& tables,
                       std::vector<ResultEntry>& list, int& appended, size_t textWidth) {
    // Reset first so a failed evaluation reports nothing appended; the list itself is only
    // extended, so lines of several calls collect in it.
    appended = 0;
    std::vector<ErrorLine> lines;
    if (Status st = evaluateReport(ctx, form, rows, tables, lines); !st) return st;
    for (const ErrorLine& line : lines) {
        list.push_back({form, ruleNumber(line), line.deviation, platform::cutToWidth(line.text, textWidth)});
    }
    appended = static_cast<int>(lines.size());
    return Status::ok();
}

Status controlRun(const entry::ChooserContext& ctx, ControlViews& views, int form, const CheckRows& rows,
                  const TableList& tables, int& count, std::string_view checked) {
    count = 0;
    std::vector<ErrorLine> lines;
    if (Status st = evaluateReport(ctx, form, rows, tables, lines); !st) return st;
    count = static_cast<int>(lines.size());
    if (lines.empty()) {
        ctx.ui.message(kNoErrors);
        return Status::ok();
    }
    ErrorListWindow window(ctx.year, std::move(lines));
    window.setHeading(std::string(checked));
    views.showErrorList(window);
    return Status::ok();
}

Status buildCheckRows(data::RecordFile<data::Otchet>& file, CheckSubject subject, int64_t lower, int64_t upper,
                      CheckRows& rows) {
    rows.clear();
    if (Status st = file.open(); !st) return st;
    // Facility and district keys are entered at the subject's code with zeros in the remaining key
    // parts; the region walks the whole row-code key.
    auto cursor = subject.kind == CheckSubject::Facility   ? file.byKey("OTC:KEYCODTAB", {subject.code, 0, 0})
                  : subject.kind == CheckSubject::District ? file.byKey("OTC:KEYCODREG", {subject.code, 0})
                                                           : file.byKey("OTC:KEYCODSTR");
    data::Otchet rec;
    while (cursor.next(rec)) {
        // These breaks end the scan at the first record of another facility or district, so the
        // key must keep one subject's records together; months outside lower..upper are skipped
        // without ending it.
        if (subject.kind == CheckSubject::Facility && rec.CODUCH != subject.code) break;
        if (subject.kind == CheckSubject::District && rec.CODREG != subject.code) break;
        if (rec.MES < lower || rec.MES > upper) continue;
        // Only a record of the same row as the last check row is summed into it; a row code that
        // comes back after another starts a new check row.
        if (rows.empty() || rows.back().UNICODSTR != rec.UNICODSTR) rows.push_back({rec.UNICODSTR, rec.CODTAB, {}});
        addValues(rows.back().DATA, rec.DATA);
    }
    Status st = cursor.status();
    // Closed also when the cursor failed, and the cursor's status is returned; a failed open
    // returns before any cursor exists.
    file.close();
    return st;
}

Status runControls(const entry::ChooserContext& ctx, const RunRequest& request, std::vector<RunResultLine>& lines,
                   int& checked) {
    checked = 0;
    std::vector<Subject> subjects;
    switch (request.scope) {
        case RunScope::Facility:
            subjects.push_back({{CheckSubject::Facility, request.facility.code}});
            break;
        case RunScope::Facilities: {
            std::vector<entry::FacilityLine> facilities;
            const auto district = request.oneDistrict ? std::optional<int>(request.district.code) : std::nullopt;
            // A listing failure is returned as is, while a failure reading the district file below
            // is shown first.
            if (Status st = entry::listFacilities(ctx, district, facilities); !st) return st;
            for (const auto& f : facilities) subjects.push_back(facilitySubject(f));
            break;
        }
        case RunScope::District:
            subjects.push_back({{CheckSubject::District, request.district.code}});
            break;
        case RunScope::Districts: {
            std::vector<data::Region1> districts;
            if (Status st = data::readAll(ctx.installation.region1File(), districts); !st) return reported(ctx, st);
            for (const auto& d : districts) {
                subjects.push_back({{CheckSubject::District, d.CODREG}, true, d.CODREG, d.NAME, 0});
            }
            break;
        }
        case RunScope::Region:
            subjects.push_back({{CheckSubject::Region, 0}});
            break;
    }
    return reported(ctx, runOverValueFiles(ctx, request.forms, request.lower, request.upper, subjects, lines, checked));
}

Status arrangeResults(const entry::ChooserContext& ctx, RunScope scope, bool oneDistrict,
                      std::vector<RunResultLine>& lines) {
    // The stable sort keeps the found order within one name, so one subject's lines stay form by
    // form. Sorting comes before the district prefix, so lines of all districts' facilities stay
    // ordered by facility name, not by district.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const RunResultLine& a, const RunResultLine& b) { return a.name < b.name; });
    if (scope != RunScope::Facilities || oneDistrict) return Status::ok();
    std::vector<data::Region1> districts;
    if (Status st = data::readAll(ctx.installation.region1File(), districts); !st) return st;
    std::map<int, std::string> names;
    for (const auto& d : districts) names.emplace(d.CODREG, std::string(platform::trimRight(d.NAME)));
    for (RunResultLine& line : lines) {
        auto it = names.find(line.district);
        // A district missing from the file gives an empty prefix, leaving the name with a leading
        // space; the joined text is cut to 150.
        const std::string district = it == names.end() ? std::string() : it->second;
        line.name = platform::cutToWidth(district + " " + line.name, 150);
    }
    return Status::ok();
}

// --- Run window -------------------------------------------------------------

ControlRunWindow::ControlRunWindow(entry::ChooserContext ctx, ControlViews& views, int currentMonth)
    : ctx_(std::move(ctx)), views_(views) {
    // E.g. currentMonth 3 gives 2 for both bounds, and 1 or anything lower gives 12.
    lowerMonth = upperMonth = currentMonth <= 1 ? 12 : currentMonth - 1;
}

Status ControlRunWindow::open() {
    forms_.clear();
    data::RecordFile<data::Forma> file(ctx_.installation.formaFile(ctx_.year));
    if (Status st = file.open(); !st) return reported(ctx_, st);
    auto cursor = file.all();
    data::Forma f;
    while (cursor.next(f)) {
        if (f.UNICOD > 800 || f.VKL == 1) continue;
        forms_.push_back({f.UNICOD, false, platform::cutToWidth(f.NAME, 120)});
    }
    return reported(ctx_, cursor.status());
}

void ControlRunWindow::setMarked(size_t line, bool marked) {
    if (line < forms_.size()) forms_[line].marked = marked;
}

void ControlRunWindow::markAll() {
    for (FormLine& f : forms_) f.marked = true;
}

void ControlRunWindow::clearMarks() {
    for (FormLine& f : forms_) f.marked = false;
}

Status ControlRunWindow::control() {
    // An inverted range or an upper month above 12 only shows the message and returns ok, so
    // nothing runs.
    if (upperMonth < lowerMonth || upperMonth > 12) {
        ctx_.ui.message("Исправте период");
        return Status::ok();
    }
    // Choices of an earlier run are cleared, so a scope that chooses nothing puts empty district
    // and facility choices into the request.
    district_ = {};
    facility_ = {};
    auto chooseDistrict = [&] { return entry::chooseDistrict(ctx_, entry::DistrictMode::Plain, 30, district_); };
    switch (scope) {
        case RunScope::Facility: {
            if (Status st = chooseDistrict(); !st) return st;
            // The facility chooser opens only when a district was chosen, and lists that
            // district's facilities.
            if (district_.code != 0) {
                entry::FacilityQuery query{district_.code, std::nullopt, district_.name, 50};
                if (Status st = entry::chooseFacility(ctx_, query, facility_); !st) return st;
            }
            // Without a facility the run finds no check rows.
            if (facility_.code == 0) ctx_.ui.beep();
            break;
        }
        case RunScope::Facilities:
            // Facilities with "1район" falls through to the district choice; without a chosen
            // district it beeps and returns ok without running.
            if (!oneDistrict) break;
            [[fallthrough]];
        case RunScope::District:
            if (Status st = chooseDistrict(); !st) return st;
            if (district_.code == 0) {
                ctx_.ui.beep();
                return Status::ok();
            }
            break;
        case RunScope::Districts:
        case RunScope::Region: break;
    }
    // Forms enter the request in list order; with none marked the run checks nothing and shows
    // kNothingChecked.
    RunRequest request{{}, lowerMonth, upperMonth, scope, oneDistrict, district_, facility_};
    for (const FormLine& f : forms_) {
        if (f.marked) request.forms.push_back(f.form);
    }
    std::vector<RunResultLine> lines;
    int checked = 0;
    Status st = runControls(ctx_, request, lines, checked);
    if (st) {
        st = showResults(ctx_, views_, scope, oneDistrict, false, checked > 0, std::move(lines), district_.name,
                         facility_.name, runHeading(ctx_.year, request));
    }
    // Only the names are cleared after the run, whatever its status, and the choices' codes stay;
    // districtName() and facilityName() then return empty texts.
    district_.name.clear();
    facility_.name.clear();
    return st;
}

// --- Batch entry ------------------------------------------------------------

namespace {

// The result lines of one batch request in the order found, and the heading
// that names what it checked.
Status runBatchRequest(const entry::ChooserContext& ctx, const BatchRequest& request, std::vector<RunResultLine>& lines,
                       int& checked, std::string& heading) {
    std::vector<Subject> subjects;
    if (request.facility) {
        subjects.push_back(facilitySubject(*request.facility));
    } else {
        std::vector<entry::FacilityLine> facilities;
        if (Status st = entry::listFacilities(ctx, request.district, facilities); !st) return st;
        for (const auto& f : facilities) subjects.push_back(facilitySubject(f));
    }
    for (const BatchForm& form : request.forms) {
        if (!form.marked) continue;
        Status st;
        // Without files the stored value files are read with the period as both month bounds. With
        // files, rows the caller already read are used first, and otherwise the old or new
        // exchange format is read. Only the value-file path adds to checked.
        if (!request.fromFiles) {
            st = runOverValueFiles(ctx, {form.form}, request.period, request.period, subjects, lines, checked);
        } else if (form.rows) {
            st = runOverRows(ctx, form, subjects, lines);
        } else if (request.oldFormat) {
            st = runOverFile<data::Otchet>(ctx, form, data::label::otchetOld, request.period, subjects, lines);
        } else {
            st = runOverFile<data::Ot2>(ctx, form, data::label::ot2, request.period, subjects, lines);
        }
        if (!st) return reported(ctx, st);
    }
    std::vector<int> forms;
    for (const BatchForm& form : request.forms) {
        if (form.marked) forms.push_back(form.form);
    }
    // E.g. forms {12, 30} and period 3 give "Ф12, Ф30, период 3 " with the year and " г." after
    // it, followed by the trimmed facility name when the request has one.
    heading = formsText(forms) + ", период " + platform::formatNumber(request.period) + " " +
              platform::formatNumber(ctx.year) + " г.";
    if (request.facility) heading += ", " + std::string(platform::trimRight(request.facility->name));
    return Status::ok();
}

}  // namespace

Status controlRunBatchEntry(const entry::ChooserContext& ctx, ControlViews& views, const BatchRequest& request,
                            bool& errors) {
    return controlRunBatchEntry(ctx, views, std::map<int64_t, BatchRequest>{{request.period, request}}, errors);
}

Status controlRunBatchEntry(const entry::ChooserContext& ctx, ControlViews& views,
                            const std::map<int64_t, BatchRequest>& byPeriod, bool& errors) {
    errors = false;
    std::vector<RunResultLine> lines;
    int checked = 0;
    std::string heading;
    bool fromFiles = true;
    // std::map visits periods in ascending order, so lines and heading parts follow it, the parts
    // joined with "; ". A failing request returns at once, leaving errors false and nothing shown.
    for (const auto& [period, request] : byPeriod) {
        std::string part;
        if (Status st = runBatchRequest(ctx, request, lines, checked, part); !st) return st;
        heading += (heading.empty() ? "" : "; ") + part;
        // Quiet only when every request reads files; one request from value files makes an empty
        // run say kNoErrors or kNothingChecked.
        fromFiles = fromFiles && request.fromFiles;
    }
    errors = !lines.empty();
    // Shown as Facilities over every district, so arrangeResults puts each line's district name
    // before its facility name.
    return showResults(ctx, views, RunScope::Facilities, false, fromFiles, checked > 0, std::move(lines), {}, {},
                       std::move(heading));
}

}  // namespace tavir::controls
