#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "addin/vardata/table.h"
#include "host/host.h"

// Numbered and personalised copies of the operator's template, one per record, laid out in a grid
// over as many sheets as they need. The template's parts are found by their names: "@Nob" the serial
// number, "@aP" the container, "@" and a column header a field; a header holding "图片" names a picture.

namespace ovelin {

struct SerialFormat {
    std::string prefix;
    std::string suffix;
    long long start = 1;
    int width = 0;  ///< Serial numbers shorter than this get leading zeros when `pad` is on.
    bool pad = true;
};

/// The serial text of the copy at 0-based `index`.
std::string serialText(const SerialFormat& format, long long index);

struct CardSheetOptions {
    std::optional<double> across;  ///< Copies across; none when the box holds no number.
    std::optional<double> down;
    std::optional<double> gapX;
    std::optional<double> gapY;
    std::optional<double> margin;  ///< From the marks to the page edge.
    bool marks = false;
    double bleed = 0;
    double markLength = 0;
    double markOffset = 0;
    double markWidth = 0;
};

/// The sheet for a cell of `width` by `height`, worked out without a document.
struct CardSheet {
    int across = 1;
    int down = 1;
    double gapX = 0;
    double gapY = 0;
    int perPage = 1;
    double gridWidth = 0;
    double gridHeight = 0;
    double margin = 0;  ///< The page margin and the mark space.
    double pageWidth = 0;
    double pageHeight = 0;
    int pages = 1;
};

/// The plan, or the operator's message when a box holds no usable value. Counts are rounded to whole
/// numbers, halves to even.
struct CardSheetPlanned {
    std::optional<CardSheet> plan;
    std::string error;
};
/// The most copies one run makes.
constexpr long long kMostCopies = 32767;
CardSheetPlanned planCardSheet(const CardSheetOptions& options, double width, double height,
                               long long copies);

/// Where the unit at 0-based `index` goes: the sheet, counted from 0, and its cell's offset from the
/// first cell, right and down, for cells of `width` by `height`.
struct CellPlace {
    int page = 0;
    double right = 0;
    double down = 0;
};
CellPlace cellOf(const CardSheet& plan, long long index, double width, double height);

struct VarDataOptions {
    SerialFormat serial;
    long long copies = 0;
    bool container = false;  ///< Each copy goes into a copy of the template's "@aP" shape.
    CardSheetOptions sheet;
    const VarTable* table = nullptr;  ///< Null, or without records: no field is filled and the count is free.
    std::string pictureFolder;        ///< Where the pictures of the table are; values outside it are missing.
};

struct VarDataHooks {
    /// After each copy and each sheet: what is done of how many, and the status text.
    std::function<void(long long done, long long total, const std::string& status)> progress;
    /// Draws the crop marks on the active page, labelled with `note`, around what its active layer holds.
    std::function<void(HostDocument document, const std::string& note)> marks;
};

struct VarDataResult {
    bool made = false;
    std::string message;        ///< The refusal or failure; empty when the copies were made.
    bool refusedCount = false;  ///< The count is above the table's records.
    int pages = 0;
    long long copies = 0;
    std::string status;  ///< "共生成3页流水编号".
};

/// Makes the copies as one undo step "生成流水码". With nothing selected the active layer's shapes are
/// the template. Every box is checked before anything changes; a host failure takes the whole run back.
VarDataResult generateVarData(HostDocument document, const VarDataOptions& options,
                              const VarDataHooks& hooks = {});

/// Whether `value`, taken within `folder`, stays inside it (subfolders allowed); gives the full path.
std::optional<std::string> pictureInFolder(const std::string& folder, const std::string& value);

}  // namespace ovelin
