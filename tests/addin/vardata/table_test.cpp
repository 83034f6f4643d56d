/*
 * Follows variable data from raw bytes to a table. cellsOfText decodes and splits text into cells,
 * tableFromCells separates the header row from the records and trims them, and readTable does the
 * whole way from a path, giving either a table or an error. Column lookup by marker is checked on
 * a finished table.
 */
#include "addin/vardata/table.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/scratch_folder.h"
#include "workbook.h"

namespace ovelin {
namespace {

using Records = std::vector<std::vector<std::string>>;

TEST(VarTableTest, TakesColumnsAndRowsUpToTheLastFilledOnes) {
    struct Case {
        const char* what;
        TableCells cells;
        std::vector<std::string> headers;
        Records records;
    };
    // The first row always becomes the headers, so a lone row yields no records. Blank cells
    // inside the filled area stay, which keeps columns and records at their positions; a short row
    // such as 1 under a, b is padded to two cells.
    const Case cases[] = {
        {"a blank header keeps its column",
         {{"a", "b", "", "d"}, {"1", "2", "3", "4"}},
         {"a", "b", "", "d"},
         {{"1", "2", "3", "4"}}},
        {"a blank first cell keeps the rows after it",
         {{"n"}, {"1"}, {""}, {"3"}},
         {"n"},
         {{"1"}, {""}, {"3"}}},
        {"a space and 0 are values", {{"n", "v"}, {" ", "0"}}, {"n", "v"}, {{" ", "0"}}},
        {"short rows are filled out", {{"a", "b"}, {"1"}}, {"a", "b"}, {{"1", ""}}},
        {"a header row only", {{"a"}}, {"a"}, {}},
        {"nothing", {}, {}, {}},
        {"an empty first header still names the rows below",
         {{"", "b"}, {"1", "2"}},
         {"", "b"},
         {{"1", "2"}}},
    };
    for (const Case& c : cases) {
        const VarTable table = tableFromCells(c.cells);
        EXPECT_EQ(table.headers, c.headers) << c.what;
        EXPECT_EQ(table.records, c.records) << c.what;
    }
}

TEST(VarTableTest, KeepsToTenColumnsAndFiveHundredRows) {
    TableCells cells(600, std::vector<std::string>(12, "x"));
    const VarTable table = tableFromCells(cells);
    EXPECT_EQ(table.columnCount(), 10);
    // The limit of 500 rows counts the header row, which leaves 499 records.
    EXPECT_EQ(table.recordCount(), 499);
}

TEST(VarTableTest, FindsAColumnByItsMarkerName) {
    const VarTable table = tableFromCells({{"姓名", "图片", "名"}});
    EXPECT_EQ(table.columnNamed("@姓名"), 0);
    // The text after the @ must equal a whole header: 名 finds column 2, although 姓名 in column 0
    // contains it.
    EXPECT_EQ(table.columnNamed("@名"), 2);
    EXPECT_EQ(table.columnNamed("@图"), -1);
    EXPECT_EQ(table.columnNamed("姓名"), -1);
    EXPECT_EQ(table.columnNamed("@姓名 "), -1);
}

TEST(VarTableTest, SplitsTabbedTextWithQuotedFields) {
    // Quotes protect tabs and line breaks, and a doubled quote stands for one. Both line endings
    // close a row, and the last one opens no further row.
    const TableCells cells = cellsOfText("a\t\"b\tc\"\t\"say \"\"hi\"\"\"\r\n\"two\nlines\"\t\t3\n");
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0], (std::vector<std::string>{"a", "b\tc", "say \"hi\""}));
    EXPECT_EQ(cells[1], (std::vector<std::string>{"two\nlines", "", "3"}));
}

TEST(VarTableTest, ReadsTextInEveryEncodingItMayCome) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The UTF-16 strings need their length of 22 (a 2-byte mark and ten 2-byte units), since they
    // hold zero bytes at which a plain literal would end.
    const Case cases[] = {
        {"UTF-8", "姓名\t号\n张三\t1\n"},
        {"UTF-8 with its mark", "\xEF\xBB\xBF姓名\t号\n张三\t1\n"},
        {"UTF-16LE",
         std::string("\xFF\xFE\xD3\x59\x0D\x54\x09\x00\xF7\x53\x0A\x00\x20\x5F\x09\x4E\x09\x00\x31\x00"
                     "\x0A\x00",
                     22)},
        {"UTF-16BE",
         std::string("\xFE\xFF\x59\xD3\x54\x0D\x00\x09\x53\xF7\x00\x0A\x5F\x20\x4E\x09\x00\x09\x00\x31"
                     "\x00\x0A",
                     22)},
        {"GB18030", "\xD0\xD5\xC3\xFB\t\xBA\xC5\n\xD5\xC5\xC8\xFD\t1\n"},
    };
    for (const Case& c : cases) {
        const VarTable table = tableFromCells(cellsOfText(c.bytes));
        EXPECT_EQ(table.headers, (std::vector<std::string>{"姓名", "号"})) << c.what;
        EXPECT_EQ(table.records, (Records{{"张三", "1"}})) << c.what;
    }
}

TEST(VarTableTest, ReadsTheFirstSheetOfAWorkbookAsItShows) {
    test::ScratchFolder folder;
    const auto path = folder / "名单.xls";
    // Whole numbers must come out without a decimal point, 12.0 as 12. The empty row stays a
    // record because a filled one follows it.
    test::writeWorkbook(path, {{std::string("姓名"), std::string("编号"), std::string("图片")},
                               {std::string("张三"), 12.0, std::string("a.jpg")},
                               {std::string("李四"), 3.25, {}},
                               {{}, {}, {}},
                               {std::string("王五"), -7.0, std::string("b.jpg")}});
    const TableRead read = readTable(path.string());
    ASSERT_TRUE(read.table) << read.error;
    EXPECT_EQ(read.table->headers, (std::vector<std::string>{"姓名", "编号", "图片"}));
    EXPECT_EQ(
        read.table->records,
        (Records{{"张三", "12", "a.jpg"}, {"李四", "3.25", ""}, {"", "", ""}, {"王五", "-7", "b.jpg"}}));
}

TEST(VarTableTest, ADamagedOrForeignFileIsRefusedWithItsName) {
    test::ScratchFolder folder;
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // readTable looks at it.
    std::ofstream(folder / "坏.xls") << "not a workbook at all";
    std::ofstream(folder / "list.csv") << "a,b\n";
    for (const char* name : {"坏.xls", "list.csv", "missing.txt"}) {
        const TableRead read = readTable((folder / name).string());
        EXPECT_FALSE(read.table) << name;
        EXPECT_NE(read.error.find(name), std::string::npos) << read.error;
    }
}

}  // namespace
}  // namespace ovelin
