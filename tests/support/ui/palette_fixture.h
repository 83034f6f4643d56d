#pragma once

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QString>
#include <memory>

#include "addin/entry/factory.h"
#include "addin/palette/cd_form.h"
#include "host/host.h"
#include "platform/controls/user.h"
#include "support/recording_prompter.h"
#include "support/scratch_folder.h"

namespace ovelin::test {

/// What a palette test starts from.
struct PaletteStart {
    /// A document to work on; without one the palette cannot open, and the test makes its own.
    bool document = true;
    double width = 210, height = 297;  ///< The document's size in mm,
    int pages = 1;                     ///< and its pages.
    /// The palette opened as the host's menu opens it; a test that prepares the document first leaves it
    /// closed and calls openPalette().
    bool palette = true;
};

/// A fresh host with empty settings of the test's own, a shown host window of 1200 by 900, a document, a
/// recording prompter and the palette open. Afterwards the palette is unloaded, every document closed
/// and the settings forgotten.
class PaletteTest : public testing::Test {
protected:
    explicit PaletteTest(PaletteStart start = {});
    void SetUp() override;
    void TearDown() override;

    /// A new entry object, as the host makes one for each call from its toolbar.
    static std::unique_ptr<AutomationObject> entry();
    /// Shows the palette through the entry's CToolShow; a failure ends the test.
    static void openPalette();
    static CD_Form* form() { return CD_Form::instance(); }
    /// The control of that name on the palette, or in any window while none is shown; throws if none is.
    static QWidget* control(const QString& name) { return findControl(name, form()); }
    static void click(const QString& name) { clickAsUser(control(name)); }
    static void set(const QString& name, const QString& value) { setAsUser(control(name), value); }

    ScratchFolder settings;
    QMainWindow host;
    HostApplication application;
    HostDocument document;
    RecordingPrompter prompts;

private:
    PaletteStart start_;
};

}  // namespace ovelin::test
