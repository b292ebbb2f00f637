// tavir-cli indicators --form F …: the indicator list of a form, or one
// indicator table computed as the window "Показатели" shows it.

#include "analysis/indicators/indicator_window.h"
#include "cli/analysis_args.h"
#include "cli/args.h"
#include "cli/batch_port.h"
#include "cli/commands.h"
#include "cli/rank_output.h"
#include "platform/desktop_opener.h"
#include "platform/numeric_text.h"

#include <ostream>

namespace tavir::cli {

namespace {

using namespace analysis::indicators;

// Prints one TSV line per indicator table of the given form for the working year. Form 0 is passed
// when --all-forms is set.
int list(Context& ctx, const data::Installation& inst, int form) {
    std::vector<IndicatorTable> tables;
    if (auto st = listTables(inst, form, ctx.year, tables); !st) return fail(ctx, st.message());
    for (const IndicatorTable& t : tables) {
        ctx.out << t.number << '\t' << t.form << '\t' << tsvCell(t.name) << '\t' << t.firstYear << '\t' << t.lastYear
                << '\t' << t.type << '\n';
    }
    return kExitOk;
}

// Parses the options, then either lists tables or computes one table and opens it in an
// IndicatorWindow. That window then feeds, in this order of priority, the rank table, an xlsx
// export, or TSV output.
int run(Context& ctx, const std::vector<std::string>& argv) {
    // --excel is among the rank table's options: with --rank it exports the
    // rank table, without it the indicator table.
    std::vector<OptionSpec> options{
        {"--form", true},  {"--list"},          {"--all-forms"},         {"--table", true},
        {"--mode", true},  {"--row", true},     {"--population-groups"}, {"--regional-facilities"},
        {"--attached-population"}, {"--two-years"}, {"--series", true}, {"--from", true},
        {"--to", true},    {"--district", true}, {"--reports", true},    {"--filled-only"},
        {"--rank", true},
    };
    // The rank table's options are accepted here too, so they can follow --rank on the same
    // command line.
    options.insert(options.end(), rankOptions().begin(), rankOptions().end());
    Args args;
    std::string error;
    if (!args.parse(argv, options, 0, error)) return usageError(ctx, error);
    std::optional<int64_t> rankColumn;
    // --rank must be a whole number from 1 up. Without --rank, every rank option except --excel is
    // rejected, because --excel alone exports the indicator table.
    if (args.has("--rank")) {
        rankColumn = args.integer("--rank");
        if (!rankColumn || *rankColumn < 1) return usageError(ctx, "неверное значение --rank " + *args.value("--rank"));
    } else {
        for (const OptionSpec& o : rankOptions()) {
            if (o.name != "--excel" && args.has(o.name)) {
                return usageError(ctx, std::string(o.name) + " задается только вместе с --rank");
            }
        }
    }
    const data::Installation inst(ctx.workdir);
    if (args.has("--list")) {
        // --form must parse as a number even with --all-forms, which then replaces it with 0.
        if (!args.has("--form") || !args.integer("--form")) return usageError(ctx, "не указан параметр --form");
        return list(ctx, inst, args.has("--all-forms") ? 0 : static_cast<int>(*args.integer("--form")));
    }
    // Outside --list, a numeric --table is required.
    if (!args.has("--table") || !args.integer("--table")) return usageError(ctx, "нужен --list или --table N");
    Parameters params;
    if (const std::string* mode = args.value("--mode")) {
        if (*mode == "districts") {
            params.mode = Mode::Districts;
        } else if (*mode == "nosologies") {
            params.mode = Mode::Nosologies;
        } else if (*mode == "facilities") {
            params.mode = Mode::Facilities;
        } else {
            return usageError(ctx, "неверное значение --mode " + *mode + " (districts, nosologies или facilities)");
        }
    }
    // Splits at the first dash: "2019-2021" gives 2019 to 2021. "2021-2019" and "2019" are
    // rejected.
    if (const std::string* series = args.value("--series")) {
        const size_t dash = series->find('-');
        const auto from = dash == std::string::npos ? std::nullopt : platform::parseIntegerStrict(series->substr(0, dash));
        const auto to = dash == std::string::npos ? std::nullopt : platform::parseIntegerStrict(series->substr(dash + 1));
        if (!from || !to || *from > *to) return usageError(ctx, "неверное значение --series " + *series + " (нужно ГОД1-ГОД2)");
        params.seriesFrom = static_cast<int>(*from);
        params.seriesTo = static_cast<int>(*to);
    }
    // This is checked after --series is parsed, so a malformed series is reported before the
    // clash.
    if (args.has("--two-years") && args.has("--series")) return usageError(ctx, "--two-years и --series вместе не задаются");
    params.populationGroups = args.has("--population-groups");
    params.regionalFacilities = args.has("--regional-facilities");
    params.attachedPopulation = args.has("--attached-population");
    params.twoYears = args.has("--two-years");
    if (const std::string* row = args.value("--row")) params.rowCode = *row;

    // readAnalysisRequest fills the request. A returned exit code means it already rejected the
    // arguments, and that code becomes the command's result.
    std::optional<registry::AnalysisRequest> request{std::in_place};
    if (auto exit = readAnalysisRequest(ctx, args, inst, *request)) return *exit;
    IndicatorTable table;
    if (auto st = readTable(inst, static_cast<int>(*args.integer("--table")), table); !st) return fail(ctx, st.message());
    // The table must be valid in the working year; the message names the table's number and the
    // year.
    if (!table.validIn(ctx.year)) {
        return fail(ctx, "Показатель " + std::to_string(table.number) + " не действует в " + std::to_string(ctx.year) + "г.");
    }
    // The mode is tested against the table's type only when --mode was given; the default mode is
    // not tested here.
    if (args.has("--mode") && !modeOffered(table.type, params.mode)) {
        return fail(ctx, "Этот режим для показателя " + std::to_string(table.number) + " недоступен");
    }
    // Population grouping and regional facilities are refused unless the table's type and the
    // chosen mode allow grouping.
    if ((params.populationGroups || params.regionalFacilities) && !groupingAvailable(table.type, params.mode)) {
        return fail(ctx, "Группировка по населению и +обл.ЛПУ здесь недоступны");
    }
    applyListRange(table, *request);

    CliInteraction ui(ctx.err);
    Computation computation;
    // On failure the command exits without a message of its own. On success the computation is
    // moved into the window, so it is not used afterwards.
    if (auto st = compute(inst, *request, table, params, ui, nullptr, computation); !st) return kExitFailure;
    IndicatorWindow window(inst, *request, ui, std::move(computation));
    if (auto st = window.open(); !st) return fail(ctx, st.message());
    if (args.has("--filled-only")) window.setFilledOnly();
    if (rankColumn) {
        // K counts value columns from 1: K=1 selects kFirstValueListColumn, and K=3 the column two
        // further on. A K above the column count is rejected before anything is selected.
        if (*rankColumn > static_cast<int64_t>(window.columns().size())) {
            return fail(ctx, "В таблице показателя нет колонки " + std::to_string(*rankColumn));
        }
        window.selectColumn(kFirstValueListColumn + static_cast<int>(*rankColumn) - 1);
        // rankInput is read after selectColumn, so it describes the chosen column; an empty result
        // ends with failure.
        const std::optional<analysis::RankInput> input = window.rankInput();
        if (!input) return kExitFailure;
        return runRank(ctx, *input, args);
    }
    // Without --rank, --excel exports the indicator table through a RecordingDesktopOpener and
    // prints only the work copy's path.
    if (args.has("--excel")) {
        platform::RecordingDesktopOpener opener;
        platform::SpreadsheetServer server(opener);
        std::filesystem::path workCopy;
        if (auto st = window.exportResult(server, &workCopy); !st) return kExitFailure;
        ctx.out << workCopy.string() << '\n';
        return kExitOk;
    }
    // The TSV output is the title line, then the number and name headings with each column's list
    // heading, then one line per row with its code, name and texts.
    ctx.out << tsvCell(window.title()) << '\n';
    ctx.out << tsvCell(window.numberHeading()) << '\t' << tsvCell(window.nameHeading());
    for (const ShownColumn& c : window.columns()) ctx.out << '\t' << tsvCell(c.listHeading);
    ctx.out << '\n';
    for (const ResultRow& r : window.rows()) {
        ctx.out << tsvCell(r.code) << '\t' << tsvCell(r.name);
        for (const std::string& t : r.texts) ctx.out << '\t' << tsvCell(t);
        ctx.out << '\n';
    }
    return kExitOk;
}

// The command's own options followed by those of the rank table.
const std::string& usage() {
    // Built on the first call and kept, so indicatorsCommand's initializer can use it.
    // kRankOptionsHelp follows the command's own lines.
    static const std::string text = std::string(
    "Использование: tavir-cli indicators --form Ф (--list [--all-forms] | --table N\n"
    "                 [--mode districts|nosologies|facilities] [--row КОД] [--population-groups]\n"
    "                 [--regional-facilities] [--attached-population] [--two-years | --series Г1-Г2]\n"
    "                 [--from П1] [--to П2] [--district Р] [--reports ЛПУ:ПЕРИОД[,…]] [--filled-only]\n"
    "                 [--excel | --rank K [параметры ранговой таблицы]])\n"
    "--list выводит список показателей формы Ф рабочего года (со --all-forms - всех форм): номер,\n"
    "форма, наименование, первый и последний год, тип. С --table рассчитывает показатель N по\n"
    "запросу, как его передает список отчетов, и выводит строку заголовка, строку названий\n"
    "колонок и по строке TSV на строку результата: номер или код, название, тексты колонок,\n"
    "как их показывает окно \"Показатели\".\n"
    "  --mode               по районам (по умолчанию), по нозологиям или по ЛПУ\n"
    "  --row КОД            строка отчета для источников без строки (иначе \"Укажите строку\")\n"
    "  --population-groups  \"Группировать по населению\"\n"
    "  --regional-facilities \"+обл.ЛПУ\"\n"
    "  --attached-population \"Рассчитывать на приписное население\"\n"
    "  --two-years          \"за 2 года\"\n"
    "  --series Г1-Г2       \"Динамический ряд\" с года Г1 по год Г2\n"
    "  --filled-only        только заполненные строки\n"
    "  --excel              выгрузить результат в рабочую копию xlsx и вывести ее путь\n"
    "  --rank K             \"Ранг\" по K-й колонке показателя (1 - первая после названия): по строке\n"
    "                       TSV на строку ранговой таблицы (название, значение, ранг, диапазон, район),\n"
    "                       затем по строке на диапазон (номер, от, до). Параметры ранговой таблицы:\n") +
        kRankOptionsHelp;
    return text;
}

}  // namespace

// The command's name, summary, help text and handler, as the registry in commands.cpp lists them.
extern const Command indicatorsCommand{
    "indicators",
    "показатели: список или расчет таблицы показателей",
    usage(),
    run,
};

}  // namespace tavir::cli
