/*
 * Carries calls on lightweight handle objects through to shared state. View and window methods
 * reach a document's state through stateOf, while the status, utility, palette and project methods
 * work on the shared application_ state. Changes to a view end in request, which bumps a counter
 * and touches the document; the methods that change application state finish with notify, apart
 * from the batch counter, which notifies only when it returns to zero. Collections count from 1
 * and throw HostError for an index out of range. The file and folder helpers report failure
 * through their return value and use the error_code forms of std::filesystem.
 */
#include <filesystem>
#include <system_error>

#include "drawing/api/slots.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/prompts.h"

namespace ovelin {

using namespace drawing::api;

namespace {

// A redraw (None) leaves a zoom that the window has not done yet where it is.
void request(const DocumentRef& document, ViewState::Request what) {
    DocumentState& state = stateOf(document);
    if (what != ViewState::Request::None) state.view.request = what;
    // Counted even when the kind of request stays the same, so two FitView calls in a row still
    // leave a visible difference in the state.
    ++state.view.requests;
    state.touch();
}

}  // namespace

DisplayMode HostView::DisplayMode() const { return stateOf(document_).view.mode; }

// The parameter type is qualified because inside the class the plain name finds the method
// DisplayMode. The case labels need no qualifier, since a lookup before :: ignores functions.
void HostView::SetDisplayMode(ovelin::DisplayMode mode) {
    switch (mode) {
    case DisplayMode::Normal:
    case DisplayMode::Wireframe:
    case DisplayMode::Overprint:
    case DisplayMode::Enhanced:
    case DisplayMode::EnhancedOverprint: break;
    // Reached when a number outside the enumeration was cast to the type. The throw comes before
    // anything is stored, so the view keeps its former mode.
    default: throw HostError("显示模式无效");
    }
    stateOf(document_).view.mode = mode;
    request(document_, ViewState::Request::None);
}

bool HostView::SimulateOverprints() const { return stateOf(document_).view.simulateOverprints; }

void HostView::SetSimulateOverprints(bool value) {
    stateOf(document_).view.simulateOverprints = value;
    request(document_, ViewState::Request::None);
}

double HostView::Zoom() const { return stateOf(document_).view.zoom; }

void HostView::SetZoom(double pixelsPerMillimetre) {
    // Written as a negated comparison so that NaN is refused along with zero and negative values;
    // a plain <= 0 test would let NaN through.
    if (!(pixelsPerMillimetre > 0)) throw HostError("缩放比例无效");
    stateOf(document_).view.zoom = pixelsPerMillimetre;
    request(document_, ViewState::Request::None);
}

void HostView::FitView() { request(document_, ViewState::Request::FitPage); }
void HostView::ZoomToSelection() { request(document_, ViewState::Request::ZoomSelection); }
void HostView::ShowSelection() { request(document_, ViewState::Request::ShowSelection); }

HostDocument HostWindow::Document() const {
    stateOf(document_);
    return Access::document(document_);
}

HostView HostWindow::ActiveView() const {
    stateOf(document_);
    return Access::ofDocument<HostView>(document_);
}

void HostWindow::Activate() { Document().Activate(); }
void HostWindow::Refresh() { request(document_, ViewState::Request::None); }

int HostWindows::Count() const { return static_cast<int>(application_->documents.size()); }

// There is one window per document, in the order of the documents list: Item(1) stands for
// documents[0], and Item(Count()) for the last.
HostWindow HostWindows::Item(int index) const {
    if (index < 1 || index > Count()) throw HostError("没有这个窗口");
    return Access::ofDocument<HostWindow>(application_->documents[static_cast<size_t>(index - 1)]);
}

std::uintptr_t HostAppWindow::Handle() const { return application_->windowHandle; }
WindowState HostAppWindow::WindowState() const { return application_->windowState; }

void HostAppWindow::SetWindowState(ovelin::WindowState state) {
    application_->windowState = state;
    application_->notify();
}

// --- Status ----------------------------------------------------------------------------------------------

void HostStatus::BeginProgress(const std::string& text, bool canAbort) {
    // Assigns the whole structure, so every field not named here, percent and aborted among them,
    // goes back to its default and nothing carries over from an earlier run.
    application_->progress = {.shown = true, .text = text, .canAbort = canAbort};
    application_->notify();
}

void HostStatus::SetProgress(int percent) {
    // Values out of range are pulled to the nearest end: 130 is stored as 100 and -5 as 0.
    application_->progress.percent = std::clamp(percent, 0, 100);
    application_->notify();
}

int HostStatus::Progress() const { return application_->progress.percent; }

void HostStatus::SetProgressMessage(const std::string& text) {
    application_->progress.text = text;
    application_->notify();
}

// An abort counts only while the running progress was begun with canAbort.
bool HostStatus::Aborted() const { return application_->progress.canAbort && application_->progress.aborted; }

void HostStatus::EndProgress() {
    // Ending twice, or without a beginning, does nothing and sends no notification.
    if (!application_->progress.shown) return;
    application_->progress = {};
    application_->notify();
}

// --- Utility ---------------------------------------------------------------------------------------------

void HostUtility::BatchBegin() { ++application_->batchDepth; }

// Batches nest: after two BatchBegin calls the first BatchEnd takes the depth from 2 to 1
// silently, and the second reaches 0 and notifies once. A surplus BatchEnd is ignored, which keeps
// the depth from falling below zero.
void HostUtility::BatchEnd() {
    if (application_->batchDepth == 0) return;
    if (--application_->batchDepth == 0) application_->notify();
}

bool HostUtility::InBatch() const { return application_->batchDepth > 0; }

namespace {

std::vector<std::string> splitFilter(const std::string& filter) {
    std::vector<std::string> parts;
    size_t start = 0;
    // The <= lets a bar at the very end yield a last empty part: "A|" gives "A" and "". An empty
    // filter gives no parts at all.
    while (start <= filter.size() && !filter.empty()) {
        const size_t bar = filter.find('|', start);
        parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return parts;
}

}  // namespace

std::string HostUtility::BrowseFile(const std::string& filter, const std::string& title,
                                    const std::string& folder, bool saving, const std::string& fileName) {
    FileQuestion question{.title = title, .folder = folder, .fileName = fileName, .saving = saving};
    // "名称|*.a" pairs and plain "名称 (*.a)" entries are both accepted.
    const auto parts = splitFilter(filter);
    for (size_t i = 0; i < parts.size(); ++i) {
        // A part with a star but no parenthesis is a bare pattern and belongs to the name before
        // it: "Text|*.txt" becomes the single entry "Text (*.txt)". "Text (*.txt)" already holds
        // its pattern and stays an entry of its own, as does a bare pattern that comes first.
        const bool pattern =
            parts[i].find('*') != std::string::npos && parts[i].find('(') == std::string::npos;
        if (pattern && !question.filters.empty()) {
            question.filters.back() += " (" + parts[i] + ")";
        } else {
            question.filters.push_back(parts[i]);
        }
    }
    const auto chosen = prompter().chooseFiles(question);
    // Only the first chosen file is returned; an empty string means that none was chosen.
    return chosen.empty() ? "" : chosen.front();
}

std::string HostUtility::BrowseFolder(const std::string& title, const std::string& folder) {
    return prompter().chooseFolder(title, folder).value_or("");
}

bool HostUtility::CreateFolder(const std::string& path) {
    if (path.empty()) return false;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path), error);
    // The answer comes from looking at the disk, because create_directories returns false for a
    // folder that already exists. Such a folder therefore counts as success, and a plain file of
    // that name as failure.
    return std::filesystem::is_directory(std::filesystem::path(path), error);
}

bool HostUtility::DeleteFile(const std::string& path) {
    std::error_code error;
    const std::filesystem::path file(path);
    // std::filesystem::remove would also delete an empty directory, so directories are turned away
    // first. A file that was not there to begin with counts as deleted.
    if (std::filesystem::is_directory(file, error)) return false;
    std::filesystem::remove(file, error);
    return !std::filesystem::exists(file, error);
}

bool HostUtility::RemoveFolder(const std::string& path) {
    // Without this test an empty path would be reported as removed, since nothing exists under it.
    if (path.empty()) return false;
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::path(path), error);
    return !std::filesystem::exists(std::filesystem::path(path), error);
}

// The result uses forward slashes and ends in one, so a file name can be appended directly.
std::string HostUtility::TempFolder() {
    // The process's own folder (0700, removed at exit): a shared one under /tmp could be anybody's.
    return temporaryFolder().generic_string() + "/";
}

// --- Palettes and script projects ------------------------------------------------------------------------

int HostPalettes::Count() const { return static_cast<int>(application_->palettes.size()); }

HostPalette HostPalettes::Item(int index) const {
    if (index < 1 || index > Count()) throw HostError("没有这个调色板");
    return Access::indexed(Access::ofApplication<HostPalette>(application_), index);
}

// Names are compared exactly, and where two palettes share one the first wins.
HostPalette HostPalettes::Item(const std::string& name) const {
    for (int i = 1; i <= Count(); ++i)
        if (application_->palettes[static_cast<size_t>(i - 1)].name == name) return Item(i);
    throw HostError("没有名为“" + name + "”的调色板");
}

namespace {

// The handle holds a position, not the palette, so the index is checked again on each use: the
// list may have become shorter since the handle was made. The returned reference lasts only until
// the list changes.
const Palette& paletteOf(const std::shared_ptr<ApplicationState>& application, int index) {
    if (index < 1 || index > static_cast<int>(application->palettes.size()))
        throw HostError("没有这个调色板");
    return application->palettes[static_cast<size_t>(index - 1)];
}

}  // namespace

std::string HostPalette::Name() const { return paletteOf(application_, index_).name; }
int HostPalette::ColorCount() const {
    return static_cast<int>(paletteOf(application_, index_).colours.size());
}

HostColor HostPalette::Color(int index) const {
    const Palette& palette = paletteOf(application_, index_);
    if (index < 1 || index > static_cast<int>(palette.colours.size())) throw HostError("序号超出范围");
    return Access::colour(ColourSlot::free(palette.colours[static_cast<size_t>(index - 1)].second));
}

std::string HostPalette::ColorName(int index) const {
    const Palette& palette = paletteOf(application_, index_);
    if (index < 1 || index > static_cast<int>(palette.colours.size())) throw HostError("序号超出范围");
    return palette.colours[static_cast<size_t>(index - 1)].first;
}

int HostMacroProjects::Count() const { return static_cast<int>(application_->macroProjects.size()); }

HostMacroProject HostMacroProjects::Item(int index) const {
    if (index < 1 || index > Count()) throw HostError("没有这个项目");
    // Goes through the name, because a project handle remembers its name and not its place:
    // unloading another project does not make it point elsewhere.
    return Item(application_->macroProjects[static_cast<size_t>(index - 1)]);
}

HostMacroProject HostMacroProjects::Item(const std::string& name) const {
    const auto& projects = application_->macroProjects;
    if (std::find(projects.begin(), projects.end(), name) == projects.end())
        throw HostError("没有载入名为“" + name + "”的项目");
    HostMacroProject project = Access::ofApplication<HostMacroProject>(application_);
    Access::name(project) = name;
    return project;
}

std::string HostMacroProject::Name() const {
    const auto& projects = application_->macroProjects;
    // A handle can outlive its project, so the name is looked up again before it is given out.
    if (std::find(projects.begin(), projects.end(), name_) == projects.end()) throw HostError("项目已卸载");
    return name_;
}

void HostMacroProject::Unload() {
    // Called for its throw alone: unloading a project that is already gone raises the error and
    // sends no notification.
    Name();
    std::erase(application_->macroProjects, name_);
    application_->notify();
}

}  // namespace ovelin
