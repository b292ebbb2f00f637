/*
 * Stores named breakdown definitions and their cells, and turns a definition back into a mark
 * list. A definition's number is found with nextDefinitionNumber over listDefinitions, its name is
 * written by addDefinition, and its cells are written by saveDefinitionCells. loadDefinition later
 * reads the cells for one year and period. It rebuilds each mark's descriptions from that year's
 * row, table and column files, since cells keep only form, row, value index and year.
 */
#include "analysis/breakdown_definitions.h"

#include "data/dictionary.h"
#include "platform/text.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace tavir::analysis {

using platform::Status;

namespace {

// When existence can't be checked, exists returns false, so creation is attempted before opening.
template <class T>
Status openOrCreate(data::RecordFile<T>& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file.path(), ec)) {
        if (Status st = platform::KeyedFile::create(file.def(), file.path()); !st) return st;
    }
    return file.open();
}

constexpr size_t kNameWidth = 120;
constexpr size_t kColumnNameWidth = 100;
constexpr size_t kRowCodeWidth = 9;

}  // namespace

Status listDefinitions(const data::Installation& installation, std::vector<data::Rasresn>& out) {
    out.clear();
    std::error_code ec;
    // No file yet means no definitions: an empty list with an ok status.
    if (!std::filesystem::exists(installation.rasresnFile(), ec)) return Status::ok();
    data::RecordFile<data::Rasresn> file(installation.rasresnFile());
    return file.forEachEqual("RAN:KEYID", {}, [&](const data::Rasresn& r) { out.push_back(r); });
}

// Numbers 1, 4, 2 give 5; an empty list gives 1.
int nextDefinitionNumber(const std::vector<data::Rasresn>& definitions) {
    int largest = 0;
    for (const data::Rasresn& d : definitions) largest = std::max(largest, d.IDQW);
    return largest + 1;
}

Status addDefinition(const data::Installation& installation, int number, const std::string& name) {
    data::RecordFile<data::Rasresn> file(installation.rasresnFile());
    if (Status st = openOrCreate(file); !st) return st;
    data::Rasresn rec;
    rec.IDQW = number;
    rec.NAME = name;
    Status st = file.add(rec);
    file.close();
    return st;
}

Status saveDefinitionCells(const data::Installation& installation, int number, const std::vector<Mark>& marks) {
    data::RecordFile<data::Rasres> file(installation.rasresFile());
    if (Status st = openOrCreate(file); !st) return st;
    Status st;
    {
        // Removal of the old cells and adding of the new ones share one transaction, and commit
        // runs only if every step succeeded.
        platform::Transaction tx(file);
        st = tx.status();
        // Positions are gathered first and removed only after the cursor has finished.
        std::vector<int64_t> old;
        if (st) {
            auto cursor = file.equal("RAZ:KEYID", {number});
            data::Rasres r;
            while (cursor.next(r)) old.push_back(r.position);
            st = cursor.status();
        }
        for (size_t i = 0; st && i < old.size(); ++i) st = file.remove(old[i]);
        for (size_t i = 0; st && i < marks.size(); ++i) {
            const Mark& m = marks[i];
            data::Rasres r;
            r.IDQW = number;
            // Cells are renumbered from 1 in list order; names and periods aren't stored, as
            // loadDefinition rebuilds them.
            r.NN = static_cast<int>(i) + 1;
            r.YEAR = m.YEAR;
            r.FORMA = m.FORMA;
            r.UNICODSTR = m.UNICODSTR;
            r.GR = m.GR;
            st = file.add(r);
        }
        if (st) st = tx.commit();
    }
    file.close();
    return st;
}

Status loadDefinition(const data::Installation& installation, int number, int year, int64_t mes1, int64_t mes2,
                      std::vector<Mark>& out) {
    out.clear();
    std::vector<data::Rasres> cells;
    data::RecordFile<data::Rasres> file(installation.rasresFile());
    if (Status st = file.forEachEqual("RAZ:KEYID", {number}, [&](const data::Rasres& r) { cells.push_back(r); }); !st)
        return st;

    // A form absent from the form file reads as type 0 here, so its marks are treated as yearly.
    std::map<int, int> periodTypes;  // form -> FOR:TIP
    {
        data::RecordFile<data::Forma> forma(installation.formaFile(year));
        if (Status st = forma.forEachEqual("FOR:KEYUNICOD", {}, [&](const data::Forma& f) { periodTypes[f.UNICOD] = f.TIP; }); !st)
            return st;
    }
    data::RecordFile<data::Stroka> stroka(installation.strokaFile(year));
    data::RecordFile<data::Tabl> tabl(installation.tablFile(year));
    data::RecordFile<data::Grafa> grafa(installation.grafaFile(year));
    for (auto* f : std::initializer_list<platform::KeyedFile*>{&stroka, &tabl, &grafa}) {
        if (Status st = f->open(); !st) return st;
    }
    for (const data::Rasres& cell : cells) {
        Mark m;
        // Every mark gets the requested year, whatever year the cell was saved with.
        m.YEAR = year;
        m.FORMA = cell.FORMA;
        m.UNICODSTR = cell.UNICODSTR;
        m.GR = cell.GR;
        m.periodType = periodTypes[cell.FORMA];
        // A yearly form (type 0) gets period 0–0, as the Mark rule requires.
        m.MES1 = m.periodType == 0 ? 0 : mes1;
        m.MES2 = m.periodType == 0 ? 0 : mes2;
        // When the row or its table isn't found, the shift stays 0, and CODTABL stays 0.
        int sm = 0;
        data::Stroka s;
        auto rows = stroka.equal("STR:KEYUNICOD", {cell.FORMA, cell.UNICODSTR});
        if (rows.next(s)) {
            m.CODTABL = s.CODTABL;
            m.CODSTR = platform::cutToWidth(s.CODSTR, kRowCodeWidth);
            std::string description = s.NAME;
            // NAME "X" with POL "м" and CODMKB "A1" gives "X/м A1", cut to 120 characters.
            if (!platform::trimRight(s.POL).empty()) description += "/" + s.POL;
            m.NAMESTR = platform::cutToWidth(description + " " + s.CODMKB, kNameWidth);
            data::Tabl t;
            auto tables = tabl.equal("TAB:TAB1", {cell.FORMA, s.CODTABL});
            if (tables.next(t)) sm = t.SM;
        }
        // The stored value index is shifted by the table's SM: GR 3 with SM 10 looks up column 13.
        m.CODGR = cell.GR + sm;
        data::Grafa g;
        auto columns = grafa.equal("GRA:GRA1", {cell.FORMA, m.CODTABL, m.CODGR});
        if (columns.next(g)) {
            m.NAMEGR = platform::cutToWidth(g.NAME, kColumnNameWidth);
            m.FORMATGR = g.FORMAT;
        } else {
            m.NAMEGR = "???" + std::to_string(m.CODGR);
        }
        out.push_back(std::move(m));
    }
    for (size_t i = 0; i < out.size(); ++i) out[i].NN = static_cast<int>(i) + 1;
    return Status::ok();
}

}  // namespace tavir::analysis
