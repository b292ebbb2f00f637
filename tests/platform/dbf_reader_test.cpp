#include "platform/dbf_reader.h"

#include "platform/dbf_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace tavir::platform {
namespace {

namespace fs = std::filesystem;

// Character fields come back in the code page the table's language-driver
// byte names: Windows-1251 as written, DOS Cyrillic when the byte is unset.
TEST(DbfReader, CodePageOfTheLanguageDriver) {
    const fs::path path = fs::temp_directory_path() / ("tavir-dbf-" + std::to_string(::getpid()) + ".dbf");
    ASSERT_TRUE(writeDbf(path, {{"FIO", 20}, {"N", 4}}, {{"Ёлкина Яна", "12"}, {"", ""}}));
    DbfTable table;
    ASSERT_TRUE(readDbf(path, table));
    ASSERT_EQ(table.columns.size(), 2u);
    EXPECT_EQ(table.columns[0].width, 20);
    EXPECT_EQ(table.rows, (std::vector<std::vector<std::string>>{{"Ёлкина Яна", "12"}, {"", ""}}));

    // The same name in CP866, the language driver cleared.
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    bytes[29] = 0;
    const std::string cp866 = "\xF0\xAB\xAA\xA8\xAD\xA0 \x9F\xAD\xA0";  // Ёлкина Яна
    const size_t first = bytes.find('\xA8');                           // where 1251's "Ё" begins the name
    ASSERT_NE(first, std::string::npos);
    bytes.replace(first, cp866.size(), cp866);
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
    ASSERT_TRUE(readDbf(path, table));
    EXPECT_EQ(table.rows[0][0], "Ёлкина Яна");
    fs::remove(path);
}

TEST(DbfReader, Cp866Letters) {
    EXPECT_EQ(cp866ToUtf8("\x80\x9F\xA0\xAF\xE0\xEF\xF1\xFC abc"), "АЯапряё№ abc");
}

}  // namespace
}  // namespace tavir::platform
