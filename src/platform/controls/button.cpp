/*
 * Paints a button with a caption, a glyph or both, and reports its mouse moves and releases as
 * signals. Setters store a value and schedule a repaint; those that can alter the room needed also
 * call updateGeometry(), so that layouts ask sizeHint() again. Measuring and painting both take
 * the glyph from shownGlyph(), which keeps the reserved room and the drawn picture in step.
 * drawGlyph() stands apart from the class and draws into any painter and box.
 */
#include "platform/controls/button.h"

#include <QPainter>
#include <QPainterPath>
#include <QtEvents>
#include <cmath>

namespace ovelin {

MultiButton::MultiButton(const QString& caption, QWidget* parent)
    : QAbstractButton(parent), back_(0xF0, 0xF0, 0xF0), fore_(Qt::black) {
    setText(caption);
    // Without tracking, Qt sends move events only while a mouse button is held, and hovering would
    // emit no mouseMoved.
    setMouseTracking(true);
    // Focus comes by the Tab key only; a click leaves it where it was.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
}

// Qt ignores setChecked() on a button that is not checkable, so setCheckable(true) has to come
// first.
void MultiButton::setValue(bool pressed) { setChecked(pressed); }

void MultiButton::setBackColor(const QColor& colour) {
    back_ = colour;
    update();
}

void MultiButton::setForeColor(const QColor& colour) {
    fore_ = colour;
    update();
}

void MultiButton::setGlyph(Glyph glyph) {
    glyph_ = glyph;
    updateGeometry();
    update();
}

void MultiButton::setSymbolCaption(bool symbols) {
    symbols_ = symbols;
    updateGeometry();
    update();
}

// In symbol mode certain one-character captions stand for a glyph: "5" gives TriangleUp, for
// instance. Spaces around them don't matter, and any other caption falls back to the glyph set by
// setGlyph().
Glyph MultiButton::shownGlyph() const {
    if (!symbols_) return glyph_;
    const QString caption = text().trimmed();
    if (caption == "5") return Glyph::TriangleUp;
    if (caption == "6") return Glyph::TriangleDown;
    if (caption == "3") return Glyph::TriangleLeft;
    if (caption == "4") return Glyph::TriangleRight;
    if (caption == "r") return Glyph::Cross;
    if (caption == "a") return Glyph::Check;
    return glyph_;
}

QSize MultiButton::sizeHint() const {
    const QString caption = text();
    const Glyph glyph = shownGlyph();
    const QFont face = font();
    const QFontMetrics metrics(face);
    // The line height stands for the screen's resolution, which the font alone does not tell.
    const int line = metrics.height();
    // Caption and font can change through base class setters that don't pass through here, so the
    // stored size is checked against everything it was computed from instead of being cleared on
    // change.
    if (measured_ && measured_->line == line && measured_->glyph == glyph && measured_->symbols == symbols_ &&
        measured_->text == caption && measured_->font == face)
        return measured_->size;
    const int height = std::max(line + 8, 22);
    // With a line height of 16, the height is 24. A glyph adds 18 and a caption 40 pixels wide
    // adds 48, which makes the width 8 + 18 + 48 = 74. With neither, the width is raised to the
    // height, giving a square.
    int width = 8;
    if (glyph != Glyph::None) width += height - 6;
    if (!symbols_ && !caption.isEmpty()) width += metrics.horizontalAdvance(caption) + 8;
    measured_ = Measured{caption, face, line, glyph, symbols_, {std::max(width, height), height}};
    return measured_->size;
}

QSize MultiButton::minimumSizeHint() const { return sizeHint(); }

void MultiButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor face = back_;
    // Pressed or checked wins over hovering, so a checked button keeps its dark face under the
    // mouse.
    if (isDown() || isChecked())
        face = back_.darker(125);
    else if (hovered_ && isEnabled())
        face = back_.lighter(112);
    // The half pixel inset centres the one pixel pen on whole pixels; on the widget's edge half of
    // the line would be cut off.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(isChecked() ? QColor(0x31, 0x6A, 0xC5) : back_.darker(150), 1));
    painter.setBrush(face);
    painter.drawRoundedRect(frame, 3, 3);

    const QColor ink = isEnabled() ? fore_ : QColor(0xA0, 0xA0, 0xA0);
    QRectF area = QRectF(rect()).adjusted(4, 3, -4, -3);
    const Glyph glyph = shownGlyph();
    // A caption that was turned into a glyph is not written as well. In symbol mode, one that
    // yields no glyph is still drawn as text.
    const bool caption = !(symbols_ && glyph != Glyph::None) && !text().isEmpty();
    if (glyph != Glyph::None) {
        const double side = std::min(area.height(), area.width());
        QRectF box(0, 0, side, side);
        if (caption) {
            // In a 74 by 24 button the area is 66 by 18, so the glyph box spans x 4 to 22 and the
            // caption is centred in what remains from 25 on.
            box.moveCenter({area.left() + side / 2, area.center().y()});
            area.setLeft(box.right() + 3);
        } else {
            box.moveCenter(area.center());
        }
        drawGlyph(painter, glyph, box, ink);
    }
    if (caption) {
        painter.setPen(ink);
        painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, text());
    }
    if (hasFocus()) {
        painter.setPen(QPen(ink, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(frame.adjusted(2, 2, -2, -2), 2, 2);
    }
}

void MultiButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void MultiButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void MultiButton::mouseMoveEvent(QMouseEvent* event) {
    QAbstractButton::mouseMoveEvent(event);
    emit mouseMoved(event->position().toPoint(), event->buttons());
}

void MultiButton::mouseReleaseEvent(QMouseEvent* event) {
    // The base class emits clicked() from within this call, so mouseReleased follows it. The
    // signal is also emitted for buttons other than the left one, which the base class ignores.
    QAbstractButton::mouseReleaseEvent(event);
    emit mouseReleased(event->position().toPoint(), event->button());
}

void drawGlyph(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& colour) {
    if (glyph == Glyph::None) return;
    // Paired with the restore() at the end, so the caller's pen, brush and hints survive; each
    // path out of the switch must reach it.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = std::min(box.width(), box.height());
    const QPointF c = box.center();
    // Half the extent of most glyphs. A box side of 18 gives 5.76 and a pen 2 wide; below a side
    // of 10.8 the pen stays at 1.2.
    const double r = s * 0.32;
    QPen pen(colour, std::max(1.2, s / 9), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Corners are offsets from the centre, with y growing downwards, so a negative y lies above
    // it. The shape is filled without an outline, replacing the stroke pen set above.
    const auto triangle = [&](QPointF tip, QPointF a, QPointF b) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawPolygon(QPolygonF({c + tip, c + a, c + b}));
    };
    switch (glyph) {
    case Glyph::None: break;
    case Glyph::TriangleUp: triangle({0, -r * 0.8}, {-r, r * 0.6}, {r, r * 0.6}); break;
    case Glyph::TriangleDown: triangle({0, r * 0.8}, {-r, -r * 0.6}, {r, -r * 0.6}); break;
    case Glyph::TriangleLeft: triangle({-r * 0.8, 0}, {r * 0.6, -r}, {r * 0.6, r}); break;
    case Glyph::TriangleRight: triangle({r * 0.8, 0}, {-r * 0.6, -r}, {-r * 0.6, r}); break;
    case Glyph::Cross:
        painter.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
        painter.drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
        break;
    case Glyph::Check:
        painter.drawPolyline(
            QPolygonF({c + QPointF(-r, 0), c + QPointF(-r * 0.3, r * 0.7), c + QPointF(r, -r * 0.7)}));
        break;
    case Glyph::Plus:
        painter.drawLine(c + QPointF(-r, 0), c + QPointF(r, 0));
        painter.drawLine(c + QPointF(0, -r), c + QPointF(0, r));
        break;
    case Glyph::Minus: painter.drawLine(c + QPointF(-r, 0), c + QPointF(r, 0)); break;
    case Glyph::Gear: {
        painter.drawEllipse(c, r * 0.45, r * 0.45);
        for (int tooth = 0; tooth < 8; ++tooth) {
            // Eight teeth, 45 degrees apart, each running from 0.7 r to 1.1 r and so crossing the
            // ring drawn at 0.75 r.
            const double angle = tooth * M_PI / 4;
            const QPointF direction(std::cos(angle), std::sin(angle));
            painter.drawLine(c + direction * r * 0.7, c + direction * r * 1.1);
        }
        painter.drawEllipse(c, r * 0.75, r * 0.75);
        break;
    }
    case Glyph::Undo:
    case Glyph::Redo: {
        // Mirrors every x offset: Undo has its arrowhead on the left, Redo on the right.
        const double side = glyph == Glyph::Undo ? 1 : -1;
        QPainterPath arc;
        arc.moveTo(c + QPointF(-side * r, -r * 0.2));
        arc.cubicTo(c + QPointF(-side * r * 0.2, -r * 1.1), c + QPointF(side * r * 1.2, -r * 0.6),
                    c + QPointF(side * r * 0.6, r * 0.8));
        painter.drawPath(arc);
        // The same point the arc starts from, so the two strokes of the arrowhead join its end;
        // change both together.
        const QPointF tip = c + QPointF(-side * r, -r * 0.2);
        painter.drawLine(tip, tip + QPointF(side * r * 0.1, -r * 0.6));
        painter.drawLine(tip, tip + QPointF(side * r * 0.6, r * 0.15));
        break;
    }
    }
    painter.restore();
}

}  // namespace ovelin
