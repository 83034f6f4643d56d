#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/host.h"

namespace ovelin {

/// A seeded random run over the add-in's controls, as a careless person would press them: every button,
/// box, check, list and option of the palette and of the windows and dialogs that it opens, with box
/// texts that a tool must survive ("", "abc", "-1", "0", "1e9" among plain numbers). Questions get the
/// driver's defaults. After each press nothing may be left open: no undo group, batch or clip edit. At
/// the end the run's steps are taken back and the document must be as it started.
struct PressOptions {
    std::uint32_t seed = 1;
    int presses = 100;
    /// Longest a single press may take before the run counts as hung and the process stops.
    int secondsPerPress = 120;
    /// Only the controls of this page of the palette (as sweptPages names it), and of the windows beside
    /// it; empty for all.
    std::string page;
};

/// What went wrong, or empty when nothing did.
struct PressOutcome {
    std::string fault;
    int pressed = 0;
};

using PressReport = std::function<void(const nlohmann::ordered_json&)>;

/// Runs on `document`; at the end it takes back the steps that the run made, and no others.
/// `call` calls the add-in by member name: the run shows the palette again through it when a press
/// closed it, and quits the add-in before taking everything back.
using AddInCall = std::function<void(const std::string&, const std::vector<std::string>&)>;
PressOutcome pressAtRandom(HostDocument document, const PressOptions& options, const PressReport& report,
                           const AddInCall& call);

/// Every box of the palette, of the windows beside it and of every dialog they open, with each of the
/// texts a person might type ("", " ", "abc", "-1", "0", "0.5", "2.5", "1e9", "1e308", "nan", "９", "3mm"),
/// and after each text every button of the box's page pressed once. After each press: no error let out,
/// no hang, no undo group, batch or clip edit left open, memory under the limit, every PDF written sound
/// (`qpdf --check`) with pages within what PDF holds, and one undo gives the document back.
struct SweepOptions {
    int secondsPerPress = 120;
    /// Where the files that tools are told to write go; each new one is checked, then removed.
    std::string folder;
    /// Resident memory past which the run stops.
    std::size_t memoryLimit = std::size_t(2) << 30;
    /// The pages of the palette to go through (as sweptPages names them), and the windows and dialogs (by
    /// name) that the palette opens, which it finds by pressing every button of the other pages once;
    /// empty for all. Every press keeps a little of the document's history, so that a whole sweep is run
    /// in parts.
    std::vector<std::string> only;
    /// Of the palette's boxes, every `parts`-th from number `part`: a large page in several runs.
    int part = 0;
    int parts = 1;
    /// Driver lines run before each press (choosing a book scheme), for a page whose buttons its own
    /// last run leaves disabled. What they change stays; the press is measured from after them.
    std::vector<std::string> before;
    std::function<void(const std::string&)> runLine;
};

/// The names of the palette's pages that have boxes or buttons, and "工具栏" for the host's own commands
/// that open the add-in's windows.
std::vector<std::string> sweptPages();

/// The texts the sweep types into every box.
const std::vector<std::string>& sweepTexts();

struct SweepOutcome {
    std::string fault;
    int pressed = 0;
    /// One row a box: its window, page and name, and per text "拒" (refused with a message), "收" (the
    /// value was taken: something was made or written) or "·" (nothing happened).
    std::vector<std::vector<std::string>> table;
    int pdfs = 0;  ///< PDF files written and checked.
};

/// `messages` counts the message boxes shown so far.
SweepOutcome sweepControls(HostDocument document, const SweepOptions& options, const PressReport& report,
                           const AddInCall& call, const std::function<int()>& messages);

}  // namespace ovelin
