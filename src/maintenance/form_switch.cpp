/*
 * Reads every form of the year into lines that keep both the flag as shown and the flag as stored.
 * flip changes only the shown flag, and save writes just the lines where the two differ. open must
 * run before flip or save, since both work on lines_. A failed save leaves lines_ untouched, so
 * the changes stay pending and a retry writes them again.
 */
#include "maintenance/form_switch.h"

#include "data/record_binding.h"
#include "data/records.h"
#include "platform/text.h"

#include <algorithm>

namespace tavir::maintenance {

using platform::Status;

FormSwitchWindow::FormSwitchWindow(const data::Installation& installation, int year)
    : installation_(installation), year_(year) {}

Status FormSwitchWindow::open() {
    std::vector<data::Forma> forms;
    if (Status st = data::readAll(installation_.formaFile(year_), forms); !st) return st;
    lines_.clear();
    for (const data::Forma& f : forms) {
        lines_.push_back({f.UNICOD, f.VKL, platform::cutToWidth(f.NAME, kNameWidth), f.VKL});
    }
    return Status::ok();
}

void FormSwitchWindow::flip(size_t line) {
    // Any flag other than 0 becomes 0, so a stored 2 flips to 0 and then to 1.
    if (line < lines_.size()) lines_[line].VKL = lines_[line].VKL == 0 ? 1 : 0;
}

size_t FormSwitchWindow::changedCount() const {
    return size_t(std::count_if(lines_.begin(), lines_.end(), [](const FormAccess& l) { return l.VKL != l.stored; }));
}

Status FormSwitchWindow::save() {
    data::RecordFile<data::Forma> file(installation_.formaFile(year_));
    if (Status st = file.open(); !st) return st;
    Status result;
    {
        platform::Transaction tx(file);
        result = tx.status();
        for (const FormAccess& line : lines_) {
            // After the first failure every later line is skipped and commit never runs, so no
            // flag lands.
            if (!result || line.VKL == line.stored) continue;
            auto cursor = file.equal("FOR:KEYUNICOD", {line.UNICOD});
            data::Forma form;
            if (!cursor.next(form)) {
                result = cursor.status();
                continue;
            }
            form.VKL = line.VKL;
            result = file.update(form);
        }
        if (result) result = tx.commit();
    }
    file.close();
    // stored catches up only after a commit, which brings changedCount back to 0.
    if (result) {
        for (FormAccess& line : lines_) line.stored = line.VKL;
    }
    return result;
}

}  // namespace tavir::maintenance
