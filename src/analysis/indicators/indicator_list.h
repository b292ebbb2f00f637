// Window "Список показателей": the indicator tables of the report list's
// form (or, with "по всем формам", of every form) valid for the working
// year; the chosen one is opened with the period range it computes over.
#pragma once

#include "analysis/indicators/definition.h"
#include "registry/analysis_request.h"

#include <optional>

namespace tavir::analysis::indicators {

inline constexpr std::string_view kAllFormsButton = "по всем формам";
inline constexpr std::string_view kThisFormButton = "по форме отчета";

// Asks for a table; none when the window was closed (or the list could not
// be read: then the user was told). `request` receives the range the table
// computes over.
std::optional<IndicatorTable> chooseTable(const data::Installation& installation, platform::Interaction& ui,
                                          registry::AnalysisRequest& request);

}  // namespace tavir::analysis::indicators
