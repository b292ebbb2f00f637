/*
 * Rebuilds keys one file at a time. rebuildFileKeys opens a single file exclusively, rebuild turns
 * its status into a message or into silence, and start walks the ticked groups in order: the value
 * files of the year's forms, then the form references, then the facility registry. Each file
 * visited is added to steps_ along with the counter after it and passed to the onStep callback.
 * rebuildForm handles one form and records no step.
 */
#include "maintenance/key_rebuild.h"

#include "data/dictionary.h"
#include "data/record_binding.h"
#include "data/records.h"

namespace tavir::maintenance {

namespace fs = std::filesystem;
using platform::ErrorKind;
using platform::Status;

Status rebuildFileKeys(std::string_view label, const fs::path& path) {
    platform::KeyedFile file(*data::findFile(label), path);
    if (Status st = file.open(platform::OpenMode::Exclusive); !st) return st;
    Status st = file.rebuildKeys();
    // The file is closed whatever the rebuild returned, and the rebuild's status, not the close's,
    // is passed back.
    file.close();
    return st;
}

KeyRebuildWindow::KeyRebuildWindow(const data::Installation& installation, platform::Interaction& ui, int year)
    : installation_(installation), ui_(ui), year_(year) {}

void KeyRebuildWindow::record(const fs::path& path, int form, bool rebuilt) {
    // counter_ is taken as it stands, so callers bump it before calling record and the step shows
    // the count after this file.
    steps_.push_back({path.string(), form, rebuilt, counter_});
    if (onStep_) onStep_(steps_.back());
}

bool KeyRebuildWindow::rebuild(std::string_view label, const fs::path& path, std::string_view failure,
                               bool quietWhenMissing) {
    Status st = rebuildFileKeys(label, path);
    if (st.isOk()) return true;
    // Only NotFound is passed over quietly; any other failure of a quiet file still shows its
    // reason, alone, because its failure text is empty.
    if (quietWhenMissing && st.kind() == ErrorKind::NotFound) return false;
    // The reason goes with the window's own short text, so the user learns
    // which file failed and why (held by another program, damaged, …).
    ui_.message(failure.empty() ? st.message() : std::string(failure) + "|" + st.message());
    return false;
}

bool KeyRebuildWindow::rebuildForm(int form) {
    // Zero or a negative code is refused before any path is built; neither counter_ nor steps_
    // change in this method.
    if (form <= 0) {
        ui_.message(kBadForm);
        return false;
    }
    const fs::path path = installation_.valueFile(year_, form);
    Status st = rebuildFileKeys(data::label::otchet, path);
    if (!st) {
        ui_.message(std::string(kBadForm) + "|" + st.message());
        return false;
    }
    ui_.message(kDone);
    return true;
}

bool KeyRebuildWindow::start(const RebuildGroups& groups) {
    // Each press starts a fresh count and step list.
    counter_ = 0;
    steps_.clear();
    bool all = true;
    if (groups.allForms) {
        std::vector<data::Forma> forms;
        // A form list that does not read clears all, yet the loop and the later groups still run.
        if (Status st = data::readAll(installation_.formaFile(year_), forms); !st) {
            ui_.message(st.message());
            all = false;
        }
        for (const data::Forma& f : forms) {
            const fs::path path = installation_.valueFile(year_, f.UNICOD);
            std::error_code ec;
            // A form that has no value file yet has nothing to rebuild.
            if (!fs::exists(path, ec)) continue;
            // Value files are never quiet: one gone after the exists check is reported. In this
            // group counter_ counts only the files rebuilt.
            const bool ok = rebuild(data::label::otchet, path, "", false);
            if (ok) ++counter_;
            all = all && ok;
            record(path, f.UNICOD, ok);
        }
    }
    // Files of a group in order, each with the text its failure shows.
    struct GroupFile {
        std::string_view label;
        fs::path path;
        std::string_view failure;
    };
    auto runGroup = [&](const std::vector<GroupFile>& files) {
        for (const GroupFile& g : files) {
            // Files the window passes over silently still say so when they
            // exist and were not rebuilt: "Готово" must not hide them.
            const bool ok = rebuild(g.label, g.path, g.failure, g.failure.empty());
            // Here counter_ grows for every file, rebuilt or not, unlike in the forms loop above.
            ++counter_;
            std::error_code ec;
            // A quiet file that is missing does not spoil the result: tablP absent gives NotFound,
            // no message, a step with rebuilt false, and all unchanged.
            if (!ok && (!g.failure.empty() || fs::exists(g.path, ec))) all = false;
            record(g.path, 0, ok);
        }
    };
    namespace label = data::label;
    if (groups.references) {
        // forma and tabl have an empty failure text, so they are the quiet files of this group.
        runGroup({{label::forma, installation_.formaFile(year_), ""},
                  {label::tabl, installation_.tablFile(year_), ""},
                  {label::stroka, installation_.strokaFile(year_), "stroka ?"},
                  {label::grafa, installation_.grafaFile(year_), "grafa ?"},
                  {label::contrGr, installation_.contrGrFile(year_), "ContrGr ?"},
                  {label::contrStr, installation_.contrStrFile(year_), "ContrStr ?"},
                  {label::contrTab, installation_.contrTabFile(year_), "ContrTab ?"},
                  {label::rash, installation_.rashFile(year_), "Rash ?"}});
    }
    if (groups.registry) {
        runGroup({{label::bolnbol, installation_.bolnFile(), "boln ?"},
                  {label::region1, installation_.region1File(), "region1 ?"},
                  {label::tablP, installation_.tablPFile(), ""},
                  {label::grafaP, installation_.grafaPFile(), "grafa ?"},
                  {label::pokas, installation_.pokasFile(), "Pokas ?"}});
    }
    // The message is shown even after failures; only the return value tells whether an existing
    // file failed.
    ui_.message(kDone);
    return all;
}

}  // namespace tavir::maintenance
