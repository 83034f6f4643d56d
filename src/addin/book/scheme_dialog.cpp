#include "addin/book/scheme_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "addin/book/xpcombo_widget.h"
#include "addin/shared/numbers.h"

namespace ovelin {

SheetPicture::SheetPicture(QWidget* parent) : QWidget(parent) {
    setObjectName("Pg_Fr");
    setMinimumSize(600, 430);
}

void SheetPicture::show(int columns, int rows, std::vector<PagePlacement> pages) {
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
    top->addWidget(headToHead_);
    top->addWidget(footToFoot_);
    layout->addLayout(top);
    picture_ = new SheetPicture(this);
    layout->addWidget(picture_, 1);
    // The signature list: nothing loads its item file here, so it stays empty.
    auto* signatures = new XPCombo(this);
    signatures->setObjectName("Sou_List");
    layout->addWidget(signatures);

    connect(scheme_, &QComboBox::activated, this, [this] { schemeChosen(); });
    connect(headToHead_, &QRadioButton::clicked, this, [this] { schemeChosen(); });
    connect(footToFoot_, &QRadioButton::clicked, this, [this] { schemeChosen(); });
}

void Csp_Form::schemeChosen() {
    if (scheme_->currentText().contains('=')) scheme_->setEditText({});
    const BookScheme* scheme = findBookScheme(BookFold::Normal, scheme_->currentText().toStdString());
    if (!scheme) return;
    const int pages = static_cast<int>(leadingNumber(total_->value()));
    const Heads heads = footToFoot_->value() ? Heads::FootToFoot : Heads::HeadToHead;
    picture_->show(scheme->grid->columns, scheme->grid->rows, outerSide(*scheme, pages, heads));
}

}  // namespace ovelin
