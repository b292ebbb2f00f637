// tavir-cli breakdown --form F …: the breakdown of marked cells as the window
// "Разрез" builds it: the mark list, then the result rows.

#include "analysis/breakdown_window.h"
#include "cli/analysis_args.h"
#include "cli/args.h"
#include "cli/batch_port.h"
#include "cli/commands.h"
#include "data/periods.h"
#include "platform/desktop_opener.h"
#include "platform/number_format.h"
#include "platform/numeric_text.h"

#include <ostream>

namespace tavir::cli {

namespace {

// A mark as a user reads it: YEAR/M1-M2/TABLE/ROWCODE/COLUMN, periods as
// codes or dates dd.mm.yy, "-M2" optional.
struct MarkArg {
    // Year of the mark as a strict integer; markCell passes it to setYear before it selects the
    // table.
    int year = 0;
    // Period bounds, each either a period code or what data::parseDdMmYy gives for a dd.mm.yy
    // date; mes2 equals mes1 when the "-M2" part is absent.
    int64_t mes1 = 0, mes2 = 0;
    int table = 0;
    std::string rowCode;
    // Column number as the user writes it; markCell subtracts the table's SM from it to get the
    // 1-based value index.
    int column = 0;
};

// Tries a strict integer first, so a plain period code is never read as a date; only text that is
// not an integer goes to the dd.mm.yy parser.
std::optional<int64_t> periodBound(std::string_view text) {
    if (auto v = platform::parseIntegerStrict(text)) return v;
    return data::parseDdMmYy(text);
}

// Splits on every slash and keeps empty pieces, so "2023/1-3/5/010/4" gives five parts, while a
// trailing slash gives six and the mark is rejected.
std::optional<MarkArg> parseMark(std::string_view text) {
    std::vector<std::string_view> parts;
    for (size_t pos = 0;;) {
        const size_t slash = text.find('/', pos);
        // With no further slash the piece runs to the end of the text, which is why the loop
        // pushes before it tests for npos.
        parts.push_back(text.substr(pos, slash == std::string_view::npos ? std::string_view::npos : slash - pos));
        if (slash == std::string_view::npos) break;
        pos = slash + 1;
    }
    if (parts.size() != 5) return std::nullopt;
    MarkArg m;
    const auto year = platform::parseIntegerStrict(parts[0]);
    // Only the first dash splits the period part; with no dash both bounds come from the whole
    // text, so "3" gives mes1 = mes2 = 3.
    const size_t dash = parts[1].find('-');
    const auto m1 = periodBound(parts[1].substr(0, dash));
    const auto m2 = dash == std::string_view::npos ? m1 : periodBound(parts[1].substr(dash + 1));
    const auto table = platform::parseIntegerStrict(parts[2]);
    const auto column = platform::parseIntegerStrict(parts[4]);
    // All four numbers must parse; the row code is kept as text and is only required to be
    // non-empty.
    if (!year || !m1 || !m2 || !table || !column || parts[3].empty()) return std::nullopt;
    m.year = static_cast<int>(*year);
    m.mes1 = *m1;
    m.mes2 = *m2;
    m.table = static_cast<int>(*table);
    m.rowCode = std::string(parts[3]);
    m.column = static_cast<int>(*column);
    return m;
}

// Finds the table by its CODTABL code rather than by position, then selects it by index; false
// when no table has the code or the selection's status is not ok.
bool selectTable(analysis::BreakdownWindow& window, int code) {
    for (size_t i = 0; i < window.tables().size(); ++i) {
        if (window.tables()[i].CODTABL == code) return window.selectTable(static_cast<int>(i)).isOk();
    }
    return false;
}

// Marks the cell the way a double click does; a cell marked already for
// other periods gets a copy of its mark for these, as the copy button
// makes it. False with a message when the cell does not exist.
bool markCell(analysis::BreakdownWindow& window, const MarkArg& m, std::string& error) {
    // Common tail of the error messages below.
    const std::string where = std::to_string(m.year) + "г., таблица " + std::to_string(m.table);
    // A false setYear is reported as the form having no directory for that year.
    if (!window.setYear(m.year)) {
        error = "нет справочника формы за " + std::to_string(m.year) + "г.";
        return false;
    }
    if (!selectTable(window, m.table)) {
        error = "нет таблицы: " + where;
        return false;
    }
    const auto& grid = window.grid();
    // The row's position in the grid (row - grid.begin()) is what marksOfCell and doubleClick
    // take.
    auto row = std::find_if(grid.begin(), grid.end(), [&](const analysis::GridRow& r) { return r.CODSTR == m.rowCode; });
    // The value index is counted from the table's SM offset: with SM = 2, column 5 gives index 3.
    const int valueIndex = m.column - window.table()->SM;
    if (row == grid.end()) {
        error = "нет строки " + m.rowCode + ": " + where;
        return false;
    }
    // Only value indexes 1..min(A, kMarkableColumns) can be marked; an index below 1 means the
    // column lies at or before the SM offset.
    if (valueIndex < 1 || valueIndex > std::min(window.table()->A, analysis::kMarkableColumns)) {
        error = "графу " + std::to_string(m.column) + " нельзя отметить: " + where;
        return false;
    }
    // Periods are set before marking so that the new mark, or the copy, takes them.
    window.setPeriods(m.mes1, m.mes2);
    // Mark count before this cell; the result compares against it, because a refused mark leaves
    // the count unchanged.
    const size_t before = window.marks().size();
    // A nonzero DATA entry for the value index is taken as the cell already carrying a mark.
    if (row->DATA[static_cast<size_t>(valueIndex - 1)]) {
        // With period type 0 any existing mark of the cell counts as the same mark, so nothing is
        // added.
        const bool annual = window.periodType() == 0;
        int same = -1;
        // Otherwise same ends on the last of the cell's marks with other periods; that mark is
        // selected, copied with the periods set above, and the selection is cleared.
        for (size_t i : window.marksOfCell(static_cast<int>(row - grid.begin()), valueIndex)) {
            const analysis::Mark& k = window.marks()[i];
            // A mark given twice is success even though the count does not grow.
            if (annual || (k.MES1 == m.mes1 && k.MES2 == m.mes2)) return true;  // the same mark given twice
            same = static_cast<int>(i);
        }
        window.selectMark(same);
        window.copyMark();
        window.selectMark(-1);
    } else {
        // Cell mode makes the double click mark this one cell.
        window.setMarkMode(analysis::MarkMode::Cell);
        window.doubleClick(static_cast<int>(row - grid.begin()), valueIndex);
    }
    return window.marks().size() > before;  // the limit refused it with its message
}

// Maps the --sort words to result orders; any other word gives nullopt, which run turns into a
// usage error.
std::optional<analysis::ResultOrder> sortOrder(std::string_view name) {
    if (name == "districts") return analysis::ResultOrder::Districts;
    if (name == "facilities") return analysis::ResultOrder::Facilities;
    if (name == "kinds") return analysis::ResultOrder::Kinds;
    if (name == "settlement") return analysis::ResultOrder::Settlement;
    return std::nullopt;
}

// Checks every option before opening anything, builds the breakdown in the window as the user
// would, then writes the marks and the result rows as TSV to standard output.
int run(Context& ctx, const std::vector<std::string>& argv) {
    Args args;
    std::string error;
    if (!args.parse(argv,
                    {{"--form", true}, {"--from", true}, {"--to", true}, {"--district", true}, {"--reports", true},
                     {"--mark", true, true}, {"--definition", true}, {"--series", true}, {"--order", true},
                     {"--row-mode", true}, {"--sort", true}, {"--filled-only"}, {"--save", true}, {"--excel"}},
                    0, error)) {
        return usageError(ctx, error);
    }
    // Equal has() results mean both options or neither were given; exactly one of them is
    // required.
    if (args.has("--mark") == args.has("--definition")) return usageError(ctx, "нужен --mark или --definition");
    std::vector<MarkArg> marks;
    // Marks are parsed in the order the repeated option was given, and all of them are checked
    // before the window opens.
    for (const std::string& text : args.values("--mark")) {
        auto m = parseMark(text);
        if (!m) return usageError(ctx, "неверная отметка " + text + " (нужно ГОД/П1-П2/ТАБЛИЦА/СТРОКА/ГРАФА)");
        marks.push_back(*m);
    }
    // These options must be integers, so the later args.integer calls can treat nullopt as "not
    // given".
    for (std::string_view option : {"--definition", "--order", "--row-mode"}) {
        if (args.has(option) && !args.integer(option)) {
            return usageError(ctx, "неверное значение " + std::string(option) + " " + *args.value(option));
        }
    }
    const auto order = args.integer("--order");
    // The range 1..4 is what is cast to MarkOrder below.
    if (order && (*order < 1 || *order > 4)) return usageError(ctx, "--order: от 1 до 4");
    std::optional<analysis::ResultOrder> resultOrder;
    // The assignment inside the condition both checks the word and keeps its order for after
    // done().
    if (args.has("--sort") && !(resultOrder = sortOrder(*args.value("--sort")))) {
        return usageError(ctx, "--sort: districts, facilities, kinds или settlement");
    }
    std::optional<std::pair<int64_t, int64_t>> series;
    // Both numbers are required: "3" with no dash fails because last stays nullopt, and "1-12"
    // gives {1, 12}.
    if (const std::string* text = args.value("--series")) {
        const size_t dash = text->find('-');
        const auto first = platform::parseIntegerStrict(std::string_view(*text).substr(0, dash));
        const auto last = dash == std::string::npos ? std::nullopt
                                                    : platform::parseIntegerStrict(std::string_view(*text).substr(dash + 1));
        if (!first || !last) return usageError(ctx, "неверное значение --series " + *text + " (нужно ПЕРВЫЙ-ПОСЛЕДНИЙ)");
        series = {{*first, *last}};
    }

    const data::Installation inst(ctx.workdir);
    registry::AnalysisRequest request;
    // readAnalysisRequest fills the request, or returns the exit code to stop with.
    if (auto exit = readAnalysisRequest(ctx, args, inst, request)) return *exit;

    CliInteraction ui(ctx.err);
    app::SharedState state;
    state.globYear = ctx.year;
    analysis::BreakdownWindow window(inst, state, ui, request);
    // Open must succeed before a definition is loaded or any cell is marked.
    if (auto st = window.open(); !st) return fail(ctx, st.message());
    if (auto number = args.integer("--definition")) {
        if (auto st = window.loadDefinitionNumber(static_cast<int>(*number)); !st) return fail(ctx, st.message());
        // A definition number that loads with no marks is treated as a missing breakdown.
        if (window.marks().empty()) return fail(ctx, "нет разреза " + std::to_string(*number));
    }
    // After the load, which keeps the stored order; marks added later take
    // their place by it.
    if (order) window.setOrder(static_cast<analysis::MarkOrder>(*order));
    for (const MarkArg& m : marks) {
        // An empty error means the window refused the mark and already reported it through the
        // interaction port, so only the exit code is returned.
        if (!markCell(window, m, error)) return error.empty() ? kExitFailure : fail(ctx, error);
    }
    // Marking may have left the window on a mark's own year; the result is built for the working
    // year.
    if (window.year() != ctx.year && !window.setYear(ctx.year)) return kExitFailure;
    if (series && !window.timeSeries(series->first, series->second)) return kExitFailure;
    // The table for row mode is looked up by code just as the marks' tables are.
    if (auto table = args.integer("--row-mode")) {
        if (!selectTable(window, static_cast<int>(*table))) {
            return fail(ctx, "В форме " + std::to_string(request.form) + " нет таблицы " + *args.value("--row-mode"));
        }
        window.setRowMode(true);
    }
    // Saving happens before done(), with the marks as they stand here; the number goes to standard
    // error so standard output stays TSV.
    if (const std::string* name = args.value("--save")) {
        if (auto st = window.saveDefinitionAs(*name); !st) return fail(ctx, st.message());
        ctx.err << "Разрез сохранен под номером " << window.definition() << '\n';
    }
    // done() builds the result; failing, or not entering result mode, ends with exit failure and
    // no message of its own.
    if (auto st = window.done(); !st || !window.resultMode()) return kExitFailure;
    // Sorting and the filled-only filter act on the result, so they come after done().
    if (resultOrder) window.sort(*resultOrder);
    if (args.has("--filled-only")) window.showFilledOnly();

    const analysis::BreakdownResult& result = window.result();
    // First block: one line per mark with its number, period text, column name and row name.
    for (const analysis::Mark& m : result.marks) {
        ctx.out << m.NN << '\t' << tsvCell(analysis::periodText(m, window.year())) << '\t' << tsvCell(m.NAMEGR) << '\t'
                << tsvCell(m.NAMESTR) << '\n';
    }
    // Second block: one line per result row, district (or row code), facility (or row name), then
    // each mark's value in exact number format.
    for (const analysis::ResultRow& r : result.rows) {
        ctx.out << tsvCell(r.REG) << '\t' << tsvCell(r.UCH);
        for (platform::Decimal v : r.DATA) ctx.out << '\t' << platform::formatNumber(v);
        ctx.out << '\n';
    }
    if (args.has("--excel")) {
        platform::RecordingDesktopOpener opener;
        platform::SpreadsheetServer server(opener);
        std::filesystem::path workCopy;
        // The Excel export writes a work copy whose path goes to standard error, after the TSV has
        // already been written.
        if (auto st = window.exportExcel(server, &workCopy); !st) return kExitFailure;
        ctx.err << "Рабочая копия: " << workCopy.string() << '\n';
    }
    return kExitOk;
}

}  // namespace

// Registers the command by name, one-line summary and help text, with run as its handler.
extern const Command breakdownCommand{
    "breakdown",
    "разрез: отмеченные ячейки по районам, ЛПУ или строкам таблицы",
    "Использование: tavir-cli breakdown --form Ф [--from П1] [--to П2] [--district Р]\n"
    "                 [--reports ЛПУ:ПЕРИОД[,…]] (--mark ГОД/М1-М2/ТАБЛИЦА/СТРОКА/ГРАФА … | --definition N)\n"
    "                 [--series ПЕРВЫЙ-ПОСЛЕДНИЙ] [--order 1..4] [--row-mode ТАБЛИЦА]\n"
    "                 [--sort districts|facilities|kinds|settlement] [--filled-only] [--save ИМЯ] [--excel]\n"
    "Строит разрез формы Ф, как окно \"Разрез\" по кнопке \"Готово\": по районам (без района и отчетов),\n"
    "по ЛПУ (с районом Р или отчетами) или по строкам таблицы. Выводит сначала по строке на отметку\n"
    "(номер, период, графа, строка), затем по строке TSV на строку разреза: район (или код строки),\n"
    "ЛПУ (или название строки), значения отметок точными числами.\n"
    "  --mark ...        отметить ячейку: год, периоды (коды или даты дд.мм.гг; \"-М2\" можно опустить),\n"
    "                    таблица, код строки STR:CODSTR и номер графы GRA:COD; параметр повторяется,\n"
    "                    та же ячейка с другими периодами дает еще одну отметку\n"
    "  --definition N    загрузить сохраненный разрез N за рабочий год и периоды П1-П2\n"
    "  --series П-П      \"Динамический ряд\" последней отметки\n"
    "  --order 1..4      \"Сортировка граф\": ф,т,гр,стр,м2,м1 | ф,т,стр,гр,м2,м1 | м2,м1,ф,т,гр,стр |\n"
    "                    м2,м1,ф,т,стр,гр\n"
    "  --row-mode Т      \"по строкам по текущей таблицы\" с таблицей Т\n"
    "  --sort ...        \"Сортировать\": по районам, по ЛПУ, вид ЛПУ, город/село\n"
    "  --filled-only     только заполненные строки\n"
    "  --save ИМЯ        сохранить отметки как разрез (номер - на стандартный вывод ошибок)\n"
    "  --excel           выгрузить разрез в рабочую копию RAS или RAS1 (путь - на вывод ошибок)\n",
    run,
};

}  // namespace tavir::cli
