/*
 * Plays back a test script for the interaction port. Every prompt first appends an Event, then
 * takes the front answer from the queue of its own kind. When that queue is empty, the prompt adds
 * a labelled line to unexpected_ and returns a neutral answer (0 or nullopt), so the run goes on
 * and the test can fail afterwards. The query methods only filter or count the recorded events.
 */
#include "platform/scripted_interaction.h"

namespace tavir::platform {

namespace {
// Ignores every update and never reports a cancel, so scripted runs always go on to the end.
class NoProgress : public Progress {
public:
    void update(int64_t, int64_t, std::string_view) override {}
    bool cancelled() override { return false; }
};
}  // namespace

void ScriptedInteraction::message(std::string_view text) { events_.push_back({Event::Message, std::string(text)}); }

int ScriptedInteraction::ask(std::string_view text, std::string_view buttons, int safe) {
    // The default button is kept in the event, but an unscripted question returns 0, not that
    // default.
    events_.push_back({Event::Ask, std::string(text), safe});
    if (asks_.empty()) {
        unexpected_.push_back("вопрос: " + std::string(text) + " [" + std::string(buttons) + "]");
        return 0;
    }
    int answer = asks_.front();
    asks_.pop_front();
    return answer;
}

void ScriptedInteraction::beep() { events_.push_back({Event::Beep, {}}); }

std::optional<int> ScriptedInteraction::pick(const PickRequest& request) {
    events_.push_back({Event::Pick, request.caption});
    // The full request is kept even when no answer follows, so a test can check the list it
    // offered.
    pickRequests_.push_back(request);
    if (picks_.empty()) {
        unexpected_.push_back("выбор: " + request.caption);
        return std::nullopt;
    }
    auto answer = picks_.front();
    picks_.pop_front();
    return answer;
}

int64_t ScriptedInteraction::period(const PeriodRequest& request) {
    // Only the period type is recorded, as text.
    events_.push_back({Event::Period, std::to_string(request.periodType)});
    if (periods_.empty()) {
        unexpected_.push_back("период");
        return 0;
    }
    int64_t answer = periods_.front();
    periods_.pop_front();
    return answer;
}

std::optional<std::string> ScriptedInteraction::enterText(std::string_view caption, std::string_view,
                                                          std::string_view, std::string_view ok) {
    // The prompt and the initial text are not recorded; the caption and the accepting button are.
    events_.push_back({Event::Text, std::string(caption), 0, std::string(ok)});
    if (texts_.empty()) {
        unexpected_.push_back("ввод текста: " + std::string(caption));
        return std::nullopt;
    }
    auto answer = texts_.front();
    texts_.pop_front();
    return answer;
}

std::unique_ptr<Progress> ScriptedInteraction::progress(std::string_view caption) {
    events_.push_back({Event::Progress, std::string(caption)});
    // Each call returns a fresh silent progress, so a caller's loop never sees a cancel.
    return std::make_unique<NoProgress>();
}

std::vector<std::string> ScriptedInteraction::messages() const {
    std::vector<std::string> out;
    for (const auto& e : events_) {
        if (e.kind == Event::Message) out.push_back(e.text);
    }
    return out;
}

std::vector<std::string> ScriptedInteraction::questions() const {
    std::vector<std::string> out;
    for (const auto& e : events_) {
        if (e.kind == Event::Ask) out.push_back(e.text);
    }
    return out;
}

int ScriptedInteraction::beeps() const {
    int n = 0;
    // Each beep event adds 1 through the bool-to-int conversion.
    for (const auto& e : events_) n += e.kind == Event::Beep;
    return n;
}

}  // namespace tavir::platform
