#pragma once

// Menus for the tests of this folder: builder XML of pages with still buttons, and a picture
// renderer that paints each state in the colour its transforms name, so drawn pages can be
// checked pixel by pixel.

#include "components/bdmenu/BluRayMenuInterfaces.h"

#include "platform/gdiplus/GdiPlus.h"
#include "platform/win/WinString.h"

#include <cstdint>
#include <memory>
#include <regex>
#include <string>

namespace BluRayMenu {

inline constexpr uint32_t kWrongSize = 0xFF010203;

// Renders `<transforms><Fill color="AARRGGBB"/></transforms>` as a picture of one colour, and a
// `Split` as its left half in one colour and its right half in another.
class FillRenderer : public IElementPictureRenderer
{
public:
    std::unique_ptr<Gdiplus::Bitmap> RenderTransforms(const std::u16string& transformsXml,
                                                      const std::u16string&, int width, int height) override
    {
        const std::string text = Platform::Utf16ToUtf8(transformsXml);
        std::smatch match;
        if (width <= 0 || height <= 0 ||
            !std::regex_search(text, match,
                               std::regex("color=\"([0-9A-Fa-f]{8})\"(?: right=\"([0-9A-Fa-f]{8})\")?"))) {
            return nullptr;
        }
        const auto left = static_cast<uint32_t>(std::stoul(match[1].str(), nullptr, 16));
        const auto right =
            match[2].matched ? static_cast<uint32_t>(std::stoul(match[2].str(), nullptr, 16)) : left;
        if (left == kWrongSize) {
            width += 3; // a picture that does not have the size it was asked for
        }
        auto picture = std::make_unique<Gdiplus::Bitmap>(width, height, Gdiplus::PixelFormat32bppARGB);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                picture->SetPixel(x, y, Gdiplus::Color(x < width / 2 ? left : right));
            }
        }
        return picture;
    }
};

inline std::string Rect(int left, int top, int right, int bottom)
{
    return "<rect left=\"" + std::to_string(left) + "\" top=\"" + std::to_string(top) + "\" right=\"" +
           std::to_string(right) + "\" bottom=\"" + std::to_string(bottom) + "\" resize=\"-1\"/>";
}

inline std::string States(const std::string& up, const std::string& over)
{
    return "<state><up load=\"sync\"><transforms><Fill color=\"" + up +
           "\"/></transforms></up><over "
           "load=\"sync\"><transforms><Fill color=\"" +
           over + "\"/></transforms></over></state>";
}

inline std::string Mask(int number, int l, int t, int r, int b, const std::string& action,
                        int drawToBackground = 0, const std::string& type = "mask",
                        const std::string& over = "FFE0E020")
{
    return "<button index=\"" + std::to_string(number) + "\" type=\"" + type +
           "\" drawtobackgroundupstate=\"" + std::to_string(drawToBackground) + "\">" + Rect(l, t, r, b) +
           States("FF2040C0", over) + "<move left=\"-1\" right=\"-1\" up=\"-1\" down=\"-1\" key=\"" +
           std::to_string(number + 1) + "\"/>" + action + "</button>";
}

inline std::string Page(const std::string& buttons,
                        const std::string& attributes = "bkvideo=\"0\" pop_up=\"0\"")
{
    return "<page duration=\"2\" " + attributes + " title=\"0\"><sound></sound>" + buttons + "</page>";
}

inline std::u16string MenuXml(const std::string& pages,
                              const std::string& size = "width=\"1280\" height=\"720\"")
{
    return Platform::Utf8ToUtf16("<menu " + size + " framerate=\"24\" aspectx=\"16\" aspecty=\"9\">" + pages +
                                 "</menu>");
}

inline const std::string kPageAction = "<action type=\"page\" link=\"1\"/>";

} // namespace BluRayMenu
