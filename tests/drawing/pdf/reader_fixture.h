#pragma once

#include <string>
#include <vector>

// Small PDF files written by the tests themselves, object by object.

namespace ovelin::test {

class PdfBuilder {
public:
    /// Adds an object and gives its number; numbers count from 1 in the order of adding.
    int add(std::string object) {
        objects_.push_back(std::move(object));
        return static_cast<int>(objects_.size());
    }
    int addStream(const std::string& dictionary, const std::string& data) {
        return add("<<" + dictionary + " /Length " + std::to_string(data.size()) + ">>\nstream\n" + data +
                   "\nendstream");
    }
    /// Reserves a number for an object given later by `set`.
    int reserve() { return add("null"); }
    void set(int number, std::string object) { objects_[number - 1] = std::move(object); }

    /// The file, with `root` as its catalogue and `trailer` added to the trailer dictionary.
    std::string file(int root, const std::string& trailer = {}) const {
        std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
        std::vector<size_t> offsets;
        for (size_t i = 0; i < objects_.size(); ++i) {
            offsets.push_back(out.size());
            out += std::to_string(i + 1) + " 0 obj\n" + objects_[i] + "\nendobj\n";
        }
        const size_t xref = out.size();
        out += "xref\n0 " + std::to_string(objects_.size() + 1) + "\n0000000000 65535 f \n";
        for (const size_t offset : offsets) {
            const std::string digits = std::to_string(offset);
            out += std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
        }
        out += "trailer\n<</Size " + std::to_string(objects_.size() + 1) + " /Root " + std::to_string(root) +
               " 0 R" + trailer + ">>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
        return out;
    }

private:
    std::vector<std::string> objects_;
};

/// Adds an embedded TrueType font of `program` named `name`, with `entries` added to its dictionary, and
/// gives the font dictionary's number.
inline int addTrueTypeFont(PdfBuilder& builder, const std::string& program, const std::string& name,
                           const std::string& entries = {}) {
    const int file = builder.addStream("/Length1 " + std::to_string(program.size()), program);
    const int descriptor =
        builder.add("<</Type /FontDescriptor /FontName /" + name +
                    " /Flags 32 /FontBBox [0 -200 1000 900]"
                    " /ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 /FontFile2 " +
                    std::to_string(file) + " 0 R>>");
    return builder.add("<</Type /Font /Subtype /TrueType /BaseFont /" + name + entries +
                       " /Encoding /WinAnsiEncoding /FontDescriptor " + std::to_string(descriptor) +
                       " 0 R>>");
}

/// Adds a CMYK image of two pixels, 10 20 30 40 and FF 00 00 80, with a grey soft mask FF 40, and gives
/// the image's number.
inline int addSoftMaskedImage(PdfBuilder& builder) {
    const int mask = builder.addStream(
        "/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
        std::string("\xFF\x40", 2));
    return builder.addStream(
        "/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceCMYK /BitsPerComponent 8"
        " /SMask " +
            std::to_string(mask) + " 0 R",
        std::string("\x10\x20\x30\x40\xFF\x00\x00\x80", 8));
}

struct FixturePage {
    std::string content;
    std::string resources = "<<>>";
    std::string entries = "/MediaBox [0 0 200 100]";  ///< Boxes, rotation and the like.
};

/// A file of these pages, with `pagesEntries` on the page tree's root and `catalogEntries` on the catalogue.
inline std::string pdfOf(const std::vector<FixturePage>& pages, const std::string& pagesEntries = {},
                         PdfBuilder builder = {}, const std::string& catalogEntries = {}) {
    const int tree = builder.reserve();
    std::string kids;
    for (const FixturePage& page : pages) {
        const int content = builder.addStream("", page.content);
        kids += std::to_string(builder.add("<</Type /Page /Parent " + std::to_string(tree) + " 0 R " +
                                           page.entries + " /Resources " + page.resources + " /Contents " +
                                           std::to_string(content) + " 0 R>>")) +
                " 0 R ";
    }
    builder.set(tree, "<</Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " " +
                          pagesEntries + ">>");
    return builder.file(
        builder.add("<</Type /Catalog /Pages " + std::to_string(tree) + " 0 R " + catalogEntries + ">>"));
}

inline std::string pdfOf(const std::string& content, const std::string& resources = "<<>>") {
    return pdfOf(std::vector<FixturePage>{{content, resources}});
}

/// A page of `depth` forms, each drawing the next twice, the last a blue square: 2^depth paints out of a
/// file of a few kilobytes.
inline std::string formsDrawingTheNextTwice(int depth) {
    PdfBuilder builder;
    int next =
        builder.addStream("/Type /XObject /Subtype /Form /BBox [0 0 200 100]", "0 0 1 rg 10 10 80 80 re f");
    for (int level = 1; level < depth; ++level)
        next = builder.addStream(
            "/Type /XObject /Subtype /Form /BBox [0 0 200 100] /Resources <</XObject <</F " +
                std::to_string(next) + " 0 R>>>>",
            "q /F Do Q q 1 0 0 1 0.01 0 cm /F Do Q");
    return pdfOf({{"/F Do", "<</XObject <</F " + std::to_string(next) + " 0 R>>>>"}}, {}, builder);
}

/// A page of text in a Type 3 font whose one glyph draws `depth` forms, each drawing the next twice.
inline std::string glyphsDrawingFormsTwice(int depth) {
    PdfBuilder builder;
    int next = builder.addStream("/Type /XObject /Subtype /Form /BBox [0 0 1000 1000]", "0 0 1000 1000 re f");
    for (int level = 1; level < depth; ++level)
        next = builder.addStream(
            "/Type /XObject /Subtype /Form /BBox [0 0 1000 1000] /Resources <</XObject <</F " +
                std::to_string(next) + " 0 R>>>>",
            "q /F Do Q q 1 0 0 1 1 0 cm /F Do Q");
    const int glyph = builder.addStream("", "1000 0 d0 /F Do");
    const int font = builder.add(
        "<</Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0]"
        " /CharProcs <</a " +
        std::to_string(glyph) +
        " 0 R>> /Encoding <</Type /Encoding /Differences [97 /a]>> /FirstChar 97 /LastChar 97"
        " /Widths [1000] /Resources <</XObject <</F " +
        std::to_string(next) + " 0 R>>>>>>");
    return pdfOf(
        {{"0 0 1 rg BT /T 20 Tf 10 40 Td (aa) Tj ET", "<</Font <</T " + std::to_string(font) + " 0 R>>>>"}},
        {}, builder);
}

}  // namespace ovelin::test
