/*
 * Turns hand-made preflight records and options into text and counts, with no document behind
 * them. Findings go into a FindingStore, which is then read back as ordered records, as detail
 * rows or as a summary. The leading space that numberText gives a number that is not negative
 * turns up again in the locators and finding bodies.
 */
#include "addin/preflight/findings.h"

#include <gtest/gtest.h>

#include "addin/preflight/options.h"

namespace ovelin {
namespace {

TEST(PreflightText, NumbersAndLocators) {
    // The space stands where a minus sign would, and the zero before a decimal point is dropped.
    // Fifteen digits stay written out, while 1e15, with sixteen, changes to exponent form.
    const std::pair<double, const char*> numbers[] = {
        {3, " 3"}, {12.5, " 12.5"}, {0.05, " .05"}, {-2.5, "-2.5"},   {-0.5, "-.5"},
        {0, " 0"}, {-0.0, " 0"},    {-7, "-7"},     {1e15, " 1E+15"}, {999999999999999, " 999999999999999"}};
    for (const auto& [value, text] : numbers) EXPECT_EQ(numberText(value), text);
    const Locator nested{3, {{ShapeType::Curve, 45}, {ShapeType::Text, 123}}};
    EXPECT_EQ(nested.text(), " 3@ 3, 45# 6, 123");
    EXPECT_EQ(Locator::parse(nested.text()), nested);
    EXPECT_EQ(Locator::parse(" 2@ 7"), (Locator{2, {{ShapeType::Group, 0}}}));
    EXPECT_EQ(Locator::parse("no page"), std::nullopt);
}

// The id goes in twice, as text in the body and as the locator's only step. For id 1 the body is
// "(id: 1):", its space coming from numberText.
Finding finding(Category category, int page, HostId id, std::string qualifier = "", std::string notes = "") {
    return {category,
            page,
            std::move(qualifier),
            "(id:" + numberText(double(id)) + "):",
            std::move(notes),
            false,
            Locator{page, {{ShapeType::Rectangle, id}}}};
}

// The hairline on page 1 is added first, yet the huge-nodes record leads: all() goes by category
// slot and keeps the order of adding within a category. tokens() gives each label once.
TEST(PreflightStore, SlotOrderThenScanOrder) {
    FindingStore store;
    store.add(finding(Category::Hairline, 1, 1));
    store.add(finding(Category::HugeNodes, 5, 2));
    store.add(finding(Category::Hairline, 5, 3));
    const auto all = store.all();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->category, Category::HugeNodes);
    EXPECT_EQ(all[1]->locator.steps[0].id, 1);
    EXPECT_EQ(all[2]->locator.steps[0].id, 3);
    EXPECT_EQ(store.tokens(), (std::vector<std::string>{"细线边框", "超大节点"}));

    // Detail rows go by page. Pages 2 to 4 hold nothing and get no header; a row of one space
    // precedes each header.
    const auto rows = allDetailRows(store, 5);
    const std::vector<std::string> texts = [&] {
        std::vector<std::string> t;
        for (const DetailRow& row : rows) t.push_back(row.text());
        return t;
    }();
    EXPECT_EQ(texts, (std::vector<std::string>{
                         " ", "==============第 1 页==============", "细线边框(id: 1):", " ",
                         "==============第 5 页==============", "超大节点(id: 2):", "细线边框(id: 3):"}));
    EXPECT_FALSE(rows[1].locator());
    EXPECT_EQ(rows[2].locator()->text(), " 1@ 1, 1");
}

TEST(PreflightStore, SummaryCountsByRecordNotByText) {
    FindingStore store;
    for (int i = 0; i < 3; ++i) store.add(finding(Category::Hairline, 1, 10 + i));
    store.add(finding(Category::Transparency, 1, 20, "●射线"));
    store.add(finding(Category::Transparency, 1, 21, "▲未锁定"));
    store.add(finding(Category::Fountain, 1, 22, "●射线"));         // a radial fill: counted as radial only
    store.add(finding(Category::Fountain, 1, 23, "", "白色叠印"));  // its note counts as its own category
    store.noteToken("白色叠印");
    // A name that looks like a label is only a name.
    Finding spot = finding(Category::SpotColour, 1, 24);
    spot.body += "填充 细线边框*_√";
    store.add(spot);
    for (int i = 0; i < 7; ++i) store.countChecked();
    store.count(Counter::Locked);

    PreflightOptions options;
    const Summary summary = summarize(store, options.find, options.repair, true);
    // Eight records give 9: 3 hairlines, 1 unlocked, 2 radial, 1 fountain, 1 overprint and 1 spot
    // colour. The fountain with a note is in two rows.
    const std::vector<std::string> expected = {
        "显示全部查找结果(9/7)", "锁定对象(1)",     "图样透明未锁定(1)", "射线渐变及效果(2)", "",
        " 1. 细线边框(3)",       " 2. 填充渐变(1)", " 3. 白色叠印(1)",   " 4. 文档专色(1)"};
    EXPECT_EQ(summary.rows, expected);

    options.repair[0] = 1;
    // Without the locked row the later ones move up, so the hairlines go from index 5 to 4.
    options.find[23] = 0;  // locked objects are then not shown
    const Summary marked = summarize(store, options.find, options.repair, true);
    EXPECT_EQ(marked.rows[1], "图样透明未锁定(1)");
    EXPECT_EQ(marked.rows[4], " 1. 细线边框(3)√");
    // Without the numbered rows the total still counts every finding; a radial transparency counts twice.
    EXPECT_EQ(summarize(store, options.find, options.repair, false).found, 9);
}

TEST(PreflightOptions, KeptAsSpacedFieldsThatNeverShift) {
    PreflightOptions options;
    EXPECT_EQ(checkOpValue(options), " 1 1 1 1 1 1 1 1 1 1 1 1 1 1 0 1 1 1 0 0 1 1 1 1");
    EXPECT_EQ(checkRpValue(options), " 0 0 0 1 0 0 0 0 1 0 1 1");
    // An empty limit is written as 0, and spaces inside one are dropped, giving 72. Either would
    // otherwise change the number of fields and displace the later ones.
    options.limits[1] = "";
    options.limits[2] = " 7 2 ";
    EXPECT_EQ(cfSetValue(options), " 10000 0 72 2400 75 67 68 90 0.1 300 1200");
    PreflightOptions read;
    applyStored(read, " 0 1", std::nullopt, cfSetValue(options));
    EXPECT_EQ(read.find[0], 0);
    EXPECT_EQ(read.find[2], 1);  // fields not stored keep their default
    EXPECT_EQ(read.limits[2], "72");
    EXPECT_EQ(read.limits[10], "1200");
}

}  // namespace
}  // namespace ovelin
