#pragma once

#include <array>
#include <optional>
#include <string>

// The four stored values of the automatic bleed ("Bleed", "Bmt_Bleed", "Shp_Bleed", "Bleed_Ty"): how the
// settings dialog shows and writes them, and how the command reads them. Each value is a list of fields
// joined by single blanks.

namespace ovelin {

/// The four values as stored; none where a key was never written.
struct StoredBleed {
    std::optional<std::string> bleed;
    std::optional<std::string> bitmap;  ///< "Bmt_Bleed".
    std::optional<std::string> kinds;   ///< "Shp_Bleed".
    std::optional<std::string> type;    ///< "Bleed_Ty".

    static StoredBleed read();
    void write() const;
};

/// What the settings dialog holds, named after its controls; the defaults are an untouched dialog's.
struct BleedDialogState {
    /// Off_T(0) to Off_T(6): bleed, automatic trim, resolution, outline limit, deviation, stretch factor,
    /// inward shift.
    std::array<std::string, 7> boxes = {"3", "0.2", "450", "0.5", "0.3", "10", "0.3"};
    std::array<bool, 2> mode = {true, false};          ///< Rd_ty: "对镜方式", "拉伸方式".
    std::array<bool, 2> trim = {true, false};          ///< Xu_ty: "位图修边", "全部修边".
    std::array<bool, 3> merge = {true, false, false};  ///< Bmt_Bty: "不合并", "原位图dpi", "新位图".
    std::array<int, 3> kinds = {0, 1, 0};     ///< Shp_ty: "渐变色块", "纯色块", "精确容器".
    std::array<int, 3> switches = {0, 0, 1};  ///< ChK_ty: inside groups, inside clips, all to bitmap.
};

/// Fills the dialog from what is stored: a missing field, or one that its control cannot take, leaves
/// that control as it was.
BleedDialogState loadBleedDialog(const StoredBleed& stored, BleedDialogState state = {});

/// What the dialog writes. A box's text is written without blanks, and an empty box as "0", so that a
/// field never splits or vanishes.
StoredBleed saveBleedDialog(const BleedDialogState& state);

/// The options of one automatic bleed run, read from the stored values with the command's defaults.
struct BleedOptions {
    double bleed = 3;    ///< b, on every side.
    double trim = 0.2;   ///< t, taken off per side that lies at the edge.
    bool mirror = true;  ///< Otherwise stretched by `stretch`.
    bool trimBitmapsOnly = false;
    double deviation = 0.3;  ///< d: how near an edge counts as on it.
    double stretch = 0;      ///< k.
    double inwardShift = 0;  ///< i: how far the pieces reach back over their shape.
    char mergeLetter = 'X';  ///< 'X' none, 'O' at the bitmap's own resolution, 'N' at `resolution`.
    double resolution = 450;
    bool weldFountains = false;
    bool weldSolids = false;
    bool weldClips = false;
    double outlineLimit = 0.5;
    bool insideGroups = false;
    bool insideClips = false;
    bool wholeToBitmap = false;

    /// How many times wider (or higher) a piece is than the strip of the shape it repeats.
    double factor() const { return mirror ? 1 : stretch; }
};

/// Reads the options, or says what is wrong with a stored value (a truth field that is none, a value with
/// too few fields, a resolution of 0 or less where one is stored).
struct BleedOptionsRead {
    std::optional<BleedOptions> options;
    std::string error;
};
BleedOptionsRead readBleedOptions(const StoredBleed& stored);

/// A truth field: "True"/"False" in any case, or a number, not 0 being true.
std::optional<bool> readTruth(const std::string& field);

}  // namespace ovelin
