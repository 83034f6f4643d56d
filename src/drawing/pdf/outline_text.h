#pragma once

#include <memory>

#include "drawing/pdf/fragment.h"

// Text inside what stays as it came, turned into its glyphs' outlines where it stands.

namespace ovelin::drawing {

struct OutlinedText {
    /// The fragment with its text drawn as outlines, the rest of its operators as they were; null when it
    /// neither shows text nor sets a font, itself or in what it draws (a font set and not shown is left out).
    std::shared_ptr<const PdfFragment> fragment;
    int converted = 0;  ///< Text-showing operators drawn as outlines.
};

/// Writes `fragment`'s operators again with every text it shows drawn as the outlines of its glyphs, under
/// the same graphics state: filled, stroked or both as the text's rendering mode says, and added to the clip
/// at the end of the text object for the modes that clip. A glyph without an outline, such as a space, draws
/// nothing. Type 3 glyphs are drawn in place where their procedures need no resources of their own. Text in
/// a vertical font, or of a Type 3 font with resources, stays text. The forms, tiling patterns and soft
/// masks' groups that it draws, and theirs, are written again so too, with their resources then naming no
/// font, into a copy of the source file with those objects updated (appended, so that all else keeps its
/// bytes), which the fragment then comes from. Throws HostError when MuPDF cannot interpret the fragment.
OutlinedText outlineText(const PdfFragment& fragment);

}  // namespace ovelin::drawing
