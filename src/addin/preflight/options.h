#pragma once

#include <array>
#include <optional>
#include <string>

// The preflight check's choices: what to look for (Fd_Ch), what to repair (Rp_Ch), the limits and
// numbers (Fd_T) and the page scope, with the defaults the palette starts with. Three of them are kept
// in the settings "Check_Op", "Check_Rp" and "CF_Set", each field behind one blank.

namespace ovelin {

struct PreflightOptions {
    std::array<int, 24> find = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 0, 1, 1, 1, 1};
    std::array<int, 24> repair = {0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0};
    std::array<std::string, 15> limits = {"10000", "0.001", "72",   "2400", "75",  "67", "68", "90",
                                          "0.1",   "300",   "1200", "350",  "0.1", "1",  "1"};
    std::string scope = "当前页";  ///< "全部页", "当前页" or "自定页".
    std::string bitmapMode;        ///< The target mode of bitmap repairs, as the combo shows it.

    bool finds(int box) const { return find[static_cast<size_t>(box)] != 0; }
    bool repairs(int box) const { return repair[static_cast<size_t>(box)] != 0; }
    /// The number the limit's text starts with, 0 when none.
    double lenient(int box) const;
    /// The limit when its text is a number.
    std::optional<double> strict(int box) const;
    /// Empty when the outline widths and the resolutions that repairs give are within what a PDF and a
    /// bitmap hold; else the refusal naming the box.
    std::string refusal() const;

    /// Fills the kept choices from the settings; an empty value leaves its boxes as they are.
    void read();
    void write() const;
};

/// The kept values, as written: " 1 1 0 ...".
std::string checkOpValue(const PreflightOptions& options);
std::string checkRpValue(const PreflightOptions& options);
std::string cfSetValue(const PreflightOptions& options);
/// Reads the three values into the options (none: left as they are).
void applyStored(PreflightOptions& options, const std::optional<std::string>& checkOp,
                 const std::optional<std::string>& checkRp, const std::optional<std::string>& cfSet);

}  // namespace ovelin
