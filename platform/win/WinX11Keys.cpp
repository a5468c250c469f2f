// Virtual keys and the display's key codes: each virtual key names one X key symbol, and the
// keyboard map read from the server (once) says which key code makes that symbol.

#include "platform/win/WinX11Session.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <mutex>
#include <vector>

namespace Platform::X11 {

namespace {

// The X key symbol of a virtual key; 0 for one without a key of its own.
uint32_t KeySymOf(UINT vk)
{
    if (vk >= 'A' && vk <= 'Z') {
        return vk - 'A' + 'a';
    }
    if (vk >= '0' && vk <= '9') {
        return vk;
    }
    if (vk >= 0x70 && vk <= 0x87) { // VK_F1 .. VK_F24
        return 0xFFBE + (vk - 0x70);
    }
    if (vk >= 0x60 && vk <= 0x69) { // VK_NUMPAD0 .. VK_NUMPAD9
        return 0xFFB0 + (vk - 0x60);
    }
    switch (vk) {
    case 0x08:
        return 0xFF08; // VK_BACK
    case 0x09:
        return 0xFF09; // VK_TAB
    case 0x0D:
        return 0xFF0D; // VK_RETURN
    case 0x10:
        return 0xFFE1; // VK_SHIFT
    case 0x11:
        return 0xFFE3; // VK_CONTROL
    case 0x12:
        return 0xFFE9; // VK_MENU
    case 0x13:
        return 0xFF13; // VK_PAUSE
    case 0x14:
        return 0xFFE5; // VK_CAPITAL
    case 0x1B:
        return 0xFF1B; // VK_ESCAPE
    case 0x20:
        return 0x0020; // VK_SPACE
    case 0x21:
        return 0xFF55; // VK_PRIOR
    case 0x22:
        return 0xFF56; // VK_NEXT
    case 0x23:
        return 0xFF57; // VK_END
    case 0x24:
        return 0xFF50; // VK_HOME
    case 0x25:
        return 0xFF51; // VK_LEFT
    case 0x26:
        return 0xFF52; // VK_UP
    case 0x27:
        return 0xFF53; // VK_RIGHT
    case 0x28:
        return 0xFF54; // VK_DOWN
    case 0x2C:
        return 0xFF61; // VK_SNAPSHOT
    case 0x2D:
        return 0xFF63; // VK_INSERT
    case 0x2E:
        return 0xFFFF; // VK_DELETE
    case 0x5B:
        return 0xFFEB; // VK_LWIN
    case 0x5C:
        return 0xFFEC; // VK_RWIN
    case 0x6A:
        return 0xFFAA; // VK_MULTIPLY
    case 0x6B:
        return 0xFFAB; // VK_ADD
    case 0x6D:
        return 0xFFAD; // VK_SUBTRACT
    case 0x6E:
        return 0xFFAE; // VK_DECIMAL
    case 0x6F:
        return 0xFFAF; // VK_DIVIDE
    case 0x90:
        return 0xFF7F; // VK_NUMLOCK
    case 0x91:
        return 0xFF14; // VK_SCROLL
    case 0xA0:
        return 0xFFE1; // VK_LSHIFT
    case 0xA1:
        return 0xFFE2; // VK_RSHIFT
    case 0xA2:
        return 0xFFE3; // VK_LCONTROL
    case 0xA3:
        return 0xFFE4; // VK_RCONTROL
    case 0xA4:
        return 0xFFE9; // VK_LMENU
    case 0xA5:
        return 0xFFEA; // VK_RMENU
    case 0xBA:
        return 0x003B; // VK_OEM_1 ;
    case 0xBB:
        return 0x003D; // VK_OEM_PLUS =
    case 0xBC:
        return 0x002C; // VK_OEM_COMMA
    case 0xBD:
        return 0x002D; // VK_OEM_MINUS
    case 0xBE:
        return 0x002E; // VK_OEM_PERIOD
    case 0xBF:
        return 0x002F; // VK_OEM_2 /
    case 0xC0:
        return 0x0060; // VK_OEM_3 `
    case 0xDB:
        return 0x005B; // VK_OEM_4 [
    case 0xDC:
        return 0x005C; // VK_OEM_5 backslash
    case 0xDD:
        return 0x005D; // VK_OEM_6 ]
    case 0xDE:
        return 0x0027; // VK_OEM_7 '
    default:
        return 0;
    }
}

struct KeyMap
{
    uint8_t first = 0;
    int perCode = 0;
    std::vector<uint32_t> syms;
};

// The keyboard map of the display, read once (an empty map without a session).
const KeyMap& TheKeyMap()
{
    static std::mutex lock;
    static KeyMap* map = nullptr;
    std::lock_guard guard(lock);
    if (map) {
        return *map;
    }
    auto* m = new KeyMap;
    if (xcb_connection_t* c = Connection()) {
        const xcb_setup_t* setup = xcb_get_setup(c);
        m->first = setup->min_keycode;
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
            c, xcb_get_keyboard_mapping(c, setup->min_keycode, static_cast<uint8_t>(count)), nullptr);
        if (reply) {
            m->perCode = reply->keysyms_per_keycode;
            const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
            m->syms.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(reply));
            std::free(reply);
        }
        map = m;
    }
    return *m;
}

} // namespace

uint8_t KeyCodeOf(UINT virtualKey)
{
    const uint32_t sym = KeySymOf(virtualKey);
    const KeyMap& map = TheKeyMap();
    if (sym == 0 || map.perCode == 0) {
        return 0;
    }
    // The code whose unshifted symbol it is first, then one that makes it in any column.
    for (int column = 0; column < map.perCode; ++column) {
        for (size_t i = column; i < map.syms.size(); i += map.perCode) {
            if (map.syms[i] == sym) {
                return static_cast<uint8_t>(map.first + i / map.perCode);
            }
        }
    }
    return 0;
}

UINT VirtualKeyOf(uint8_t keyCode)
{
    const KeyMap& map = TheKeyMap();
    if (map.perCode == 0 || keyCode < map.first) {
        return 0;
    }
    const size_t index = static_cast<size_t>(keyCode - map.first) * map.perCode;
    if (index >= map.syms.size()) {
        return 0;
    }
    const uint32_t sym = map.syms[index];
    for (UINT vk = 1; vk < 0xFF; ++vk) {
        if (KeySymOf(vk) == sym) {
            return vk;
        }
    }
    return 0;
}

} // namespace Platform::X11
