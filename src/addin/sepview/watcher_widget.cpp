#include "addin/sepview/watcher_widget.h"

#include <QApplication>
#include <QWidget>

#include "addin/editor/editor.h"
#include "addin/entry/commands.h"
#include "addin/palette/cd_form.h"
#include "addin/sepview/plates.h"
#include "addin/sepview/sepform_dialog.h"
#include "addin/shared/command.h"
#include "addin/shared/shell.h"
#include "host/host.h"
#include "platform/controls/front.h"

namespace ovelin {
namespace {

HForm* theWatcher = nullptr;

// The host's docker that the preview keeps out of the way, and the recorder dialogs it closes.
constexpr const char* kDockerName = "73675757-b6d9-44fb-87b8-f86089d94e87";
constexpr const char* kRecorderTitles[] = {"保存宏", "Record Macro"};

const CommandRegistration stopWatcher("StopWatcher", [](const CommandArguments&) { HForm::stop(); });
const CommandRegistration interval("WatcherInterval", [](const CommandArguments& arguments) {
    HForm::setInterval(arguments.empty() ? 1000 : std::stoi(arguments.front()));
});

template <class Step>
void quietly(Step&& step) {
    try {
        step();
    } catch (const HostError&) {
    }
}

}  // namespace

bool commandRunning() {
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return true;
    HostApplication application;
    if (application.Utility().InBatch()) return true;
    const HostDocument document = application.ActiveDocument();
    return !document.IsNull() && document.InCommandGroup();
}

HForm* HForm::instance() { return theWatcher; }

HForm::HForm() {
    timer_.setInterval(1500);
    connect(&timer_, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    timer_.start();
    shellFlags().watcherRunning = true;
}

void HForm::start(int milliseconds) {
    if (!theWatcher) theWatcher = new HForm;
    theWatcher->timer_.start(milliseconds);
}

void HForm::setInterval(int milliseconds) { start(milliseconds); }

void HForm::stop() {
    if (!theWatcher) return;
    HForm* watcher = theWatcher;
    theWatcher = nullptr;
    watcher->timer_.stop();
    quietly([] { removeOverlays(); });
    shellFlags().watcherRunning = false;
    watcher->deleteLater();
}

void HForm::scanTopWindows() {
    titles_.clear();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()) titles_.push_back(window->windowTitle().toStdString());
}

void HForm::Timer1_Timer() {
    if (commandRunning()) return;
    HostApplication application;
    if (application.Windows().Count() == 0) return;
    ShellFlags& flags = shellFlags();
    // The external editor's save brings its picture back. While an exchange waits for that, the watcher
    // stays, even with no window of ours open.
    const bool waiting = editorExchange().watching;
    if (waiting && editedFileSaved()) runCommand("UpdateEditedBitmap");
    if ((!waiting || !editorExchange().watching) && !flags.paletteShown && !flags.separationPreviewOpen) {
        stop();
        return;
    }
    // A docked palette goes out of sight when another program comes to the front, and back with the
    // host. Only a change counts: a run whose windows were never in front keeps its palette. A click on
    // the desktop brings no program to the front, and changes nothing.
    const FrontWindow front = frontWindow();
    const bool hostInFront = front == FrontWindow::Ours;
    if (front != FrontWindow::None && hostInFront != hostWasInFront_) {
        hostWasInFront_ = hostInFront;
        if (CD_Form* palette = CD_Form::instance(); palette && flags.paletteShown && flags.paletteDocked) {
            if (hostInFront && !palette->isVisible()) {
                palette->show();
                CD_Form::focusHost();
            } else if (!hostInFront && palette->isVisible()) {
                palette->hide();
            }
        }
    }
    cSepForm* preview = cSepForm::instance();
    if (!flags.separationPreviewOpen || !preview) return;
    for (QWidget* window : QApplication::allWidgets())
        if (window->objectName() == kDockerName && window->isVisible()) window->hide();
    if (!preview->switchedOn()) return;
    HostDocument document = application.ActiveDocument();
    bool suspend = false;
    quietly([&] {
        const DisplayMode mode = document.ActiveWindow().ActiveView().DisplayMode();
        if (mode == DisplayMode::Normal || mode == DisplayMode::Wireframe) suspend = true;
    });
    quietly([&] {
        if (document.FileName() != preview->documentKey()) suspend = true;
    });
    if (suspend) {
        quietly([&] {
            PreviewStep step(document);
            removeOverlay(document);
        });
        preview->suspend();
    }
    scanTopWindows();
    // Only the host's own recorder dialogs.
    for (QWidget* window : QApplication::topLevelWidgets())
        for (const char* title : kRecorderTitles)
            if (window->isVisible() && window->windowTitle() == QString::fromUtf8(title)) window->close();
}

}  // namespace ovelin
