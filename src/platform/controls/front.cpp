/*
 * Asks Qt first whether the program is active, and only if not asks the X server, through the
 * connection Qt already holds. There the root window's properties name the active window, and that
 * window's type tells whether it is the desktop. Any question left unanswered ends as another
 * program's window.
 */
#include "platform/controls/front.h"

#include <xcb/xcb.h>
#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace ovelin {
namespace {

// xcb hands out replies allocated with malloc, which the caller must free.
template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// The 1 asks for the atom only if it exists already; an unknown name gives none, which `property`
// answers with an empty list.
xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    const Owned<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(strlen(name)), name),
                              nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

/// The values of a window's property of 32-bit items; empty when it has none.
std::vector<uint32_t> property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name,
                               xcb_atom_t type) {
    if (name == XCB_ATOM_NONE) return {};
    const Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, name, type, 0, 64),
                               nullptr),
        &std::free);
    // A property that is not set comes back with format 0, so this test covers it too.
    if (!reply || reply->format != 32) return {};
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 8 bytes are two items. At most 64 items were asked for.
    return std::vector<uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

/// What the window manager says is active on an X display: no window, or the desktop's own, is none.
FrontWindow frontOnX11(xcb_connection_t* connection) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen) return FrontWindow::AnotherProgram;
    const auto active =
        property(connection, screen->root, atom(connection, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    if (active.empty()) return FrontWindow::AnotherProgram;  // a window manager that does not say
    if (active.front() == XCB_WINDOW_NONE || active.front() == screen->root) return FrontWindow::None;
    const xcb_atom_t desktop = atom(connection, "_NET_WM_WINDOW_TYPE_DESKTOP");
    for (const uint32_t type :
         property(connection, active.front(), atom(connection, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM))
        if (type == desktop) return FrontWindow::None;
    return FrontWindow::AnotherProgram;
}

}  // namespace

FrontWindow frontWindow() {
    // Asked first because it needs no round trip to the X server.
    if (QGuiApplication::applicationState() == Qt::ApplicationActive) return FrontWindow::Ours;
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        if (xcb_connection_t* connection = x11->connection()) return frontOnX11(connection);
    return FrontWindow::AnotherProgram;
}

}  // namespace ovelin
