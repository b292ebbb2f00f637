// tavir-cli import-dbf: the billing program's dBase tables of a folder listed
// or loaded as the reports of one facility.

#include "app/startup.h"
#include "cli/args.h"
#include "cli/batch_port.h"
#include "cli/commands.h"
#include "exchange/dbf_import.h"
#include "platform/numeric_text.h"

#include <algorithm>
#include <ostream>
#include <set>
#include <sstream>

namespace tavir::cli {

namespace {

// Checks the arguments, picks the district and facility through the import procedure, and reads
// the folder's tables. It then either prints that list, or marks tables and loads them. Every
// failure before the load ends the command with a message, and nothing is loaded.
int run(Context& ctx, const std::vector<std::string>& argv) {
    Args args;
    std::string error;
    if (!args.parse(argv,
                    {{"--from", true}, {"--district", true}, {"--facility", true}, {"--list", false},
                     {"--files", true}, {"--into", true}, {"--period-from-name", false}},
                    0, error)) {
        return usageError(ctx, error);
    }
    // The three options are checked one by one, so only the first missing one is named.
    for (const char* required : {"--from", "--district", "--facility"}) {
        if (!args.has(required)) return usageError(ctx, std::string("не указан параметр ") + required);
    }
    if (args.has("--into") && args.has("--period-from-name")) {
        return usageError(ctx, "--into и --period-from-name исключают друг друга");
    }
    std::optional<std::pair<int64_t, int64_t>> into;
    if (const std::string* v = args.value("--into")) {
        // Splits at the first colon: "2023:4" gives year 2023 and month 4. "2023" has no colon, so
        // month stays empty and the value is rejected. Year must lie in 1900..9999 and month in
        // 0..99.
        const size_t colon = v->find(':');
        const auto year = platform::parseIntegerStrict(v->substr(0, colon));
        const auto month = colon == std::string::npos ? std::nullopt : platform::parseIntegerStrict(v->substr(colon + 1));
        if (!year || !month || *year < 1900 || *year > 9999 || *month < 0 || *month > 99) {
            return usageError(ctx, "неверный период --into " + *v + " (нужно ГОД:МЕСЯЦ)");
        }
        into = {*year, *month};
    }

    const data::Installation inst(ctx.workdir);
    app::Subject subject;
    if (auto st = installationSubject(inst, subject); !st) return fail(ctx, st.message());
    // The procedure's messages are this command's output.
    CliInteraction ui(ctx.out);
    // Both answers are set on ui, under these list titles, before the procedure is built and
    // before chooseFacility runs.
    ui.choose("РАЙОНЫ", *args.value("--district"));
    ui.choose("Учреждения УЗ Тарвинской области", *args.value("--facility"));
    exchange::DbfImport import(inst, ui, ctx.year, subject, app::currentCalendarMonth());
    bool chosen = false;
    // A successful call can still leave nothing chosen, and that case gets its own message naming
    // the facility and district.
    if (auto st = import.chooseFacility(chosen); !st) return fail(ctx, st.message());
    if (!chosen) return fail(ctx, "учреждение " + *args.value("--facility") + " района " + *args.value("--district") + " не выбрано");
    if (auto st = import.listFolder(*args.value("--from")); !st) return fail(ctx, st.message());
    // This is a reference into the procedure's own list: setting MARK below is how the selection
    // reaches load.
    auto& files = import.files();

    // Listing comes before the empty-folder check, so an empty folder lists nothing and still
    // exits with success. The marks printed are those the procedure set while reading the folder.
    // Unreadable tables also write their reason on the error stream.
    if (args.has("--list")) {
        for (const auto& f : files) {
            ctx.out << (f.MARK ? "1" : "0") << '\t' << f.YEAR << '\t' << f.MES << '\t' << f.CODFORM << '\t' << f.TIP
                    << '\t' << tsvCell(f.S) << '\t' << f.ZAP << '\n';
            if (f.TIP == exchange::kUnreadable) ctx.err << f.reason << '\n';
        }
        return kExitOk;
    }
    if (files.empty()) return fail(ctx, "в папке " + import.folder().string() + " нет таблиц *.dbf");
    if (const std::string* names = args.value("--files")) {
        std::stringstream list(*names);
        std::string name;
        // Each name is compared exactly with S, and the first match is marked. One unknown name
        // stops the command before load is reached. A trailing comma adds no empty name.
        while (std::getline(list, name, ',')) {
            auto it = std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.S == name; });
            if (it == files.end()) return fail(ctx, "таблицы " + name + " нет в папке " + import.folder().string());
            it->MARK = true;
        }
    } else {
        for (auto& f : files) f.MARK = true;
    }
    // Without --into, targetYear and targetMonth are left untouched here.
    if (into) {
        import.targetYear = int(into->first);
        import.targetMonth = int(into->second);
    }
    import.loadInto = !args.has("--period-from-name");
    import.load(0);
    return kExitOk;
}

}  // namespace

extern const Command importDbfCommand{
    "import-dbf",
    "загрузка отчетов из DBF файлов (ПП счета ОМС)",
    "Использование: tavir-cli import-dbf --from ПУТЬ --district Р --facility У [--list]\n"
    "                  [--files ИМЯ[,…]] [--into ГОД:МЕСЯЦ | --period-from-name]\n"
    "Загружает таблицы dBase программы счетов ОМС из папки ПУТЬ как отчеты учреждения У района Р.\n"
    "  --list              вывести список таблиц (TSV: отметка, год, месяц, форма, тип, файл, записей)\n"
    "  --files ИМЯ,…       загрузить только эти таблицы (без него - все)\n"
    "  --into ГОД:МЕСЯЦ    загружать в этот год и месяц (квартал); без него - рабочий год и\n"
    "                      предыдущий месяц\n"
    "  --period-from-name  год и месяц каждой таблицы из ее имени\n"
    "Сообщения загрузки и итоговая строка \"ГОТОВО \" выводятся в стандартный вывод.\n",
    run,
};

}  // namespace tavir::cli
