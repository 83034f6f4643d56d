/*
 * Keeps one set of window flags, created on first use.
 */
#include "addin/shared/shell.h"

namespace ovelin {

ShellFlags& shellFlags() {
    static ShellFlags flags;
    return flags;
}

}  // namespace ovelin
