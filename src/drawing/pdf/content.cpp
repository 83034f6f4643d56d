/*
 * Builds the text of a PDF content stream and the dictionary of the resources it names. Callers
 * append operators to a Content and take names from its use method as they go. Its
 * resourceDictionary method then lists what was recorded, so it is called once the operators are
 * complete.
 */
#include "drawing/pdf/content.h"

#include "drawing/pdf/output.h"

namespace ovelin::drawing {
namespace {

struct KindNames {
    const char* key;
    const char* prefix;
};

KindNames namesOf(ResourceKind kind) {
    switch (kind) {
    case ResourceKind::ExtGState: return {"/ExtGState", "G"};
    case ResourceKind::ColorSpace: return {"/ColorSpace", "C"};
    case ResourceKind::Shading: return {"/Shading", "S"};
    case ResourceKind::Pattern: return {"/Pattern", "P"};
    case ResourceKind::XObject: return {"/XObject", "X"};
    case ResourceKind::Font: return {"/Font", "F"};
    }
    return {"", ""};
}

void appendPoint(std::string& ops, Point p) {
    ops += pdfNumber(p.x);
    ops += ' ';
    ops += pdfNumber(p.y);
    ops += ' ';
}

}  // namespace

std::string Content::use(ResourceKind kind, int number) {
    // Object 12 used as an XObject with the prefix "a" becomes aX12. The prefix goes into the
    // operators at once, so it has to be set before the first use.
    std::string name = namePrefix + namesOf(kind).prefix + std::to_string(number);
    // Keyed by name, so using an object again leaves a single entry. The key has no slash; the
    // returned name does.
    resources[kind][name] = number;
    return "/" + name;
}

std::string Content::resourceDictionary() const {
    std::string out = "<<";
    for (const auto& [kind, entries] : resources) {
        out += namesOf(kind).key;
        out += " <<";
        for (const auto& [name, number] : entries) out += " /" + name + " " + objectRef(number);
        out += " >> ";
    }
    return out + ">>";
}

// A closed triangle whose third line ends exactly at its start gives m, l, l, h; a curve that
// closes the subpath is still written before h.
void appendPath(std::string& ops, const Path& path, const Matrix& matrix) {
    for (const SubPath& subPath : path.subPaths) {
        appendPoint(ops, matrix.map(subPath.start));
        ops += "m\n";
        const size_t count = subPath.segments.size();
        for (size_t i = 0; i < count; ++i) {
            const Segment& segment = subPath.segments[i];
            // The closing line of a closed subpath is drawn by h, which joins it properly.
            if (subPath.closed && i + 1 == count && !segment.curved && segment.end == subPath.start) break;
            if (segment.curved) {
                appendPoint(ops, matrix.map(segment.control1));
                appendPoint(ops, matrix.map(segment.control2));
                appendPoint(ops, matrix.map(segment.end));
                ops += "c\n";
            } else {
                appendPoint(ops, matrix.map(segment.end));
                ops += "l\n";
            }
        }
        if (subPath.closed) ops += "h\n";
    }
}

std::string matrixArray(const Matrix& m) {
    // The first four numbers multiply coordinates, so their rounding grows with distance, and they
    // keep more digits than the offsets.
    return "[" + pdfNumber(m.a, 6) + " " + pdfNumber(m.b, 6) + " " + pdfNumber(m.c, 6) + " " +
           pdfNumber(m.d, 6) + " " + pdfNumber(m.e, 4) + " " + pdfNumber(m.f, 4) + "]";
}

std::string concat(const Matrix& m) {
    std::string array = matrixArray(m);
    // Cuts off the two brackets; FontWriter strips them the same way for Tm, so the array must
    // begin and end with exactly one.
    return array.substr(1, array.size() - 2) + " cm\n";
}

}  // namespace ovelin::drawing
