// tavir-cli rebuild-keys [--form F] [--all-forms] [--references] [--registry]:
// the keys of data files rebuilt as the window "Восстановление ключей" does.

#include "cli/args.h"
#include "cli/batch_port.h"
#include "cli/commands.h"
#include "maintenance/key_rebuild.h"

#include <ostream>

namespace tavir::cli {

namespace {

// Rebuilds keys for one form, for groups of files, or both. Each step prints one TSV line through
// the onStep callback.
int run(Context& ctx, const std::vector<std::string>& argv) {
    Args args;
    std::string error;
    if (!args.parse(argv, {{"--form", true}, {"--all-forms", false}, {"--references", false}, {"--registry", false}},
                    0, error)) {
        return usageError(ctx, error);
    }
    // Each group flag is true when its option is present; with none of them and no --form there is
    // nothing to rebuild.
    maintenance::RebuildGroups groups{args.has("--all-forms"), args.has("--references"), args.has("--registry")};
    if (!args.has("--form") && !groups.allForms && !groups.references && !groups.registry) {
        return usageError(ctx, "не указано, какие файлы перестроить");
    }
    std::optional<int64_t> form;
    if (args.has("--form")) {
        form = args.integer("--form");
        // Form numbers must lie in 0..999.
        if (!form || *form < 0 || *form > 999) return usageError(ctx, "неверный номер формы " + *args.value("--form"));
    }
    const data::Installation inst(ctx.workdir);
    CliInteraction ui(ctx.err);
    maintenance::KeyRebuildWindow window(inst, ui, ctx.year);
    // The callback is set before any rebuild, so every step reaches standard output, whether from
    // the form or from the groups.
    window.onStep([&](const maintenance::RebuildStep& s) {
        ctx.out << s.counter << '\t' << s.form << '\t' << tsvCell(s.file) << '\t'
                << (s.rebuilt ? "перестроен" : "не перестроен") << '\n';
    });
    bool ok = true;
    if (form) ok = window.rebuildForm(int(*form));
    // start comes first in the && so it still runs after a failed form rebuild; either failure
    // makes the exit code a failure.
    if (groups.allForms || groups.references || groups.registry) ok = window.start(groups) && ok;
    return ok ? kExitOk : kExitFailure;
}

}  // namespace

extern const Command rebuildKeysCommand{
    "rebuild-keys",
    "восстановление ключей (индексация баз)",
    "Использование: tavir-cli rebuild-keys [--form Ф] [--all-forms] [--references] [--registry]\n"
    "Перестраивает ключи файлов, как окно \"Восстановление ключей\"; каждый файл открывается\n"
    "монопольно. По строке TSV на файл: счетчик, форма, файл, итог; сообщения - в стандартный\n"
    "поток ошибок. Код выхода 1, если какой-то файл не перестроен.\n"
    "  --form Ф          файл значений формы Ф (кнопка \"Ok\")\n"
    "  --all-forms       файлы значений всех форм (\"Все формы\")\n"
    "  --references      справочники форм и контролей года\n"
    "  --registry        справочники ЛПУ и показателей\n",
    run,
};

}  // namespace tavir::cli
