/*
 * Computes window positions and settings text from the arguments alone, with no state kept between
 * calls. Edges are taken as left plus width and top plus height, one past the last pixel.
 * anchorWithin and anchoredIn undo each other over an unchanged area.
 */
#include "addin/palette/placement.h"

#include <algorithm>

#include "addin/shared/names.h"
#include "addin/shared/numbers.h"

namespace ovelin {

QPoint keptOnScreen(QPoint position, QSize window, QSize screen, int top, int left) {
    if (position.y() <= 0) position.setY(top);
    if (position.y() >= screen.height() - window.height() / 3) position.setY(top);
    if (position.x() <= 0) position.setX(left);
    // With a screen 20000 wide, a window 5000 wide and `left` 600, x 19900 becomes 14400, so the
    // right edge lands at 19400.
    if (position.x() >= screen.width() - 100) position.setX(screen.width() - window.width() - left);
    return position;
}

QRect keptWithin(const QRect& window, const QRect& area) {
    // Shrinking comes first: it keeps the upper bounds below from falling under the lower ones,
    // which std::clamp requires.
    QRect kept(window.topLeft(), window.size().boundedTo(area.size()));
    kept.moveLeft(std::clamp(kept.left(), area.left(), area.left() + area.width() - kept.width()));
    kept.moveTop(std::clamp(kept.top(), area.top(), area.top() + area.height() - kept.height()));
    return kept;
}

AreaAnchor anchorWithin(const QRect& window, const QRect& area) {
    const int areaRight = area.left() + area.width(), windowRight = window.left() + window.width();
    // A tie counts as left. In an area from 0 to 1000, a window at 700 of width 200 is 100 from
    // the right; in an area 1200 wide it then returns at 900.
    const bool fromRight = areaRight - windowRight < window.left() - area.left();
    return {
        fromRight,
        QPoint(fromRight ? areaRight - windowRight : window.left() - area.left(), window.top() - area.top()),
        window.size()};
}

QRect anchoredIn(const AreaAnchor& anchor, const QRect& area) {
    const int left = anchor.fromRight ? area.left() + area.width() - anchor.offset.x() - anchor.size.width()
                                      : area.left() + anchor.offset.x();
    return QRect(QPoint(left, area.top() + anchor.offset.y()), anchor.size);
}

std::optional<DockSide> dockSideFor(const QRect& palette, const QRect& host, bool hostStateOne) {
    // QRect's right() and bottom() are the last pixel inside; the edges are one further.
    const int pLeft = palette.left(), pTop = palette.top(), pRight = palette.left() + palette.width(),
              pBottom = palette.top() + palette.height();
    const int hLeft = host.left(), hTop = host.top(), hRight = host.left() + host.width(),
              hBottom = host.top() + host.height();
    // The first match wins, so a palette over the top left corner docks left, and one that spans
    // the host docks left too.
    if (pLeft <= hLeft + 5) return DockSide::Left;
    if (pRight >= hRight - 5) return DockSide::Right;
    if (pTop <= hTop + 25) return DockSide::Top;
    if (pBottom >= hBottom && hostStateOne) return DockSide::Top;
    return std::nullopt;
}

int nextSlideStep(int step) {
    step += 30;
    // The test is on the step already raised: 270 gives 300, while 300 becomes 330 and then 726.
    if (step > 300) step = static_cast<int>(roundHalfEven(step * 1.2 + step));
    return step;
}

std::string corpSetting(const std::vector<std::string>& boxes) {
    std::string value;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        std::string field;
        // Blanks inside a field go too, since a space separates the fields: "5", "" and "1 0" give
        // "5 0 10".
        for (const char c : boxes[i])
            if (c != ' ' && c != '\t') field += c;
        if (i) value += ' ';
        value += field.empty() ? "0" : field;
    }
    return value;
}

std::vector<std::string> settingFields(const std::string& value, char separator) {
    std::vector<std::string> fields;
    const std::string text = trimmed(value);
    if (text.empty()) return fields;
    std::size_t start = 0;
    while (true) {
        const auto end = text.find(separator, start);
        // Adjacent or trailing separators yield empty fields, which keeps positions stable:
        // "1,,0," gives "1", "", "0", "".
        fields.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return fields;
}

std::string statesSetting(const std::vector<bool>& states) {
    std::string value;
    for (std::size_t i = 0; i < states.size(); ++i)
        value += (i ? "," : "") + std::string(states[i] ? "1" : "0");
    return value;
}

}  // namespace ovelin
