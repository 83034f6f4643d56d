#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "drawing/model/drawing.h"
#include "drawing/pdf/content.h"

namespace ovelin::drawing {

/// How process colours that are not CMYK reach the file.
enum class ProcessColours {
    /// RGB, grey and Lab stay in their own spaces (DeviceRGB, DeviceGray, Lab), for the printer's RIP to
    /// separate: the file carries the values that the document holds.
    AsTheyAre,
    /// Everything that is no ink is separated by Little CMS (the default CMYK profile) into DeviceCMYK,
    /// greys onto black alone. This is what the renderer paints, since MuPDF has no colour management here.
    /// CMYK, spot and registration colours are never converted.
    Separated,
};

/// The bleed that publishing keeps unless the document's PDF settings say otherwise, and the most they
/// may ask for, in millimetres.
inline constexpr double kDefaultBleed = 3;
inline constexpr double kMostBleed = 100;

struct PdfOptions {
    std::string author;
    std::string title;
    int firstPage = 1;  ///< From 1.
    int lastPage = 0;   ///< Inclusive; 0 is the last page.
    /// The most that printing artwork may reach beyond a page's trim and still count as bleed, in
    /// millimetres. Each page's bleed box takes in the artwork that reaches out, up to this on each side;
    /// its media box takes in all of it, so that nothing on the page's layers is cut off (as far as a PDF
    /// page goes, 200 inches a side); its trim box is the page.
    double bleed = kDefaultBleed;
    ProcessColours processColours = ProcessColours::AsTheyAre;
    /// Off for files that only a renderer reads, which saves the time of compressing them.
    bool compress = true;
};

/// Which layers a purpose takes: printing takes the visible printable ones, the screen all visible ones.
enum class LayerUse { Print, Show };

/// The page's ordinary layers for that use, bottom to top, with the master's ordinary layers among them
/// at their levels.
std::vector<const Layer*> pageLayers(const Drawing& drawing, const Page& page, LayerUse use);
/// The size of a page: its own, else the master's.
Size pageSize(const Drawing& drawing, const Page& page);

/// The options that a document's PDF settings ask for: its author ("Author"), title ("Title") and bleed
/// limit in millimetres ("BleedLimit"; 3 when it is not set or not a number, at most 100).
PdfOptions pdfOptionsOf(const DocumentInfo& info);

/// The pages of `drawing` as a PDF file, each the size of its own PageInfo or the master's, with its
/// ordinary printable layers and the master's among them. Shapes are in millimetres from the page centre.
/// Inks are kept: CMYK as DeviceCMYK, spots as Separation colour spaces with their CMYK equivalents,
/// registration as the Separation "All". What several shapes share (paths, pixels, fonts, imported pages)
/// is written once. Throws HostError.
std::string writePdf(const Drawing& drawing, const PdfOptions& options = {});
/// The same into a file, written beside `target` and renamed into place. Throws HostError or FileError.
void writePdf(const Drawing& drawing, const std::filesystem::path& target, const PdfOptions& options = {});

/// One page holding the scene's area and its shapes, for rasterising.
std::string writeScenePdf(const Scene& scene,
                          const PdfOptions& options = {.processColours = ProcessColours::Separated,
                                                       .compress = false});

/// What one shape writes into a page's content, kept so that a view that writes parts of a scene again
/// and again writes each shape once: its operators, in millimetres of the scene's space, and each
/// resource they name with the definition of its object.
struct ContentPiece {
    struct Resource {
        ResourceKind kind;
        std::string name;
        std::string definition;
    };
    std::string ops;
    std::vector<Resource> resources;
};

/// Writes shapes into pieces, with one numbering of resources for all of them, so that the pieces join
/// in one stream. Only shapes whose resources stand alone have one (inks' colour spaces, graphics
/// states); pictures, text, imported pages, shadings, patterns and transparent groups are written with
/// the stream they go into.
class ContentPieceWriter {
public:
    ContentPieceWriter();
    ~ContentPieceWriter();
    ContentPieceWriter(const ContentPieceWriter&) = delete;
    ContentPieceWriter& operator=(const ContentPieceWriter&) = delete;

    /// Null for a shape that must be written with its stream. Throws HostError.
    std::shared_ptr<const ContentPiece> write(const Shape& shape);

private:
    struct State;
    std::unique_ptr<State> state_;
};

/// A shape of a scene, written from its piece where it has one.
struct ScenePart {
    const Shape* shape = nullptr;
    const ContentPiece* piece = nullptr;
};

/// One page that shows `area` of a scene's space, millimetres around the page centre, painted by the parts
/// in order, for rasterising: the content that `writeScenePdf` writes for them. Throws HostError.
std::string writeScenePartsPdf(const Box& area, const std::vector<ScenePart>& parts);

}  // namespace ovelin::drawing
