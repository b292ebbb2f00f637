/*
 * Splits a command line into options and positional arguments. parse() fills three containers:
 * given_ keeps the last value of every option, repeated_ keeps every value of a repeatable option
 * in order, and positional_ keeps the rest. The accessors only read them, so they reflect the most
 * recent parse().
 */
#include "cli/args.h"

#include "platform/numeric_text.h"

#include <algorithm>

namespace tavir::cli {

bool Args::parse(const std::vector<std::string>& args, const std::vector<OptionSpec>& options, size_t maxPositional,
                 std::string& error) {
    // Cleared so that a second parse starts from nothing.
    given_.clear();
    repeated_.clear();
    positional_.clear();
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Any argument without a leading "--" is positional, including "-x" and "-".
        if (!arg.starts_with("--")) {
            if (positional_.size() == maxPositional) {
                error = "лишний аргумент " + arg;
                return false;
            }
            positional_.push_back(arg);
            continue;
        }
        // "--form=12" splits into the name "--form" and the value "12"; without '=' the whole
        // argument is the name.
        const size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        auto known = std::find_if(options.begin(), options.end(), [&](const OptionSpec& o) { return o.name == name; });
        if (known == options.end()) {
            error = "неизвестный параметр " + name;
            return false;
        }
        if (given_.contains(name) && !known->repeatable) {
            error = "параметр " + name + " указан дважды";
            return false;
        }
        std::string value;
        if (known->takesValue) {
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
            } else if (i + 1 < args.size()) {
                // The next argument is taken as the value even when it starts with "--": "--title
                // --x" gives "--x".
                value = args[++i];
            } else {
                error = "после " + name + " нужно значение";
                return false;
            }
        } else if (eq != std::string::npos) {
            error = "параметр " + name + " не принимает значения";
            return false;
        }
        // Flags that may repeat store empty strings, so values() still counts them.
        if (known->repeatable) repeated_[name].push_back(value);
        given_.insert_or_assign(name, std::move(value));
    }
    return true;
}

const std::string* Args::value(std::string_view option) const {
    auto it = given_.find(option);
    return it == given_.end() ? nullptr : &it->second;
}

const std::vector<std::string>& Args::values(std::string_view option) const {
    // A static empty vector, so the returned reference stays valid.
    static const std::vector<std::string> none;
    auto it = repeated_.find(option);
    return it == repeated_.end() ? none : it->second;
}

std::optional<int64_t> Args::integer(std::string_view option) const {
    const std::string* text = value(option);
    // A value that is not a whole number gives none, the same as an option not given.
    return text ? platform::parseIntegerStrict(*text) : std::nullopt;
}

}  // namespace tavir::cli
