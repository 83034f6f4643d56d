#pragma once

#include <string>

namespace ovelin::test {

/// An RGB profile far from the screen's: sRGB's primaries without its tone curve, so that middle values
/// mean other colours than they do on screen.
std::string linearRgbProfile();

}  // namespace ovelin::test
