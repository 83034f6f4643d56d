// The frame "∝ 快速拼版 <" of the imposition page: several objects into a grid, or one object repeated.

#include <QGridLayout>
#include <QLabel>

#include "addin/impose/quick_impose.h"
#include "addin/marks/marks_panel.h"
#include "addin/palette/cd_form.h"
#include "addin/palette/parts.h"
#include "addin/shared/command.h"
#include "platform/prompts.h"

namespace ovelin {
namespace {

// Builds the frame with its boxes and buttons and ties both buttons to one routine. The widgets
// are children of the frame, so Qt deletes them along with it. The form is held by reference and
// must outlive the connections.
QWidget* makeQuickPanel(CD_Form& form) {
    auto* frame = new Frame("∝ 快速拼版 <", form.page(7));
    frame->setObjectName("QuickImposePanel");
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(4, 4, 4, 4);
    // The boxes start at "0", so a click before a count is typed ends in the refusal for missing
    // counts.
    const auto box = [frame](const char* name) {
        auto* made = new TextBox("0", frame);
        made->setObjectName(name);
        made->setMaximumWidth(44);
        return made;
    };
    TextBox* columns = box("SP_LN");
    TextBox* gapX = box("SP_OffL");
    TextBox* rows = box("SP_TN");
    TextBox* gapY = box("SP_offT");
    grid->addWidget(new QLabel("左右", frame), 0, 0);
    grid->addWidget(columns, 0, 1);
    grid->addWidget(new QLabel("间距", frame), 0, 2);
    grid->addWidget(gapX, 0, 3);
    grid->addWidget(new QLabel("mm", frame), 0, 4);
    grid->addWidget(new QLabel("上下", frame), 1, 0);
    grid->addWidget(rows, 1, 1);
    grid->addWidget(new QLabel("间距", frame), 1, 2);
    grid->addWidget(gapY, 1, 3);
    grid->addWidget(new QLabel("mm", frame), 1, 4);
    auto* marks = new CheckBox("加角线", frame);
    marks->setObjectName("CheckSpell");
    grid->addWidget(marks, 2, 0, 1, 2);
    auto* mixed = new MultiButton("混合拼版", frame);
    mixed->setObjectName("Button_Spa");
    auto* single = new MultiButton("单个拼版", frame);
    single->setObjectName("Button_SpeS");
    grid->addWidget(mixed, 2, 2, 1, 2);
    grid->addWidget(single, 3, 2, 1, 2);

    // The widget pointers are captured by value, because the locals are gone by the time a button
    // is clicked. The boxes are read anew at each click.
    const auto run = [&form, columns, rows, gapX, gapY, marks](bool repeated) {
        const HostDocument document = activeDocument();
        if (document.IsNull()) return;
        const QuickGridBoxes boxes{columns->value(), rows->value(), gapX->value(), gapY->value()};
        std::function<void()> mark;
        // The marks come after the copies: their boxes are checked before the first is made.
        if (MarksPanel* panel = MarksPanel::instance(); marks->value() && panel)
            if (const std::string refusal = refuseMarkValues(panel->markValues()); !refusal.empty()) {
                showMessage(refusal, "温馨提示", MessageIcon::None);
                return;
            }
        // Left empty when the box is not ticked, which the impose functions take as no marks. The
        // panel is looked up again when the marks are drawn, and without one nothing is drawn.
        if (marks->value())
            mark = [document] {
                if (MarksPanel* panel = MarksPanel::instance()) drawCropMarks(document, panel->markOptions());
            };
        QuickResult result;
        // A host error ends the click without a message, and the step after a finished feature is
        // not reached.
        try {
            result = repeated ? imposeRepeated(document, boxes, mark) : imposeMixed(document, boxes, mark);
        } catch (const HostError&) {
            return;
        }
        // An empty refusal means the grid was made. Other texts have already been shown by the
        // impose function.
        if (result.refusal.empty()) form.AfterFeature(repeated ? "单个拼版" : "混合拼版");
    };
    // The frame is the context object, so the connection ends with it and the captured pointers
    // are not used afterwards.
    QObject::connect(mixed, &MultiButton::clicked, frame, [run] { run(false); });
    QObject::connect(single, &MultiButton::clicked, frame, [run] { run(true); });
    return frame;
}

// Constructed during static initialisation, which hands over the builder without a call elsewhere
// in these lines.
const PalettePartRegistration registration(7, 30, makeQuickPanel);

}  // namespace
}  // namespace ovelin
