/*
 * Turns an .xls workbook or a .txt file into a VarTable. readTable picks the reader by extension;
 * both readers produce plain TableCells, and tableFromCells alone decides where the table ends.
 * Text is brought to UTF-8 by decodeText before parseTabbed splits it, so the splitter deals with
 * one encoding. A reader that fails returns no table and a message that ends with the path, while
 * an empty sheet or text gives a table with no headers and no records.
 */
#include "addin/vardata/table.h"

#include <freexl.h>
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>

#include "addin/shared/numbers.h"

namespace ovelin {
namespace {

// Places beyond a short row or the last row count as blank, so callers need no bounds checks.
bool filled(const TableCells& cells, size_t row, size_t column) {
    return row < cells.size() && column < cells[row].size() && !cells[row][column].empty();
}

// The result keeps its dot: "List.XLS" gives ".xls". A dot before the last slash belongs to a
// folder, so "v1.2/list" gives an empty string, which readTable turns down.
std::string lowerExtension(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string extension = path.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return extension;
}

// decodeText relies on a strict answer here, since text without a mark is taken for GB18030 only
// when it fails this test. Empty input and plain ASCII pass.
bool validUtf8(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        int more = 0;
        unsigned int code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            more = 1, code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2, code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3, code = c & 0x07;
        } else {
            return false;
        }
        // i + more is the index of the sequence's last byte, so a sequence cut off by the end of
        // the text fails before it is read.
        if (i + more >= bytes.size()) return false;
        for (int k = 1; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // The smallest code point for each count of continuation bytes. C0 AF decodes to 0x2F,
        // below 0x80, and is refused as overlong.
        const unsigned int least[] = {0, 0x80, 0x800, 0x10000};
        if (code < least[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += more + 1;
    }
    return true;
}

/// `bytes` in `encoding` as UTF-8; none when they are not valid in it.
std::optional<std::string> toUtf8(std::string_view bytes, const char* encoding) {
    iconv_t converter = iconv_open("UTF-8", encoding);
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out(bytes.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* to = out.data();
    size_t outLeft = out.size();
    bool ok = true;
    // iconv moves `in` and `to` forward itself, so a full buffer (E2BIG) loses nothing: it is
    // doubled and the conversion goes on. An invalid or cut-off sequence sets another errno and
    // ends as a failure.
    while (inLeft > 0) {
        if (iconv(converter, &in, &inLeft, &to, &outLeft) != size_t(-1)) continue;
        if (errno != E2BIG) {
            ok = false;
            break;
        }
        // Resizing may move the storage, so the write position is kept as a count and made a
        // pointer again afterwards.
        const size_t used = size_t(to - out.data());
        out.resize(out.size() * 2);
        to = out.data() + used;
        outLeft = out.size() - used;
    }
    iconv_close(converter);
    if (!ok) return std::nullopt;
    out.resize(size_t(to - out.data()));
    return out;
}

// A mark is cut off, or it would become part of the first header. Bytes that cannot be converted
// give empty text, and so a table without headers.
std::string decodeText(std::string_view bytes) {
    const auto startsWith = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
    if (startsWith("\xEF\xBB\xBF")) return std::string(bytes.substr(3));
    if (startsWith("\xFF\xFE")) return toUtf8(bytes.substr(2), "UTF-16LE").value_or("");
    if (startsWith("\xFE\xFF")) return toUtf8(bytes.substr(2), "UTF-16BE").value_or("");
    if (validUtf8(bytes)) return std::string(bytes);
    return toUtf8(bytes, "GB18030").value_or("");
}

// A quote opens a quoted field only as the field's first character; later in an unquoted field it
// is kept, so 5"x7 stays as it is. A blank line gives a row with one empty field.
TableCells parseTabbed(std::string_view text) {
    TableCells cells;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    bool fieldStarted = false;
    const auto endField = [&] {
        row.push_back(std::move(field));
        field.clear();
        fieldStarted = false;
    };
    const auto endRow = [&] {
        endField();
        cells.push_back(std::move(row));
        row.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c != '"') {
                field += c;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                // The pair stands for one quote, so the second is skipped: "a""b" gives a"b.
                field += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == '"' && !fieldStarted) {
            // fieldStarted is set too, so that an empty quoted field at the very end of the text
            // still makes a row.
            quoted = fieldStarted = true;
        } else if (c == '\t') {
            endField();
        } else if (c == '\r' || c == '\n') {
            // CR LF is one line end; without the skip an extra blank row would follow each such
            // line.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            endRow();
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    // The last row may lack a line end. After a final line end all three tests fail and no row is
    // added; after a final tab the row is not empty and gets its empty last field.
    if (fieldStarted || !field.empty() || !row.empty()) endRow();
    return cells;
}

/// Closes the workbook on every way out.
struct Workbook {
    const void* handle = nullptr;
    ~Workbook() {
        if (handle) freexl_close(handle);
    }
};

// Other cell types, such as empty cells, become empty text and so count as blank in
// tableFromCells.
std::string cellText(const FreeXL_CellValue& cell) {
    switch (cell.type) {
    case FREEXL_CELL_INT: return formatNumber(static_cast<long long>(cell.value.int_value));
    case FREEXL_CELL_DOUBLE: return formatNumber(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: return cell.value.text_value ? cell.value.text_value : "";
    default: return {};
    }
}

TableRead readWorkbook(const std::string& path) {
    const std::string damaged = "无法读取表格文件（文件已损坏或不是Excel2003文件）：" + path;
    Workbook book;
    if (freexl_open(path.c_str(), &book.handle) != FREEXL_OK) return {std::nullopt, damaged};
    unsigned int sheets = 0;
    if (freexl_get_info(book.handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0 ||
        freexl_select_active_worksheet(book.handle, 0) != FREEXL_OK)
        return {std::nullopt, damaged};
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(book.handle, &rows, &columns) != FREEXL_OK)
        return {std::nullopt, damaged};
    // Cut before the grid is allocated, so a sheet with huge dimensions costs no more than the
    // table can hold.
    rows = std::min<unsigned int>(rows, VarTable::kMaxRows);
    columns = std::min<unsigned short>(columns, VarTable::kMaxColumns);
    TableCells cells(rows, std::vector<std::string>(columns));
    for (unsigned int r = 0; r < rows; ++r)
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell{};
            // One unreadable cell fails the whole read, so no half-filled table gets out.
            if (freexl_get_cell_value(book.handle, r, c, &cell) != FREEXL_OK) return {std::nullopt, damaged};
            cells[r][c] = cellText(cell);
        }
    return {tableFromCells(cells), {}};
}

TableRead readTabbed(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return {std::nullopt, "无法打开表格文件：" + path};
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) return {std::nullopt, "无法读取表格文件：" + path};
    return {tableFromCells(cellsOfText(bytes)), {}};
}

}  // namespace

// With headers "a" and "b", "@b" gives 1 and "b" gives -1. The length test comes first, so name[0]
// is read only when it exists. Of equal headers the first wins.
int VarTable::columnNamed(std::string_view name) const {
    for (size_t j = 0; j < headers.size(); ++j)
        if (name.size() == headers[j].size() + 1 && name[0] == '@' && name.substr(1) == headers[j])
            return int(j);
    return -1;
}

VarTable tableFromCells(const TableCells& cells) {
    VarTable table;
    size_t columns = 0;
    // The scan goes on past gaps: filled cells 1 and 3 give three columns, the second with an
    // empty header.
    for (size_t c = 0; c < size_t(VarTable::kMaxColumns); ++c)
        if (filled(cells, 0, c)) columns = c + 1;
    size_t rows = 0;
    for (size_t r = 0; r < size_t(VarTable::kMaxRows); ++r)
        if (filled(cells, r, 0)) rows = r + 1;
    // Short rows are padded with empty text, which keeps one value per header in each record.
    const auto value = [&](size_t r, size_t c) {
        return r < cells.size() && c < cells[r].size() ? cells[r][c] : std::string();
    };
    for (size_t c = 0; c < columns; ++c) table.headers.push_back(value(0, c));
    for (size_t r = 1; r < rows; ++r) {
        std::vector<std::string> record;
        for (size_t c = 0; c < columns; ++c) record.push_back(value(r, c));
        table.records.push_back(std::move(record));
    }
    return table;
}

TableCells cellsOfText(std::string_view bytes) { return parseTabbed(decodeText(bytes)); }

TableRead readTable(const std::string& path) {
    const std::string extension = lowerExtension(path);
    if (extension == ".xls") return readWorkbook(path);
    if (extension == ".txt") return readTabbed(path);
    return {std::nullopt, "只能导入Excel2003文件(*.xls)或文本文件(*.txt)：" + path};
}

}  // namespace ovelin
