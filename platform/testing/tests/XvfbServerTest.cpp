#include "platform/testing/XvfbServer.h"
#include "platform/testing/ToolRun.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

// A key press and its release reach the program as two requests of xdotool's, which a busy
// machine may hold apart for seconds: the server must not repeat the key in between.
TEST(XvfbServerTest, RepeatsNoKeyHeldDown)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    TestSupport::XvfbServer server(TestSupport::FindProgram("Xvfb"), 90, "320x240x24");
    ASSERT_FALSE(server.Display().empty());
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> c(
        xcb_connect(server.Display().c_str(), nullptr), xcb_disconnect);
    ASSERT_EQ(xcb_connection_has_error(c.get()), 0);
    std::unique_ptr<xcb_get_keyboard_control_reply_t, void (*)(void*)> keyboard(
        xcb_get_keyboard_control_reply(c.get(), xcb_get_keyboard_control(c.get()), nullptr), std::free);
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->global_auto_repeat, XCB_AUTO_REPEAT_MODE_OFF);
}

} // namespace
