// tavir-cli export --to PATH …: report export of the installation's own
// reports for the chosen periods, as "Выгрузить" of the form window runs it.

#include "cli/args.h"
#include "cli/batch_port.h"
#include "cli/commands.h"
#include "exchange/report_export.h"
#include "platform/number_format.h"
#include "platform/numeric_text.h"

#include <algorithm>
#include <ostream>
#include <sstream>
#include <tuple>

namespace tavir::cli {

namespace {

// Splits on commas and appends each code, so "12,37" gives {12, 37}; any item that is not a strict
// integer rejects the list, and a list with no items is rejected too.
bool parseForms(const std::string& text, std::vector<int>& forms) {
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        const auto code = platform::parseIntegerStrict(item);
        if (!code) return false;
        forms.push_back(static_cast<int>(*code));
    }
    return !forms.empty();
}

// Checks the options, runs the export the way the form window does with the installation's
// subject, and prints a TSV line per form result and then the written file's path.
int run(Context& ctx, const std::vector<std::string>& argv) {
    Args args;
    std::string error;
    if (!args.parse(argv,
                    {{"--to", true}, {"--month", true}, {"--quarter", true}, {"--half", true}, {"--annual"},
                     {"--forms", true}, {"--on-errors", true}},
                    0, error)) {
        return usageError(ctx, error);
    }
    if (!args.has("--to")) return usageError(ctx, "не указан параметр --to");
    exchange::PeriodChoice periods;
    // Each period option is checked against its bound (month 1..12, quarter 1..4, half 1..2) and
    // stored through its pointer into periods.
    for (auto [option, bound, target] : {std::tuple{"--month", 12, &periods.month},
                                         std::tuple{"--quarter", 4, &periods.quarter},
                                         std::tuple{"--half", 2, &periods.half}}) {
        if (!args.has(option)) continue;
        const auto n = args.integer(option);
        if (!n || *n < 1 || *n > bound) {
            return usageError(ctx, "неверное значение " + std::string(option) + " " + *args.value(option));
        }
        *target = static_cast<int>(*n);
    }
    periods.annual = args.has("--annual");
    std::vector<int> chosen;
    if (args.has("--forms") && !parseForms(*args.value("--forms"), chosen)) {
        return usageError(ctx, "неверный список --forms " + *args.value("--forms"));
    }
    // Without --on-errors the answer is stop.
    const std::string onErrors = args.has("--on-errors") ? *args.value("--on-errors") : "stop";
    if (onErrors != "continue" && onErrors != "stop") {
        return usageError(ctx, "--on-errors принимает continue или stop");
    }

    const data::Installation inst(ctx.workdir);
    app::SharedState state;
    state.globYear = ctx.year;
    app::Subject subject;
    // The subject from the installation's settings goes into the shared state before the export is
    // opened.
    if (auto st = installationSubject(inst, subject); !st) return fail(ctx, st.message());
    state.setSubject(subject);
    CliInteraction ui(ctx.err);
    // Button 1 for continue, 2 for stop; this answer goes to every question the export asks.
    ui.answerQuestions(onErrors == "continue" ? 1 : 2);
    ErrorStreamViews views(ctx.err);
    exchange::ReportExport e(inst, state, ui, views);
    // Open, exchange path, periods and proceed() run in this order before any form is marked.
    if (!e.open()) return kExitFailure;
    e.setExchangePath(*args.value("--to"));
    e.periods = periods;
    if (!e.proceed()) return kExitFailure;
    // Each chosen form must be in forms(); it is marked by its index in that list.
    for (int form : chosen) {
        auto it = std::find_if(e.forms().begin(), e.forms().end(), [&](const auto& f) { return f.form == form; });
        if (it == e.forms().end()) {
            return fail(ctx, "Форма " + std::to_string(form) + " не выгружается за выбранные периоды");
        }
        e.setMarked(static_cast<size_t>(it - e.forms().begin()), true);
    }
    // Without --forms every form offered for the chosen periods is marked.
    if (chosen.empty()) e.markAll(true);
    e.exportMarked();
    // Results are printed even when nothing was written.
    for (const auto& r : e.results()) {
        ctx.out << r.form << '\t' << tsvCell(r.name) << '\t' << tsvCell(r.periodText) << '\t' << r.count << '\n';
    }
    // When nothing was written the exit code is failure, after the result lines.
    if (!e.lastRun().written) return kExitFailure;
    ctx.out << e.lastRun().target.string() << '\n';
    return kExitOk;
}

}  // namespace

extern const Command exportCommand{
    "export",
    "выгрузка отчетов в файл обмена",
    "Использование: tavir-cli export --to ПУТЬ [--month М] [--quarter К] [--half П] [--annual]\n"
    "                 [--forms Ф[,…]] [--on-errors continue|stop]\n"
    "Выгружает отчеты субъекта установки (USER1) рабочего года за выбранные периоды в файл\n"
    "обмена в папке ПУТЬ (\"\\\" - разделитель; путь без \":\" - от рабочей папки). Выводит по\n"
    "строке TSV на каждую форму: код, наименование, период, число записей, затем путь\n"
    "записанного файла; если ничего не записано - сообщение и код выхода 1.\n"
    "  --month М, --quarter К, --half П  месяц, квартал, полугодие; --annual - годовые формы\n"
    "  --forms Ф[,…]            выгружаемые формы (без него - все формы выбранных периодов)\n"
    "  --on-errors continue|stop  ответ на вопрос об ошибках контроля (по умолчанию stop)\n",
    run,
};

}  // namespace tavir::cli
