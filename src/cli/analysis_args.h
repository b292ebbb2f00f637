// The analysis request of the commands that stand for the report list's
// analysis buttons: --form, --from, --to, --district, --reports, built as
// the report list would hand it over.
#pragma once

#include "cli/args.h"
#include "cli/commands.h"
#include "data/paths.h"
#include "registry/analysis_request.h"

#include <optional>

namespace tavir::cli {

// Fills `request` for the working year: the form's number, name and period
// type, the periods (the latest stored one unless given, 0 for annual
// forms), the district, the chosen reports sorted and a title. On a wrong
// option or a failure the message is written and the exit status returned.
std::optional<int> readAnalysisRequest(Context& ctx, const Args& args, const data::Installation& inst,
                                       registry::AnalysisRequest& request);

}  // namespace tavir::cli
