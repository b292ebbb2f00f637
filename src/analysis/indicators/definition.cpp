/*
 * Reads an indicator table's definition from the record files and the table's own text files.
 * listTables and readTable turn TablP records into IndicatorTable through fromRecord, which
 * unpacks the positional parameters of NAMEL. loadDefinition then gathers the year's form types,
 * splits the table's POKAS records into formula steps and source items grouped by consecutive form
 * and row, reads the column descriptions from GrafaP, and adds ".MDS" rows and ".MDV" sources when
 * the table's special code asks for them. Entries that do not read are told through the
 * interaction and skipped rather than failing the load.
 */
#include "analysis/indicators/definition.h"

#include "data/dictionary.h"
#include "data/records.h"
#include "platform/cp1251.h"
#include "platform/numeric_text.h"
#include "platform/text.h"

#include <algorithm>
#include <map>

namespace tavir::analysis::indicators {

using platform::ErrorKind;
using platform::Status;

namespace {

constexpr size_t kNameWidth = 150;
constexpr size_t kHeadingWidth = 80;
constexpr int kDefaultPrintWidth = 9;
constexpr int kStartOfYear = 20, kLowerBound = 21, kUpperBound = 22;

// Characters first … first + count − 1 (counting from 1) of a line.
std::string chars(std::string_view line, size_t first, size_t count) {
    std::string out;
    size_t pos = 0, index = 1;
    // Positions count code points, not bytes, so a column means the same for multi-byte text; a
    // line shorter than the field gives what it has, e.g. chars("ab", 2, 3) is "b".
    while (pos < line.size() && index < first + count) {
        const size_t start = pos;
        platform::nextCodePoint(line, pos);
        if (index >= first) out.append(line.substr(start, pos - start));
        ++index;
    }
    return out;
}

// A positional number field: blank reads as 0, anything else that is not a
// whole number does not read.
std::optional<int64_t> numberField(std::string_view line, size_t first, size_t count) {
    const std::string text = chars(line, first, count);
    // An empty result, as for a field past the end of the line, also counts as blank and reads 0;
    // readListedSources relies on this to end a line's pairs.
    if (text.find_first_not_of(' ') == std::string::npos) return 0;
    return platform::parseIntegerStrict(text);
}

int leadingNumber(std::string_view text) {
    const auto v = platform::parseIntegerStrict(text);
    return v ? static_cast<int>(*v) : 0;
}

IndicatorTable fromRecord(const data::Tabl& t) {
    IndicatorTable out;
    out.number = t.UNICODT;
    out.form = t.CODFORM;
    out.name = platform::cutToWidth(t.NAME, kNameWidth);
    out.columns = t.A;
    out.type = t.TYPE;
    out.special = t.SM;
    readPackedParameters(t.NAMEL, out);
    return out;
}

std::filesystem::path tableFile(const data::Installation& inst, int table, std::string_view extension) {
    return inst.resolve(std::to_string(table) + std::string(extension));
}

}  // namespace

void readPackedParameters(std::string_view namel, IndicatorTable& table) {
    // NAMEL positions: first year 1-4, last year 6-9, template 11-25 trimmed on both sides,
    // successor 30-34. A field that does not parse reads 0, so a table without years is valid in
    // no positive year.
    table.firstYear = leadingNumber(chars(namel, 1, 4));
    table.lastYear = leadingNumber(chars(namel, 6, 4));
    table.templateName = std::string(platform::trimRight(chars(namel, 11, 15)));
    table.templateName.erase(0, table.templateName.find_first_not_of(' '));
    table.successor = leadingNumber(chars(namel, 30, 5));
}

Status listTables(const data::Installation& inst, int form, int year, std::vector<IndicatorTable>& out) {
    out.clear();
    std::vector<data::Tabl> all;
    if (Status st = data::readAll(inst.tablPFile(), all, data::label::tablP); !st) return st;
    for (const data::Tabl& t : all) {
        IndicatorTable table = fromRecord(t);
        if ((form == 0 || table.form == form) && table.validIn(year)) out.push_back(std::move(table));
    }
    // Sorted after filtering; tables with the same number get no defined order, std::sort not
    // being stable.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
    return Status::ok();
}

Status readTable(const data::Installation& inst, int number, IndicatorTable& out) {
    data::RecordFile<data::Tabl> file(inst.tablPFile(), data::label::tablP);
    if (Status st = file.open(); !st) return st;
    auto cursor = file.equal("KEYUNICODT", {number});
    data::Tabl t;
    if (cursor.next(t)) {
        out = fromRecord(t);
        return Status::ok();
    }
    // An empty cursor means either a read error, returned as it is, or no record of that number;
    // only the first record found is used.
    if (!cursor.status()) return cursor.status();
    return Status::fail(ErrorKind::NotFound, "Нет показателя " + std::to_string(number));
}

std::vector<ListedRow> readListedRows(const std::vector<std::string>& lines) {
    std::vector<ListedRow> rows;
    for (const std::string& line : lines) {
        const auto unicod = numberField(line, 1, 5), population = numberField(line, 7, 2),
                   number = numberField(line, 15, 3);
        // A blank or zero row code skips the line without a message, which also drops blank lines;
        // population 7-8 and number 15-17 must read as whole numbers.
        if (!unicod || *unicod == 0 || !population || !number) continue;
        ListedRow r;
        r.unicod = static_cast<int>(*unicod);
        r.population = static_cast<int>(*population);
        // Columns: row code 1-5, population 7-8, code 10-14 trimmed on both sides, number 15-17,
        // name from 20.
        r.code = std::string(platform::trimRight(chars(line, 10, 5)));
        r.code.erase(0, r.code.find_first_not_of(' '));
        r.number = static_cast<int>(*number);
        r.name = std::string(platform::trimRight(chars(line, 20, 200)));
        rows.push_back(std::move(r));
    }
    return rows;
}

std::vector<SourceGroup> readListedSources(const std::vector<std::string>& lines, int table, platform::Interaction& ui) {
    const std::string error = "Ошибка в " + std::to_string(table) + ".mdv";
    std::vector<SourceGroup> out;
    int form = 0;
    for (const std::string& line : lines) {
        if (platform::trimRight(line).empty()) continue;
        // Columns: row 1-5, form 6-9, sign 10, table 11-15, pairs from 16; a line shorter than 10
        // characters has an empty sign, which is accepted.
        const auto row = numberField(line, 1, 5), lineForm = numberField(line, 6, 4), code = numberField(line, 11, 5);
        const std::string sign = chars(line, 10, 1);
        if (!row || !lineForm || !code || (sign != " " && sign != "-" && !sign.empty())) {
            ui.message(error);
            continue;
        }
        // A blank or zero form carries over the form of the line above; with none yet, the line is
        // refused below.
        if (*lineForm != 0) form = static_cast<int>(*lineForm);
        SourceGroup g;
        g.form = form;
        g.row = static_cast<int>(*row);
        g.table = static_cast<int>(*code);
        g.subtract = sign == "-";
        bool bad = false;
        for (int k = 1;; ++k) {
            // Pair k starts at 7k + 9 (16, 23, 30 …): a 3-character column, a 3-character slot,
            // one separator. A blank or zero 4-character field there, also past the line's end,
            // ends the pairs; a 41st pair or a slot outside 1 … 40 spoils the line.
            const size_t at = static_cast<size_t>(7 * k + 9);
            const auto ends = numberField(line, at, 4);
            if (ends && *ends == 0) break;
            const auto column = numberField(line, at, 3), slot = numberField(line, at + 3, 3);
            if (k > kSlots || !column || !slot || !isSlot(static_cast<int>(*slot))) {
                bad = true;
                break;
            }
            g.items.push_back({static_cast<int>(*column), static_cast<int>(*slot), 0, 0});
        }
        // A line that does not read whole is left out: half of its pairs
        // would give a wrong value rather than a visibly missing one.
        if (bad || form == 0) {
            ui.message(error);
            continue;
        }
        out.push_back(std::move(g));
    }
    return out;
}

Status loadDefinition(const data::Installation& inst, const IndicatorTable& table, int year, int64_t lower,
                      int64_t upper, platform::Interaction& ui, Definition& out) {
    // Reset first so nothing of an earlier definition survives; the given range is the start of
    // the one POK:MES widens.
    out = Definition{};
    out.table = table;
    out.lower = lower;
    out.upper = upper;

    std::map<int, int> formTypes;
    {
        std::vector<data::Forma> forms;
        if (Status st = data::readAll(inst.formaFile(year), forms); !st) return st;
        // A form code listed twice keeps the TIP of its last record.
        for (const data::Forma& f : forms) formTypes[f.UNICOD] = f.TIP;
    }
    std::vector<data::Pokas> items;
    if (Status st = data::RecordFile<data::Pokas>(inst.pokasFile())
                        .forEachEqual("KEYUNICODP", {table.number}, [&](const data::Pokas& p) { items.push_back(p); });
        !st) {
        return st;
    }
    for (const data::Pokas& p : items) {
        // Records with NUM above 0 are formula steps, the others source items; both keep the order
        // forEachEqual gives.
        if (p.NUM > 0) {
            // Target CODGRP must be a slot and operand CODGR 0 … 40; UNICODSTR must be a slot only
            // under a fraction condition (CODFORM above 10), where it names the numerator.
            if (!isSlot(p.CODGRP) || p.CODGR > kSlots || p.CODGR < 0 ||
                (p.CODFORM > 10 && p.UNICODSTR > kSlots)) {
                ui.message(kBadStepMessage);  // told for every step dropped
                continue;
            }
            out.steps.push_back({p.CODGRP, p.CODGR, p.HISLO, p.SNAK, p.CODFORM, p.UNICODSTR});
            continue;
        }
        // Slot 0 is kept: it ends the group's reading where it stands.
        if (p.CODGRP < 0 || p.CODGRP > kSlots) {
            ui.message(kBadStepMessage);
            continue;
        }
        SourceItem item{p.CODGR, p.CODGRP, static_cast<int>(p.HISLO), p.MES};
        // A required period outside the range widens it: with 3 … 5, an item of MES 7 makes it 3 …
        // 7.
        if (p.MES != 0) {
            out.lower = std::min<int64_t>(out.lower, p.MES);
            out.upper = std::max<int64_t>(out.upper, p.MES);
        }
        if (p.SNAK == kStartOfYear) {
            item.period = 1;
            out.yearStartItems = true;
        } else if (p.SNAK == kLowerBound) {
            item.period = out.lower;
        } else if (p.SNAK == kUpperBound) {
            item.period = out.upper;
        }
        // Items join the last group only while form and row repeat; the same pair met again after
        // another opens a new group, whose table comes from its first record. Items beyond 40 in a
        // group are dropped without a message.
        if (out.sources.empty() || out.sources.back().form != p.CODFORM || out.sources.back().row != p.UNICODSTR) {
            SourceGroup g;
            g.form = p.CODFORM;
            g.table = p.CODTABL;
            g.row = p.UNICODSTR;
            auto t = formTypes.find(p.CODFORM);
            g.formType = t == formTypes.end() ? 0 : t->second;
            out.sources.push_back(std::move(g));
        }
        if (out.sources.back().items.size() < kSlots) out.sources.back().items.push_back(item);
    }
    if (out.sources.empty()) {
        ui.message(kNoItemsMessage);
        return Status::fail(ErrorKind::Invalid, std::string(kNoItemsMessage));
    }

    std::vector<data::Grafa> columns;
    if (Status st = data::RecordFile<data::Grafa>(inst.grafaPFile(), data::label::grafaP)
                        .forEachEqual("GRA1", {table.form, table.number},
                                      [&](const data::Grafa& g) { columns.push_back(g); });
        !st) {
        return st;
    }
    // One column per slot up to TAB:A, at most 40; a number without a GrafaP record keeps only its
    // number and the defaults.
    for (int k = 1; k <= std::min(table.columns, kSlots); ++k) {
        IndicatorColumn c;
        c.number = k;
        auto g = std::find_if(columns.begin(), columns.end(), [&](const auto& x) { return x.COD == k; });
        if (g != columns.end()) {
            c.heading = platform::cutToWidth(g->NAME, kHeadingWidth);
            c.shortHeading = g->NAMEL;
            std::string_view format = g->FORMAT;
            // The adaptive flag is removed before the picture is parsed, so the stored format and
            // the picture never include it.
            c.adaptive = !format.empty() && format.front() == '1';
            if (c.adaptive) format.remove_prefix(1);
            c.format = std::string(format);
            c.picture = platform::parsePicture(format);
            c.printWidth = g->L > 0 ? g->L : kDefaultPrintWidth;
        }
        out.columns.push_back(std::move(c));
    }

    // A missing or unreadable text file is told; the computation goes on without it.
    auto lines = [&](std::string_view extension, std::vector<std::string>& out) {
        Status st = platform::readTextLines(tableFile(inst, table.number, extension), out);
        if (!st) ui.message(st.message());
        return st.isOk();
    };
    std::vector<std::string> text;
    if (table.rowFiles() && lines(".MDS", text)) out.listedRows = readListedRows(text);
    if (table.sourceFile() && lines(".MDV", text)) {
        out.listedSources = readListedSources(text, table.number, ui);
        // Form types are filled in here, after reading, since readListedSources knows only the
        // form codes a line names.
        for (SourceGroup& g : out.listedSources) {
            auto t = formTypes.find(g.form);
            g.formType = t == formTypes.end() ? 0 : t->second;
        }
    }
    return Status::ok();
}

}  // namespace tavir::analysis::indicators
