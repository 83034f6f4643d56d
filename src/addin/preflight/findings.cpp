/*
 * Keeps the findings of a check, turns them into the texts a user sees, and answers which findings
 * a search key or token covers. Findings go into one slot per category, while a separate list of
 * slot and place remembers the order in which they came. Each added or requalified finding also
 * notes its token, and the summary later walks those tokens to count and number its rows. Matching
 * rests on the label texts of the rule table, so the table, the tokens and the search keys have to
 * agree in wording. Row lists and queries hand out pointers into the store, which must therefore
 * outlive them.
 */
#include "addin/preflight/findings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <string_view>
#include <utility>

#include "addin/shared/numbers.h"

namespace ovelin {

using enum Category;

// ruleOf() indexes this table by the enumerator's value, so the rows must stand in the order of
// the enum, the unused ones included. The labels are also matched as text: listedUnder() and
// kMarks in summarize() look for parts of them, so a changed label must be changed there too.
// Where the last number is not -1 it agrees with the box in kMarks, for example 9 for the table
// effect and 10 for the unlocked clip.
const std::array<CategoryRule, kCategories> kCategoryRules = {{
    {HugeNodes, "一", "超大节点", 0, -1},
    {Hairline, "二", "细线边框", 1, 0},
    {LowResolution, "三", "低精度位图", 2, 1},
    {HighResolution, "四", "高精度位图", 3, 2},
    {RichBlack, "五", "4色黑", 4, 3},
    {RotatedBitmap, "六", "旋转位图", 5, -1},
    {CroppedBitmap, "七", "裁剪位图", 6, -1},
    {SpotColour, "八", "文档专色", 7, 5},
    {Fountain, "九", "填充渐变", 8, -1},
    {WhiteOverprint, "十", "白色叠印", 9, 4},
    {Unused11, "难", "", -1, -1},
    {Transparency, "百", "透明效果", 10, 6},
    {Mesh, "千", "网状效果", 11, 7},
    {DropShadow, "万", "阴影效果", 12, 8},
    {Font, "亿", "文档字体", 13, -1},
    {EffectTransparency, "兆", "透明效果", 10, 6},
    {Embedded, "吉", "OLE物体", -1, -1},
    {Symbol, "太", "符号物体", -1, -1},
    {NormalBitmap, "没", "正常位图", -1, -1},
    {Locked, "解", "锁定对象", -1, -1},
    {Clip, "容", "精确剪裁", -1, -1},
    {UnlockedClip, "除", "未锁剪裁", -1, 10},
    {RgbVector, "市", "RGB矢量图", 20, -1},
    {ClosedPath, "然", "闭合路径", -1, -1},
    {LayerBitmap, "好", "◎近似PSD位图", -1, -1},
    {Extrusion, "立", "3D效果", -1, -1},
    {Contour, "Ⅰ", "轮廓图效果", -1, -1},
    {Blend, "Ⅱ", "调和效果", -1, -1},
    {CurveOutline, "Ⅲ", "曲线轮廓", 14, -1},
    {Table, "Ⅳ", "表格效果", -1, 9},
    {Unused31, "Ⅶ", "", -1, -1},
    {BadCrop, "Ⅷ", "不正常裁剪位图", -1, -1},
    {BlackAndWhiteProblem, "Ⅸ", "问题黑白图", -1, -1},
    {Lens, "Ⅹ", "透镜物体", -1, -1},
}};

const CategoryRule& ruleOf(Category category) { return kCategoryRules[static_cast<size_t>(category)]; }

// Gives a number a leading blank, or a minus sign in its place, and drops the zero before a
// decimal point: 12 becomes " 12", -5 becomes "-5", 0.5 becomes " .5". Locator texts, page headers
// and summary numbering all contain that blank.
std::string numberText(double value) {
    // Ids, pages and counts are whole: their digits are the integer's, without going through the
    // general formatting of a double. Below 1E+15 both are the same.
    if (value == std::trunc(value) && std::abs(value) < 1e15) {
        const long long whole = static_cast<long long>(value);
        char buffer[24];
        // The sign takes the first place of the buffer and the digits start at the second. With
        // fewer than 16 digits let in by the test above, 24 characters are ample.
        buffer[0] = whole < 0 ? '-' : ' ';
        char* end = std::to_chars(buffer + 1, buffer + sizeof buffer, whole < 0 ? -whole : whole).ptr;
        return std::string(buffer, static_cast<size_t>(end - buffer));
    }
    // The sign is taken off first so that the zero is found at the front for negative values too:
    // "-0.25" becomes "0.25", then ".25", then "-.25".
    std::string text = formatNumber(value);
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) text.erase(0, 1);
    if (text.size() > 1 && text[0] == '0' && text[1] == '.') text.erase(0, 1);
    return (negative ? "-" : " ") + text;
}

// Writes the page, '@', then the steps as type and id, parted by '#'. Page 3 with the steps (1,
// 57) and (5, 9) gives " 3@ 1, 57# 5, 9". parse() splits at the same three signs, so the two must
// change together.
std::string Locator::text() const {
    std::string key = numberText(page);
    key.reserve(key.size() + 1 + steps.size() * 16);
    key += '@';
    for (size_t i = 0; i < steps.size(); ++i) {
        if (i) key += '#';
        key += numberText(static_cast<int>(steps[i].type));
        key += ',';
        key += numberText(static_cast<double>(steps[i].id));
    }
    return key;
}

// Cuts at '@', then at each '#', then at the first comma of a step. A missing '@' is the one case
// that gives no locator.
std::optional<Locator> Locator::parse(const std::string& text) {
    const auto at = text.find('@');
    if (at == std::string::npos) return std::nullopt;
    Locator locator;
    locator.page = static_cast<int>(roundHalfEven(leadingNumber(text.substr(0, at))));
    for (size_t start = at + 1; start <= text.size();) {
        const auto hash = text.find('#', start);
        const std::string step =
            text.substr(start, hash == std::string::npos ? std::string::npos : hash - start);
        const auto comma = step.find(',');
        LocatorStep parsed;
        parsed.type = static_cast<ShapeType>(roundHalfEven(leadingNumber(step.substr(0, comma))));
        // A step without a comma keeps the default id; its whole text was then read as the type.
        if (comma != std::string::npos) parsed.id = roundHalfEven(leadingNumber(step.substr(comma + 1)));
        locator.steps.push_back(parsed);
        if (hash == std::string::npos) break;
        start = hash + 1;
    }
    return locator;
}

// For the two transparency categories the qualifier is part of the token, so differently qualified
// ones are counted apart: "透明效果" with "▲未锁定" gives "透明效果▲未锁定". Findings of another category share
// their bare label whatever their qualifier.
std::string Finding::token() const {
    const std::string label = ruleOf(category).label;
    return category == Transparency || category == EffectTransparency ? label + qualifier : label;
}

std::string Finding::shownText() const {
    const char* label = ruleOf(category).label;
    std::string text;
    // The 8 spare bytes cover both marks in UTF-8: four for " √" and three for "√".
    text.reserve(std::char_traits<char>::length(label) + qualifier.size() + body.size() + 8);
    text += label;
    text += qualifier;
    text += body;
    if (repaired) text += " √";
    if (fixed) text += "√";
    return text;
}

bool Finding::newerTransparency() const {
    return (category == Category::Transparency || category == Category::EffectTransparency) &&
           body.find("近似高版本透明") != std::string::npos;
}

// Decides whether a finding shows under a search key. Unlike belongsTo(), it accepts a key that is
// part of the token, and it does not shut out unlocked patterns.
bool listedUnder(const Finding& finding, const std::string& key) {
    // Radial findings and radial keys keep to themselves: one side being radial without the other
    // ends the match before any text is compared.
    if ((key.find("射线") != std::string::npos) != finding.radial()) return false;
    if (key == "射线") return true;
    if (key == "●射线(") return finding.radialShape();
    // "位图" takes six bytes in UTF-8. A key ending in it, such as "CMYK位图", is looked for in the
    // body as well, since the token holds just the label.
    const bool modeKey = key.size() >= 6 && key.compare(key.size() - 6, 6, "位图") == 0;
    return finding.token().find(key) != std::string::npos ||
           (!finding.notes.empty() && finding.notes.find(key) != std::string::npos) ||
           (modeKey && finding.body.find(key) != std::string::npos);
}

void FindingStore::clear() { *this = FindingStore(); }

// The token must be noted before the finding is moved into its slot.
void FindingStore::add(Finding finding) {
    noteToken(finding.token());
    auto& slot = slots_[static_cast<size_t>(finding.category)];
    // Stores slot and place rather than a pointer, so that the entry stays right when the slot
    // grows. The place is the slot's size before the push, so this line must come first.
    added_.emplace_back(static_cast<size_t>(finding.category), slot.size());
    slot.push_back(std::move(finding));
}

// Tokens are listed in the order first noted, and the test depends on that order: a short token
// after a longer one containing it is dropped, while a longer one after its part is added.
void FindingStore::noteToken(const std::string& token) {
    // Runs of one kind note the same token again and again: the last one noted is known.
    if (!tokens_.empty() && token == lastToken_) return;
    lastToken_ = token;
    // A token that is part of one found before is not listed again.
    for (const std::string& known : tokens_)
        if (known.find(token) != std::string::npos) return;
    tokens_.push_back(token);
}

// Qualifiers of a stored finding should change through here, because the new qualifier may make a
// new token. The former token stays listed; if no finding belongs to it any longer, summarize()
// gives it no row.
void FindingStore::requalify(Finding& finding, std::string qualifier) {
    finding.qualifier = std::move(qualifier);
    noteToken(finding.token());
}

void FindingStore::append(FindingStore&& other) {
    // The tokens the other store kept stand for all it noted: each one it left out is part of one before.
    for (const std::string& token : other.tokens_) noteToken(token);
    // Following the other store's order of adding keeps that order here, and each place is
    // numbered anew: if a slot already holds 3 findings, the other's place 0 becomes place 3.
    for (const auto& [slot, place] : other.added_) {
        added_.emplace_back(slot, slots_[slot].size());
        slots_[slot].push_back(std::move(other.slots_[slot][place]));
    }
    for (size_t i = 0; i < counters_.size(); ++i) counters_[i] += other.counters_[i];
    checked_ += other.checked_;
    unchecked_ += other.unchecked_;
    // The findings were moved from, so the other store is emptied rather than left with hollow
    // entries.
    other.clear();
}

std::vector<Finding*> FindingStore::inOrderAdded() {
    std::vector<Finding*> found;
    found.reserve(added_.size());
    for (const auto& [slot, place] : added_) found.push_back(&slots_[slot][place]);
    return found;
}

size_t FindingStore::size() const { return added_.size(); }

// The order is by category and, within one, as found. detailRows() and the runs of kinds in
// summarize() build on it.
std::vector<const Finding*> FindingStore::all() const {
    std::vector<const Finding*> found;
    found.reserve(size());
    for (size_t slot = 0; slot < kCategories; ++slot)
        if (const auto* findings = slots_.find(slot))
            for (const Finding& finding : *findings) found.push_back(&finding);
    return found;
}

std::vector<Finding*> FindingStore::allMutable() {
    std::vector<Finding*> found;
    found.reserve(size());
    for (size_t slot = 0; slot < kCategories; ++slot)
        if (slots_.find(slot))
            for (Finding& finding : slots_[slot]) found.push_back(&finding);
    return found;
}

// Finds by the last step of the locator, which means the shape itself and not the groups or clips
// named in earlier steps. A locator must not change once it is indexed, as entries before indexed_
// are not looked at again.
std::vector<Finding*> FindingStore::ofShape(HostId id) {
    // The index by shape is brought up to date only when asked, so a run that never asks keeps none.
    for (; indexed_ < added_.size(); ++indexed_) {
        const auto [slot, place] = added_[indexed_];
        const Locator& locator = slots_[slot][place].locator;
        if (!locator.steps.empty()) byShape_[locator.steps.back().id].emplace_back(slot, place);
    }
    std::vector<Finding*> found;
    const auto entry = byShape_.find(id);
    if (entry == byShape_.end()) return found;
    // Works on a copy, so the sorting leaves the index in the order of adding.
    auto places = entry->second;
    std::sort(places.begin(), places.end());  // in slot order, and in the order found within a slot
    for (const auto& [slot, place] : places) found.push_back(&slots_[slot][place]);
    return found;
}

bool FindingStore::empty() const { return added_.empty(); }

namespace {

// Matches a part of the text, so "▲未锁定" counts as well as other wordings that begin alike.
bool unlockedMark(const std::string& text) { return text.find("▲未") != std::string::npos; }

/// What belonging asks of a finding, made once where many tokens ask it of many findings.
struct Member {
    explicit Member(const Finding& finding)
        : finding(&finding),
          token(finding.token()),
          radial(finding.radial()),
          unlocked(unlockedMark(finding.qualifier)) {}
    // Points at the finding, which must outlive this object.
    const Finding* finding;
    std::string token;
    bool radial, unlocked;
};

/// And what it asks of a token.
struct Sought {
    explicit Sought(const std::string& token)
        : token(token), radial(token.find("射线") != std::string::npos), unlocked(unlockedMark(token)) {}
    // A reference, so the token string must outlive this object.
    const std::string& token;
    bool radial, unlocked;
};

// The token must be equal or stand in the notes; through its notes one finding can belong to
// several tokens. The counting in summarize() follows the same rule by a quicker way, so a change
// here is needed there too.
bool belongs(const Member& member, const Sought& sought) {
    if (sought.unlocked || member.unlocked || sought.radial != member.radial) return false;
    const std::string& notes = member.finding->notes;
    return member.token == sought.token || (!notes.empty() && notes.find(sought.token) != std::string::npos);
}

}  // namespace

bool belongsTo(const Finding& finding, const std::string& token) {
    return belongs(Member(finding), Sought(token));
}

namespace {

// The blank before the page number comes from numberText(): page 3 reads "第 3 页".
std::string pageHeader(int page) { return "==============第" + numberText(page) + " 页=============="; }

}  // namespace

std::string DetailRow::text() const {
    if (finding) return finding->shownText();
    return header > 0 ? pageHeader(header) : " ";
}

// A null `take` accepts every finding whose page lies from 1 to `pages`. The rows point into the
// store.
std::vector<DetailRow> detailRows(const FindingStore& store, int pages,
                                  bool (*take)(const Finding&, const std::string&), const std::string& key) {
    std::vector<DetailRow> rows;
    std::vector<const Finding*> taken;
    taken.reserve(store.size());
    for (const Finding* finding : store.all())
        if (finding->page >= 1 && finding->page <= pages && (!take || take(*finding, key)))
            taken.push_back(finding);
    // Page by page, and within a page in the order of the store: each finding goes straight to its place
    // after those of the pages before.
    std::vector<size_t> next(static_cast<size_t>(pages) + 1, 0);
    for (const Finding* finding : taken) ++next[static_cast<size_t>(finding->page)];
    // Turns counts per page into starting places. With 2, 0 and 3 findings on pages 1 to 3, the
    // starts become 0, 2 and 2, and `before` ends at 5.
    for (size_t page = 1, before = 0; page < next.size(); ++page) before += std::exchange(next[page], before);
    std::vector<const Finding*> findings(taken.size());
    // Each placing moves the page's start on by one, so findings of one page keep the order of the
    // store.
    for (const Finding* finding : taken) findings[next[static_cast<size_t>(finding->page)]++] = finding;
    rows.reserve(findings.size() + 2 * static_cast<size_t>(std::max(pages, 0)));
    int headed = 0;
    for (const Finding* finding : findings) {
        // Pages start at 1, so the initial 0 makes the first finding open a page. Each page with
        // findings gets a blank row and a header; pages without any get neither.
        if (finding->page != headed) {
            headed = finding->page;
            rows.push_back({nullptr, 0});
            rows.push_back({nullptr, headed});
        }
        rows.push_back({finding, 0});
    }
    return rows;
}

std::vector<DetailRow> allDetailRows(const FindingStore& store, int pages) {
    return detailRows(store, pages, nullptr, {});
}

Summary summarize(const FindingStore& store, const std::array<int, 24>& find,
                  const std::array<int, 24>& repair, bool numbered) {
    Summary summary;
    // Holds the first place for the heading, whose total is known only at the end.
    summary.rows.push_back("");
    const auto findings = store.all();
    // A book has tens of thousands of findings of a few kinds: those that belong to a token by their own
    // are counted by kind (category and qualifier, which make the token and say whether it is radial), and
    // only those with notes are asked again for each token.
    std::map<std::pair<Category, std::string_view>, long long> kinds;
    std::vector<Member> noted;
    long long radial = 0, unlockedPatterns = 0;
    auto last = kinds.end();
    for (const Finding* finding : findings) {
        // Radial findings and unlocked patterns are counted before the skip below, so those that
        // belong to no token still reach their own rows.
        radial += finding->radial();
        unlockedPatterns += finding->qualifier == "▲未锁定";
        if (unlockedMark(finding->qualifier)) continue;  // belongs to no token
        // A finding with notes is also counted by kind below; `noted` serves just the further
        // tokens its notes name.
        if (!finding->notes.empty()) noted.emplace_back(*finding);
        // Findings of a slot come in runs of one kind.
        if (last == kinds.end() || last->first.first != finding->category ||
            last->first.second != finding->qualifier)
            last = kinds.try_emplace({finding->category, finding->qualifier}, 0).first;
        ++last->second;
    }
    // By token, apart for radial findings and the others.
    std::map<std::string, std::array<long long, 2>> owned;
    // Several kinds can end in one token: hairlines with different qualifiers all add up under
    // "细线边框". A sample finding lets token() and radial() decide, so their rules are not repeated
    // here.
    for (const auto& [kind, count] : kinds) {
        Finding sample{.category = kind.first, .qualifier = std::string(kind.second)};
        owned[sample.token()][sample.radial() ? 1 : 0] += count;
    }
    const auto belonging = [&](const Sought& sought) {
        if (sought.unlocked) return 0LL;
        long long count = 0;
        if (const auto found = owned.find(sought.token); found != owned.end())
            count = found->second[sought.radial ? 1 : 0];
        // Findings whose own token is the one sought are already in `count`, so they are passed
        // over here and not counted twice.
        for (const Member& member : noted)
            if (member.radial == sought.radial && member.token != sought.token &&
                member.finding->notes.find(sought.token) != std::string::npos)
                ++count;
        return count;
    };
    const auto number = [](long long value) { return formatNumber(value); };
    struct CounterRow {
        const char* caption;
        long long count;
        int box;
        bool markWhenRepaired = false;
    };
    const CounterRow counterRows[] = {
        {"黑白位图(", store.counter(Counter::BlackAndWhiteBitmaps), 19},
        {"灰度位图(", store.counter(Counter::GreyBitmaps), 17},
        {"双色位图(", store.counter(Counter::DuotoneBitmaps), 18},
        {"CMYK位图(", store.counter(Counter::CmykBitmaps), 15},
        {" RGB位图(", store.counter(Counter::RgbBitmaps), 16},
        {"未锁剪裁(", store.counter(Counter::UnlockedClips), 22, true},
        {"锁定对象(", store.counter(Counter::Locked), 23},
        {"问题透明(", store.counter(Counter::ProblemTransparency), -1},
        {"近似高版本透明(", store.counter(Counter::NewerTransparency), -1},
        {"文本溢出(", store.counter(Counter::TextOverflow), -1},
        {"图样透明未锁定(", unlockedPatterns, -1},
        {"射线渐变及效果(", radial, -1},
    };
    for (const CounterRow& row : counterRows) {
        // A row with a box shows when that entry of `find` is set and its count is above zero; a
        // box of -1 leaves the count alone to decide.
        if (row.count <= 0 || (row.box >= 0 && find[static_cast<size_t>(row.box)] == 0)) continue;
        summary.rows.push_back(row.caption + number(row.count) + ")" +
                               (row.markWhenRepaired && repair[10] != 0 ? "√" : ""));
    }
    summary.rows.push_back("");

    struct Mark {
        const char* part;
        int box;
    };
    static constexpr Mark kMarks[] = {{"细线边框", 0}, {"低精度位图", 1}, {"高精度位图", 2}, {"4色黑", 3},
                                      {"白色叠印", 4}, {"专色", 5},       {"透明效果", 6},   {"网状效果", 7},
                                      {"阴影", 8},     {"表格效果", 9},   {"未锁剪裁", 10}};
    long long total = 0, k = 0;
    for (const std::string& token : store.tokens()) {
        const long long count = belonging(Sought(token));
        total += count;
        // The count has already gone into the total, so tokens without a row of their own still
        // add to it. `k` rises only for rows written, which keeps the numbering free of gaps.
        if (!numbered || count <= 0 || token.find("射线") != std::string::npos) continue;
        std::string name;
        // The row adds its own bracket around the count, so one in the token is dropped, and then
        // the blanks at the end.
        for (const char c : token)
            if (c != '(') name += c;
        while (!name.empty() && name.back() == ' ') name.pop_back();
        std::string mark;
        // Symbols get the mark whatever the boxes say; other tokens get it when a part from kMarks
        // fits and its entry in `repair` is set. One mark at most is given.
        if (token.find("符号") != std::string::npos) mark = "√";
        for (const Mark& candidate : kMarks)
            if (mark.empty() && token.find(candidate.part) != std::string::npos &&
                repair[static_cast<size_t>(candidate.box)] != 0)
                mark = "√";
        summary.rows.push_back(numberText(static_cast<double>(++k)) + ". " + name + "(" + number(count) +
                               ")" + mark);
    }
    summary.found = total + radial;
    // Reads as findings over shapes checked, such as "(12/340)".
    summary.rows[0] = "显示全部查找结果(" + number(summary.found) + "/" + number(store.checked()) + ")";
    return summary;
}

}  // namespace ovelin
