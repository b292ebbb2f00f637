/*
 * Writes three demo files into the import folder, built from the generated reports of form kForm
 * for kLastYear, and appends each file's name and description to `cases`. The first is a billing
 * dBase table with real rows plus one row under row id 9999 and one under form 777. The second is
 * a copy of that table with its tail cut off. The third is an old-format keyed file that holds the
 * chosen report's records again, plus copies moved to a facility of another district. The report
 * must be chosen before that facility, because the facility is picked by its district differing
 * from the report's.
 */
#include "demo/import_cases.h"

#include "data/record_binding.h"
#include "platform/dbf_writer.h"
#include "platform/number_format.h"

#include <algorithm>

namespace tavir::demo {

namespace fs = std::filesystem;
using platform::Status;

namespace {

// Form code of every case written here; also the key into the generated files and the reference
// form lookup.
constexpr int kForm = 117;

// Two code fields of width 10, then 25 value fields of width 12, which is the field structure the
// importer reads as the import1 layout.
std::vector<platform::DbfField> billingFields() {
    std::vector<platform::DbfField> fields{{"FORMA", 10}, {"NUMBSTR", 10}};
    for (int i = 1; i <= 25; ++i) fields.push_back({"COL" + std::to_string(i), 12});
    return fields;
}

// The cells are the form, the row id, then the 25 values, with a zero value written as an empty
// cell that the importer reads back as 0.
std::vector<std::string> billingRow(int form, int row, const data::Otchet& o) {
    std::vector<std::string> cells{std::to_string(form), std::to_string(row)};
    for (int i = 0; i < 25; ++i) cells.push_back(o.DATA[size_t(i)].isZero() ? "" : platform::formatNumber(o.DATA[size_t(i)]));
    return cells;
}

}  // namespace

Status writeImportCases(const fs::path& importDir, const Reference& reference, const Generated& generated,
                        const std::vector<Facility>& facilities, std::vector<ImportCase>& cases) {
    // When there are no generated reports for this year and form, or the list is empty, nothing is
    // written and the call still succeeds.
    auto stored = generated.files.find({kLastYear, kForm});
    if (stored == generated.files.end() || stored->second.empty()) return Status::ok();
    const std::vector<Report>& reports = stored->second;
    const FormRef& form = reference.form(kForm);
    // The first stored report of the last month, and a facility of another
    // district that has no report of that month.
    const Report* existing = nullptr;
    // Keeps the non-empty last-month report with the smallest facility code, so the choice does
    // not depend on report order.
    for (const Report& r : reports) {
        if (r.period == kLastMonth && !r.empty && (!existing || r.facility < existing->facility)) existing = &r;
    }
    if (!existing) return Status::ok();
    const Facility* absent = nullptr;
    for (const Facility& f : facilities) {
        // Skips facilities of the report's district and those inactive that year; among the rest
        // without a last-month report, the smallest UNICOD wins.
        if (f.rec.CODREG == existing->district || !f.activeIn(kLastYear)) continue;
        const bool hasReport = std::any_of(reports.begin(), reports.end(), [&](const Report& r) {
            return r.facility == f.rec.UNICOD && r.period == kLastMonth;
        });
        if (!hasReport && (!absent || f.rec.UNICOD < absent->rec.UNICOD)) absent = &f;
    }
    const std::vector<data::Otchet> records = toRecords(form, *existing);

    // A billing table of the report with two rows the reference lacks.
    char period[16];
    // Month then year as six digits before the extension, the shape periodFromName reads back.
    std::snprintf(period, sizeof period, "%02d%04d", int(kLastMonth), kLastYear);
    std::vector<std::vector<std::string>> rows;
    // At most three real rows, each under its record's own row id.
    for (size_t i = 0; i < records.size() && i < 3; ++i) rows.push_back(billingRow(kForm, records[i].UNICODSTR, records[i]));
    rows.push_back(billingRow(kForm, 9999, records.front()));
    rows.push_back(billingRow(777, records.front().UNICODSTR, records.front()));
    const std::string faults = "oshibki_" + std::string(period) + ".dbf";
    // A write failure returns at once; cases pushed earlier stay in `cases`.
    if (Status st = platform::writeDbf(importDir / faults, billingFields(), rows); !st) return st;
    cases.push_back({faults, "строка 9999 отсутствует в справочнике строк формы 117, форма 777 - в справочнике форм"});

    // A table cut short: its header promises more rows than the file holds.
    const std::string broken = "obryv_" + std::string(period) + ".dbf";
    if (Status st = platform::writeDbf(importDir / broken, billingFields(), rows); !st) return st;
    std::error_code ec;
    // Cuts 200 bytes off the end, so the header's row count exceeds what the file holds and the
    // reader refuses the table.
    fs::resize_file(importDir / broken, fs::file_size(importDir / broken, ec) - 200, ec);
    if (ec) return Status::fail(platform::ErrorKind::Io, "Таблица " + (importDir / broken).string() + " не обрезана: " + ec.message());
    cases.push_back({broken, "таблица обрезана: не читается"});

    // Old format: the stored report once more, and the same values for a
    // facility of another district that has not reported that month.
    if (!absent) return Status::ok();
    // The original records come first, then one copy of each with facility and district replaced
    // by the absent facility's.
    std::vector<data::Otchet> old = records;
    for (data::Otchet o : records) {
        o.CODUCH = absent->rec.UNICOD;
        o.CODREG = absent->rec.CODREG;
        old.push_back(o);
    }
    char name[32];
    // With kForm 117 and month 4 this gives "W0117a04.dat".
    std::snprintf(name, sizeof name, "W%04da%02d.dat", kForm, int(kLastMonth));
    // The file is created from the "otchetOld" definition before it is opened as a record file.
    if (Status st = platform::KeyedFile::create(*data::findFile("otchetOld"), importDir / name); !st) return st;
    data::RecordFile<data::Otchet> file(importDir / name, "otchetOld");
    if (Status st = file.open(); !st) return st;
    // All records are added under one transaction and committed together.
    platform::Transaction tx(file);
    for (data::Otchet& o : old) {
        if (Status st = file.add(o); !st) return st;
    }
    if (Status st = tx.commit(); !st) return st;
    file.close();
    cases.push_back({name, "учреждения " + std::to_string(existing->facility) + " и " + std::to_string(absent->rec.UNICOD) +
                               " двух районов; отчет " + std::to_string(existing->facility) + " уже есть в базе"});
    return Status::ok();
}

}  // namespace tavir::demo
