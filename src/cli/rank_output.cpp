/*
 * Parses and checks the rank options, builds an analysis::RankTable from the input, and
 * recalculates it from --min, --max and --ranges when any of them is given. Bounds from --bounds
 * then override the result, and the table is written to ctx.out as TSV. Every option is validated
 * before the table is built, so a bad value ends the run with an error before any output line. The
 * Excel copy and the map page come last, each reported as one path line after the table.
 */
#include "cli/rank_output.h"

#include "cli/batch_port.h"
#include "platform/desktop_opener.h"
#include "platform/number_format.h"
#include "platform/numeric_text.h"

#include <ostream>

namespace tavir::cli {

using platform::Decimal;

// The options flagged true are the ones whose text runRank reads through value() or integer(); the
// others are only tested with has().
const std::vector<OptionSpec>& rankOptions() {
    static const std::vector<OptionSpec> options{
        {"--ranges", true}, {"--min", true},     {"--max", true},          {"--bounds", true},
        {"--excel"},        {"--map"},           {"--scheme", true},       {"--values-table"},
        {"--no-title"},     {"--font", true},    {"--no-legend"},          {"--region-value"},
    };
    return options;
}

const char* const kRankOptionsHelp =
    "  --ranges N            \"Число диапазонов\" (1..5, по умолчанию 3), затем \"Расчет \"\n"
    "  --min X, --max Y      \"Min\" и \"Max\", затем \"Расчет \"\n"
    "  --bounds A-B[,…]      границы диапазонов 1, 2, … как введены, затем перераспределение строк\n"
    "                        (без --ranges число диапазонов - число пар)\n"
    "  --excel               выгрузить в рабочую копию rang.xlsx и вывести ее путь после таблицы\n"
    "  --map                 записать карту index.html в рабочий каталог и вывести ее путь после таблицы\n"
    "                        (только для показателя по районам)\n"
    "  --scheme S            цветовая схема карты 1..7 (по умолчанию 1)\n"
    "  --values-table        \"таблица со значениями\"\n"
    "  --no-title            без \"название показателя\"\n"
    "  --font 1|2|3          \"шрифт\": мелкий, средний, крупный\n"
    "  --no-legend           без \"Легенда\"\n"
    "  --region-value        \"Показатель по области\"\n";

namespace {

// "A-B": the minus of a negative lower bound is not the separator.
bool parsePair(std::string_view text, Decimal& from, Decimal& to) {
    // Scanning starts at index 1 so a leading minus stays with the lower bound. A dash right after
    // another dash is skipped, so "5--3" splits into 5 and -3. Each remaining dash is tried in
    // turn and the first split where both halves parse wins, e.g. "-5--3" splits at index 2 into
    // -5 and -3.
    for (size_t dash = 1; dash < text.size(); ++dash) {
        if (text[dash] != '-' || text[dash - 1] == '-') continue;
        auto a = platform::parseDecimalStrict(text.substr(0, dash));
        auto b = platform::parseDecimalStrict(text.substr(dash + 1));
        if (a && b) {
            from = *a;
            to = *b;
            return true;
        }
    }
    // Reached for an empty or one-character text too; from and to are then left untouched.
    return false;
}

std::optional<Decimal> decimalOption(const Args& args, std::string_view option) {
    const std::string* text = args.value(option);
    return text ? platform::parseDecimalStrict(*text) : std::nullopt;
}

}  // namespace

int runRank(Context& ctx, const analysis::RankInput& input, const Args& args) {
    for (std::string_view option : {"--min", "--max"}) {
        if (args.has(option) && !decimalOption(args, option)) {
            return usageError(ctx, "неверное значение " + std::string(option) + " " + *args.value(option));
        }
    }
    if (args.has("--ranges") && !args.integer("--ranges")) {
        return usageError(ctx, "неверное значение --ranges " + *args.value("--ranges"));
    }
    std::vector<std::pair<Decimal, Decimal>> bounds;
    if (const std::string* list = args.value("--bounds")) {
        size_t start = 0;
        // Pieces are split at commas, with find's npos clamped to the size so the last piece runs
        // to the end, and the loop ends once start passes the size. An empty list, an empty piece
        // from a doubled or trailing comma such as "1-2,", or one pair more than kMaxRanges all
        // give the usage error.
        while (start <= list->size()) {
            const size_t comma = std::min(list->find(',', start), list->size());
            Decimal from, to;
            if (!parsePair(std::string_view(*list).substr(start, comma - start), from, to) ||
                bounds.size() == analysis::kMaxRanges) {
                return usageError(ctx, "неверный список --bounds " + *list + " (нужно ОТ-ДО[,…], не более 5 пар)");
            }
            bounds.emplace_back(from, to);
            start = comma + 1;
        }
    }
    analysis::MapOptions map;
    map.valuesTable = args.has("--values-table");
    map.title = !args.has("--no-title");
    map.legend = !args.has("--no-legend");
    map.regionValue = args.has("--region-value");
    if (args.has("--scheme")) {
        const auto s = args.integer("--scheme");
        if (!s || *s < 1 || *s > analysis::kMapSchemes) return usageError(ctx, "--scheme: схема от 1 до 7");
        map.scheme = static_cast<int>(*s);
    }
    if (args.has("--font")) {
        const auto f = args.integer("--font");
        if (!f || *f < 1 || *f > 3) return usageError(ctx, "--font: 1, 2 или 3");
        map.font = static_cast<int>(*f);
    }
    // Checked before the table is built, so an indicator that is not per district fails with no
    // TSV written.
    if (args.has("--map") && !input.districtMode) {
        return fail(ctx, "Карта строится только для показателя по районам");
    }

    analysis::RankTable table(input);
    // calculate() runs only when one of these three options is given; otherwise the table stays as
    // its constructor left it.
    if (args.has("--min") || args.has("--max") || args.has("--ranges")) {
        if (auto v = decimalOption(args, "--min")) table.setMin(*v);
        if (auto v = decimalOption(args, "--max")) table.setMax(*v);
        if (auto n = args.integer("--ranges")) table.setRangeCount(static_cast<int>(*n));
        table.calculate();
    }
    // Bounds are set after calculate(), so they override the computed ones for ranges 1..n.
    // Without --ranges the count becomes the number of pairs first, e.g. "--bounds 0-10,10-20"
    // makes two ranges; with --ranges the given count stays.
    if (!bounds.empty()) {
        if (!args.has("--ranges")) table.setRangeCount(static_cast<int>(bounds.size()));
        for (size_t k = 0; k < bounds.size(); ++k) {
            table.setBounds(static_cast<int>(k) + 1, bounds[k].first, bounds[k].second);
        }
        table.reassign();
    }

    for (const analysis::RankRow& row : table.rows()) {
        ctx.out << tsvCell(row.name) << '\t' << platform::formatNumber(row.value) << '\t' << row.rank << '\t'
                << row.range << '\t' << row.district << '\n';
    }
    for (int k = 1; k <= table.rangeCount(); ++k) {
        const analysis::RangeBounds& b = table.bounds()[static_cast<size_t>(k - 1)];
        ctx.out << k << '\t' << platform::formatNumber(b.from) << '\t' << platform::formatNumber(b.to) << '\n';
    }
    const data::Installation installation(ctx.workdir);
    CliInteraction ui(ctx.err);
    if (args.has("--excel")) {
        platform::RecordingDesktopOpener opener;
        platform::SpreadsheetServer server(opener);
        std::filesystem::path workCopy;
        // A failed export ends with kExitFailure and writes no message here; the path is printed
        // only after it succeeds.
        if (auto st = table.exportExcel(server, ui, installation, &workCopy); !st) return kExitFailure;
        ctx.out << workCopy.string() << '\n';
    }
    if (args.has("--map")) {
        std::filesystem::path page;
        if (auto st = analysis::writeMapPage(installation, table.mapInput(), map, page); !st) {
            return fail(ctx, st.message());
        }
        ctx.out << page.string() << '\n';
    }
    return kExitOk;
}

}  // namespace tavir::cli
