/*
 * Turns rows of cells into a complete workbook file in two layers. workbookStream lays out the
 * records, workbook-wide ones first and then the sheet, and writeWorkbook pads that stream and
 * wraps it in a header, an allocation table and a directory. Bytes is the buffer both build on.
 * The sector numbers are fixed: table in 0, directory in 1, stream from 2 on.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "platform/utf8.h"

// A small Excel 97 workbook writer for the tests: one sheet of text and number cells in a compound
// file, just what a spreadsheet program writes for such a sheet.

namespace ovelin::test {

using WorkbookCell = std::variant<std::monostate, std::string, double>;
using WorkbookRows = std::vector<std::vector<WorkbookCell>>;

// Appends little-endian values whatever the machine's own byte order: u32(0x12345678) gives 78 56
// 34 12.
class Bytes {
public:
    std::vector<uint8_t> data;
    void u8(unsigned v) { data.push_back(uint8_t(v)); }
    void u16(unsigned v) { u8(v & 0xFF), u8((v >> 8) & 0xFF); }
    void u32(uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); }
    void f64(double v) {
        uint64_t bits;
        static_assert(sizeof bits == sizeof v);
        std::memcpy(&bits, &v, sizeof v);
        u32(uint32_t(bits)), u32(uint32_t(bits >> 32));
    }
    void append(const Bytes& other) { data.insert(data.end(), other.data.begin(), other.data.end()); }
    // The length field has 16 bits and long bodies are not split, so a record's body has to stay
    // small.
    void record(unsigned type, const Bytes& body) {
        u16(type), u16(unsigned(body.data.size()));
        append(body);
    }
    size_t size() const { return data.size(); }
};

inline std::u16string utf16(const std::string& text) {
    std::u16string out;
    for (char32_t c : decodeUtf8(text)) {
        if (c < 0x10000) {
            out += char16_t(c);
        } else {
            // Makes a surrogate pair: U+1F600 leaves 0xF600, whose upper bits give D83D and lower
            // ten bits DE00.
            c -= 0x10000;
            out += char16_t(0xD800 + (c >> 10)), out += char16_t(0xDC00 + (c & 0x3FF));
        }
    }
    return out;
}

inline Bytes workbookStream(const WorkbookRows& rows) {
    const auto bof = [](unsigned kind) {
        Bytes b;
        b.u16(0x0600), b.u16(kind), b.u16(0x0DBB), b.u16(0x07CC), b.u32(0), b.u32(6);
        return b;
    };
    // Texts are gathered in row order with duplicates kept, so the nth text cell uses entry n. The
    // cell loop below has to walk the rows in the same order.
    std::vector<std::string> strings;
    for (const auto& row : rows)
        for (const auto& cell : row)
            if (const auto* text = std::get_if<std::string>(&cell)) strings.push_back(*text);

    Bytes globals;
    globals.record(0x0809, bof(0x0005));
    Bytes codepage;
    codepage.u16(1200);
    globals.record(0x0042, codepage);
    Bytes font;
    font.u16(200), font.u16(0), font.u16(0x7FFF), font.u16(400), font.u16(0), font.u8(0), font.u8(0),
        font.u8(0), font.u8(0), font.u8(5), font.u8(0);
    for (char c : std::string("Arial")) font.u8(unsigned(c));
    for (int i = 0; i < 4; ++i) globals.record(0x0031, font);
    // Cells refer to format 15, the last of these sixteen and the one that differs.
    for (int i = 0; i < 16; ++i) {
        Bytes xf;
        xf.u16(0), xf.u16(0), xf.u16(i < 15 ? 0xFFF5 : 0x0001), xf.u16(0x20), xf.u16(0), xf.u32(0), xf.u32(0),
            xf.u16(0x20C0);
        globals.record(0x00E0, xf);
    }
    Bytes sheetName;
    // The sheet's offset is not known yet; its record position is kept so that the zero written
    // first can be replaced later.
    const size_t boundSheetAt = globals.size();
    sheetName.u32(0), sheetName.u8(0), sheetName.u8(0), sheetName.u8(6), sheetName.u8(0);
    for (char c : std::string("Sheet1")) sheetName.u8(unsigned(c));
    globals.record(0x0085, sheetName);
    Bytes sst;
    sst.u32(uint32_t(strings.size())), sst.u32(uint32_t(strings.size()));
    for (const std::string& text : strings) {
        const std::u16string units = utf16(text);
        // The length counts UTF-16 units, so a character beyond U+FFFF counts as two.
        sst.u16(unsigned(units.size())), sst.u8(1);
        for (char16_t unit : units) sst.u16(unit);
    }
    globals.record(0x00FC, sst);
    globals.record(0x000A, Bytes{});

    Bytes sheet;
    sheet.record(0x0809, bof(0x0010));
    size_t width = 0;
    for (const auto& row : rows) width = std::max(width, row.size());
    Bytes dimension;
    dimension.u32(0), dimension.u32(uint32_t(rows.size())), dimension.u16(0), dimension.u16(unsigned(width)),
        dimension.u16(0);
    sheet.record(0x0200, dimension);
    uint32_t stringIndex = 0;
    // An empty cell writes no record and leaves stringIndex alone, which keeps later texts matched
    // to their entries.
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) {
            Bytes cell;
            cell.u16(unsigned(r)), cell.u16(unsigned(c)), cell.u16(15);
            if (std::holds_alternative<std::string>(rows[r][c])) {
                cell.u32(stringIndex++);
                sheet.record(0x00FD, cell);
            } else if (const auto* number = std::get_if<double>(&rows[r][c])) {
                cell.f64(*number);
                sheet.record(0x0203, cell);
            }
        }
    sheet.record(0x000A, Bytes{});

    const uint32_t sheetAt = uint32_t(globals.size());
    // The 4 skips the record's type and length. This must wait until the globals are complete, as
    // their size is the sheet's offset.
    for (int i = 0; i < 4; ++i) globals.data[boundSheetAt + 4 + i] = uint8_t(sheetAt >> (8 * i));
    globals.append(sheet);
    return globals;
}

/// Writes the rows as the first sheet of an ".xls" file.
inline void writeWorkbook(const std::filesystem::path& path, const WorkbookRows& rows) {
    Bytes stream = workbookStream(rows);
    const size_t streamSize = stream.size();
    // Streams below 4096 bytes would live in the mini stream; padding keeps this one in ordinary sectors.
    while (stream.size() < 4096 || stream.size() % 512 != 0) stream.u8(0);
    const uint32_t streamSectors = uint32_t(stream.size() / 512);
    constexpr uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF;

    Bytes header;
    for (unsigned b : {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}) header.u8(b);
    for (int i = 0; i < 16; ++i) header.u8(0);
    // The 9 is the sector size as a power of two: 512 bytes, the unit used for padding below.
    header.u16(0x3E), header.u16(3), header.u16(0xFFFE), header.u16(9), header.u16(6);
    for (int i = 0; i < 6; ++i) header.u8(0);
    header.u32(0), header.u32(1), header.u32(1), header.u32(0), header.u32(4096), header.u32(kEnd),
        header.u32(0), header.u32(kEnd), header.u32(0);
    header.u32(0);
    for (int i = 1; i < 109; ++i) header.u32(kFree);

    // One table sector holds 128 entries, two of them taken by the table and the directory, so the
    // stream may fill at most 126 sectors, or 64,512 bytes.
    Bytes fat;
    fat.u32(0xFFFFFFFD), fat.u32(kEnd);
    // Each stream sector points to the next: with eight sectors, entries 2 to 8 hold 3 to 9 and
    // entry 9 ends the chain.
    for (uint32_t s = 0; s < streamSectors; ++s) fat.u32(s + 1 < streamSectors ? 3 + s : kEnd);
    while (fat.size() < 512) fat.u32(kFree);

    const auto entry = [](const std::string& name, unsigned type, uint32_t child, uint32_t start,
                          uint32_t size) {
        Bytes e;
        for (char c : name) e.u16(unsigned(c));
        for (size_t i = name.size(); i < 32; ++i) e.u16(0);
        // The name length is in bytes with the closing zero: Workbook gives (8 + 1) * 2 = 18.
        e.u16(name.empty() ? 0 : unsigned(name.size() + 1) * 2), e.u8(type), e.u8(1);
        e.u32(0xFFFFFFFF), e.u32(0xFFFFFFFF), e.u32(child);
        for (int i = 0; i < 16 + 4 + 16; ++i) e.u8(0);
        e.u32(start), e.u32(size), e.u32(0);
        return e;
    };
    Bytes directory;
    // The root's child is 1, the index of the Workbook entry. Two blank entries bring the
    // directory to four times 128 bytes, one full sector.
    directory.append(entry("Root Entry", 5, 1, kEnd, 0));
    directory.append(entry("Workbook", 2, 0xFFFFFFFF, 2, uint32_t(streamSize)));
    directory.append(entry("", 0, 0xFFFFFFFF, 0, 0));
    directory.append(entry("", 0, 0xFFFFFFFF, 0, 0));

    std::ofstream file(path, std::ios::binary);
    // The order of the parts gives the sectors their numbers, counted from just after the header;
    // changing it breaks the links above.
    for (const Bytes* part : {&header, &fat, &directory, &stream})
        file.write(reinterpret_cast<const char*>(part->data.data()), std::streamsize(part->size()));
}

}  // namespace ovelin::test
