// The die-line dialog "包装盒刀模(娱乐版)": sizes, board, mode and style; "生 成" draws the die.

#include <algorithm>
#include <cmath>
#include <functional>

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include "addin/boxdie/boxdie.h"
#include "addin/boxdie/dev.h"
#include "addin/entry/commands.h"
#include "addin/layout/enhanced_panel.h"
#include "addin/palette/cd_form.h"
#include "addin/shared/command.h"
#include "addin/shared/numbers.h"
#include "platform/controls/control_array.h"
#include "platform/controls/controls.h"
#include "platform/prompts.h"

namespace ovelin {
namespace {

// One size box of the dialog. The index is the key that ties everything together: it is the
// position in DieOptions::sizes, the key in Bx_ and labels_, and the number a refusal uses to
// point at a box. The text is the value the box starts with. Reordering the table moves boxes on
// screen; changing an index changes which size is read.
struct Field {
    int index;
    const char* label;
    const char* text;
};
// In the order they stand on screen.
constexpr Field kFields[] = {{0, "长", "180"},    {1, "宽", "50"},   {2, "高", "210"},    {4, "翼仔", "35"},
                             {3, "粘位", "20"},   {5, "插口", "20"}, {8, "扣底 H", "20"}, {9, "W", "120"},
                             {6, "锁扣 H", "20"}, {7, "W", "40"}};
// The position of a name becomes the button's index in Box_S_, which style() casts straight to
// DieStyle, so this order has to follow the enumerators.
constexpr const char* kStyles[] = {"上下双插", "上插下扣", "上插下平", "上下半平"};
// Cast to DieMode by position in the same way; Box_P_Click also counts on 修位 being index 2.
constexpr const char* kModes[] = {"简单", "正常", "修位"};

// The preview pictures, numbered as the dialog shows them: 1 上下双插, 2 with the safety lock, 3 上插下扣,
// 4 with the lock, 5 上插下平, 6 with the lock, 7 上下半平. Each is the die line itself, planned for the
// dialog's first sizes on a lower box, so that the flaps show, and drawn to fit the picture.
constexpr QSize kPictureSize(179, 145);

// Turns a picture number into style and lock, plans that die and paints it. Number 4 gives style
// (4 - 1) / 2 = 1 with the lock, since 4 is even; number 7 gives style 3 and never the lock. When
// the sizes are refused or the plan has no pieces, the result is a blank white picture of the full
// size, not a null one.
QPixmap drawPicture(int number) {
    DieOptions options;
    options.sizes[2] = "100";
    options.style = static_cast<DieStyle>(std::min(3, (number - 1) / 2));
    options.safetyLock = number != 7 && number % 2 == 0;
    if (options.style == DieStyle::HalfFlat) options.sizes[4] = "25";
    if (options.style == DieStyle::TuckFlat) options.sizes[8] = "10";
    QPixmap picture(kPictureSize);
    picture.fill(Qt::white);
    DieOptions checked = options;
    if (checkDie(checked)) return picture;
    const DiePlan plan = planDie(checked);
    if (plan.pieces.empty()) return picture;
    // The total box grows from the first piece's own bounds, so it covers the pieces and nothing
    // else. This is why an empty plan has to return before this line.
    Box box = plan.pieces.front().outline.bounds();
    for (const DiePiece& piece : plan.pieces) {
        const Box b = piece.outline.bounds();
        const double x0 = std::min(box.x, b.x), y0 = std::min(box.y, b.y);
        const double x1 = std::max(box.x + box.width, b.x + b.width);
        const double y1 = std::max(box.y + box.height, b.y + b.height);
        box = {x0, y0, x1 - x0, y1 - y0};
    }
    constexpr double margin = 6;
    // One scale serves both directions, the smaller of the two ratios, so the die keeps its
    // proportions and fits inside the margin. A plan 334 wide and 133 high gives min(167 / 334,
    // 133 / 133) = 0.5; it is drawn 167 by 66.5 pixels, with 6 pixels left at each side and 39.25
    // above and below.
    const double scale = std::min((kPictureSize.width() - 2 * margin) / box.width,
                                  (kPictureSize.height() - 2 * margin) / box.height);
    const double left = (kPictureSize.width() - box.width * scale) / 2;
    const double top = (kPictureSize.height() - box.height * scale) / 2;
    // y up in the plan, down in the picture.
    const auto at = [&](Point p) {
        // The plan's upper edge, box.y + box.height, lands on top, and its lower edge lands
        // box.height * scale further down.
        return QPointF(left + (p.x - box.x) * scale, top + (box.y + box.height - p.y) * scale);
    };
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const auto trace = [&](const DieOutline& outline) {
        path.moveTo(at(outline.start));
        for (const DieSegment& segment : outline.segments) {
            if (segment.curve)
                path.cubicTo(at(segment.c1), at(segment.c2), at(segment.to));
            else
                path.lineTo(at(segment.to));
        }
        // An open outline keeps its two ends apart when it is stroked; filling still treats it as
        // closed, as QPainterPath does with open subpaths.
        if (!outline.open) path.closeSubpath();
    };
    for (const DiePiece& piece : plan.pieces) {
        trace(piece.outline);
        for (const DieOutline& cut : piece.cuts) trace(cut);
    }
    // Pieces and cuts share one path, and QPainterPath fills by the odd-even rule unless told
    // otherwise, so a closed cut inside a piece stays white. The fill goes first because the line
    // is centred on the edge and would otherwise be half covered.
    painter.fillPath(path, QColor(236, 226, 205));
    painter.setPen(QPen(QColor(150, 30, 30), 1));
    painter.drawPath(path);
    return picture;
}

// Draws each picture on first request and keeps it for the life of the program, so a dialog opened
// again reuses it. The array is a local static so that no QPixmap is built before the first call,
// as Qt needs its GUI application to exist by then. Numbers outside 1 to 7 are clamped. Even a
// refused plan gives a non-null pixmap, so it is not drawn again.
const QPixmap& picture(int number) {
    static QPixmap pictures[7];
    QPixmap& made = pictures[std::clamp(number, 1, 7) - 1];
    if (made.isNull()) made = drawPicture(std::clamp(number, 1, 7));
    return made;
}

// The dialog keeps no model of its own: the controls hold the state, and readOptions() collects it
// when a button needs it. Clicks on mode, style and lock adjust which controls are usable, and key
// releases in the size boxes test the text and derive other sizes. Values written by code release
// no key, so one derived size does not set off another round. tb_Box_Click() hands everything to
// drawDie() and writes the resulting sizes back.
class Bx_Form : public QWidget {
public:
    explicit Bx_Form(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
        setObjectName("Bx_Form");
        setWindowTitle("包装盒刀模(娱乐版)");
        auto* column = new QVBoxLayout(this);

        // The kind of box: only the plain one is made, the name is the person's to keep.
        auto* kindRow = new QHBoxLayout;
        kindRow->addWidget(new QLabel("模式", this));
        Combo1_ = new ComboBox(this);
        Combo1_->setObjectName("Combo1");
        Combo1_->setEditable(true);
        Combo1_->addItem("普通盒");
        Combo1_->setEditText("普通盒");
        kindRow->addWidget(Combo1_, 1);
        column->addLayout(kindRow);
        Image2_ = new QLabel(this);
        Image2_->setObjectName("Image2");
        Image2_->setFixedSize(kPictureSize);
        Image2_->setFrameShape(QFrame::StyledPanel);
        column->addWidget(Image2_, 0, Qt::AlignHCenter);

        auto* sizes = new Frame("尺寸", this);
        auto* grid = new QGridLayout(sizes);
        lockFrame_ = new Frame("锁扣设定", this);
        lockFrame_->setObjectName("XPFrame");
        auto* lockGrid = new QGridLayout(lockFrame_);
        // Two counters, because the lock's two sizes go into a frame of their own. The other boxes
        // stand two to a row, each taking a label column and a box column: 粘位 is the fifth, so row
        // is 4 and it lands on grid row 2, columns 0 and 1. The lock's pair shares row 0 of its
        // frame.
        int row = 0, lockRow = 0;
        for (const Field& field : kFields) {
            const bool lockSize = field.index == 6 || field.index == 7;
            QWidget* owner = lockSize ? static_cast<QWidget*>(lockFrame_) : sizes;
            auto* label = labels_.add(field.index, new QLabel(field.label, owner));
            TextBox* box = Bx_.add(field.index, new TextBox(field.text, owner));
            if (lockSize) {
                lockGrid->addWidget(label, 0, lockRow * 2);
                lockGrid->addWidget(box, 0, lockRow * 2 + 1);
                ++lockRow;
                continue;
            }
            grid->addWidget(label, row / 2, (row % 2) * 2);
            grid->addWidget(box, row / 2, (row % 2) * 2 + 1);
            ++row;
        }
        // After eight boxes on grid rows 0 to 3, row / 2 + 1 is 5, which puts the paper below
        // them.
        grid->addWidget(new QLabel("纸张", sizes), row / 2 + 1, 0);
        Paper_Ty_ = new ComboBox(sizes);
        Paper_Ty_->setObjectName("Paper_Ty");
        Paper_Ty_->setEditable(true);
        Paper_Ty_->addItems({"250G卡纸", "350G卡纸", "400G卡纸", "单坑", "双坑"});
        Paper_Ty_->setEditText("单坑");
        grid->addWidget(Paper_Ty_, row / 2 + 1, 1, 1, 3);
        column->addWidget(sizes);
        column->addWidget(lockFrame_);

        auto* modes = new Frame("模式", this);
        auto* modeRow = new QHBoxLayout(modes);
        for (int i = 0; i < 3; ++i) modeRow->addWidget(Box_P_.add(i, new OptionButton(kModes[i], modes)));
        Box_P_[1]->setChecked(true);
        column->addWidget(modes);

        auto* styles = new Frame("盒型", this);
        auto* styleGrid = new QGridLayout(styles);
        for (int i = 0; i < 4; ++i)
            styleGrid->addWidget(Box_S_.add(i, new OptionButton(kStyles[i], styles)), i / 2, i % 2);
        Box_S_[0]->setChecked(true);
        column->addWidget(styles);

        auto* options = new Frame("选项", this);
        auto* optionGrid = new QGridLayout(options);
        // The indices are what readOptions() goes by: 0 the safety lock, 1 the tuck slits, 2 the
        // finger notch, 3 outer size. The last two start hidden, and a widget hidden explicitly
        // stays so when its dialog is shown: the notch appears with the lock, outer size with the
        // 修位 mode.
        Rp_Bx_.add(0, new CheckBox("加保险扣", options));
        Rp_Bx_.add(1, new CheckBox("插口扣位", options))->setChecked(true);
        Rp_Bx_.add(2, new CheckBox("加手指位", options))->setVisible(false);
        CheckBox* outer = Rp_Bx_.add(3, new CheckBox("外尺寸", options));
        outer->setChecked(true);
        outer->setToolTip("当选项为修位时，打“√”生成盒样为外尺寸，反之为内尺寸");
        outer->setVisible(false);
        optionGrid->addWidget(Rp_Bx_[0], 0, 0);
        optionGrid->addWidget(Rp_Bx_[1], 0, 1);
        optionGrid->addWidget(Rp_Bx_[2], 1, 0);
        optionGrid->addWidget(outer, 1, 1);
        column->addWidget(options);

        auto* impose = new Frame("拼版", this);
        auto* imposeGrid = new QGridLayout(impose);
        CheckSpell_.add(0, new CheckBox("加角线", impose));
        CheckSpell_.add(1, new CheckBox("自动拼", impose));
        imposeGrid->addWidget(CheckSpell_[0], 0, 0, 1, 2);
        imposeGrid->addWidget(CheckSpell_[1], 0, 2, 1, 2);
        // Two of the captions are the same, so only the index tells the boxes apart: 0 columns, 1
        // gap between columns, 2 rows, 3 gap between rows. tb_Box_Click() reads them in that
        // order.
        const char* counts[] = {"左右", "开位", "上下", "开位"};
        const char* texts[] = {"2", "0", "4", "5"};
        for (int i = 0; i < 4; ++i) {
            imposeGrid->addWidget(new QLabel(counts[i], impose), 1 + i / 2, (i % 2) * 2);
            imposeGrid->addWidget(SP_.add(i, new TextBox(texts[i], impose)), 1 + i / 2, (i % 2) * 2 + 1);
        }
        const char* kinds[] = {"顺拼", "反扣", "错位"};
        // The index is passed on as DieImposition::arrangement, so the order of the kinds carries
        // meaning for imposeDies().
        for (int i = 0; i < 3; ++i)
            imposeGrid->addWidget(Sp_ty_.add(i, new OptionButton(kinds[i], impose)), 3, i);
        Sp_ty_[0]->setChecked(true);
        column->addWidget(impose);

        auto* buttons = new QHBoxLayout;
        auto* label = new QPushButton("尺寸", this);
        label->setObjectName("XPButton1");
        auto* make = new QPushButton("生 成", this);
        make->setObjectName("tb_Box");
        buttons->addWidget(label);
        buttons->addWidget(make);
        column->addLayout(buttons);
        connect(label, &QPushButton::clicked, this, [this] { XPButton1_Click(); });

        // These listen to clicked, which Qt emits when the user operates a button and not for
        // setChecked(), so the defaults checked above run no handler whatever the order of
        // construction.
        Box_P_.on(&OptionButton::clicked, [this](int index) { Box_P_Click(index); });
        Box_S_.on(&OptionButton::clicked, [this](int index) { Box_S_Click(index); });
        Rp_Bx_.on(&CheckBox::clicked, [this](int index) { Rp_Bx_Click(index); });
        // Every key released in a size field, whatever the key, tests and derives (a paste with the mouse
        // releases no key, and is tested when the die is made).
        for (const auto& [index, box] : Bx_.members()) box->installEventFilter(this);
        connect(make, &QPushButton::clicked, this, [this] { tb_Box_Click(); });
        // The first state: no handler runs at the start.
        lockFrame_->setEnabled(false);
        // This state matches what is checked above, 上下双插 without the lock: no lock sizes (6, 7),
        // no lock bottom sizes (8, 9), only the plain arrangement and picture 1. Change a default
        // above and these lines have to change with it.
        for (int field : {6, 7, 8, 9}) Bx_[field]->setEnabled(false);
        for (int kind : {1, 2}) Sp_ty_[kind]->setEnabled(false);
        showPicture(1);
        addDeveloperButtons();
    }

protected:
    // The filter sees the release before the box does, but the text was already changed by the key
    // press, so Bx_KeyUp() reads the new value. The event is then passed on and not swallowed,
    // which leaves the box's own key handling intact.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease)
            for (const auto& [index, box] : Bx_.members())
                if (box == watched) {
                    Bx_KeyUp(index);
                    break;
                }
        return QWidget::eventFilter(watched, event);
    }

private:
    // The index of the checked button, or 0 when none is checked, so style, mode and arrangement
    // fall back to their first choice.
    int chosen(const ControlArray<OptionButton>& options) const {
        for (const auto& [index, option] : options.members())
            if (option->isChecked()) return index;
        return 0;
    }
    DieStyle style() const { return static_cast<DieStyle>(chosen(Box_S_)); }
    // Used for sums on boxes whose text may be half typed: it yields a number for whatever stands
    // there, where strictNumber() can yield none.
    double number(int field) const { return leadingNumber(Bx_[field]->value()); }

    // The 修位 mode takes no imposition, and drawDie() ignores one in that mode, so the check box is
    // greyed and also cleared. Going back to another mode enables it again but does not restore
    // the check.
    void Box_P_Click(int) {
        const bool fitted = chosen(Box_P_) == 2;
        Rp_Bx_[3]->setVisible(fitted);
        CheckSpell_[1]->setEnabled(!fitted);
        if (fitted) CheckSpell_[1]->setChecked(false);
    }

    // Derives one value from the length and writes it to three boxes, glue flap (3), tuck (5) and
    // lock bottom height (8), replacing what was typed there.
    void writeTiers() {
        const auto length = strictNumber(Bx_[0]->value());
        const std::string tier = formatNumber(defaultFlapSize(length ? *length : number(0)));
        for (int field : {3, 5, 8}) Bx_[field]->setValue(tier);
    }

    void showPicture(int number) {
        Image2_->setPixmap(picture(number));
        Image2_->setProperty("picture", number);  // which one is shown, for the person's tools and tests
    }

    /// The picture of the style chosen, with or without the safety lock; 上下半平 has one of its own.
    void showStylePicture() {
        const DieStyle chosenStyle = style();
        // 上下半平 offers no safety lock, so its picture does not depend on the check box;
        // Box_S_Click() shows number 7 itself.
        if (chosenStyle == DieStyle::HalfFlat) return;
        // The style index times two gives the pair, the lock picks within it: 上插下扣 is 1, so 3
        // without the lock and 4 with it.
        showPicture(2 * static_cast<int>(chosenStyle) + (Rp_Bx_[0]->isChecked() ? 2 : 1));
    }

    // Brings the whole dialog in line with the style just chosen, and overwrites sizes as well as
    // greying controls. For 上下半平 the glue flap becomes 25 and the side flap half the width, 25 for
    // a width of 50. The other styles take the sizes that follow from the length. Values the user
    // had typed into those boxes are not kept.
    void Box_S_Click(int) {
        const DieStyle chosenStyle = style();
        const bool half = chosenStyle == DieStyle::HalfFlat;
        const bool lockBottom = chosenStyle == DieStyle::TuckLock || chosenStyle == DieStyle::TuckFlat;
        const bool lock = Rp_Bx_[0]->isChecked();
        if (half) {
            Bx_[3]->setValue("25");
            for (int field : {8, 9}) Bx_[field]->setEnabled(false);
            // Hiding the box leaves its check as it was, so the choice is still there when another
            // style brings it back; readOptions() has to leave it out meanwhile.
            Rp_Bx_[0]->setVisible(false);
            lockFrame_->setEnabled(false);
            Sp_ty_[0]->setChecked(true);
            showPicture(7);
            Rp_Bx_[2]->setVisible(false);
            Rp_Bx_[1]->setVisible(false);
            for (int kind : {1, 2}) Sp_ty_[kind]->setEnabled(false);
            Bx_[4]->setValue(formatNumber(number(1) / 2));
        } else {
            // 上下双插 greys the lock bottom's fields but not their labels.
            for (int field : {8, 9}) {
                Bx_[field]->setEnabled(lockBottom);
                if (lockBottom) labels_[field]->setEnabled(true);
            }
            // This has to come before the next line: it writes box 8 from the length, and 上插下平
            // then replaces that with 10.
            writeTiers();
            if (chosenStyle == DieStyle::TuckFlat) Bx_[8]->setValue("10");
            showStylePicture();
            Rp_Bx_[0]->setVisible(true);
            Rp_Bx_[1]->setVisible(true);
            Rp_Bx_[2]->setVisible(lock);
            for (int kind : {1, 2}) Sp_ty_[kind]->setEnabled(lockBottom);
            // imposeDies() reads the arrangement for the lock bottom styles only. The selection
            // moves back to the first kind so that a greyed button does not remain the chosen one,
            // since chosen() looks at the check and not at whether the button is enabled.
            if (!lockBottom) Sp_ty_[0]->setChecked(true);
        }
        for (int field : {5, 6, 7}) Bx_[field]->setEnabled(!half);
        for (int label : {5, 6, 7, 8, 9}) labels_[label]->setEnabled(!half);
        // With the length selected, the next digits typed replace it, and their key release
        // derives the other sizes anew.
        Bx_[0]->setFocus();
        Bx_[0]->selectAll();
    }

    /// The lock's frame, sizes and finger notch follow 加保险扣, and so does the picture.
    void Rp_Bx_Click(int index) {
        // The other check boxes alter nothing on the form; their state is simply read when the die
        // is made.
        if (index != 0) return;
        const bool lock = Rp_Bx_[0]->isChecked();
        // Both the frame and its boxes are switched. The constructor disabled the boxes one by
        // one, and in Qt a child disabled by itself stays disabled when its parent is enabled.
        lockFrame_->setEnabled(lock);
        for (int field : {6, 7}) Bx_[field]->setEnabled(lock);
        Rp_Bx_[2]->setVisible(lock);
        for (int field : {6, 7}) labels_[field]->setEnabled(lock);
        showStylePicture();
    }

    // Takes the texts as they stand, with no test of its own; checking and rewriting them is left
    // to drawDie(). All ten indices exist in Bx_ because kFields lists 0 to 9 once each.
    DieOptions readOptions() const {
        DieOptions options;
        options.style = style();
        options.mode = static_cast<DieMode>(chosen(Box_P_));
        for (int i = 0; i < 10; ++i) options.sizes[i] = Bx_[i]->value();
        options.paper = Paper_Ty_->currentText().toStdString();
        options.tuckSlits = Rp_Bx_[1]->isChecked();
        // Read even while the box is hidden: outside the 修位 mode it keeps its last state, which is
        // checked at the start.
        options.outerSize = Rp_Bx_[3]->isChecked();
        // The check alone is not enough, as it survives behind a hidden box when 上下半平 is chosen.
        // The finger notch below hangs on this result, so it too drops out without the lock.
        options.safetyLock = Rp_Bx_[0]->isChecked() && style() != DieStyle::HalfFlat;
        options.fingerNotch = options.safetyLock && Rp_Bx_[2]->isChecked();
        return options;
    }

    // Labels the selection with the length, width and height as typed, for example 尺寸180x50x210mm
    // with the first values. The windows are counted first because without one there is no
    // document to label. The focus returns to the host only when a label was made; sizeLabel()
    // returns a null shape when nothing is selected.
    void XPButton1_Click() {
        try {
            HostApplication application;
            if (application.Windows().Count() == 0) return;
            if (!sizeLabel(application.ActiveDocument(), readOptions()).IsNull()) CD_Form::focusHost();
        } catch (const HostError&) {
        }
    }

    /// A key released in a size field: the number test, then what follows a length or a width.
    void Bx_KeyUp(int index) {
        TextBox* box = Bx_[index];
        // A refused text becomes 0 and the method ends there, so nothing is derived from it and
        // the dependent boxes keep their former values. The reset follows the message, leaving the
        // 0 selected for the next entry.
        if (!strictNumber(box->value())) {
            showMessage("输入非数字,请重新输入！", "", MessageIcon::None);
            box->setValue("0");
            box->selectAll();
            box->setFocus();
            return;
        }
        if (index != 0 && index != 1) return;
        const bool half = style() == DieStyle::HalfFlat;
        // Writes the lock bottom width (9) from length and width. The flag comes back through the
        // reference and asks for a height (8) of 10 as well.
        const auto lockBottom = [this] {
            bool ten = false;
            Bx_[9]->setValue(formatNumber(lockBottomWidth(number(0), number(1), ten)));
            if (ten) Bx_[8]->setValue("10");
        };
        if (index == 0) {
            // For a length the tiers go first, since they write box 8 and lockBottom() may then
            // set it to 10.
            if (!half) writeTiers();
            lockBottom();
            return;
        }
        lockBottom();
        // The side flap is 0.55 of the width, rounded down: 27 for a width of 50. The next line
        // reads that value back and lowers it when 0.55 of the length is less, so a length of 30
        // gives 16. For 上下半平 half the width then replaces either result, which is why that line
        // comes after both.
        Bx_[4]->setValue(formatNumber(std::floor(0.55 * number(1))));
        if (0.55 * number(0) < number(4)) Bx_[4]->setValue(formatNumber(std::floor(0.55 * number(0))));
        if (half) Bx_[4]->setValue(formatNumber(number(1) / 2));
        if (!half) writeTiers();
    }

    // Gathers the form, draws, and reports. A host failure leaves the boxes untouched, since the
    // sizes are copied back only after drawDie() has returned.
    void tb_Box_Click() {
        HostDocument document = activeDocument();
        if (document.IsNull()) return;
        DieOptions options = readOptions();
        DieImposition imposition;
        imposition.enabled = CheckSpell_[1]->isChecked() && CheckSpell_[1]->isEnabled();
        imposition.columns = SP_[0]->value();
        imposition.columnGap = SP_[1]->value();
        imposition.rows = SP_[2]->value();
        imposition.rowGap = SP_[3]->value();
        imposition.arrangement = chosen(Sp_ty_);
        DieResult result;
        try {
            result = drawDie(document, options, imposition);
        } catch (const HostError& error) {
            showMessage(error.what(), "出错啦！", MessageIcon::None);
            return;
        }
        // drawDie() takes the options by reference and may rewrite them, so the boxes are
        // refreshed before the refusal is looked at, and the box selected below shows the current
        // value.
        for (int i = 0; i < 10; ++i) Bx_[i]->setValue(options.sizes[i]);
        if (result.refusal) {
            // A negative index means that no single size box is to blame, as with a refused count
            // of copies; then there is only the message.
            if (result.refusal->field >= 0) {
                TextBox* box = Bx_[result.refusal->field];
                box->selectAll();
                box->setFocus();
            }
            showMessage(result.refusal->message, "", MessageIcon::None);
            return;
        }
        CD_Form::focusHost();
    }

    /// The developer's buttons lie out of sight, in a view of no height below the dialog's own controls,
    /// yet take the focus after them, so that the keyboard reaches them.
    void addDeveloperButtons() {
        using Run = std::function<std::string(HostDocument)>;
        // Two adapters give tools of different kinds the one signature Run. The first passes on
        // the tool's text; the second drops whatever the tool returns and gives an empty string,
        // for which runDeveloper() shows no message.
        const auto say = [](auto tool) { return Run([tool](HostDocument d) { return tool(d); }); };
        const auto quiet = [](auto tool) {
            return Run([tool](HostDocument d) {
                tool(d);
                return std::string();
            });
        };
        // The three sizes are read inside the inner function, so a relief uses what stands in the
        // boxes when its button is clicked, not when the dialog was built.
        const auto relief = [this](BevelKind kind) {
            return Run([this, kind](HostDocument d) {
                relieveCurves(d, kind, number(0), number(1), number(2));
                return std::string();
            });
        };
        const struct {
            const char* name;
            const char* caption;
            Run run;
        } buttons[] = {
            {"Command2", "字体转曲", quiet(textToCurvesWithRecord)},
            {"Command3", "线曲转字体", quiet(textFromRecord)},
            {"Command5", "Command5", quiet(channelMixerRow)},
            {"Command6", "Channel Mixer", quiet(channelMixerBlack)},
            {"Command7", "IsPointInside ", quiet(insideDots)},
            {"Command8", "相交加节点", quiet(emptyStep)},
            {"Command9", "Command9", say(clipNote)},
            {"Command10", "曲线雕浮外", relief(BevelKind::Outer)},
            {"Command11", "Command11", quiet(markCrossings)},
            {"Command12", "Command12", quiet(centreGuides)},
            {"Command13", "Command13", quiet(raiseInnerNodes)},
            {"Command14", "曲线雕浮内", relief(BevelKind::Inner)},
            {"Command16", "Command16", say(matrixReport)},
            {"Command17", "Command17", quiet(nodesEveryTwo)},
            {"Command18", "Command18", quiet([](HostDocument d) { return zigzagNodes(d, true); })},
            {"Command19", "Command19", quiet([](HostDocument d) { return zigzagNodes(d, false); })},
        };
        auto* developer = new QWidget(this);
        auto* grid = new QGridLayout(developer);
        int at = 0;
        // Four buttons to a row: the table's sixteen fill rows 0 to 3, and the two added after it
        // get row 4, columns 0 and 1.
        const auto place = [&](QPushButton* button) { grid->addWidget(button, at / 4, at % 4), ++at; };
        for (const auto& button : buttons) {
            auto* push = new QPushButton(button.caption, developer);
            push->setObjectName(button.name);
            // The function is copied into the connection, because the table is a local variable
            // and is gone by the time a button is clicked.
            connect(push, &QPushButton::clicked, this, [run = button.run] { runDeveloper(run); });
            place(push);
        }
        auto* row = new QPushButton("Command15", developer);
        row->setObjectName("Command15");
        // This tool and the next need a path and a range of objects, not just the document, so
        // they do not fit Run and go through runPathButton().
        connect(row, &QPushButton::clicked, this, [] {
            runPathButton(false, [](HostDocument document, HostShape path, HostShapeRange objects) {
                widthNodes(document, path, objects);
                return EnhancedOutcome{};
            });
        });
        place(row);
        auto* along = new QPushButton("Command20", developer);
        along->setObjectName("Command20");
        connect(along, &QPushButton::clicked, this, [] {
            runPathButton(false, [](HostDocument document, HostShape path, HostShapeRange objects) {
                return EnhancedOutcome{fiveAlongPath(document, path, objects).message};
            });
        });
        place(along);
        auto* view = new QScrollArea(this);
        view->setObjectName("Developer");
        view->setFrameShape(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The grid is complete by this point, as QScrollArea wants the widget's layout in place
        // before setWidget().
        view->setWidget(developer);
        // No height instead of hide(): Qt passes over hidden widgets when the focus moves on.
        view->setFixedHeight(0);
        layout()->addWidget(view);
    }

    /// A developer's command on the active document; what it says, or a host failure, in a plain box.
    static void runDeveloper(const std::function<std::string(HostDocument)>& run) {
        HostDocument document = activeDocument();
        if (document.IsNull()) return;
        try {
            if (const std::string said = run(document); !said.empty())
                showMessage(said, "", MessageIcon::None);
        } catch (const HostError& error) {
            showMessage(error.what(), "出错啦！", MessageIcon::None);
        }
    }

    ControlArray<TextBox> Bx_{"Bx"};
    ControlArray<QLabel> labels_{"Label"};
    ControlArray<OptionButton> Box_P_{"Box_P"};
    ControlArray<OptionButton> Box_S_{"Box_S"};
    ControlArray<CheckBox> Rp_Bx_{"Rp_Bx"};
    ControlArray<CheckBox> CheckSpell_{"CheckSpell"};
    ControlArray<TextBox> SP_{"SP"};
    ControlArray<OptionButton> Sp_ty_{"Sp_ty"};
    ComboBox* Paper_Ty_ = nullptr;
    ComboBox* Combo1_ = nullptr;
    Frame* lockFrame_ = nullptr;
    QLabel* Image2_ = nullptr;
};

// A QPointer turns null by itself when the dialog is deleted on closing, so the test below sees
// that a new one is needed; a plain pointer would still hold the old address.
QPointer<Bx_Form> theDialog;

const CommandRegistration show("ShowBoxDieDialog", [](const CommandArguments&) {
    if (!theDialog) {
        theDialog = new Bx_Form(CD_Form::hostWindow());
        // Its close box unloads it: the next open starts again from the initial sizes and options.
        theDialog->setAttribute(Qt::WA_DeleteOnClose, true);
    }
    // Runs for an existing dialog too, which comes to the front with its entries as they were.
    theDialog->show();
    theDialog->raise();
});

}  // namespace
}  // namespace ovelin
