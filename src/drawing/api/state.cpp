/*
 * Keeps the application's open documents and converts lengths and points between the API's units
 * and the model's millimetres. A host call goes through stateOf, which refuses null and closed
 * documents, then opens a Change, whose destructor commits or rolls back the model's group and
 * calls touch. That reaches ApplicationState::notify, which runs the observers. Handles may
 * outlive their document's place in the list, so closing sets a flag that check tests instead of
 * relying on destruction.
 */
#include "drawing/api/state.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/failure.h"
#include "platform/files.h"

namespace ovelin::drawing::api {

// The state is reset before the static is set, so the first caller already finds the default
// palettes; reset must not call instance() itself.
const std::shared_ptr<ApplicationState>& ApplicationState::instance() {
    static const std::shared_ptr<ApplicationState> application = [] {
        auto created = std::make_shared<ApplicationState>();
        created->reset();
        return created;
    }();
    return application;
}

// The counter grows before the observers run, so they see the new value. An observer removed
// during the pass is still called in it.
void ApplicationState::notify() {
    ++changes;
    const auto current = observers;  // an observer may add or remove observers
    for (const auto& observer : current) observer();
}

// The untitled counter advances only for an empty name: the first such document is "未命名-1.ovl",
// and closing it does not free the number.
std::shared_ptr<DocumentState> ApplicationState::open(Drawing drawing, std::string fileName,
                                                      std::string folder) {
    auto document = std::make_shared<DocumentState>(weak_from_this(), std::move(drawing));
    document->fileName =
        fileName.empty() ? "未命名-" + std::to_string(++untitled) + ".ovl" : std::move(fileName);
    document->folder = std::move(folder);
    documents.push_back(document);
    active = document;
    notify();
    return document;
}

// A second close does nothing. When the active document closes, the latest opened of the rest
// takes over.
void ApplicationState::close(const std::shared_ptr<DocumentState>& document) {
    if (!document || document->closed) return;
    document->closed = true;
    std::erase(documents, document);
    if (active == document) active = documents.empty() ? nullptr : documents.back();
    notify();
}

void ApplicationState::refuseSourceFile(const std::string& path, const DocumentState* ownFile) const {
    for (const auto& document : documents) {
        if (document->source.empty() || !sameFile(path, document->source)) continue;
        // Only a source ending in .ovl may be saved over by its own document; one read from
        // another format is refused even to that document.
        const bool ours = std::filesystem::path(document->source).extension() == ".ovl";
        if (document.get() == ownFile && ours) continue;
        throw HostError("不能覆盖源文件：" + std::filesystem::path(document->source).filename().string());
    }
}

void ApplicationState::reset() {
    // Handles can keep a document alive after the list is cleared, so each is marked closed first.
    for (const auto& document : documents) document->closed = true;
    documents.clear();
    active = nullptr;
    version = 17;
    speedMode = false;
    eventsOn = true;
    batchDepth = 0;
    progress = {};
    clipboard.clear();
    windowState = WindowState::Normal;
    untitled = 0;
    palettes.clear();
    Palette process{.name = "默认 CMYK 调色板"};
    process.colours.emplace_back("白", Colour::cmyk(0, 0, 0, 0));
    for (int k : {10, 20, 30, 40, 50, 60, 70, 80, 90, 100})
        process.colours.emplace_back("K" + std::to_string(k), Colour::cmyk(0, 0, 0, k));
    process.colours.emplace_back("青", Colour::cmyk(100, 0, 0, 0));
    process.colours.emplace_back("品红", Colour::cmyk(0, 100, 0, 0));
    process.colours.emplace_back("黄", Colour::cmyk(0, 0, 100, 0));
    process.colours.emplace_back("红", Colour::cmyk(0, 100, 100, 0));
    process.colours.emplace_back("绿", Colour::cmyk(100, 0, 100, 0));
    process.colours.emplace_back("蓝", Colour::cmyk(100, 100, 0, 0));
    process.colours.emplace_back("套准色", Colour::registration());
    palettes.push_back(std::move(process));
    // A few spot inks of our own, named for what they look like; no licensed ink library ships here.
    Palette spots{.name = "常用专色"};
    const std::pair<const char*, drawing::Cmyk> inks[] = {{"金色", {0, 20, 60, 20}},
                                                          {"银色", {0, 0, 0, 30}},
                                                          {"荧光粉", {0, 80, 0, 0}},
                                                          {"专色蓝", {100, 60, 0, 0}}};
    for (const auto& [name, equivalent] : inks)
        spots.colours.emplace_back(name, Colour::spot(drawing::share(drawing::Ink{name, equivalent})));
    palettes.push_back(std::move(spots));
    Palette greys{.name = "灰度"};
    for (int level : {0, 64, 128, 192, 255})
        greys.colours.emplace_back("灰 " + std::to_string(level), Colour::gray(level));
    palettes.push_back(std::move(greys));
}

// The drawing must have at least one page. Taking the current revision as the saved one means that
// opening leaves no difference between them.
DocumentState::DocumentState(std::weak_ptr<ApplicationState> owner, Drawing drawing)
    : application(std::move(owner)), model(std::move(drawing)) {
    activePage = model.pages().front();
    savedRevision = model.revision();
}

void DocumentState::check() const {
    if (closed) throw HostError("文档已关闭");
}

// Falls back to the process's state when the owner is gone, so touch has something to notify.
std::shared_ptr<ApplicationState> DocumentState::app() const {
    auto owner = application.lock();
    return owner ? owner : ApplicationState::instance();
}

double DocumentState::unitFactor() const {
    switch (model.info().unit) {
    case Unit::Inch: return kMmPerInch;
    case Unit::Centimetre: return 10;
    case Unit::Point: return kMmPerPoint;
    case Unit::Millimetre: break;
    }
    return 1;
}

// For example, in millimetres 0.30000000000000004 comes out as 0.3, and -1e-12 as plain 0.
double DocumentState::fromMm(double length) const {
    const double value = length / unitFactor();
    const double rounded = std::round(value * 1e9) / 1e9;
    return rounded == 0 ? 0 : rounded;  // no negative zero
}

// On a 210 by 297 mm page without a shift, API (0, 0) becomes (-105, -148.5). The shift is added
// after the conversion, so it is in millimetres.
Point DocumentState::toLayer(NodeId page, Point api) const {
    const Size size = model.pageSize(page);
    const Point shift = model.info().originShift;
    return {toMm(api.x) + shift.x - size.width / 2, toMm(api.y) + shift.y - size.height / 2};
}

Point DocumentState::fromLayer(NodeId page, Point layer) const {
    const Size size = model.pageSize(page);
    const Point shift = model.info().originShift;
    return {fromMm(layer.x + size.width / 2 - shift.x), fromMm(layer.y + size.height / 2 - shift.y)};
}

// Only the corner takes the page's offset; width and height are lengths and are just converted.
Box DocumentState::fromLayer(NodeId page, const Box& layer) const {
    const Point corner = fromLayer(page, Point{layer.x, layer.y});
    return {corner.x, corner.y, fromMm(layer.width), fromMm(layer.height)};
}

Matrix DocumentState::apiToLayer(NodeId page) const {
    const Size size = model.pageSize(page);
    const Point shift = model.info().originShift;
    const double factor = unitFactor();
    return {factor, 0, 0, factor, shift.x - size.width / 2, shift.y - size.height / 2};
}

// The active page may have been deleted since it was set, hence the last resort of the first page.
NodeId DocumentState::pageFor(NodeId node) const {
    const NodeId page = model.pageOf(node);
    if (page == 0 || page == model.master())
        return model.alive(activePage) ? activePage : model.pages().front();
    return page;
}

// Dead ids are dropped from the kept selection too. The result is a copy, so a caller may alter
// the selection while walking it.
std::vector<NodeId> DocumentState::selected() {
    std::erase_if(selection, [this](NodeId id) { return !model.alive(id); });
    return selection;
}

// A remembered layer counts only while it is alive and on this page or the master. Otherwise the
// first ordinary layer is remembered; with none, the page's first layer is returned without being
// remembered.
NodeId DocumentState::activeLayer(NodeId page) {
    const auto found = activeLayers.find(page);
    if (found != activeLayers.end() && model.alive(found->second) &&
        (model.pageOf(found->second) == page || model.pageOf(found->second) == model.master()))
        return found->second;
    for (NodeId layer : model.children(page)) {
        if (model.layerInfo(layer).role == LayerRole::Ordinary) {
            activeLayers[page] = layer;
            return layer;
        }
    }
    return model.children(page).front();
}

// Walks from the innermost clip outwards, since the list is kept outermost first.
NodeId DocumentState::targetParent(NodeId layer) const {
    for (auto clip = editing.rbegin(); clip != editing.rend(); ++clip)
        if (model.alive(*clip) && model.layerOf(*clip) == layer) return *clip;
    return layer;
}

void DocumentState::touch() { app()->notify(); }

Change::Change(DocumentState& document, const std::string& name)
    : document_(document), exceptions_(std::uncaught_exceptions()) {
    // Checked before the group opens: if this throws, the destructor does not run and no group is
    // left open.
    document.check();
    document.model.beginGroup(name);
}

Change::~Change() {
    // Compares with the count at construction, so a Change made while another exception is already
    // unwinding still commits when its own work succeeds.
    if (std::uncaught_exceptions() > exceptions_)
        document_.model.rollbackGroup();
    else
        document_.model.endGroup();
    document_.touch();
}

DocumentState& stateOf(const DocumentRef& document) {
    if (!document) throw HostError("对象不存在");
    document->check();
    return *document;
}

std::string fileFailureReason(const std::exception& error) {
    if (dynamic_cast<const std::bad_alloc*>(&error) || dynamic_cast<const std::length_error*>(&error))
        return "内存不足";
    return plainReason(error.what());
}

}  // namespace ovelin::drawing::api
