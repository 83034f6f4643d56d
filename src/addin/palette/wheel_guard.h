#pragma once

// A turn of the mouse wheel over the palette scrolls its page. A combo box or spin box that happens to
// lie under the pointer takes the wheel only once the operator has given it the focus (by a click or
// the tab key), so that scrolling past a setting never changes it.

namespace ovelin {

/// Guards every combo box and spin box of the application from then on; calling it again does nothing.
void guardWheels();

}  // namespace ovelin
