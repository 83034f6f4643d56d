/*
 * Backs the colour handles of the host API. A HostColor works through a shared ColourSlot, which
 * either keeps a colour of its own or reaches one in a document through callbacks. Reads fetch a
 * copy from the slot; edits change that copy and hand the whole colour back to write(). Component
 * getters convert the copy and leave the slot alone, while component setters leave the stored
 * colour in the model they name. Numbers given by callers pass through checked(), which refuses a
 * bad value instead of clamping it. A handle without a slot throws, except in IsSame().
 */
#include <algorithm>
#include <functional>

#include "drawing/api/slots.h"
#include "drawing/colour/colour_models.h"
#include "platform/prompts.h"

namespace ovelin {

using drawing::Colour;
using drawing::api::ColourSlot;

namespace drawing::api {

// Setting value_ is what marks the slot as free: read() and write() test it first and then touch
// neither a document nor the callbacks. Handles that share the slot see each other's writes.
std::shared_ptr<ColourSlot> ColourSlot::free(Colour colour) {
    auto slot = std::make_shared<ColourSlot>();
    slot->value_ = std::make_shared<Colour>(std::move(colour));
    return slot;
}

// value_ stays null, which sends read() and write() to the two callbacks, so both must be
// callable. The slot caches nothing between calls.
std::shared_ptr<ColourSlot> ColourSlot::live(DocumentRef document, std::function<Colour()> read,
                                             std::function<void(const Colour&)> write) {
    auto slot = std::make_shared<ColourSlot>();
    slot->document_ = std::move(document);
    slot->read_ = std::move(read);
    slot->write_ = std::move(write);
    return slot;
}

Colour ColourSlot::read() const {
    if (value_) return *value_;
    // The result isn't used, but the call has to come first: an error from stateOf() then stops
    // the read before the callback runs.
    stateOf(document_);
    return read_();
}

void ColourSlot::write(const Colour& colour) {
    if (value_) {
        *value_ = colour;
        return;
    }
    // A named local, so that it spans write_(): it is made before the callback touches the
    // document and ends after it returns. A temporary would be gone before the write.
    Change change(stateOf(document_));
    write_(colour);
}

}  // namespace drawing::api

namespace {

struct Range {
    double low, high;
};

// The usual ranges of the components, by model.
std::array<Range, 4> rangesOf(ColorType type) {
    // Components a model doesn't use have the range {0, 0}, so a stray value there is refused too.
    // Colours built from three numbers pass because the missing fourth is initialised to zero.
    switch (type) {
    case ColorType::CMYK: return {{{0, 100}, {0, 100}, {0, 100}, {0, 100}}};
    case ColorType::CMY:
    case ColorType::RGB: return {{{0, 255}, {0, 255}, {0, 255}, {0, 0}}};
    case ColorType::HSB:
    case ColorType::HLS: return {{{0, 360}, {0, 100}, {0, 100}, {0, 0}}};
    case ColorType::Gray: return {{{0, 255}, {0, 0}, {0, 0}, {0, 0}}};
    case ColorType::BlackAndWhite: return {{{0, 1}, {0, 0}, {0, 0}, {0, 0}}};
    case ColorType::Lab: return {{{0, 100}, {-128, 127}, {-128, 127}, {0, 0}}};
    case ColorType::YIQ: return {{{0, 255}, {-153, 153}, {-135, 135}, {0, 0}}};
    // Component 0 is the tint in percent, the one SetTint() changes.
    case ColorType::Spot:
    case ColorType::Registration: return {{{0, 100}, {0, 0}, {0, 0}, {0, 0}}};
    // The ranges are all zero here, so checked() lets a colour of an unlisted type through just
    // when its components are zero.
    default: return {};
    }
}

// Returns the colour as it came or throws. An RGB red of 255.0000000005 lies within the 1e-9
// allowance and is kept unrounded, while 256 throws.
Colour checked(Colour colour) {
    const auto ranges = rangesOf(colour.type);
    for (size_t i = 0; i < 4; ++i) {
        const double value = colour.components[i];
        // Negated so that NaN fails: comparisons with NaN are false, and the ! turns that into a
        // refusal. Testing for "below low or above high" would let NaN through.
        if (!(value >= ranges[i].low - 1e-9 && value <= ranges[i].high + 1e-9))
            throw HostError("颜色数值超出范围");
    }
    return colour;
}

}  // namespace

namespace {
Colour readSlot(const std::shared_ptr<ColourSlot>& slot) {
    if (!slot) throw HostError("颜色不存在");
    return slot->read();
}
}  // namespace

// The copy sits in a free slot, so later changes to it don't reach the document the original may
// belong to.
HostColor HostColor::Clone() const {
    const Colour colour = readSlot(slot_);
    return HostColor(ColourSlot::free(colour));
}

ColorType HostColor::Type() const {
    const Colour colour = readSlot(slot_);
    return colour.type;
}

void HostColor::CopyAssign(const HostColor& other) {
    if (!other.slot_) throw HostError("颜色不存在");
    // The source is read in full before anything is written, so a colour can be assigned to itself
    // or to another handle on the same slot.
    const Colour value = other.slot_->read();
    if (!slot_) throw HostError("颜色不存在");
    slot_->write(value);
}

namespace {

// The check runs before write(), so a refused value leaves the slot as it was and, for a document
// colour, opens no Change.
void assign(const std::shared_ptr<ColourSlot>& slot, Colour colour) {
    if (!slot) throw HostError("颜色不存在");
    slot->write(checked(std::move(colour)));
}

// Reads a component in `model`: the colour's own when it is of that model, else its conversion.
double component(const std::shared_ptr<ColourSlot>& slot, ColorType model, size_t index) {
    const Colour colour = readSlot(slot);
    if (colour.type == model) return colour.components[index];
    // The conversion works on the local copy: asking an RGB colour for its cyan doesn't make it a
    // CMYK colour.
    return drawing::convertColour(colour, model).components[index];
}

// Changing one component settles the model of the whole colour. Setting red to 10 on a CMYK colour
// converts all of it to RGB, replaces component 0 and stores an RGB colour whose green and blue
// are the converted ones.
void setComponent(const std::shared_ptr<ColourSlot>& slot, ColorType model, size_t index, double value) {
    Colour colour = readSlot(slot);
    if (colour.type != model) colour = drawing::convertColour(colour, model);
    colour.type = model;
    colour.components[index] = value;
    assign(slot, colour);
}

void convert(const std::shared_ptr<ColourSlot>& slot, ColorType model) {
    const Colour colour = readSlot(slot);
    // None holds no values, so it is refused before convertColour() sees it.
    if (colour.type == ColorType::None) throw HostError("没有颜色可以转换");
    slot->write(drawing::convertColour(colour, model));
}

}  // namespace

void HostColor::CMYKAssign(double c, double m, double y, double k) {
    assign(slot_, Colour::cmyk(c, m, y, k));
}
void HostColor::CMYAssign(double c, double m, double y) { assign(slot_, {ColorType::CMY, {c, m, y}}); }
void HostColor::RGBAssign(double r, double g, double b) { assign(slot_, Colour::rgb(r, g, b)); }
void HostColor::HSBAssign(double h, double s, double b) { assign(slot_, {ColorType::HSB, {h, s, b}}); }
void HostColor::HLSAssign(double h, double l, double s) { assign(slot_, {ColorType::HLS, {h, l, s}}); }
void HostColor::GrayAssign(double level) { assign(slot_, Colour::gray(level)); }
void HostColor::LabAssign(double l, double a, double b) { assign(slot_, {ColorType::Lab, {l, a, b}}); }
void HostColor::YIQAssign(double y, double i, double q) { assign(slot_, {ColorType::YIQ, {y, i, q}}); }

void HostColor::SpotAssign(const std::string& inkName, const HostCmyk& equivalent, double tint) {
    if (inkName.empty()) throw HostError("专色需要名称");
    // These four values need their own test, because checked() looks at the components of the spot
    // colour, where the tint is, and not into its ink. An equivalent of {0, 120, 0, 0} is refused
    // here even with a tint of 50.
    for (double value : equivalent)
        if (!(value >= 0 && value <= 100)) throw HostError("颜色数值超出范围");
    assign(slot_, Colour::spot(drawing::share(drawing::Ink{inkName, equivalent}), tint));
}

void HostColor::SetRegistration() { assign(slot_, Colour::registration()); }

// The model and index pairs from here on follow the component order of the Assign methods and of
// rangesOf(). A getter and its setter must name the same pair.
double HostColor::CMYKCyan() const { return component(slot_, ColorType::CMYK, 0); }
double HostColor::CMYKMagenta() const { return component(slot_, ColorType::CMYK, 1); }
double HostColor::CMYKYellow() const { return component(slot_, ColorType::CMYK, 2); }
double HostColor::CMYKBlack() const { return component(slot_, ColorType::CMYK, 3); }
void HostColor::SetCMYKCyan(double value) { setComponent(slot_, ColorType::CMYK, 0, value); }
void HostColor::SetCMYKMagenta(double value) { setComponent(slot_, ColorType::CMYK, 1, value); }
void HostColor::SetCMYKYellow(double value) { setComponent(slot_, ColorType::CMYK, 2, value); }
void HostColor::SetCMYKBlack(double value) { setComponent(slot_, ColorType::CMYK, 3, value); }
double HostColor::RGBRed() const { return component(slot_, ColorType::RGB, 0); }
double HostColor::RGBGreen() const { return component(slot_, ColorType::RGB, 1); }
double HostColor::RGBBlue() const { return component(slot_, ColorType::RGB, 2); }
void HostColor::SetRGBRed(double value) { setComponent(slot_, ColorType::RGB, 0, value); }
void HostColor::SetRGBGreen(double value) { setComponent(slot_, ColorType::RGB, 1, value); }
void HostColor::SetRGBBlue(double value) { setComponent(slot_, ColorType::RGB, 2, value); }
double HostColor::HSBHue() const { return component(slot_, ColorType::HSB, 0); }
double HostColor::HSBSaturation() const { return component(slot_, ColorType::HSB, 1); }
double HostColor::HSBBrightness() const { return component(slot_, ColorType::HSB, 2); }
double HostColor::HLSHue() const { return component(slot_, ColorType::HLS, 0); }
double HostColor::HLSLightness() const { return component(slot_, ColorType::HLS, 1); }
double HostColor::HLSSaturation() const { return component(slot_, ColorType::HLS, 2); }
double HostColor::GrayLevel() const { return component(slot_, ColorType::Gray, 0); }
double HostColor::LabLightness() const { return component(slot_, ColorType::Lab, 0); }
double HostColor::LabA() const { return component(slot_, ColorType::Lab, 1); }
double HostColor::LabB() const { return component(slot_, ColorType::Lab, 2); }
double HostColor::YIQLuma() const { return component(slot_, ColorType::YIQ, 0); }
double HostColor::YIQChromaI() const { return component(slot_, ColorType::YIQ, 1); }
double HostColor::YIQChromaQ() const { return component(slot_, ColorType::YIQ, 2); }

double HostColor::Tint() const {
    const Colour colour = readSlot(slot_);
    // Colours of other types have no tint and report full strength, 100.
    return colour.type == ColorType::Spot || colour.type == ColorType::Registration ? colour.tint() : 100;
}

void HostColor::SetTint(double tint) {
    const Colour colour = readSlot(slot_);
    if (colour.type != ColorType::Spot && colour.type != ColorType::Registration)
        throw HostError("只有专色和套准色有色调");
    // The whole colour is copied so that its type and ink stay and component 0 alone changes;
    // assign() then holds the tint to 0..100.
    Colour changed = colour;
    changed.components[0] = tint;
    assign(slot_, changed);
}

void HostColor::ConvertToCMYK() { convert(slot_, ColorType::CMYK); }
void HostColor::ConvertToCMY() { convert(slot_, ColorType::CMY); }
void HostColor::ConvertToRGB() { convert(slot_, ColorType::RGB); }
void HostColor::ConvertToHSB() { convert(slot_, ColorType::HSB); }
void HostColor::ConvertToHLS() { convert(slot_, ColorType::HLS); }
void HostColor::ConvertToGray() { convert(slot_, ColorType::Gray); }
void HostColor::ConvertToLab() { convert(slot_, ColorType::Lab); }
void HostColor::ConvertToYIQ() { convert(slot_, ColorType::YIQ); }

bool HostColor::IsCMYK() const {
    const Colour colour = readSlot(slot_);
    return drawing::isCmyk(colour);
}

bool HostColor::IsSpot() const {
    const Colour colour = readSlot(slot_);
    return drawing::isSpot(colour);
}

bool HostColor::IsGray() const {
    const Colour colour = readSlot(slot_);
    return drawing::isGray(colour);
}

bool HostColor::IsWhite() const {
    const Colour colour = readSlot(slot_);
    // None is ruled out first, so an absent colour isn't reported as white, whatever isWhite()
    // makes of it.
    return colour.type != ColorType::None && drawing::isWhite(colour);
}

bool HostColor::IsSame(const HostColor& other) const {
    // Two handles without a slot count as the same, one with and one without do not. This has to
    // precede the reads, which need both slots.
    if (!slot_ || !other.slot_) return !slot_ && !other.slot_;
    const Colour a = slot_->read(), b = other.slot_->read();
    if (a.type == ColorType::None || b.type == ColorType::None) return false;  // no colour equals nothing
    return drawing::isSameColour(a, b);
}

std::string HostColor::Name() const {
    const Colour colour = readSlot(slot_);
    return colour.type == ColorType::None ? "" : drawing::colourName(colour);
}

namespace {

// A stable number for an ink's name.
std::uint32_t inkHash(const Colour& colour) {
    // Colours without a named ink give 0, so NamedId() and NamedIndex() are both 0 for them.
    if (colour.type != ColorType::Spot || !colour.ink) return 0;
    std::uint32_t hash = 2166136261u;
    // An FNV-1a hash over the bytes of the name. They are taken as unsigned char because signed
    // ones above 127, as in UTF-8 text, would be sign-extended and give other numbers. The product
    // wraps at 32 bits, which is well defined for an unsigned type.
    for (unsigned char c : colour.ink->name) hash = (hash ^ c) * 16777619u;
    return hash;
}

}  // namespace

// The upper half of the hash; NamedIndex() is the lower half. A hash of 0x12345678 gives 0x1234
// (4660) here and 0x5678 (22136) there. Both stay within 0..65535, so the casts can't turn
// negative, but different names may share a number.
int HostColor::NamedId() const {
    const Colour colour = readSlot(slot_);
    return static_cast<int>(inkHash(colour) >> 16);
}

int HostColor::NamedIndex() const {
    const Colour colour = readSlot(slot_);
    return static_cast<int>(inkHash(colour) & 0xffff);
}

// Both colours are read and tested before the write, so a refusal leaves this one unchanged and
// blending a colour with itself works. The negated test also refuses a NaN percentage.
void HostColor::BlendWith(const HostColor& other, double percent) {
    if (!other.slot_) throw HostError("颜色不存在");
    if (!(percent >= 0 && percent <= 100)) throw HostError("混合比例超出范围");
    const Colour colour = readSlot(slot_);
    const Colour with = other.slot_->read();
    if (colour.type == ColorType::None || with.type == ColorType::None) throw HostError("没有颜色可以混合");
    slot_->write(drawing::blendColours(colour, with, percent));
}

std::string HostColor::ToString() const {
    const Colour colour = readSlot(slot_);
    return drawing::colourToString(colour);
}

// Text that can't be parsed returns false and keeps the old colour. A missing slot throws instead,
// before the text is looked at.
bool HostColor::FromString(const std::string& text) {
    if (!slot_) throw HostError("颜色不存在");
    const auto parsed = drawing::parseColour(text);
    if (!parsed) return false;
    slot_->write(*parsed);
    return true;
}

std::array<int, 8> HostColor::GetModelFields() const {
    const Colour colour = readSlot(slot_);
    const auto fields = drawing::modelFields(colour);
    // Starts as zeros, so numbers that modelFields() doesn't supply stay 0.
    std::array<int, 8> result{};
    std::copy(fields.begin(), fields.end(), result.begin());
    return result;
}

void HostColor::SetModelFields(const std::array<int, 8>& fields) {
    if (!slot_) throw HostError("颜色不存在");
    drawing::ModelFields values{};
    std::copy(fields.begin(), fields.end(), values.begin());
    // A spot colour finds its ink among the inks of its own document.
    std::vector<drawing::Ink> inks;
    // A free slot has no document, so the list stays empty and there are no inks to match against.
    if (const auto& document = slot_->document()) {
        const drawing::Drawing all = document->model.snapshot();
        std::function<void(const drawing::Colour&)> note = [&](const drawing::Colour& colour) {
            if (colour.ink && std::find(inks.begin(), inks.end(), *colour.ink) == inks.end())
                inks.push_back(*colour.ink);
        };
        // A std::function because the lambda calls itself, which one held by auto couldn't do by
        // name. Nested contents are followed to any depth, but those not parsed are passed over
        // along with their inks.
        std::function<void(const drawing::Shape&)> walk = [&](const drawing::Shape& shape) {
            note(shape.fill->colour);
            note(shape.outline->colour);
            if (shape.contents && shape.contents->isParsed())
                for (const auto& member : shape.contents->shapes()) walk(member);
        };
        for (const auto& page : all.pages)
            for (const auto& layer : page.layers)
                for (const auto& shape : layer.shapes) walk(shape);
    }
    const auto colour = drawing::colourFromModelFields(values, inks);
    if (!colour) throw HostError("未知的颜色模式");
    slot_->write(*colour);
}

bool HostColor::PickFromDialog() {
    // Read before the prompt, so that a missing slot throws before the user is asked and the
    // present colour can be offered as the default text.
    const Colour colour = readSlot(slot_);
    const auto answer = prompter().input("请输入颜色（如 CMYK,USER,0,0,0,100,0）", "选择颜色",
                                         drawing::colourToString(colour));
    // No answer and an answer that can't be parsed look alike to the caller: both return false and
    // leave the colour as it was.
    if (!answer) return false;
    const auto parsed = drawing::parseColour(*answer);
    if (!parsed) return false;
    slot_->write(*parsed);
    return true;
}

}  // namespace ovelin
