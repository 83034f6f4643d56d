/*
 * Fills a ColourConfig from defaults or the settings store and writes it back, one text per key.
 * Host failures and failed writes are swallowed, so a colour the host cannot set does not stop the
 * settings after it. The constructor and load() both let the current selection decide whether
 * Scope is 3.
 */
#include "addin/shared/colour_config.h"

#include "addin/shared/numbers.h"
#include "platform/settings.h"

namespace ovelin {
namespace {

bool somethingSelected() {
    try {
        return HostApplication().SelectionRange().Count() > 0;
    } catch (const HostError&) {
        return false;
    }
}

void writeQuietly(const char* key, const std::string& value) {
    try {
        writeSetting(key, value);
    } catch (const std::exception&) {
    }
}

void loadColour(HostColor& colour, const char* key) {
    const std::string text = readSetting(key).value_or(kBlackColourText);
    const auto fields = colourFieldsFromText(text);
    if (!fields) return;
    try {
        // The version is asked only when the remainder is 31 or more. The default text starts with
        // 138A, which is 5002, so its remainder 2 leads to SetModelFields on any version.
        if ((*fields)[0] % 1000 >= 31 && HostApplication().VersionMajor() < 11)
            colour.CMYKAssign(0, 0, 0, 100);
        else
            colour.SetModelFields(*fields);
    } catch (const HostError&) {
    }
}

void loadFlag(bool& flag, const char* key) {
    // A missing key leaves the flag as it is; text without a leading number, such as "true", reads
    // as 0 and clears it.
    if (const auto text = readSetting(key)) flag = leadingNumber(*text) != 0;
}

}  // namespace

ColourConfig::ColourConfig() {
    try {
        HostApplication application;
        Find = application.CreateCMYKColor(0, 0, 0, 100);
        Replace = application.CreateCMYKColor(0, 0, 0, 100);
    } catch (const HostError&) {
    }
    Scope = somethingSelected() ? 3 : 1;
}

void ColourConfig::save() const {
    // When Find's fields cannot be read, neither colour is written, but the flags and Scope below
    // still are.
    try {
        writeQuietly("Find", colourFieldsText(Find.GetModelFields()));
        writeQuietly("Replace", colourFieldsText(Replace.GetModelFields()));
    } catch (const HostError&) {
    }
    writeQuietly("PreserveTints", PreserveTints ? "1" : "0");
    writeQuietly("ReplaceFills", ReplaceFills ? "1" : "0");
    writeQuietly("ReplaceOutlines", ReplaceOutlines ? "1" : "0");
    writeQuietly("ReplaceInsideText", ReplaceInsideText ? "1" : "0");
    writeQuietly("AutoClose", AutoClose ? "1" : "0");
    writeQuietly("ClosePalettes", ClosePalettes ? "1" : "0");
    writeQuietly("Scope", formatNumber(Scope));
}

void ColourConfig::load() {
    loadColour(Find, "Find");
    loadColour(Replace, "Replace");
    loadFlag(PreserveTints, "PreserveTints");
    loadFlag(ReplaceFills, "ReplaceFills");
    loadFlag(ReplaceOutlines, "ReplaceOutlines");
    loadFlag(ReplaceInsideText, "ReplaceInsideText");
    loadFlag(AutoClose, "AutoClose");
    loadFlag(ClosePalettes, "ClosePalettes");
    if (const auto text = readSetting("Scope")) {
        const long long scope = roundHalfEven(leadingNumber(*text));
        Scope = scope < 0 || scope > 3 ? 1 : static_cast<int>(scope);
    }
    // A stored 3 may outlive its selection, so with nothing selected it becomes 1; 0 to 2 stay.
    if (somethingSelected())
        Scope = 3;
    else if (Scope == 3)
        Scope = 1;
}

}  // namespace ovelin
