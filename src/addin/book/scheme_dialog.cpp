#include "addin/book/scheme_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "addin/book/xpcombo_widget.h"
#include "addin/shared/numbers.h"
#include "platform/controls/button.h"

namespace ovelin {

Corner cornerMark(int column, int row, int rows, Heads heads) {
    const bool upper = row >= rows / 2.0;  // row 0 is the bottom
    const bool left = column % 2 == 0;     // the first page of its pair
    // Heads meet at the middle line: the mark sits there, on the pair's outer side. Feet meet there
    // otherwise, and the mark goes to the opposite corner: the sheet's edge, on the pair's inner side.
    if (heads == Heads::HeadToHead)
        return upper ? (left ? Corner::BottomLeft : Corner::BottomRight)
                     : (left ? Corner::TopLeft : Corner::TopRight);
    return upper ? (left ? Corner::TopRight : Corner::TopLeft)
                 : (left ? Corner::BottomRight : Corner::BottomLeft);
}

SheetPicture::SheetPicture(QWidget* parent) : QWidget(parent) {
    setObjectName("Pg_Fr");
    setMinimumSize(600, 430);
}

void SheetPicture::show(int columns, int rows, std::vector<PagePlacement> pages, Heads heads) {
    heads_ = heads;
    columns_ = columns;
    rows_ = rows;
    pages_ = std::move(pages);
    update();
}

void SheetPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(224, 224, 224));
    if (columns_ < 1 || rows_ < 1) return;
    painter.setRenderHint(QPainter::Antialiasing);
    const double gutter = 8;  // between spreads
    const double width = (this->width() - 20 - gutter * (columns_ / 2 - 1)) / columns_;
    const double height = (this->height() - 20) / rows_;
    QFont font("宋体", 12, QFont::Bold);
    painter.setFont(font);
    for (const PagePlacement& placed : pages_) {
        const QRectF box(10 + placed.column * width + (placed.column / 2) * gutter,
                         10 + (rows_ - 1 - placed.row) * height, width - 2, height - 2);
        painter.fillRect(box, Qt::white);
        painter.setPen(QColor(160, 160, 160));
        painter.drawRect(box);
        painter.setPen(Qt::black);
        painter.drawText(box, Qt::AlignCenter, QString::number(placed.page));
        // A light triangle in one corner tells head-to-head from foot-to-foot at a glance.
        const Corner marked = cornerMark(placed.column, placed.row, rows_, heads_);
        const bool top = marked == Corner::TopLeft || marked == Corner::TopRight;
        const bool leftSide = marked == Corner::TopLeft || marked == Corner::BottomLeft;
        const QPointF corner(leftSide ? box.left() : box.right(), top ? box.top() : box.bottom());
        const double size = std::min(box.width(), box.height()) / 6;
        QPolygonF mark;
        mark << corner << corner + QPointF(leftSide ? size : -size, 0)
             << corner + QPointF(0, top ? size : -size);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(200, 200, 200));
        painter.drawPolygon(mark);
        // The arrow points to the page's head: up for an upright page, down for a turned one.
        const double x = box.center().x(), sign = placed.turned ? 1 : -1;
        const double tip = placed.turned ? box.bottom() - 6 : box.top() + 6;
        QPolygonF arrow;
        arrow << QPointF(x, tip) << QPointF(x - 9, tip - sign * 14) << QPointF(x + 9, tip - sign * 14);
        painter.setBrush(QColor(0, 128, 0));
        painter.setPen(Qt::NoPen);
        painter.drawPolygon(arrow);
        painter.drawRect(QRectF(x - 2.5, tip - sign * 14, 5, -sign * 14).normalized());
        painter.setBrush(Qt::NoBrush);
    }
}

Csp_Form::Csp_Form(QWidget* parent) : QDialog(parent) {
    setObjectName("Csp_Form");
    setWindowTitle("自定拼版");
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    scheme_ = new ComboBox(this);
    scheme_->setObjectName("Comb_Sp");
    scheme_->setEditable(true);
    for (const char* name : {"胶装自反拼4P", "胶装自反拼8P", "胶装底面拼4P", "胶装底面拼8P", "==============",
                             "骑马订自反拼4P", "骑马订自反拼8P", "骑马订底面拼4P", "骑马订底面拼8P"})
        scheme_->addItem(name);
    scheme_->setCurrentIndex(-1);
    scheme_->setEditText({});
    total_ = new TextBox({}, this);
    total_->setObjectName("A_PgN");
    total_->setMaximumWidth(60);
    headToHead_ = new OptionButton("头对头", this);
    headToHead_->setObjectName("Rd_SP(0)");
    headToHead_->setValue(true);
    footToFoot_ = new OptionButton("脚对脚", this);
    footToFoot_->setObjectName("Rd_SP(1)");
    top->addWidget(new QLabel("拼版模式", this));
    top->addWidget(scheme_, 1);
    top->addWidget(new QLabel("共", this));
    top->addWidget(total_);
    top->addWidget(new QLabel("P", this));
    // Saving a scheme, the preview and thumbnail buttons, the face and back options and the walk through
    // the signatures keep their places on the form; the viewer gives them no work, it only shows.
    const auto button = [this](const char* name, const char* caption) {
        auto* made = new MultiButton(caption, this);
        made->setObjectName(name);
        return made;
    };
    top->addWidget(button("XPButton1", "保存方案"));
    top->addWidget(headToHead_);
    top->addWidget(footToFoot_);
    top->addWidget(button("XPButton2", "拼版预览"));
    top->addWidget(button("XPButton3", "获取缩图"));
    layout->addLayout(top);
    auto* sides = new QWidget(this);  // its own group, apart from the head options
    auto* sidesRow = new QHBoxLayout(sides);
    sidesRow->setContentsMargins(0, 0, 0, 0);
    sidesRow->addStretch(1);
    for (int index = 0; index < 2; ++index) {
        auto* bj = new TextBox("0", sides);
        bj->setObjectName(QString("bj(%1)").arg(index));
        bj->setAlignment(Qt::AlignCenter);
        bj->setMaximumWidth(50);
        bj_[index] = bj;
    }
    sidesRow->insertWidget(0, bj_[1]);
    sidesRow->addWidget(bj_[0]);
    for (int index = 0; index < 2; ++index) {
        auto* side = new OptionButton(index == 0 ? "面" : "底", sides);
        side->setObjectName(QString("Opt_Bf(%1)").arg(index));
        side->setValue(index == 0);
        sidesRow->addWidget(side);
    }
    layout->addWidget(sides);
    auto* middle = new QHBoxLayout;
    picture_ = new SheetPicture(this);
    middle->addWidget(picture_, 1);
    auto* list = new ListView(this);
    list->setObjectName("ListView1");
    list->setMaximumWidth(120);
    list->setHeaderHidden(true);
    middle->addWidget(list);
    layout->addLayout(middle, 1);
    auto* walk = new QHBoxLayout;
    const char* steps[] = {"第一手", "上一手", "下一手", "最后手"};
    for (int index = 0; index < 4; ++index)
        walk->addWidget(button(QString("Sou_Bt(%1)").arg(index).toUtf8().constData(), steps[index]));
    auto* signatureNumber = new TextBox({}, this);
    signatureNumber->setObjectName("Pg_N");
    signatureNumber->setMaximumWidth(60);
    walk->addWidget(signatureNumber);
    // The signature list: nothing loads its item file here, so it stays empty.
    auto* signatures = new XPCombo(this);
    signatures->setObjectName("Sou_List");
    signatures->setText("0");
    walk->addWidget(signatures, 1);
    layout->addLayout(walk);

    connect(scheme_, &QComboBox::activated, this, [this] { schemeChosen(); });
    connect(headToHead_, &QRadioButton::clicked, this, [this] { schemeChosen(); });
    connect(footToFoot_, &QRadioButton::clicked, this, [this] { schemeChosen(); });
}

void Csp_Form::schemeChosen() {
    if (scheme_->currentText().contains('=')) scheme_->setEditText({});
    const BookScheme* scheme = findBookScheme(BookFold::Normal, scheme_->currentText().toStdString());
    if (!scheme) return;
    const int pages = static_cast<int>(leadingNumber(total_->value()));
    // The pages stand where they do; foot to foot only turns each page's head the other way.
    const Heads heads = footToFoot_->value() ? Heads::FootToFoot : Heads::HeadToHead;
    std::vector<PagePlacement> placed = outerSide(*scheme, pages, Heads::HeadToHead);
    if (heads == Heads::FootToFoot)
        for (PagePlacement& page : placed) page.turned = !page.turned;
    picture_->show(scheme->grid->columns, scheme->grid->rows, std::move(placed), heads);
    bj_[0]->setVisible(scheme->grid->columns > 2);  // a narrow sheet has no middle gutter
}

}  // namespace ovelin
