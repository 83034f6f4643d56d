#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The table of variable data: row 1 names the fields, every later row is one record. Tables are
// read in process, as text; nothing in a table is ever run.

namespace ovelin {

/// A sheet's cells as text, row by row from row 1; rows may be of any length.
using TableCells = std::vector<std::vector<std::string>>;

struct VarTable {
    static constexpr int kMaxColumns = 10;
    static constexpr int kMaxRows = 500;  ///< The header row counted, so at most 499 records.

    std::vector<std::string> headers;
    /// One value per header in each record.
    std::vector<std::vector<std::string>> records;

    int columnCount() const { return int(headers.size()); }
    int recordCount() const { return int(records.size()); }
    /// The 0-based column whose header with "@" in front is `name`, else -1.
    int columnNamed(std::string_view name) const;
};

/// The table that the cells hold: the columns up to the last filled header among the first ten, the
/// rows up to the last row among the first 500 whose first cell is filled. Blank cells between stay,
/// as empty values. A cell holding a space or 0 is filled.
VarTable tableFromCells(const TableCells& cells);

struct TableRead {
    std::optional<VarTable> table;
    std::string error;  ///< Why there is no table, for the operator.
};

/// Reads ".xls" (the first sheet; numbers as a spreadsheet shows them by default, 12 and not 12.0) or
/// ".txt" (tab-separated, fields in double quotes may hold tabs, line breaks and doubled quotes).
TableRead readTable(const std::string& path);

/// The cells of tab-separated text: UTF-8 or UTF-16 by its byte-order mark, else UTF-8 when it is
/// valid, else GB18030.
TableCells cellsOfText(std::string_view bytes);

}  // namespace ovelin
