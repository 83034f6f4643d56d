// Every caption on the palette's pages and in the dialogs fits its control, at the usual font size and at
// twice it (a 192 dpi screen whose layout is not scaled), and there also with the style's measures doubled
// (scroll bars, check marks, frames): nothing cut, nothing past its window's edge.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTreeWidget>
#include <utility>

#include "addin/bleed/bed_dialog.h"
#include "addin/book/scheme_dialog.h"
#include "addin/book/suo_dialog.h"
#include "addin/colour/swatch_sheet_dialog.h"
#include "addin/entry/commands.h"
#include "addin/palette/about_dialog.h"
#include "platform/controls/button.h"
#include "support/ui/palette_fixture.h"

namespace ovelin {
namespace {

QString describe(const QWidget* widget, const QString& text) {
    return QString("%1 \"%2\"")
        .arg(widget->objectName().isEmpty() ? widget->metaObject()->className() : widget->objectName(), text);
}

/// The captions under `root` that their controls cut, and the controls that reach past `root`'s edge.
QStringList cutCaptions(QWidget* root) {
    QStringList faults;
    const QRect window = root->rect();
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(root) || widget->size().isEmpty()) continue;
        // Inside a scroll area the viewport decides what is seen; the area itself is checked.
        const bool scrolled = [&] {
            for (QWidget* up = widget->parentWidget(); up && up != root; up = up->parentWidget())
                if (qobject_cast<QScrollArea*>(up)) return true;
            return false;
        }();
        QString text;
        int needed = 0;
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            auto* multi = qobject_cast<MultiButton*>(widget);
            text = button->text();
            if (multi && (multi->isSymbolCaption() || multi->glyph() != Glyph::None)) {
                // A drawn picture is read at the size of the letters around it.
                needed = QFontMetrics(widget->font()).height();
            } else if (text.isEmpty()) {
                continue;
            } else if (multi) {
                needed = QFontMetrics(widget->font()).horizontalAdvance(text) + 4;
            } else {
                needed = widget->sizeHint().width();
            }
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            if (label->text().isEmpty() || label->wordWrap() || !label->pixmap().isNull()) continue;
            text = label->text();
            needed = QFontMetrics(label->font()).horizontalAdvance(text);
            // A unit after a run of spaces keeps room for a box that the layout puts elsewhere: the unit
            // then stands far from its box.
            static const QRegularExpression gap(" {3,}(mm|°|dpi|倍)$");
            if (text.contains(gap)) faults << describe(widget, text) + " keeps a gap for a box";
        } else if (auto* box = qobject_cast<QLineEdit*>(widget)) {
            // A box shows the whole of the value it starts with.
            // A narrow box for a number still shows three digits.
            if (box->maximumWidth() < QWIDGETSIZE_MAX &&
                box->width() < QFontMetrics(box->font()).horizontalAdvance("000") + 6)
                faults << describe(widget, "000") + QString(" is %1 wide").arg(box->width());
            if (box->text().isEmpty()) continue;
            text = box->text();
            needed = QFontMetrics(box->font()).horizontalAdvance(text) + 6;
        } else if (auto* frame = qobject_cast<QGroupBox*>(widget)) {
            if (frame->title().isEmpty()) continue;
            text = frame->title();
            needed = QFontMetrics(frame->font()).horizontalAdvance(text);
        } else {
            continue;
        }
        if (widget->width() < needed)
            faults << describe(widget, text) + QString(" is %1 wide for %2").arg(widget->width()).arg(needed);
        if (widget->height() < QFontMetrics(widget->font()).height())
            faults << describe(widget, text) + QString(" is %1 high").arg(widget->height());
        if (!scrolled) {
            const QRect box(widget->mapTo(root, QPoint(0, 0)), widget->size());
            if (!window.contains(box)) faults << describe(widget, text) + " reaches past the window's edge";
        }
    }
    return faults;
}

/// The style of a screen that scales its measures with its resolution.
class DoubledStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        return 2 * QProxyStyle::pixelMetric(metric, option, widget);
    }
};

struct Screen {
    double fontScale;
    bool doubledStyle;
};

void PrintTo(const Screen& screen, std::ostream* out) {
    *out << "font x" << screen.fontScale << (screen.doubledStyle ? ", style x2" : "");
}

/// The palette open at the screen's font size and style measures.
class Captions : public test::PaletteTest, public testing::WithParamInterface<Screen> {
protected:
    void SetUp() override {
        font_ = QApplication::font();
        QFont larger = font_;
        larger.setPointSizeF(font_.pointSizeF() * GetParam().fontScale);
        QApplication::setFont(larger);
        styleName_ = QApplication::style()->name();
        if (GetParam().doubledStyle) QApplication::setStyle(new DoubledStyle);
        PaletteTest::SetUp();
    }
    void TearDown() override {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window != &host && window->isVisible()) window->close();
        CD_Form::unload();
        Sd_Dag::unload();
        PaletteTest::TearDown();
        QApplication::setFont(font_);
        if (GetParam().doubledStyle) QApplication::setStyle(styleName_);
    }

    QFont font_;
    QString styleName_;
};

TEST_P(Captions, FitOnEveryPalettePage) {
    CD_Form* form = CD_Form::instance();
    ASSERT_TRUE(form);
    for (int page = 0; page < CD_Form::kPages; ++page) {
        form->jcbutton1_Click(page);
        QApplication::processEvents();
        EXPECT_EQ(cutCaptions(form).join("\n").toStdString(), "") << "page " << page;
        // A page wider than the palette would be cut at its right edge: the palette has no sideways scroll.
        auto* scroll = qobject_cast<QScrollArea*>(form->page(page)->parentWidget()->parentWidget());
        ASSERT_TRUE(scroll);
        EXPECT_LE(form->page(page)->minimumSizeHint().width(), scroll->viewport()->width())
            << "page " << page;
    }
    form->hidW();  // collapsed to its title
    QApplication::processEvents();
    EXPECT_EQ(cutCaptions(form).join("\n").toStdString(), "");
    form->hidW();
}

TEST_P(Captions, FitInEveryDialog) {
    std::vector<std::unique_ptr<QWidget>> owned;
    owned.emplace_back(new BedDag);
    owned.emplace_back(new Csp_Form);
    owned.emplace_back(new SuoForm(1, 8));
    owned.emplace_back(new cl_Ipfr);
    owned.emplace_back(new frmAbout);
    std::vector<QWidget*> dialogs;
    for (auto& dialog : owned) dialogs.push_back(dialog.get());
    // The progress splash, with a status as long as the runs write.
    Sd_Dag& splash = Sd_Dag::show();
    splash.Label1->setText("正在转曲第 12/345 页，已完成 3 %，请稍候。。。");
    dialogs.push_back(&splash);
    // The tool windows that their commands open, wherever they are placed.
    const std::pair<const char*, const char*> opened[] = {{"ShowBoxDieDialog", "Bx_Form"},
                                                          {"ShowVariableData", "NO_Dag"},
                                                          {"ShowProofNotes", "SpNotes_Dag"},
                                                          {"ShowSeparationPreview", "cSepForm"}};
    for (const auto& [command, name] : opened) {
        ASSERT_TRUE(runCommand(command)) << command;
        QApplication::processEvents();
        QWidget* window = nullptr;
        for (QWidget* widget : QApplication::allWidgets())
            if (widget->objectName() == name && widget->isVisible()) window = widget;
        ASSERT_TRUE(window) << name;
        dialogs.push_back(window);
    }
    for (QWidget* dialog : dialogs) {
        dialog->show();
        QApplication::processEvents();
        EXPECT_EQ(cutCaptions(dialog).join("\n").toStdString(), "") << dialog->objectName().toStdString();
    }
    // The separation preview opens with every plate's row in sight (the empty last row may lie below).
    auto* plates = dialogs.back()->findChild<QTreeWidget*>("col_List");
    ASSERT_TRUE(plates);
    ASSERT_GT(plates->topLevelItemCount(), 1);
    EXPECT_GE(plates->viewport()->height(), plates->sizeHintForRow(0) * (plates->topLevelItemCount() - 1));
}

INSTANTIATE_TEST_SUITE_P(OnThreeScreens, Captions,
                         testing::Values(Screen{1.0, false}, Screen{2.0, false}, Screen{2.0, true}));

}  // namespace
}  // namespace ovelin
