#pragma once

#include <optional>
#include <string>

#include "addin/layout/bevel.h"
#include "host/host.h"

// The die dialog's developer commands: one-click experiments on the active object (guides through its
// centre, node moves, zigzags, text to curves and back, channel-mixer rows, an inside test, curve
// reliefs) and its commands on a curve's nodes. They read none of the dialog's sizes but the reliefs'.
// Each returns what it has to tell, empty for nothing. Without the object it needs a command changes
// nothing. A host failure throws HostError; an undo step or batch a command opened is closed first.

namespace ovelin {

/// What a text turned into curves keeps of itself, stored in the curve's first data field as nine
/// fields joined by "#": text, font, size, format value, an empty field, underline, bold, italic and
/// layout code. The format value is the text's font style (bold 1, italic 2), the layout code its
/// alignment.
struct TextCurveRecord {
    std::string text, font;
    double size = 0;
    int format = 0;
    int underline = 0;
    bool bold = false, italic = false;
    int layout = 0;
};
std::string writeTextRecord(const TextCurveRecord& record);
/// The last eight fields are counted from the right, so that a "#" in the text stays in the text.
/// None for fewer than nine fields.
std::optional<TextCurveRecord> readTextRecord(const std::string& stored);

// One object, the active one.
/// Command12: a vertical and a horizontal guide through the middle of its box.
bool centreGuides(HostDocument document);
/// Command13: every node of its first path but the first and the last 1 up. Returns how many moved.
int raiseInnerNodes(HostDocument document);
/// Command16: "d11:", d11, CR, ... "ty:", ty, CR of its transformation.
std::string matrixReport(HostDocument document);
/// Command17: a node every 2 mm along its first path, and a tick 2 mm long against the normal at each
/// n-th part of it. Returns the nodes added.
int nodesEveryTwo(HostDocument document);
/// Command18 (every path) and Command19 (the first): nodes at n equal steps of each path, then the
/// curve's nodes moved 2 mm along the normal, alternately to one side and the other. A curve too short
/// for one step is left alone. Returns the nodes moved.
int zigzagNodes(HostDocument document, bool everyPath);
/// Command2 "字体转曲": a text to curves that remembers it (TextCurveRecord) and its size in its name.
bool textToCurvesWithRecord(HostDocument document);
/// Command3 "线曲转字体": a new text from a curve that Command2 made, sized and aligned to it. The curve
/// stays. Null when the curve carries no record.
HostShape textFromRecord(HostDocument document);
/// Command5: six copies of the first selected bitmap, three to each side, each with the channel mixer
/// applied once more. Returns the copies made.
int channelMixerRow(HostDocument document);
/// Command6 "Channel Mixer": all of the bitmap's black into its yellow.
bool channelMixerBlack(HostDocument document);
/// Command7 "IsPointInside ": a dot of radius 0.5 mm at every point of a 21 x 21 grid over its box that
/// lies inside it. Returns the dots; an object without width or height gets none.
int insideDots(HostDocument document);
/// Command8 "相交加节点": an empty undo step "2", which leaves nothing behind.
void emptyStep(HostDocument document);

// The node commands, on the selected curve.
/// Clicks on the curve's nodes (within 0.01 inch, in inches) marked for a moment by red dots, until a
/// click is cancelled: "N nodes are in the array". Refuses without a single curve.
std::string listCurveNodes(HostDocument document);
/// Straight lines between nodes 1 and 2, 3 and 4, ... Returns the lines.
int drawNodeLines(HostDocument document);
/// Halves segments until none is longer than the shortest was; segments of no length do not count as
/// the shortest. Returns the nodes added.
int equalizeNodes(HostDocument document);
/// Command9: "d" when the active object holds a clip.
std::string clipNote(HostDocument document);

/// Command15: a work curve, the path's copy (or a rectangle of its size for a shape that is no curve),
/// that gets a node for each object at the running total of their widths right of its top-left node.
/// One undo step "增强分布". Returns the work curve.
HostShape widthNodes(HostDocument document, HostShape path, const HostShapeRange& objects);

/// Command20: the selection five times along the path from its start, each object turned with it and
/// standing 5 mm off it, left ungrouped. One undo step "增强分布". Returns the objects placed, or what the
/// distributor refused with.
struct AlongPathOutcome {
    int placed = 0;
    std::string message;
};
AlongPathOutcome fiveAlongPath(HostDocument document, HostShape path, const HostShapeRange& objects);

/// Command14 "曲线雕浮内" and Command10 "曲线雕浮外": the curves of the first selected group embossed
/// under the second selected object by H, with slopes L behind and L + W ahead of every crossing. One
/// undo step "2"; nothing stays selected. Throws HostError, changing nothing, with fewer than two selected.
void relieveCurves(HostDocument document, BevelKind kind, double L, double W, double H);
/// Command11: nodes at the crossings of the first selected curve with the second, and 0.5 mm either side
/// where that lies inside the second; its nodes inside the second 1 mm up. One undo step "2". Throws
/// HostError with fewer than two selected.
void markCrossings(HostDocument document);

}  // namespace ovelin
