/*
 * Fills an analysis request from command-line options, reading the form directory of the context
 * year for the form's number, name and period type. It returns nullopt when the request is
 * complete. Otherwise it returns the exit status from usageError or fail, after their message has
 * been given. Periods, subject and title are worked out the way the report list would hand them.
 */
#include "cli/analysis_args.h"

#include "cli/report_args.h"
#include "data/record_binding.h"
#include "data/records.h"
#include "registry/report_list.h"
#include "registry/report_scan.h"

#include <algorithm>

namespace tavir::cli {

std::optional<int> readAnalysisRequest(Context& ctx, const Args& args, const data::Installation& inst,
                                       registry::AnalysisRequest& request) {
    if (!args.has("--form")) return usageError(ctx, "не указан параметр --form");
    // All four number options are checked before any is used, so the dereference of --form's
    // integer further down always has a value.
    for (std::string_view option : {"--form", "--from", "--to", "--district"}) {
        if (args.has(option) && !args.integer(option)) {
            return usageError(ctx, "неверное значение " + std::string(option) + " " + *args.value(option));
        }
    }
    // parseReportList fills request.chosen directly; a malformed list stops with a usage message.
    if (args.has("--reports") && !parseReportList(*args.value("--reports"), request.chosen)) {
        return usageError(ctx, "неверный список --reports " + *args.value("--reports") + " (нужно ЛПУ:ПЕРИОД,…)");
    }
    request.form = static_cast<int>(*args.integer("--form"));
    request.year = ctx.year;
    std::vector<data::Forma> forms;
    if (auto st = data::readAll(inst.formaFile(ctx.year), forms); !st) return fail(ctx, st.message());
    // The form is looked up by UNICOD; COD, its printed number, goes into formNumber.
    auto form = std::find_if(forms.begin(), forms.end(), [&](const auto& f) { return f.UNICOD == request.form; });
    if (form == forms.end()) return fail(ctx, "В справочнике " + std::to_string(ctx.year) + " нет формы " + *args.value("--form"));
    request.formNumber = form->COD;
    request.formName = form->NAME;
    request.periodType = form->TIP;
    request.district = static_cast<int>(args.integer("--district").value_or(0));

    // The periods as the report list would hand them: the latest stored one
    // unless given, 0 for annual forms.
    if (request.periodType != 0) {
        const auto from = args.integer("--from"), to = args.integer("--to");
        // With only --to 4 the periods are 1..4. With only --from 3 they are 3..3.
        if (from || to) {
            request.lower = from.value_or(1);
            request.upper = to ? *to : *from;
        } else {
            int64_t latest = 0;
            if (auto st = registry::latestPeriod(inst.valueFile(ctx.year, request.form), latest); !st) {
                return fail(ctx, st.message());
            }
            // With no stored period latest stays 0, and both bounds become 1.
            request.lower = request.upper = std::max<int64_t>(latest, 1);
        }
    }
    // Sorted, so the order in which reports were listed does not matter.
    std::sort(request.chosen.begin(), request.chosen.end());
    std::string subject(registry::kRegionText);
    // Chosen reports win over --district. A district code missing from the directory falls back to
    // "район N".
    if (!request.chosen.empty()) {
        subject += "(" + std::to_string(request.chosen.size()) + "отчетов)";
    } else if (request.district > 0) {
        std::vector<data::Region1> districts;
        if (auto st = data::readAll(inst.region1File(), districts); !st) return fail(ctx, st.message());
        auto d = std::find_if(districts.begin(), districts.end(), [&](const auto& r) { return r.CODREG == request.district; });
        subject = d == districts.end() ? "район " + std::to_string(request.district) : d->NAME;
    }
    // periodDescription is told whether single reports were chosen, and the subject text is
    // appended after it.
    request.title = registry::periodDescription(ctx.year, request.periodType, request.lower, request.upper,
                                                !request.chosen.empty()) +
                    subject;
    return std::nullopt;
}

}  // namespace tavir::cli
