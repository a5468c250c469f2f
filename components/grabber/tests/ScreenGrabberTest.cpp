// The screenshot grabber from a COM client: every picture format checked by an outside tool,
// the cursor in or out, format 6 and a missing folder refused; the written PNG's pixels compared
// with a window of known colours on a private Xvfb. Pictures handed to the saver are checked
// for size and stride before GDI+ reads them.

#include "components/grabber/ScreenGrabber.h"
#include "components/grabber/ScreenFrameCapture.h"
#include "components/grabber/Snapwell.h"
#include "components/grabber/tests/GrabberFixtures.h"

#include "components/shared/CGdiPlusInit.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/gdiplus/GdiPlusImage.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/HResultText.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/WinCursorInfo.h"
#include "platform/vcl/WinTray.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace GrabberTest;
using Com::ComPtr;

namespace {

std::u16string Wide(const std::string& s)
{
    return Platform::Utf8ToUtf16(s);
}

bool Exists(const std::string& path)
{
    return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

Com::Bstr Text(const std::string& text)
{
    return Com::Bstr(Wide(text));
}

Rgb PixelOf(Gdiplus::Bitmap& bitmap, int x, int y)
{
    Gdiplus::Color c;
    bitmap.GetPixel(x, y, &c);
    return Rgb{c.GetR(), c.GetG(), c.GetB()};
}

} // namespace

TEST(ScreenGrabberSaveTest, EncodersFoundByExactMimeType)
{
    CGdiPlusInit gdiPlus;
    gdiPlus.Init();
    CLSID clsid{};
    for (const char16_t* mime : {u"image/bmp", u"image/gif", u"image/jpeg", u"image/png", u"image/tiff"}) {
        EXPECT_TRUE(FindEncoder(mime, &clsid)) << Platform::Utf16ToUtf8(mime);
    }
    EXPECT_FALSE(FindEncoder(u"image/PNG", &clsid));
    EXPECT_FALSE(FindEncoder(u"image/x-icon", &clsid)); // GDI+ has no icon encoder
}

// Nothing is handed to GDI+ from a picture whose buffer is shorter than its size or whose rows
// are laid out otherwise, nor of another colour space; a good one is written, turned top row
// first when it is stored bottom row first.
TEST(ScreenGrabberSaveTest, PicturesCheckedBeforeTheyAreSaved)
{
    CGdiPlusInit gdiPlus;
    gdiPlus.Init();
    TestSupport::ScratchFolder folder("grabber-save");
    const std::string path = folder.File("out.png");
    auto shortBuffer = MakeFrame(64, 64, QivColorSpaceBGRA, 0xFF0000FFu);
    shortBuffer->AllocateBuffer(64 * 4 * 8);
    EXPECT_FALSE(SaveFrameAsImage(Wide(path).c_str(), ScreenImagePng, shortBuffer.Get()));
    auto strided = MakeFrame(8, 8, QivColorSpaceBGRA, 0xFF0000FFu);
    strided->put_Stride(0, 8 * 4 + 16);
    EXPECT_FALSE(SaveFrameAsImage(Wide(path).c_str(), ScreenImagePng, strided.Get()));
    auto yuv = MakeFrame(8, 8, QivColorSpaceYUV420, 0);
    EXPECT_FALSE(SaveFrameAsImage(Wide(path).c_str(), ScreenImagePng, yuv.Get()));
    EXPECT_FALSE(SaveFrameAsImage(Wide(path).c_str(), ScreenImagePng, nullptr));
    EXPECT_FALSE(Exists(path));

    auto bottomUp = MakeFrame(4, 3, QivColorSpaceBGRA | QivColorSpaceBottomUp, 0xFFFFFFFFu);
    BYTE* buffer = nullptr;
    bottomUp->get_Buffer(&buffer);
    buffer[0] = buffer[1] = 0; // the first pixel in memory red: the bottom-left one
    for (LONG format : {0, 6, -1}) {
        EXPECT_FALSE(SaveFrameAsImage(Wide(path).c_str(), format, bottomUp.Get())) << format;
    }
    ASSERT_TRUE(SaveFrameAsImage(Wide(path).c_str(), ScreenImagePng, bottomUp.Get()));
    std::unique_ptr<Gdiplus::Bitmap> back(Gdiplus::Bitmap::FromFile(Wide(path).c_str()));
    ASSERT_TRUE(back);
    EXPECT_EQ(PixelOf(*back, 0, 2), (Rgb{255, 0, 0}));
    EXPECT_EQ(PixelOf(*back, 0, 0), (Rgb{255, 255, 255}));
}

// Without a display nothing pretends to capture: no picture, no file, Success false.
TEST(ScreenGrabberSaveTest, WithoutADisplayNothingIsWritten)
{
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    Grabber::CScreenShotGrabber shot(true);
    shot.SetRect(0, 0, 64, 48);
    EXPECT_EQ(shot.GrabRect(), nullptr);
    EXPECT_EQ(shot.GrabScreen(), nullptr);
    ComPtr<IQivScreenGrabber> grabber;
    ASSERT_HRESULT(S_OK, CoCreateInstance(CLSID_ScreenGrabber, nullptr, CLSCTX_INPROC_SERVER,
                                          IID_IQivScreenGrabber, grabber.PutVoid()));
    TestSupport::ScratchFolder folder("grabber-nodisplay");
    const std::string path = folder.File("shot.png");
    VARIANT_BOOL success = VARIANT_TRUE;
    EXPECT_HRESULT(
        S_OK, grabber->CaptureEx(0, 0, 64, 48, VARIANT_FALSE, ScreenImagePng, Text(path).Get(), &success));
    EXPECT_EQ(success, VARIANT_FALSE);
    success = VARIANT_TRUE;
    EXPECT_HRESULT(S_OK, grabber->Capture(VARIANT_TRUE, ScreenImagePng, Text(path).Get(), &success));
    EXPECT_EQ(success, VARIANT_FALSE);
    EXPECT_FALSE(Exists(path));
}

// ---- On a private X display -----------------------------------------------------------------------

namespace {

constexpr const char* kChild = "ORBELLE_GRABBER_SHOT_CHILD";

int RunChild(const std::string& test)
{
    return TestSupport::RunChildOnXvfb("ScreenGrabberXvfbChild." + test, {std::string(kChild) + "=1"},
                                       "1024x768x24", 180, 210);
}

#define SKIP_UNLESS_CHILD()                                                                                  \
    if (!IsChild(kChild)) {                                                                                  \
        GTEST_SKIP() << "runs only as the child of ScreenGrabberXvfbTest";                                   \
    }

} // namespace

// CaptureEx of 640 x 480 at (100, 100) in every format, with and without the cursor: each file
// passes its outside check at that size; the PNG's top row is screen row 100 and its pixels are
// the window's; the cursor changes only pixels under it.
TEST(ScreenGrabberXvfbChild, CaptureExInEveryFormat)
{
    SKIP_UNLESS_CHILD();
    ORBELLE_REQUIRE_TOOL("identify");
    ORBELLE_REQUIRE_TOOL("pngcheck");
    ORBELLE_REQUIRE_TOOL("tiffinfo");
    QuartersWindow window(100, 100);
    const int px = 100 + 30, py = 100 + 20;
    ASSERT_TRUE(MoveMouse(px, py));

    ComPtr<IQivScreenGrabber> grabber;
    ASSERT_HRESULT(S_OK, CoCreateInstance(CLSID_ScreenGrabber, nullptr, CLSCTX_INPROC_SERVER,
                                          IID_IQivScreenGrabber, grabber.PutVoid()));
    TestSupport::ScratchFolder folder("grabber-shots");
    struct Format
    {
        LONG format;
        const char* extension;
        std::vector<std::string> check; // a tool that must accept the file, and its options
    };
    const Format formats[] = {
        {ScreenImageBmp, "bmp", {"identify"}},
        {ScreenImageGif, "gif", {"identify"}},
        {ScreenImageJpeg, "jpg", {"identify", "-verbose"}},
        {ScreenImagePng, "png", {"pngcheck"}},
        {ScreenImageTiff, "tif", {"tiffinfo"}},
    };
    for (const Format& f : formats) {
        for (VARIANT_BOOL cursor : {VARIANT_TRUE, VARIANT_FALSE}) {
            const std::string path =
                folder.File(std::string("shot-") + (cursor ? "cursor." : "plain.") + f.extension);
            VARIANT_BOOL success = VARIANT_FALSE;
            ASSERT_HRESULT(
                S_OK, grabber->CaptureEx(100, 100, 740, 580, cursor, f.format, Text(path).Get(), &success));
            ASSERT_EQ(success, VARIANT_TRUE) << path;
            std::vector<std::string> command = f.check;
            command.push_back(path);
            const TestSupport::ToolResult checked = TestSupport::RunTool(command);
            EXPECT_EQ(checked.exitCode, 0) << path << ": " << checked.err;
            const auto size = TestSupport::RunTool({"identify", "-format", "%w x %h", path});
            EXPECT_EQ(size.out, "640 x 480") << path;
            if (f.format == ScreenImageJpeg) {
                EXPECT_NE(checked.out.find("Quality: 80"), std::string::npos) << path;
            }
            if (f.format == ScreenImageTiff) {
                EXPECT_NE(checked.out.find("Image Width: 640 Image Length: 480"), std::string::npos)
                    << checked.out;
            }
        }
    }
    // The PNG without the cursor is the window and the root's black around it; the one with it
    // differs only under the cursor's picture.
    std::unique_ptr<Gdiplus::Bitmap> plain(
        Gdiplus::Bitmap::FromFile(Wide(folder.File("shot-plain.png")).c_str()));
    std::unique_ptr<Gdiplus::Bitmap> cursor(
        Gdiplus::Bitmap::FromFile(Wide(folder.File("shot-cursor.png")).c_str()));
    ASSERT_TRUE(plain && cursor);
    int wrong = 0, changed = 0, far = 0;
    for (int y = 0; y < 480; y += 1) {
        for (int x = 0; x < 640; x += (y < 130 ? 1 : 7)) {
            const Rgb want = x < QuartersWindow::kWidth && y < QuartersWindow::kHeight
                                 ? QuartersWindow::Expected(x, y)
                                 : Rgb{0, 0, 0};
            wrong += PixelOf(*plain, x, y) != want;
            if (PixelOf(*cursor, x, y) != want) {
                ++changed;
                far += std::abs(x - 30) > 40 || std::abs(y - 20) > 40;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(changed, 10);
    EXPECT_EQ(far, 0);
    TestSupport::KeepArtifact(folder.File("shot-cursor.png"), "screengrabber-cursor.png");

    // Format 6 writes nothing; a folder that does not exist is a failure too; both answer S_OK.
    VARIANT_BOOL success = VARIANT_TRUE;
    const std::string six = folder.File("shot.six");
    EXPECT_HRESULT(S_OK, grabber->CaptureEx(100, 100, 740, 580, VARIANT_TRUE, 6, Text(six).Get(), &success));
    EXPECT_EQ(success, VARIANT_FALSE);
    EXPECT_FALSE(Exists(six));
    success = VARIANT_TRUE;
    EXPECT_HRESULT(S_OK, grabber->CaptureEx(100, 100, 740, 580, VARIANT_FALSE, ScreenImagePng,
                                            Text(folder.File("missing/shot.png")).Get(), &success));
    EXPECT_EQ(success, VARIANT_FALSE);
    // An empty rectangle gives no picture.
    success = VARIANT_TRUE;
    EXPECT_HRESULT(S_OK, grabber->CaptureEx(100, 100, 100, 580, VARIANT_FALSE, ScreenImagePng,
                                            Text(folder.File("empty.png")).Get(), &success));
    EXPECT_EQ(success, VARIANT_FALSE);
}

TEST(ScreenGrabberXvfbTest, CaptureExInEveryFormat)
{
    EXPECT_EQ(RunChild("CaptureExInEveryFormat"), 0);
}

// Capture saves the whole screen, with the cursor at its screen position only for VARIANT_TRUE
// (any other value counts as false); the same through IDispatch by DISPID.
TEST(ScreenGrabberXvfbChild, CaptureSavesTheWholeScreen)
{
    SKIP_UNLESS_CHILD();
    ORBELLE_REQUIRE_TOOL("identify");
    QuartersWindow window(300, 200);
    ASSERT_TRUE(MoveMouse(300 + 100, 200 + 80));
    ComPtr<IQivScreenGrabber> grabber;
    ASSERT_HRESULT(S_OK, CoCreateInstance(CLSID_ScreenGrabber, nullptr, CLSCTX_INPROC_SERVER,
                                          IID_IQivScreenGrabber, grabber.PutVoid()));
    TestSupport::ScratchFolder folder("grabber-screen");
    struct Case
    {
        VARIANT_BOOL cursor;
        bool drawn;
    };
    for (const Case& c : {Case{VARIANT_TRUE, true}, Case{VARIANT_FALSE, false}, Case{1, false}}) {
        const std::string path = folder.File("screen.png");
        VARIANT_BOOL success = VARIANT_FALSE;
        ASSERT_HRESULT(S_OK, grabber->Capture(c.cursor, ScreenImagePng, Text(path).Get(), &success));
        ASSERT_EQ(success, VARIANT_TRUE);
        EXPECT_EQ(TestSupport::RunTool({"identify", "-format", "%w x %h", path}).out, "1024 x 768");
        std::unique_ptr<Gdiplus::Bitmap> shot(Gdiplus::Bitmap::FromFile(Wide(path).c_str()));
        ASSERT_TRUE(shot);
        EXPECT_EQ(PixelOf(*shot, 300, 200), QuartersWindow::kQuarters[0]);
        int changed = 0;
        for (int y = 280; y < 300; ++y) {
            for (int x = 400; x < 412; ++x) {
                changed += PixelOf(*shot, x, y) != QuartersWindow::Expected(x - 300, y - 200);
            }
        }
        EXPECT_EQ(changed > 0, c.drawn) << c.cursor;
    }

    // By dispatch: CaptureEx's DISPID with its eight arguments, in reverse order.
    const std::string path = folder.File("dispatch.bmp");
    const Com::Bstr file = Text(path);
    VARIANT_BOOL success = VARIANT_FALSE;
    VARIANT args[8];
    for (VARIANT& a : args) {
        VariantInit(&a);
    }
    const LONG values[4] = {300, 200, 460, 320};
    for (int i = 0; i < 4; ++i) {
        args[7 - i].vt = VT_I4;
        args[7 - i].lVal = values[i];
    }
    args[3].vt = VT_BOOL;
    args[3].boolVal = VARIANT_FALSE;
    args[2].vt = VT_I4;
    args[2].lVal = ScreenImageBmp;
    args[1].vt = VT_BSTR;
    args[1].bstrVal = file.Get();
    args[0].vt = VT_BOOL | VT_BYREF;
    args[0].pboolVal = &success;
    DISPPARAMS params{args, nullptr, 8, 0};
    EXPECT_HRESULT(S_OK, grabber->Invoke(DISPID_SG_CaptureEx, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr,
                                         nullptr, nullptr));
    EXPECT_EQ(success, VARIANT_TRUE);
    EXPECT_EQ(TestSupport::RunTool({"identify", "-format", "%w x %h", path}).out, "160 x 120");
}

TEST(ScreenGrabberXvfbTest, CaptureSavesTheWholeScreen)
{
    EXPECT_EQ(RunChild("CaptureSavesTheWholeScreen"), 0);
}
