/*
 * Composes the wording of a proof label and of an imposition note as plain strings, then sets them
 * into a document as artistic text. For the label, proofLabelFor picks a wording from the folder
 * path, and a form of None makes writeProofLabel refuse before its undo step opens. For the note,
 * the selection's size becomes a text inside the die line, and writeImpositionNote stacks three
 * lines and lifts them above the page. Nothing is kept here between calls.
 */
#include "addin/vardata/notes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "addin/importexport/publish.h"
#include "addin/quick/quick.h"
#include "addin/shared/command.h"
#include "addin/shared/limits.h"
#include "addin/shared/names.h"
#include "platform/prompts.h"

namespace ovelin {

namespace {

// `what` must not be empty, or the search would match at the same spot without end. It resumes at
// the cut, so removing "ab" from "aabb" leaves "ab".
std::string removeAll(std::string text, std::string_view what) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at))
        text.erase(at, what.size());
    return text;
}

bool contains(std::string_view text, std::string_view what) {
    return text.find(what) != std::string_view::npos;
}

// The order number is what follows the first marker, up to the next one or the end of the path,
// with backslashes dropped: "原文件\A1\B2" gives "A1B2". Without the marker the form stays None.
ProofLabel firmLabel(std::string_view path, std::string_view fileName, std::string_view date) {
    constexpr std::string_view originals = "原文件";
    const std::size_t first = path.find(originals);
    if (first == std::string_view::npos) return {};
    std::string_view rest = path.substr(first + originals.size());
    rest = rest.substr(0, rest.find(originals));
    std::string product = removeAll(documentBaseName(fileName), ".CDR");
    if (!contains(fileName, "彩盒")) product += "彩盒";
    std::string text = "客户订单号：" + removeAll(std::string(rest), "\\");
    text += "\r\n客户名称：银岭坊(市场部-设计组) ";
    text += "\r\n产品名称：" + product;
    text += "\r\n印刷厂： 远泽印刷";
    text += "\r\n日期：" + std::string(date);
    return {ProofForm::Firm, text};
}

// `path` must contain `key`, as proofLabelFor has checked, or substr would throw. In "D:\禾\A\B"
// the customer is "A"; a path that ends at the key's folder gives an empty label.
ProofLabel folderLabel(std::string_view path, std::string_view key, std::string_view fileName,
                       std::string_view date) {
    std::string_view rest = path.substr(path.find(key));
    // The piece after the first backslash: the folder that follows the one holding the key.
    const std::size_t slash = rest.find('\\');
    if (slash == std::string_view::npos) return {};
    rest = rest.substr(slash + 1);
    const std::string_view customer = rest.substr(0, rest.find('\\'));
    if (customer.empty()) return {};
    std::string text(customer);
    text += "：" + documentBaseName(fileName) + "     远泽印刷     " + std::string(date);
    return {ProofForm::Folder, text};
}

// Exact halves go to the even tenth under the default rounding mode: 210.25 becomes 2102.5, then
// 2102, and prints as "210.2". A trailing ".0" is cut, so 297.04 prints as "297".
std::string shortest(double value) {
    const double rounded = std::nearbyint(value * 10.0) / 10.0;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", rounded);
    std::string text = buffer;
    if (text.size() > 2 && text.ends_with(".0")) text.resize(text.size() - 2);
    // A small negative such as -0.04 rounds to negative zero, which prints with its sign.
    if (text == "-0") text = "0";
    return text;
}

// The number that the text starts with, in plain decimal; a text that starts with none counts as 0.
double leadingNumber(const std::string& text) {
    std::size_t end = text.find_first_not_of(' ');
    if (end == std::string::npos) return 0.0;
    const std::size_t start = end;
    if (text[end] == '+' || text[end] == '-') ++end;
    // Cutting to sign, digits and dots keeps atof from reading an exponent or a hexadecimal
    // prefix: "1e3" counts as 1 and "2.5cm" as 2.5.
    end = text.find_first_not_of("0123456789.", end);
    const std::string number = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return std::atof(number.c_str());
}

}  // namespace

// The first match decides alone: if the firm's path lacks the marker, the result is None even when
// another key is in the path too.
ProofLabel proofLabelFor(std::string_view folderPath, std::string_view fileName, std::string_view date) {
    if (contains(folderPath, "银岭坊")) return firmLabel(folderPath, fileName, date);
    for (std::string_view key : {std::string_view("禾"), std::string_view("林生")})
        if (contains(folderPath, key)) return folderLabel(folderPath, key, fileName, date);
    return {};
}

std::string proofDate(int year, int month, int day) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d-%02d-%04d", month, day, year);
    return buffer;
}

std::string impositionJobName(std::string_view fileName) {
    return removeAll(documentBaseName(fileName), ".CDR");
}

std::string impositionSize(bool selected, double width, double height) {
    if (!selected) return {};
    return shortest(width) + "x" + shortest(height) + "mm   ";
}

// With the default options the line reads "旧刀模   返刀5mm    3层 上插下扣+保险扣(扣底2CM/插口2CM/粘口2CM)".
std::string impositionDieLine(const ImpositionOptions& o, std::string_view size) {
    std::string line;
    if (o.sizeOn) line += "拼版：" + std::string(size);
    if (o.sheetOn) line += o.sheetCaption + "：   ";
    line += o.oldDie ? "旧刀模   " : "新刀模   ";
    if (o.gapOn) line += "返刀" + o.gap + "mm    ";
    line += o.layers + "层 " + o.boxStyle;
    if (o.lockOn) line += "+" + o.lockCaption;
    if (o.handleOn) line += "+" + o.handleCaption;
    line += "(";
    if (o.bottomOn) line += o.bottomCaption + o.bottom + "CM/";
    if (o.tuckOn) line += o.tuckCaption + o.tuck + "CM/";
    // The number is parsed for the comparison only and written as typed: "3.5" gives "打针位3.5CM)",
    // while exactly 3 keeps the glue caption.
    if (o.glueOn)
        line += (leadingNumber(o.glue) > 3 ? std::string("打针位") : o.glueCaption) + o.glue + "CM)";
    return line;
}

std::string impositionMarginLine(const ImpositionOptions& o) {
    return "注:纸边到成品线" + o.gripper + "CM," + o.gripperSide + ",拉归边到成品线" + o.sideLay + "CM";
}

namespace {

constexpr const char* kNoteFont = "方正大黑简体";

HostShape noteText(HostLayer layer, const std::string& text, double size) {
    return layer.CreateArtisticText(-1, 1, text, size, kNoteFont, TextAlignment::Centre);
}

}  // namespace

bool writeProofLabel(HostDocument document, const std::string& date) {
    std::string folder = document.FilePath();
    // The folder rules split on backslashes only, so forward slashes are turned before matching.
    for (char& c : folder)
        if (c == '/') c = '\\';
    const ProofLabel label = proofLabelFor(folder, document.FileName(), date);
    if (label.form == ProofForm::None) {
        showMessage("请先保存文件在正确的文件夹内！", "温馨提示", MessageIcon::None);
        return false;
    }
    if (document.SelectionRange().Count() == 0) document.ActivePage().Shapes().All().CreateSelection();
    if (document.SelectionRange().Count() == 0) {
        // The fit's own refusal, before the guides go.
        showMessage("没有选择物件，请选择物件", "温馨提示", MessageIcon::Information);
        return false;
    }

    CommandScope command(document, "打样标注");
    clearGuideLines();
    HostShapeRange range = document.SelectionRange();
    fitSelectionToPage(document, pageMargin());
    document.ActivePage().SetSize(range.Width() + 20, range.Height() + 20);
    const Box box = range.GetBoundingBox();

    HostShape text =
        document.ActiveLayer().CreateArtisticText(-1, 1, label.text, 20, kNoteFont, TextAlignment::Left);
    if (label.form == ProofForm::Firm) {
        text.AlignToPoint(Align::Right | Align::Top, box.x + box.width, box.y + box.height);
    } else {
        // y grows upwards: from the top left corner the label goes 3 right and its own height plus
        // 2 up, so a taller text is lifted further.
        text.AlignToPoint(Align::Left | Align::Top, box.x, box.y + box.height);
        text.Move(3, text.Height() + 2);
    }
    return true;
}

std::vector<HostShape> writeImpositionNote(HostDocument document, const ImpositionOptions& options) {
    const HostShapeRange selection = document.SelectionRange();
    const bool selected = selection.Count() > 0;
    const std::string size =
        impositionSize(selected, selected ? selection.Width() : 0.0, selected ? selection.Height() : 0.0);

    CommandScope command(document, "拼版标注");
    HostLayer layer = document.ActiveLayer();
    const double pageWidth = document.ActivePage().Width();

    HostShape name = noteText(layer, impositionJobName(document.FileName()), 50);
    // Only the width is squeezed: on a 210 mm page a wider name is set to 200 mm at its old
    // height.
    if (name.Width() > pageWidth) name.SetSize(pageWidth - 10, name.Height());
    HostShape die = noteText(layer, impositionDieLine(options, size), 60);
    die.Fill().UniformColor().CMYKAssign(0, 100, 100, 0);
    HostShape margins = noteText(layer, impositionMarginLine(options), 60);
    margins.Fill().UniformColor().CMYKAssign(0, 100, 100, 0);
    // The lines may stand out beside the page, but not past what a PDF page holds: a box of the dialog
    // can hold a text of any length.
    for (HostShape* line : {&die, &margins})
        if (line->Width() > kLargestPageMm) line->SetSize(kLargestPageMm - 10, line->Height());

    const Align underneath = Align::HorizontalCentre | Align::Bottom;
    // Each line is centred on the one before with bottoms level, then lowered by its own height
    // plus 10, which leaves a gap of 10. The die line must be in place before the margins line is
    // aligned to it.
    die.AlignToShape(underneath, name);
    die.Move(0, -(die.Height() + 10));
    margins.AlignToShape(underneath, die);
    margins.Move(0, -(margins.Height() + 10));

    document.ClearSelection();
    // Selecting the three together moves them as one block with their spacing kept: a block 150
    // high, level with the page's top, goes up by 160. The selection stays on the new texts.
    document.SelectShapes(std::vector<HostShape>{name, die, margins});
    HostShapeRange block = document.SelectionRange();
    block.AlignToPage(Align::HorizontalCentre | Align::Top);
    block.Move(0, block.Height() + 10);
    return {name, die, margins};
}

}  // namespace ovelin
