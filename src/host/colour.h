#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "host/handles.h"
#include "host/kinds.h"

namespace ovelin {

/// Cyan, magenta, yellow and black, each from 0 to 100.
using HostCmyk = std::array<double, 4>;

/// A colour. One taken from an owner (a fill, an outline, a fountain stop, a pattern, characters of a
/// text) is live: reading it reads the owner now, and every Assign or setter writes the owner at once, as
/// one undo step of its own unless a command group is open; on a group it reaches every member. An absent
/// or mixed one reads as type None, equal to no colour, and writing it makes the owner uniform in that
/// colour. A colour made by HostApplication::CreateCMYKColor and the like, or by Clone(), is free: it
/// belongs to nobody. Copies of a handle share their colour, live or free.
///
/// Components keep the ranges of their model: CMYK 0 to 100; CMY, RGB and grey 0 to 255 (grey 0 is
/// black); HSB and HLS hue 0 to 360 and the rest 0 to 100; Lab L 0 to 100, a and b -128 to 127; YIQ luma
/// 0 to 255, I and Q about -152 to 152 and -134 to 134; a spot or registration colour's tint 0 to 100. A
/// value out of range throws HostError and changes nothing. Conversions between models are those of
/// drawing/colour (colour_models.h), where CMYK never passes through an ICC profile on its way to CMYK.
class HostColor {
public:
    /// A null colour; every call throws. Use HostApplication::CreateColor for a free one.
    HostColor() = default;

    bool IsNull() const { return !slot_; }

    /// A free colour with this one's value, not tied to anybody.
    HostColor Clone() const;

    ColorType Type() const;
    /// Takes the other colour's model and value (and ink, for a spot).
    void CopyAssign(const HostColor& other);

    void CMYKAssign(double cyan, double magenta, double yellow, double black);
    void CMYAssign(double cyan, double magenta, double yellow);
    void RGBAssign(double red, double green, double blue);
    void HSBAssign(double hue, double saturation, double brightness);
    void HLSAssign(double hue, double lightness, double saturation);
    void GrayAssign(double level);
    void LabAssign(double lightness, double a, double b);
    void YIQAssign(double luma, double chromaI, double chromaQ);
    /// A spot ink, known by its name and printed on its own plate; `equivalent` is how it looks in CMYK.
    void SpotAssign(const std::string& inkName, const HostCmyk& equivalent, double tint = 100);
    /// The colour that prints on every plate ("All"), at full tint.
    void SetRegistration();

    /// Each reads the component of its model: the colour's own value when it is of that model, else that
    /// of its conversion, the colour staying as it is. A setter first turns the colour into its model.
    double CMYKCyan() const;
    double CMYKMagenta() const;
    double CMYKYellow() const;
    double CMYKBlack() const;
    void SetCMYKCyan(double value);
    void SetCMYKMagenta(double value);
    void SetCMYKYellow(double value);
    void SetCMYKBlack(double value);
    double RGBRed() const;
    double RGBGreen() const;
    double RGBBlue() const;
    void SetRGBRed(double value);
    void SetRGBGreen(double value);
    void SetRGBBlue(double value);
    double HSBHue() const;
    double HSBSaturation() const;
    double HSBBrightness() const;
    double HLSHue() const;
    double HLSLightness() const;
    double HLSSaturation() const;
    double GrayLevel() const;
    double LabLightness() const;
    double LabA() const;
    double LabB() const;
    double YIQLuma() const;
    double YIQChromaI() const;
    double YIQChromaQ() const;
    /// Of a spot or registration colour; 100 for the others.
    double Tint() const;
    void SetTint(double tint);

    /// Turn the colour into the model in place; a spot turns into its equivalent at its tint.
    void ConvertToCMYK();
    void ConvertToCMY();
    void ConvertToRGB();
    void ConvertToHSB();
    void ConvertToHLS();
    void ConvertToGray();
    void ConvertToLab();
    void ConvertToYIQ();

    bool IsCMYK() const;
    bool IsSpot() const;
    bool IsGray() const;
    /// No ink at all: CMYK 0,0,0,0, RGB 255,255,255, grey 255, a spot or registration at tint 0.
    bool IsWhite() const;
    /// Same model, same components (within 0.5 of a unit), same ink.
    bool IsSame(const HostColor& other) const;

    /// The colour's own name: the ink of a spot, "Registration" ("All" in print), otherwise the name of the
    /// model and its values, as the colour list shows it.
    std::string Name() const;
    /// Of a spot colour, together: equal for colours of the same ink, whatever their tints. 0 for the
    /// other colours.
    int NamedId() const;
    int NamedIndex() const;

    /// Mixes `percent` of this colour with the rest of `other`, in this colour's model (a spot mixed with
    /// white is the spot at a lower tint).
    void BlendWith(const HostColor& other, double percent);

    /// A text that FromString reads back exactly: "CMYK,USER,0,0,0,100,0" and the like.
    std::string ToString() const;
    /// Sets the colour from such a text. False, and the colour unchanged, when the text is not one.
    bool FromString(const std::string& text);

    /// The eight whole numbers of the stored form: the model's code, then the components.
    std::array<int, 8> GetModelFields() const;
    /// Throws HostError, changing nothing, for an unknown model code.
    void SetModelFields(const std::array<int, 8>& fields);

    /// Lets the person choose a colour in the picker (through platform/prompts.h), starting from this
    /// one. True when they confirmed, and then the colour is the chosen one.
    bool PickFromDialog();

    bool operator==(const HostColor& other) const { return IsSame(other); }

private:
    friend struct drawing::api::Access;
    explicit HostColor(std::shared_ptr<drawing::api::ColourSlot> slot) : slot_(std::move(slot)) {}
    std::shared_ptr<drawing::api::ColourSlot> slot_;
};

}  // namespace ovelin
