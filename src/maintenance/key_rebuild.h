// Key rebuilding ("Восстановление ключей"): the keys of chosen groups of data
// files rebuilt after a crash or a copy. Every file is opened exclusively, so
// a file that another window or program has open is refused, not rebuilt.
//
// Damaged keys are the ones a rebuild repairs: an index that SQLite's full
// check finds out of step with its table. A file whose table itself is
// damaged, or whose unique key two records now share, is refused with the
// file and the reason; no record is ever deleted.
#pragma once

#include "data/paths.h"
#include "platform/interaction.h"
#include "platform/status.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tavir::maintenance {

// One file the window went through.
struct RebuildStep {
    std::string file;  // full path
    int form = 0;      // the form of a value file, 0 for the others
    bool rebuilt = false;
    int counter = 0;   // the progress counter after this file
};

// The groups of the start button's check boxes.
struct RebuildGroups {
    bool allForms = false;    // "Все формы"
    bool references = false;  // "Справочники форм, контролей"
    bool registry = false;    // "Справочники ЛПУ, показатели"
};

// Opens `path` exclusively as a file of `label` and rebuilds its keys.
platform::Status rebuildFileKeys(std::string_view label, const std::filesystem::path& path);

// The model of the window "Восстановление ключей".
class KeyRebuildWindow {
public:
    static constexpr std::string_view kCaption = "Восстановление ключей";
    static constexpr std::string_view kDone = "Готово";
    static constexpr std::string_view kBadForm = "Форма ?";

    KeyRebuildWindow(const data::Installation& installation, platform::Interaction& ui, int year);

    // Called after every file, for the window's counter and form code.
    void onStep(std::function<void(const RebuildStep&)> fn) { onStep_ = std::move(fn); }

    // "Ok" beside the form code: that form's value file rebuilt and "Готово",
    // or "Форма ?" (code 0 touches no file). Whether it was rebuilt.
    bool rebuildForm(int form);
    // The start button: the ticked groups in their order, then one "Готово".
    // Whether every file that exists was rebuilt.
    bool start(const RebuildGroups& groups);

    int counter() const { return counter_; }
    int year() const { return year_; }
    const std::vector<RebuildStep>& steps() const { return steps_; }

private:
    // One file: rebuilt, or `failure` shown (nothing when it is empty) with
    // the storage layer's reason on its second line. `quietWhenMissing`
    // passes over a file that does not exist without a word.
    bool rebuild(std::string_view label, const std::filesystem::path& path, std::string_view failure,
                 bool quietWhenMissing);
    void record(const std::filesystem::path& path, int form, bool rebuilt);

    const data::Installation& installation_;
    platform::Interaction& ui_;
    int year_;
    int counter_ = 0;
    std::vector<RebuildStep> steps_;
    std::function<void(const RebuildStep&)> onStep_;
};

}  // namespace tavir::maintenance
