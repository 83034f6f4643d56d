#pragma once

#include <array>
#include <string>
#include <vector>

#include "addin/book/planner.h"
#include "addin/shared/attempt.h"
#include "host/host.h"

// Book imposition on a document: the panel's options in, the sheets made, the result out. The plan is
// worked out first (planner.h); then each page travels as it is, its shapes as one unit, onto its cell
// of its sheet. Pages are never looked into.

namespace ovelin {

struct BookOptions {
    BookFold fold = BookFold::Normal;
    std::string scheme;
    bool allPages = false;
    std::string firstPage = "1";
    std::string lastPage = "1";
    std::string bleed = "3";        // of one edge, read leniently
    std::string bindingEdge = "0";  // read leniently
    std::string gap = "0";          // read leniently
    std::string firstNumber = "1";  // of the first signature: a whole number
    bool bleedMade = false;         // the pages carry their bleed on three sides
    bool columnGap = false;
    bool rowGap = false;
    Heads heads = Heads::HeadToHead;
    bool cropMarks = false;  // furniture, names, and the sheets moved behind the rest
    bool spineNumbers = false;
    bool gripper = false;
    bool foldMarks = false;
    bool monoText = false;  // texts and the spine block in black, not registration colour
    std::array<bool, 4> colours{};
    std::string lineWidth = "0.1";  // of the marks, mm
    bool sewn = false;              // lock by lock from `sewing`, from the document's first page
    std::vector<SewingRow> sewing;
    std::string date;  // for the sheet labels, "MM-DD-YYYY"
};

struct BookResult {
    bool done = false;    // sheets were made and every page and mark reached its place
    std::string message;  // what to tell the person; empty when nothing is to be said
    int sheets = 0;
    int remaining = 0;  // pages left that are not sheets
    Tally tally;        // pages and marks placed, and those a host call failed on
};

inline constexpr const char* kBookDone = "     完成拼版！    ";

/// The pages the options name when they name a range, 1-based; a refusal that fits when they cannot
/// serve. An empty or zero first page is the first.
struct BookRange {
    int first = 1;
    int last = 0;
    std::string refusal;
};
BookRange bookRange(const BookOptions& options, int pages);

/// Pages per signature of the scheme named in the options, 0 when it names none.
int bookSignaturePages(const BookOptions& options);

/// What would refuse the imposition before anything changes, read from the boxes and the document
/// alone: empty when nothing does. The panel asks it before it asks about pages left over.
std::string bookRefusal(HostDocument document, const BookOptions& options);

/// Imposes the book in one undo step "拼书版". Checks every box before it changes anything.
BookResult imposeBook(HostDocument document, const BookOptions& options);

/// The sheet label: file name, date, scheme, signature and side.
std::string sheetLabel(const std::string& fileName, const std::string& date, const BookOptions& options,
                       int number, const std::string& side);

}  // namespace ovelin
