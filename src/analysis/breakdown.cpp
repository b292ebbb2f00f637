#include "analysis/breakdown.h"

#include "data/periods.h"
#include "data/records.h"
#include "entry/choosers.h"
#include "platform/number_format.h"
#include "platform/text.h"
#include "registry/registry_names.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>

namespace tavir::analysis {

using platform::Decimal;
using platform::ErrorKind;
using platform::Status;

namespace {

constexpr size_t kDistrictWidth = 17;
constexpr int kFacilityCodesWithoutFilter = 999;  // forms from here on ignore the chosen reports

auto periodKey(const Mark& m) { return std::make_tuple(m.YEAR, m.MES2, -m.MES1); }
auto cellKeyColumnFirst(const Mark& m) { return std::make_tuple(m.FORMA, m.CODTABL, m.GR, std::cref(m.CODSTR)); }
auto cellKeyRowFirst(const Mark& m) { return std::make_tuple(m.FORMA, m.CODTABL, std::cref(m.CODSTR), m.GR); }

std::string yearText(int year) { return std::to_string(year) + "г."; }

}  // namespace

void sortMarks(std::vector<Mark>& marks, MarkOrder order) {
    auto less = [order](const Mark& a, const Mark& b) {
        switch (order) {
            case MarkOrder::FormTableColumnRow:
                return std::tuple_cat(cellKeyColumnFirst(a), periodKey(a)) < std::tuple_cat(cellKeyColumnFirst(b), periodKey(b));
            case MarkOrder::FormTableRowColumn:
                return std::tuple_cat(cellKeyRowFirst(a), periodKey(a)) < std::tuple_cat(cellKeyRowFirst(b), periodKey(b));
            case MarkOrder::PeriodColumnRow:
                return std::tuple_cat(periodKey(a), cellKeyColumnFirst(a)) < std::tuple_cat(periodKey(b), cellKeyColumnFirst(b));
            case MarkOrder::PeriodRowColumn:
                return std::tuple_cat(periodKey(a), cellKeyRowFirst(a)) < std::tuple_cat(periodKey(b), cellKeyRowFirst(b));
        }
        return false;
    };
    std::stable_sort(marks.begin(), marks.end(), less);
    for (size_t i = 0; i < marks.size(); ++i) marks[i].NN = static_cast<int>(i) + 1;
}

bool addTimeSeries(std::vector<Mark>& marks, int source, int64_t first, int64_t last, int year, MarkOrder order,
                   platform::Interaction& ui) {
    if (marks.empty()) {
        ui.message(kChooseCellMessage);
        return false;
    }
    const Mark origin = marks[source >= 0 && source < static_cast<int>(marks.size()) ? static_cast<size_t>(source)
                                                                                      : marks.size() - 1];
    const int64_t limit = origin.periodType == 1 ? 12 : origin.periodType == 2 ? 4 : origin.periodType == 3 ? 2 : 0;
    if (first <= 0 || last < first || (limit > 0 && last > limit)) {
        ui.message(kBadPeriodMessage);
        return false;
    }
    // A copy equal to a mark of the list (the origin among them) would only
    // repeat a column, so it is left out.
    auto sameCell = [](const Mark& a, const Mark& b) {
        return a.YEAR == b.YEAR && a.MES1 == b.MES1 && a.MES2 == b.MES2 && a.FORMA == b.FORMA &&
               a.CODTABL == b.CODTABL && a.UNICODSTR == b.UNICODSTR && a.GR == b.GR;
    };
    std::vector<Mark> copies;
    for (int64_t v = first; v <= last; ++v) {
        Mark copy = origin;
        if (origin.periodType == 0) {
            copy.YEAR = static_cast<int>(v);
            copy.MES1 = copy.MES2 = 0;
        } else {
            copy.YEAR = year;
            copy.MES1 = copy.MES2 = v;
        }
        if (std::none_of(marks.begin(), marks.end(), [&](const Mark& m) { return sameCell(m, copy); }))
            copies.push_back(std::move(copy));
    }
    if (marks.size() + copies.size() > static_cast<size_t>(kMaxMarks)) {
        ui.message(kTooManyMarksMessage);
        return false;
    }
    marks.insert(marks.end(), copies.begin(), copies.end());
    sortMarks(marks, order);
    return true;
}

std::string periodText(const Mark& m, int workingYear) {
    const std::string y = yearText(m.YEAR);
    const std::string m1 = platform::formatNumber(m.MES1), m2 = platform::formatNumber(m.MES2);
    const bool single = m.MES1 == m.MES2;
    std::string text;
    switch (m.periodType) {
        case 0: return y;
        case 1:
            text = std::string(data::monthNominative(static_cast<int>(m.MES1)));
            if (!single) text += "- " + std::string(data::monthNominative(static_cast<int>(m.MES2)));
            break;
        case 2: text = y + (single ? m1 : m1 + "-" + m2) + "квартал"; break;
        case 3: text = y + (single ? m1 + "полугодие " : m1 + "-" + m2 + "полугодия "); break;
        case 4: text = y + (single ? m1 + "неделя " : m1 + "-" + m2 + "недели "); break;
        default:
            return single ? data::formatDayNumber(m.MES1)
                          : "c " + data::formatDayNumber(m.MES1) + "по " + data::formatDayNumber(m.MES2);
    }
    return m.YEAR != workingYear ? std::to_string(m.YEAR) + " " + text : text;
}

std::string markCaption(const Mark& m, int workingYear) {
    return periodText(m, workingYear) + " / " + platform::cutToWidth(m.NAMEGR, 50) + ". " + m.NAMESTR;
}

Grouping groupingOf(const registry::AnalysisRequest& request) {
    return request.district == 0 && request.chosen.empty() ? Grouping::Districts : Grouping::Facilities;
}

int BreakdownResult::count() const {
    return static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const ResultRow& r) { return !r.isTotals(); }));
}

std::string columnHeading(const Mark& mark, Grouping grouping) {
    if (grouping != Grouping::Rows) return std::to_string(mark.NN);
    return mark.MES1 == mark.MES2 ? platform::formatNumber(mark.MES1)
                                  : platform::formatNumber(mark.MES1) + "-" + platform::formatNumber(mark.MES2);
}

namespace {

// The records a request lets into a breakdown.
class FacilityFilter {
public:
    explicit FacilityFilter(const registry::AnalysisRequest& request) : district_(request.district) {
        for (const registry::ReportRef& r : request.chosen) chosen_.insert(r.facility);
    }
    bool admits(int form, int facility, int district) const {
        if (!chosen_.empty()) return form >= kFacilityCodesWithoutFilter || chosen_.contains(facility);
        return district_ <= 0 || district == district_;
    }

private:
    int district_;
    std::set<int> chosen_;
};

struct Fields {
    int reg, uch, tab, mes, row, data;
};

Fields fieldsOf(const platform::FileDef& def) {
    return {def.fieldIndex("CODREG"), def.fieldIndex("CODUCH"), def.fieldIndex("CODTAB"),
            def.fieldIndex("MES"),    def.fieldIndex("UNICODSTR"), def.fieldIndex("DATA")};
}

Status overflow(const Mark& m) {
    return Status::fail(ErrorKind::Invalid, "Сумма не помещается в поле: отметка " + std::to_string(m.NN));
}

// Running sums in thousandths, one row per group key.
class Sums {
public:
    explicit Sums(size_t columns) : columns_(columns), slots_(kDirectSlots, -1) {}

    Status add(int key, int district, size_t column, int64_t milli, const Mark& mark) {
        int64_t& sum = rows_[slot(key, district)].values[column];
        if (__builtin_add_overflow(sum, milli, &sum) || !Decimal::fromMilli(sum).inRange()) return overflow(mark);
        return Status::ok();
    }

    // Adds the sums of another part of the same marks.
    Status merge(const Sums& other, const std::vector<Mark>& marks) {
        for (const Row& theirs : other.rows_) {
            Row& row = rows_[slot(theirs.key, theirs.district)];
            for (size_t h = 0; h < columns_; ++h) {
                if (__builtin_add_overflow(row.values[h], theirs.values[h], &row.values[h]) ||
                    !Decimal::fromMilli(row.values[h]).inRange())
                    return overflow(marks[h]);
            }
        }
        return Status::ok();
    }

    struct Row {
        int key, district;
        std::vector<int64_t> values;
    };
    std::vector<Row>& rows() { return rows_; }

private:
    // District and facility codes mostly lie below 65536 and are found by a
    // direct index; other keys go through the map.
    static constexpr int kDirectSlots = 1 << 16;

    size_t slot(int key, int district) {
        int* direct = key >= 0 && key < kDirectSlots ? &slots_[static_cast<size_t>(key)] : nullptr;
        if (direct && *direct >= 0) return static_cast<size_t>(*direct);
        if (!direct) {
            if (auto it = others_.find(key); it != others_.end()) return it->second;
        }
        const size_t index = rows_.size();
        rows_.push_back({key, district, std::vector<int64_t>(columns_, 0)});
        if (direct) {
            *direct = static_cast<int>(index);
        } else {
            others_.emplace(key, index);
        }
        return index;
    }

    size_t columns_;
    std::vector<int> slots_;
    std::unordered_map<int, size_t> others_;
    std::vector<Row> rows_;
};

// The marks' records grouped by value file, so that each file opens once and
// each row is read once for every mark on it.
struct FileGroup {
    int year = 0, form = 0;
    std::map<int, std::vector<size_t>> marksByRow;  // row unique code -> result columns
};

std::vector<FileGroup> fileGroups(const std::vector<Mark>& marks) {
    std::vector<FileGroup> groups;
    for (size_t h = 0; h < marks.size(); ++h) {
        const Mark& m = marks[h];
        auto g = std::find_if(groups.begin(), groups.end(), [&](const FileGroup& x) { return x.year == m.YEAR && x.form == m.FORMA; });
        if (g == groups.end()) g = groups.insert(groups.end(), FileGroup{m.YEAR, m.FORMA, {}});
        g->marksByRow[m.UNICODSTR].push_back(h);
    }
    return groups;
}

const Status kCancelled = Status::fail(ErrorKind::Invalid, "Разрез прерван");
constexpr int64_t kScanStep = 1 << 14;

// The rows of one value file to read, each with the marks on it.
using RowMarks = std::vector<std::pair<int, std::vector<size_t>>>;

// What one reader of a value file adds its records to.
struct Reader {
    int form;
    const std::vector<Mark>& marks;
    Grouping grouping;
    const FacilityFilter& filter;
    Sums& sums;
    int64_t& records;

    // Adds a record of a marked row to the marks on that row.
    Status add(const platform::Record& r, const Fields& f, const std::vector<size_t>& columns) {
        ++records;
        const int district = static_cast<int>(r.num(f.reg));
        const int facility = static_cast<int>(r.num(f.uch));
        if (!filter.admits(form, facility, district)) return Status::ok();
        const int64_t period = r.num(f.mes);
        const int64_t* values = r.elements(f.data);
        const int groupKey = grouping == Grouping::Districts ? district : facility;
        for (size_t h : columns) {
            const Mark& m = marks[h];
            if (period < m.MES1 || period > m.MES2 || m.GR < 1 || m.GR > 35) continue;
            if (Status st = sums.add(groupKey, district, h, values[m.GR - 1], m); !st) return st;
        }
        return Status::ok();
    }
};

std::vector<int> readFields(const Fields& f) { return {f.reg, f.uch, f.mes, f.row, f.data}; }

// Reads rows[first, last) of the open value file by the key (row unique
// code, period), each from the lowest to the highest period of its marks;
// `done` counts the rows finished, `stop` ends the read early.
Status readRows(data::RecordFile<data::Otchet>& file, const RowMarks& rows, size_t first, size_t last, Reader& reader,
                std::atomic<int64_t>& done, const std::atomic<bool>& stop) {
    const platform::FileDef& def = file.def();
    const Fields f = fieldsOf(def);
    const platform::KeyDef& key = *def.key("KEYCODSTR");
    platform::Record r(def);
    for (size_t i = first; i < last && !stop; ++i) {
        const auto& [unicod, columns] = rows[i];
        int64_t low = reader.marks[columns.front()].MES1, high = reader.marks[columns.front()].MES2;
        for (size_t h : columns) {
            low = std::min(low, reader.marks[h].MES1);
            high = std::max(high, reader.marks[h].MES2);
        }
        auto cursor = file.KeyedFile::byKey(key, {unicod, low}, platform::Direction::Forward, readFields(f));
        while (cursor.next(r)) {
            if (r.num(f.row) != unicod || r.num(f.mes) > high) break;
            if (Status st = reader.add(r, f, columns); !st) return st;
        }
        if (!cursor.status()) return cursor.status();
        done.fetch_add(1, std::memory_order_relaxed);
    }
    return Status::ok();
}

// Reads the records at positions first … last of the open value file in
// position order, the fastest order there is, and adds those of marked
// rows; nothing when last < first. `slots` gives a row unique code's index
// in `rows` or -1. `done` counts the records read.
Status scanPositions(data::RecordFile<data::Otchet>& file, const RowMarks& rows, const std::vector<int>& slots,
                     int64_t first, int64_t last, Reader& reader, std::atomic<int64_t>& done,
                     const std::atomic<bool>& stop, platform::Progress* progress, int64_t total) {
    const Fields f = fieldsOf(file.def());
    platform::Record r(file.def());
    auto cursor = file.byPosition(first, platform::Direction::Forward, readFields(f));
    int64_t read = 0;
    while (cursor.next(r)) {
        if (r.position > last) break;
        const int slot = slots[static_cast<uint16_t>(r.num(f.row))];
        if (slot >= 0) {
            if (Status st = reader.add(r, f, rows[static_cast<size_t>(slot)].second); !st) return st;
        }
        if (++read % kScanStep == 0) {
            done.fetch_add(kScanStep, std::memory_order_relaxed);
            if (stop) break;
            if (progress) {
                progress->update(done.load(), total, "Разрез");
                if (progress->cancelled()) return kCancelled;
            }
        }
    }
    return cursor.status();
}

// The number of report rows of a form in a year's references; 0 when they
// cannot be read.
int64_t formRows(const data::Installation& inst, int year, int form) {
    data::RecordFile<data::Stroka> stroka(inst.strokaFile(year));
    int64_t n = 0;
    if (!stroka.forEachEqual("STR:KEYUNICOD", {form}, [&](const data::Stroka&) { ++n; })) return 0;
    return n;
}

// Steps 2–3 by districts or facilities. Few marked rows are read by their
// key; when the marked rows are a fifth of the form's rows or more, reading
// the whole file in position order costs less than finding their records
// one by one (a record read by key costs about five read in order). Sums
// do not depend on the order records come in, so either way the file is
// read in two halves at once, each with its own connection; this thread
// reads the first half and shows the progress of both.
Status sumByRows(const data::Installation& inst, const BreakdownInput& input, const std::vector<Mark>& marks,
                 Grouping grouping, Sums& sums, int64_t& records, platform::Progress* progress) {
    const FacilityFilter filter(input.request);
    const std::vector<FileGroup> groups = fileGroups(marks);
    for (const FileGroup& g : groups) {
        const std::filesystem::path path = inst.valueFile(g.year, g.form);
        const RowMarks rows(g.marksByRow.begin(), g.marksByRow.end());
        const int64_t all = formRows(inst, g.year, g.form);
        const bool scan = all > 0 && static_cast<int64_t>(rows.size()) * 5 >= all;
        data::RecordFile<data::Otchet> file(path);
        if (Status st = file.open(); !st) return st;

        // The halves: of the marked rows, [0, middle) and [middle, rows), or
        // of the file's positions, 1 … middle and middle + 1 … total, the last
        // position; either way they neither overlap nor leave a gap, however
        // few the rows or records.
        std::vector<int> slots;
        int64_t total = static_cast<int64_t>(rows.size());
        if (scan) {
            slots.assign(1 << 16, -1);
            for (size_t i = 0; i < rows.size(); ++i) slots[static_cast<uint16_t>(rows[i].first)] = static_cast<int>(i);
            platform::Record last(file.def());
            auto cursor = file.byPosition(0, platform::Direction::Backward, {file.def().fieldIndex("MES")});
            total = cursor.next(last) ? last.position : 0;
            if (!cursor.status()) return cursor.status();
        }
        // A single marked row is read here, where the progress is shown.
        const int64_t middle = scan || rows.size() > 1 ? total / 2 : total;

        std::atomic<int64_t> done{0};
        std::atomic<bool> stop{false};
        Sums second(marks.size());
        int64_t secondRecords = 0;
        Status secondStatus;
        std::thread worker([&] {
            data::RecordFile<data::Otchet> own(path);
            Reader reader{g.form, marks, grouping, filter, second, secondRecords};
            secondStatus = own.open();
            if (!secondStatus) return;
            secondStatus = scan ? scanPositions(own, rows, slots, middle + 1, total, reader, done, stop, nullptr, total)
                                : readRows(own, rows, static_cast<size_t>(middle), rows.size(), reader, done, stop);
        });
        Reader reader{g.form, marks, grouping, filter, sums, records};
        Status firstStatus;
        if (scan) {
            firstStatus = scanPositions(file, rows, slots, 1, middle, reader, done, stop, progress, total);
        } else {
            // Row by row, so that the progress moves and a stop is seen between rows.
            for (size_t i = 0; i < static_cast<size_t>(middle) && firstStatus; ++i) {
                firstStatus = readRows(file, rows, i, i + 1, reader, done, stop);
                if (firstStatus && progress) {
                    progress->update(done.load(), total, "Разрез");
                    if (progress->cancelled()) firstStatus = kCancelled;
                }
            }
        }
        if (!firstStatus) stop = true;
        worker.join();
        records += secondRecords;
        if (!firstStatus) return firstStatus;
        if (!secondStatus) return secondStatus;
        if (Status st = sums.merge(second, marks); !st) return st;
    }
    return Status::ok();
}

// Row mode: every record of the current table within a mark's periods adds
// to the row of its unique code.
Status sumTableRows(const data::Installation& inst, const BreakdownInput& input, const std::vector<Mark>& marks,
                    Sums& sums, int64_t& records, platform::Progress* progress) {
    const FacilityFilter filter(input.request);
    std::vector<std::pair<int, int>> files;  // (year, form) in the order met
    for (const Mark& m : marks)
        if (std::find(files.begin(), files.end(), std::pair{m.YEAR, m.FORMA}) == files.end()) files.emplace_back(m.YEAR, m.FORMA);
    int64_t total = 0;
    for (const auto& [year, form] : files) {
        data::RecordFile<data::Otchet> file(inst.valueFile(year, form));
        if (Status st = file.open(); !st) return st;
        total += file.count();
        const Fields f = fieldsOf(file.def());
        platform::Record r(file.def());
        auto cursor = file.byPosition(0, platform::Direction::Forward, {f.reg, f.uch, f.tab, f.mes, f.row, f.data});
        while (cursor.next(r)) {
            ++records;
            if (r.num(f.tab) != input.rowTable) continue;
            const int district = static_cast<int>(r.num(f.reg));
            if (!filter.admits(form, static_cast<int>(r.num(f.uch)), district)) continue;
            const int64_t period = r.num(f.mes);
            const int unicod = static_cast<int>(r.num(f.row));
            const int64_t* values = r.elements(f.data);
            for (size_t h = 0; h < marks.size(); ++h) {
                const Mark& m = marks[h];
                if (m.YEAR != year || m.FORMA != form || period < m.MES1 || period > m.MES2 || m.GR < 1 || m.GR > 35) continue;
                if (Status st = sums.add(unicod, district, h, values[m.GR - 1], m); !st) return st;
            }
            if (progress && records % 16384 == 0) {
                progress->update(records, total, "Разрез");
                if (progress->cancelled()) return kCancelled;
            }
        }
        if (!cursor.status()) return cursor.status();
    }
    return Status::ok();
}

std::vector<Decimal> decimals(const std::vector<int64_t>& milli) {
    std::vector<Decimal> out;
    out.reserve(milli.size());
    for (int64_t v : milli) out.push_back(Decimal::fromMilli(v));
    return out;
}

// The district file's name; the pseudo-districts of consolidated reports
// (250 the region, 251 all districts) take the district chooser's names.
std::string districtName(const registry::RegistryNames& names, int code) {
    if (const std::string* name = names.districtName(code)) return *name;
    if (code == entry::kRegionDistrict) return std::string(entry::kRegionDistrictName);
    if (code == entry::kAllDistricts) return std::string(entry::kAllDistrictsName);
    return {};
}

}  // namespace

Status buildBreakdown(const data::Installation& installation, const BreakdownInput& input, platform::Interaction& ui,
                      BreakdownResult& out, platform::Progress* progress) {
    out = BreakdownResult{};
    const bool rowMode = input.rowTable != 0;
    out.grouping = rowMode ? Grouping::Rows : groupingOf(input.request);
    for (const Mark& m : input.marks) {
        if (rowMode ? (m.FORMA == input.rowForm && m.CODTABL == input.rowTable)
                    : out.marks.size() < static_cast<size_t>(kMaxMarks))
            out.marks.push_back(m);
    }
    const size_t n = out.marks.size();
    Sums sums(n);

    if (rowMode) {
        if (Status st = sumTableRows(installation, input, out.marks, sums, out.recordsRead, progress); !st) return st;
        std::map<int, const Sums::Row*> byRow;
        for (const Sums::Row& r : sums.rows()) byRow[r.key] = &r;
        for (const TableRow& t : input.tableRows) {
            ResultRow row{t.code, t.name, std::vector<Decimal>(n), t.unicod, 0, 0, 0};
            if (auto it = byRow.find(t.unicod); it != byRow.end()) row.DATA = decimals(it->second->values);
            out.rows.push_back(std::move(row));
        }
        return Status::ok();
    }

    if (Status st = sumByRows(installation, input, out.marks, out.grouping, sums, out.recordsRead, progress); !st)
        return st;
    registry::RegistryNames names;
    if (Status st = registry::readRegistryNames(installation, names); !st) return st;

    std::vector<Sums::Row>& rows = sums.rows();
    std::sort(rows.begin(), rows.end(), [](const Sums::Row& a, const Sums::Row& b) { return a.key < b.key; });
    std::vector<int64_t> totals(n, 0);
    for (const Sums::Row& r : rows) {
        for (size_t h = 0; h < n; ++h) {
            if (__builtin_add_overflow(totals[h], r.values[h], &totals[h])) return overflow(out.marks[h]);
        }
        out.rows.push_back({"", "", decimals(r.values), r.key, r.district, 0, 0});
    }

    if (out.grouping == Grouping::Districts) {
        for (const data::Region1& d : names.districts) {
            if (std::none_of(out.rows.begin(), out.rows.end(), [&](const ResultRow& r) { return r.CODUCH == d.CODREG; }))
                out.rows.push_back({"", "", std::vector<Decimal>(n), d.CODREG, d.CODREG, 0, 0});
        }
        for (ResultRow& r : out.rows) r.REG = platform::cutToWidth(districtName(names, r.CODUCH), kDistrictWidth);
    } else {
        const int first = entry::kDistrictFacilityBase + 1, last = entry::kDistrictFacilityBase + 999;
        for (ResultRow& r : out.rows) {
            r.REG = platform::cutToWidth(districtName(names, r.CODREG), kDistrictWidth);
            if (r.CODUCH >= first && r.CODUCH <= last) {
                const std::string name = districtName(names, r.CODUCH - entry::kDistrictFacilityBase);
                r.UCH = r.CODUCH >= entry::kDistrictFacilityBase + 100 ? "г." + name : name + " район";
            } else if (const data::Bolnbol* b = names.facility(r.CODUCH)) {
                r.VID = b->VID;
                r.SEL = b->SEL;
                r.UCH = b->NAZV + (b->SEL == 3 ? "*" : "");
            } else {
                ui.message("Не найден код ЛПУ " + std::to_string(r.CODUCH));
            }
        }
    }
    out.rows.push_back({std::string(kTotalsName), "", decimals(totals), kTotalsCode, kTotalsCode, kTotalsCode, kTotalsCode});
    sortResult(out.rows, ResultOrder::Districts);
    return Status::ok();
}

void sortResult(std::vector<ResultRow>& rows, ResultOrder order) {
    auto key = [order](const ResultRow& r) {
        switch (order) {
            case ResultOrder::Kinds: return std::make_tuple(r.VID, r.CODREG, 0);
            case ResultOrder::Settlement: return std::make_tuple(r.SEL, r.CODREG, r.VID);
            default: return std::make_tuple(r.CODREG, r.VID, 0);
        }
    };
    // The totals row stays last even when a pseudo-district above 250 (251,
    // all districts together) has a row of its own.
    std::stable_sort(rows.begin(), rows.end(), [&](const ResultRow& a, const ResultRow& b) {
        return std::make_pair(a.isTotals(), key(a)) < std::make_pair(b.isTotals(), key(b));
    });
}

void dropEmptyRows(std::vector<ResultRow>& rows) {
    std::erase_if(rows, [](const ResultRow& r) {
        return std::all_of(r.DATA.begin(), r.DATA.end(), [](Decimal v) { return v.isZero(); });
    });
}

}  // namespace tavir::analysis
