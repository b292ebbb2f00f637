/*
 * Checks that each of the three import case files produced by the demo build shows the problem it
 * is listed for, by reading them back next to the demo installation's reference tables for the
 * last year. The first file must hold exactly one row whose form is absent from the form table and
 * exactly one whose form exists but whose row does not. The second must fail to read. The third,
 * in the old record layout, must cover two districts and two facilities, and only one of those
 * facilities may have that period stored.
 */
#include "data/record_binding.h"
#include "data/records.h"
#include "demo_fixture.h"
#include "exchange/dbf_import.h"

#include <gtest/gtest.h>

#include <set>

namespace tavir::demo::test {
namespace {

namespace fs = std::filesystem;

// The import folder's case files show what they are listed for.
TEST(DemoImportCases, EachFileShowsItsCase) {
    const BuiltDemo& demo = builtDemo();
    ASSERT_TRUE(demo.status) << demo.status.message();
    ASSERT_EQ(demo.summary.importCases.size(), 3u);
    const fs::path dir = demo.dir / "import";
    const data::Installation inst(demo.dir);

    exchange::BillingTable faults;
    ASSERT_TRUE(exchange::readBillingTable(dir / demo.summary.importCases[0].file, faults));
    std::vector<data::Forma> forms;
    ASSERT_TRUE(data::readAll(inst.formaFile(kLastYear), forms));
    std::vector<data::Stroka> rows;
    ASSERT_TRUE(data::readAll(inst.strokaFile(kLastYear), rows));
    // A row with an unknown form counts only toward unknownForms, because the row check applies
    // only when the form is known, so no row is counted twice.
    int unknownForms = 0, unknownRows = 0;
    for (const auto& r : faults.rows) {
        const bool formKnown = std::any_of(forms.begin(), forms.end(), [&](const auto& f) { return f.UNICOD == r.form; });
        const bool rowKnown = std::any_of(rows.begin(), rows.end(), [&](const auto& s) {
            return s.CODFORM == r.form && s.UNICOD == r.row;
        });
        unknownForms += !formKnown;
        unknownRows += formKnown && !rowKnown;
    }
    EXPECT_EQ(unknownForms, 1);
    EXPECT_EQ(unknownRows, 1);

    exchange::BillingTable broken;
    EXPECT_FALSE(exchange::readBillingTable(dir / demo.summary.importCases[1].file, broken));

    // Old format: facilities of two districts, the first one's report stored.
    const std::string old = demo.summary.importCases[2].file;
    std::vector<data::Otchet> records;
    ASSERT_TRUE(data::readAll(dir / old, records, data::label::otchetOld));
    std::set<int> districts, facilities;
    for (const auto& o : records) {
        districts.insert(o.CODREG);
        facilities.insert(o.CODUCH);
    }
    EXPECT_EQ(districts.size(), 2u);
    ASSERT_EQ(facilities.size(), 2u);
    // The form is read from characters 1 to 4 of the name and the period from characters 6 and 7;
    // a name shaped like "x0012y03" would give form 12 and period 3.
    const int form = std::stoi(old.substr(1, 4)), period = std::stoi(old.substr(6, 2));
    std::vector<data::Otchet> stored;
    ASSERT_TRUE(data::readAll(inst.valueFile(kLastYear, form), stored));
    auto has = [&](int facility) {
        return std::any_of(stored.begin(), stored.end(), [&](const auto& o) { return o.CODUCH == facility && o.MES == period; });
    };
    // The set is ordered, so begin and rbegin are the two different facilities. The inequality
    // holds when exactly one of them has a record for the period, whichever one it is.
    EXPECT_TRUE(has(*facilities.begin()) != has(*facilities.rbegin()));
}

}  // namespace
}  // namespace tavir::demo::test
