/*
 * Maps exchange paths written with drive letters and backslashes onto this system's file system,
 * and writes exchange files so that a reader sees either a whole file or none. candidatePaths
 * builds the list of paths offered to the user. removableMedia finds mounted media, and its sorted
 * order is what gives the drive letters their meaning. exchangeTarget turns a path and a file name
 * into a real path, and exchangeFolder reuses it for folders. describe stamps a file with year,
 * subject, local time and version, and placeFile copies a finished file beside its target, flushes
 * it and renames it into place.
 */
#include "exchange/exchange_file.h"

#include "platform/number_format.h"
#include "platform/text.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace tavir::exchange {

using platform::ErrorKind;
using platform::Status;

std::vector<std::string> candidatePaths(std::string_view s1, std::string_view s2,
                                        std::span<const std::string_view> fixed) {
    std::vector<std::string> list;
    for (std::string_view folder : {s1, s2}) {
        const std::string_view trimmed = platform::trimRight(folder);
        // Only trailing blanks are trimmed, and a folder that is all blanks is dropped, so the
        // fixed entries then start the list.
        if (!trimmed.empty()) list.emplace_back(trimmed);
    }
    // Fixed entries are added verbatim, even when a user folder already names the same path.
    for (std::string_view entry : fixed) list.emplace_back(entry);
    return list;
}

std::vector<std::filesystem::path> removableMedia() {
    std::vector<std::filesystem::path> found;
    const char* user = std::getenv("USER");
    // Without USER, or with it empty, no media are looked for, so an A: or F: path then fails in
    // exchangeTarget.
    if (!user || !*user) return found;
    for (const char* root : {"/media/", "/run/media/"}) {
        std::error_code ec;
        // The error_code overload makes a missing /media/$USER or /run/media/$USER yield no
        // entries instead of throwing; entries from both roots are pooled.
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(root) / user, ec)) {
            if (entry.is_directory(ec)) found.push_back(entry.path());
        }
    }
    // Sorting by full path fixes which mount point is media[0]: /media/u/B comes before
    // /run/media/u/A.
    std::sort(found.begin(), found.end());
    return found;
}

Status exchangeTarget(const data::Installation& installation, std::string_view path, std::string_view name,
                      std::filesystem::path& target, const std::vector<std::filesystem::path>& media) {
    std::string text(platform::trimRight(path));
    // Absoluteness is judged before backslashes become slashes, so "\export\" is not absolute and
    // falls through to the working-directory case.
    const bool absolute = text.starts_with("/");
    std::replace(text.begin(), text.end(), '\\', '/');
    if (absolute) {
        // An absolute path is joined as it stands, with no case-insensitive lookup.
        target = std::filesystem::path(text) / std::string(name);
        return Status::ok();
    }
    // A drive letter is recognised by a colon in second place; rest keeps the separator that
    // follows, so "F:\data" gives "/data".
    if (text.size() >= 2 && text[1] == ':') {
        const char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        const std::string rest = text.substr(2);
        if (drive == 'A' || drive == 'F') {
            if (media.empty()) {
                return Status::fail(ErrorKind::NotFound, "Нет съемного диска для пути " + std::string(path));
            }
            // With only one medium mounted, F: falls back to the first medium, just as A: does.
            const auto& medium = drive == 'F' && media.size() > 1 ? media[1] : media[0];
            target = data::findCaseInsensitive(medium, rest + "/" + std::string(name));
        } else {
            // Any other drive letter maps to the root of the file system.
            target = data::findCaseInsensitive("/", rest + "/" + std::string(name));
        }
        return Status::ok();
    }
    // Everything else is resolved through the installation; "\export\" becomes "/export/" here.
    target = installation.resolve(text + "/" + std::string(name));
    return Status::ok();
}

Status exchangeFolder(const data::Installation& installation, std::string_view path, std::filesystem::path& folder,
                      const std::vector<std::filesystem::path>& media) {
    // The folder of a file in it: the lookup rules stay in one place.
    std::filesystem::path file;
    // The "-" name exists only to be stripped again by parent_path; no file of that name has to
    // exist.
    if (Status st = exchangeTarget(installation, path, "-", file, media); !st) return st;
    folder = file.parent_path();
    return Status::ok();
}

platform::KeyedFile::Description describe(int year, const app::Subject& subject) {
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char written[32];
    // The 19-character stamp fits easily into 32 bytes.
    std::strftime(written, sizeof written, "%Y-%m-%d %H:%M:%S", &local);
    return {
        {"year", platform::formatNumber(year)},
        {"subject_type", platform::formatNumber(subject.type)},
        {"subject_district", platform::formatNumber(subject.district)},
        {"subject_code", platform::formatNumber(subject.code)},
        {"written", written},
        {"version", std::string(app::kVersionText)},
    };
}

Status placeFile(const std::filesystem::path& source, const std::filesystem::path& target) {
    // The working name sits in the target's folder, so the rename stays on one file system:
    // /m/u5F3.dat gives /m/~u5F3.dat.part.
    const std::filesystem::path working = target.parent_path() / ("~" + target.filename().string() + ".part");
    // Every failure after the copy begins comes through here, which removes the partial working
    // file and puts the target's path into the message.
    auto failed = [&](const std::string& why) {
        std::error_code ignored;
        std::filesystem::remove(working, ignored);
        return Status::fail(ErrorKind::Io, "Файл " + target.string() + " не записан: " + why);
    };
    std::error_code ec;
    // overwrite_existing replaces a working file left behind by an interrupted earlier run.
    std::filesystem::copy_file(source, working, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) return failed(ec.message());
    // On removable media the copy must reach the medium before the rename
    // makes it the target.
    const int fd = ::open(working.c_str(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0) {
        // errno is read before close can change it.
        const std::string why = std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return failed(why);
    }
    ::close(fd);
    // On POSIX, rename replaces an existing target in one step, so readers see the old file or the
    // new one.
    std::filesystem::rename(working, target, ec);
    if (ec) return failed(ec.message());
    return Status::ok();
}

}  // namespace tavir::exchange
