// tavir-cli import-old: old-format exchange files of a folder listed, or
// loaded for one facility or for all of them.

#include "cli/args.h"
#include "cli/batch_port.h"
#include "cli/commands.h"
#include "exchange/old_format_import.h"
#include "exchange/report_export.h"

#include <algorithm>
#include <ostream>

namespace tavir::cli {

namespace {

// Lists or loads old-format files from the --from folder. The procedure gets the year, subject and
// folder through SharedState, and its questions and messages go to the error stream, so standard
// output carries only TSV.
int run(Context& ctx, const std::vector<std::string>& argv) {
    Args args;
    std::string error;
    if (!args.parse(argv,
                    {{"--from", true}, {"--list", false}, {"--facility", true}, {"--all", false},
                     {"--skip-check", false}, {"--on-errors", true}},
                    0, error)) {
        return usageError(ctx, error);
    }
    if (!args.has("--from")) return usageError(ctx, "не указан параметр --from");
    // Without --list, exactly one of --facility and --all is required: having both or neither
    // makes the two has() results equal. With --list, neither option is checked.
    if (!args.has("--list") && args.has("--facility") == args.has("--all")) {
        return usageError(ctx, "нужен один из параметров --facility и --all");
    }
    // Defaults to stop; any word other than continue or stop is a usage error.
    const std::string onErrors = args.has("--on-errors") ? *args.value("--on-errors") : "stop";
    if (onErrors != "continue" && onErrors != "stop") return usageError(ctx, "--on-errors принимает continue или stop");
    std::optional<int64_t> facility;
    if (args.has("--facility")) {
        // The code is parsed before any file is read, so a non-numeric code is a usage error
        // rather than a failure.
        facility = args.integer("--facility");
        if (!facility) return usageError(ctx, "неверный код учреждения " + *args.value("--facility"));
    }

    const data::Installation inst(ctx.workdir);
    app::SharedState state;
    state.globYear = ctx.year;
    app::Subject subject;
    if (auto st = installationSubject(inst, subject); !st) return fail(ctx, st.message());
    state.setSubject(subject);
    state.setExchangePath(*args.value("--from"));
    CliInteraction ui(ctx.err);
    // The --on-errors answer is set before the procedure runs, as a number: 1 for continue and 2
    // for stop.
    ui.answerQuestions(onErrors == "continue" ? 1 : 2);
    ErrorStreamViews views(ctx.err);
    exchange::OldFormatImport import(inst, state, ui, views);
    // Runs before both branches below; on false the command exits with failure and writes no
    // message of its own.
    if (!import.proceed()) return kExitFailure;

    // Forms come first, then facilities. The first column tags each line so a reader can tell the
    // two kinds apart.
    if (args.has("--list")) {
        for (const auto& f : import.files()) {
            ctx.out << "форма\t" << f.UNICODFOR << '\t' << f.MES << '\t' << tsvCell(f.NAMEFOR) << '\t' << tsvCell(f.name)
                    << '\n';
        }
        for (const auto& f : import.facilities()) {
            ctx.out << "ЛПУ\t" << f.district << '\t' << tsvCell(f.districtName) << '\t' << f.code << '\t'
                    << tsvCell(f.name) << '\t' << f.localDistrict << '\n';
        }
        return kExitOk;
    }
    import.markAll(true);
    if (facility) {
        import.option = exchange::OldFormatImport::kChosenFacility;
        const auto& list = import.facilities();
        // The first facility whose code equals the parsed number is selected by its index in
        // facilities(). A code absent from the files ends the command.
        auto it = std::find_if(list.begin(), list.end(), [&](const auto& f) { return f.code == *facility; });
        if (it == list.end()) return fail(ctx, "учреждения " + *args.value("--facility") + " нет в файлах");
        import.selectFacility(size_t(it - list.begin()));
    } else {
        import.option = exchange::OldFormatImport::kAllFacilities;
    }
    // --skip-check is passed to load, and result lines are printed only when load succeeds.
    if (!import.load(args.has("--skip-check"))) return kExitFailure;
    // One TSV line per result, in the order results() gives them; text fields go through tsvCell.
    for (const auto& r : import.results()) {
        ctx.out << r.period << '\t' << r.form << '\t' << tsvCell(r.formName) << '\t' << r.facility << '\t'
                << tsvCell(r.facilityName) << '\t' << tsvCell(r.outcome) << '\n';
    }
    return kExitOk;
}

}  // namespace

// The command's name, summary, help text and handler, as the registry in commands.cpp lists them.
extern const Command importOldCommand{
    "import-old",
    "загрузка отчетов из старого формата",
    "Использование: tavir-cli import-old --from ПУТЬ [--list] [--facility У | --all] [--skip-check]\n"
    "                  [--on-errors continue|stop]\n"
    "Загружает файлы старого формата (W + форма + символ + период + .dat) из папки ПУТЬ в файлы\n"
    "рабочего года. Отчет, который уже есть, не удаляется.\n"
    "  --list              вывести файлы (TSV: \"форма\", код, период, наименование, файл) и учреждения\n"
    "                      (\"ЛПУ\", район из файла, район, код, учреждение, район по справочнику)\n"
    "  --facility У        загрузить отчеты учреждения У (\"Выбрать из списка\")\n"
    "  --all               загрузить отчеты всех учреждений (\"все ЛПУ\")\n"
    "  --skip-check        без проверки наличия отчета: добавляются только строки, которых еще нет\n"
    "  --on-errors continue|stop  ответ на вопрос об ошибках контроля (по умолчанию stop)\n"
    "Выводит строки результата (TSV: период, форма, наименование, учреждение, наименование,\n"
    "записей или \"УДАЛИТЕ СТАРЫЙ ОТЧЕТ \"); сообщения - в стандартный поток ошибок.\n",
    run,
};

}  // namespace tavir::cli
