/*
 * Reads the billing program's dBase tables and loads their rows into the report value files of one
 * facility. readBillingTable decides a table's layout from its field structure and parses the rows
 * of the import1 layout, and periodFromName takes a period from a file name. DbfImport holds the
 * facility, which comes from chooseFacility or setFacility, the target period set by startRound,
 * and the file list that listFolder builds. load walks the marked files. For each file, loadFile
 * re-reads the table and collects its distinct forms known to the form reference. loadForm then
 * writes each form's rows into that form's value file in one transaction and adds loaded and
 * duplicate counts to the totals.
 */
#include "exchange/dbf_import.h"

#include "data/record_binding.h"
#include "data/records.h"
#include "entry/choosers.h"
#include "exchange/exchange_file.h"
#include "platform/dbf_reader.h"
#include "platform/numeric_text.h"
#include "platform/text.h"

#include <algorithm>
#include <map>

namespace tavir::exchange {

namespace fs = std::filesystem;
using platform::Decimal;
using platform::ErrorKind;
using platform::Status;

namespace {

// Field structure of the two layouts: kinds and widths in order.
bool hasLayout(const platform::DbfTable& t, const std::vector<int>& widths) {
    // Only character fields of the exact widths match; field names are never looked at.
    if (t.columns.size() != widths.size()) return false;
    for (size_t i = 0; i < widths.size(); ++i) {
        if (t.columns[i].type != 'C' || t.columns[i].width != widths[i]) return false;
    }
    return true;
}

std::vector<int> layoutWidths(int texts, int values) {
    // For example, layoutWidths(40, 5) gives {10, 10, 40, 12, 12, 12, 12, 12}, and layoutWidths(0,
    // 25) gives 10, 10 and twenty-five 12s.
    std::vector<int> w{10, 10};
    if (texts) w.push_back(texts);
    w.insert(w.end(), size_t(values), 12);
    return w;
}

// A whole number of a code field; blank is 0.
std::optional<int64_t> codeValue(std::string_view text) {
    // Trims spaces on both sides; for an all-space field, find_first_not_of gives npos, which min
    // clamps to the size, leaving an empty view that reads as 0.
    const std::string_view t = platform::trimRight(text.substr(std::min(text.find_first_not_of(' '), text.size())));
    if (t.empty()) return 0;
    // Only digits pass, so a sign or decimal point refuses the cell before parseIntegerStrict is
    // asked.
    if (!std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    return platform::parseIntegerStrict(t);
}

}  // namespace

Status readBillingTable(const fs::path& path, BillingTable& table) {
    // Cleared first, and cleared again by `refuse`, so a failed read never leaves partly filled
    // rows in `table`.
    table = BillingTable{};
    platform::DbfTable dbf;
    if (Status st = platform::readDbf(path, dbf); !st) return st;
    // Row numbers in the message count from 1.
    auto refuse = [&](size_t row, const std::string& what) {
        table = BillingTable{};
        return Status::fail(ErrorKind::Invalid,
                            "Таблица " + path.string() + " не читается: строка " + std::to_string(row + 1) + ", " + what);
    };
    // The two layouts have 8 and 27 fields, so at most one can match.
    if (hasLayout(dbf, layoutWidths(40, 5))) {
        table.type = kLayoutVov4000;
    } else if (hasLayout(dbf, layoutWidths(0, 25))) {
        table.type = kLayoutImport1;
    } else {
        return Status::fail(ErrorKind::Invalid, "Таблица " + path.string() + " не читается: поля не те, что у отчетов");
    }
    // Counts the rows of either layout, though only import1 rows are parsed into `rows`.
    table.rowCount = int64_t(dbf.rows.size());
    for (size_t r = 0; r < dbf.rows.size(); ++r) {
        const auto& cells = dbf.rows[r];
        const auto form = codeValue(cells[0]);
        if (!form) return refuse(r, "код формы \"" + cells[0] + "\"");
        // Every row's form code is checked, even in the other layout, so one bad code refuses the
        // whole table.
        if (r == 0) table.firstForm = *form;
        if (table.type != kLayoutImport1) continue;
        BillingRow row;
        row.form = *form;
        const auto id = codeValue(cells[1]);
        if (!id) return refuse(r, "код строки \"" + cells[1] + "\"");
        row.row = *id;
        // The layout check guarantees 27 cells, so cells[2 + i] exists; a blank cell leaves the
        // value at its default.
        for (size_t i = 0; i < row.values.size(); ++i) {
            const std::string& text = cells[2 + i];
            if (text.find_first_not_of(' ') == std::string::npos) continue;
            const auto value = platform::parseDecimalStrict(text);
            if (!value) return refuse(r, "графа " + std::to_string(i + 1) + " \"" + text + "\"");
            row.values[i] = *value;
        }
        table.rows.push_back(row);
    }
    return Status::ok();
}

void periodFromName(std::string_view name, int& year, int& month) {
    year = month = 0;
    const size_t dot = name.find('.');
    // Fewer than six characters before the first dot leaves both parts at 0.
    if (dot == std::string_view::npos || dot < 6) return;
    const std::string_view six = name.substr(dot - 6, 6);
    auto number = [](std::string_view digits) {
        int v = 0;
        for (char c : digits) {
            // A non-digit zeroes only its own part, so a month part "1x" gives 0 while the year
            // still parses.
            if (c < '0' || c > '9') return 0;
            v = v * 10 + (c - '0');
        }
        return v;
    };
    month = number(six.substr(0, 2));
    year = number(six.substr(2, 4));
}

// A form of a loaded file (QF).
struct DbfImport::FormEntry {
    int64_t CODFORM = 0;
    int YEAR = 0;
    int MES = 0;
    std::string S;  // form name
    int TIP = 0;
};

DbfImport::DbfImport(const data::Installation& installation, platform::Interaction& ui, int workingYear,
                     const app::Subject& subject, int currentMonth)
    : installation_(installation), ui_(ui), workingYear_(workingYear), subject_(subject), currentMonth_(currentMonth) {
    // The target period is set at construction, before any folder is listed.
    startRound();
}

Status DbfImport::chooseFacility(bool& chosen) {
    chosen = false;
    const entry::ChooserContext ctx{installation_, ui_, workingYear_, subject_};
    entry::Choice district;
    if (Status st = entry::chooseDistrict(ctx, entry::DistrictMode::Plain, entry::kDistrictNameWidth, district); !st) {
        return st;
    }
    // A code of 0 means nothing was picked; this returns success with `chosen` still false.
    if (district.code == 0) return Status::ok();
    entry::FacilityQuery query;
    query.district = district.code;
    query.title = district.name;
    entry::Choice facility;
    if (Status st = entry::chooseFacility(ctx, query, facility); !st) return st;
    if (facility.code == 0) return Status::ok();
    // The facility is stored only after both a district and a facility are picked.
    setFacility(district.code, district.name, facility.code, facility.name);
    chosen = true;
    return Status::ok();
}

void DbfImport::setFacility(int district, std::string districtName, int facility, std::string facilityName) {
    district_ = district;
    districtName_ = std::move(districtName);
    facility_ = facility;
    facilityName_ = std::move(facilityName);
}

std::string DbfImport::label() const {
    return std::to_string(facility_) + " " + districtName_ + " " + facilityName_;
}

void DbfImport::startRound() {
    targetYear = workingYear_;
    // For example, current month 5 gives 4 and month 1 gives 12, with the year left at the working
    // year either way.
    targetMonth = currentMonth_ <= 1 ? 12 : currentMonth_ - 1;
}

Status DbfImport::listFolder(std::string_view chosenPath) {
    files_.clear();
    // Fills folder_ from the chosen path; a failure leaves files_ empty.
    if (Status st = exchangeTarget(installation_, chosenPath, "", folder_); !st) return st;
    std::error_code ec;
    fs::directory_iterator it(folder_, ec);
    if (ec) return Status::fail(ErrorKind::NotFound, "Папка " + folder_.string() + " не открывается: " + ec.message());
    for (const auto& entry : it) {
        const std::string name = entry.path().filename().string();
        // The extension check ignores letter case on the last four characters, so "A.DBF" is
        // listed.
        if (name.size() < 4 || !platform::equalsIgnoreAsciiCase(std::string_view(name).substr(name.size() - 4), ".dbf")) {
            continue;
        }
        // An entry whose kind cannot be read counts as not a regular file and is skipped.
        if (!entry.is_regular_file(ec)) continue;
        BillingFile f;
        f.S = name;
        f.path = entry.path();
        periodFromName(name, f.YEAR, f.MES);
        BillingTable table;
        // A table that does not read stays in the list with layout kUnreadable and the reason
        // text.
        if (Status st = readBillingTable(f.path, table); st) {
            f.TIP = table.type;
            f.CODFORM = table.firstForm;
            f.ZAP = table.rowCount;
        } else {
            f.reason = st.message();
        }
        files_.push_back(std::move(f));
    }
    // Sorted by file name; the list is rebuilt, so earlier MARK flags are gone.
    std::sort(files_.begin(), files_.end(), [](const BillingFile& a, const BillingFile& b) { return a.S < b.S; });
    return Status::ok();
}

void DbfImport::load(std::optional<size_t> selectedLine) {
    // The selected line only gates the load; the marked files decide what loads.
    if (!selectedLine || *selectedLine >= files_.size()) return;
    // Totals count one load only.
    loaded_ = errors_ = 0;
    for (const BillingFile& f : files_) {
        if (f.MARK) loadFile(f);
    }
    ui_.message("ГОТОВО " + std::to_string(loaded_) + "(ошибок " + std::to_string(errors_) + ")");
}

void DbfImport::loadFile(const BillingFile& file) {
    BillingTable table;
    // Only the report layout loads; another layout or a table that no longer
    // reads cleanly collects no form.
    if (!readBillingTable(file.path, table) || table.type != kLayoutImport1) return;
    std::vector<data::Forma> forms;
    if (Status st = data::readAll(installation_.formaFile(workingYear_), forms); !st) {
        ui_.message(st.message());
        return;
    }
    std::vector<FormEntry> collected;
    int64_t previous = 0;
    for (const BillingRow& row : table.rows) {
        const int64_t code = row.form;
        // Form 0 and repeats are skipped; for forms 117, 117, 5, 117 the list collects 117 and 5.
        const bool isNew = code != 0 && code != previous &&
                           std::none_of(collected.begin(), collected.end(),
                                        [&](const FormEntry& e) { return e.CODFORM == code; });
        previous = code;
        if (!isNew) continue;
        // A form missing from the working year's reference is reported and its rows are never
        // loaded.
        auto form = std::find_if(forms.begin(), forms.end(), [&](const data::Forma& f) { return f.UNICOD == code; });
        if (form == forms.end()) {
            ui_.message("В справочнике нет формы " + std::to_string(code));
            continue;
        }
        FormEntry e;
        e.CODFORM = code;
        // With loadInto off, the period comes from the file name and is 0 when the name did not
        // carry one.
        e.YEAR = loadInto ? targetYear : file.YEAR;
        e.MES = loadInto ? targetMonth : file.MES;
        e.S = form->NAME;
        e.TIP = form->TIP;
        collected.push_back(e);
    }
    // Forms load in ascending code order, whatever their order in the table.
    std::sort(collected.begin(), collected.end(), [](const FormEntry& a, const FormEntry& b) { return a.CODFORM < b.CODFORM; });
    for (const FormEntry& e : collected) loadForm(e, table);
}

void DbfImport::loadForm(const FormEntry& form, const BillingTable& table) {
    // Row ids of the form's rows with their tables, from the working year.
    std::map<int64_t, int> tables;
    data::RecordFile<data::Stroka> stroka(installation_.strokaFile(workingYear_));
    // Maps each row id of the form to its table code, from the working year's row reference.
    Status st = stroka.forEachEqual("STR:KEYUNICOD", {form.CODFORM}, [&](const data::Stroka& s) {
        tables[s.UNICOD] = s.CODTABL;
    });
    if (!st) {
        ui_.message(st.message());
        return;
    }
    // The value file follows the form's own year, which can differ from the working year.
    const fs::path target = installation_.valueFile(form.YEAR, int(form.CODFORM));
    data::RecordFile<data::Otchet> values(target);
    if (st = values.open(); !st) {
        ui_.message(st.message());
        return;
    }
    int64_t loaded = 0, errors = 0;
    {
        // The form's rows of this file land together or not at all.
        platform::Transaction tx(values);
        // A transaction that failed to start stops the loop before any add.
        st = tx.status();
        for (const BillingRow& row : table.rows) {
            if (!st) break;
            if (row.row == 0 || row.form != form.CODFORM) continue;
            auto found = tables.find(row.row);
            if (found == tables.end()) {
                // An unknown row id is reported and skipped; it neither counts as an error nor
                // aborts the form.
                ui_.message("Ошибка код строки" + std::to_string(row.row));
                continue;
            }
            data::Otchet o;
            o.CODREG = district_;
            o.CODUCH = facility_;
            o.MES = form.MES;
            o.TIP = form.TIP;
            o.UNICODSTR = int(row.row);
            o.CODTAB = found->second;
            // The 25 values fill DATA from its start.
            std::copy(row.values.begin(), row.values.end(), o.DATA.begin());
            Status added = values.add(o);
            if (added) {
                ++loaded;
                continue;
            }
            // Only a duplicate is tolerated and counted; any other add failure stops the form
            // without a commit.
            if (added.kind() != ErrorKind::Duplicate) {
                st = added;
                break;
            }
            // Only the first duplicate of each form is reported.
            if (errors++ == 0) {
                ui_.message("в форме" + std::to_string(form.CODFORM) + " за " + std::to_string(form.YEAR) + "год " +
                            std::to_string(form.MES) + "месяц строка " + std::to_string(row.row) + " уже есть");
            }
        }
        // Commits only when every add and the start succeeded.
        if (st) st = tx.commit();
    }
    // Closed after the transaction's scope has ended.
    values.close();
    if (!st) {
        // Nothing of this form was stored.
        ui_.message(st.message());
        return;
    }
    // Totals grow only for a committed form, so a failed form adds neither loaded nor duplicate
    // rows.
    loaded_ += loaded;
    errors_ += errors;
}

}  // namespace tavir::exchange
