#pragma once

#include <map>
#include <string>

#include "drawing/geometry/path.h"

namespace ovelin::drawing {

/// The kinds of named resources that a content stream uses.
enum class ResourceKind { ExtGState, ColorSpace, Shading, Pattern, XObject, Font };

/// One content stream being written, with the resources it names. Resources are named after their object
/// numbers, so that the same object has the same name wherever it is used.
struct Content {
    std::string ops;
    std::map<ResourceKind, std::map<std::string, int>> resources;
    /// From the coordinates that `ops` use to the stream's own default space, where patterns lie.
    Matrix toDefault;
    /// Put before every resource name, so that content written apart can join another stream without
    /// its names meeting that stream's.
    std::string namePrefix;

    /// Records the use and gives the name, with its slash.
    std::string use(ResourceKind kind, int number);
    std::string resourceDictionary() const;

    Content& operator<<(const std::string& text) {
        ops += text;
        return *this;
    }
};

/// The path's construction operators, with its points mapped by `matrix`.
void appendPath(std::string& ops, const Path& path, const Matrix& matrix);
/// "a b c d e f cm".
std::string concat(const Matrix& matrix);
/// "[a b c d e f]".
std::string matrixArray(const Matrix& matrix);

}  // namespace ovelin::drawing
