#include "addin/book/book.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "addin/book/check.h"
#include "addin/book/furniture.h"
#include "addin/book/geometry.h"
#include "addin/shared/command.h"
#include "addin/shared/layers.h"
#include "addin/shared/limits.h"
#include "addin/shared/names.h"
#include "addin/shared/numbers.h"
#include "addin/shared/progress.h"

namespace ovelin {

namespace {

// The shapes of a page that make up its content: everything on its ordinary layers but the scratch
// layer. They travel as one unit.
HostShapeRange pageUnit(const HostPage& page) {
    HostShapeRange unit;
    for (const HostLayer& layer : page.Layers().Items()) {
        if (layer.IsSpecial() || layer.Name() == kScratchLayer) continue;
        unit.AddRange(layer.Shapes().All());
    }
    return unit;
}

std::optional<int> wholeNumber(const std::string& text) {
    const auto value = strictNumber(text);
    if (!value || *value != std::floor(*value) || std::abs(*value) > 30000) return std::nullopt;
    return static_cast<int>(*value);
}

struct Checked {
    const BookScheme* scheme = nullptr;
    int first = 0;  // 1-based document pages
    int last = 0;
    int firstNumber = 1;
    double bleed = 0;
    double bindingEdge = 0;
    double columnGap = 0;
    double rowGap = 0;
    double lineWidth = 0.1;
    std::vector<int> locks;
};

// Every box is read once, before anything changes; the first one that cannot serve is named.
std::optional<Checked> check(HostDocument document, const BookOptions& options, std::string& failure) {
    Checked c;
    c.scheme = findBookScheme(options.fold, options.scheme);
    if (!c.scheme) {
        failure = "请选择拼版方式！";
        return std::nullopt;
    }
    const int pages = document.Pages().Count();
    if (options.sewn) {
        // Locks are bound from the document's first page, over the book pages before any earlier sheet.
        c.first = 1;
        const std::vector<HostPage> all = document.Pages().Items();
        while (c.last < pages && !isImposedSheet(all[c.last])) ++c.last;
    } else if (options.allPages) {
        c.first = 1;
        c.last = pages;
    } else {
        const BookRange range = bookRange(options, pages);
        if (!range.refusal.empty()) {
            failure = range.refusal;
            return std::nullopt;
        }
        c.first = range.first;
        c.last = range.last;
    }
    const auto number = wholeNumber(options.firstNumber);
    if (!number) {
        failure = "版号输入错误！";
        return std::nullopt;
    }
    c.firstNumber = *number;
    c.bleed = leadingNumber(options.bleed);
    c.bindingEdge = leadingNumber(options.bindingEdge);
    if (options.columnGap && options.fold == BookFold::Normal) c.columnGap = leadingNumber(options.gap);
    if (options.rowGap) c.rowGap = leadingNumber(options.gap);
    if (c.bleed < 0 || c.bindingEdge < 0 || c.columnGap < 0 || c.rowGap < 0) {
        failure = "出血、订边和间距不能小于0！";
        return std::nullopt;
    }
    if (options.cropMarks) {
        const auto width = strictNumber(options.lineWidth);
        if (!width || *width < 0) {
            failure = "线宽输入错误！";
            return std::nullopt;
        }
        // A line wider than any page prints nothing of the marks, and its number is past what a PDF holds;
        // one of no width prints as the thinnest line a platesetter makes.
        if (std::string refusal = refuseLineWidth("线宽", *width); !refusal.empty()) {
            failure = refusal;
            return std::nullopt;
        }
        c.lineWidth = *width;
    }
    if (options.sewn) c.locks = locksOf(options.sewing);
    return c;
}

// The length box whose value lies furthest out: the one that would make a sheet too large for a PDF.
std::pair<const char*, double> largestLength(const Checked& c) {
    const std::pair<const char*, double> boxes[] = {
        {"出血", c.bleed}, {"订边", c.bindingEdge}, {"间距", std::max(c.columnGap, c.rowGap)}};
    return *std::max_element(std::begin(boxes), std::end(boxes), [](const auto& a, const auto& b) {
        return std::abs(a.second) < std::abs(b.second);
    });
}

std::string tooFewPages(const BookScheme& scheme) {
    return "页数不足一手（每手" + formatNumber(signaturePages(scheme)) + "页），未拼版！";
}

void registration(HostShape shape, bool mono) {
    if (!mono) shape.Fill().UniformColor().SetRegistration();
}

void registrationOutline(HostShape shape, double width) {
    HostApplication application;
    shape.Outline().SetProperties({.width = width, .color = application.CreateRegistrationColor()});
}

void centreOn(HostShape shape, double x, double y) { shape.Move(x - shape.CenterX(), y - shape.CenterY()); }

// Draws the furniture on the sheet's layer; every mark is one attempt. Returns the spine mark, if any.
HostShape drawFurniture(HostLayer layer, const SheetFurniture& f, const BookOptions& options,
                        double lineWidth, int signature, const std::string& label, bool copiedSpine,
                        Tally& tally) {
    HostApplication application;
    HostShapeRange marks;
    // Every mark is a line of its own, so that one can be picked out and deleted.
    const auto lines = [&](const std::vector<MarkLine>& all) {
        for (const MarkLine& m : all) {
            attempt(tally, [&] {
                HostShape shape = layer.CreateLineSegment(m.x1, m.y1, m.x2, m.y2);
                shape.Fill().ApplyNoFill();
                registrationOutline(shape, lineWidth);
                marks.Add(shape);
            });
        }
    };
    if (f.gripperCentre) {
        attempt(tally, [&] {
            HostShape text = layer.CreateArtisticText(0, 0, kGripperText, 7, "黑体");
            registration(text, options.monoText);
            text.ConvertToCurves();
            if (f.gripperAngle != 0) text.Rotate(f.gripperAngle);
            centreOn(text, f.gripperCentre->first, f.gripperCentre->second);
            marks.Add(text);
        });
    }
    HostShape spine;
    if (f.spine) {
        attempt(tally, [&] {
            HostShape block = layer.CreateRectangle2(f.spine->x, f.spine->y, f.spine->width, f.spine->height);
            block.Fill().UniformColor().CMYKAssign(0, 0, 0, 100);
            registration(block, options.monoText);
            block.Outline().SetNoOutline();
            HostShape number = layer.CreateArtisticText(0, 0, formatNumber(signature), 7, "黑体");
            number.Fill().UniformColor().CMYKAssign(0, 0, 0, 0);
            number.Rotate(180);
            // A renumbered copy keeps a wide number within the block: it is narrowed to 2 mm. Each
            // number is centred on its own block, whatever its digits.
            if (copiedSpine && number.Width() > 1.5) number.SetSize(2.0, number.Height());
            centreOn(number, block.CenterX(), block.CenterY());
            HostShapeRange both;
            both.Add(block);
            both.Add(number);
            spine = both.Group();
        });
    }
    HostShape labelText;
    attempt(tally, [&] {
        labelText = layer.CreateArtisticText(0, 0, label, 7, "黑体");
        registration(labelText, options.monoText);
        if (labelText.Width() > kLabelWidth) labelText.SetSize(kLabelWidth, labelText.Height());
        labelText.Move(f.labelX - labelText.LocationX(), f.labelY - labelText.LocationY());
        marks.Add(labelText);
    });
    // Each registration mark is a group of its own: a circle crossed by a long and a short arm, 0.1 mm.
    for (const RegistrationMark& m : f.registration) {
        attempt(tally, [&] {
            const double longX = m.horizontal ? 12 : 0, longY = m.horizontal ? 0 : 12;
            const double shortX = m.horizontal ? 0 : 1.5, shortY = m.horizontal ? 1.5 : 0;
            HostShapeRange pieces;
            pieces.Add(layer.CreateEllipse2(m.x, m.y, 1, 1));
            pieces.Add(layer.CreateLineSegment(m.x - longX, m.y - longY, m.x + longX, m.y + longY));
            pieces.Add(layer.CreateLineSegment(m.x - shortX, m.y - shortY, m.x + shortX, m.y + shortY));
            HostShape mark = pieces.Group();
            mark.Fill().ApplyNoFill();
            registrationOutline(mark, 0.1);
            marks.Add(mark);
        });
    }
    if (!f.colourBar.empty()) {
        attempt(tally, [&] {
            static constexpr const char* letters[] = {"C", "M", "Y", "K"};
            const double left = f.colourBarX + (labelText.IsNull() ? 0 : labelText.Width()) + 5;
            HostShapeRange patches;
            for (size_t i = 0; i < f.colourBar.size(); ++i) {
                const int colour = f.colourBar[i];
                HostShape patch = layer.CreateRectangle2(left + 5.0 * i, f.labelY - 0.5, 5, 3);
                patch.Fill().UniformColor().CMYKAssign(colour == 0 ? 100 : 0, colour == 1 ? 100 : 0,
                                                       colour == 2 ? 100 : 0, colour == 3 ? 100 : 0);
                patch.Outline().SetNoOutline();
                HostShape letter = layer.CreateArtisticText(0, 0, letters[colour], 10, "Arial");
                letter.Fill().UniformColor().CMYKAssign(0, 0, 0, 0);
                letter.Stretch(1.4, 1);
                letter.ConvertToCurves();
                centreOn(letter, patch.CenterX(), patch.CenterY());
                HostShapeRange pair;
                pair.Add(patch);
                pair.Add(letter);
                patches.Add(pair.Group());
            }
            marks.Add(patches.Group());
        });
    }
    lines(f.crops);
    lines(f.folds);
    lines(f.corners);
    if (marks.Count() > 0) attempt(tally, [&] { marks.Group(); });
    return spine;
}

// Millimetres from each page's lower-left corner while the book is imposed, whatever unit and origin
// the document has; both are put back on every way out.
class Millimetres {
public:
    explicit Millimetres(HostDocument document)
        : document_(document), unit_(document.Unit()), x_(document.OriginX()), y_(document.OriginY()) {
        document_.SetUnit(Unit::Millimetre);
        document_.SetOriginX(0);
        document_.SetOriginY(0);
    }
    ~Millimetres() {
        document_.SetOriginX(x_);
        document_.SetOriginY(y_);
        document_.SetUnit(unit_);
    }
    Millimetres(const Millimetres&) = delete;
    Millimetres& operator=(const Millimetres&) = delete;

private:
    HostDocument document_;
    Unit unit_;
    double x_, y_;
};

std::string sideText(const SheetPlan& sheet, const BookScheme& scheme) {
    if (scheme.sheeting == Sheeting::WorkAndTurn) return "";
    return sheet.side == SheetSide::Back ? "底" : "面";
}

}  // namespace

BookRange bookRange(const BookOptions& options, int pages) {
    BookRange range;
    const std::string firstText = trimmed(options.firstPage);
    const auto first = firstText.empty() ? std::optional<int>(1) : wholeNumber(firstText);
    const auto last = wholeNumber(options.lastPage);
    if (!first || !last || *first < 0) {
        range.refusal = "页码输入错误！";
        return range;
    }
    range.first = std::max(1, *first);
    range.last = *last;
    if (range.last < range.first)
        range.refusal = "起始页码不能大于结束页码！";
    else if (range.last > pages)
        range.refusal = "页码范围超出文件页数（共" + formatNumber(pages) + "页）！";
    return range;
}

int bookSignaturePages(const BookOptions& options) {
    const BookScheme* scheme = findBookScheme(options.fold, options.scheme);
    return scheme ? signaturePages(*scheme) : 0;
}

std::string bookRefusal(HostDocument document, const BookOptions& options) {
    if (document.IsNull()) return {};
    std::string failure;
    const auto checked = check(document, options, failure);
    if (!checked) return failure;
    if (!options.sewn && checked->last - checked->first + 1 < signaturePages(*checked->scheme))
        return tooFewPages(*checked->scheme);
    const auto largest = largestLength(*checked);
    return refuseLength(largest.first, std::abs(largest.second));
}

std::string sheetLabel(const std::string& fileName, const std::string& date, const BookOptions& options,
                       int number, const std::string& side) {
    return fileName + "  " + date + "  " + (options.fold == BookFold::Accordion ? "[风琴折]" : "") +
           options.scheme + "  第" + formatNumber(number) + "手" + side;
}

BookResult imposeBook(HostDocument document, const BookOptions& options) {
    BookResult result;
    if (document.IsNull()) return result;
    const Millimetres space(document);

    std::string failure;
    const auto checked = check(document, options, failure);
    if (!checked) {
        result.message = failure;
        return result;
    }
    const BookScheme& scheme = *checked->scheme;
    if (options.sewn && checked->locks.empty()) return result;  // nothing listed: nothing to say

    // The book's pages, noted before anything moves.
    std::vector<HostPage> pages;
    {
        const std::vector<HostPage> all = document.Pages().Items();
        pages.assign(all.begin() + (checked->first - 1), all.begin() + checked->last);
    }
    const int count = static_cast<int>(pages.size());
    BookRequest request{&scheme, count, options.heads, checked->firstNumber, checked->locks};
    const BookPlan plan = planBook(request);
    if (plan.sheets.empty()) {
        result.message = tooFewPages(scheme);
        return result;
    }

    // One size for every cell: the first page that has content.
    Box unitBox{0, 0, pages.front().Width(), pages.front().Height()};
    for (const HostPage& page : pages) {
        if (pageHasArtwork(page)) {
            unitBox = pageUnit(page).GetBoundingBox();
            break;
        }
    }
    SheetMeasures measures{unitBox.width,        unitBox.height,     options.bleedMade ? 0 : checked->bleed,
                           checked->bindingEdge, checked->columnGap, checked->rowGap};
    const SheetLayout layout = layoutSheet(*scheme.grid, measures);
    {
        const auto largest = largestLength(*checked);
        // Marks and labels stand as far out as the values say, on the sheet or beyond it.
        std::string refusal = refuseLength(largest.first, std::abs(largest.second));
        if (refusal.empty()) refusal = refusePageSize(largest.first, layout.width, layout.height);
        if (!refusal.empty()) {
            result.message = refusal;
            return result;
        }
    }
    FurnitureOptions furniture{checked->bleed,       options.bleedMade,  options.gripper,
                               options.spineNumbers, options.foldMarks,  options.colours,
                               checked->bindingEdge, checked->columnGap, checked->rowGap};

    CommandScope command(document, "拼书版");

    // Where the sheets go: behind everything when they are named and the range does not start the
    // document; otherwise after the range (after its page count for worked and turned saddle sheets).
    int after = checked->last;
    if (scheme.sheetsAfterPageCount) after = count;
    if (options.cropMarks && checked->first != 1) after = document.Pages().Count();
    const int sheetCount = static_cast<int>(plan.sheets.size());
    document.InsertPages(sheetCount, false, after, layout.width, layout.height);
    const std::vector<HostPage> all = document.Pages().Items();
    std::vector<HostPage> sheets(all.begin() + after, all.begin() + after + sheetCount);

    std::vector<HostShapeRange> units(count);
    for (int i = 0; i < count; ++i) units[i] = pageUnit(pages[i]);

    for (int n = 0; n < sheetCount; ++n) {
        const SheetPlan& sheet = plan.sheets[n];
        HostLayer layer = sheets[n].ActiveLayer();
        // The sheet's pages go onto it in one move; each then takes its cell, a turned one by a half
        // turn about the point halfway to its cell, which moves and turns it at once.
        HostShapeRange onSheet;
        for (const PagePlacement& placed : sheet.pages) onSheet.AddRange(units[placed.page - 1]);
        attempt(result.tally, [&] { onSheet.MoveToLayer(layer); });
        for (const PagePlacement& placed : sheet.pages) {
            HostShapeRange& unitShapes = units[placed.page - 1];
            if (unitShapes.Count() == 0) continue;  // a blank page leaves its cell empty
            attempt(result.tally, [&] {
                const SheetBox cell = layout.cell(placed.column, placed.row);
                const Box box = unitShapes.GetBoundingBox();
                const double dx = cell.x - box.x, dy = cell.top() - box.top();
                if (!placed.turned) {
                    unitShapes.Move(dx, dy);
                    return;
                }
                if (unitShapes.Count() > 1) {
                    unitShapes.Move(dx, dy);
                    unitShapes.Rotate(180);
                    return;
                }
                const double x = box.x + box.width / 2, y = box.y + box.height / 2;
                unitShapes.Item(1).RotateAbout(180, x + dx / 2, y + dy / 2);
            });
        }
        if (options.cropMarks) {
            const std::string side = sideText(sheet, scheme);
            // Each run (the book, or each lock of a sewn one) draws the furniture of its first sheet;
            // the furniture of its further sheets is that of the first, renumbered.
            const bool runStart = n == 0 || sheet.lock != plan.sheets[n - 1].lock;
            const bool drawnName = scheme.sheeting == Sheeting::WorkAndTurn || runStart;
            attempt(result.tally, [&] {
                sheets[n].SetName((drawnName ? "  第" : "第") + formatNumber(sheet.number) + "手" + side);
            });
            const SheetFurniture f = planFurniture(scheme, sheet, layout, furniture);
            const std::string label =
                sheetLabel(document.FileName(), options.date, options, sheet.number, side);
            const bool copiedSpine = scheme.sheeting != Sheeting::WorkAndTurn && !runStart;
            drawFurniture(layer, f, options, checked->lineWidth, sheet.number, label, copiedSpine,
                          result.tally);
        }
        // A finished sheet is one group on its one layer, as the layer merge leaves every page.
        attempt(result.tally, [&] {
            if (layer.Shapes().Count() > 1) layer.Shapes().All().Group();
        });
        showProgress(n + 1, sheetCount);
    }

    // The pages the book left empty go; a page with content on any ordinary layer stays.
    std::vector<int> blank;
    int index = 0;
    for (const HostPage& page : document.Pages().Items()) {
        ++index;
        if (!pageHasArtwork(page)) blank.push_back(index);
    }
    for (size_t end = blank.size(); end > 0;) {
        size_t begin = end - 1;
        while (begin > 0 && blank[begin - 1] == blank[begin] - 1) --begin;
        const int first = blank[begin];
        const int run = blank[end - 1] - first + 1;
        if (run >= document.Pages().Count()) break;
        attempt(result.tally, [&] { document.DeletePages(first, run); });
        end = begin;
    }
    mergeLayers(document, true);
    document.Pages().Item(1).Activate();

    for (const HostPage& page : document.Pages().Items())
        if (!isImposedSheet(page)) ++result.remaining;
    result.sheets = sheetCount;
    result.done = result.tally.allDone();
    result.message = result.done ? kBookDone
                                 : "拼版未完成：" + formatNumber(result.tally.skipped) + "处失败（" +
                                       result.tally.firstError + "）";
    return result;
}

}  // namespace ovelin
