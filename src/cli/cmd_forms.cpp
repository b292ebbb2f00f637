// tavir-cli forms [--set F=0|1[,…]]: the access list of the working year's
// forms, or flags changed and saved as the window "Полный список форм" does.

#include "cli/args.h"
#include "cli/batch_port.h"
#include "cli/commands.h"
#include "maintenance/form_switch.h"
#include "platform/numeric_text.h"

#include <ostream>
#include <sstream>

namespace tavir::cli {

namespace {

// Lists the working year's forms as TSV, or with --set changes access flags and saves them.
int run(Context& ctx, const std::vector<std::string>& argv) {
    Args args;
    std::string error;
    if (!args.parse(argv, {{"--set", true}}, 0, error)) return usageError(ctx, error);
    const data::Installation inst(ctx.workdir);
    maintenance::FormSwitchWindow window(inst, ctx.year);
    if (auto st = window.open(); !st) return fail(ctx, st.message());

    // Each item is F=0 or F=1; an item with no '=' gets an empty flag and is rejected.
    if (const std::string* set = args.value("--set")) {
        std::stringstream items(*set);
        std::string item;
        while (std::getline(items, item, ',')) {
            const size_t eq = item.find('=');
            const auto code = platform::parseIntegerStrict(item.substr(0, eq));
            const std::string flag = eq == std::string::npos ? "" : item.substr(eq + 1);
            if (!code || (flag != "0" && flag != "1")) return usageError(ctx, "неверный элемент --set: " + item);
            const auto& lines = window.lines();
            size_t i = 0;
            while (i < lines.size() && lines[i].UNICOD != *code) ++i;
            if (i == lines.size()) return fail(ctx, "формы " + std::to_string(*code) + " нет в справочнике");
            // Flips only when the flag differs, so "5=1,5=1" flips form 5 once and does not toggle
            // it back.
            if (lines[i].VKL != flag[0] - '0') window.flip(i);
        }
        // A bad item returns before this point, so earlier flips in the same --set are not saved;
        // otherwise all changes are counted and saved in one call.
        const size_t changed = window.changedCount();
        if (auto st = window.save(); !st) return fail(ctx, st.message());
        ctx.out << "Сохранено изменений: " << changed << '\n';
        return kExitOk;
    }
    // Listing: code, access flag, name.
    for (const auto& l : window.lines()) ctx.out << l.UNICOD << '\t' << l.VKL << '\t' << tsvCell(l.NAME) << '\n';
    return kExitOk;
}

}  // namespace

extern const Command formsCommand{
    "forms",
    "включение и выключение форм отчетности",
    "Использование: tavir-cli forms [--set Ф=0|1[,…]]\n"
    "Без параметров выводит формы рабочего года, как окно \"Полный список форм\", по строке TSV:\n"
    "код формы, доступ (0 - форма доступна, 1 - не доступна), наименование.\n"
    "  --set Ф=0|1,…     установить доступ форм и сохранить все изменения разом\n",
    run,
};

}  // namespace tavir::cli
