// The image view control hosted on a form, offscreen: the picture fitted and centred, the tracks
// drawn with their handles, dragged and resized with the mouse (its window's messages), the
// events in the order a host relies on, the back buffer handed to the host before it is shown,
// and the track XML it reads and writes.

#include "suite/QivPictureCanvas5/ImageViewTracks.h"
#include "suite/QivPictureCanvas5/TImageView5.h"

#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ComRuntime.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/WinString.h"
#include "platform/win/gdi/WinGdi.h"

#include "platform/testing/EventPump.h"
#include "platform/testing/HResultText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kView = 160;

// A BGRA picture of one colour (bottom row first) with a square of another at (sx, sy).
Com::ComPtr<IUnknown> MakePicture(int width, int height, COLORREF fill, COLORREF square = 0, int sx = -1,
                                  int sy = -1, int side = 0)
{
    Com::ComPtr<IQivUncompressedVideoFrame> frame;
    EXPECT_HRESULT(S_OK, CoCreateInstance(CLSID_CQivUncompressedVideoFrame, nullptr, CLSCTX_INPROC_SERVER,
                                          __uuidof(IQivUncompressedVideoFrame), frame.PutVoid()));
    if (!frame) {
        return {};
    }
    frame->put_Width(width);
    frame->put_Height(height);
    frame->put_ColorSpace(QivColorSpaceBGRA | QivColorSpaceBottomUp);
    frame->SetDefaultStrides();
    frame->AllocateBuffer(-1);
    BYTE* plane = nullptr;
    frame->get_Plane(0, &plane);
    EXPECT_TRUE(plane);
    for (int y = 0; plane && y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool inSquare = x >= sx && x < sx + side && y >= sy && y < sy + side;
            const COLORREF c = inSquare ? square : fill;
            BYTE* p = plane + (size_t(height - 1 - y) * width + x) * 4;
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
            p[3] = 255;
        }
    }
    return frame.As<IUnknown>();
}

struct Event
{
    std::string name;
    int a = 0;
    int b = 0;
    bool operator==(const Event&) const = default;
};
void PrintTo(const Event& e, std::ostream* os)
{
    *os << e.name << "(" << e.a << ", " << e.b << ")";
}

class ImageView5Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        (void)Application;
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        form_ = new TForm(nullptr);
        form_->SetBounds(0, 0, 240, 220);
        view_ = new TImageView5(form_);
        view_->SetParent(form_);
        view_->SetBounds(0, 0, kView, kView);
        view_->OnMouseDown = [this](TObject*, int button, int, double x, double y) {
            events_.push_back({"down", button, 0});
            lastX_ = x;
            lastY_ = y;
        };
        view_->OnMouseUp = [this](TObject*, int button, int, double x, double y) {
            events_.push_back({"up", button, 0});
            lastX_ = x;
            lastY_ = y;
        };
        view_->OnMouseMove = [this](TObject*, int, int, double, double) { ++moves_; };
        view_->OnTrackChange = [this](TObject*, int id, int operation) {
            events_.push_back({"track", id, operation});
        };
        form_->Show();
        ASSERT_TRUE(TestSupport::PumpUntil([&] { return view_->ControlWindow() != nullptr; }, 30000));
        view_->SetFormatShowBorder(false);
        view_->SetFormatBackColor1(0x000000);
    }
    void TearDown() override
    {
        delete form_;
        CoUninitialize();
    }

    // The control drawn as the window would show it: its back buffer after the host's drawing.
    struct Picture
    {
        std::vector<uint32_t> pixels;
        COLORREF At(int x, int y) const
        {
            const uint32_t p = pixels[size_t(y) * kView + x];
            return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        }
    };
    Picture Draw()
    {
        HDC dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = kView;
        info.bmiHeader.biHeight = -kView;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(dc, bitmap);
        const RECTL bounds{0, 0, kView, kView};
        auto viewObject = view_->TOleControl::ControlInterface<IViewObjectEx>();
        viewObject->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0);
        Picture picture;
        const auto* p = static_cast<const uint32_t*>(bits);
        picture.pixels.assign(p, p + kView * kView);
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        return picture;
    }

    void Send(UINT msg, WPARAM keys, int x, int y)
    {
        SendMessage(view_->ControlWindow(), msg, keys, MAKELPARAM(x, y));
    }
    void DragWith(int fromX, int fromY, int toX, int toY)
    {
        Send(WM_LBUTTONDOWN, MK_LBUTTON, fromX, fromY);
        Send(WM_MOUSEMOVE, MK_LBUTTON, (fromX + toX) / 2, (fromY + toY) / 2);
        Send(WM_MOUSEMOVE, MK_LBUTTON, toX, toY);
        Send(WM_LBUTTONUP, 0, toX, toY);
    }
    std::vector<ImageViewTracks::Track> Tracks()
    {
        std::vector<ImageViewTracks::Track> tracks;
        const UnicodeString xml = view_->GetSerialize();
        EXPECT_TRUE(ImageViewTracks::Parse(std::u16string(xml.c_str(), size_t(xml.Length())), tracks));
        return tracks;
    }

    TForm* form_ = nullptr;
    TImageView5* view_ = nullptr;
    std::vector<Event> events_;
    int moves_ = 0;
    double lastX_ = 0;
    double lastY_ = 0;
};

bool Near(COLORREF c, COLORREF want)
{
    return std::abs(int(GetRValue(c)) - int(GetRValue(want))) < 8 &&
           std::abs(int(GetGValue(c)) - int(GetGValue(want))) < 8 &&
           std::abs(int(GetBValue(c)) - int(GetBValue(want))) < 8;
}

TEST_F(ImageView5Test, ZoomToFitShowsTheWholePictureCentredOnTheBackground)
{
    // 320 x 240 into 160 x 160: zoom 0.5, a 160 x 120 picture with 20-row bands above and below.
    ASSERT_TRUE(
        view_->SetMediaData(MakePicture(320, 240, RGB(200, 40, 40), RGB(40, 200, 40), 0, 0, 40).Get()));
    view_->ZoomToFit();
    EXPECT_DOUBLE_EQ(0.5, view_->GetViewZoom());
    const Picture p = Draw();
    EXPECT_TRUE(Near(p.At(80, 5), RGB(0, 0, 0))) << "band above";
    EXPECT_TRUE(Near(p.At(80, 155), RGB(0, 0, 0))) << "band below";
    EXPECT_TRUE(Near(p.At(80, 80), RGB(200, 40, 40))) << "picture";
    // The picture's top-left square (40 pixels) shows as 20 pixels from (0, 20).
    EXPECT_TRUE(Near(p.At(5, 25), RGB(40, 200, 40)));
    EXPECT_TRUE(Near(p.At(25, 45), RGB(200, 40, 40)));

    // A zoom set by property keeps the picture centred: 1 shows its middle 160 x 160.
    view_->SetViewZoom(1.0);
    const Picture one = Draw();
    EXPECT_TRUE(Near(one.At(0, 0), RGB(200, 40, 40)));
    EXPECT_TRUE(Near(one.At(159, 159), RGB(200, 40, 40)));

    // A frame that is no BGRA picture is refused and the picture stays.
    Com::ComPtr<IQivUncompressedVideoFrame> yuv;
    CoCreateInstance(CLSID_CQivUncompressedVideoFrame, nullptr, CLSCTX_INPROC_SERVER,
                     __uuidof(IQivUncompressedVideoFrame), yuv.PutVoid());
    ASSERT_TRUE(yuv);
    yuv->put_Width(16);
    yuv->put_Height(16);
    yuv->put_ColorSpace(QivColorSpaceYUV420);
    yuv->SetDefaultStrides();
    yuv->AllocateBuffer(-1);
    EXPECT_FALSE(view_->SetMediaData(yuv.Get()));
    EXPECT_FALSE(view_->SetMediaData(nullptr));
    EXPECT_TRUE(Near(Draw().At(80, 80), RGB(200, 40, 40)));
}

TEST_F(ImageView5Test, TracksAreDrawnWithHandlesAndDraggedAndResizedInOrder)
{
    ASSERT_TRUE(view_->SetMediaData(MakePicture(kView, kView, RGB(90, 90, 90)).Get()));
    view_->ZoomToFit();
    ASSERT_TRUE(view_->BeginTracks(u"<track name=\"Rectangle\" Left=\"40\" Top=\"40\" Right=\"100\" "
                                   u"Bottom=\"80\"/>"));
    Picture p = Draw();
    // White handles at the corners and edge middles, the frame between them, the picture inside.
    EXPECT_TRUE(Near(p.At(40, 40), RGB(255, 255, 255)));
    EXPECT_TRUE(Near(p.At(100, 80), RGB(255, 255, 255)));
    EXPECT_TRUE(Near(p.At(70, 40), RGB(255, 255, 255)));
    EXPECT_TRUE(Near(p.At(40, 60), RGB(255, 255, 255)));
    EXPECT_TRUE(Near(p.At(70, 60), RGB(90, 90, 90)));

    // A drag of the body moves the track: press, began, moves, changed, ended, release.
    DragWith(70, 60, 80, 75);
    EXPECT_EQ((std::vector<Event>{{"down", 0, 0},
                                  {"track", 0, QivTrackDragBegin},
                                  {"track", 0, QivTrackChanged},
                                  {"track", 0, QivTrackDragEnd},
                                  {"up", 0, 0}}),
              events_);
    EXPECT_EQ(2, moves_);
    EXPECT_DOUBLE_EQ(80, lastX_);
    EXPECT_DOUBLE_EQ(75, lastY_);
    std::vector<ImageViewTracks::Track> tracks = Tracks();
    ASSERT_EQ(1u, tracks.size());
    EXPECT_DOUBLE_EQ(50, tracks[0].left);
    EXPECT_DOUBLE_EQ(55, tracks[0].top);
    EXPECT_DOUBLE_EQ(110, tracks[0].right);
    EXPECT_DOUBLE_EQ(95, tracks[0].bottom);
    p = Draw();
    EXPECT_TRUE(Near(p.At(110, 95), RGB(255, 255, 255))) << "the handles follow the track";
    EXPECT_TRUE(Near(p.At(40, 40), RGB(90, 90, 90)));

    // The bottom-right handle resizes it.
    events_.clear();
    DragWith(110, 95, 130, 120);
    tracks = Tracks();
    ASSERT_EQ(1u, tracks.size());
    EXPECT_DOUBLE_EQ(50, tracks[0].left);
    EXPECT_DOUBLE_EQ(55, tracks[0].top);
    EXPECT_DOUBLE_EQ(130, tracks[0].right);
    EXPECT_DOUBLE_EQ(120, tracks[0].bottom);

    // A press and release on the track without moving: began and ended, no change.
    events_.clear();
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 90, 90);
    Send(WM_LBUTTONUP, 0, 90, 90);
    EXPECT_EQ(
        (std::vector<Event>{
            {"down", 0, 0}, {"track", 0, QivTrackDragBegin}, {"track", 0, QivTrackDragEnd}, {"up", 0, 0}}),
        events_);

    // A press outside every track is only a press.
    events_.clear();
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 10, 10);
    Send(WM_LBUTTONUP, 0, 10, 10);
    EXPECT_EQ((std::vector<Event>{{"down", 0, 0}, {"up", 0, 0}}), events_);

    // EndTrack removes the tracks.
    view_->EndTrack();
    EXPECT_TRUE(view_->GetSerialize().IsEmpty());
    EXPECT_TRUE(Near(Draw().At(130, 120), RGB(90, 90, 90)));
}

TEST_F(ImageView5Test, PositionsArePicturePixelsAtTheZoom)
{
    // 320 x 320 at zoom 0.5: window (80, 40) is picture (160, 80).
    ASSERT_TRUE(view_->SetMediaData(MakePicture(320, 320, RGB(90, 90, 90)).Get()));
    view_->ZoomToFit();
    ASSERT_TRUE(
        view_->BeginTracks(u"<track name=\"RectangleFixedSize\" Left=\"100\" Top=\"100\" Right=\"200\" "
                           u"Bottom=\"160\"/>"));
    Send(WM_RBUTTONDOWN, MK_RBUTTON, 80, 40);
    EXPECT_EQ((std::vector<Event>{{"down", 1, 0}}), events_);
    EXPECT_DOUBLE_EQ(160, lastX_);
    EXPECT_DOUBLE_EQ(80, lastY_);

    // A fixed-size track has no handles: its corner moves it.
    DragWith(50, 50, 60, 55);
    const std::vector<ImageViewTracks::Track> tracks = Tracks();
    ASSERT_EQ(1u, tracks.size());
    EXPECT_EQ(ImageViewTracks::Kind::FixedSize, tracks[0].kind);
    EXPECT_DOUBLE_EQ(120, tracks[0].left);
    EXPECT_DOUBLE_EQ(110, tracks[0].top);
    EXPECT_DOUBLE_EQ(220, tracks[0].right);
    EXPECT_DOUBLE_EQ(170, tracks[0].bottom);
}

TEST_F(ImageView5Test, TheHostDrawsOnTheBackBufferBeforeItIsShown)
{
    ASSERT_TRUE(view_->SetMediaData(MakePicture(kView, kView, RGB(90, 90, 90)).Get()));
    view_->ZoomToFit();
    int calls = 0;
    view_->OnChangeBackBuffer = [&](TObject*, HDC dc) {
        ++calls;
        ASSERT_TRUE(dc);
        RECT r{10, 10, 30, 30};
        HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
        FillRect(dc, &r, brush);
        DeleteObject(brush);
    };
    const Picture p = Draw();
    EXPECT_EQ(1, calls);
    EXPECT_TRUE(Near(p.At(20, 20), RGB(0, 0, 255)));
    EXPECT_TRUE(Near(p.At(40, 40), RGB(90, 90, 90)));

    // While AutoRefresh is off the window is not asked to repaint; on again, it is drawn once.
    view_->SetAutoRefresh(false);
    EXPECT_FALSE(view_->GetAutoRefresh());
    Application->ProcessMessages(); // the repaint asked for before
    calls = 0;
    view_->BeginTracks(u"<track name=\"Rectangle\" Left=\"1\" Top=\"1\" Right=\"5\" Bottom=\"5\"/>");
    Application->ProcessMessages();
    EXPECT_EQ(0, calls);
    view_->SetAutoRefresh(true);
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return calls >= 1; }, 30000));
}

TEST(ImageViewTracksTest, ReadsAndWritesTrackXml)
{
    struct Case
    {
        const char16_t* xml;
        bool ok;
        size_t count;
    };
    const Case cases[] = {
        {u"<track name=\"Rectangle\" Left=\"1\" Top=\"2\" Right=\"3\" Bottom=\"4\"/>", true, 1},
        {u"<tracks><track name=\"RectangleFixedAspect\" Left=\"0\" Top=\"0\" Right=\"4\" Bottom=\"2\"/>"
         u"<track name=\"RectangleFixedSize\" Left=\"5\" Top=\"5\" Right=\"6\" Bottom=\"6\"/></tracks>",
         true, 2},
        {u"<tracks/>", true, 0},
        {u"<track name=\"Ellipse\" Left=\"1\" Top=\"2\" Right=\"3\" Bottom=\"4\"/>", false, 0},
        {u"<track name=\"Rectangle\" Left=\"1\" Top=\"2\" Right=\"3\"/>", false, 0},
        {u"<track name=\"Rectangle\" Left=\"x\" Top=\"2\" Right=\"3\" Bottom=\"4\"/>", false, 0},
        {u"<track name=\"Rectangle\" Left=\"1\"", false, 0},
        {u"<!DOCTYPE t [<!ENTITY e \"1\">]><track name=\"Rectangle\" Left=\"&e;\" Top=\"2\" Right=\"3\" "
         u"Bottom=\"4\"/>",
         false, 0},
        {u"", false, 0},
    };
    for (const Case& c : cases) {
        std::vector<ImageViewTracks::Track> tracks(1);
        EXPECT_EQ(c.ok, ImageViewTracks::Parse(c.xml, tracks)) << Platform::Utf16ToUtf8(c.xml);
        if (c.ok) {
            EXPECT_EQ(c.count, tracks.size());
            std::vector<ImageViewTracks::Track> again;
            ASSERT_TRUE(c.count == 0 || ImageViewTracks::Parse(ImageViewTracks::Serialize(tracks), again));
            EXPECT_EQ(c.count, c.count == 0 ? 0 : again.size());
        } else {
            EXPECT_EQ(1u, tracks.size()) << "a refused text leaves the tracks";
        }
    }
    // Corners given the wrong way round are ordered.
    std::vector<ImageViewTracks::Track> tracks;
    ASSERT_TRUE(ImageViewTracks::Parse(
        u"<track name=\"Rectangle\" Left=\"9\" Top=\"8\" Right=\"1\" Bottom=\"2\"/>", tracks));
    EXPECT_DOUBLE_EQ(1, tracks[0].left);
    EXPECT_DOUBLE_EQ(9, tracks[0].right);
    EXPECT_DOUBLE_EQ(2, tracks[0].top);
    EXPECT_DOUBLE_EQ(8, tracks[0].bottom);
}

TEST(ImageViewTracksTest, AFixedAspectTrackKeepsItsAspectAtItsCorners)
{
    ImageViewTracks::Drag drag;
    drag.original = {ImageViewTracks::Kind::FixedAspect, 0, 0, 40, 20};
    drag.part = ImageViewTracks::kBottomRight;
    drag.startX = 40;
    drag.startY = 20;
    const ImageViewTracks::Track t = ImageViewTracks::Dragged(drag, 60, 21);
    EXPECT_DOUBLE_EQ(60, t.right);
    EXPECT_DOUBLE_EQ(30, t.bottom);
    // Its edges have no handles.
    const std::vector<QRectF> handles = ImageViewTracks::Handles(drag.original, {});
    ASSERT_EQ(8u, handles.size());
    EXPECT_TRUE(handles[ImageViewTracks::kTop].isNull());
    EXPECT_FALSE(handles[ImageViewTracks::kTopLeft].isNull());
}

} // namespace
