// The page 增强功能's common handler, and the frame "∝ 增强字体转曲还原 <" of the page 版权, whose two
// buttons of the same array have no command: they only end as every button of the array does.

#include "addin/layout/enhanced_panel.h"

#include <QHBoxLayout>

#include "addin/layout/path_pick.h"
#include "addin/palette/cd_form.h"
#include "addin/palette/parts.h"
#include "addin/shared/command.h"

namespace ovelin {

void runEnhancedButton(const std::function<EnhancedOutcome(HostDocument)>& tool) {
    HostDocument document = activeDocument();
    if (document.IsNull()) return;
    // The default has finish set and no message. When the tool throws, the assignment never
    // happens and this default carries the flow on to the closing steps.
    EnhancedOutcome outcome;
    try {
        document.SetUnit(Unit::Millimetre);
        outcome = tool(document);
    } catch (const HostError& error) {
        showMessage(error.what(), "出错啦", MessageIcon::Warning);
    }
    if (!outcome.message.empty()) showMessage(outcome.message, outcome.title, outcome.icon);
    // A tool that sets finish to false keeps the selection and leaves the focus alone, so the
    // operator can correct the choice and click again.
    if (!outcome.finish) return;
    try {
        // A failure here is swallowed so that the host window still gets the focus.
        document.ClearSelection();
    } catch (const HostError&) {
    }
    CD_Form::focusHost();
}

// The selection is tested before the path is asked for, so nobody has to click a path in vain.
void runPathButton(bool designated, const PathTool& tool) {
    runEnhancedButton([&](HostDocument document) {
        const HostShapeRange objects = document.SelectionRange();
        if (objects.Count() == 0) return EnhancedOutcome{"请选择对象！", false};
        const HostShape path = pickPath(document);
        if (path.IsNull()) return EnhancedOutcome{"", false};
        EnhancedOutcome outcome = tool(document, path, objects);
        // Overrides whatever the tool returned. If the tool throws, this is never reached and the
        // closing steps run even for the designated button.
        if (designated) outcome.finish = false;
        return outcome;
    });
}

namespace {

class OutlineTextFrame : public Frame {
public:
    explicit OutlineTextFrame(CD_Form& form) : Frame("∝ 增强字体转曲还原 <", form.page(11)) {
        setObjectName("OutlineTextFrame");
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(4, 4, 4, 4);
        for (const int index : {31, 32}) row->addWidget(Off_Bt_.add(index, new MultiButton("", this)));
        row->addStretch();
        // The default outcome shows no message but still clears the selection and focuses the
        // host.
        Off_Bt_.on(&MultiButton::clicked,
                   [](int) { runEnhancedButton([](HostDocument) { return EnhancedOutcome{}; }); });
    }

private:
    ControlArray<MultiButton> Off_Bt_{"Off_Bt"};
};

const PalettePartRegistration registration(11, 90, [](CD_Form& form) { return new OutlineTextFrame(form); });

}  // namespace
}  // namespace ovelin
