#pragma once

#include <string>

#include "addin/pages/pages.h"

// The text tools of the page 替换文本: take the selected text as the find text, replace a text by
// another or by the document's title, and style every occurrence. They work on the text shapes of a
// scope at every depth: the members of groups and the contents of clips count too.

namespace ovelin {

enum class TextScope { AllPages, ActivePage, Selection };  ///< "全部页面", "当前页面", "当前选择".

struct TextFindOptions {
    std::string find;
    bool caseSensitive = true;  ///< "区别大小写"; without it only A to Z and a to z are one.
    TextScope scope = TextScope::AllPages;
};

/// The underline kinds of the list: "无" none, "单细" single, "单粗" single thick, "双细" double; any other
/// text none. As HostTextRange::SetUnderline takes them.
int underlineKind(const std::string& caption);

struct TextStyle {
    int underline = 2;  ///< "单粗"
    bool bold = false;
    bool italic = false;
};

/// The text shapes of the scope, each once; no page is activated and the selection stays.
std::vector<HostShape> scopeTexts(HostDocument document, TextScope scope);

/// "获取所选": the characters selected in the active text shape, else its whole text. Empty `text` and a
/// message when nothing is selected or the active shape is no text. Changes nothing.
struct TakenText {
    std::string text;
    std::string message;
};
TakenText takeSelectedText(HostDocument document);

/// "替换文本": every occurrence of the find text in the scope's texts becomes `replacement` (which may be
/// empty), as one undo step "替换文本"; the selection is cleared. An empty find text changes nothing.
PageToolResult replaceText(HostDocument document, const TextFindOptions& options,
                           const std::string& replacement);

/// "换为标题": the same with the document's base name (documentBaseName) in place of the replacement,
/// each text keeping its whole text's font size; undo step "替换文本", the selection kept.
PageToolResult replaceWithTitle(HostDocument document, const TextFindOptions& options);

/// "字体风格": every occurrence, overlapping ones too, takes the underline, bold and italic of `style`,
/// as one undo step "字体风格"; the selection is cleared.
PageToolResult styleText(HostDocument document, const TextFindOptions& options, const TextStyle& style);

}  // namespace ovelin
