/*
 * Checks settings kept as text under one root folder, with a file for each application, sections
 * in square brackets and key=value lines. The short forms of readSetting and writeSetting work on
 * section 1.0 of Malvor_CD, the long ones name application and section. The root is shared by the
 * whole process, so the tests that move it set it back to empty afterwards.
 */
#include "platform/settings.h"

#include <gtest/gtest.h>

#include "environment.h"
#include "platform/files.h"
#include "support/scratch_folder.h"

namespace ovelin {
namespace {

/// Points the stores at a scratch folder for one test.
class Settings : public testing::Test {
protected:
    Settings() { setSettingsRoot(folder_.path()); }
    // This body runs before `folder_` is destroyed, so the root no longer points at the scratch
    // folder when that goes.
    ~Settings() override { setSettingsRoot({}); }
    std::filesystem::path store() const { return folder_ / "Malvor_CD.conf"; }

    test::ScratchFolder folder_;
};

TEST_F(Settings, ValuesComeBackExactlyAsWritten) {
    const struct {
        const char* key;
        const char* value;
    } cases[] = {
        {"Check_Op", " 1 0 1 "},        // blanks kept, also leading and trailing
        {"Mark_T", "宋体 8"},           // UTF-8
        {"PDF_PH", "C:\\稿件\\PDF\\"},  // backslashes
        {"Note", "line\nnext\r\n"},     // line breaks
        {"a=b", "x=y"},                 // "=" in keys and values
        {"[1.0]", "[2.0]"},             // what looks like a section
        {"Empty", ""},                  // written but empty is not absent
        {"\\n", "\\"},                  // escapes themselves
    };
    // The whole set is written before the first is read, so a value that spilled over its line or
    // passed for a section would spoil its neighbours too.
    for (const auto& c : cases) writeSetting(c.key, c.value);
    for (const auto& c : cases) EXPECT_EQ(readSetting(c.key), c.value) << c.key;
    EXPECT_EQ(readSetting("Never"), std::nullopt);
}

TEST_F(Settings, ApplicationsSectionsAndKeysAreApart) {
    writeSetting("Malvor_CD", "1.0", "Bleed", "3");
    writeSetting("Malvor_CD", "2.0", "Bleed", "5");
    writeSetting("Other", "1.0", "Bleed", "7");
    writeSetting("Bmt_Bleed", "1");
    writeSetting("Bleed", "4");  // overwrites the first
    EXPECT_EQ(readSetting("Bleed"), "4");
    // Keys are compared whole: "Bmt_Bleed" merely ends in "Bleed", and the line for "Bleed" must
    // not touch it.
    EXPECT_EQ(readSetting("Bmt_Bleed"), "1");
    EXPECT_EQ(readSetting("Malvor_CD", "2.0", "Bleed"), "5");
    EXPECT_EQ(readSetting("Other", "1.0", "Bleed"), "7");
    EXPECT_EQ(readSetting("bleed"), std::nullopt);
    // Two applications make two files; the sections share the file of their application.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), {}), 2);
}

TEST_F(Settings, ADamagedStoreLosesOnlyItsDamagedLines) {
    // The unclosed "[1.0" is skipped as damaged and does not end the section opened before it, so
    // Corp still belongs to 1.0.
    writeFile(store(), "garbage\n[1.0]\nno equals sign\nWindowPos=400 600\n[1.0\nCorp=1");
    EXPECT_EQ(readSetting("WindowPos"), "400 600");
    EXPECT_EQ(readSetting("Corp"), "1");  // a last line without its line break
    writeSetting("Del", "x");
    // Writing a key to a damaged store keeps the lines that could still be read.
    EXPECT_EQ(readSetting("WindowPos"), "400 600");
    EXPECT_EQ(readSetting("Del"), "x");
}

TEST_F(Settings, AStoreThatCannotBeWrittenThrowsAndTheOldOneStays) {
    writeSetting("Corp", "1");
    // No folder can be made below a plain file, whatever rights the user has, so the write fails
    // even for root.
    const auto root = folder_ / "file";
    writeFile(root, "");
    setSettingsRoot(root / "below");
    EXPECT_THROW(writeSetting("Corp", "2"), FileError);
    // Reading from a store that cannot be reached gives no value and does not throw.
    EXPECT_EQ(readSetting("Corp"), std::nullopt);
    setSettingsRoot(folder_.path());
    EXPECT_EQ(readSetting("Corp"), "1");
}

TEST(SettingsRoot, FollowsTheUsersConfigFolder) {
    const test::ScopedVariable home("HOME", "/home/user");
    {
        const test::ScopedVariable config("XDG_CONFIG_HOME", "/somewhere/config");
        EXPECT_EQ(settingsRoot(), "/somewhere/config/ovelin");
    }
    {
        const test::ScopedVariable config("XDG_CONFIG_HOME", "relative");  // not absolute: ignored
        EXPECT_EQ(settingsRoot(), "/home/user/.config/ovelin");
    }
    setSettingsRoot("/elsewhere");
    EXPECT_EQ(settingsRoot(), "/elsewhere");
    // Leaves the root unset for the tests that run after this one.
    setSettingsRoot({});
}

}  // namespace
}  // namespace ovelin
