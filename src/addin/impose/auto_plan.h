#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/geometry.h"

// Automatic imposition as plain data: which page is a front and which a back, how many copies of each
// go onto the sheets, how large the sheets are, and where every face and every back lands on them.
// Nothing here touches a document; auto_impose.cpp measures one and applies the plan to it.

namespace ovelin {

/// One row of the palette's page list: a page's position in the document and its copies.
struct PageListRow {
    int page = 0;
    double copies = 1;
};

struct AutoImposeOptions {
    double columns = 0;  ///< As typed; below 1, or no number, is refused.
    double rows = 0;
    double gapX = 0;  ///< Between cells, mm.
    double gapY = 0;
    double distance = 0;           ///< Between the front and the back block of a self-backing sheet, mm.
    bool oddEvenFrontBack = true;  ///< Odd pages fronts, even pages backs; otherwise the first half fronts.
    bool separateBacks = true;     ///< Every front sheet gets a back sheet; otherwise sheets back themselves.
    bool leftRight = true;         ///< The sheet turns left-right; otherwise top-bottom.
    bool head = true;    ///< The back block lies right of (or above) the fronts; otherwise left (below).
    bool marks = false;  ///< Printer's marks on every sheet.
};

/// What the plan needs to know of one page of the document.
struct PageFacts {
    std::string name;
    Size group;        ///< The size of the page's artwork taken as one group.
    double angle = 0;  ///< The rotation angle of that group.
};

enum class FaceSide { Front, Back, Left };  ///< Left: a finished sheet, which takes no part.

/// The part a page plays: its group's name and the number of faces of it on the sheets.
struct PageRole {
    FaceSide side = FaceSide::Left;
    int number = 0;       ///< Running number of the front or back, from 1.
    std::string name;     ///< "Auto_Sf3", "Auto_Sb3".
    int copies = 0;       ///< Group and duplicates together; 0 keeps the page out of the imposition.
    int partnerPage = 0;  ///< A back's front page (1-based document position), 0 for none.
};

/// One face in the order in which the sheets take them: a page's group or one of its duplicates.
struct FaceItem {
    int page = 0;  ///< 1-based document position.
    int copy = 0;  ///< 0 is the group itself.
};

struct PlacedFront {
    FaceItem face;
    Box box;  ///< Where the face lies on its sheet, from the sheet's lower-left corner.
};

struct PlacedBack {
    FaceItem front;                ///< The front that this back lies behind.
    std::optional<FaceItem> back;  ///< The back's face; none when the front backs itself.
    Point centre;                  ///< Where the back's centre lands, on the back sheet (or the same sheet).
    double turnBy = 0;             ///< Degrees to turn the back (or the front's copy) by, anticlockwise.
};

struct AutoSheetPlan {
    std::string name;      ///< "第4版面" or, self-backing, "第4版".
    std::string backName;  ///< "第4版底"; empty for a self-backing sheet.
    Size size;
    std::vector<PlacedFront> fronts;
    std::vector<PlacedBack> backs;
};

struct AutoImposePlan {
    std::vector<PageRole> roles;  ///< One per page of the document, in page order.
    std::vector<FaceItem> order;  ///< The fronts with their copies, as the sheets take them.
    int columns = 0, rows = 0;
    int totalCopies = 0;  ///< T: the sum of the copies of the listed pages.
    Size cell;
    std::vector<AutoSheetPlan> sheets;
};

/// The title of the imposition's refusals.
inline constexpr const char* kImposeRefusalTitle = "出错啦^_^！";

/// Why a plan cannot be made; `message` is what the operator is told.
struct ImposeRefusal {
    std::string message;
};

/// Whether a page of this name is a sheet that an imposition made, and so takes no part in another.
bool isSheetPage(const std::string& name);

/// The last sheet number of a document, from the name of its last page: "第3版面" gives 3, "Page 3" 0.
int lastSheetNumber(const std::string& lastPageName);

/// The pages that the page list shows: the document's own pages (no sheets), the odd ones or the first
/// half of them. Positions are 1-based document positions.
std::vector<int> listedPages(const std::vector<std::string>& pageNames, bool oddEvenFrontBack);

/// Whether the options can be imposed at all: the refusal of columns or rows below 1.
std::optional<ImposeRefusal> checkGrid(const AutoImposeOptions& options);

/// The whole plan. `cell` is the size that every cell of every sheet has. Refuses fewer than two pages
/// and fewer copies than one sheet holds.
struct PlanOrRefusal {
    std::optional<AutoImposePlan> plan;
    std::optional<ImposeRefusal> refusal;
};
PlanOrRefusal planAutoImposition(const AutoImposeOptions& options, const std::vector<PageFacts>& pages,
                                 const std::vector<PageListRow>& pageList, Size cell);

}  // namespace ovelin
