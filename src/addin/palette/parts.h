#pragma once

#include <functional>
#include <vector>

class QWidget;

// The palette's fourteen pages are filled by the subsystems: each registers the parts it puts on a
// page from a file of its own, and the palette builds them, in their order, when it is created.
//
//     const PalettePartRegistration marks(0, 20, [](CD_Form& form) { return new MarksPanel(form); });

namespace ovelin {

class CD_Form;

/// Builds a part of a page; the palette takes ownership of the widget.
using PalettePartMaker = std::function<QWidget*(CD_Form& form)>;

struct PalettePart {
    int page = 0;   ///< 0 to 13.
    int order = 0;  ///< Parts of a page stand top to bottom by this number.
    PalettePartMaker make;
};

void registerPalettePart(int page, int order, PalettePartMaker make);
/// The parts registered, by page and then by order.
std::vector<PalettePart> palettePartsOf(int page);

struct PalettePartRegistration {
    PalettePartRegistration(int page, int order, PalettePartMaker make) {
        registerPalettePart(page, order, std::move(make));
    }
};

}  // namespace ovelin
