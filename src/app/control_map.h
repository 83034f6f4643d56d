#pragma once

// For tests that drive the real window with an X server's mouse and keys: where each control stands.

namespace ovelin {

/// With the environment's OVELIN_CONTROL_MAP naming a file, keeps in it the visible part of every named
/// control of the program's windows, on the screen, one line each: NAME X Y WIDTH HEIGHT. A toolbar's
/// button goes by its command's name. The file is rewritten whenever a control moves, shows or hides.
/// Without the variable it does nothing.
void startControlMap();

}  // namespace ovelin
