// tavir-cli rank [FILE]: the rank table of a column handed on as the
// indicator window hands it: one TSV line per row with the row's name, the
// column's display text and, for a result by districts, the district code.

#include "analysis/rank_table.h"
#include "cli/args.h"
#include "cli/commands.h"
#include "cli/rank_output.h"
#include "platform/cp1251.h"
#include "platform/numeric_text.h"
#include "platform/text.h"

#include <istream>
#include <sstream>

namespace tavir::cli {

namespace {

// Splits at tabs and keeps empty cells: "a\t\tb" gives three cells. getline drops a final empty
// field, so for "a\tb\t" the third, empty cell is added by the check below.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> cells;
    std::stringstream stream(line);
    std::string cell;
    while (std::getline(stream, cell, '\t')) cells.push_back(cell);
    if (!line.empty() && line.back() == '\t') cells.emplace_back();
    return cells;
}

// Reads name, text and optional district lines from a file or from standard input. It builds a
// RankInput from them and the title options, and hands it to runRank with the rank options.
int run(Context& ctx, const std::vector<std::string>& argv) {
    std::vector<OptionSpec> options = rankOptions();
    options.insert(options.end(), {{"--title", true}, {"--heading", true}, {"--picture", true}});
    Args args;
    std::string error;
    // At most one positional argument is accepted: the file.
    if (!args.parse(argv, options, 1, error)) return usageError(ctx, error);

    std::vector<std::string> lines;
    std::string source = "стандартный ввод";
    // With no argument, or with "-", standard input is read. A relative path is taken from the
    // working directory, not the process's current one.
    if (!args.positional().empty() && args.positional()[0] != "-") {
        std::filesystem::path file = args.positional()[0];
        if (file.is_relative()) file = ctx.workdir / file;
        source = file.string();
        if (auto st = platform::readTextLines(file, lines); !st) return fail(ctx, st.message());
    } else {
        // Each line loses a trailing carriage return and is decoded by decodeTextFile one line at
        // a time.
        for (std::string line; std::getline(ctx.in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(platform::decodeTextFile(line));
        }
    }

    analysis::RankInput input;
    input.year = ctx.year;
    input.title = args.value("--title") ? *args.value("--title") : "";
    input.columnName = args.value("--heading") ? *args.value("--heading") : "";
    input.columnPicture = args.value("--picture") ? *args.value("--picture") : "";
    size_t withDistrict = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Blank lines are skipped, yet i still counts them, so messages give a line's true place
        // in the input.
        if (platform::trimRight(lines[i]).empty()) continue;
        const std::vector<std::string> cells = splitTabs(lines[i]);
        const std::string where = source + ", строка " + std::to_string(i + 1) + ": ";
        if (cells.size() < 2 || cells.size() > 3) return fail(ctx, where + "нужно НАЗВАНИЕ<TAB>ТЕКСТ[<TAB>РАЙОН]");
        // Holds the name, an empty second field, the text, and district 0 until a third cell sets
        // it.
        analysis::RankInputRow row{cells[0], "", cells[1], 0};
        if (cells.size() == 3) {
            const auto code = platform::parseIntegerStrict(cells[2]);
            // The district code must be a whole number in 0..32767.
            if (!code || *code < 0 || *code > 32767) return fail(ctx, where + "неверный код района " + cells[2]);
            row.district = static_cast<int>(*code);
            ++withDistrict;
        }
        input.rows.push_back(std::move(row));
    }
    // Districts go on all rows or on none: two rows with a code and one without are rejected. With
    // no rows at all, districtMode is false.
    if (withDistrict != 0 && withDistrict != input.rows.size()) {
        return fail(ctx, source + ": код района указан не во всех строках");
    }
    input.districtMode = withDistrict != 0;
    return runRank(ctx, input, args);
}

// The command's own options followed by those of the rank table.
const std::string& usage() {
    static const std::string text = std::string(
    "Использование: tavir-cli rank [ФАЙЛ] [--title T] [--heading H] [--picture P] [параметры]\n"
    "Строит \"Ранговую таблицу\" колонки показателя, переданной как из окна \"Показатели\": по строке\n"
    "TSV на строку результата (из ФАЙЛА или стандартного ввода): название, текст колонки и, для\n"
    "показателя по районам, код района. Выводит по строке TSV на строку таблицы (название, значение,\n"
    "ранг, диапазон, район), затем по строке на диапазон (номер, от, до).\n"
    "  --title T             строка заголовка таблицы показателей\n"
    "  --heading H           полное название колонки (для Excel)\n"
    "  --picture P           формат колонки\n") + kRankOptionsHelp;
    return text;
}

}  // namespace

extern const Command rankCommand{
    "rank",
    "ранговая таблица и карта районов по колонке показателя",
    usage(),
    run,
};

}  // namespace tavir::cli
