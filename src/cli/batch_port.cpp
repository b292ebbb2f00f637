/*
 * Command-line versions of the interaction and error windows. Messages and lists go to the error
 * stream, one line each. Questions take preset answers, picks take preset choices, and period or
 * text requests are declined with a note. Progress is ignored and never cancelled.
 * installationSubject reads the subject from the settings without touching the process's shared
 * state.
 */
#include "cli/batch_port.h"

#include "exchange/user_settings.h"

#include <ostream>

namespace tavir::cli {

namespace {

class NoProgress : public platform::Progress {
public:
    void update(int64_t, int64_t, std::string_view) override {}
    bool cancelled() override { return false; }
};

// The lines of a message text joined by blanks: one message, one line.
std::string oneLine(std::string_view text) {
    // Lines are joined with single blanks, so "a" and "b" become "a b".
    std::string line;
    for (const std::string& part : platform::messageLines(text)) {
        if (!line.empty()) line += ' ';
        line += part;
    }
    return line;
}

}  // namespace

void CliInteraction::message(std::string_view text) { err_ << oneLine(text) << std::endl; }

void ErrorStreamViews::showErrorList(controls::ErrorListWindow& window) {
    for (const auto& l : window.lines()) err_ << tsvCell(l.text) << '\n';
}

void ErrorStreamViews::showRunResults(controls::RunResultsWindow& window) {
    for (const auto& l : window.lines()) {
        // One tab-separated record per line; free texts pass through tsvCell, so they cannot break
        // the columns.
        err_ << l.form << '\t' << l.rule << '\t' << l.subject << '\t' << tsvCell(l.name) << '\t' << tsvCell(l.text)
             << '\n';
    }
}

int CliInteraction::ask(std::string_view text, std::string_view buttons, int) {
    // answer_ is the default. Every preset prefix is checked, so when several match, the last one
    // in answers_ wins.
    int answer = answer_;
    for (const auto& [start, button] : answers_) {
        if (text.starts_with(start)) answer = button;
    }
    if (answer > 0) {
        const auto captions = platform::buttonCaptions(buttons);
        // Answers count buttons from 1. An answer beyond the captions still returns but prints an
        // empty caption.
        const size_t i = static_cast<size_t>(answer - 1);
        err_ << oneLine(text) << " (" << (i < captions.size() ? platform::withoutAccessMarks(captions[i]) : "")
             << ")" << std::endl;
        return answer;
    }
    // An answer of 0 or below means no answer; the question is logged and 0 returned.
    err_ << oneLine(text) << " (нет ответа)" << std::endl;
    return 0;
}

std::optional<int> CliInteraction::pick(const platform::PickRequest& request) {
    auto choice = choices_.find(request.caption);
    if (choice == choices_.end()) {
        err_ << request.caption << ": выбор не задан" << std::endl;
        return std::nullopt;
    }
    for (size_t i = 0; i < request.lines.size(); ++i) {
        // The first non-empty line whose first character equals the preset choice is picked; its
        // index is returned.
        if (!request.lines[i].empty() && request.lines[i][0] == choice->second) return static_cast<int>(i);
    }
    err_ << request.caption << ": нет строки " << choice->second << std::endl;
    return std::nullopt;
}

int64_t CliInteraction::period(const platform::PeriodRequest&) {
    err_ << "Период не задан" << std::endl;
    // 0 stands for no period chosen.
    return 0;
}

std::optional<std::string> CliInteraction::enterText(std::string_view caption, std::string_view, std::string_view,
                                                     std::string_view) {
    err_ << caption << ": текст не задан" << std::endl;
    return std::nullopt;
}

std::unique_ptr<platform::Progress> CliInteraction::progress(std::string_view) {
    return std::make_unique<NoProgress>();
}

platform::Status installationSubject(const data::Installation& installation, app::Subject& subject) {
    data::User1 settings;
    if (platform::Status st = exchange::readSettings(installation, settings); !st) return st;
    // A throwaway state, so loading the subject copies does not touch the process's shared state.
    app::SharedState state;
    exchange::loadSubjectCopies(settings, state);
    subject = state.subject();
    return platform::Status::ok();
}

std::string tsvCell(std::string_view text) {
    std::string cell(text);
    for (char& c : cell) {
        // Tabs and line breaks become blanks, keeping one record per line and one cell per column.
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    return cell;
}

}  // namespace tavir::cli
