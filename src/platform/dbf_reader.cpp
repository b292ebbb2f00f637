#include "platform/dbf_reader.h"

#include "platform/cp1251.h"
#include "platform/text.h"

#include <shapefil.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>

namespace tavir::platform {

namespace fs = std::filesystem;

std::string cp866ToUtf8(std::string_view bytes) {
    // 0x80..0xFF: А–Я, а–п, box drawing, р–я, then Ё ё Є є Ї ї Ў ў ° ∙ · √ № ¤ ■ and a no-break space.
    static const char* const kHigh[128] = {
        "А", "Б", "В", "Г", "Д", "Е", "Ж", "З", "И", "Й", "К", "Л", "М", "Н", "О", "П",
        "Р", "С", "Т", "У", "Ф", "Х", "Ц", "Ч", "Ш", "Щ", "Ъ", "Ы", "Ь", "Э", "Ю", "Я",
        "а", "б", "в", "г", "д", "е", "ж", "з", "и", "й", "к", "л", "м", "н", "о", "п",
        "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
        "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
        "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
        "р", "с", "т", "у", "ф", "х", "ц", "ч", "ш", "щ", "ъ", "ы", "ь", "э", "ю", "я",
        "Ё", "ё", "Є", "є", "Ї", "ї", "Ў", "ў", "°", "∙", "·", "√", "№", "¤", "■", "\u00A0"};
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            out += kHigh[b - 0x80];
        }
    }
    return out;
}

namespace {

constexpr size_t kHeaderSize = 32;
constexpr size_t kDescriptorSize = 32;
constexpr unsigned char kHeaderEnd = 0x0D;

uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }

// Language-driver bytes of the Windows Cyrillic code page; every other
// value (unset included) is read as DOS Cyrillic, as the billing program's
// own tables are.
bool isCp1251Driver(unsigned char ldid) { return ldid == 0xC9 || ldid == 0x57; }

// The structure of the table checked from its bytes: what shapelib would
// otherwise trust.
Status checkStructure(const fs::path& path, DbfTable& table, uint32_t& records, bool& cp1251) {
    auto refuse = [&](const std::string& why) {
        return Status::fail(ErrorKind::Invalid, "Таблица " + path.string() + " не читается: " + why);
    };
    std::error_code ec;
    const uintmax_t size = fs::file_size(path, ec);
    if (ec) return Status::fail(ErrorKind::NotFound, "Таблица " + path.string() + " не открывается: " + ec.message());
    std::ifstream in(path, std::ios::binary);
    if (!in) return Status::fail(ErrorKind::Io, "Таблица " + path.string() + " не открывается");
    std::array<unsigned char, kHeaderSize> head{};
    if (size < kHeaderSize + 1 || !in.read(reinterpret_cast<char*>(head.data()), head.size())) {
        return refuse("файл короче заголовка");
    }
    // dBase III/IV tables (with or without memo); others are not this format.
    const unsigned char version = head[0] & 0x07;
    if (version != 3 && version != 4) return refuse("это не таблица dBase");
    records = le32(&head[4]);
    const uint16_t headerLength = le16(&head[8]);
    const uint16_t recordLength = le16(&head[10]);
    cp1251 = isCp1251Driver(head[29]);
    if (headerLength < kHeaderSize + kDescriptorSize + 1 || headerLength > size) {
        return refuse("неверная длина заголовка");
    }
    std::vector<unsigned char> descriptors(headerLength - kHeaderSize);
    if (!in.read(reinterpret_cast<char*>(descriptors.data()), std::streamsize(descriptors.size()))) {
        return refuse("файл короче заголовка");
    }
    table.columns.clear();
    size_t pos = 0;
    int sum = 1;  // the deletion flag
    while (pos < descriptors.size() && descriptors[pos] != kHeaderEnd) {
        if (pos + kDescriptorSize > descriptors.size()) return refuse("описание полей оборвано");
        const unsigned char* d = &descriptors[pos];
        DbfColumn col;
        size_t n = 0;
        while (n < 11 && d[n] != 0) ++n;
        col.name.assign(reinterpret_cast<const char*>(d), n);
        for (char c : col.name) {
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
                return refuse("неверное имя поля");
            }
        }
        col.type = static_cast<char>(d[11]);
        col.width = d[16];
        if (std::string_view("CNFDL").find(col.type) == std::string_view::npos || col.type == 0) {
            return refuse("неизвестный тип поля " + col.name);
        }
        if (col.width == 0) return refuse("нулевая ширина поля " + col.name);
        sum += col.width;
        table.columns.push_back(col);
        pos += kDescriptorSize;
    }
    // The descriptors end with 0x0D; dBase IV ends the header right after
    // it, Visual FoxPro adds 263 bytes of its own.
    if (pos >= descriptors.size() || table.columns.empty()) return refuse("нет описания полей");
    const size_t rest = descriptors.size() - pos - 1;
    if (rest != 0 && rest != 263) return refuse("неверная длина заголовка");
    if (sum != recordLength) return refuse("длина записи не равна сумме ширин полей");
    if (uintmax_t(headerLength) + uintmax_t(records) * recordLength > size) {
        return refuse("файл короче, чем " + std::to_string(records) + " записей");
    }
    return Status::ok();
}

// The table being opened. shapelib opens "<name>.dbf" or "<name>.DBF" only,
// so a table named "x.DbF" (names come from Windows, where case does not
// matter) would not open; its hooks open the checked file whatever it asks for.
thread_local const char* openingTable = nullptr;

SAFile openCheckedTable(const char* name, const char* access) {
    const std::string_view asked(name);
    // Only the table itself: no code-page side file (".cpg") is read.
    if (asked.size() < 4 || !equalsIgnoreAsciiCase(asked.substr(asked.size() - 4), ".dbf")) return nullptr;
    return reinterpret_cast<SAFile>(std::fopen(openingTable, access));
}

void quietError(const char*) {}

}  // namespace

Status readDbf(const fs::path& path, DbfTable& table) {
    uint32_t records = 0;
    bool cp1251 = false;
    if (Status st = checkStructure(path, table, records, cp1251); !st) return st;
    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    hooks.FOpen = openCheckedTable;
    hooks.Error = quietError;  // every failure is reported through the Status
    openingTable = path.c_str();
    DBFHandle dbf = DBFOpenLL(path.c_str(), "rb", &hooks);
    openingTable = nullptr;
    if (!dbf) return Status::fail(ErrorKind::Invalid, "Таблица " + path.string() + " не читается");
    Status result;
    if (DBFGetFieldCount(dbf) != int(table.columns.size()) || DBFGetRecordCount(dbf) != int(records)) {
        result = Status::fail(ErrorKind::Invalid, "Таблица " + path.string() + " не читается: заголовок не согласован");
    }
    table.rows.clear();
    for (int r = 0; result && r < int(records); ++r) {
        if (DBFIsRecordDeleted(dbf, r)) continue;
        std::vector<std::string> row;
        for (int c = 0; c < int(table.columns.size()); ++c) {
            const char* text = DBFReadStringAttribute(dbf, r, c);
            if (!text) {
                result = Status::fail(ErrorKind::Invalid,
                                      "Таблица " + path.string() + " не читается: запись " + std::to_string(r + 1));
                break;
            }
            const std::string_view raw = trimRight(text);
            row.push_back(cp1251 ? cp1251ToUtf8(raw) : cp866ToUtf8(raw));
        }
        table.rows.push_back(std::move(row));
    }
    DBFClose(dbf);
    if (!result) table.rows.clear();
    return result;
}

}  // namespace tavir::platform
