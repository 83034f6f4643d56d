#pragma once

#include <string>

#include "drawing/model/drawing.h"

namespace ovelin::test {

/// Where two drawings differ, or empty when they are the same in every stored detail. Unlike ==, which
/// compares shared parts by identity, this looks inside contents, images, imported texts and PDF parts.
std::string differenceBetween(const drawing::Drawing& expected, const drawing::Drawing& actual);

/// A drawing that uses every part of the model, with fractions everywhere, made from `seed`.
drawing::Drawing randomDrawing(unsigned seed);

}  // namespace ovelin::test
