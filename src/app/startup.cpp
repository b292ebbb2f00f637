/*
 * Runs the start-up steps in a fixed order, filling StartupData and the shared state. Only a
 * settings or program file that fails stops it; that failure is shown once through the interaction
 * and returned. A missing year range or an unset facility code only produces a message. The
 * working year is set last, because it is clamped into the year range found earlier.
 */
#include "app/startup.h"

#include "exchange/user_settings.h"

#include <ctime>

namespace tavir::app {

using platform::Status;

Status startUp(const data::Installation& installation, SharedState& state, platform::Interaction& ui,
               int calendarYear, StartupData& out) {
    auto fail = [&](Status st) {
        ui.message(st.message());
        return st;
    };
    if (Status st = exchange::readSettings(installation, out.settings); !st) return fail(st);
    // The subject copies are loaded straight after the settings, so the unset-code check further
    // down sees them.
    exchange::loadSubjectCopies(out.settings, state);

    const data::YearRange range = data::findYearRange(installation.workdir());
    if (range.empty()) ui.message(data::kNoYearDirMessage);
    state.globYearS = range.first;
    state.globYearE = range.last;

    // The record is read once; the file is not kept open, so that key
    // rebuilding can take it exclusively while the main window is open.
    {
        data::RecordFile<data::NameProg> program(installation.nameProgFile());
        if (Status st = program.open(); !st) return fail(st);
        auto cursor = program.all();
        // An empty program file leaves a cleared record rather than an error.
        if (!cursor.next(out.program)) out.program = {};
    }

    if (state.subject().code == 0) ui.message(kConfigureMessage);
    state.globYear = data::clampWorkingYear(calendarYear, range);
    return Status::ok();
}

int currentCalendarYear() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0, so January gives tm_mon 0 and the function
    // returns 1.
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

int currentCalendarMonth() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_mon + 1;
}

}  // namespace tavir::app
