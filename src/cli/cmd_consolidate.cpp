// tavir-cli consolidate --form F …: the consolidation of a request as the
// window "Свод" shows it, table by table; its controls, its comparison with
// the year before, or the export of one table.

#include "analysis/consolidation_window.h"
#include "cli/analysis_args.h"
#include "cli/args.h"
#include "cli/batch_port.h"
#include "cli/commands.h"
#include "cli/report_args.h"
#include "data/record_binding.h"
#include "exchange/report_export.h"
#include "platform/desktop_opener.h"
#include "platform/number_format.h"
#include "platform/numeric_text.h"
#include "registry/report_list.h"
#include "registry/report_scan.h"

#include <ostream>

namespace tavir::cli {

namespace {

// Checks the options, reads the request and opens the window, then produces one kind of output
// only: the exchange file, the control lines, one table's Excel work copy, or TSV rows.
int run(Context& ctx, const std::vector<std::string>& argv) {
    Args args;
    std::string error;
    if (!args.parse(argv,
                    {{"--form", true}, {"--from", true}, {"--to", true}, {"--district", true}, {"--reports", true},
                     {"--no-column-kinds"}, {"--table", true}, {"--filled-only"}, {"--check"},
                     {"--compare-previous-year"}, {"--excel"}, {"--export-to", true}},
                    0, error)) {
        return usageError(ctx, error);
    }
    // --table must be an integer, so args.integer("--table") below is nullopt only when the option
    // is absent.
    if (args.has("--table") && !args.integer("--table")) {
        return usageError(ctx, "неверное значение --table " + *args.value("--table"));
    }
    if (args.has("--excel") && !args.has("--table")) return usageError(ctx, "--excel выгружает одну таблицу: нужен --table");
    int status = kExitOk;
    // This form of readAnalysisRequest returns no request when it fails and leaves the exit code
    // in status.
    std::optional<registry::AnalysisRequest> read = readAnalysisRequest(ctx, args, status);
    if (!read) return status;
    registry::AnalysisRequest request = *read;
    // Set after the request is read, so the option applies on top of whatever was read.
    request.ignoreColumnKinds = args.has("--no-column-kinds");
    const data::Installation inst(ctx.workdir);

    CliInteraction ui(ctx.err);
    app::SharedState state;
    state.globYear = ctx.year;
    analysis::ConsolidationWindow window(inst, state, ui, request);
    if (auto st = window.open(); !st) return kExitFailure;
    if (args.has("--compare-previous-year")) {
        // Comparison counts as on only when setComparing succeeds and comparing() then reports it
        // on.
        if (auto st = window.setComparing(true); !st || !window.comparing()) return kExitFailure;
    }

    // Export comes before --check and the table output, and returns without writing rows.
    if (args.has("--export-to")) {
        // The consolidated exchange file of the installation's subject.
        app::Subject subject;
        if (auto st = installationSubject(inst, subject); !st) return fail(ctx, st.message());
        // Out parameters of the export: the number of records written and the file's path.
        int64_t written = 0;
        std::filesystem::path file;
        if (auto st = exchange::exportConsolidation(inst, ui, ctx.year, subject, *args.value("--export-to"),
                                                    request.form, window.exportPeriod(), window.exportRows(), file,
                                                    written);
            !st) {
            return kExitFailure;
        }
        ctx.out << written << '\t' << file.string() << '\n';
        return kExitOk;
    }
    // Each control line is rule, deviation in exact number format, and text.
    if (args.has("--check")) {
        std::vector<controls::ResultEntry> lines;
        if (auto st = window.controlLines(lines); !st) return fail(ctx, st.message());
        for (const auto& l : lines) {
            ctx.out << l.rule << '\t' << platform::formatNumber(l.deviation) << '\t' << tsvCell(l.text) << '\n';
        }
        return kExitOk;
    }
    const auto table = args.integer("--table");
    // Set before the table loop so that every selected table's grid shows only filled rows.
    if (args.has("--filled-only")) window.setFilledOnly(true);
    bool found = false;
    // Goes through every table, or only those whose code equals --table; found records whether any
    // matched.
    for (int i = 0; i < static_cast<int>(window.tables().size()); ++i) {
        if (table && window.tables()[static_cast<size_t>(i)].code != *table) continue;
        found = true;
        // Selects only when the table is not current already.
        if (i != window.current()) window.selectTable(i);
        // The Excel export returns after the first matching table.
        if (args.has("--excel")) {
            platform::RecordingDesktopOpener opener;
            platform::SpreadsheetServer server(opener);
            std::filesystem::path workCopy;
            if (auto st = window.exportTable(server, &workCopy); !st) return kExitFailure;
            ctx.out << workCopy.string() << '\n';
            return kExitOk;
        }
        const analysis::ConsolidationTable& t = window.currentTable();
        for (int r = 0; r < static_cast<int>(window.grid().size()); ++r) {
            const analysis::ConsolidationGridRow& row = window.grid()[static_cast<size_t>(r)];
            ctx.out << t.code << '\t' << tsvCell(row.code) << '\t' << row.unicod;
            // Values 1..min(a, kConsolidatedValues); when comparing, each is followed by the
            // year-before value, so a = 3 gives six value columns.
            for (int v = 1; v <= std::min(t.a, analysis::kConsolidatedValues); ++v) {
                ctx.out << '\t' << platform::formatNumber(row.values[static_cast<size_t>(v - 1)]);
                if (window.comparing()) ctx.out << '\t' << platform::formatNumber(window.previousValue(r, v));
            }
            ctx.out << '\n';
        }
    }
    // Reports the table as missing when the loop matched none.
    if (!found) return fail(ctx, "В форме " + std::to_string(request.form) + " нет таблицы " + *args.value("--table"));
    return kExitOk;
}

}  // namespace

// Registers the command by name, one-line summary and help text, with run as its handler.
extern const Command consolidateCommand{
    "consolidate",
    "свод отчетов формы за период",
    "Использование: tavir-cli consolidate --form Ф [--from П1] [--to П2] [--district Р]\n"
    "                 [--reports ЛПУ:ПЕРИОД[,…]] [--no-column-kinds] [--table Т] [--filled-only]\n"
    "                 [--check] [--compare-previous-year] [--excel] [--export-to ПУТЬ]\n"
    "Сводит отчеты формы Ф рабочего года за периоды с П1 по П2 (без них - за последний период,\n"
    "за который есть отчеты) по всей области, району Р или названным отчетам и выводит строки\n"
    "свода, как их показывает окно \"Свод\", по строке TSV: таблица, код строки, уникальный код\n"
    "строки, значения граф 1..TAB:A точными числами.\n"
    "  --no-column-kinds        \"без учета типа граф\": все графы суммируются за весь период\n"
    "  --table Т                только таблица Т\n"
    "  --filled-only            только заполненные строки\n"
    "  --check                  вместо строк - результат внутриформенного контроля свода\n"
    "  --compare-previous-year  после каждого значения - значение свода прошлого года\n"
    "  --excel                  выгрузить таблицу Т в рабочую копию xlsx и вывести ее путь\n"
    "  --export-to ПУТЬ         \"Экспорт свода\": записать свод в файл обмена ПУТЬ + \"ssw\" + код\n"
    "                           пользователя + \"F\" + форма + \".dat\" (\"\\\" в конце пути не\n"
    "                           добавляется) и вывести число записей и путь файла\n",
    run,
};

}  // namespace tavir::cli
