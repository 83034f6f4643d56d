#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/handles.h"
#include "host/kinds.h"

// What the preflight check finds, as typed records in one store. One table of the 34 categories drives
// the labels, the order of the lists, the summary's captions and marks and the repairs. The texts shown
// are built from the records; nothing is ever read back out of a shown text.

namespace ovelin {

enum class Category {
    HugeNodes,
    Hairline,
    LowResolution,
    HighResolution,
    RichBlack,
    RotatedBitmap,
    CroppedBitmap,
    SpotColour,
    Fountain,
    WhiteOverprint,
    Unused11,
    Transparency,
    Mesh,
    DropShadow,
    Font,
    EffectTransparency,
    Embedded,
    Symbol,
    NormalBitmap,
    Locked,
    Clip,
    UnlockedClip,
    RgbVector,
    ClosedPath,
    LayerBitmap,
    Extrusion,
    Contour,
    Blend,
    CurveOutline,
    Table,
    Unused31,
    BadCrop,
    BlackAndWhiteProblem,
    Lens,
};
inline constexpr int kCategories = 34;

struct CategoryRule {
    Category category;
    const char* slot;   ///< Its character in the template of slots.
    const char* label;  ///< What every entry of it starts with; empty for the slots nothing fills.
    int option;         ///< The "look for" box (Fd_Ch) it needs, -1 for none.
    int scanRepair;     ///< The repair box (Rp_Ch) whose tick the summary marks with "√", -1 for none.
};

/// In the fixed order in which the lists show them.
extern const std::array<CategoryRule, kCategories> kCategoryRules;
const CategoryRule& ruleOf(Category category);

/// The decimal text the lists use: a blank before a number that is not negative, no zero before the
/// point: 3 gives " 3", 0.05 gives " .05", -2.5 gives "-2.5".
std::string numberText(double value);

/// One step of a locator: a shape by its type and id.
struct LocatorStep {
    ShapeType type = ShapeType::Any;
    HostId id = 0;
    bool operator==(const LocatorStep&) const = default;
};

/// Where a finding's shape is: its page, then the clip containers around it from the outermost in,
/// and last the shape itself.
struct Locator {
    int page = 0;
    std::vector<LocatorStep> steps;

    /// " 3@ 3, 45# 6, 123".
    std::string text() const;
    static std::optional<Locator> parse(const std::string& text);
    bool operator==(const Locator&) const = default;
};

struct Finding {
    Category category;
    int page = 0;
    /// What follows the label in the token: "(", "●射线", "▲未锁定", " " for the two-form slot.
    std::string qualifier;
    std::string body;       ///< The details after the label and qualifier, as shown.
    std::string notes;      ///< Notes that the summary also counts under their own names ("白色叠印").
    bool repaired = false;  ///< Repaired during the check.
    Locator locator;
    bool fixed = false;  ///< Repaired afterwards, from the lists.

    /// The category's label followed by the qualifier.
    std::string token() const;
    /// The row of the detail list: label, qualifier, body, " √" when repaired in the check and "√" when
    /// repaired afterwards.
    std::string shownText() const;
    bool radial() const { return qualifier.find("射线") != std::string::npos; }
    /// A radial fountain on a shape that is no bitmap or mesh: a radial transparency or fountain fill.
    bool radialShape() const {
        return radial() && (category == Category::Transparency || category == Category::Fountain);
    }
    /// A transparency that only a newer host renders: the lists show it, and no repair touches it.
    bool newerTransparency() const;
    /// Marked in the lists: repaired in the check, or afterwards.
    bool marked() const { return repaired || fixed; }
};

/// The special counts, numbered as the summary names them.
enum class Counter {
    CmykBitmaps = 1,
    RgbBitmaps,
    GreyBitmaps,
    DuotoneBitmaps,
    BlackAndWhiteBitmaps,
    Clips,
    UnlockedClips,
    Locked,
    ProblemTransparency,
    NewerTransparency,
    TextOverflow,
    Radial,
};

class FindingStore {
public:
    void clear();
    void add(Finding finding);
    /// Adds a token the summary lists although no entry of it was recorded.
    void noteToken(const std::string& token);
    /// Gives a recorded finding another qualifier; its token follows, so the summary counts it where
    /// the lists show it.
    void requalify(Finding& finding, std::string qualifier);
    void count(Counter counter) { ++counters_[static_cast<size_t>(counter) - 1]; }
    long long counter(Counter counter) const { return counters_[static_cast<size_t>(counter) - 1]; }
    void setCounter(Counter counter, long long value) { counters_[static_cast<size_t>(counter) - 1] = value; }
    void countChecked() { ++checked_; }
    long long checked() const { return checked_; }
    void countUnchecked() { ++unchecked_; }
    long long unchecked() const { return unchecked_; }

    /// Takes in what another store found after what this one found, as if it had been found here: its
    /// findings, its tokens, its counts.
    void append(FindingStore&& other);
    /// The findings in the order they were added.
    std::vector<Finding*> inOrderAdded();

    /// In slot order, and in the order found within a slot.
    std::vector<const Finding*> all() const;
    std::vector<Finding*> allMutable();
    /// The tokens in the order first found, each once.
    const std::vector<std::string>& tokens() const { return tokens_; }
    /// The findings of one shape recorded so far in this run.
    std::vector<Finding*> ofShape(HostId id);
    bool empty() const;
    /// How many findings there are.
    size_t size() const;

private:
    /// A deque for each category, so that a slot grows without moving what it holds (a book's fonts alone
    /// are tens of thousands of findings), made when it takes its first finding: a deque allocates when it
    /// is made, and the store of one page holds a few categories of the 34.
    class Slots {
    public:
        std::deque<Finding>& operator[](size_t slot) {
            if (!held_[slot]) held_[slot] = std::make_unique<std::deque<Finding>>();
            return *held_[slot];
        }
        /// Null for a slot without findings.
        const std::deque<Finding>* find(size_t slot) const { return held_[slot].get(); }

    private:
        std::array<std::unique_ptr<std::deque<Finding>>, kCategories> held_;
    };
    Slots slots_;
    /// Slot and place of every finding, in the order added.
    std::vector<std::pair<size_t, size_t>> added_;
    /// Where each shape's findings are, for the first `indexed_` of `added_`.
    std::unordered_map<HostId, std::vector<std::pair<size_t, size_t>>> byShape_;
    size_t indexed_ = 0;
    std::vector<std::string> tokens_;
    std::string lastToken_;
    std::array<long long, 12> counters_{};
    long long checked_ = 0;
    long long unchecked_ = 0;
};

/// Whether a finding belongs to a token of the summary: its own token, or a note of that name. Radial
/// findings belong only to radial tokens, and unlocked pattern transparencies to none.
bool belongsTo(const Finding& finding, const std::string& token);

/// Whether a finding is listed under the category key of a summary row or tree node ("细线边框",
/// "射线", "●射线(" for the radial shapes, "CMYK位图" and the like for the bitmaps of a mode).
bool listedUnder(const Finding& finding, const std::string& key);

/// A row of the lists a run shows: a finding's, a page's header, or the blank row before a header. It
/// holds no text: a book's lists have a row for each of hundreds of thousands of findings, and their
/// texts are made only for the rows shown.
struct DetailRow {
    /// Lives as long as the store; none for the blank row and the page header.
    const Finding* finding = nullptr;
    int header = 0;  ///< The page whose header this is; 0 for the other rows.

    /// The finding's shown text, as it reads now, "==============第 3 页==============" or " ".
    std::string text() const;
    const Locator* locator() const { return finding ? &finding->locator : nullptr; }
};
/// For each page in order, a blank row, its header and the rows of the findings that `take` accepts.
std::vector<DetailRow> detailRows(const FindingStore& store, int pages,
                                  bool (*take)(const Finding&, const std::string&), const std::string& key);
/// Every finding.
std::vector<DetailRow> allDetailRows(const FindingStore& store, int pages);

struct Summary {
    std::vector<std::string>
        rows;             ///< Row 0 "显示全部查找结果(M/N)", the counter rows, "", the numbered rows.
    long long found = 0;  ///< M.
};
/// `find` and `repair` are the ticks of the two box arrays.
Summary summarize(const FindingStore& store, const std::array<int, 24>& find,
                  const std::array<int, 24>& repair, bool numbered);

}  // namespace ovelin
