// The analysis request a command line describes, as the report list would
// hand it: --form, --from/--to (the latest stored period when neither is
// given), --district and --reports, with the list's title.
#pragma once

#include "cli/args.h"
#include "cli/commands.h"
#include "registry/analysis_request.h"

#include <optional>

namespace tavir::cli {

// The request, or none after the message and exit status have been given
// (`status`). --form, --from, --to and --district must be whole numbers.
std::optional<registry::AnalysisRequest> readAnalysisRequest(Context& ctx, const Args& args, int& status);

}  // namespace tavir::cli
