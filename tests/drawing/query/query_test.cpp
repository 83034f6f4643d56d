/*
 * Checks the query language from text to answer: Query::parse turns a string into a query or
 * throws HostError, and matches then asks a QuerySubject for the properties it names. The first
 * tests use a subject that is only a table of values, so a failure there lies in parsing,
 * comparison or units. The last test goes through matchesQuery, where the properties are worked
 * out from a real Shape and the corner of its page.
 */
#include "drawing/query/query.h"

#include <gtest/gtest.h>

#include <map>

#include "host/error.h"

namespace ovelin::drawing {
namespace {

// A subject of fixed properties.
class Properties : public QuerySubject {
public:
    Properties(std::initializer_list<std::pair<const std::string, QueryValue>> values) : values_(values) {}
    QueryValue property(std::string_view path) const override {
        // An absent name yields an empty QueryValue. That is what makes "@nothing <> 1" false,
        // where comparing with some default value would make it true.
        const auto it = values_.find(std::string(path));
        return it == values_.end() ? QueryValue{} : it->second;
    }

private:
    std::map<std::string, QueryValue> values_;
};

// Keys are in lower case because the lookup is exact while queries may write "IsNull" or
// "outline.Color": names must arrive here lowered. Only whole colours are stored, so parts such as
// "cmyk.c" and "isWhite" are worked out by the query from the colour.
const Properties kSubject{
    {"outline.width", QueryLength{0.2}},          {"fill.color", Colour::cmyk(71, 61, 61, 86)},
    {"outline.color", Colour::rgb(0, 0, 0)},      {"com.powerclip.isnull", true},
    {"type", std::string("text:artistic")},       {"com.text.story.size", 12.0},
    {"com.text.story.font", std::string("宋体")}, {"name", std::string("it's")},
};

// The tolerance decides several rows: 0.1995 is within 0.001 mm of 0.2 and so counts as equal,
// which makes ">" false, while 0.202 is 0.002 away and differs. In points, 0.5669 x 25.4 / 72 is
// 0.19999 mm, equal again.
TEST(Query, EvaluatesWithTheUsualPrecedence) {
    struct Case {
        const char* query;
        bool matches;
    } cases[] = {
        {"", true},
        {"@outline.width>={0.001 mm} and @outline.width<={0.2 mm}", true},
        {"@outline.width = {0.2005 mm}", true},  // Lengths are equal within 0.001 mm.
        {"@outline.width = {0.202 mm}", false},
        {"@outline.width < {0.2 mm}", false},
        {"@outline.width > {0.1995 mm}", false},
        {"  @outline.width={ .2 mm}", true},
        {"@outline.width = 0.2", true},  // A bare number is in the document's unit.
        {"@outline.width = {0.5669 pt}", true},
        {"@outline.width * 2 = {0.4 mm}", true},
        {"!@com.powerclip.IsNull", false},
        {"not @com.powerclip.isnull or @type = 'text:artistic'", true},
        {"@fill.color.cmyk.c>70 and @fill.color.cmyk.m>60 and @fill.color.cmyk.y>60 and "
         "@fill.color.cmyk.k>85",
         true},
        {"@fill.color.cmyk.c>71", false},
        {"@outline.Color.RGB.R=0 and @outline.color.RGB.G=0 and @outline.color.RGB.B=0", true},
        {"@fill.color.RGB.R=0", false},  // A CMYK colour has no red.
        {"@fill.color.isWhite or @outline.color.isWhite", false},
        {"@fill.color='CMYK,USER,71,61,61,86,0'", true},
        {"@fill.color<>'CMYK,USER,0,0,0,100,0'", true},
        {"@com.text.story.size = '12'", true},
        {"@com.text.story.font = '宋体'", true},
        {"@name = 'it''s'", true},
        // "and" binds tighter than "or"; parentheses change that.
        {"@type = 'text:artistic' or @type = 'text:paragraph' and @com.text.story.font = 'Arial'", true},
        {"(@type = 'text:artistic' or @type = 'text:paragraph') and @com.text.story.font = 'Arial'", false},
        {"1 + 2 * 3 = 7", true},
        {"-(1 - 3) = 2 && true", true},
        // A missing property is false, also in comparisons that would otherwise hold.
        {"@nothing", false},
        {"@nothing <> 1", false},
        {"not @nothing", true},
        {"@fill.nothing.isWhite", false},
        {"@outline.width = 'thick'", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Query::parse(c.query).matches(kSubject), c.matches) << c.query;
}

TEST(Query, BareNumbersTakeTheDocumentUnit) {
    const Properties subject{{"width", QueryLength{25.4}}};
    EXPECT_TRUE(Query::parse("@width = 1").matches(subject, Unit::Inch));
    EXPECT_FALSE(Query::parse("@width = 1").matches(subject));
    EXPECT_TRUE(Query::parse("@width = {1 in}").matches(subject));
    EXPECT_TRUE(Query::parse("@width = {2.54 cm}").matches(subject));
}

// Positions count characters from 1, not bytes: in the last row the stray parenthesis is the 10th
// character although 印 takes three bytes in UTF-8. Text that ends too early is reported one past
// its end, 17 for the 16 characters of the first row, but an open quote where it starts.
TEST(Query, MalformedQueriesNameWhereTheyGoWrong) {
    struct Case {
        const char* query;
        const char* position;
    } cases[] = {
        {"@outline.width >", "第 17 个"},
        {"(@a = 1", "第 8 个"},
        {"@a = 'open", "第 6 个"},
        {"@a = {0.1 mm", "第 13 个"},
        {"@a = {0.1 furlong}", "第 6 个"},
        {"@a = 1 @b", "第 8 个"},
        {"@ = 1", "第 1 个"},
        {"@a # 1", "第 4 个"},
        {"@a = 1 and", "第 11 个"},
        {"@a = maybe", "第 6 个"},
        {"'印' = @b )", "第 10 个"},
    };
    // Nesting has a limit between the 100 parentheses accepted below and the 300 refused here.
    // Long runs of "!" and long flat chains of "or" are refused too.
    const std::string deep = std::string(300, '(') + "1" + std::string(300, ')');
    EXPECT_THROW(Query::parse(deep), HostError);
    EXPECT_THROW(Query::parse(std::string(100000, '!') + "1"), HostError);
    std::string chain = "1";
    for (int i = 0; i < 20000; ++i) chain += " or 1";
    EXPECT_THROW(Query::parse(chain), HostError);
    EXPECT_TRUE(Query::parse(std::string(100, '(') + "1" + std::string(100, ')')).matches(kSubject));
    for (const Case& c : cases) {
        try {
            Query::parse(c.query);
            // Reached only when the text parsed; without it a malformed query that is accepted
            // would pass unnoticed.
            ADD_FAILURE() << c.query;
        } catch (const HostError& error) {
            EXPECT_NE(std::string(error.what()).find(c.position), std::string::npos)
                << c.query << ": " << error.what();
        }
    }
}

TEST(ShapeQuery, ReadsTheShapesOwnProperties) {
    // Scaled by 2, the rectangle spans -20 to 20 by -10 to 10. From the page corner its left is
    // -20 + 105 = 85 and its top 10 + 148.5 = 158.5. Its width reads 40, so the outline is not
    // counted in it.
    Shape rectangle = makeCurve(Path::rectangle({-10, -5, 20, 10}), ShapeType::Rectangle);
    rectangle.fill = Fill::uniform(Colour::cmyk(0, 0, 0, 0));
    rectangle.outline = Outline::solid(Colour::black(), 0.5);
    rectangle.outline.edit().scalesWithShape = true;
    rectangle.transform = Matrix::scaling(2, 2);
    const ShapeQueryContext context{.pageCorner = {-105, -148.5}};

    Shape plain = makeCurve(Path::rectangle({0, 0, 1, 1}));
    Shape clip = plain;
    clip.contents = std::make_shared<const Contents>(std::vector<Shape>{plain});
    const Shape paragraph =
        makeText(Text(Story{U"印", {{1, {.fontName = "宋体", .size = 9}}}, Box{0, 0, 50, 50}}));

    struct Case {
        const Shape* shape;
        const char* query;
        bool matches;
    } cases[] = {
        {&rectangle, "@type = 'rectangle' and @fill.type = 'uniform' and @fill.color.isWhite", true},
        {&rectangle, "@outline.width = {1 mm}", true},  // Scaled with the shape.
        {&rectangle, "@width = {40 mm} and @height = {20 mm}", true},
        {&rectangle, "@left = {85 mm} and @top = {158.5 mm}", true},
        {&rectangle, "@com.powerclip.isnull", true},
        {&plain, "@outline.type = 'none' and @outline.width = { 0 mm}", true},
        {&plain, "@outline.color.isWhite", false},
        {&plain, "@fill.type='none'", true},
        {&clip, "!@com.powerclip.IsNull and @com.powerclip.count = 1", true},
        {&paragraph,
         "@type = 'text:paragraph' and @com.text.story.font = '宋体' and @com.text.story.size = '9'", true},
        {&paragraph, "@com.text.story.text = '印'", true},
        {&plain, "@com.text.story.font = ''", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchesQuery(Query::parse(c.query), *c.shape, context), c.matches) << c.query;
}

}  // namespace
}  // namespace ovelin::drawing
