/*
 * Pins down the folder names used for publishing and the tables of PDF preset values. The names
 * nest: the dated folder hangs below a base folder and the document's folder below the dated one,
 * each ending in a slash so that the next part can be appended. Preset values are identified by
 * their place number, since places can be skipped.
 */
#include "addin/importexport/publish.h"

#include <gtest/gtest.h>

#include <set>

namespace ovelin {
namespace {

TEST(PublishNames, FollowTheDatedFolderTree) {
    // Month and day get no leading zeros.
    EXPECT_EQ(datedFolder("/pdf/", 2024, 3, 5), "/pdf/2024-3-5/");
    EXPECT_EQ(datedFolder("/pdf/", 2025, 12, 9), "/pdf/2025-12-9/");
    // The side adds 0, 90 or 180 to the name, and the bottom adds nothing. The extension is
    // removed as lower-case text wherever it occurs: a.cdrx.cdr becomes ax, while Book.CDR keeps
    // its ending.
    const struct {
        const char* fileName;
        GripperSide side;
        const char* folder;
    } cases[] = {
        {"Job.cdr", GripperSide::Left, "/pdf/2024-3-5/Job-0/"},
        {"Job.ovl", GripperSide::Top, "/pdf/2024-3-5/Job-90/"},
        {"Job.ovl", GripperSide::Right, "/pdf/2024-3-5/Job-180/"},
        {"Job.ovl", GripperSide::Bottom, "/pdf/2024-3-5/Job/"},
        {"Book.CDR", GripperSide::Left, "/pdf/2024-3-5/Book.CDR-0/"},
        {"a.cdrx.cdr", GripperSide::Bottom, "/pdf/2024-3-5/ax/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(documentFolder("/pdf/2024-3-5/", c.fileName, c.side), c.folder) << c.fileName;
}

TEST(PublishNames, StoredFoldersEndInOneSlash) {
    // A blank setting stays empty; a slash added to it would point at the root.
    EXPECT_EQ(folderSetting("  "), "");
    EXPECT_EQ(folderSetting("D:\\PDF\\"), "D:/PDF/");
    EXPECT_EQ(folderSetting(" /home/p/pdf "), "/home/p/pdf/");
    EXPECT_EQ(folderSetting("/home/p/pdf/"), "/home/p/pdf/");
}

TEST(PdfPreset, EachVersionWritesItsOwnColumn) {
    const struct {
        int version;
        std::size_t places;
        const char* author;
        const char* place19;
    } cases[] = {{13, 54, "Administrator", "200"}, {14, 54, "Administrator", "200"},
                 {15, 54, "Admin", "450"},         {16, 53, "Admin", "450"},
                 {17, 53, "admin", "200"},         {24, 53, "admin", "200"}};
    for (const auto& c : cases) {
        const auto preset = pdfPreset(c.version);
        EXPECT_EQ(preset.size(), c.places) << c.version;
        std::set<int> places;
        for (const auto& value : preset) {
            // The set drops duplicates, so its size matches the list only if no place occurs
            // twice.
            places.insert(value.place);
            if (value.place == 3) {
                EXPECT_EQ(value.value, c.author) << c.version;
            }
            if (value.place == 19) {
                EXPECT_EQ(value.value, c.place19) << c.version;
            }
        }
        EXPECT_EQ(places.size(), preset.size()) << "each place once";
    }
    // Version 16 has 53 values but ends at place 56, so its list has gaps.
    EXPECT_EQ(pdfPreset(16).back().place, 56);
    EXPECT_EQ(pdfPreset(14).back().place, 54);
}

TEST(PdfPreset, TheFixedOneSkipsOnlyPlace42) {
    const auto preset = fixedPdfPresetValues();
    ASSERT_EQ(preset.size(), 54u);
    EXPECT_EQ(preset.front().place, 1);
    EXPECT_EQ(preset.back().place, 55);
    for (const auto& value : preset) EXPECT_NE(value.place, 42);
    // Up to place 41 the index is the place less one, so index 2 is place 3. After the gap at 42
    // it is the place less two: index 41 holds place 43.
    EXPECT_EQ(preset[2].value, "Admin");
    EXPECT_EQ(preset[34].value, "31750");  // place 35
    EXPECT_EQ(preset[41].place, 43);
}

}  // namespace
}  // namespace ovelin
