#include "platform/testing/WindowManager.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/ToolRun.h"

#include <xcb/xcb.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace TestSupport {

namespace {

// Whether the root window of display's first screen names a window manager's check window, and
// whether someone owns that screen's compositing selection.
struct DisplayState
{
    bool connected = false;
    bool managed = false;
    bool composited = false;
};

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return atom;
}

DisplayState ReadState(const std::string& display)
{
    DisplayState state;
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(display.c_str(), &screenNumber);
    if (!c || xcb_connection_has_error(c)) {
        if (c) {
            xcb_disconnect(c);
        }
        return state;
    }
    state.connected = true;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem; ++i) {
        xcb_screen_next(&screens);
    }
    const xcb_window_t root = screens.data->root;
    const xcb_atom_t check = Atom(c, "_NET_SUPPORTING_WM_CHECK");
    // EWMH: the root names a check window whose own property names itself; the root's property
    // outlives a manager that ended, its window does not.
    auto checkWindow = [&](xcb_window_t on) {
        xcb_get_property_reply_t* property =
            xcb_get_property_reply(c, xcb_get_property(c, 0, on, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
        xcb_window_t named = XCB_WINDOW_NONE;
        if (property && xcb_get_property_value_length(property) == 4) {
            named = *static_cast<xcb_window_t*>(xcb_get_property_value(property));
        }
        std::free(property);
        return named;
    };
    const xcb_window_t named = checkWindow(root);
    state.managed = named != XCB_WINDOW_NONE && checkWindow(named) == named;
    const std::string selection = "_NET_WM_CM_S" + std::to_string(screenNumber);
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, Atom(c, selection.c_str())), nullptr);
    state.composited = owner && owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    xcb_disconnect(c);
    return state;
}

void Stop(pid_t& pid)
{
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        WaitChild(pid, 30);
        pid = -1;
    }
}

} // namespace

std::vector<Desktop> AllDesktops()
{
    return {Desktop::Bare, Desktop::Openbox, Desktop::OpenboxComposited};
}

const char* DesktopName(Desktop kind)
{
    switch (kind) {
    case Desktop::Bare:
        return "Bare";
    case Desktop::Openbox:
        return "Openbox";
    case Desktop::OpenboxComposited:
        return "OpenboxComposited";
    }
    return "?";
}

std::string DesktopTestName(const ::testing::TestParamInfo<Desktop>& info)
{
    return DesktopName(info.param);
}

DesktopSession::DesktopSession(const std::string& display, Desktop kind) : kind_(kind)
{
    if (kind == Desktop::Bare) {
        return;
    }
    const std::vector<std::string> env = {"DISPLAY=" + display};
    const std::string openbox = FindProgram("openbox");
    if (openbox.empty()) {
        error_ = "openbox is not installed";
        return;
    }
    manager_ = StartProcess(openbox, {"openbox", "--sm-disable"}, env);
    if (kind == Desktop::OpenboxComposited) {
        const std::string xcompmgr = FindProgram("xcompmgr");
        if (xcompmgr.empty()) {
            error_ = "xcompmgr is not installed";
            return;
        }
        compositor_ = StartProcess(xcompmgr, {"xcompmgr", "-n"}, env);
    }
    if (manager_ <= 0 || (kind == Desktop::OpenboxComposited && compositor_ <= 0)) {
        error_ = "the window manager or compositor did not start";
        return;
    }
    // Hang guard only: they announce themselves within a second on an idle machine.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (;;) {
        const DisplayState state = ReadState(display);
        if (state.managed && (kind != Desktop::OpenboxComposited || state.composited)) {
            return;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            error_ = state.managed ? "xcompmgr never owned the compositing selection"
                                   : "openbox never announced itself on the root window";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void AskToClose(const std::string& display, unsigned long window)
{
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (!c || xcb_connection_has_error(c)) {
        if (c) {
            xcb_disconnect(c);
        }
        return;
    }
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window);
    message.type = Atom(c, "WM_PROTOCOLS");
    message.data.data32[0] = Atom(c, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, message.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    // A round trip before the connection goes: the server may drop the requests of a client
    // that hung up before it read them, and the close would never reach the window.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
}

bool WindowClientArea(const std::string& display, unsigned long window, int& x, int& y, int& width,
                      int& height)
{
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (!c || xcb_connection_has_error(c)) {
        if (c) {
            xcb_disconnect(c);
        }
        return false;
    }
    const auto id = static_cast<xcb_window_t>(window);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_translate_coordinates_reply_t* at =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, root, 0, 0), nullptr);
    xcb_get_geometry_reply_t* size = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
    const bool found = at && size;
    if (found) {
        x = at->dst_x;
        y = at->dst_y;
        width = size->width;
        height = size->height;
    }
    std::free(at);
    std::free(size);
    xcb_disconnect(c);
    return found;
}

std::vector<uint32_t> ScreenPixels(const std::string& display, int x, int y, int width, int height)
{
    std::vector<uint32_t> pixels;
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (!c || xcb_connection_has_error(c) || width <= 0 || height <= 0) {
        if (c) {
            xcb_disconnect(c);
        }
        return pixels;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_get_image_reply_t* image =
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, static_cast<int16_t>(x),
                                          static_cast<int16_t>(y), static_cast<uint16_t>(width),
                                          static_cast<uint16_t>(height), ~0u),
                            nullptr);
    // The private displays are 24 bits deep: four bytes a pixel, blue first.
    if (image && image->depth == 24 && xcb_get_image_data_length(image) >= width * height * 4) {
        const uint8_t* data = xcb_get_image_data(image);
        pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (int i = 0; i < width * height; ++i) {
            const uint8_t* p = data + static_cast<size_t>(i) * 4;
            pixels.push_back(static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0]);
        }
    }
    std::free(image);
    xcb_disconnect(c);
    return pixels;
}

DesktopSession::~DesktopSession()
{
    Stop(compositor_);
    Stop(manager_);
}

} // namespace TestSupport
