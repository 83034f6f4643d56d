#include "addin/vardata/generator.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "addin/marks/crop_plan.h"
#include "addin/shared/command.h"
#include "addin/shared/limits.h"
#include "addin/shared/numbers.h"
#include "addin/shared/pages.h"
#include "addin/shared/walk.h"

namespace ovelin {
namespace {

constexpr const char* kSerialName = "@Nob";
constexpr const char* kContainerName = "@aP";
constexpr const char* kPictureName = "@图片";
constexpr const char* kPictureWord = "图片";
/// The template's parts grouped for the run, so that each copy is made in one piece.
constexpr const char* kGroupedTemplate = "@@模板";

bool isPictureField(const std::string& name) { return name.find(kPictureWord) != std::string::npos; }

/// Puts `text` into a text shape in place of all it held.
void setWholeText(HostShape shape, const std::string& text) { shape.Text().Range().SetText(text); }

/// The template's page of the layer named `name`, made when the page lacks it.
HostLayer layerNamed(HostPage page, const std::string& name) {
    HostLayer layer = page.Layers().Find(name);
    if (!layer.IsNull() && !layer.IsSpecial()) return layer;
    return page.CreateLayer(name);
}

struct CopyMaker {
    HostDocument document;
    const VarDataOptions& options;
    double& width;
    double& height;

    bool fields() const {
        return options.table && options.table->recordCount() > 0 && options.table->columnCount() > 0;
    }

    /// The picture for `placeholder` in its place, or none when the placeholder is no bitmap or the
    /// file is missing; the placeholder is gone either way.
    HostShape fillPicture(HostShape placeholder, const std::string& value) {
        HostShape picture;
        const auto path = pictureInFolder(options.pictureFolder, value);
        std::error_code error;
        if (placeholder.Type() == ShapeType::Bitmap && path &&
            std::filesystem::is_regular_file(*path, error)) {
            HostShapeRange imported = placeholder.Layer().ImportFile(*path);
            if (imported.Count() > 1)
                picture = imported.Group();
            else if (imported.Count() == 1)
                picture = imported.Item(1);
        }
        if (picture.IsNull()) {
            placeholder.Delete();
            return picture;
        }
        picture.SetSize(placeholder.Width(), placeholder.Height());
        picture.AlignToShape(Align::Centre, placeholder);
        picture.SetName(kPictureName);
        takePlace(picture, placeholder);
        return picture;
    }

    /// Fills one part of copy `index`; returns what stands for it in the copy afterwards (null when
    /// nothing does).
    HostShape fill(HostShape part, long long index) {
        const std::string name = part.Name();
        if (part.Type() == ShapeType::Text && name == kSerialName)
            setWholeText(part, serialText(options.serial, index));
        if (!fields()) return part;
        const int column = options.table->columnNamed(name);
        if (column < 0) return part;
        const std::string& value = options.table->records[size_t(index)][size_t(column)];
        if (isPictureField(name)) return fillPicture(part, value);
        if (part.Type() == ShapeType::Text) {
            setWholeText(part, value);
            if (part.Width() > width) part.SetSize(width - 2, part.Height());
        }
        return part;
    }

    /// Copy `index` of the template (one shape, or its parts grouped) as one unit on top of `layer`;
    /// null when nothing of it is left. The copy is made in one piece and goes on top, so that the cost
    /// of a copy does not grow with the copies made before it.
    HostShape make(const HostShape& templateShape, const HostLayer& layer, long long index) {
        HostShape unit = templateShape.CopyToLayer(layer);
        if (unit.Type() != ShapeType::Group || templateShape.Name() != kGroupedTemplate)
            return fill(unit, index);
        unit.SetName("");
        HostShape containerSource;
        for (const HostShape& part : unit.Shapes().All().Items()) {
            if (options.container && containerSource.IsNull() && part.Name() == kContainerName)
                containerSource = part;
            fill(part, index);
        }
        if (!unit.Exists()) return {};
        if (unit.Shapes().Count() == 0) {
            unit.Delete();
            return {};
        }
        if (containerSource.IsNull() || !containerSource.Exists()) return unit;
        HostShape container = containerSource.CopyToLayer(layer);
        container.SetName("");
        unit.AddToPowerClip(container, false);
        width = container.Width();
        height = container.Height();
        return container;
    }
};

}  // namespace

std::string serialText(const SerialFormat& format, long long index) {
    std::string number = formatNumber(format.start + index);
    if (format.pad && int(number.size()) < format.width)
        number.insert(0, size_t(format.width) - number.size(), '0');
    return format.prefix + number + format.suffix;
}

CardSheetPlanned planCardSheet(const CardSheetOptions& options, double width, double height,
                               long long copies) {
    const auto whole = [](const std::optional<double>& value) {
        return value && std::isfinite(*value) ? std::optional<long long>(roundHalfEven(*value))
                                              : std::nullopt;
    };
    const auto across = whole(options.across);
    const auto down = whole(options.down);
    if (!across || !down || *across < 1 || *down < 1)
        return {std::nullopt, "左右和上下的排列数量请输入不小于1的数字！"};
    for (const auto& [box, count] : {std::pair{"左右", *across}, std::pair{"上下", *down}})
        if (std::string refusal = refuseNumber(box, double(count), 10000); !refusal.empty())
            return {std::nullopt, refusal};
    for (const auto* value : {&options.gapX, &options.gapY, &options.margin})
        if (!*value || !std::isfinite(**value)) return {std::nullopt, "开位和页边请输入数字！"};
    if (copies < 1) return {std::nullopt, "结束编号请输入不小于1的数字！"};
    // The marks are drawn on every sheet after all the copies are made: their boxes are checked first.
    if (options.marks)
        if (std::string refusal =
                refuseMarkValues({options.bleed, options.markLength, options.markOffset, options.markWidth});
            !refusal.empty())
            return {std::nullopt, refusal};
    // Every copy is a shape group of its own and every page is made at once: a count past what a
    // job can hold would fill the memory before the first copy appeared.
    if (copies > kMostCopies) return {std::nullopt, "结束编号不能大于" + std::to_string(kMostCopies) + "！"};
    CardSheet plan;
    plan.across = int(*across);
    plan.down = int(*down);
    plan.gapX = *options.gapX;
    plan.gapY = *options.gapY;
    plan.perPage = plan.across * plan.down;
    plan.gridWidth = width * plan.across + (plan.across - 1) * plan.gapX;
    plan.gridHeight = height * plan.down + (plan.down - 1) * plan.gapY;
    const double markSpace = options.marks ? options.bleed + options.markLength + options.markOffset : 0;
    plan.margin = *options.margin + markSpace;
    plan.pageWidth = plan.gridWidth + 2 * plan.margin;
    plan.pageHeight = plan.gridHeight + 2 * plan.margin;
    if (plan.pageWidth <= 0 || plan.pageHeight <= 0) return {std::nullopt, "页边太小，页面没有大小！"};
    // Each sheet must fit in a PDF. The refusal names what makes it too large: the margin round a grid
    // that fits, the gaps between cards that fit, or else the count of cards.
    const auto fits = [](double across, double down) { return refusePageSize("", across, down).empty(); };
    if (!fits(plan.pageWidth, plan.pageHeight)) {
        const char* box = "页边";
        if (!fits(plan.gridWidth, plan.gridHeight)) {
            const bool wide = !fits(plan.gridWidth, 0);
            const double cards = wide ? width * plan.across : height * plan.down;
            box = fits(cards, 0) ? "开位" : wide ? "左右" : "上下";
        }
        return {std::nullopt, refusePageSize(box, plan.pageWidth, plan.pageHeight)};
    }
    plan.pages = int(std::max<long long>(1, (copies + plan.perPage - 1) / plan.perPage));
    return {plan, {}};
}

CellPlace cellOf(const CardSheet& plan, long long index, double width, double height) {
    const long long onPage = index % plan.perPage;
    return {int(index / plan.perPage), double(onPage % plan.across) * (width + plan.gapX),
            double(onPage / plan.across) * (height + plan.gapY)};
}

std::optional<std::string> pictureInFolder(const std::string& folder, const std::string& value) {
    namespace fs = std::filesystem;
    if (value.empty()) return std::nullopt;
    std::string relative = value;
    for (char& c : relative)
        if (c == '\\') c = '/';
    const fs::path base = fs::path(folder).lexically_normal();
    const fs::path wanted = fs::path(relative);
    if (wanted.has_root_path()) return std::nullopt;
    const fs::path full = (base / wanted).lexically_normal();
    const fs::path inside = full.lexically_relative(base);
    if (inside.empty() || *inside.begin() == "..") return std::nullopt;
    return full.generic_string();
}

VarDataResult generateVarData(HostDocument document, const VarDataOptions& options,
                              const VarDataHooks& hooks) {
    VarDataResult result;
    const auto progress = [&](long long done, long long total, const std::string& status) {
        if (hooks.progress) hooks.progress(done, total, status);
    };
    document.SetUnit(Unit::Millimetre);
    if (document.SelectionRange().Count() == 0)
        document.SelectRanges({document.ActiveLayer().Shapes().All()});
    if (document.SelectionRange().Count() == 0) {
        result.message = "文件内没有物件！";
        return result;
    }
    const int records = options.table ? options.table->recordCount() : 0;
    if (records > 0 && options.copies > records) {
        result.message = "结束编号不能大于可变数据总记录！";
        result.refusedCount = true;
        return result;
    }
    // The boxes are checked on the template's present size before anything changes; the plan is made
    // again on the ungrouped template below.
    const HostShapeRange selected = document.SelectionRange();
    if (auto checked = planCardSheet(options.sheet, selected.Width(), selected.Height(), options.copies);
        !checked.plan) {
        result.message = checked.error;
        return result;
    }
    // Each copy is the template's parts and the group that holds them.
    if (std::string refusal = refuseShapes("结束编号", double(options.copies) * (shapesWithin(selected) + 1));
        !refusal.empty()) {
        result.message = refusal;
        result.refusedCount = true;
        return result;
    }
    // Every number is written in full: the first and the last must be whole numbers that a typed start
    // holds exactly, where a start of 99999999999999999999 ran past the largest and wrapped round to
    // negative numbers.
    constexpr double kLargestSerial = 999999999999999;
    const double firstNumber = double(options.serial.start);
    const double lastNumber = firstNumber + double(std::max<long long>(options.copies, 1) - 1);
    if (std::string refusal = refuseOutside("开始流水码", firstNumber < 0 ? firstNumber : lastNumber,
                                            -kLargestSerial, kLargestSerial, "");
        !refusal.empty()) {
        result.message = refusal;
        return result;
    }

    CommandScope command(document, "生成流水码");
    HostShapeRange guides = document.MasterPage().GuidesLayer().Shapes().All();
    if (guides.Count() > 0) guides.Delete();
    HostShapeRange templateRange = document.SelectionRange();
    templateRange.UngroupAll();
    templateRange = document.SelectionRange();
    double width = templateRange.Width();
    double height = templateRange.Height();
    const CardSheet plan = *planCardSheet(options.sheet, width, height, options.copies).plan;

    // The template's page is the first sheet: sized for one grid, the template at its top-left cell.
    HostPage first = templateRange.FirstShape().Page();
    const std::string layerName = first.ActiveLayer().Name();
    first.SetSize(plan.pageWidth, plan.pageHeight);
    templateRange.Move(plan.margin - templateRange.LeftX(),
                       plan.pageHeight - plan.margin - templateRange.TopY());
    if (plan.pages > 1)
        document.InsertPages(plan.pages - 1, false, first.Index(), plan.pageWidth, plan.pageHeight);
    std::vector<HostLayer> layers;
    for (int p = 0; p < plan.pages; ++p)
        layers.push_back(layerNamed(document.Pages().Item(first.Index() + p), layerName));
    first.Activate();
    layers.front().Activate();

    HostShape templateShape = templateRange.Count() == 1 ? templateRange.Item(1) : templateRange.Group();
    if (templateRange.Count() > 1) templateShape.SetName(kGroupedTemplate);

    CopyMaker maker{document, options, width, height};
    std::vector<HostShape> units;
    units.reserve(size_t(options.copies));
    for (long long i = 0; i < options.copies; ++i) {
        units.push_back(maker.make(templateShape, layers[size_t(i / plan.perPage)], i));
        progress(i + 1, options.copies, "正在生成流水编号。。。");
    }
    templateShape.Delete();

    for (long long k = 0; k < options.copies; ++k) {
        HostShape unit = units[size_t(k)];
        const CellPlace place = cellOf(plan, k, width, height);
        if (k % plan.perPage == 0)
            progress(place.page + 1, plan.pages,
                     "正在阵列第" + formatNumber(place.page + 1) + "流水编号。。。");
        if (!unit.IsNull()) unit.Move(place.right, -place.down);
    }

    if (options.sheet.marks && hooks.marks)
        for (int p = 0; p < plan.pages; ++p) {
            document.Pages().Item(first.Index() + p).Activate();
            layers[size_t(p)].Activate();
            hooks.marks(document, "第" + formatNumber(p + 1) + "版");
            progress(p + 1, plan.pages, {});
        }
    // The sheets of one run are one size, also where the marks fitted a sheet of fewer cards to them:
    // such a sheet takes the first one's size, its cards where the same cells stand on the first.
    const HostPage firstSheet = document.Pages().Item(first.Index());
    const HostShape firstCard = units.front();
    for (int p = 1; p < plan.pages; ++p) {
        HostPage sheet = document.Pages().Item(first.Index() + p);
        if (sheet.Width() == firstSheet.Width() && sheet.Height() == firstSheet.Height()) continue;
        sheet.SetSize(firstSheet.Width(), firstSheet.Height());
        const HostShape card = units[size_t(p) * size_t(plan.perPage)];
        if (card.IsNull() || firstCard.IsNull()) continue;
        const Box from = card.GetBoundingBox(), to = firstCard.GetBoundingBox();
        layers[size_t(p)].Shapes().All().Move(to.x - from.x, to.top() - from.top());
    }
    first.Activate();
    result.made = true;
    result.pages = plan.pages;
    result.copies = options.copies;
    result.status = "共生成" + formatNumber(plan.pages) + "页流水编号";
    return result;
}

}  // namespace ovelin
