/*
 * Builds a demo working directory from the reference TSVs of a data directory. The facility list
 * is read and scaled to the wanted count before any directory is made, so a bad count leaves
 * nothing on disk. Each year's reference files are loaded into keyed files and read back as a
 * Reference, and these drive the generator. The facility registry is written only after
 * generation, because the generator adds facilities of its own. Value files, import files, help,
 * pictures, templates and blank forms follow, and the README comes last, from the filled summary.
 */
#include "demo/demo.h"

#include "demo/office_files.h"

#include "data/dictionary.h"
#include "data/paths.h"
#include "data/record_binding.h"
#include "data/records.h"
#include "data/tsv_records.h"
#include "demo/import_files.h"
#include "demo/office_files.h"
#include "demo/pictures.h"
#include "demo/rng.h"
#include "demo/text_table.h"
#include "platform/cp1251.h"
#include "platform/text.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <sstream>

namespace tavir::demo {

namespace fs = std::filesystem;
using platform::ErrorKind;
using platform::Status;

namespace {

// Every file-system failure of this file is reported as ErrorKind::Io with the given text.
Status ioFail(const std::string& what) { return Status::fail(ErrorKind::Io, what); }

// Loads a reference TSV into a new keyed file through the loader of tavir-cli load.
Status loadInto(std::istream& in, std::string_view label, const fs::path& target, const std::string& source) {
    data::LoadReport report;
    // The label must name a file definition known to data::findFile, because its result is
    // dereferenced. The load report is filled but not used here.
    Status st = data::loadTsv(*data::findFile(label), target, in, report);
    // Prefixes the source's name, a file path or a fixed name such as "BOLN.dat", so the message
    // tells which input failed; the error kind is kept.
    if (!st) return Status::fail(st.kind(), source + ": " + st.message());
    return st;
}

Status loadFile(const fs::path& dataDir, const std::string& name, std::string_view label, const fs::path& target) {
    std::ifstream in(dataDir / name);
    // A missing source file is NotFound rather than Io, with the full path in the message.
    if (!in) return Status::fail(ErrorKind::NotFound, "Нет файла " + (dataDir / name).string());
    return loadInto(in, label, target, (dataDir / name).string());
}

// Creates the keyed file with the definition of the label and no records; value files and
// Sapki.tps, WWOD.dat start this way.
Status createEmpty(std::string_view label, const fs::path& path) { return platform::KeyedFile::create(*data::findFile(label), path); }

// --- Facilities ------------------------------------------------------------

Status readFacilities(const fs::path& file, std::vector<data::Bolnbol>& out) {
    // Reads bolnbol.tsv directly rather than loading it, so the list can be scaled before it is
    // written as BOLN.dat.
    std::ifstream in(file);
    if (!in) return Status::fail(ErrorKind::NotFound, "Нет файла " + file.string());
    const platform::FileDef& def = *data::findFile(data::label::bolnbol);
    data::TsvDecoder decoder(def);
    // One Record is reused for every line; fromRecord copies it into a new Bolnbol before the next
    // decode overwrites it.
    platform::Record record(def);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        if (n == 1) {
            if (Status st = decoder.readHeader(line); !st) return st;
            continue;
        }
        // Blank lines are skipped, but they still advance n, so later line numbers stay true.
        if (line.empty()) continue;
        if (Status st = decoder.decode(line, record); !st) return Status::fail(st.kind(), file.string() + ", строка " + std::to_string(n) + ": " + st.message());
        data::Bolnbol b;
        data::fromRecord(record, b);
        out.push_back(b);
    }
    return Status::ok();
}

// Village posts and practices of the rural districts may be left out of a
// smaller demo; the facilities that something of the demo relies on stay.
bool droppable(const data::Bolnbol& b) {
    // Only kinds 3, 5 and 6 of districts below 100, with SEL 2, an empty S and no end year can go;
    // SEL 2 is also what the added facilities get below.
    return (b.VID == 3 || b.VID == 5 || b.VID == 6) && b.SEL == 2 && b.S.empty() && b.EYEAR == 0 && b.CODREG < 100;
}

// "Алексеевская ЦРБ" -> "Алексеевской ЦРБ".
std::string genitive(const std::string& hospital) {
    // Only the exact byte suffix is replaced and only when the name is longer than it; any other
    // name, and the empty name of a district without a VID 1 facility, comes back unchanged.
    const std::string ending = "ая ЦРБ";
    if (hospital.size() > ending.size() && hospital.compare(hospital.size() - ending.size(), ending.size(), ending) == 0) {
        return hospital.substr(0, hospital.size() - ending.size()) + "ой ЦРБ";
    }
    return hospital;
}

Status scaleFacilities(std::vector<data::Bolnbol>& list, int wanted) {
    // A wanted count of 0 keeps the list as read, as DemoOptions documents.
    if (wanted == 0 || wanted == int(list.size())) return Status::ok();
    if (wanted < int(list.size())) {
        // Drop the last village facilities of every district in turn.
        std::map<int, std::vector<size_t>> byDistrict;
        // Indices are pushed in list order, so the back of each district's vector is its last
        // droppable facility.
        for (size_t i = 0; i < list.size(); ++i) {
            if (droppable(list[i])) byDistrict[list[i].CODREG].push_back(i);
        }
        // A set of indices rather than erasing in place, so the kept facilities keep their order
        // and the indices stay valid while dropping.
        std::set<size_t> drop;
        const size_t need = list.size() - size_t(wanted);
        // Round-robin over districts in code order, one facility each per round. Example: three
        // districts with two droppable each and need 4 drop one from each in round 1, then one
        // from the first district in round 2. The loop ends when a round finds every list empty.
        for (bool any = true; any && drop.size() < need;) {
            any = false;
            for (auto& [d, idx] : byDistrict) {
                if (idx.empty() || drop.size() >= need) continue;
                drop.insert(idx.back());
                idx.pop_back();
                any = true;
            }
        }
        if (drop.size() < need) {
            // The message gives the smallest count reachable by dropping all droppable facilities,
            // i.e. the list size less the drops made.
            return Status::fail(ErrorKind::Invalid, "Учреждений должно быть не меньше " + std::to_string(list.size() - drop.size()));
        }
        std::vector<data::Bolnbol> kept;
        for (size_t i = 0; i < list.size(); ++i) {
            if (!drop.count(i)) kept.push_back(list[i]);
        }
        list = std::move(kept);
        return Status::ok();
    }
    // More facilities: further village hospitals, practices and posts of the rural districts, in turn.
    std::map<int, int> lastCode;
    std::map<int, std::string> hospital;
    for (const data::Bolnbol& b : list) {
        if (b.CODREG >= 100) continue;
        lastCode[b.CODREG] = std::max(lastCode[b.CODREG], b.UNICOD);
        if (b.VID == 1) hospital[b.CODREG] = b.NAZV;
    }
    int number = 1;
    // Each pass of the outer loop adds at most one facility per district, and all facilities of
    // one pass share the same number.
    while (int(list.size()) < wanted) {
        bool added = false;
        for (auto& [d, code] : lastCode) {
            if (int(list.size()) >= wanted) break;
            // A district whose code has reached xx99 gets no more, so added codes never cross into
            // the next hundred. Example: last code 1298 gives 1299, then the district is skipped.
            if (code % 100 == 99) continue;
            ++code;
            static const std::array<std::pair<int, const char*>, 3> kKinds{{{3, "Участковая больница"}, {5, "Врачебная амбулатория"}, {6, "ФАП"}}};
            // The kind cycles with the list size: every new facility changes the size, so
            // consecutive additions take kinds 3, 5 and 6 in turn.
            const auto& [kind, title] = kKinds[size_t(list.size() % kKinds.size())];
            data::Bolnbol b;
            b.UNICOD = code;
            b.CODREG = d;
            b.VID = kind;
            // Names are cut to 50 by cutToWidth to fit the name field.
            b.NAZV = platform::cutToWidth(std::string(title) + " № " + std::to_string(number) + " " + genitive(hospital[d]), 50);
            b.SEL = 2;
            b.SYEAR = 2000;
            list.push_back(b);
            added = true;
        }
        ++number;
        // A pass that added nothing means every district reached xx99, so the current size is
        // reported as the most possible.
        if (!added) return Status::fail(ErrorKind::Invalid, "Учреждений может быть не больше " + std::to_string(list.size()));
    }
    // Sorting by district, then code, places the added facilities among those of their district;
    // stable_sort keeps equal keys in their order.
    std::stable_sort(list.begin(), list.end(), [](const data::Bolnbol& a, const data::Bolnbol& b) {
        return a.CODREG != b.CODREG ? a.CODREG < b.CODREG : a.UNICOD < b.UNICOD;
    });
    return Status::ok();
}

// Writes the list as TSV text in memory, header first, then feeds it through the same loader as
// the other reference files, so the registry gets the loader's checks too.
Status loadFacilities(const std::vector<data::Bolnbol>& list, const fs::path& target) {
    const platform::FileDef& def = *data::findFile(data::label::bolnbol);
    std::string text;
    for (const std::string& c : data::tsvColumns(def)) text += (text.empty() ? "" : "\t") + c;
    text += '\n';
    platform::Record record(def);
    for (const data::Bolnbol& b : list) {
        data::toRecord(b, record);
        std::string line;
        if (Status st = data::encodeTsvLine(record, line); !st) return st;
        text += line + '\n';
    }
    std::istringstream in(text);
    return loadInto(in, data::label::bolnbol, target, "BOLN.dat");
}

// Facilities of a VID absent from kinds.tsv keep Facility's defaults for size, forms and profiles,
// so the generator gives them no plan-based reports.
Status describeFacilities(const fs::path& dataDir, const std::vector<data::Bolnbol>& list, uint64_t seed, std::vector<Facility>& out) {
    TextTable kinds;
    if (Status st = kinds.read(dataDir / "kinds.tsv"); !st) return st;
    std::map<int, size_t> byKind;
    // A VID listed twice in kinds.tsv takes its last row.
    for (size_t i = 0; i < kinds.size(); ++i) byKind[kinds.integer(i, "VID")] = i;
    for (const data::Bolnbol& b : list) {
        Facility f;
        f.rec = b;
        auto k = byKind.find(b.VID);
        if (k != byKind.end()) {
            // Each facility's Rng is keyed by the seed, the tag 1 and its code, so its size does
            // not depend on its position in the list or on how many facilities there are.
            Rng rng(keyOf({int64_t(seed), 1, b.UNICOD}));
            f.size = rng.uniform(kinds.number(k->second, "SMIN"), kinds.number(k->second, "SMAX"));
            f.forms = kinds.integers(k->second, "FORMS");
            for (int p : kinds.integers(k->second, "PROFILES")) f.profiles.push_back(p);
        }
        out.push_back(std::move(f));
    }
    return Status::ok();
}

// region1.tsv gives every district's code and name; districts.tsv adds population, urban share and
// map position by code, and districts missing from it keep DistrictInfo's defaults.
Status readDistricts(const fs::path& dataDir, std::vector<DistrictInfo>& out) {
    TextTable regions, extra;
    if (Status st = regions.read(dataDir / "region1.tsv"); !st) return st;
    if (Status st = extra.read(dataDir / "districts.tsv"); !st) return st;
    std::map<int, size_t> byCode;
    // A code repeated in districts.tsv takes its last row.
    for (size_t i = 0; i < extra.size(); ++i) byCode[extra.integer(i, "CODREG")] = i;
    for (size_t i = 0; i < regions.size(); ++i) {
        DistrictInfo d;
        d.code = regions.integer(i, "REG:CODREG");
        d.name = regions.text(i, "REG:NAME");
        if (auto it = byCode.find(d.code); it != byCode.end()) {
            d.population = extra.integer(it->second, "POPULATION");
            d.urbanPercent = extra.integer(it->second, "URBAN");
            d.x = extra.integer(it->second, "X");
            d.y = extra.integer(it->second, "Y");
        }
        out.push_back(d);
    }
    return Status::ok();
}

// --- Text files ------------------------------------------------------------

Status writeText(const fs::path& path, const std::vector<std::string>& lines) {
    // Every text file of the installation is written in Windows-1251; failures carry the target
    // path.
    Status st = platform::writeTextLinesCp1251(path, lines);
    if (!st) return Status::fail(st.kind(), path.string() + ": " + st.message());
    return st;
}

// A text file of the sources copied in Windows-1251.
Status copyText(const fs::path& from, const fs::path& to) {
    std::vector<std::string> lines;
    if (Status st = platform::readTextLines(from, lines); !st) return st;
    return writeText(to, lines);
}

Status writeDeadlines(const fs::path& dataDir, const fs::path& target) {
    TextTable t;
    if (Status st = t.read(dataDir / "sroki.tsv"); !st) return st;
    std::vector<std::string> lines;
    // Each line is the form number padded on the left to 4, then the text.
    for (size_t i = 0; i < t.size(); ++i) lines.push_back(platform::padLeft(t.text(i, "FORM"), 4) + t.text(i, "TEXT"));
    return writeText(target, lines);
}

// The TEXT column holds a topic's lines joined by '|'. Example: "a|b|" gives the lines "a", "b"
// and "". help.TXT gets one line per topic, the picture padded to 20 then the title, and the
// topics go back to the caller for their pictures.
Status writeHelp(const fs::path& dataDir, const fs::path& dir, std::vector<HelpTopic>& topics) {
    TextTable t;
    if (Status st = t.read(dataDir / "help.tsv"); !st) return st;
    std::vector<std::string> lines;
    for (size_t i = 0; i < t.size(); ++i) {
        HelpTopic topic{t.text(i, "PICTURE"), t.text(i, "TITLE"), {}};
        std::string text = t.text(i, "TEXT");
        for (size_t start = 0;;) {
            const size_t bar = text.find('|', start);
            topic.lines.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
        lines.push_back(platform::padRight(topic.picture, 20) + topic.title);
        topics.push_back(std::move(topic));
    }
    return writeText(dir / "help.TXT", lines);
}

// --- Value files -------------------------------------------------------------

Status writeValueFile(const fs::path& path, const FormRef& form, const std::vector<Report>* reports, int64_t& count) {
    // The file is created even without reports, so every form of every year has a value file,
    // possibly empty.
    if (Status st = createEmpty(data::label::otchet, path); !st) return st;
    if (!reports || reports->empty()) return Status::ok();
    data::RecordFile<data::Otchet> file(path);
    if (Status st = file.open(); !st) return st;
    // All records of the file are added in one transaction, which takes effect on commit; a failed
    // add returns before commit.
    platform::Transaction tx(file);
    for (const Report& r : *reports) {
        // A report can give several records, and count is incremented per record. It keeps adding
        // across calls, as the caller passes summary.valueRecords.
        for (data::Otchet o : toRecords(form, r)) {
            if (Status st = file.add(o); !st) {
                return Status::fail(st.kind(), path.string() + ": " + st.message());
            }
            ++count;
        }
    }
    return tx.commit();
}

// type is the form's TIP: 0 yearly, 1 month, 2 quarter, 3 half-year. Others, such as the weekly
// and daily types the generator uses, fall back to a plain "period" text.
std::string periodText(int type, int64_t period) {
    switch (type) {
        case 0: return "годовой";
        case 1: return "месяц " + std::to_string(period);
        case 2: return std::to_string(period) + " квартал";
        case 3: return std::to_string(period) + " полугодие";
        default: return "период " + std::to_string(period);
    }
}

// The fixed text describes the generated directory; the lists come from the summary. Periods are
// worded by the form's TIP in ref, so every form named in a violation or registry case must exist
// there.
Status writeReadme(const fs::path& path, const DemoSummary& s, const Reference& ref) {
    std::ostringstream out;
    out << "Демонстрационная установка «Тарвинская область»\n"
           "================================================\n\n"
           "Рабочий каталог программы с вымышленными данными: 26 районов (коды 1–26),\n"
           "города Тарвин (101) и Ольмов (102), областные ЛПУ (201), ведомственные ЛПУ (202);\n"
        << s.facilities << " учреждений. Отчетные годы: 2025 (полностью) и 2026 (текущий: месячные\n"
           "отчеты по ноябрь, квартальные по 3 квартал, 1 полугодие, часть годовых).\n\n"
           "Что здесь есть\n"
           "  BOLN.dat, REGION1.dat, VIDUCH.dat       учреждения, районы, виды учреждений\n"
           "  USER1.dat, NAMEPROG.tps, WWOD.dat       настройки (департамент, вся область), программа\n"
           "  2025/, 2026/                            формы, таблицы, строки, графы, расчеты, контроли,\n"
           "                                          межформенные контроли, сроки, файлы отчетов F*.dat\n"
           "  TablP.dat, GrafaP.dat, POKAS.dat,       определения показателей; 7.MDS, 7.MDV, 13.MDS, 13.MDV,\n"
           "  SapkiP.tps                              14.MDV — показатели по текстовым файлам; SapkiP.tps —\n"
           "                                          сохраненная шапка списка показателя 1\n"
           "  RASRES.tps, RASRESN.tps                 сохраненные разрезы (3)\n"
           "  SpisMF.TXT                              список межформенных контролей\n"
           "  help.TXT, help*.bmp, karta.bmp          справка и карта области\n"
           "  Images/                                 слои карты районов (схемы 1–7, классы 1–5)\n"
           "  import/                                 файлы для загрузки отчетов, которых еще нет в базе\n"
           "  export/, impfile/, temp1/, doc/, XLS/   рабочие папки\n\n"
           "Файлы для загрузки (import/)\n";
    for (const std::string& n : s.importFiles) out << "  " << n << '\n';
    out << "\nФайлы для проверки загрузки (import/)\n";
    for (const ImportCase& c : s.importCases) out << "  " << c.file << ": " << c.what << '\n';
    out << "\nНамеренные нарушения контролей\n";
    for (const Violation& v : s.violations) {
        const FormRef& f = ref.form(v.form);
        out << "  " << v.year << ", форма " << v.form << ", " << periodText(f.forma.TIP, v.period) << ", учреждение "
            << v.facility << " (" << v.rules << "): " << v.what << '\n';
    }
    out << "\nВсе остальные отчеты удовлетворяют расчетам таблиц и контролям.\n";
    out << "\nОсобые случаи для списков отчетов и полноты сдачи\n";
    for (const RegistryCase& c : s.registryCases) {
        const FormRef& f = ref.form(c.form);
        out << "  " << c.year << ", форма " << c.form << ", " << periodText(f.forma.TIP, c.period) << ", код "
            << c.facility << ": " << c.what << '\n';
    }
    out << "\nПоказатели, на которых видны правила расчета\n"
           "  10  коечный фонд (форма 016/у, тип 0: все три режима): коек на начало года (на 1 период),\n"
           "      на конец первого и последнего месяца периода, выписано в среднем за месяц (деление на\n"
           "      число периодов; дробные знаки по величине), койко-дней на койку (без формата),\n"
           "      изменение числа коек (вычитание)\n"
           "  11  летальность (форма 016/у): строка выбирается в окне строк; умерло в декабре (период 12\n"
           "      расширяет диапазон); при выписанных меньше 5 — дробь \"умерло/выписано\"; выше 100% — 100;\n"
           "      свой шаблон RAS1.xls. По ЛПУ, строка 2, месяцы 1–11 2026 г.: дробь у госпиталя МСЧ МВД\n"
           "      (терапевтическое отделение на 5 коек закрыто с нового года, в январе выписаны последние\n"
           "      пациенты, один умер), 100 у онкологического диспансера (койки паллиативные, умирает больше,\n"
           "      чем выписывается)\n"
           "  12  заболеваемость по территориям (тип 20: только по нозологиям): областные ЛПУ, города, районы\n"
           "  13  по списку строк 13.MDS и источникам 13.MDV (пустая форма — форма предыдущей строки)\n"
           "  14  по районам из 14.MDV: строка 10.0 минус строка 10.1 (\"-\"), по две пары граф\n"
           "  15  материнская смертность на 1000 жителей (форма 950): в марте 2026 г. умерла одна женщина\n"
           "      в Тарвине; за месяцы 1–11 по области это десятитысячные доли — дробные знаки по величине\n"
           "  Показатель 1 показывается по сохраненной шапке SapkiP.tps. \"Группировать по населению\":\n"
           "  Березовский район (около 8 200 жителей) — группа I, Луговской (около 13 400) — группа II.\n";
    out << "  Районы и города, не сдавшие отчет: у большинства форм отчитываются не все районы,\n"
           "  например форму 117 сдают только некоторые учреждения (нулевые строки полноты по районам).\n";
    // The stream state is checked after the whole text is written, so both a failed open and a
    // failed write give the Io error.
    std::ofstream f(path);
    f << out.str();
    if (!f) return ioFail("Не записан файл " + path.string());
    return Status::ok();
}

}  // namespace

// TAVIR_SOURCE_DIR is fixed at build time, so this points into the source tree the program was
// built from.
fs::path defaultDataDir() { return fs::path(TAVIR_SOURCE_DIR) / "data" / "demo"; }

Status buildDemo(const DemoOptions& options, DemoSummary& summary) {
    std::error_code ec;
    const fs::path dir = options.dir;
    // The error_code overloads keep these checks from throwing; if exists fails it yields false
    // and the build goes on.
    if (fs::exists(dir, ec) && !fs::is_empty(dir, ec)) {
        return Status::fail(ErrorKind::Invalid, "Каталог " + dir.string() + " не пуст: демонстрационная установка пишется в новый каталог");
    }
    const fs::path& src = options.dataDir;
    std::vector<data::Bolnbol> facilities;
    if (Status st = readFacilities(src / "bolnbol.tsv", facilities); !st) return st;
    if (Status st = scaleFacilities(facilities, options.facilities); !st) return st;
    // The empty name creates the target directory itself, before its subfolders.
    for (const char* sub : {"", "temp1", "export", "import", "impfile", "doc", "XLS", "Images"}) {
        fs::create_directories(dir / sub, ec);
        if (ec) return ioFail("Не создан каталог " + (dir / sub).string() + ": " + ec.message());
    }
    const data::Installation inst(dir);

    // Reference files of both years.
    static const std::vector<std::pair<std::string, std::string_view>> kYearFiles{
        {"forma.tsv", data::label::forma},       {"tabl.tsv", data::label::tabl},         {"stroka.tsv", data::label::stroka},
        {"grafa.tsv", data::label::grafa},       {"Rash.tsv", data::label::rash},         {"ContrStr.tsv", data::label::contrStr},
        {"ContrGr.tsv", data::label::contrGr},   {"ContrTab.tsv", data::label::contrTab}, {"ContrMF.tsv", data::label::contrMF}};
    // Gives the target file name of each year-file label; at() needs every label of kYearFiles to
    // be listed here.
    static const std::map<std::string_view, std::string> kYearNames{
        {data::label::forma, "Forma.dat"},       {data::label::tabl, "Tabl.dat"},         {data::label::stroka, "Stroka.dat"},
        {data::label::grafa, "Grafa.dat"},       {data::label::rash, "Rash.dat"},         {data::label::contrStr, "ContrStr.dat"},
        {data::label::contrGr, "ContrGr.dat"},   {data::label::contrTab, "ContrTab.dat"}, {data::label::contrMF, "ContrMF.dat"}};
    std::map<int, Reference> references;
    // The same TSVs are loaded into each year's directory, so both years start from identical
    // reference files.
    for (int year = kFirstYear; year <= kLastYear; ++year) {
        const fs::path yd = dir / data::yearDirName(year);
        fs::create_directories(yd, ec);
        if (ec) return ioFail("Не создан каталог " + yd.string() + ": " + ec.message());
        for (const auto& [name, label] : kYearFiles) {
            if (Status st = loadFile(src, name, label, yd / kYearNames.at(label)); !st) return st;
        }
        if (Status st = createEmpty(data::label::sapki, yd / "Sapki.tps"); !st) return st;
        // The references are read back from the keyed files just written, so the generator works
        // from what the program will read.
        if (Status st = references[year].read(yd); !st) return st;
        // The deadlines come from the same sroki.tsv for every year.
        if (Status st = writeDeadlines(src, yd / "sroki.txt"); !st) return st;
    }

    // Registry, settings and analysis files (the facility registry once the
    // reports are made, which add facilities of their own).
    static const std::vector<std::tuple<std::string, std::string_view, std::string>> kTopFiles{
        {"region1.tsv", data::label::region1, "REGION1.dat"}, {"viduch.tsv", data::label::viduch, "VIDUCH.dat"},
        {"USER1.tsv", data::label::user1, "USER1.dat"},       {"NameProg.tsv", data::label::nameProg, "NAMEPROG.tps"},
        {"Pokas.tsv", data::label::pokas, "POKAS.dat"},       {"TablP.tsv", data::label::tablP, "TablP.dat"},
        {"GrafaP.tsv", data::label::grafaP, "GrafaP.dat"},    {"RASRES.tsv", data::label::rasres, "RASRES.tps"},
        {"RASRESN.tsv", data::label::rasresn, "RASRESN.tps"}, {"SapkiP.tsv", data::label::sapkiP, "SapkiP.tps"}};
    for (const auto& [name, label, target] : kTopFiles) {
        if (Status st = loadFile(src, name, label, dir / target); !st) return st;
    }
    // The data-entry file starts empty.
    if (Status st = createEmpty(data::label::wwod, dir / "WWOD.dat"); !st) return st;
    if (Status st = copyText(src / "SpisMF.txt", dir / "SpisMF.TXT"); !st) return st;
    if (Status st = copyText(src / "7.MDS", dir / "7.MDS"); !st) return st;
    if (Status st = copyText(src / "7.MDV", dir / "7.MDV"); !st) return st;
    for (const char* name : {"13.MDS", "13.MDV", "14.MDV"}) {
        if (Status st = copyText(src / name, dir / name); !st) return st;
    }

    // Report values.
    std::vector<Facility> described;
    // Facilities are described after scaling, so added facilities get sizes and forms from their
    // kinds too.
    if (Status st = describeFacilities(src, facilities, options.seed, described); !st) return st;
    std::vector<DistrictInfo> districts;
    if (Status st = readDistricts(src, districts); !st) return st;
    Plan plan;
    if (Status st = plan.read(src); !st) return st;
    Generated generated;
    // The input holds pointers to locals of this function; generation finishes before they go out
    // of scope.
    const GenerationInput input{&references, &described, &districts, &plan, options.seed};
    if (Status st = generateValues(input, generated); !st) return st;
    // The registry gets the generated facilities that are absent from the reference list, so
    // stored reports can refer to them.
    std::vector<data::Bolnbol> registry = facilities;
    registry.insert(registry.end(), generated.unlistedFacilities.begin(), generated.unlistedFacilities.end());
    if (Status st = loadFacilities(registry, inst.bolnFile()); !st) return st;
    // Every form of each year's reference gets a file, and forms without generated reports get an
    // empty one.
    for (int year = kFirstYear; year <= kLastYear; ++year) {
        for (const auto& [code, form] : references.at(year).forms) {
            auto it = generated.files.find({year, code});
            const std::vector<Report>* reports = it == generated.files.end() ? nullptr : &it->second;
            if (Status st = writeValueFile(inst.valueFile(year, code), form, reports, summary.valueRecords); !st) return st;
        }
    }
    // Import files hold the reports the generator withheld from the value files; both calls use
    // the last year's reference.
    if (Status st = writeImportFiles(dir / "import", references.at(kLastYear), generated.withheld, summary.importFiles); !st) return st;
    if (Status st = writeImportCases(dir / "import", references.at(kLastYear), generated, described, summary.importCases); !st) return st;

    // Pictures and help.
    std::vector<HelpTopic> topics;
    if (Status st = writeHelp(src, dir, topics); !st) return st;
    for (const HelpTopic& t : topics) {
        // karta.bmp is named among the help topics but is drawn from the districts by
        // writeRegionMap below.
        if (platform::equalsIgnoreAsciiCase(t.picture, "karta.bmp")) continue;
        if (Status st = writeHelpPicture(dir / t.picture, t); !st) return st;
    }
    if (Status st = writeRegionMap(dir / "karta.bmp", districts); !st) return st;
    if (Status st = writeMapImages(dir / "Images", districts); !st) return st;
    if (Status st = writeTemplates(dir / "XLS", references.at(kLastYear)); !st) return st;
    if (Status st = writeBlankForms(dir / "doc", references.at(kLastYear)); !st) return st;

    // Counts the scaled list, without the facilities the generator added.
    summary.facilities = int(facilities.size());
    summary.violations = generated.violations;
    summary.registryCases = generated.registryCases;
    // Period texts in the README follow the first year's form types.
    return writeReadme(dir / "README.txt", summary, references.at(kFirstYear));
}

}  // namespace tavir::demo
