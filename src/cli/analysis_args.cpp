#include "cli/analysis_args.h"

#include "cli/report_args.h"
#include "data/record_binding.h"
#include "data/records.h"
#include "registry/report_list.h"
#include "registry/report_scan.h"

#include <algorithm>

namespace tavir::cli {

std::optional<registry::AnalysisRequest> readAnalysisRequest(Context& ctx, const Args& args, int& status) {
    if (!args.has("--form")) {
        status = usageError(ctx, "не указан параметр --form");
        return std::nullopt;
    }
    for (std::string_view option : {"--form", "--from", "--to", "--district"}) {
        if (args.has(option) && !args.integer(option)) {
            status = usageError(ctx, "неверное значение " + std::string(option) + " " + *args.value(option));
            return std::nullopt;
        }
    }
    registry::AnalysisRequest request;
    if (args.has("--reports") && !parseReportList(*args.value("--reports"), request.chosen)) {
        status = usageError(ctx, "неверный список --reports " + *args.value("--reports") + " (нужно ЛПУ:ПЕРИОД,…)");
        return std::nullopt;
    }
    const data::Installation inst(ctx.workdir);
    request.form = static_cast<int>(*args.integer("--form"));
    request.year = ctx.year;
    std::vector<data::Forma> forms;
    if (auto st = data::readAll(inst.formaFile(ctx.year), forms); !st) {
        status = fail(ctx, st.message());
        return std::nullopt;
    }
    auto form = std::find_if(forms.begin(), forms.end(), [&](const auto& f) { return f.UNICOD == request.form; });
    if (form == forms.end()) {
        status = fail(ctx, "В справочнике " + std::to_string(ctx.year) + " нет формы " + *args.value("--form"));
        return std::nullopt;
    }
    request.formNumber = form->COD;
    request.formName = form->NAME;
    request.periodType = form->TIP;
    request.district = static_cast<int>(args.integer("--district").value_or(0));

    // The periods as the report list would hand them: the latest stored one
    // unless given, 0 for annual forms.
    if (request.periodType != 0) {
        const auto from = args.integer("--from"), to = args.integer("--to");
        if (from || to) {
            request.lower = from.value_or(1);
            request.upper = to.value_or(*from);
        } else {
            int64_t latest = 0;
            if (auto st = registry::latestPeriod(inst.valueFile(ctx.year, request.form), latest); !st) {
                status = fail(ctx, st.message());
                return std::nullopt;
            }
            request.lower = request.upper = std::max<int64_t>(latest, 1);
        }
    }
    std::sort(request.chosen.begin(), request.chosen.end());
    std::string subject(registry::kRegionText);
    if (!request.chosen.empty()) {
        subject += "(" + std::to_string(request.chosen.size()) + "отчетов)";
    } else if (request.district > 0) {
        std::vector<data::Region1> districts;
        if (auto st = data::readAll(inst.region1File(), districts); !st) {
            status = fail(ctx, st.message());
            return std::nullopt;
        }
        auto d = std::find_if(districts.begin(), districts.end(), [&](const auto& r) { return r.CODREG == request.district; });
        subject = d == districts.end() ? "район " + std::to_string(request.district) : d->NAME;
    }
    request.title = registry::periodDescription(ctx.year, request.periodType, request.lower, request.upper,
                                                !request.chosen.empty()) +
                    subject;
    return request;
}

}  // namespace tavir::cli
