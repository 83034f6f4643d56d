#pragma once

#include <QAbstractButton>
#include <QColor>
#include <optional>

// The palette's button: a caption and a glyph drawn by the program, its own back and fore colours,
// a lighter look under the mouse, and a toggle mode in which `value()` is whether it is pressed.
// Handlers connect to `clicked`, which only the person (or click()) causes: setValue runs none.

namespace ovelin {

/// Pictures drawn in place of image files.
enum class Glyph {
    None,
    TriangleUp,
    TriangleDown,
    TriangleLeft,
    TriangleRight,
    Cross,
    Check,
    Gear,
    Undo,
    Redo,
    Plus,
    Minus,
};

class MultiButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit MultiButton(const QString& caption = {}, QWidget* parent = nullptr);

    /// In toggle mode a click presses the button or releases it.
    void setToggle(bool toggle) { setCheckable(toggle); }
    bool isToggle() const { return isCheckable(); }
    bool value() const { return isChecked(); }
    void setValue(bool pressed);

    QColor backColor() const { return back_; }
    void setBackColor(const QColor& colour);
    QColor foreColor() const { return fore_; }
    void setForeColor(const QColor& colour);
    Glyph glyph() const { return glyph_; }
    void setGlyph(Glyph glyph);

    /// Draws the caption's letters as glyphs: "5" up, "6" down, "3" left, "4" right, "r" a cross,
    /// "a" a tick. The caption stays the text that code reads.
    void setSymbolCaption(bool symbols);
    bool isSymbolCaption() const { return symbols_; }

    bool isHovered() const { return hovered_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    /// The mouse moved over the button, pressed or not; `position` in the button's pixels.
    void mouseMoved(QPoint position, Qt::MouseButtons buttons);
    void mouseReleased(QPoint position, Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    /// The glyph the button shows: its own or its symbol caption's.
    Glyph shownGlyph() const;

    /// The last size measured and what it was measured for: layouts ask for the size and the minimum
    /// size in turn, and measuring the caption shapes its text.
    struct Measured {
        QString text;
        QFont font;
        int line = 0;
        Glyph glyph = Glyph::None;
        bool symbols = false;
        QSize size;
    };
    mutable std::optional<Measured> measured_;

    QColor back_;
    QColor fore_;
    Glyph glyph_ = Glyph::None;
    bool symbols_ = false;
    bool hovered_ = false;
};

/// Draws `glyph` centred in `box` with `colour`.
void drawGlyph(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& colour);

}  // namespace ovelin
