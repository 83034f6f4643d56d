/*
 * Turns the four stored bleed values into dialog state and back, and into the options of a run.
 * Each value is a line of fields known only by position, so the writer and the two readers must
 * agree on the order. The readers differ in strictness: the dialog loader skips a field it cannot
 * take and carries on, while the options reader returns at the first bad truth field or short
 * value with a message and no options. They also take some choices from different fields of the
 * same value.
 */
#include "addin/bleed/settings.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "addin/shared/names.h"
#include "addin/shared/numbers.h"
#include "platform/settings.h"

namespace ovelin {
namespace {

// The order is that of the members of StoredBleed; read() and write() pair keys with members by
// position alone.
constexpr const char* kKeys[] = {"Bleed", "Bmt_Bleed", "Shp_Bleed", "Bleed_Ty"};

std::string truthText(bool value) { return value ? "True" : "False"; }

/// Sets one button of a pair or trio as a radio button takes it: selecting it clears the others.
template <size_t N>
void setRadio(std::array<bool, N>& buttons, size_t index, const std::string& field) {
    const auto value = readTruth(field);
    if (!value) return;
    // Clearing comes before setting, so of several true fields the last read wins: "True True"
    // ends as {false, true}. A false field clears only its own button, so "False False" leaves
    // none selected.
    if (*value) buttons.fill(false);
    buttons[index] = *value;
}

void setCheck(int& box, const std::string& field) {
    // Halves go to the even neighbour: 0.5 gives 0 and 1.5 gives 2.
    if (const auto value = strictNumber(field)) box = static_cast<int>(roundHalfEven(*value));
}

/// A stored value split into fields; none when it is absent. Some keys count as absent when blank.
std::optional<std::vector<std::string>> fieldsOf(const std::optional<std::string>& value, bool trimFirst) {
    if (!value) return std::nullopt;
    const std::string text = trimFirst ? trimmed(*value) : *value;
    if (text.empty()) return std::nullopt;
    return splitAtBlanks(text);
}

}  // namespace

StoredBleed StoredBleed::read() {
    return {readSetting(kKeys[0]), readSetting(kKeys[1]), readSetting(kKeys[2]), readSetting(kKeys[3])};
}

void StoredBleed::write() const {
    const std::optional<std::string>* values[] = {&bleed, &bitmap, &kinds, &type};
    // A value that is none is skipped, so whatever is stored under its key stays.
    for (int i = 0; i < 4; ++i)
        if (*values[i]) writeSetting(kKeys[i], **values[i]);
}

std::optional<bool> readTruth(const std::string& field) {
    std::string lower = trimmed(field);
    // The lambda takes unsigned char because tolower is undefined for negative values, which the
    // bytes of non-ASCII text can be where char is signed.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (lower == "true") return true;
    if (lower == "false") return false;
    if (const auto number = strictNumber(lower)) return *number != 0;
    return std::nullopt;
}

BleedDialogState loadBleedDialog(const StoredBleed& stored, BleedDialogState state) {
    if (const auto f = fieldsOf(stored.bleed, false)) {
        const auto field = [&](size_t i) -> const std::string* { return i < f->size() ? &(*f)[i] : nullptr; };
        if (field(0)) state.boxes[0] = *field(0);
        if (field(1)) state.boxes[1] = *field(1);
        if (field(2)) setRadio(state.mode, 0, *field(2));
        if (field(3)) setRadio(state.mode, 1, *field(3));
        // With seven fields or fewer the trim buttons and the last three boxes stay as they were;
        // exactly eight fill all of these but box 6.
        if (f->size() > 7) {
            if (field(4)) setRadio(state.trim, 0, *field(4));
            if (field(5)) setRadio(state.trim, 1, *field(5));
            if (field(6)) state.boxes[4] = *field(6);
            if (field(7)) state.boxes[5] = *field(7);
            if (field(8)) state.boxes[6] = *field(8);
        }
    }
    if (const auto f = fieldsOf(stored.bitmap, false)) {
        for (size_t i = 0; i < 3 && i < f->size(); ++i) setRadio(state.merge, i, (*f)[i]);
        if (f->size() > 3) state.boxes[2] = (*f)[3];
    }
    if (const auto f = fieldsOf(stored.kinds, false)) {
        for (size_t i = 0; i < 3 && i < f->size(); ++i) setCheck(state.kinds[i], (*f)[i]);
        if (f->size() > 3) state.boxes[3] = (*f)[3];
    }
    if (const auto f = fieldsOf(stored.type, false)) {
        // A value of two fields leaves the third switch as it was: 1 in an untouched dialog,
        // matching the true that readBleedOptions assumes there.
        const size_t read = f->size() > 2 ? 3 : std::min<size_t>(2, f->size());
        for (size_t i = 0; i < read; ++i) setCheck(state.switches[i], (*f)[i]);
    }
    return state;
}

StoredBleed saveBleedDialog(const BleedDialogState& s) {
    // The merge choice is stored twice: the dialog reads back the three truth fields, the command
    // only this letter, so both must come from the same buttons.
    const std::string letter = s.merge[0] ? "X" : s.merge[1] ? "O" : s.merge[2] ? "N" : "";
    StoredBleed stored;
    // An untouched dialog gives "3 0.2 True False True False 0.3 10 0.3". Of each truth pair the
    // command reads only the first, fields 2 and 4.
    stored.bleed = storedField(s.boxes[0]) + " " + storedField(s.boxes[1]) + " " + truthText(s.mode[0]) +
                   " " + truthText(s.mode[1]) + " " + truthText(s.trim[0]) + " " + truthText(s.trim[1]) +
                   " " + joinFields({s.boxes[4], s.boxes[5], s.boxes[6]});
    stored.bitmap = truthText(s.merge[0]) + " " + truthText(s.merge[1]) + " " + truthText(s.merge[2]) + " " +
                    storedField(s.boxes[2]) + " " + letter;
    stored.kinds = formatNumber(s.kinds[0]) + " " + formatNumber(s.kinds[1]) + " " +
                   formatNumber(s.kinds[2]) + " " + storedField(s.boxes[3]);
    stored.type =
        formatNumber(s.switches[0]) + " " + formatNumber(s.switches[1]) + " " + formatNumber(s.switches[2]);
    return stored;
}

BleedOptionsRead readBleedOptions(const StoredBleed& stored) {
    BleedOptions o;
    // The returned text doubles as the failure flag: empty means the field was taken, otherwise
    // `into` is unchanged and the text names key and field.
    const auto truth = [](const std::string& field, const char* key, bool& into) {
        const auto value = readTruth(field);
        if (value) into = *value;
        return value ? std::string() : std::string("设置“") + key + "”的“" + field + "”不是真假值";
    };
    const auto tooShort = [](const char* key) {
        return BleedOptionsRead{std::nullopt, std::string("设置“") + key + "”的项数不够"};
    };

    if (const auto f = fieldsOf(stored.bleed, true)) {
        if (f->size() < 3) return tooShort("Bleed");
        o.bleed = leadingNumber((*f)[0]);
        o.trim = leadingNumber((*f)[1]);
        if (auto error = truth((*f)[2], "Bleed", o.mirror); !error.empty()) return {std::nullopt, error};
        if (f->size() >= 9) {
            if (auto error = truth((*f)[4], "Bleed", o.trimBitmapsOnly); !error.empty())
                return {std::nullopt, error};
            o.deviation = leadingNumber((*f)[6]);
            o.stretch = leadingNumber((*f)[7]);
            o.inwardShift = leadingNumber((*f)[8]);
        } else {
            // Values of three to eight fields get these two figures, while the deviation keeps its
            // 0.3 and trimBitmapsOnly stays false. With no stored value at all, both stay 0.
            o.stretch = 4;
            o.inwardShift = 0.3;
        }
    }
    bool resolutionStored = false;
    if (const auto f = fieldsOf(stored.bitmap, true)) {
        if (f->size() < 5) return tooShort("Bmt_Bleed");
        const std::string letter = (*f)[4];
        // Any letter but a capital X or O means 'N', whereas an absent key leaves the default 'X'.
        o.mergeLetter = letter == "X" ? 'X' : letter == "O" ? 'O' : 'N';
        o.resolution = leadingNumber((*f)[3]);
        resolutionStored = true;
    }
    if (const auto f = fieldsOf(stored.kinds, true)) {
        if (f->size() < 4) return tooShort("Shp_Bleed");
        if (auto error = truth((*f)[0], "Shp_Bleed", o.weldFountains); !error.empty())
            return {std::nullopt, error};
        // Fields 1 and 2 are read as numbers, so unlike field 0 they cannot end the read with a
        // message.
        o.weldSolids = leadingNumber((*f)[1]) != 0;
        o.weldClips = leadingNumber((*f)[2]) != 0;
        o.outlineLimit = leadingNumber((*f)[3]);
    }
    // Not trimmed first, so a value of blanks alone is not taken as absent here, as it is for the
    // other three keys.
    if (const auto f = fieldsOf(stored.type, false)) {
        if (f->size() < 2) return tooShort("Bleed_Ty");
        if (auto error = truth((*f)[0], "Bleed_Ty", o.insideGroups); !error.empty())
            return {std::nullopt, error};
        if (auto error = truth((*f)[1], "Bleed_Ty", o.insideClips); !error.empty())
            return {std::nullopt, error};
        // Being stored is what turns this on: an absent key leaves it false, two fields make it
        // true, and a third field decides for itself.
        o.wholeToBitmap = true;
        if (f->size() >= 3)
            if (auto error = truth((*f)[2], "Bleed_Ty", o.wholeToBitmap); !error.empty())
                return {std::nullopt, error};
    }
    // Bitmaps are made at this resolution only in these modes; a stored one must be usable there.
    if (resolutionStored && o.resolution <= 0 && (o.wholeToBitmap || o.trimBitmapsOnly))
        return {std::nullopt, "位图精度必须大于0"};
    return {o, {}};
}

}  // namespace ovelin
