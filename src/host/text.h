#pragma once

#include <string>
#include <vector>

#include "host/geometry.h"
#include "host/handles.h"
#include "host/kinds.h"

// Text shapes. Text is UTF-8 here; positions count characters (Unicode code points) from 0. Layout and
// glyph metrics come from drawing/text (HarfBuzz and FreeType on the installed fonts; a missing font keeps
// its name and draws with a fallback).

namespace ovelin {

/// Characters `Start()` up to `End()` of a text, live: reading reads the text now, writing restyles or
/// replaces those characters at once. Where the characters differ, a read gives the first one's value.
class HostTextRange {
public:
    int Start() const;
    int End() const;
    int Length() const;
    std::string Text() const;
    /// Replaces the characters; the new ones take the style of the first replaced one.
    void SetText(const std::string& text);

    std::string FontName() const;
    void SetFontName(const std::string& name);
    /// Points.
    double FontSize() const;
    void SetFontSize(double points);
    bool Bold() const;
    void SetBold(bool value);
    bool Italic() const;
    void SetItalic(bool value);
    /// 0 none, 1 single, 2 single thick, 3 double.
    int Underline() const;
    void SetUnderline(int kind);
    /// Bold 1 plus italic 2.
    int FontStyle() const;
    void SetFontStyle(int style);
    TextAlignment Alignment() const;
    void SetAlignment(TextAlignment alignment);

    // The characters' own look. Characters without a fill or outline of their own show the shape's,
    // and read as it; writing gives them their own.
    ovelin::FillType FillType() const;
    /// Live: writing it gives the characters a uniform fill of that colour. None where they differ.
    HostColor FillColor() const;
    void ApplyUniformFill(const HostColor& colour);
    void ApplyNoFill();
    /// A linear fountain from `start` to `end` across the text, left to right, for these characters.
    void ApplyFountainFill(const HostColor& start, const HostColor& end);
    /// Live colours of the characters' fountain (its stops in order, ends included) or pattern (its two
    /// colours), where they share one; writing one changes these characters alone. Empty for a uniform
    /// fill, none, or characters that differ.
    std::vector<HostColor> PaintColors() const;
    ovelin::OutlineType OutlineType() const;
    /// Live, like FillColor; writing it gives characters without an outline a hairline one.
    HostColor OutlineColor() const;
    /// In the document's unit; 0 without an outline.
    double OutlineWidth() const;
    void SetOutline(double width, const HostColor& colour);
    void SetNoOutline();

    /// Each character as a range of its own.
    HostTextRanges Characters() const;
    /// The tight box of the glyphs of these characters, in the API's coordinates.
    Box GetBoundingBox() const;

private:
    friend struct drawing::api::Access;
    DocumentRef document_;
    HostId shape_ = 0;
    int start_ = 0;
    int end_ = 0;
};

class HostTextRanges {
public:
    int Count() const;
    /// 1-based. Throws HostError outside 1..Count().
    HostTextRange Item(int index) const;
    HostTextRange First() const;
    HostTextRange Last() const;
    /// From the first one's start to the last one's end.
    HostTextRange All() const;

private:
    friend struct drawing::api::Access;
    DocumentRef document_;
    HostId shape_ = 0;
    std::vector<int> starts_;  ///< Each range is one character.
};

class HostText {
public:
    HostShape Shape() const;
    /// Artistic text starts at a point; paragraph text flows in a frame.
    bool IsArtistic() const;
    /// Of paragraph text: some characters do not fit the frame.
    bool Overflow() const;
    /// Of paragraph text, its frame in the API's coordinates; throws HostError for artistic text.
    Box Frame() const;
    void SetFrame(double width, double height);
    /// All the characters.
    HostTextRange Range() const;
    HostTextRange FullRange() const;
    /// Characters `start` up to `end`. Throws HostError unless 0 <= start <= end <= length.
    HostTextRange RangeAt(int start, int end) const;
    /// The characters selected for editing: none here, as the host edits no text in place.
    HostTextRange Selection() const;
    /// Replaces occurrences of `find` by `replacement`: all of them, or only the first. Returns how many.
    /// An empty `find` throws HostError.
    int Replace(const std::string& find, const std::string& replacement, bool caseSensitive = true,
                bool all = true);
    /// Turns artistic text into paragraph text in a frame that holds it, or back.
    void ConvertToParagraph();
    void ConvertToArtistic();

private:
    friend struct drawing::api::Access;
    DocumentRef document_;
    HostId shape_ = 0;
};

}  // namespace ovelin
