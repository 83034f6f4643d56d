#pragma once

// Which program's window is in front on the desktop: ours, another program's, or none (the desktop itself
// was clicked). A window system that does not say counts every window not ours as another program's.

namespace ovelin {

enum class FrontWindow { Ours, AnotherProgram, None };

FrontWindow frontWindow();

}  // namespace ovelin
