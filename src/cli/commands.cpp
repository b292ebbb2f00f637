/*
 * Collects the tool's subcommands into one list that findCommand searches by name. Each subcommand
 * is a Command object declared here as extern. The file also supplies helpers that the command
 * handlers end with: fail and usageError write a one-line message to the error stream and return
 * an exit code. resolveTarget turns a file name and an optional label into a path and a dictionary
 * entry. The list is built on the first call of commands() and never changed, so the pointers
 * findCommand returns stay valid for the rest of the run.
 */
#include "cli/commands.h"

#include "data/dictionary.h"
#include "data/paths.h"

#include <algorithm>
#include <ostream>

namespace tavir::cli {

// Declared only; each object is defined together with its handler in a command file.
extern const Command dictCommand;
extern const Command loadCommand;
extern const Command dumpCommand;
extern const Command demoCommand;
extern const Command controlsCommand;
extern const Command interformCommand;
extern const Command controlListCommand;
extern const Command printReportCommand;
extern const Command exportTableCommand;
extern const Command reportsCommand;
extern const Command consolidateCommand;
extern const Command submittedCommand;
extern const Command completenessCommand;
extern const Command exportCommand;
extern const Command indicatorsCommand;
extern const Command importCommand;
extern const Command rankCommand;
extern const Command breakdownCommand;
extern const Command formsCommand;
extern const Command rebuildKeysCommand;
extern const Command importDbfCommand;
extern const Command importOldCommand;

// The vector holds copies of the Command objects, made on the first call; their order here is the
// order callers see.
const std::vector<Command>& commands() {
    // The registry: one line per command.
    static const std::vector<Command> all{
        dictCommand,
        loadCommand,
        dumpCommand,
        demoCommand,
        controlsCommand,
        interformCommand,
        controlListCommand,
        printReportCommand,
        exportTableCommand,
        reportsCommand,
        consolidateCommand,
        submittedCommand,
        completenessCommand,
        exportCommand,
        indicatorsCommand,
        importCommand,
        rankCommand,
        breakdownCommand,
        formsCommand,
        rebuildKeysCommand,
        importDbfCommand,
        importOldCommand,
    };
    return all;
}

const Command* findCommand(std::string_view name) {
    const auto& all = commands();
    // A linear search: the first command with exactly this name wins, and an unknown name gives
    // nullptr.
    auto it = std::find_if(all.begin(), all.end(), [&](const Command& c) { return c.name == name; });
    return it == all.end() ? nullptr : &*it;
}

namespace {

// Keeps the message on one line whatever the procedure that produced it put in.
void writeLine(std::ostream& err, std::string_view prefix, std::string_view message) {
    // Only '\n' is replaced. std::endl then flushes the stream, so the line is written out at
    // once.
    std::string line(message);
    std::replace(line.begin(), line.end(), '\n', ' ');
    err << prefix << line << std::endl;
}

}  // namespace

int fail(Context& ctx, std::string_view message) {
    writeLine(ctx.err, "tavir-cli: ", message);
    return kExitFailure;
}

int usageError(Context& ctx, std::string_view message) {
    // For example, within rank the message "x" becomes "tavir-cli rank: x (справка: tavir-cli rank
    // --help)". With no current command, the name part is empty.
    const std::string name = ctx.command ? " " + std::string(ctx.command->name) : "";
    writeLine(ctx.err, "tavir-cli" + name + ": ", std::string(message) + " (справка: tavir-cli" + name + " --help)");
    return kExitUsage;
}

platform::Status resolveTarget(const Context& ctx, std::string_view name, const std::string* label, TargetFile& target) {
    using platform::ErrorKind;
    using platform::Status;
    const std::filesystem::path given{std::string(name)};
    // An absolute name is used as given; any other name is looked up under the working directory
    // by findCaseInsensitive.
    target.path = given.is_absolute() ? given : data::findCaseInsensitive(ctx.workdir, name);
    // The path is set before the label is checked, so it is filled in even when the label is
    // unknown.
    if (label) {
        target.def = data::findFile(*label);
        if (!target.def) return Status::fail(ErrorKind::Invalid, "В словаре нет файла " + *label);
        return Status::ok();
    }
    // Without a label, the kind of file is inferred from its name. An empty inference, or one the
    // dictionary lacks, fails with the same message asking for --label.
    const std::string_view inferred = data::labelForFileName(name);
    target.def = inferred.empty() ? nullptr : data::findFile(inferred);
    if (!target.def) {
        return Status::fail(ErrorKind::Invalid, "По имени " + std::string(name) +
                                                    " не определить вид файла: укажите его параметром --label");
    }
    return Status::ok();
}

}  // namespace tavir::cli
