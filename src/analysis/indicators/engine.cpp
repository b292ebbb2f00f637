/*
 * Computes an indicator table's rows for one year or several. compute runs computeAll, which
 * corrects the parameters for the table's type, loads the definition, asks for a chosen row when
 * row-less sources need one, and calls computeYear for each year of a series, for the previous and
 * the requested year, or for the requested year alone. computeYear builds working rows in one of
 * three modes: nosologies (one row per result row), districts (one per district file record, with
 * totals and optional population groups) or facilities (one per facility met, with a total). Run
 * carries the one year's shared reading state into the readers; form 998 values and the formula
 * steps come last in every mode.
 */
#include "analysis/indicators/engine.h"

#include "data/records.h"
#include "platform/number_format.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace tavir::analysis::indicators {

using platform::ErrorKind;
using platform::Status;

namespace {

constexpr int kRuralDistrictsEnd = 100;  // rural districts are below
constexpr int kCitiesEnd = 200;
constexpr int kRegionalUnitsEnd = 250;
constexpr int kPseudoDistrictReports = 21000;  // population records of whole districts start here
constexpr int kAttachedFacilityBase = 7000;
constexpr int kNoChosenRowAbove = 2000;
constexpr int kLastProvinceGroup = 6;
constexpr int kDistrictSumGroup = 7, kCityGroup = 8, kRegionalGroup = 9, kTotalGroup = 10;
constexpr int kValueColumns = 35;
constexpr int kRegionValuesFacility = 20000;

// Whether a district filter (0, a code, 300, 400 or 500) admits a district.
bool districtAdmits(int filter, int district) {
    // A filter of 0 or below admits every district; the three named filters admit codes below 100,
    // the codes 101 and 102, and codes below 200; any other filter admits its own code only.
    if (filter <= 0) return true;
    if (filter == registry::kRuralDistricts) return district < kRuralDistrictsEnd;
    if (filter == registry::kCities) return district == 101 || district == 102;
    if (filter == registry::kMunicipalDistricts) return district < kCitiesEnd;
    return district == filter;
}

// Territory class of an item in nosology mode.
bool classAdmits(int territory, int district) {
    // Territory 1 admits codes from 200, 2 the codes 100 … 199, 3 codes below 100; 0 or any other
    // value admits all.
    switch (territory) {
        case 1: return district >= kCitiesEnd;
        case 2: return district >= kRuralDistrictsEnd && district < kCitiesEnd;
        case 3: return district < kRuralDistrictsEnd;
        default: return true;
    }
}

// Reads the records of one report row of a form's value file in key order
// (row, period). A form the year holds no value file of reads nothing.
template <class Fn>
Status forEachRecord(const data::Installation& inst, int year, int form, int row, Fn&& fn) {
    const std::filesystem::path path = inst.valueFile(year, form);
    std::error_code ec;
    // A path whose existence cannot be checked counts as missing too, and reads nothing.
    if (!std::filesystem::exists(path, ec)) return Status::ok();
    return data::RecordFile<data::Otchet>(path).forEachEqual("KEYCODSTR", {row}, fn);
}

// The shared reading state of one year's computation.
struct Run {
    const data::Installation& inst;
    const registry::AnalysisRequest& request;
    const Definition& def;
    const Parameters& params;
    const ChosenRow& chosen;
    int year;
    platform::Interaction& ui;
    std::set<int> chosenFacilities;

    // Forms of type 0 and codes from 990 take any period. Others take the range, and also period 1
    // when some item reads the year's start and the range begins later: with 4 … 6 the periods 1,
    // 4, 5 and 6 pass.
    bool periodAdmits(const SourceGroup& g, int64_t period) const {
        if (g.formType == 0 || g.form >= 990) return true;
        if (period >= def.lower && period <= def.upper) return true;
        return def.yearStartItems && period == 1 && def.lower > 1;
    }

    // Adds the items of a group from one record into `slots`; `population`
    // is the column a first item of column 99 reads.
    void addItems(const SourceGroup& g, const data::Otchet& rec, int population, std::array<double, kSlots>& slots,
                  int territory = -1) const {
        const double sign = g.subtract ? -1 : 1;
        for (size_t i = 0; i < g.items.size(); ++i) {
            const SourceItem& item = g.items[i];
            // A slot outside 1 … 40 or column 0 ends the group, which is why loadDefinition keeps
            // items of slot 0.
            if (!isSlot(item.slot) || item.column == 0) break;
            if (item.period != 0 && item.period != rec.MES) continue;
            // A period-1 record let in only for start-of-year items feeds just those items, not
            // the range's.
            if (def.yearStartItems && rec.MES == 1 && def.lower > 1 && item.period != 1) continue;
            if (territory >= 0 && !classAdmits(item.territory, territory)) continue;
            int column = item.column;
            // When form 999's first item asks for column 99, only that item counts and it reads
            // column `population` instead.
            if (g.form == kPopulationForm && g.items.front().column == kPopulationColumnOfRow) {
                if (i > 0) break;
                column = population;
            }
            // Columns outside 1 … 35 are skipped rather than read past DATA.
            if (column < 1 || column > kValueColumns) continue;
            slots[static_cast<size_t>(item.slot - 1)] += sign * rec.DATA[static_cast<size_t>(column - 1)].toDouble();
        }
    }
};

void addSlots(std::array<double, kSlots>& into, const std::array<double, kSlots>& from) {
    for (int s = 0; s < kSlots; ++s) into[static_cast<size_t>(s)] += from[static_cast<size_t>(s)];
}

// Population of every district: column 1 of row 1 of form 999, the last
// record of the district in key order.
Status districtPopulations(const Run& run, std::map<int, double>& out) {
    return forEachRecord(run.inst, run.year, kPopulationForm, 1, [&](const data::Otchet& r) {
        // Only whole-district records count; a district with several keeps the last one read.
        if (r.CODUCH >= kPseudoDistrictReports) out[r.CODREG] = r.DATA[0].toDouble();
    });
}

Status readDistrictsOrFacilities(Run& run, std::map<int, WorkingRow>& rows, platform::Progress* progress) {
    const bool districts = run.params.mode == Mode::Districts;
    std::set<int> missingDistricts;
    std::vector<const SourceGroup*> groups;
    // POKAS groups come first, then the ".MDV" groups, all adding into the same rows.
    for (const SourceGroup& g : run.def.sources) groups.push_back(&g);
    for (const SourceGroup& g : run.def.listedSources) groups.push_back(&g);
    int done = 0;
    for (const SourceGroup* gp : groups) {
        const SourceGroup& g = *gp;
        if (progress) {
            progress->update(done++, static_cast<int64_t>(groups.size()), "Расчет показателей");
            if (progress->cancelled()) return Status::fail(ErrorKind::Invalid, "Расчет прерван");
        }
        // Form 998 is added later by addRegionValues; facility mode reads form 999 only with
        // attached population.
        if (g.form == kRegionValuesForm) continue;
        if (!districts && g.form == kPopulationForm && !run.params.attachedPopulation) continue;
        const int row = g.row != 0 ? g.row : run.chosen.unicod;
        // A row-less group reads the chosen row; a chosen row code above 2000 is not read this way
        // and the group is skipped.
        if (g.row == 0 && row > kNoChosenRowAbove) continue;
        // Chosen facilities limit ordinary forms unless attached population is on, and limit form
        // 999 only in facility mode with it on.
        const bool chosenFilter =
            !run.chosenFacilities.empty() &&
            ((g.form < 990 && !run.params.attachedPopulation) ||
             (g.form == kPopulationForm && !districts && run.params.attachedPopulation));
        Status st = forEachRecord(run.inst, run.year, g.form, row, [&](const data::Otchet& rec) {
            if (!districtAdmits(run.request.district, rec.CODREG)) return;
            // Facility mode ignores codes above kFacilityTotal; district mode takes form 999 only
            // from whole-district records.
            if (!districts && rec.CODUCH > kFacilityTotal) return;
            if (districts && g.form == kPopulationForm && rec.CODUCH < kPseudoDistrictReports) return;
            if (!run.periodAdmits(g, rec.MES)) return;
            if (chosenFilter && !run.chosenFacilities.contains(rec.CODUCH)) return;
            const int key = districts ? rec.CODREG : rec.CODUCH;
            auto it = rows.find(key);
            if (it == rows.end()) {
                // District rows exist beforehand; a code missing from the district file is told
                // once as "REG" and its code, and its records dropped. Facility rows are made as
                // facilities appear.
                if (districts) {
                    if (missingDistricts.insert(key).second) run.ui.message("REG" + std::to_string(key));
                    return;
                }
                it = rows.emplace(key, WorkingRow{key}).first;
            }
            run.addItems(g, rec, run.chosen.population, it->second.values);
            // With regional facilities on, the facilities of district kRegionalFacilities also
            // fill rows of their own at kFacilityRowBase + facility, besides that district's row.
            if (districts && run.params.regionalFacilities && rec.CODREG == kRegionalFacilities &&
                rec.CODUCH < kFacilityTotal) {
                const int facilityKey = kFacilityRowBase + rec.CODUCH;
                auto f = rows.try_emplace(facilityKey, WorkingRow{facilityKey}).first;
                run.addItems(g, rec, run.chosen.population, f->second.values);
            }
        });
        if (!st) return st;
    }
    // Reports of 7000 + code belong to facility code when it has a row of
    // its own; merged after the read so that the order of the records does
    // not decide it.
    if (!districts) {
        // Keys ascend, so the row a 7000 + c key folds into is already passed and stays; rows 15
        // and 7015 become one row 15, while 7015 without a row 15 remains.
        for (auto it = rows.begin(); it != rows.end();) {
            auto own = it->first > kAttachedFacilityBase ? rows.find(it->first - kAttachedFacilityBase) : rows.end();
            if (own == rows.end()) {
                ++it;
                continue;
            }
            addSlots(own->second.values, it->second.values);
            it = rows.erase(it);
        }
    }
    return Status::ok();
}

// The slots that items of form 999 fill.
std::set<int> populationSlots(const Definition& def) {
    std::set<int> out;
    for (const SourceGroup& g : def.sources) {
        if (g.form != kPopulationForm) continue;
        for (const SourceItem& i : g.items) {
            if (isSlot(i.slot)) out.insert(i.slot);
        }
    }
    return out;
}

Status districtTotals(Run& run, std::map<int, WorkingRow>& rows, std::vector<WorkingRow>& out) {
    WorkingRow total{kRegionTotal}, districts{kDistrictSum};
    for (const auto& [key, row] : rows) {
        // The region total takes every row up to kFacilityRowBase, leaving out the facility rows
        // whose records its district row already holds; the district sum takes codes below 100
        // only.
        if (key <= kFacilityRowBase) addSlots(total.values, row.values);
        if (key < kRuralDistrictsEnd) addSlots(districts.values, row.values);
    }
    if (auto r = rows.find(kRegionalFacilities); r != rows.end()) {
        // The regional facilities' row gets the region total in every slot form 999 fills, so its
        // rates are taken over the region's population.
        for (int s : populationSlots(run.def)) r->second.values[static_cast<size_t>(s - 1)] = total.values[static_cast<size_t>(s - 1)];
    }
    for (auto& [key, row] : rows) out.push_back(std::move(row));
    out.push_back(std::move(total));
    out.push_back(std::move(districts));

    if (run.params.populationGroups) {
        std::map<int, double> population;
        if (Status st = districtPopulations(run, population); !st) return st;
        double all = 0, rural = 0;
        // Group rows for groups 1-6 only: the cities, the district sum and
        // the region have rows of their own, and an empty group-9 row would
        // show nothing.
        std::array<std::optional<WorkingRow>, kLastProvinceGroup + 1> groupRows;
        for (WorkingRow& r : out) {
            // Each row below 250 gets its district's population, 0 when form 999 has none, in
            // kPopulationSlot, and a group from code and population.
            if (r.key >= kRegionalUnitsEnd) continue;
            const double p = population.contains(r.key) ? population[r.key] : 0;
            r.values[kPopulationSlot - 1] = p;
            all += p;
            if (r.key < kRuralDistrictsEnd) rural += p;
            r.group = populationGroup(r.key, p);
        }
        // The total and the district sum get the summed populations and groups 10 and 7, facility
        // rows group 9; only groups 1-6 add into group rows, population slot included.
        for (WorkingRow& r : out) {
            if (r.key == kRegionTotal) {
                r.values[kPopulationSlot - 1] = all;
                r.group = kTotalGroup;
            } else if (r.key == kDistrictSum) {
                r.values[kPopulationSlot - 1] = rural;
                r.group = kDistrictSumGroup;
            } else if (r.key > kFacilityRowBase) {
                r.group = kRegionalGroup;
            }
            if (r.group >= 1 && r.group <= kLastProvinceGroup) {
                auto& g = groupRows[static_cast<size_t>(r.group)];
                if (!g) g = WorkingRow{kGroupRow, r.group};
                addSlots(g->values, r.values);
            }
        }
        for (auto& g : groupRows) {
            if (g) out.push_back(std::move(*g));
        }
    }
    // Facility rows stand after the regional facilities' own row.
    auto order = [](const WorkingRow& r) { return std::tuple(r.group, r.key > kFacilityRowBase ? kRegionalFacilities : r.key, r.key); };
    std::stable_sort(out.begin(), out.end(), [&](const auto& a, const auto& b) { return order(a) < order(b); });
    return Status::ok();
}

// The rows of a nosology computation with their own sources.
Status readNosologies(Run& run, int rowsTable, std::vector<WorkingRow>& rows, platform::Progress* progress) {
    const auto territoryAdmits = [&](const data::Otchet& rec) {
        // Chosen facilities, when there are any, decide alone; otherwise the district filter does.
        if (!run.chosenFacilities.empty()) return run.chosenFacilities.contains(rec.CODUCH);
        return districtAdmits(run.request.district, rec.CODREG);
    };
    std::map<int, size_t> byKey;
    // A key met twice points at its last row.
    for (size_t i = 0; i < rows.size(); ++i) byKey[rows[i].key] = i;
    std::vector<const SourceGroup*> groups;
    for (const SourceGroup& g : run.def.sources) groups.push_back(&g);
    for (const SourceGroup& g : run.def.listedSources) groups.push_back(&g);
    const size_t listedFrom = run.def.sources.size();
    for (size_t gi = 0; gi < groups.size(); ++gi) {
        const SourceGroup& g = *groups[gi];
        const bool listed = gi >= listedFrom;
        if (progress) {
            progress->update(static_cast<int64_t>(gi), static_cast<int64_t>(groups.size()), "Расчет показателей");
            if (progress->cancelled()) return Status::fail(ErrorKind::Invalid, "Расчет прерван");
        }
        if (g.form == kRegionValuesForm) continue;
        if (g.form == kPopulationForm && !listed) {
            // With chosen facilities and no district filter, no population is added.
            if (!run.chosenFacilities.empty() && run.request.district == 0) continue;
            // Whole districts' records only: the facilities' shares of the
            // same people are in the file too and would count them twice.
            std::array<double, kValueColumns> sums{};
            Status st = forEachRecord(run.inst, run.year, g.form, g.row, [&](const data::Otchet& rec) {
                if (rec.CODUCH < kPseudoDistrictReports) return;
                // A filter of kRegionalFacilities does not narrow the population: all districts'
                // whole-district records are summed.
                if (run.request.district != kRegionalFacilities && !districtAdmits(run.request.district, rec.CODREG)) return;
                for (int c = 0; c < kValueColumns; ++c) sums[static_cast<size_t>(c)] += rec.DATA[static_cast<size_t>(c)].toDouble();
            });
            if (!st) return st;
            for (WorkingRow& row : rows) {
                for (size_t i = 0; i < g.items.size(); ++i) {
                    const SourceItem& item = g.items[i];
                    if (!isSlot(item.slot) || item.column == 0) break;
                    int column = item.column;
                    // Column 99 as first item: only that item counts, reading the row's own
                    // population column.
                    if (g.items.front().column == kPopulationColumnOfRow) {
                        if (i > 0) break;
                        column = row.population;
                    }
                    if (column >= 1 && column <= kValueColumns) {
                        row.values[static_cast<size_t>(item.slot - 1)] += sums[static_cast<size_t>(column - 1)];
                    }
                }
            }
            continue;
        }
        // Every group but the population's keeps to the period range, a
        // fixed row included, whatever the district filter: a count over
        // other months would not match the rows it is set against.
        auto readInto = [&](int reportRow, std::array<double, kSlots>& slots) {
            return forEachRecord(run.inst, run.year, g.form, reportRow, [&](const data::Otchet& rec) {
                if (!run.periodAdmits(g, rec.MES) || !territoryAdmits(rec)) return;
                run.addItems(g, rec, 0, slots, rec.CODREG);
            });
        };
        if (g.row == 0 && !listed) {
            // A row-less group is read only for the table the rows come from, each row reading its
            // own report row.
            if (g.table != rowsTable) continue;
            for (WorkingRow& row : rows) {
                if (Status st = readInto(row.key, row.values); !st) return st;
            }
            continue;
        }
        // A ".MDV" line feeds the result row of its own code; a fixed row
        // (or a line without such a result row) is summed once and added to every row.
        if (listed) {
            if (auto it = byKey.find(g.row); it != byKey.end()) {
                if (Status st = readInto(g.row, rows[it->second].values); !st) return st;
                continue;
            }
        }
        // Summed once, since a fixed row's records are the same for every row, then added to each.
        std::array<double, kSlots> once{};
        if (Status st = readInto(g.row, once); !st) return st;
        for (WorkingRow& row : rows) addSlots(row.values, once);
    }
    return Status::ok();
}

// The region's reference values (form 998) added to every row.
Status addRegionValues(Run& run, std::vector<WorkingRow>& rows) {
    for (const SourceGroup& g : run.def.sources) {
        if (g.form != kRegionValuesForm) continue;
        std::optional<data::Otchet> found;
        Status st = forEachRecord(run.inst, run.year, g.form, g.row, [&](const data::Otchet& rec) {
            // Only the first record of facility 20000 counts; without one the row code is told and
            // the group skipped.
            if (!found && rec.CODUCH == kRegionValuesFacility) found = rec;
        });
        if (!st) return st;
        if (!found) {
            run.ui.message("Исправте UniCodStr" + std::to_string(g.row));
            continue;
        }
        std::array<double, kSlots> values{};
        run.addItems(g, *found, 0, values);
        for (WorkingRow& row : rows) addSlots(row.values, values);
    }
    return Status::ok();
}

bool conditionHolds(int code, double constant, double value) {
    switch (code) {
        // The constant stands on the left: code 1 holds when the constant is greater, e.g. 5
        // against 3; 2 on equality, 3 when less; other codes never hold.
        case 1: return constant > value;
        case 2: return constant == value;
        case 3: return constant < value;
        default: return false;
    }
}

Status readChosenRow(const data::Installation& inst, const Definition& def, const Parameters& params, int year,
                     platform::Interaction& ui, ChosenRow& out) {
    // front() has an element, loadDefinition having failed for a table without source groups.
    const SourceGroup& first = def.sources.front();
    std::vector<ChosenRow> candidates;
    std::vector<std::string> codes;
    // Candidates come from ".MDS" rows or from the year's row file of the first group's form and
    // table, codes kept alongside in the same order.
    if (def.table.rowFiles()) {
        for (const ListedRow& r : def.listedRows) {
            candidates.push_back({r.unicod, r.population, r.name, ""});
            codes.push_back(r.code);
        }
    } else {
        Status st = data::RecordFile<data::Stroka>(inst.strokaFile(year))
                        .forEachEqual("STRNUM", {first.form, first.table}, [&](const data::Stroka& s) {
                            candidates.push_back({s.UNICOD, s.CODNAS, s.NAME, s.POL});
                            codes.push_back(s.CODSTR);
                        });
        if (!st) return st;
    }
    std::optional<size_t> index;
    if (!params.rowCode.empty()) {
        // A code given beforehand picks the first row with that code; not found, it fails like a
        // cancelled pick.
        auto it = std::find(codes.begin(), codes.end(), params.rowCode);
        if (it != codes.end()) index = static_cast<size_t>(it - codes.begin());
    } else {
        // Only the row is chosen here: marking rows would change nothing in
        // the computation, so the window offers no marks.
        platform::PickRequest pick;
        pick.caption = "Строки";
        pick.name = "?STROKI";
        pick.columns = {{"Код строки", 10}, {"", 2}, {"Наименование", 60}};
        for (size_t i = 0; i < candidates.size(); ++i) pick.lines.push_back({codes[i], "", candidates[i].name});
        // A cancelled pick or an index outside the list gives no row.
        if (auto chosen = ui.pick(pick); chosen && *chosen >= 0 && *chosen < static_cast<int>(candidates.size())) {
            index = static_cast<size_t>(*chosen);
        }
    }
    if (!index) {
        ui.message(kChooseRowMessage);
        return Status::fail(ErrorKind::Invalid, std::string(kChooseRowMessage));
    }
    out = candidates[*index];
    return Status::ok();
}

}  // namespace

bool modeOffered(int tableType, Mode mode) {
    // Type 1 offers every mode but nosologies, types 2 and 20 nosologies only, any other type
    // every mode.
    if (tableType == 1) return mode != Mode::Nosologies;
    if (tableType == 2 || tableType == 20) return mode == Mode::Nosologies;
    return true;
}

OptionStates optionStates(const IndicatorTable& table, Mode mode, bool series) {
    OptionStates o;
    o.districts = modeOffered(table.type, Mode::Districts);
    o.nosologies = modeOffered(table.type, Mode::Nosologies);
    o.facilities = modeOffered(table.type, Mode::Facilities);
    // Type 20 leaves the remaining options as OptionStates sets them.
    if (optionsFixed(table.type)) return o;
    o.grouping = groupingAvailable(table.type, mode);
    o.attached = mode == Mode::Facilities;
    o.twoYears = table.twoYearsAllowed() && !series;
    // The series is offered whenever options are not fixed; two years only when the table allows
    // them and no series is on.
    o.series = true;
    return o;
}

bool groupingAvailable(int tableType, Mode mode) { return tableType == 1 && mode == Mode::Districts; }

bool optionsFixed(int tableType) { return tableType == 20; }

Mode presetMode(int tableType, Mode wanted) {
    if (tableType == 1 && wanted == Mode::Nosologies) return Mode::Districts;
    if (tableType == 2 || tableType == 20) return Mode::Nosologies;
    return wanted;
}

void applyListRange(const IndicatorTable& table, registry::AnalysisRequest& request) {
    if (table.special != kWholeYear) return;
    // Only whole-year tables change; period types 1 and 2 get 1 … 12 and 1 … 4, others keep their
    // range.
    if (request.periodType == 1) request.lower = 1, request.upper = 12;
    if (request.periodType == 2) request.lower = 1, request.upper = 4;
}

int populationGroup(int district, double population) {
    // Codes below 100 are grouped by people: 12 000 falls in group 2, 50 000 in group 6. Codes 100
    // … 199 give group 8, 200 … 249 group 9, any higher 0.
    if (district < kRuralDistrictsEnd) {
        if (population <= 9999) return 1;
        if (population <= 14999) return 2;
        if (population <= 24999) return 3;
        if (population <= 34999) return 4;
        if (population <= 49999) return 5;
        return 6;
    }
    if (district < kCitiesEnd) return kCityGroup;
    if (district < kRegionalUnitsEnd) return kRegionalGroup;
    return 0;
}

void applySteps(const std::vector<FormulaStep>& steps, int64_t periods, WorkingRow& row) {
    for (const FormulaStep& s : steps) {
        // A step naming a slot outside 1 … 40 does nothing; operand 0 means the constant.
        if (!isSlot(s.target) || (s.operand != 0 && !isSlot(s.operand))) continue;
        double& t = row.values[static_cast<size_t>(s.target - 1)];
        if (s.operand == 0) {
            const double c = s.constant;
            switch (s.operation) {
                case kAssign: t = c; break;
                case kAdd: t += c; break;
                case kSubtract: t -= c; break;
                case kMultiply: t *= c; break;
                case kDivide:
                    // Dividing by a constant 0 leaves the target; operation 5 divides by the count
                    // given, e.g. range 1 … 3 turns 30 into 10.
                    if (c != 0) t /= c;
                    break;
                case kDivideByPeriods:
                    if (periods != 0) t /= static_cast<double>(periods);
                    break;
                default: break;
            }
            continue;
        }
        const double v = row.values[static_cast<size_t>(s.operand - 1)];
        // With a code 1-3, a holding condition sets the target to the step's value and skips the
        // operation; a code above 10 without a numerator slot never holds, and the operation runs.
        if (s.condition != 0) {
            const bool fraction = s.condition > 10 && isSlot(s.value);
            if (!fraction) {
                if (conditionHolds(s.condition, s.constant, v)) {
                    t = s.value;
                    continue;
                }
            } else {
                const double n = row.values[static_cast<size_t>(s.value - 1)];
                // A zero numerator sets the target to 0, and the operation still runs after it.
                // When condition code − 10 holds, the target keeps its value and the row records
                // numerator over operand as text under the target's number counted from 1.
                if (n == 0) {
                    t = 0;
                } else if (conditionHolds(s.condition - 10, s.constant, v)) {
                    row.fractions[s.target] = platform::formatNumber(n) + "/" + platform::formatNumber(v);
                    continue;
                }
            }
        }
        switch (s.operation) {
            case kAssign: t = v; break;
            case kAdd: t += v; break;
            case kSubtract: t -= v; break;
            case kMultiply: t *= v; break;
            // A zero operand slot divides to 0, unlike a zero constant; operation 5 does nothing
            // with a slot operand.
            case kDivide: t = v == 0 ? 0 : t / v; break;
            default: break;
        }
    }
}

Status computeYear(const data::Installation& inst, const registry::AnalysisRequest& request, const Definition& def,
                   const Parameters& params, const ChosenRow& chosen, int year, platform::Interaction& ui,
                   platform::Progress* progress, YearRows& out) {
    out = YearRows{year, {}};
    Run run{inst, request, def, params, chosen, year, ui, {}};
    // The facility filter comes from the facilities of the request's chosen reports.
    for (const registry::ReportRef& r : request.chosen) run.chosenFacilities.insert(r.facility);

    if (params.mode == Mode::Nosologies) {
        const SourceGroup& first = def.sources.front();
        if (def.table.rowFiles()) {
            // Nosology rows carry their population column and group 0.
            for (const ListedRow& r : def.listedRows) out.rows.push_back(WorkingRow{r.unicod, 0, r.population});
        } else {
            Status st = data::RecordFile<data::Stroka>(inst.strokaFile(year))
                            .forEachEqual("STRNUM", {first.form, first.table}, [&](const data::Stroka& s) {
                                out.rows.push_back(WorkingRow{s.UNICOD, 0, s.CODNAS});
                            });
            if (!st) return st;
        }
        if (Status st = readNosologies(run, first.table, out.rows, progress); !st) return st;
    } else {
        std::map<int, WorkingRow> rows;
        if (params.mode == Mode::Districts) {
            std::vector<data::Region1> districts;
            if (Status st = data::readAll(inst.region1File(), districts); !st) return st;
            // District rows are made beforehand from the district file, so only its districts get
            // rows.
            for (const data::Region1& d : districts) rows.emplace(d.CODREG, WorkingRow{d.CODREG});
        }
        if (Status st = readDistrictsOrFacilities(run, rows, progress); !st) return st;
        if (params.mode == Mode::Districts) {
            if (Status st = districtTotals(run, rows, out.rows); !st) return st;
        } else {
            // The facility total is summed before any step, like every other row.
            WorkingRow total{kFacilityTotal};
            for (auto& [key, row] : rows) {
                addSlots(total.values, row.values);
                out.rows.push_back(std::move(row));
            }
            out.rows.push_back(std::move(total));
        }
    }
    // Region values and steps come in every mode; steps divide by the definition's period count,
    // widened by POK:MES.
    if (Status st = addRegionValues(run, out.rows); !st) return st;
    for (WorkingRow& row : out.rows) applySteps(def.steps, def.upper - def.lower + 1, row);
    return Status::ok();
}

namespace {

Status computeAll(const data::Installation& inst, const registry::AnalysisRequest& request, const IndicatorTable& table,
                  const Parameters& parameters, platform::Interaction& ui, platform::Progress* progress, Computation& out) {
    out = Computation{};
    out.parameters = parameters;
    Parameters& params = out.parameters;
    // The parameters are copied into `out` and corrected there for the table's type before use.
    params.mode = presetMode(table.type, params.mode);
    if (!groupingAvailable(table.type, params.mode)) params.populationGroups = params.regionalFacilities = false;
    // Type 20 allows neither two years nor a series, and a series excludes two years.
    if (optionsFixed(table.type)) params.twoYears = false, params.seriesFrom = params.seriesTo = 0;
    if (params.seriesFrom > 0) params.twoYears = false;
    // Refused rather than swapped: the user may have mistyped either year.
    if (params.seriesFrom > 0 && params.seriesTo < params.seriesFrom) {
        ui.message(kSeriesYearsReversed);
        return Status::fail(ErrorKind::Invalid, std::string(kSeriesYearsReversed));
    }
    if (params.twoYears && !table.twoYearsAllowed()) {
        ui.message(kTwoYearsRefused);
        return Status::fail(ErrorKind::Invalid, std::string(kTwoYearsRefused));
    }
    if (Status st = loadDefinition(inst, table, request.year, request.lower, request.upper, ui, out.definition); !st) {
        return st;
    }
    const Definition& def = out.definition;
    // The chosen mode decides whether a row is asked for: the types that
    // allow only nosologies have had their mode set above, and every other
    // type computing by districts or facilities needs the row its row-less
    // sources read.
    if (params.mode != Mode::Nosologies && def.sources.front().row == 0) {
        if (Status st = readChosenRow(inst, def, params, request.year, ui, out.chosen); !st) return st;
    }
    // The population column shows only for districts grouped by population when the table has
    // fewer than 30 columns.
    out.populationColumn = params.mode == Mode::Districts && params.populationGroups && table.columns < 30;
    // A series shows the table's last column: the indicator its steps lead
    // to, the columns before it being the counts it is made of.
    out.seriesColumn = static_cast<int>(def.columns.size());

    if (params.seriesFrom > 0) {
        int last = params.seriesTo;
        // Without a successor the series stops at the table's last year; with one it may run on.
        // Either way it is capped at kMaxSeriesYears years.
        if (table.successor <= 0) last = std::min(last, table.lastYear);
        last = std::min(last, params.seriesFrom + kMaxSeriesYears - 1);
        Definition current = def;
        for (int y = params.seriesFrom; y <= last; ++y) {
            // A year past the current table's last switches to its successor's definition, loaded
            // for that year; a missing successor or a failed load ends the series with the years
            // done so far, and the result still succeeds.
            if (y > current.table.lastYear) {
                IndicatorTable next;
                const int number = current.table.successor;
                if (number <= 0 || !readTable(inst, number, next)) {
                    ui.message("Ошибка в конструкторе" + std::to_string(number));
                    break;
                }
                Definition loaded;
                if (Status st = loadDefinition(inst, next, y, request.lower, request.upper, ui, loaded); !st) break;
                current = std::move(loaded);
            }
            YearRows rows;
            // Every year of the series uses the row chosen for the first table.
            if (Status st = computeYear(inst, request, current, params, out.chosen, y, ui, progress, rows); !st) {
                return st;
            }
            out.years.push_back(std::move(rows));
        }
        return Status::ok();
    }
    if (params.twoYears) {
        // The previous year is computed and stored first, then the requested one.
        YearRows previous;
        if (Status st = computeYear(inst, request, def, params, out.chosen, request.year - 1, ui, progress, previous); !st) {
            return st;
        }
        out.years.push_back(std::move(previous));
    }
    YearRows current;
    if (Status st = computeYear(inst, request, def, params, out.chosen, request.year, ui, progress, current); !st) {
        return st;
    }
    out.years.push_back(std::move(current));
    return Status::ok();
}

}  // namespace

Status compute(const data::Installation& inst, const registry::AnalysisRequest& request, const IndicatorTable& table,
               const Parameters& parameters, platform::Interaction& ui, platform::Progress* progress, Computation& out) {
    // Cancelling also fails as Invalid, so it is not told here either.
    Status st = computeAll(inst, request, table, parameters, ui, progress, out);
    // Refusals were told where they arose; a file that failed is told here.
    if (!st && st.kind() != ErrorKind::Invalid) ui.message(st.message());
    return st;
}

}  // namespace tavir::analysis::indicators
