/*
 * Brings the application to a known state around each palette test: SetUp resets the shared state
 * and redirects the settings before it creates the document and palette that `start_` asks for,
 * and TearDown unloads the form before it closes the documents.
 */
#include "support/ui/palette_fixture.h"

#include "drawing/api/state.h"
#include "platform/settings.h"

namespace ovelin::test {

PaletteTest::PaletteTest(PaletteStart start) : start_(start) {}

void PaletteTest::SetUp() {
    drawing::api::ApplicationState::instance()->reset();
    setSettingsRoot(settings.path());
    host.resize(1200, 900);
    host.show();
    if (start_.document) document = application.CreateDocument(start_.width, start_.height, start_.pages);
    if (start_.palette) openPalette();
}

void PaletteTest::TearDown() {
    CD_Form::unload();
    while (application.Documents().Count() > 0) application.Documents().Item(1).Close();
    setSettingsRoot({});
}

std::unique_ptr<AutomationObject> PaletteTest::entry() { return createObject("Pravex7.DurOror"); }

void PaletteTest::openPalette() {
    entry()->call("CToolShow", {});
    // A failed assertion leaves only this function, not its caller.
    ASSERT_NE(form(), nullptr) << "the palette did not open";
}

}  // namespace ovelin::test
