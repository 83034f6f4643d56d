/*
 * Each tool here gathers the text shapes of a scope into a list, edits them one by one through
 * attempt, and lets a shape that fails be tallied while the rest go on. The edits lie in an inner
 * block, so the undo bracket has closed before reportSkipped turns the tally into a warning. A
 * null document or an empty find text returns before any bracket is opened. takeSelectedText
 * stands apart: it reads the active shape and changes nothing.
 */
#include "addin/objects/text_tools.h"

#include <algorithm>

#include "addin/shared/command.h"
#include "addin/shared/names.h"
#include "addin/shared/numbers.h"
#include "addin/shared/walk.h"
#include "platform/utf8.h"

namespace ovelin {
namespace {

constexpr const char* kNoFindText = "请输入要被替换文本对象！";

// Shifts A to Z by the distance to a: 'Q' becomes 'q', while 'É' comes back unchanged and so stays
// different from 'é'.
char32_t folded(char32_t c) { return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c; }

// Writes nothing when no shape was skipped, so a full success keeps its empty message and the
// panel shows no dialog.
void reportSkipped(PageToolResult& result) {
    if (result.tally.allDone()) return;
    result.message = "有" + formatNumber(result.tally.skipped) + "个文本未能修改：" + result.tally.firstError;
    result.icon = MessageIcon::Warning;
}

}  // namespace

// The caption must match a table entry exactly; the panel fills its list with the same four
// captions.
int underlineKind(const std::string& caption) {
    static constexpr std::pair<std::string_view, int> kinds[] = {
        {"无", 0}, {"单细", 1}, {"单粗", 2}, {"双细", 3}};
    for (const auto& [name, kind] : kinds)
        if (caption == name) return kind;
    return 0;
}

std::vector<HostShape> scopeTexts(HostDocument document, TextScope scope) {
    std::vector<HostShape> shapes;
    if (scope == TextScope::Selection) {
        shapes = deepShapes(document.SelectionRange());
    } else if (scope == TextScope::ActivePage) {
        shapes = deepShapes(document.ActivePage());
    } else {
        for (const HostPage& page : document.Pages().Items()) {
            std::vector<HostShape> onPage = deepShapes(page);
            shapes.insert(shapes.end(), onPage.begin(), onPage.end());
        }
    }
    // The walk is not limited to a type, so other shapes are dropped here, once for all three
    // scopes.
    std::erase_if(shapes, [](const HostShape& shape) { return shape.Type() != ShapeType::Text; });
    return shapes;
}

TakenText takeSelectedText(HostDocument document) {
    if (document.SelectionRange().Count() == 0) return {"", "请选择对象！"};
    const HostShape active = document.ActiveShape();
    if (active.IsNull() || active.Type() != ShapeType::Text)
        return {"", "请选择文本对象，如果是群组文本，请解散后单选对象或进入群组内选择子对象！"};
    const HostText text = active.Text();
    std::string chosen = text.Selection().Text();
    // With a bare cursor or no characters marked, the whole text of the shape is taken instead.
    if (chosen.empty()) chosen = text.Range().Text();
    return {chosen, ""};
}

PageToolResult replaceText(HostDocument document, const TextFindOptions& options,
                           const std::string& replacement) {
    PageToolResult result;
    if (document.IsNull()) return result;
    if (options.find.empty()) {
        result.message = kNoFindText;
        return result;
    }
    {
        CommandScope command(document, "替换文本");
        // The list is complete before the first replacement, so the edits cannot disturb the walk.
        for (HostShape shape : scopeTexts(document, options.scope))
            attempt(result.tally, [&] {
                // Replace returns its number of hits; a text without any leaves ran as it was.
                if (shape.Text().Replace(options.find, replacement, options.caseSensitive, true) > 0)
                    result.ran = true;
            });
    }
    reportSkipped(result);
    return result;
}

PageToolResult replaceWithTitle(HostDocument document, const TextFindOptions& options) {
    PageToolResult result;
    if (document.IsNull()) return result;
    if (options.find.empty()) {
        result.message = kNoFindText;
        return result;
    }
    const std::string title = documentBaseName(document.FileName());
    {
        UndoScope undo(document, "替换文本");
        for (HostShape shape : scopeTexts(document, options.scope))
            attempt(result.tally, [&] {
                HostText text = shape.Text();
                // Read before the replacement, because it is put back over the whole text
                // afterwards.
                const double size = text.Range().FontSize();
                // A text without a hit returns here, so its font size is not written at all.
                if (text.Replace(options.find, title, options.caseSensitive, true) == 0) return;
                text.Range().SetFontSize(size);
                result.ran = true;
            });
    }
    reportSkipped(result);
    return result;
}

PageToolResult styleText(HostDocument document, const TextFindOptions& options, const TextStyle& style) {
    PageToolResult result;
    if (document.IsNull()) return result;
    // Decoded so that positions count characters, not bytes: "文本" is six bytes in UTF-8 but two
    // characters here.
    const std::u32string needle = decodeUtf8(options.find);
    if (needle.empty()) return result;  // an empty text occurs nowhere worth styling
    const auto same = [&](char32_t a, char32_t b) {
        return options.caseSensitive ? a == b : folded(a) == folded(b);
    };
    {
        CommandScope command(document, "字体风格");
        for (HostShape shape : scopeTexts(document, options.scope))
            attempt(result.tally, [&] {
                HostText text = shape.Text();
                const std::u32string characters = decodeUtf8(text.Range().Text());
                // The sum on the left keeps a needle longer than the text from wrapping the
                // unsigned size below zero. Stepping by one finds overlaps: "aa" in "aaa" hits at
                // 0 and 1.
                for (size_t at = 0; at + needle.size() <= characters.size(); ++at) {
                    if (!std::equal(needle.begin(), needle.end(),
                                    characters.begin() + static_cast<std::ptrdiff_t>(at), same))
                        continue;
                    // The end is one past the last character: a hit at 1 of length 2 gives 1 to 3.
                    HostTextRange range =
                        text.RangeAt(static_cast<int>(at), static_cast<int>(at + needle.size()));
                    // All three are written even when off, so an occurrence that was bold loses it
                    // if style.bold is false.
                    range.SetUnderline(style.underline);
                    range.SetBold(style.bold);
                    range.SetItalic(style.italic);
                    result.ran = true;
                }
            });
    }
    reportSkipped(result);
    return result;
}

}  // namespace ovelin
