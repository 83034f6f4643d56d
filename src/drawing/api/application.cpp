/*
 * Gives callers the application as a light handle: every HostApplication takes the same state from
 * `ApplicationState::instance()`, so what one handle sets, the others see. Documents, made new or
 * read from a file, enter that state through its `open` and come back wrapped by `Access`.
 * Shortcuts to the active page, layer or selection go through the active document, and colours are
 * made free of any shape, then filled in by their own assign calls.
 */
#include "drawing/api/slots.h"
#include "drawing/colour/colour_models.h"
#include "drawing/formats/document_file.h"
#include "platform/files.h"
#include "platform/prompts.h"

namespace ovelin {

using drawing::Colour;
using drawing::api::Access;
using drawing::api::ApplicationState;
using drawing::api::ColourSlot;

HostApplication::HostApplication() : application_(ApplicationState::instance()) {}

int HostApplication::VersionMajor() const { return application_->version; }
void HostApplication::SetVersionMajor(int version) { application_->version = version; }

// The folder of the running program, found through Linux's `/proc/self/exe`. It ends in a slash,
// also in the fallback `./`, so a file name can be appended directly.
std::string HostApplication::Path() const {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return "./";
    return program.parent_path().generic_string() + "/";
}

HostDocuments HostApplication::Documents() const {
    return Access::ofApplication<HostDocuments>(application_);
}

// With nothing open this hands back an empty document instead of throwing, unlike the shortcuts
// below that go through `activeOf`.
HostDocument HostApplication::ActiveDocument() const {
    return application_->active ? Access::document(application_->active) : HostDocument{};
}

HostDocument HostApplication::CreateDocument(double width, double height, int pages) {
    // Written as negated comparisons so that a NaN is turned away along with zero and negative
    // sizes.
    if (!(width > 0) || !(height > 0)) throw HostError("页面尺寸无效");
    // Must come before the cast to `size_t` below, where -1 would become a huge page count.
    if (pages < 1) throw HostError("页数无效");
    drawing::Drawing drawing;
    drawing.master.info.size = Size{width, height};
    drawing.pages.resize(static_cast<size_t>(pages));
    return Access::document(application_->open(std::move(drawing)));
}

// Reads the file before anything is opened, so a file that fails to read adds no document.
// Warnings from the reading are shown last, once the document is open.
HostDocument HostApplication::OpenDocument(const std::string& path) {
    const std::filesystem::path file(path);
    drawing::Reading reading =
        drawing::api::onFile("无法打开", path, [&] { return drawing::readDocumentFile(file); });
    std::filesystem::path name = file.filename();
    // Asked before the extension is replaced on the next line, after which every name would look
    // like our own.
    const bool ours = name.extension() == ".ovl";
    name.replace_extension(".ovl");
    // With the line above, `jobs/card.abc` gives the name `card.ovl` and the folder `jobs/`; a
    // bare `card.abc` gives an empty folder.
    const std::string folder = file.has_parent_path() ? file.parent_path().generic_string() + "/" : "";
    auto state = application_->open(std::move(reading.drawing), name.string(), folder);
    std::error_code ignored;
    // Absolute, so that it still points to the file if the working directory changes; when it
    // cannot be worked out, the source stays empty.
    state->source = std::filesystem::absolute(file, ignored).lexically_normal().string();
    // The largest 64-bit number, which a revision counted up from zero does not reach, so the
    // document does not pass for saved.
    if (!ours) state->savedRevision = ~std::uint64_t{0};  // an unsaved .ovl beside its source
    // A file that opened only once repaired, or with fewer pages than it claims, says so beside its document.
    for (const std::string& warning : reading.warnings)
        showMessage(warning, "温馨提示", MessageIcon::Warning);
    return Access::document(state);
}

namespace {

// The one place that turns a missing active document into an error for the shortcuts below.
HostDocument activeOf(const std::shared_ptr<ApplicationState>& application) {
    if (!application->active) throw HostError("没有打开的文档");
    return Access::document(application->active);
}

}  // namespace

HostPage HostApplication::ActivePage() const { return activeOf(application_).ActivePage(); }
HostLayer HostApplication::ActiveLayer() const { return activeOf(application_).ActiveLayer(); }
HostShape HostApplication::ActiveShape() const { return activeOf(application_).ActiveShape(); }
HostShape HostApplication::SelectionShape() const { return activeOf(application_).SelectionShape(); }
HostShapeRange HostApplication::SelectionRange() const { return activeOf(application_).SelectionRange(); }
HostWindow HostApplication::ActiveWindow() const { return activeOf(application_).ActiveWindow(); }

Unit HostApplication::Unit() const {
    return application_->active ? application_->active->model.info().unit : Unit::Millimetre;
}

// A starting colour of the given type: for most types, zero CMYK converted to it. `None` keeps the
// default colour, and a spot colour is refused because this call has no ink name to give it.
HostColor HostApplication::CreateColor(ColorType type) const {
    Colour colour;
    switch (type) {
    case ColorType::None: break;
    case ColorType::Registration: colour = Colour::registration(); break;
    case ColorType::Spot: throw HostError("专色需要名称");
    default: colour = drawing::convertColour(Colour::cmyk(0, 0, 0, 0), type); break;
    }
    return Access::colour(ColourSlot::free(colour));
}

HostColor HostApplication::CreateCMYKColor(double c, double m, double y, double k) const {
    HostColor colour = CreateColor(ColorType::CMYK);
    colour.CMYKAssign(c, m, y, k);
    return colour;
}

HostColor HostApplication::CreateRGBColor(double r, double g, double b) const {
    HostColor colour = CreateColor(ColorType::CMYK);
    colour.RGBAssign(r, g, b);
    return colour;
}

HostColor HostApplication::CreateGrayColor(double level) const {
    HostColor colour = CreateColor(ColorType::CMYK);
    colour.GrayAssign(level);
    return colour;
}

HostColor HostApplication::CreateSpotColor(const std::string& inkName, const HostCmyk& equivalent,
                                           double tint) const {
    // Starts from CMYK because `CreateColor` throws for a spot type; `SpotAssign` then brings the
    // name, the equivalent and the tint.
    HostColor colour = CreateColor(ColorType::CMYK);
    colour.SpotAssign(inkName, equivalent, tint);
    return colour;
}

HostColor HostApplication::CreateRegistrationColor() const { return CreateColor(ColorType::Registration); }

HostColor HostApplication::CreateColorFromString(const std::string& text) const {
    const auto colour = drawing::parseColour(text);
    if (!colour) throw HostError("无法识别的颜色：" + text);
    return Access::colour(ColourSlot::free(*colour));
}

HostImportOptions HostApplication::CreateImportOptions() const { return {}; }
HostExportOptions HostApplication::CreateExportOptions() const { return {}; }

bool HostApplication::SpeedMode() const { return application_->speedMode; }
void HostApplication::SetSpeedMode(bool value) { application_->speedMode = value; }
bool HostApplication::EventsOn() const { return application_->eventsOn; }
void HostApplication::SetEventsOn(bool value) { application_->eventsOn = value; }

// Raises the request count of every open document first and notifies once afterwards, so that
// listeners find all the counts already raised.
void HostApplication::Refresh() {
    for (const auto& document : application_->documents) ++document->view.requests;
    application_->notify();
}

HostWindows HostApplication::Windows() const { return Access::ofApplication<HostWindows>(application_); }

HostAppWindow HostApplication::AppWindow() const {
    return Access::ofApplication<HostAppWindow>(application_);
}

HostStatus HostApplication::Status() const { return Access::ofApplication<HostStatus>(application_); }

HostUtility HostApplication::Utility() const { return Access::ofApplication<HostUtility>(application_); }

HostPalettes HostApplication::Palettes() const { return Access::ofApplication<HostPalettes>(application_); }

HostMacroProjects HostApplication::MacroProjects() const {
    return Access::ofApplication<HostMacroProjects>(application_);
}

// --- Documents -------------------------------------------------------------------------------------------

int HostDocuments::Count() const { return static_cast<int>(application_->documents.size()); }

// Counts from 1: `Item(1)` is the first in the list, while 0 and `Count() + 1` throw.
HostDocument HostDocuments::Item(int index) const {
    if (index < 1 || index > Count()) throw HostError("没有这个文档");
    return Access::document(application_->documents[static_cast<size_t>(index - 1)]);
}

}  // namespace ovelin
