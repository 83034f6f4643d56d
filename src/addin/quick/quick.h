#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "host/host.h"

// The quick commands: small tools on the active document that the common-tools bar and the host
// toolbar reach by number. Each takes the document and its options and says what it did; none reads
// a control.
//
// A hidden object is kept as the clip contents of a locked 0.001 x 0.001 container without outline,
// named "mcd_hide", centred on the object and stacked where the object was. Showing opens every such
// container of a page, whichever tool hid the objects.

namespace ovelin {

inline constexpr const char* kHiddenName = "mcd_hide";

/// Hides one shape: the container made for it, in front of where it was and holding it.
HostShape hideShape(HostDocument document, HostShape shape);
/// "隐藏对象": each selected shape into a container of its own. Refused while a clip is being edited.
/// Returns the containers made.
int hideSelection(HostDocument document);
/// "显示所有对象": opens every hidden-object container of the active page, at any depth, and selects what
/// they held. A container whose contents cannot all be taken out stays, with what is left in it.
int showHidden(HostDocument document);
/// "锁定对象": locks the selection and clears it.
void lockSelection(HostDocument document);
/// "全部解锁对象": unlocks every shape of every page at any depth, but the hidden-object containers; the
/// page active before is active again, with the shapes unlocked on it selected.
int unlockAll(HostDocument document);
/// Overprint of the selection's fill (or outline). Says "请先选择物件！" when nothing is selected.
bool overprintSelection(HostDocument document, bool outline);

/// "适合页面": the active page takes the selection's size plus `margin` on each side, and the selection is
/// centred on it. Says "没有选择物件，请选择物件" when nothing is selected.
bool fitSelectionToPage(HostDocument document, double margin);
/// The margin kept as "PageM", the number at the start of its text; 0 when there is none.
double pageMargin();

/// The fixes of every page, by name: "群组", "适合", "去除白色叠印", "锁定容器", "转换四色黑". One undo step
/// "全部页面<name>对象", then "全部页面已<name>对象！". Returns the pages done.
int applyToAllPages(HostDocument document, const std::string& name);

/// Told when the texts are counted (page 0, none converted yet), then after each page converted.
using TextProgress = std::function<void(int page, int converted, int total)>;

/// "所有字体转曲线": texts of every page (or of the active one), also inside groups, clips and effects,
/// become curves in one undo step. Effects are broken apart and the texts counted first, then the pages
/// converted one by one; the text that objects kept as they came show themselves becomes outlines there.
/// What still prints with a font is counted in a message at the end. Returns the texts converted.
int allTextToCurves(HostDocument document, bool allPages, const TextProgress& progress = {});

/// What the progress splash of "全部转曲" shows after page `page` (its number), with `converted` of
/// `total` texts done and `seconds` gone. The share, the count and the bar stay as they were once more
/// texts were converted than counted; the colour warms from the green it starts with as the end nears.
struct TextSplash {
    std::optional<std::string> status;         ///< "已完成[ 50% ]"
    std::optional<std::array<int, 3>> colour;  ///< of the status, when it changes
    std::optional<std::string> count;          ///< "3/6"
    std::string elapsed;                       ///< "已用2秒"
    std::optional<int> value;                  ///< of the bar
    int style = 0;                             ///< of the frame's animation: 4 every 7th page, 5 every 14th
};
TextSplash textSplash(int page, int converted, int total, int seconds);

/// "叠印图片": the selection as one 450 dpi CMYK bitmap that multiplies with what is below, or one bitmap
/// per selected shape when `perShape` (which says "请选择对象！" titled "出错啦" for nothing selected).
int imageOverprint(HostDocument document, bool perShape);

/// Layers of every page with more than two merged into one "图层 1", grouped when `group`; the scratch
/// layer too. A layer is deleted only once it is empty. The last page is left active.
void mergeAllLayers(HostDocument document, bool group);

/// "反选对象": every other shape of the active shape's group, of the edited layer, or of the page.
bool invertSelection(HostDocument document);

/// "渐变反向": the colours of the fountain fills of the selected shapes, end for end.
int reverseFountains(HostDocument document);

/// "统一字体": the whole of the active text in the font, size and style of its first character.
bool oneFontForText(HostDocument document);

/// Paste options of the common-tools bar.
struct PasteOptions {
    bool inFront = true;     ///< "前面": before the target, else behind it.
    bool keepTarget = true;  ///< "保留": else the target goes once something was pasted.
    bool sameSize = false;   ///< "尺寸"
    bool sameAngle = false;  ///< "角度"
    int align = 0;           ///< Sum of the two alignment lists' codes; 0 leaves the place alone.
};
/// The code of an alignment list's text: "对齐顶" 4, "↑居中" 12, "对齐底" 8, "对齐左" 1, "←居中" 3,
/// "对齐右" 2, anything else 0.
int alignCode(const std::string& text);
/// "指定粘贴": the clipboard centred on the point. False when nothing was pasted; then nothing moved.
bool pasteAtPoint(HostDocument document, Point point);
/// The shape a paste onto a clicked point goes onto: the front-most at any depth. Only reads.
HostShape pasteTarget(HostDocument document, Point point);
/// The clipboard as one group onto the target. Says "没有粘贴对象！" when nothing came. Returns the group,
/// null when nothing was pasted; the target is then kept whatever the options say.
HostShape pasteOntoObject(HostDocument document, HostShape target, const PasteOptions& options,
                          const std::string& undoName);

/// "OLE条码转矢量": the one selected embedded object (a barcode) becomes the vector shapes of its picture,
/// in its place, what is not white in black; with `removeWhite` the white background goes.
HostShape oleBarcodeToVector(HostDocument document, bool removeWhite);

}  // namespace ovelin
