// tavir-cli import --from PATH …: report import from the exchange files of a
// folder, as the import windows run it.

#include "cli/args.h"
#include "cli/batch_port.h"
#include "cli/commands.h"
#include "exchange/report_export.h"
#include "exchange/report_import.h"
#include "platform/number_format.h"

#include <algorithm>
#include <ostream>

namespace tavir::cli {

namespace {

// A missing option takes the fallback; any text other than "yes" or "no" returns false and leaves
// value unchanged.
bool yesNo(const Args& args, const char* option, const std::string& fallback, bool& value) {
    const std::string text = args.has(option) ? *args.value(option) : fallback;
    if (text != "yes" && text != "no") return false;
    value = text == "yes";
    return true;
}

// Checks the options, runs the import with the installation's subject, answers its questions from
// the options, and prints the found files or the load results as TSV.
int run(Context& ctx, const std::vector<std::string>& argv) {
    Args args;
    std::string error;
    if (!args.parse(argv,
                    {{"--from", true}, {"--consolidated"}, {"--list"}, {"--facility", true}, {"--all"},
                     {"--replace", true}, {"--on-errors", true}, {"--other-year", true}, {"--move"}},
                    0, error)) {
        return usageError(ctx, error);
    }
    if (!args.has("--from")) return usageError(ctx, "не указан параметр --from");
    // A single facility and all facilities cannot be asked for together.
    if (args.has("--facility") && args.has("--all")) return usageError(ctx, "--facility и --all вместе не задаются");
    std::optional<int64_t> facility;
    if (args.has("--facility")) {
        facility = args.integer("--facility");
        if (!facility) return usageError(ctx, "неверный код ЛПУ " + *args.value("--facility"));
    }
    bool replace = false, continueOnErrors = false, otherYear = false;
    if (!yesNo(args, "--replace", "no", replace)) return usageError(ctx, "--replace принимает yes или no");
    if (!yesNo(args, "--other-year", "no", otherYear)) return usageError(ctx, "--other-year принимает yes или no");
    const std::string onErrors = args.has("--on-errors") ? *args.value("--on-errors") : "stop";
    if (onErrors != "continue" && onErrors != "stop") {
        return usageError(ctx, "--on-errors принимает continue или stop");
    }
    continueOnErrors = onErrors == "continue";

    const data::Installation inst(ctx.workdir);
    app::SharedState state;
    state.globYear = ctx.year;
    app::Subject subject;
    if (auto st = installationSubject(inst, subject); !st) return fail(ctx, st.message());
    state.setSubject(subject);
    CliInteraction ui(ctx.err);
    // Questions are answered by how their text begins: control errors, an existing report, and a
    // file from another year; 1 means continue or yes, 2 means stop or no.
    ui.answerQuestionsStarting(std::string(exchange::kImportControlErrors), continueOnErrors ? 1 : 2);
    ui.answerQuestionsStarting("ОТЧЕТ ЛПУ ", replace ? 1 : 2);
    ui.answerQuestionsStarting("Файл ", otherYear ? 1 : 2);
    ErrorStreamViews views(ctx.err);
    exchange::ReportImport import(inst, state, ui, views);
    // The exchange path and the consolidated flag are set before proceed(), which runs after open
    // succeeds.
    if (!import.open()) return kExitFailure;
    import.setExchangePath(*args.value("--from"));
    import.consolidated = args.has("--consolidated");
    if (!import.proceed()) return kExitFailure;

    // List mode: the facility name is the last matching facility's name, or empty when none
    // matches.
    if (args.has("--list")) {
        for (const auto& line : import.lines()) {
            std::string name;
            for (const auto& f : import.facilities()) {
                if (f.code == line.facility) name = f.name;
            }
            ctx.out << line.form << '\t' << line.period << '\t' << line.facility << '\t' << tsvCell(name) << '\t'
                    << tsvCell(import.fileText(line)) << '\n';
        }
        return kExitOk;
    }

    // A named facility must be in the exchange files; --all, or a single facility in the files,
    // takes every facility; otherwise the command stops.
    const auto& facilities = import.facilities();
    std::vector<int> chosen;
    if (facility) {
        if (std::none_of(facilities.begin(), facilities.end(), [&](const auto& f) { return f.code == *facility; })) {
            return fail(ctx, "ЛПУ " + std::to_string(*facility) + " нет в файлах обмена");
        }
        chosen.push_back(static_cast<int>(*facility));
    } else if (args.has("--all") || facilities.size() == 1) {
        for (const auto& f : facilities) chosen.push_back(f.code);
    } else {
        return fail(ctx, "в файлах обмена несколько ЛПУ: укажите --facility или --all");
    }

    // Consolidated reports are loaded line by line by index, only for lines whose facility was
    // chosen.
    if (import.consolidated) {
        // The consolidated window loads one line at a time.
        for (size_t i = 0; i < import.lines().size(); ++i) {
            const int code = import.lines()[i].facility;
            if (std::find(chosen.begin(), chosen.end(), code) != chosen.end()) import.loadConsolidated(i);
        }
    } else if (chosen.size() == 1 && !args.has("--all")) {
        import.option = exchange::ReportImport::kChosenFacility;
        const auto it = std::find_if(facilities.begin(), facilities.end(),
                                     [&](const auto& f) { return f.code == chosen.front(); });
        import.selectFacility(static_cast<size_t>(it - facilities.begin()));
        import.loadMarked();
    } else {
        import.option = exchange::ReportImport::kAllFacilities;
        import.markAll(true);
        import.loadMarked();
    }
    // One line per load result: period, form, form name, facility, facility name, outcome.
    for (const auto& r : import.results()) {
        ctx.out << r.period << '\t' << r.form << '\t' << tsvCell(r.formName) << '\t' << r.facility << '\t'
                << tsvCell(r.facilityName) << '\t' << tsvCell(r.outcome) << '\n';
    }
    // Files are moved only after the results have been printed.
    if (args.has("--move")) import.moveFiles();
    return kExitOk;
}

}  // namespace

// Registers the command by name, one-line summary and help text, with run as its handler.
extern const Command importCommand{
    "import",
    "загрузка отчетов из файлов обмена",
    "Использование: tavir-cli import --from ПУТЬ [--consolidated] [--list] [--facility Ф | --all]\n"
    "                 [--replace yes|no] [--on-errors continue|stop] [--other-year yes|no] [--move]\n"
    "Загружает отчеты из файлов обмена (*.dat) папки ПУТЬ (\"\\\" - разделитель; путь без \":\" -\n"
    "от рабочей папки) в файлы рабочего года. --list выводит по строке TSV на каждую найденную\n"
    "комбинацию: форма, период, ЛПУ, наименование ЛПУ, файл; иначе - по строке на каждый\n"
    "результат загрузки: период, форма, наименование формы, ЛПУ, наименование ЛПУ, итог.\n"
    "  --consolidated           сводные отчеты (файлы ssw…)\n"
    "  --facility Ф, --all      отчеты одного ЛПУ или всех (одно ЛПУ в файлах - без них)\n"
    "  --replace yes|no         удалять ли существующий отчет (по умолчанию no)\n"
    "  --on-errors continue|stop  ответ на вопрос об ошибках контроля (по умолчанию stop)\n"
    "  --other-year yes|no      загружать ли файлы, выгруженные в другом рабочем году (по умолчанию no)\n"
    "  --move                   после загрузки переместить файлы в папку impfile\n",
    run,
};

}  // namespace tavir::cli
