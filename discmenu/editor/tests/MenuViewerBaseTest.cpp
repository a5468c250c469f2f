// The menu viewer base on a form, offscreen, with a double of the live control: the menu
// rectangle and the view-to-menu mapping, the page picture of a wide DVD page, the three overlays
// on the edit picture's pixels, document changes gathered into one refresh, the buttons' actions
// and navigation, and the pages of the live control counted among the visible pages only.

#include "MenuViewerTestSupport.h"

#include "discmenu/model/MenuDocument.h"

#include "platform/skin/TspSkinPanel.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/VclPrinters.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace MenuViewerTest;

struct Recorder : MenuViewerBase::IMenuViewerEventsReceiver
{
    void OnPageChanged(int page) override { events.push_back("page " + std::to_string(page)); }
    void OnButtonChanged(int button) override { events.push_back("button " + std::to_string(button)); }
    void OnPlayTitle(int title, int chapter) override
    {
        events.push_back("play " + std::to_string(title) + " " + std::to_string(chapter));
    }
    void OnDragOver(TObject*, double x, double y, int state, bool& accept) override
    {
        events.push_back("over " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " " +
                         std::to_string(state) + (accept ? " accepted" : ""));
        accept = true;
    }
    void OnDragDrop(TObject*, double x, double y) override
    {
        events.push_back("drop " + std::to_string(int(x)) + " " + std::to_string(int(y)));
    }
    void OnDoubleClick(double x, double y) override
    {
        events.push_back("double " + std::to_string(int(x)) + " " + std::to_string(int(y)));
    }
    std::vector<std::string> events;
};

class MenuViewerBaseTest : public SimpleMenuTest::SimpleMenuFixture
{
protected:
    void SetUp() override
    {
        SimpleMenuFixture::SetUp();
        (void)Application;
        form_ = new TForm(nullptr);
        form_->SetBounds(0, 0, 500, 400);
        viewer_ = new TestViewer(form_);
        viewer_->SetParent(form_);
        viewer_->SetBounds(0, 0, 400, 300);
        viewer_->GetEventsDispatcher()->AddReceiver(&recorder_);
        form_->Show();
    }
    void TearDown() override
    {
        editor_.reset();
        delete form_;
        project_.reset();
        SimpleMenuFixture::TearDown();
    }
    MenuBase::Menu* Bind(int standard, int width, int height)
    {
        project_ =
            std::make_unique<Held<MenuBase::MenuProject>>(LoadProject(factory_, standard, width, height));
        EXPECT_TRUE(project_->get());
        if (!project_->get()) {
            return nullptr;
        }
        viewer_->SetMenuProject(project_->get());
        return viewer_->GetMenu();
    }
    MenuBase::PageObject* Object(int page, const char16_t* name)
    {
        return viewer_->GetMenu()->GetPages()->GetAt(page)->GetObjects()->FindByName(name);
    }
    void EditMode()
    {
        editor_ = std::make_unique<MenuViewerBase::PageEditor>();
        viewer_->SetPageEditor(editor_.get());
        viewer_->SetMode(1);
        ASSERT_EQ(1, viewer_->GetMode());
        ASSERT_TRUE(TestSupport::PumpUntil([&] { return viewer_->ImageView->ControlWindow() != nullptr; }));
    }

    TForm* form_ = nullptr;
    TestViewer* viewer_ = nullptr;
    Recorder recorder_;
    std::unique_ptr<Held<MenuBase::MenuProject>> project_;
    std::unique_ptr<MenuViewerBase::PageEditor> editor_;
};

TEST_F(MenuViewerBaseTest, TheMenuRectangleFitsTheContentAspectIntoTheView)
{
    struct Case
    {
        int standard;
        int width;
        int height;
        bool exact;
        TRect expected;
    };
    const Case cases[] = {
        // 16:9 in 4:3: letterbox bands of (H - W * 9/16) / 2.
        {8, 400, 300, true, TRect(0, 37, 400, 262)},
        {5, 300, 300, true, TRect(0, 65, 300, 234)},
        // 4:3 in 16:9: pillar margins of (W - H * 4/3) / 2.
        {0, 640, 360, true, TRect(80, 0, 560, 360)},
        {1, 300, 400, true, TRect(0, 87, 300, 312)},
        {0, 400, 300, true, TRect(0, 0, 400, 300)},
        {9, 640, 360, true, TRect(0, 0, 640, 360)},
        // Wide DVD: exact is the 16:9 content; otherwise the whole 4:3 edit frame around it.
        {2, 400, 300, true, TRect(0, 37, 400, 262)},
        {2, 400, 300, false, TRect(0, 0, 400, 300)},
        {3, 640, 360, true, TRect(0, 0, 640, 360)},
        {3, 640, 360, false, TRect(0, -60, 640, 420)},
        // Only wide DVD menus differ between the two.
        {8, 400, 300, false, TRect(0, 37, 400, 262)},
    };
    for (const Case& c : cases) {
        Bind(c.standard, 720, 480);
        ASSERT_EQ(c.standard, viewer_->GetMenu()->GetStandard());
        TRect r(-1, -1, -1, -1);
        viewer_->GetMenuRect(r, c.width, c.height, c.exact);
        EXPECT_EQ(c.expected, r) << "standard " << c.standard << " in " << c.width << " x " << c.height
                                 << (c.exact ? " exact" : "");
    }
    // Without a menu nothing is written.
    viewer_->SetMenuProject(nullptr);
    TRect untouched(1, 2, 3, 4);
    viewer_->GetMenuRect(untouched, 400, 300, true);
    EXPECT_EQ(TRect(1, 2, 3, 4), untouched);
}

TEST_F(MenuViewerBaseTest, ViewPointsMapToMenuPixelsThroughTheMenuRectangle)
{
    Bind(0, 720, 576);
    struct Case
    {
        double x, y, menuX, menuY;
    };
    // A 4:3 menu in a 640 x 360 view spans x 80 .. 560.
    for (const Case c :
         {Case{80, 0, 0, 0}, Case{560, 360, 720, 576}, Case{320, 180, 360, 288}, Case{0, 90, -120, 144}}) {
        double x = c.x, y = c.y;
        viewer_->ViewToMenu(x, y, 640, 360);
        EXPECT_DOUBLE_EQ(c.menuX, x) << c.x;
        EXPECT_DOUBLE_EQ(c.menuY, y) << c.y;
    }
    // A wide DVD menu maps through its whole 4:3 frame, not the exact 16:9 content.
    Bind(2, 720, 432);
    double x = 200, y = 75;
    viewer_->ViewToMenu(x, y, 400, 300);
    EXPECT_DOUBLE_EQ(360, x);
    EXPECT_DOUBLE_EQ(108, y);
}

TEST_F(MenuViewerBaseTest, AWideDvdPagePictureGetsBlackTransparentBandsAndItsGeometry)
{
    struct Case
    {
        int standard;
        int height;
        int band;
        bool letterboxed;
        double frameAspect;
        double contentAspect;
        LONG aspectX;
    };
    for (const Case c :
         {Case{2, 576, 72, true, 4.0 / 3, 16.0 / 9, 12}, Case{3, 480, 60, true, 4.0 / 3, 16.0 / 9, 12},
          Case{0, 576, 0, false, 4.0 / 3, 4.0 / 3, 12}, Case{8, 1080, 0, false, 16.0 / 9, 16.0 / 9, 16}}) {
        const int width = c.standard == 8 ? 1920 : 720;
        std::vector<unsigned char> bytes(size_t(width) * c.height * 4, 200);
        IUnknown* frame = nullptr;
        ASSERT_TRUE(PX3::ByteArrayToVideoData(bytes.data(), width, c.height, &frame, false));
        MenuViewerBase::PageImageInfo info;
        MenuViewerBase::PreparePageImage(frame, c.standard, &info);
        EXPECT_EQ(width, info.width);
        EXPECT_EQ(c.height - 2 * c.band, info.visibleHeight) << c.standard;
        EXPECT_EQ(c.letterboxed, info.letterboxed);
        EXPECT_DOUBLE_EQ(c.frameAspect, info.frameAspect);
        EXPECT_DOUBLE_EQ(c.contentAspect, info.contentAspect);
        EXPECT_DOUBLE_EQ(double(width) / c.height, info.pixelRatio);
        Com::ComPtr<IQivUncompressedVideoFrame> video;
        frame->QueryInterface(__uuidof(IQivUncompressedVideoFrame), video.PutVoid());
        LONG ax = 0, ay = 0;
        video->get_AspectRatioX(&ax);
        video->get_AspectRatioY(&ay);
        EXPECT_EQ(c.aspectX, ax);
        EXPECT_EQ(9, ay);
        const SimpleMenuTest::Pixels pixels = SimpleMenuTest::PixelsOf(frame);
        ASSERT_EQ(c.height, pixels.height);
        // Rows inside the bands are zeroed, the first row of content is not.
        if (c.band > 0) {
            EXPECT_EQ(0, pixels.At(5, 0)[0]);
            EXPECT_EQ(0, pixels.At(5, c.band - 1)[1]);
            EXPECT_EQ(0, pixels.At(5, c.height - 1)[2]);
        }
        EXPECT_EQ(200, pixels.At(5, c.band)[0]);
        EXPECT_EQ(200, pixels.At(5, c.height - c.band - 1)[0]);
        frame->Release();
    }
    // Something that is no picture leaves the geometry alone.
    MenuViewerBase::PageImageInfo info;
    info.width = 7;
    MenuViewerBase::PreparePageImage(nullptr, 2, &info);
    EXPECT_EQ(7, info.width);
}

TEST_F(MenuViewerBaseTest, OverlayMaskSevenShadesOutsideEachSafeAreaWithBlackAtAlpha64)
{
    Bind(0, 720, 576);
    viewer_->SetBounds(0, 0, 400, 300);
    EditMode();
    viewer_->SetOverlays(7);
    TImageView5* view = viewer_->ImageView;
    ASSERT_GT(view->Width(), 300);
    TRect r;
    viewer_->GetMenuRect(r, view->Width(), view->Height(), true);
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    const TRect crt(r.left + int(0.085 * w), r.top + int(0.105 * h), r.right - int(0.085 * w),
                    r.bottom - int(0.105 * h));
    const TRect lcd43(r.left + int(0.045 * w), r.top + int(0.055 * h), r.right - int(0.045 * w),
                      r.bottom - int(0.055 * h));
    const TRect lcd169(r.left, lcd43.top, r.right, lcd43.bottom);

    std::unique_ptr<TBitmap> picture = DrawImageView(view);
    // The page picture's grey, once for each overlay whose safe area leaves the pixel outside.
    auto shaded = [](int times) { return int(std::lround(128 * std::pow(191.0 / 255.0, times))); };
    struct Probe
    {
        const char* where;
        int x, y, times;
    };
    const int midX = (r.left + r.right) / 2;
    const int midY = (r.top + r.bottom) / 2;
    const Probe probes[] = {
        {"above every safe area", midX, r.top + 3, 3},
        {"left of both 4:3 areas, inside 16:9", lcd43.left - 2, midY, 2},
        {"left of the CRT area only", crt.left - 3, midY, 1},
        {"inside all three", midX, midY + 20, 0},
        {"below every safe area", midX - 20, r.bottom - 3, 3},
    };
    for (const Probe& p : probes) {
        const COLORREF c = PixelOf(picture.get(), p.x, p.y);
        EXPECT_NEAR(shaded(p.times), GetRValue(c), 3) << p.where << " at " << p.x << ", " << p.y;
        EXPECT_NEAR(GetRValue(c), GetBValue(c), 2) << p.where << ": black shading keeps the grey";
    }
    // The dotted frames in the overlay green and the labels inside their areas' tops.
    auto greenOnRow = [&](int y, int from, int to) {
        int count = 0;
        for (int x = from; x < to; ++x) {
            const COLORREF c = PixelOf(picture.get(), x, y);
            count += GetGValue(c) > 200 && GetRValue(c) < 120 && GetBValue(c) < 120;
        }
        return count;
    };
    EXPECT_GT(greenOnRow(crt.top, crt.left + 40, crt.right - 40), 20) << "CRT frame";
    EXPECT_GT(greenOnRow(lcd43.top, lcd43.left + 40, lcd43.right - 40), 20) << "LCD frames";
    int label = 0;
    for (int y = crt.top + 2; y < crt.top + 16; ++y) {
        label += greenOnRow(y, crt.right - 60, crt.right - 2);
    }
    EXPECT_GT(label, 10) << "the \"CRT 4:3\" label at the right of its area";

    TPngImage png;
    png.Assign(picture.get());
    const std::string file = TestSupport::ArtifactFolder() + "/menu-viewer-overlays-7.png";
    png.SaveToFile(UnicodeString(Platform::Utf8ToUtf16(file).c_str()));

    // Without overlays the picture is the page's own grey everywhere.
    viewer_->SetOverlays(0);
    picture = DrawImageView(view);
    EXPECT_NEAR(128, GetRValue(PixelOf(picture.get(), midX, r.top + 3)), 2);
}

TEST_F(MenuViewerBaseTest, AWideDvdPageIsZoomedByItsWidthAndItsOverlaysKeepToTheExactContent)
{
    // PAL wide: a 720 x 576 frame with 72-row bands around the 720 x 432 content.
    Bind(2, 720, 432);
    viewer_->SetBounds(0, 0, 400, 300);
    EditMode();
    TImageView5* view = viewer_->ImageView;
    ASSERT_EQ(400, view->Width());
    ASSERT_EQ(300, view->Height());
    EXPECT_TRUE(viewer_->GetPageImageInfo().letterboxed);
    // min(400 / 720, 300 / 720 x 16/9): the width decides.
    EXPECT_DOUBLE_EQ(400.0 / 720.0, view->GetViewZoom());
    // The 320 rows of the zoomed frame are centred (10 cut above and below): the band shows in
    // rows 0 .. 29 and the content from row 30.
    viewer_->SetOverlays(MenuViewerBase::kOverlayCrt43);
    std::unique_ptr<TBitmap> picture = DrawImageView(view);
    EXPECT_EQ(RGB(0, 0, 0), PixelOf(picture.get(), 200, 5)) << "letterbox band";
    TRect exact;
    viewer_->GetMenuRect(exact, 400, 300, true);
    ASSERT_EQ(37, exact.top);
    // Content above the exact 16:9 rectangle is not shaded; inside it, outside the CRT area, it is.
    EXPECT_NEAR(128, GetRValue(PixelOf(picture.get(), 200, 33)), 2);
    EXPECT_NEAR(96, GetRValue(PixelOf(picture.get(), 200, 40)), 3);
    EXPECT_NEAR(128, GetRValue(PixelOf(picture.get(), 360, 100)), 2) << "inside the CRT area";
}

TEST_F(MenuViewerBaseTest, NestedDocumentChangesEndInOneRefresh)
{
    Bind(0, 720, 576);
    MenuBase::MenuProject* project = project_->get();
    viewer_->refreshes = 0;
    project->BeginChanges();
    project->BeginChanges();
    Object(0, u"Bare")->SetVisible(false);
    project->BeginChanges();
    Object(0, u"Play")->SetVisible(false);
    project->EndChanges();
    project->EndChanges();
    EXPECT_EQ(0, viewer_->refreshes) << "nothing before the outermost batch closes";
    project->EndChanges();
    EXPECT_EQ(1, viewer_->refreshes);

    // A single change outside a batch refreshes once too.
    Object(0, u"Bare")->SetVisible(true);
    EXPECT_EQ(2, viewer_->refreshes);

    // Switched off, changes are not acted upon; inside a batch the switch is ignored.
    viewer_->EnableNodeEvents(false);
    project->BeginChanges();
    Object(0, u"Play")->SetVisible(true);
    project->EndChanges();
    EXPECT_EQ(2, viewer_->refreshes);
    viewer_->EnableNodeEvents(true);
    project->BeginChanges();
    viewer_->EnableNodeEvents(false);
    Object(0, u"Play")->SetVisible(false);
    project->EndChanges();
    EXPECT_EQ(3, viewer_->refreshes) << "the batch closes with the switch it opened with";
    viewer_->EnableNodeEvents(true);
}

TEST_F(MenuViewerBaseTest, TheCurrentPageIsAPageListIndexWhileTheLiveControlCountsVisiblePages)
{
    Bind(0, 720, 576);
    viewer_->Refresh();
    ASSERT_EQ(2, viewer_->loadedPages) << "the whole-menu XML holds the two visible pages";
    EXPECT_EQ(0, viewer_->GetCurrentPage());

    // The third page of the list is the second the control shows.
    viewer_->SetCurrentPage(2);
    EXPECT_EQ(1, viewer_->activePage);
    EXPECT_EQ(2, viewer_->GetCurrentPage());
    EXPECT_EQ((std::vector<std::string>{"page 2"}), recorder_.events);

    // A reload keeps the page without announcing a change.
    recorder_.events.clear();
    Object(2, u"Return")->SetVisible(false);
    EXPECT_EQ(1, viewer_->activePage);
    EXPECT_EQ(2, viewer_->GetCurrentPage());
    EXPECT_TRUE(recorder_.events.empty());

    // The invisible page has no place in the control: asking for it shows nothing new.
    viewer_->shownPages.clear();
    viewer_->SetCurrentPage(1);
    EXPECT_EQ((std::vector<int>{-1}), viewer_->shownPages);
    EXPECT_EQ(2, viewer_->GetCurrentPage());

    // A page shown again: the control still counts the pages of the XML it holds until the reload
    // that the change brings, so the viewer stays on the same page, now at position 2.
    recorder_.events.clear();
    viewer_->GetMenu()->GetPages()->GetAt(1)->SetVisible(true);
    EXPECT_EQ(3, viewer_->loadedPages);
    EXPECT_EQ(2, viewer_->activePage);
    EXPECT_EQ(2, viewer_->GetCurrentPage());
    EXPECT_TRUE(recorder_.events.empty());
    viewer_->GetMenu()->GetPages()->GetAt(1)->SetVisible(false);
    EXPECT_EQ(1, viewer_->activePage);
    EXPECT_EQ(2, viewer_->GetCurrentPage());

    // The edit presentation starts on the page the preview showed, by its list index.
    EditMode();
    EXPECT_EQ(2, viewer_->GetCurrentPage());
    EXPECT_EQ(2, editor_->GetPage() ? viewer_->GetMenu()->GetPages()->IndexOf(editor_->GetPage()) : -1);
    viewer_->SetMode(0);
    EXPECT_EQ(1, viewer_->activePage);
    EXPECT_EQ(2, viewer_->GetCurrentPage());
}

TEST_F(MenuViewerBaseTest, ActivatingButtonsRunsTheirActionsInThePreview)
{
    Bind(0, 720, 576);
    viewer_->Refresh();
    struct Case
    {
        int button;
        std::vector<std::string> events;
        int page;
    };
    // Visible objects of "Main": 0 Back (no button), 1 Go, 2 Play, 3 Bare; past them, the object
    // at the index: 5 is the hidden "Late".
    const Case cases[] = {
        {0, {}, 0},  {1, {"page 2", "button 1"}, 2}, {2, {"play 1 2"}, 0},
        {3, {}, 0},  {5, {"play 3 4"}, 0},           {6, {}, 0},
        {-1, {}, 0},
    };
    for (const Case& c : cases) {
        viewer_->SetCurrentPage(0);
        viewer_->activeButton = 0;
        recorder_.events.clear();
        viewer_->ActivateButton(c.button);
        EXPECT_EQ(c.events, recorder_.events) << "button " << c.button;
        EXPECT_EQ(c.page, viewer_->GetCurrentPage()) << "button " << c.button;
    }

    // Navigation: Go's right link is Play (object 3): the highlight moves by the objects' distance.
    dynamic_cast<MenuBase::Button*>(Object(0, u"Go"))
        ->SetRightButton(dynamic_cast<MenuBase::Button*>(Object(0, u"Play")));
    viewer_->SetCurrentPage(0);
    viewer_->SetCurrentButton(1);
    recorder_.events.clear();
    viewer_->NavigateButton(MenuBase::kRight, false);
    EXPECT_EQ((std::vector<std::string>{"button 3"}), recorder_.events);
    // A direction without a link stays; activate runs the current button.
    viewer_->SetCurrentButton(1);
    recorder_.events.clear();
    viewer_->NavigateButton(MenuBase::kUp, false);
    EXPECT_TRUE(recorder_.events.empty());
    viewer_->NavigateButton(MenuBase::kUp, true);
    EXPECT_EQ((std::vector<std::string>{"page 2"}), recorder_.events) << "button 1 stays highlighted";
}

TEST_F(MenuViewerBaseTest, ThePresentationSwitchNeedsAnEditorAndIgnoresTheCurrentMode)
{
    Bind(0, 720, 576);
    viewer_->Refresh();
    const int loads = viewer_->loads;
    viewer_->SetMode(0);
    EXPECT_EQ(loads, viewer_->loads) << "already in preview";
    viewer_->SetMode(1);
    EXPECT_EQ(0, viewer_->GetMode()) << "no page editor";
    EXPECT_TRUE(viewer_->pnlPreview->Visible());
    EXPECT_FALSE(viewer_->pnlImageView->Visible());
    viewer_->SetMode(5);
    EXPECT_EQ(0, viewer_->GetMode());

    EditMode();
    EXPECT_TRUE(viewer_->pnlImageView->Visible());
    EXPECT_FALSE(viewer_->pnlPreview->Visible());
    EXPECT_EQ(-1, viewer_->GetCurrentButton());
    // In edit mode a page change reloads the edited page and tells the receivers.
    recorder_.events.clear();
    viewer_->SetCurrentPage(2);
    EXPECT_EQ((std::vector<std::string>{"page 2"}), recorder_.events);
    viewer_->SetMode(0);
    EXPECT_EQ(0, viewer_->GetMode());
    EXPECT_EQ(0, viewer_->viewUpdates) << "view updates paired";
    EXPECT_EQ(2, viewer_->GetCurrentPage());
}

TEST_F(MenuViewerBaseTest, DoubleClicksAndDragsOverTheImageViewReachTheReceiversInMenuPixels)
{
    Bind(0, 720, 576);
    // A double click keeps the image view's picture position.
    viewer_->ImageViewMouseDblClick(viewer_->ImageView, 0, 0, 123.0, 45.0);
    EXPECT_EQ((std::vector<std::string>{"double 123 45"}), recorder_.events);

    // A drag over the view is mapped through the menu rectangle of the view's size; every receiver
    // sees the accept flag as the one before left it.
    Recorder second;
    viewer_->GetEventsDispatcher()->AddReceiver(&second);
    TImageView5* view = viewer_->ImageView;
    TRect r;
    viewer_->GetMenuRect(r, view->Width(), view->Height(), false);
    recorder_.events.clear();
    bool accept = false;
    viewer_->ImageViewDragOver(view, nullptr, (r.left + r.right) / 2, (r.top + r.bottom) / 2, dsDragMove,
                               accept);
    EXPECT_TRUE(accept);
    ASSERT_EQ(1u, recorder_.events.size());
    EXPECT_EQ("over 360 288 " + std::to_string(int(dsDragMove)), recorder_.events[0]);
    ASSERT_EQ(1u, second.events.size());
    EXPECT_EQ("over 360 288 " + std::to_string(int(dsDragMove)) + " accepted", second.events[0]);
    viewer_->ImageViewDragDrop(view, nullptr, r.left, r.top);
    EXPECT_EQ("drop 0 0", recorder_.events.back());
    viewer_->GetEventsDispatcher()->RemoveReceiver(&second);
}

} // namespace
