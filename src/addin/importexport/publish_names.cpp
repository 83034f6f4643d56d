/*
 * Builds the folder names and PDF preset lists that publishing uses, from its arguments and
 * constant tables alone. The folder functions chain by plain joining: each result ends in "/", and
 * the next one relies on that. The preset functions turn a table into place and value pairs in
 * ascending place order, leaving out the null entries.
 */
#include "addin/importexport/publish.h"

#include "addin/shared/names.h"
#include "addin/shared/numbers.h"

namespace ovelin {
namespace {

/// The preset's columns: the value for 14, 15, 16 and 17, or null where a version writes nothing.
struct PresetRow {
    int place;
    // An empty string is still written to the settings, while null leaves the place untouched.
    const char* values[4];
};
constexpr PresetRow kPreset[] = {
    {1, {"0", "0", "0", "0"}},
    {2, {"", "", "1", ""}},
    {3, {"Administrator", "Admin", "Admin", "admin"}},
    {4, {"", "", "", ""}},
    {5, {"", "", "", ""}},
    {6, {"3", "2", "0", "3"}},
    {7, {"10", "10", "10", "10"}},
    {8, {"-1", "-1", "-1", "-1"}},
    {9, {"-1", "-1", "-1", "-1"}},
    {10, {"-1", "-1", "-1", "-1"}},
    {11, {"-1", "-1", "-1", "-1"}},
    {12, {"-1", "-1", "-1", "-1"}},
    {13, {"80", "80", "80", "80"}},
    {14, {"0", "-1", "-1", "-1"}},
    {15, {"1", "1", "1", "1"}},
    {16, {"0", "-1", "-1", "0"}},
    {17, {"0", "-1", "-1", "0"}},
    {18, {"0", "-1", "-1", "0"}},
    {19, {"200", "450", "450", "200"}},
    {20, {"600", "1200", "1200", "600"}},
    {21, {"200", "450", "450", "200"}},
    {22, {"-1", "-1", "-1", "-1"}},
    {23, {"-1", "-1", "-1", "-1"}},
    {24, {"0", "0", "0", "0"}},
    {25, {"0", "0", "0", "0"}},
    {26, {"0", "0", "0", "0"}},
    {27, {"-1", "-1", "-1", "-1"}},
    {28, {"0", "0", "0", "0"}},
    {29, {"-1", "-1", nullptr, nullptr}},
    {30, {"0", "0", "0", "0"}},
    {31, {"256", "256", "256", "256"}},
    {32, {"0", "0", "0", "0"}},
    {33, {"1", "6", "6", "6"}},
    {34, {"0", "0", "0", "0"}},
    {35, {"0", "31750", "31750", "31750"}},
    {36, {"0", "0", "0", "0"}},
    {37, {"0", "0", "0", "0"}},
    {38, {"0", "0", "0", "0"}},
    {39, {"0", "0", "0", "0"}},
    {40, {"0", "0", "0", "0"}},
    {41, {"1", "3", "3", "1"}},
    {42, {"-1", nullptr, nullptr, nullptr}},
    {43, {"0", "1", "1", "1"}},
    {44, {"", "", "", ""}},
    {45, {"0", "0", "0", "0"}},
    {46, {"10", "10", "10", "10"}},
    {47, {"0", "0", "0", "0"}},
    {48, {"0", "0", "0", "0"}},
    {49, {"0", "0", "0", "0"}},
    {50, {"0", "0", "0", "0"}},
    {51, {"", "", "", ""}},
    {52, {"", "", "", ""}},
    {53, {"0", "-1", nullptr, nullptr}},
    {54, {"0", "0", "1", "0"}},
    {55, {nullptr, "0", "0", "0"}},
    {56, {nullptr, nullptr, "95", "95"}},
};

}  // namespace

std::string folderSetting(const std::string& stored) {
    std::string folder = trimmed(stored);
    // Backslashes are turned before the end is tested, so "D:\Jobs\" becomes "D:/Jobs/" without a
    // second slash, and "D:\Jobs" gains one.
    for (char& c : folder)
        if (c == '\\') c = '/';
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// The root must already end in "/", as folderSetting leaves it, because nothing is put between it
// and the year.
std::string datedFolder(const std::string& root, int year, int month, int day) {
    return root + formatNumber(year) + "-" + formatNumber(month) + "-" + formatNumber(day) + "/";
}

std::string gripperSuffix(GripperSide side) {
    switch (side) {
    case GripperSide::Left: return "-0";
    case GripperSide::Top: return "-90";
    case GripperSide::Right: return "-180";
    case GripperSide::Bottom: return "";
    }
    // Reached only by a value outside the four enumerators, which then counts as no suffix.
    return "";
}

// With "R/2024-3-5/", a base name "Card" and the left side this gives "R/2024-3-5/Card-0/".
std::string documentFolder(const std::string& dated, const std::string& fileName, GripperSide side) {
    return dated + documentBaseName(fileName) + gripperSuffix(side) + "/";
}

std::vector<PdfPresetValue> fixedPdfPresetValues() {
    // The position is the place minus one, so a null must keep its slot: the one at place 42 is
    // skipped, and "1" after it still lands on 43. The values equal the column for version 15
    // above, so a change to one may be wanted in the other.
    static constexpr const char* kValues[] = {
        "0",  "",   "Admin", "",   "",    "2",    "10",    "-1", "-1", "-1", "-1", "-1", "80", "-1",
        "1",  "-1", "-1",    "-1", "450", "1200", "450",   "-1", "-1", "0",  "0",  "0",  "-1", "0",
        "-1", "0",  "256",   "0",  "6",   "0",    "31750", "0",  "0",  "0",  "0",  "0",  "3",  nullptr,
        "1",  "",   "0",     "10", "0",   "0",    "0",     "0",  "",   "",   "-1", "0",  "0",
    };
    std::vector<PdfPresetValue> preset;
    for (std::size_t i = 0; i < std::size(kValues); ++i)
        if (kValues[i]) preset.push_back({static_cast<int>(i) + 1, kValues[i]});
    return preset;
}

std::vector<PdfPresetValue> pdfPreset(int versionMajor) {
    // The clamp keeps the index within the four columns: 13 and 14 give 0, 15 gives 1, 16 gives 2,
    // 17 and 20 give 3.
    const int column = versionMajor <= 14 ? 0 : versionMajor >= 17 ? 3 : versionMajor - 14;
    std::vector<PdfPresetValue> preset;
    for (const PresetRow& row : kPreset)
        if (row.values[column]) preset.push_back({row.place, row.values[column]});
    return preset;
}

}  // namespace ovelin
