/*
 * Builds the skin that the painter tests draw with, and offers helpers to create a target bitmap
 * and to read and compare its pixels. Make draws the pictures into the scratch folder, reads them
 * back as bytes and loads them together with an ini text composed from a fixed head and one
 * section per entry. The coordinates in the drawing commands, the ini rectangles and the constants
 * of the header describe the same layout, so a change to one needs the others changed too.
 */
#include "SkinFixture.h"

#include "foundation/SkinDataClasses.h"
#include "platform/testing/ToolRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

namespace {

// Binary mode keeps the PNG bytes unaltered. A file that cannot be opened gives an empty string,
// not an error.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The drawing must begin with the canvas, such as "xc:#000000", because the size set before it
// applies to that. The expectations do not stop the caller, so the result has to be checked.
bool Draw(const std::string& path, const std::vector<std::string>& drawing)
{
    std::vector<std::string> argv{"convert", "-size", "64x32"};
    argv.insert(argv.end(), drawing.begin(), drawing.end());
    // The prefix forces 24-bit colour; pictures with so few colours could otherwise be written
    // with a palette.
    argv.push_back("PNG24:" + path);
    const TestSupport::ToolResult made = TestSupport::RunTool(argv);
    EXPECT_TRUE(made.Succeeded()) << made.Describe();
    const TestSupport::ToolResult checked = TestSupport::RunTool({"pngcheck", path});
    EXPECT_TRUE(checked.Succeeded()) << checked.Describe() << checked.out;
    return made.Succeeded() && checked.Succeeded();
}

// One item drawn at x: border, corners, client.
std::vector<std::string> Item(int x, const std::string& border, const std::string& corner,
                              const std::string& client)
{
    // ImageMagick includes both corners, while the ini rectangles exclude right and bottom: 0,0 to
    // 29,29 here is "0,0,30,30" there. Only the horizontal values are moved by x.
    auto rect = [x](int l, int t, int r, int b) {
        return "rectangle " + std::to_string(x + l) + "," + std::to_string(t) + " " + std::to_string(x + r) +
               "," + std::to_string(b);
    };
    // Later rectangles paint over earlier ones, so the full square comes first and only its
    // uncovered strips remain as border.
    return {"-fill", border,
            "-draw", rect(0, 0, 29, 29),
            "-fill", corner,
            "-draw", rect(0, 0, 4, 4),
            "-draw", rect(25, 0, 29, 4),
            "-draw", rect(0, 25, 4, 29),
            "-draw", rect(25, 25, 29, 29),
            "-fill", client,
            "-draw", rect(5, 5, 24, 24)};
}

// The numbers are the picture indices that the sections refer to. The file names must match the
// names passed to the load, and the entry names must match the section headings.
const char kIni[] = "[PICTURES]\r\n"
                    "count=3\r\n"
                    "0=skin.png\r\n"
                    "1=mask.png\r\n"
                    "2=plain.png\r\n"
                    "[SKINCONTROLS]\r\n"
                    "count=2\r\n"
                    "0=MubItemView:mubskindata\r\n"
                    "1=PlainItems:mubskindata\r\n";

// A mask of -1 is passed for the entry that has no mask picture.
std::string Section(const std::string& name, int picture, int mask, bool rgba)
{
    // Every rectangle of the skin, with the item's cut (border 5 on each side).
    const std::pair<const char*, const char*> rects[] = {
        {"Item.Solid", "0,0,30,30"},
        {"Item.Selected.Disabled.Solid", "32,0,62,30"},
        {"SubControls.Common.DefaultButton.Solid", "0,0,30,30"},
        {"SubControls.Common.DefaultButton.Activated.Solid", "32,0,62,30"},
        {"SubControls.Common.DefaultButton.Activated.Pressed.Solid", "0,0,30,30"},
        {"SubControls.Common.DefaultButton.Disabled.Solid", "32,0,62,30"},
        {"SubControls.Icons.Play.Solid", "0,0,12,10"},
    };
    std::string text = "[" + name + "]\r\npictureindex=" + std::to_string(picture) +
                       "\r\nmaskpictureindex=" + std::to_string(mask) +
                       "\r\nRgbaSupport=" + (rgba ? "1" : "0") + "\r\nRectNames=";
    for (const auto& r : rects) {
        text += std::string(r.first) + " ";
    }
    text += "\r\n";
    for (const auto& r : rects) {
        // Client rectangles are relative to their own rectangle, so the item at x 32 also has
        // 5,5,25,25. The 12 x 10 icon is too small for that cut and gets a border of 2.
        const bool icon = std::string(r.first).find("Icons") != std::string::npos;
        text += std::string(r.first) + "=" + r.second + "\r\n";
        text += std::string(r.first) + ".Client=" + (icon ? "2,2,10,8" : "5,5,25,25") + "\r\n";
    }
    return text;
}

} // namespace

std::unique_ptr<TspSkinData> SkinFixture::Make(const TestSupport::ScratchFolder& folder)
{
    BindSkinDataClasses();
    auto skin = std::make_unique<TspSkinData>(nullptr);
    const std::string picture = folder.File("skin.png");
    const std::string mask = folder.File("mask.png");
    const std::string plain = folder.File("plain.png");
    std::vector<std::string> items{"xc:#000000"};
    for (const auto& part : Item(0, "#C00000", "#00A000", "#0000C0")) {
        items.push_back(part);
    }
    for (const auto& part : Item(32, "#C0C000", "#C000C0", "#00C0C0")) {
        items.push_back(part);
    }
    // The white point must come last, since the client's fill would cover it.
    items.insert(items.end(), {"-fill", "#FFFFFF", "-draw", "point 15,15"});
    // The first failure skips the remaining pictures. In the mask, the second rectangle is the
    // client of the item at 32: 5 + 32 = 37 and 24 + 32 = 56.
    const bool drawn = Draw(picture, items) &&
                       Draw(mask, {"xc:#FFFFFF", "-fill", "#808080", "-draw", "rectangle 5,5 24,24", "-draw",
                                   "rectangle 37,5 56,24"}) &&
                       Draw(plain, {"xc:#FFFFFF", "-fill", "#404040", "-draw", "rectangle 0,0 29,29"});
    if (!drawn) {
        return skin;
    }
    const std::string ini = kIni + Section("MubItemView", 0, 1, true) + Section("PlainItems", 2, -1, false);
    EXPECT_TRUE(skin->LoadFromFiles(
        ini, {{"skin.png", ReadAll(picture)}, {"mask.png", ReadAll(mask)}, {"plain.png", ReadAll(plain)}}));
    return skin;
}

std::unique_ptr<TBitmap> MakeTarget(int width, int height)
{
    auto target = std::make_unique<TBitmap>();
    target->SetPixelFormat(pf24bit);
    target->SetSize(width, height);
    target->Canvas()->Brush()->SetColor(kBackground);
    target->Canvas()->FillRect(TRect(0, 0, width, height));
    return target;
}

TColor PixelAt(TBitmap* bitmap, int x, int y)
{
    // Drops the top byte so that the result can be compared with the 24-bit colour constants.
    return bitmap->Canvas()->Pixels(x, y) & 0xFFFFFF;
}

bool Near(TColor a, TColor b, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8) {
        // The casts to int let the difference go negative. For example, 0xC0 against its
        // premultiplied 0xBF differs by 1 and passes a tolerance of 2.
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance) {
            return false;
        }
    }
    return true;
}
