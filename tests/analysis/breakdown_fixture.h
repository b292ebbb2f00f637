// A small installation for breakdowns, in two years.
#pragma once

#include "../app/installation_fixture.h"
#include "analysis/breakdown_window.h"
#include "platform/scripted_interaction.h"
#include "registry/analysis_request.h"

namespace tavir::analysis {

using platform::Decimal;

// Districts 5 "Береговой", 7 "Озерный", 9 "Пустой" (never reports) and the
// city 101 "Тарвин". Facilities 310 (district 5, kind 2, settlement 3),
// 700 (district 7, kind 1) and 720 (district 7, kind 3).
//
// Form 40, monthly: table 1 (SM 2, A 3) with rows "1", "2" (sex mark "ж"),
// "3" (unique codes 1, 2, 3), table 2 (SM 2, A 1) with row "9" (unique
// code 9), table 3 (SM 2, A 36) with rows "31" … "33". In 2026, months 1
// to 3: facility 310 reports m in every value column of row 1, 10 m of
// row 2 and 1000 m of row 9; facility 700 reports 100 m of row 1; 720
// reports 5 of row 1 in month 1 only. In 2025 the rows are named
// "… 2025", table 1 has only two value columns, and 310 reports 2 m of
// row 1.
//
// Form 44, yearly, table 1 (SM 2, A 1) row "1": 310 reports 1, 700 2, the
// consolidated reports 21005 and 21101 4 and 8, and the unknown facility
// 999 (district 7) 16.
class BreakdownFixture : public fixture::InstallationFixture {
public:
    static constexpr int kYear = 2026;
    static constexpr int kOldYear = 2025;

    BreakdownFixture() {
        regions({{5, "Береговой"}, {7, "Озерный"}, {9, "Пустой"}, {101, "Тарвин"}});
        facilities({facility(310, 5, "Больница", 2, 3), facility(700, 7, "Поликлиника", 1, 1),
                    facility(720, 7, "Амбулатория", 3, 2)});
        write<data::Viduch>(dir() / "VIDUCH.dat", {{1, "Поликлиники"}, {2, "Больницы"}, {3, "Амбулатории"}});
        for (int year : {kYear, kOldYear}) {
            const std::string suffix = year == kYear ? "" : " " + std::to_string(year);
            forms(year, {form(40, "40", "Сведения", 1), form(44, "44", "Годовой", 0)});
            std::vector<data::Tabl> tables{fixture::table(40, 1, 2, year == kYear ? 3 : 2), fixture::table(40, 2, 2, 1),
                                           fixture::table(40, 3, 2, 36), fixture::table(44, 1, 2, 1)};
            write<data::Tabl>(file(year, "Tabl.dat"), tables);
            std::vector<data::Grafa> columns;
            for (int c = 3; c <= (year == kYear ? 5 : 4); ++c)
                columns.push_back(fixture::column(40, 1, c, "Графа " + std::to_string(c) + suffix, 0));
            columns.push_back(fixture::column(40, 2, 3, "Всего", 0));
            for (int c = 3; c <= 38; ++c) columns.push_back(fixture::column(40, 3, c, "Г" + std::to_string(c), 0));
            columns.push_back(fixture::column(44, 1, 3, "Число", 0));
            write<data::Grafa>(file(year, "Grafa.dat"), columns);
            data::Stroka female = fixture::row(40, 1, 2, 2, "2");
            female.POL = "ж";
            write<data::Stroka>(file(year, "Stroka.dat"),
                                {fixture::row(40, 1, 1, 1, "1", "Первая" + suffix), female,
                                 fixture::row(40, 1, 3, 3, "3"), fixture::row(40, 2, 9, 1, "9"),
                                 fixture::row(40, 3, 31, 1, "31"), fixture::row(40, 3, 32, 2, "32"),
                                 fixture::row(40, 3, 33, 3, "33"), fixture::row(44, 1, 41, 1, "1")});
        }
        std::vector<data::Otchet> records;
        for (int m = 1; m <= 3; ++m) {
            records.push_back(value(700, 7, m, 1, 1, 100 * m));
            records.push_back(value(310, 5, m, 1, 1, m));
            records.push_back(value(310, 5, m, 1, 2, 10 * m));
            records.push_back(value(310, 5, m, 2, 9, 1000 * m));
        }
        records.push_back(value(720, 7, 1, 1, 1, 5));
        write<data::Otchet>(file(kYear, "F0040.dat"), records);
        std::vector<data::Otchet> old;
        for (int m = 1; m <= 3; ++m) old.push_back(value(310, 5, m, 1, 1, 2 * m));
        write<data::Otchet>(file(kOldYear, "F0040.dat"), old);
        write<data::Otchet>(file(kYear, "F0044.dat"),
                            {value(310, 5, 0, 1, 41, 1), value(700, 7, 0, 1, 41, 2), value(21005, 5, 0, 1, 41, 4),
                             value(21101, 101, 0, 1, 41, 8), value(999, 7, 0, 1, 41, 16)});
    }

    // A record with `units` in every value column.
    static data::Otchet value(int facility, int district, int month, int table, int row, int units) {
        data::Otchet o;
        o.CODUCH = facility;
        o.CODREG = district;
        o.MES = month;
        o.CODTAB = table;
        o.UNICODSTR = row;
        for (auto& d : o.DATA) d = Decimal::fromMilli(units * 1000);
        return o;
    }
    std::filesystem::path file(int year, const std::string& name) const { return dir() / data::yearDirName(year) / name; }

    registry::AnalysisRequest request(int form = 40, int64_t lower = 1, int64_t upper = 1) const {
        registry::AnalysisRequest r;
        r.form = form;
        r.periodType = form == 40 ? 1 : 0;
        r.lower = form == 40 ? lower : 0;
        r.upper = form == 40 ? upper : 0;
        r.year = kYear;
        r.title = "Тарвинская область";
        return r;
    }

    // An open window for the request.
    std::unique_ptr<BreakdownWindow> window(const registry::AnalysisRequest& r) {
        state.globYear = kYear;
        auto w = std::make_unique<BreakdownWindow>(installation(), state, ui, r);
        ensure(w->open());
        return w;
    }

    // The values of a result row as whole numbers.
    static std::vector<int64_t> units(const ResultRow& row) {
        std::vector<int64_t> out;
        for (Decimal d : row.DATA) out.push_back(d.milli() / 1000);
        return out;
    }

    app::SharedState state;
    platform::ScriptedInteraction ui;
};

}  // namespace tavir::analysis
