#include "addin/preflight/options.h"

#include <cmath>

#include "addin/shared/limits.h"
#include "addin/shared/names.h"
#include "addin/shared/numbers.h"
#include "platform/settings.h"

namespace ovelin {
namespace {

template <size_t N>
std::string spaced(const std::array<int, N>& boxes, size_t count) {
    std::string value;
    for (size_t i = 0; i < count; ++i) value += " " + formatNumber(boxes[i]);
    return value;
}

std::optional<std::vector<std::string>> fieldsOf(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    const std::string text = trimmed(*value);
    if (text.empty()) return std::nullopt;
    return splitAtBlanks(text);
}

template <size_t N>
void readBoxes(std::array<int, N>& boxes, size_t count, const std::optional<std::string>& value) {
    const auto fields = fieldsOf(value);
    if (!fields) return;
    for (size_t i = 0; i < count && i < fields->size(); ++i)
        if (const auto number = strictNumber((*fields)[i]))
            boxes[i] = static_cast<int>(roundHalfEven(*number));
}

}  // namespace

double PreflightOptions::lenient(int box) const { return leadingNumber(limits[static_cast<size_t>(box)]); }

std::string PreflightOptions::refusal() const {
    // The width up to which an outline is a hairline: with none, or one below 0, no hairline is found.
    if (finds(1))
        if (const BoxNumber limit = boxNumber("细线边框", limits[1], 0, kLargestPageMm); !limit)
            return limit.refusal;
    // The repaired width of hairlines, from the check's box and from the findings' own; a repair to a
    // width of none would leave the thinnest line a platesetter makes.
    if (finds(1) && repairs(0)) {
        if (std::string refusal = refuseLineWidth("细边框", lenient(8)); !refusal.empty()) return refusal;
    } else if (std::string refusal = refuseLength("细边框", std::abs(lenient(8))); !refusal.empty()) {
        return refusal;
    }
    // The resolutions that low and high resolution bitmaps are painted anew at.
    if (finds(2) && repairs(1))
        if (std::string refusal = refuseResolution("低精度", double(roundHalfEven(lenient(9))));
            !refusal.empty())
            return refusal;
    if (finds(3) && repairs(2))
        if (std::string refusal = refuseResolution("高精度", double(roundHalfEven(lenient(10) - 5)));
            !refusal.empty())
            return refusal;
    return refuseLength("线宽", std::abs(lenient(12)));
}

std::optional<double> PreflightOptions::strict(int box) const {
    return strictNumber(limits[static_cast<size_t>(box)]);
}

std::string checkOpValue(const PreflightOptions& options) { return spaced(options.find, 24); }
std::string checkRpValue(const PreflightOptions& options) { return spaced(options.repair, 12); }

std::string cfSetValue(const PreflightOptions& options) {
    // A typed blank or an emptied box must not shift the fields after it.
    std::string value;
    for (size_t i = 0; i < 11; ++i) value += " " + storedField(options.limits[i]);
    return value;
}

void applyStored(PreflightOptions& options, const std::optional<std::string>& checkOp,
                 const std::optional<std::string>& checkRp, const std::optional<std::string>& cfSet) {
    readBoxes(options.find, 24, checkOp);
    readBoxes(options.repair, 12, checkRp);
    if (const auto fields = fieldsOf(cfSet))
        for (size_t i = 0; i < 11 && i < fields->size(); ++i) options.limits[i] = (*fields)[i];
}

void PreflightOptions::read() {
    applyStored(*this, readSetting("Check_Op"), readSetting("Check_Rp"), readSetting("CF_Set"));
}

void PreflightOptions::write() const {
    writeSetting("Check_Op", checkOpValue(*this));
    writeSetting("Check_Rp", checkRpValue(*this));
    writeSetting("CF_Set", cfSetValue(*this));
}

}  // namespace ovelin
