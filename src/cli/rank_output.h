// The rank table on the command line: the options that settle its window
// ("Число диапазонов", "Min", "Max", the bounds, "Excel", "Карта" and the
// map's options) and its output, shared by every command that hands an
// indicator column to it.
#pragma once

#include "analysis/rank_table.h"
#include "cli/args.h"
#include "cli/commands.h"

#include <vector>

namespace tavir::cli {

// --ranges N, --min X, --max Y, --bounds A-B[,…], --excel, --map, --scheme S,
// --values-table, --no-title, --font 1|2|3, --no-legend, --region-value.
const std::vector<OptionSpec>& rankOptions();
// Help text of those options, one line each.
extern const char* const kRankOptionsHelp;

// The rank table of `input` with the options of `args`: one TSV line per
// rank row (name, value, rank, range, district), then one per range (k,
// from, to); after them, with --excel the work copy's path and with --map
// the page's path. Returns the exit status.
int runRank(Context& ctx, const analysis::RankInput& input, const Args& args);

}  // namespace tavir::cli
