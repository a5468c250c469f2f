/*
 * Puts windows of known colours on the screen, drives the pointer and reads pixels back, so that
 * tests can compare what was grabbed with what was painted. A window counts as ready when it is
 * exposed and a one-pixel grab through GrabScreen and FramePixel returns its colour. The quarter
 * colours are shared by the painting, that wait and the expected values. Pictures are COM objects,
 * so COM has to be initialised on the calling thread; the global environment does this for the
 * main thread.
 */
#include "components/grabber/tests/GrabberFixtures.h"

#include "components/grabber/ScreenFrameCapture.h"
#include "components/grabber/ScreenGrabber.h"

#include "platform/com/ComRuntime.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/WinInput.h"
#include "platform/win/WinString.h"
#include "platform/win/gdi/WinGdi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace GrabberTest {

// The order is top left, top right, bottom left, bottom right; Paint and Expected both index by
// it.
const Rgb QuartersWindow::kQuarters[4] = {{200, 100, 50}, {8, 16, 248}, {255, 255, 255}, {24, 0, 136}};

namespace {

// Every case of the executable runs with COM initialised on its main thread, as the grabber's
// callers do.
class ComEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
    void TearDown() override { CoUninitialize(); }
};
// Registered during static initialisation because googletest must know an environment before the
// tests run. It also takes ownership, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const kComEnvironment =
    ::testing::AddGlobalTestEnvironment(new ComEnvironment);

// TColor keeps red in the lowest byte: {200, 100, 50} becomes 0x3264C8. Channels must lie in 0 to
// 255 or they spill into their neighbours.
TColor ToColor(const Rgb& c)
{
    return static_cast<TColor>(c.r | (c.g << 8) | (c.b << 16));
}

class Quarters : public TCustomControl
{
public:
    using TCustomControl::TCustomControl;

protected:
    void Paint() override
    {
        const int w = QuartersWindow::kWidth, h = QuartersWindow::kHeight;
        const TRect parts[4] = {TRect(0, 0, w / 2, h / 2), TRect(w / 2, 0, w, h / 2),
                                TRect(0, h / 2, w / 2, h), TRect(w / 2, h / 2, w, h)};
        for (int i = 0; i < 4; ++i) {
            Canvas()->Brush()->SetColor(ToColor(QuartersWindow::kQuarters[i]));
            Canvas()->FillRect(parts[i]);
        }
    }
};

// The form comes back still hidden, so that the caller can add controls before showing it.
std::unique_ptr<TForm> ShownForm(int left, int top, int width, int height, TColor color)
{
    (void)Application;
    auto form = std::make_unique<TForm>(nullptr);
    // Without a border the client area starts at the form's own corner, which lets tests use
    // screen coordinates directly.
    form->SetBorderStyle(bsNone);
    form->SetColor(color);
    form->SetBounds(left, top, width, height);
    return form;
}

// A failed grab counts as "not yet", so the polling callers simply try again.
bool Shows(int x, int y, const Rgb& want)
{
    auto frame = GrabScreen(x, y, 1, 1);
    return frame && FramePixel(frame.Get(), 0, 0) == want;
}

} // namespace

std::string ToString(const Rgb& c)
{
    return "rgb(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// The limits are strict: rgb(200, 40, 40) passes, while the first quarter colour fails with its
// green of 100.
bool Reddish(const Rgb& c)
{
    return c.r > 160 && c.g < 90 && c.b < 90;
}

QuartersWindow::QuartersWindow(int left, int top) : left_(left), top_(top)
{
    form_ = ShownForm(left, top, kWidth, kHeight, clBlack);
    auto* quarters = new Quarters(form_.get());
    quarters->SetParent(form_.get());
    quarters->SetBounds(0, 0, kWidth, kHeight);
    form_->Show();
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return TestSupport::Exposed(form_->Widget()); }, 30000));
    const TPoint origin = form_->ClientToScreen(TPoint(0, 0));
    EXPECT_EQ(origin.x, left);
    EXPECT_EQ(origin.y, top);
    // Exposure does not prove that Paint has run, so the corner pixels of the first and last
    // quarters are awaited on the screen itself. A timeout records a failure but still leaves a
    // constructed object.
    EXPECT_TRUE(TestSupport::PumpUntil(
        [&] {
            return Shows(left, top, kQuarters[0]) &&
                   Shows(left + kWidth - 1, top + kHeight - 1, kQuarters[3]);
        },
        30000));
}

QuartersWindow::~QuartersWindow() = default;

Rgb QuartersWindow::Expected(int x, int y)
{
    // Row adds 2 and column adds 1: (80, 59) gives index 1 and (79, 60) gives 2. Points outside
    // the window are not rejected.
    return kQuarters[(y >= kHeight / 2 ? 2 : 0) + (x >= kWidth / 2 ? 1 : 0)];
}

std::unique_ptr<TForm> PlainForm(int left, int top, int width, int height, TColor color)
{
    auto form = ShownForm(left, top, width, height, color);
    form->Show();
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return TestSupport::Exposed(form->Widget()); }, 30000));
    // Undoes ToColor's packing, so the colour must be a plain RGB value and not a system colour
    // index.
    const Rgb want{static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                   static_cast<int>((color >> 16) & 0xFF)};
    EXPECT_TRUE(
        TestSupport::PumpUntil([&] { return Shows(left + width / 2, top + height / 2, want); }, 30000));
    return form;
}

bool Xdotool(const std::vector<std::string>& args)
{
    return TestSupport::WaitChild(TestSupport::StartXdotool(args), 30) == 0;
}

bool MoveMouse(int x, int y)
{
    // Only a motion that never shows up is sent again; a failing xdotool ends the attempts at
    // once.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!Xdotool({"mousemove", std::to_string(x), std::to_string(y)})) {
            return false;
        }
        POINT at{};
        if (TestSupport::PumpUntil([&] { return GetCursorPos(&at) && at.x == x && at.y == y; }, 10000)) {
            return true;
        }
    }
    return false;
}

bool IsChild(const char* variable)
{
    // A variable set to an empty string counts as set too.
    return std::getenv(variable) != nullptr;
}

Rgb FramePixel(IQivUncompressedVideoFrame* frame, int x, int y)
{
    LONG width = 0, height = 0;
    BYTE* buffer = nullptr;
    frame->get_Width(&width);
    frame->get_Height(&height);
    frame->get_Buffer(&buffer);
    if (!buffer || x < 0 || y < 0 || x >= width || y >= height) {
        // No real pixel has negative channels, so a missing buffer or a point outside matches no
        // expected colour.
        return Rgb{-1, -1, -1};
    }
    // Rows are stored bottom up: in a 160 x 120 picture the point (0, 0) is at byte 119 * 160 * 4
    // = 76160.
    const BYTE* p = buffer + (static_cast<size_t>(height - 1 - y) * width + x) * 4;
    return Rgb{p[2], p[1], p[0]};
}

// Needs a 32-bit DIB section and a point inside it, since neither is checked.
Rgb DibPixel(HBITMAP dib, int x, int y)
{
    BITMAP bm{};
    GetObject(dib, sizeof(bm), &bm);
    const BYTE* p = static_cast<const BYTE*>(bm.bmBits) +
                    static_cast<size_t>(bm.bmHeight - 1 - y) * bm.bmWidthBytes + x * 4;
    return Rgb{p[2], p[1], p[0]};
}

// The caller deletes the bitmap; the memory behind bits belongs to it and goes with it.
HBITMAP MakeDib(int width, int height, int bpp, void** bits)
{
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = width;
    // A positive height makes the rows bottom up, as DibPixel expects.
    bmi.bmiHeader.biHeight = height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = static_cast<WORD>(bpp);
    bmi.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, bits, nullptr, 0);
}

Com::ComPtr<IQivUncompressedVideoFrame> MakeFrame(int width, int height, LONG colorSpace, uint32_t bgra)
{
    Com::ComPtr<IQivUncompressedVideoFrame> frame;
    EXPECT_EQ(S_OK, CoCreateInstance(CLSID_CQivUncompressedVideoFrame, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_IQivUncompressedVideoFrame, frame.PutVoid()));
    if (!frame) {
        return frame;
    }
    frame->put_Width(width);
    frame->put_Height(height);
    frame->put_ColorSpace(colorSpace);
    // This call and the allocation are given neither dimensions nor colour space, so those must be
    // put first.
    frame->SetDefaultStrides();
    frame->AllocateBuffer(-1);
    BYTE* buffer = nullptr;
    LONG size = 0;
    frame->get_Buffer(&buffer);
    frame->get_BufferSize(&size);
    // Stops at the end of a smaller buffer: with 2 x 2 points and 12 bytes, three are written.
    for (int i = 0; buffer && i < width * height && (i + 1) * 4 <= size; ++i) {
        // On a little-endian machine 0xFF102030 is stored as 30 20 10 FF, which FramePixel reads
        // as rgb(16, 32, 48).
        std::memcpy(buffer + i * 4, &bgra, 4);
    }
    return frame;
}

// Returns null when the grab or the conversion fails; the bitmap is deleted in either case.
Com::ComPtr<IQivUncompressedVideoFrame> GrabScreen(int left, int top, int width, int height)
{
    Grabber::CScreenShotGrabber grabber(false);
    grabber.SetRect(left, top, left + width, top + height);
    HBITMAP dib = grabber.GrabRect();
    Com::ComPtr<IUnknown> unknown;
    const bool made = dib && Grabber::MakeFrameFromBitmap(dib, unknown.Put());
    if (dib) {
        DeleteObject(dib);
    }
    Com::ComPtr<IQivUncompressedVideoFrame> frame;
    if (made) {
        unknown->QueryInterface(IID_IQivUncompressedVideoFrame, frame.PutVoid());
    }
    return frame;
}

void KeepFrame(IQivUncompressedVideoFrame* frame, const std::string& name)
{
    const std::string file = TestSupport::ArtifactFolder() + "/" + name + ".part.png";
    // A failed save leaves this function only, with the failure recorded; the calling test runs
    // on.
    ASSERT_TRUE(SaveFrameAsImage(Platform::Utf8ToUtf16(file).c_str(), ScreenImagePng, frame));
    TestSupport::KeepArtifact(file, name + ".png");
}

} // namespace GrabberTest
