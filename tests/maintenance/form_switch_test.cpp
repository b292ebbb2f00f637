/*
 * Tests how FormSwitchWindow works with a year's Forma.dat. It opens the form list, flips the VKL
 * flag of chosen lines, counts how many lines now differ from the file, and saves. A save writes
 * the flags to disk and sets the count back to zero. Flips made after a save are lost when the
 * window goes away. When the form file is missing, open fails with a message that names Forma.dat.
 */
#include "maintenance/form_switch.h"

#include "../app/installation_fixture.h"

#include <gtest/gtest.h>

namespace tavir::maintenance {
namespace {

using fixture::InstallationFixture;

// Reads the 2014 forms back from disk in file order, so the test checks what save wrote and not
// what the window holds in memory.
std::vector<int> storedFlags(const data::Installation& inst) {
    std::vector<data::Forma> forms;
    EXPECT_TRUE(data::readAll(inst.formaFile(2014), forms));
    std::vector<int> flags;
    for (const auto& f : forms) flags.push_back(f.VKL);
    return flags;
}

TEST(FormSwitch, SaveWritesFlipsAndKeepsTheWindow) {
    InstallationFixture inst;
    // File order, not code order, is the list's order.
    inst.forms(2014, {InstallationFixture::form(47, "47", std::string(120, 'x'), 1),
                      InstallationFixture::form(12, "12", "Форма 12", 1, 1),
                      InstallationFixture::form(30, "30", "Форма 30", 2)});
    FormSwitchWindow window(inst.installation(), 2014);
    ASSERT_TRUE(window.open());
    ASSERT_EQ(window.lines().size(), 3u);
    EXPECT_EQ(window.lines()[0].UNICOD, 47);
    // The 120-character name comes back as 100 characters, so the window's lines hold a shortened
    // name.
    EXPECT_EQ(window.lines()[0].NAME.size(), 100u);

    window.flip(0);
    window.flip(1);
    window.flip(2);
    window.flip(2);  // twice: unchanged
    EXPECT_EQ(window.changedCount(), 2u);
    ASSERT_TRUE(window.save());
    EXPECT_EQ(storedFlags(inst.installation()), (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(window.changedCount(), 0u);

    // Flips not saved are gone with the window.
    window.flip(0);
    FormSwitchWindow again(inst.installation(), 2014);
    ASSERT_TRUE(again.open());
    EXPECT_EQ(again.lines()[0].VKL, 1);
}

// Only the year directory exists, so open must fail before any line is read.
TEST(FormSwitch, MissingFormFileIsReportedWithItsPath) {
    InstallationFixture inst;
    inst.yearDir(2014);
    FormSwitchWindow window(inst.installation(), 2014);
    auto st = window.open();
    ASSERT_FALSE(st);
    EXPECT_NE(st.message().find("Forma.dat"), std::string::npos) << st.message();
}

}  // namespace
}  // namespace tavir::maintenance
