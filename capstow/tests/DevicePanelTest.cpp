// The device panel of Capstow's main window: its pages of tiles for none, one and four devices,
// the paging items and their grey forms, the device a click chooses, the tiles that react only
// over their picture or their name, the translated texts; under a private X display the panel as
// a user meets it, screenshotted.

#include "CapstowModules.h"
#include "capstow/tests/DisplayTools.h"
#include "capstow/tests/PanelTestSupport.h"
#include "capture/tests/ScriptedCaptureDevices.h"

#include "capstow/CapstowMainFormHooks.h"
#include "capstow/CapstowPanelHooks.h"
#include "capstow/CapstowStartUp.h"
#include "capstow/DevicePanelItems.h"
#include "capstow/DevicePanelManager.h"
#include "capstow/TCapstowMainForm.h"
#include "capstow/TQivGraphicPanel.h"
#include "capture/XUQivUseful.h"

#include "foundation/TLanguageData.h"

#include "platform/lang/TsiLang.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/SysUtils.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"
#include "platform/testing/XvfbServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using TestSupport::PumpUntil;

// The window's panel in a 640 x 480 client area: the design at half its size.
struct DevicePanel : HalfSizePanel
{
    // With an owner, the form that owns the image list and the store frees them. Without one
    // nothing else would, so the struct's destructor deletes them together with the panel its base
    // holds.
    explicit DevicePanel(TComponent* owner = nullptr) : HalfSizePanel(owner)
    {
        images = new TImageList(owner);
        AddDevicePictures(images);
        AddDevicePanelItems(panel, images);
        store = new TsiLang(owner);
        SetUpTranslationStore(store, u"CapstowMainForm.siLang");
        // The manager works on the panel and pictures made above, so the items and images must be
        // in place before it is built.
        manager = std::make_unique<DevicePanelManager>(panel, images);
        manager->OnTranslate = [this](const UnicodeString& id) { return store->GetText(id); };
        manager->OnDeviceSelect = [this](int32_t index) { selected.push_back(index); };
        // Captions come through OnTranslate, and without that handler Translate leaves them as
        // they are. So this call has to follow the assignment above.
        manager->Translate();
        owned = owner == nullptr;
    }
    ~DevicePanel()
    {
        // The manager goes first because it was given the raw panel and image pointers, and its
        // OnTranslate handler reads the store. All three are deleted below when there is no owner.
        manager.reset();
        if (owned) {
            delete panel;
            delete images;
            delete store;
        }
    }

    // Replaces the whole list. Clear also takes the panel back to page 0, and the added devices
    // appear in the tiles only at the Refresh, so a test that needs another page must turn to it
    // after this call.
    void Devices(const std::vector<std::pair<int32_t, const char16_t*>>& devices)
    {
        manager->Clear();
        for (const auto& [type, name] : devices) {
            manager->AddDevice(type, name);
        }
        manager->Refresh();
    }

    TImageList* images = nullptr;
    TsiLang* store = nullptr;
    std::unique_ptr<DevicePanelManager> manager;
    // Every index OnDeviceSelect reports, in order and with repeats. A test can therefore tell a
    // missing choice from a second one.
    std::vector<int32_t> selected;
    bool owned = true;
};

// The order matters to the tests. With three tiles a page, index 3 is the one entry that falls on
// page 1, where it takes tile DEVICE_0. The third entry carries two type bits at once.
const std::vector<std::pair<int32_t, const char16_t*>> kFourDevices = {
    {kDeviceTypeDVCamera, u"Sony DV camcorder"},
    {kDeviceTypeAnalogInput, u"Capture card"},
    {kDeviceTypeWebCamera | kDeviceTypeAnalogInput, u"TV stick"},
    {kDeviceTypeWebCamera, u"Desk Cam"},
};

TEST(DevicePanelTest, AMissingPanelOrImageListIsNamed)
{
    (void)Application;
    TImageList images(nullptr);
    TQivGraphicPanel panel(nullptr);
    const struct
    {
        TQivGraphicPanel* panel;
        TCustomImageList* images;
        const char* message;
    } cases[] = {{nullptr, &images, "Set TQivGraphicPanel"}, {&panel, nullptr, "Set TImageList"}};
    // Each row leaves out one argument, and the constructor must throw with the message for that
    // one. Reaching ADD_FAILURE means it returned normally.
    for (const auto& c : cases) {
        try {
            DevicePanelManager manager(c.panel, c.images);
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message().ToUtf8(), c.message);
        }
    }
}

TEST(DevicePanelTest, PagesShowTheirTilesAndThePagingItemsInTheirActiveOrGreyForm)
{
    DevicePanel p;
    // A page holds three tiles, so device i sits on page i / 3 in tile i % 3. BOTTOMBUTTON_0 and 2
    // are the working previous and next items, 1 and 3 their grey forms. Three devices fill page 0
    // exactly and leave "next" grey; the fourth makes it active. With no devices neither title nor
    // paging items show.
    const struct
    {
        size_t devices;
        int page;
        std::set<std::string> shown;
    } cases[] = {
        {0, 0, {"NOTDEVICES"}},
        {1, 0, {"TITLE", "DEVICE_0", "BOTTOMBUTTON_1", "BOTTOMBUTTON_3"}},
        {3, 0, {"TITLE", "DEVICE_0", "DEVICE_1", "DEVICE_2", "BOTTOMBUTTON_1", "BOTTOMBUTTON_3"}},
        {4, 0, {"TITLE", "DEVICE_0", "DEVICE_1", "DEVICE_2", "BOTTOMBUTTON_1", "BOTTOMBUTTON_2"}},
        {4, 1, {"TITLE", "DEVICE_0", "BOTTOMBUTTON_0", "BOTTOMBUTTON_3"}},
    };
    for (const auto& c : cases) {
        // The two iterators build a vector of the first c.devices entries, so a count of 0 gives
        // an empty list.
        p.Devices({kFourDevices.begin(), kFourDevices.begin() + long(c.devices)});
        p.manager->ShowPage(c.page);
        EXPECT_EQ(p.Shown(), c.shown) << c.devices << " devices, page " << c.page;
        EXPECT_EQ(p.manager->GetDeviceCount(), int32_t(c.devices));
    }
    // Relies on the last row of the loop, which leaves four devices in the list and page 1
    // showing. A row added after it would change what this line sees.
    EXPECT_EQ(p.Item(u"DEVICE_0")->Caption(), u"Desk Cam") << "page 1 begins with the fourth device";
    EXPECT_EQ(p.manager->GetDeviceName(3), u"Desk Cam");
    // The valid indexes are 0 to 3 here. One past the end and a negative index both give an empty
    // name, not an error.
    EXPECT_EQ(p.manager->GetDeviceName(4), u"");
    EXPECT_EQ(p.manager->GetDeviceName(-1), u"");

    // The list is built anew from its first page.
    p.manager->Clear();
    EXPECT_EQ(p.manager->CurrentPage(), 0);
    EXPECT_EQ(p.Shown(), std::set<std::string>{"NOTDEVICES"});
}

TEST(DevicePanelTest, TheTextsComeFromTheWindowsStore)
{
    DevicePanel p;
    const struct
    {
        const char16_t* item;
        const char16_t* text;
    } cases[] = {
        {u"TITLE", u"Please select capture device"},
        {u"NOTDEVICES", u"There are no capture devices. Please plug a device."},
        {u"BOTTOMBUTTON_0", u"prev page"},
        {u"BOTTOMBUTTON_1", u"prev page"},
        {u"BOTTOMBUTTON_2", u"next page"},
        {u"BOTTOMBUTTON_3", u"next page"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(p.Item(c.item)->Caption(), c.text);
    }
    // Another language of the store, after a language change.
    p.store->SetActiveLanguage(3);
    // Changing the store's language is followed by a Translate call, which fetches the captions
    // anew by way of OnTranslate.
    p.manager->Translate();
    EXPECT_EQ(p.Item(u"TITLE")->Caption(), u"Bitte wählen Sie ein Aufnahmegerät");
    EXPECT_EQ(p.Item(u"BOTTOMBUTTON_3")->Caption(), u"nächste Seite");
    // Without a translation event the captions stay.
    p.manager->OnTranslate = nullptr;
    p.Item(u"TITLE")->SetCaption(u"kept");
    p.manager->Translate();
    EXPECT_EQ(p.Item(u"TITLE")->Caption(), u"kept");
}

TEST(DevicePanelTest, EachTypeShowsThePlainPictureOfItsPair)
{
    DevicePanel p;
    // The pictures lie in pairs, the plain one at an even index and the lit one right after it: 0
    // and 1, 2 and 3, 4 and 5. When several type bits are set, the DV camera wins over the web
    // camera and the web camera over the analog input. The order of the rows counts: type 8 shows
    // 2 only because the row before it left 2 on the tile.
    const struct
    {
        int32_t type;
        int32_t image;
    } cases[] = {
        {kDeviceTypeDVCamera, 0},
        {kDeviceTypeWebCamera, 2},
        {kDeviceTypeAnalogInput, 4},
        {kDeviceTypeDVCamera | kDeviceTypeWebCamera, 0},
        {kDeviceTypeWebCamera | kDeviceTypeAnalogInput, 2},
        {8, 2}, // another type keeps the picture the tile had
    };
    for (const auto& c : cases) {
        p.Devices({{c.type, u"device"}});
        EXPECT_EQ(p.Item(u"DEVICE_0")->IconImageIndex(), c.image) << c.type;
    }
    EXPECT_EQ(p.images->Count(), 6);
    EXPECT_EQ(p.images->Width(), 150);
    EXPECT_EQ(p.images->Height(), 150);
}

TEST(DevicePanelTest, PagingAndAClickOnTheFourthDevicesTileSelectIndex3)
{
    DevicePanel p;
    p.Devices(kFourDevices);
    p.Paint();
    // The grey "prev page" does nothing; "next page" turns to page 1.
    p.Click(178, 460);
    EXPECT_EQ(p.manager->CurrentPage(), 0);
    // The same spot serves both forms of "next page". On page 0 it meets BOTTOMBUTTON_2 and turns
    // the page; on page 1 it meets the grey BOTTOMBUTTON_3, so the next click changes nothing.
    p.Click(461, 460);
    EXPECT_EQ(p.manager->CurrentPage(), 1);
    p.Click(461, 460);
    EXPECT_EQ(p.manager->CurrentPage(), 1) << "the grey next page";
    p.Paint();
    p.Click(157, 117);
    // The index is counted over all devices, not within the page: page 1, first tile gives 1 * 3 +
    // 0 = 3.
    EXPECT_EQ(p.selected, std::vector<int32_t>{3});
    p.Click(178, 460);
    EXPECT_EQ(p.manager->CurrentPage(), 0);
    p.Paint();
    // The second tile lies 125 pixels below the first, so on page 0 this click gives 0 * 3 + 1 =
    // 1, added after the earlier 3.
    p.Click(157, 117 + 125);
    EXPECT_EQ(p.selected, (std::vector<int32_t>{3, 1}));
}

TEST(DevicePanelTest, ATileReactsOnlyOverItsPictureOrItsName)
{
    DevicePanel p;
    p.Devices({{kDeviceTypeWebCamera, u"Desk Cam"}});
    p.Paint();
    TQivGraphicControl* tile = p.Item(u"DEVICE_0");
    // Read after the Paint above, as the width depends on the drawn name. The check below stops
    // the test if there is no name area, since the points in the table are worked out from it.
    const Gdiplus::RectF name = tile->TextBounds;
    ASSERT_GT(name.Width, 0);
    const int nameY = int(name.Y + name.Height / 2);
    const struct
    {
        int x, y;
        bool hot;
    } cases[] = {
        {157, 117, true},                              // the picture
        {214, 174, true},                              // the picture's last pixel
        {215, 117, false},                             // right of the picture, left of the name
        {int(name.X) + 2, nameY, true},                // the name
        {int(name.X + name.Width) + 20, nameY, false}, // right of the name, still in the tile
        {157, 174, true},
        {157, 175, false}, // below the tile
    };
    for (const auto& c : cases) {
        p.panel->MouseMove(TShiftState(), c.x, c.y);
        // Statuses is a set of bits, so only the hot bit is tested and other states of the tile do
        // not disturb the result.
        EXPECT_EQ((tile->Statuses & StatusBit(gcsHot)) != 0, c.hot) << c.x << "," << c.y;
        // The web camera's picture is lit (3) only while the pointer is over it.
        EXPECT_EQ(tile->IconImageIndex(), c.hot ? 3 : 2) << c.x << "," << c.y;
    }
    // A click on the empty part chooses nothing.
    p.Click(215, 117);
    EXPECT_TRUE(p.selected.empty());
}

class DevicePanelOnWindowTest : public CaptureTests::ScriptedDevicesTest
{
protected:
    void SetUp() override
    {
        ScriptedDevicesTest::SetUp();
        CaptureTests::StartCapstowModules();
    }
    void TearDown() override
    {
        // The hooks are shared by the whole process. Emptying them keeps a test's handler, which
        // refers to that test's local variables, from staying on for a later test.
        GetCapstowMainFormHooks() = {};
        ScriptedDevicesTest::TearDown();
    }
};

TEST_F(DevicePanelOnWindowTest, TheProgramsHooksPutThePanelOnTheWindowAndForwardTheChosenTile)
{
    UseTable("device Desk Cam\n  type 2\n  output YUY2 640x480 30\n");
    // The hooks and the handler below are set before the form is made, because the panel manager
    // is expected to exist as soon as the form's constructor returns.
    InstallCapstowPanelHooks(GetCapstowMainFormHooks());
    std::vector<int32_t> chosen;
    GetCapstowMainFormHooks().OnDeviceTileSelected = [&](TCapstowMainForm&, int32_t index) {
        chosen.push_back(index);
    };
    auto form = std::make_unique<TCapstowMainForm>(nullptr);
    DevicePanelManager* manager = DevicePanelManagerOf(*form);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(form->PILDevices->Count(), 6);
    TQivGraphicPanel* panel = form->QivGraphicPanelDivecesList;
    // Finds a panel item by its name and gives nullptr when there is none. That is why NOTDEVICES
    // is asserted once before its members are used.
    const auto item = [&](const char16_t* name) -> TQivGraphicControl* {
        for (int i = 0; i < panel->GraphicControls()->Count(); ++i) {
            if (panel->GraphicControls()->GetGraphicControl(i)->Name() == name) {
                return panel->GraphicControls()->GetGraphicControl(i);
            }
        }
        return nullptr;
    };
    ASSERT_NE(item(u"NOTDEVICES"), nullptr);
    EXPECT_TRUE(item(u"NOTDEVICES")->Visible()) << "an empty list until the engine reports one";
    EXPECT_EQ(item(u"NOTDEVICES")->Caption(), u"There are no capture devices. Please plug a device.");

    // Device connection fills the list through the window's hooks.
    const CapstowMainFormHooks& hooks = GetCapstowMainFormHooks();
    hooks.DevicePanelClear(*form);
    hooks.DevicePanelAddDevice(*form, kDeviceTypeWebCamera, u"Desk Cam");
    hooks.DevicePanelAddDevice(*form, kDeviceTypeDVCamera, u"Camcorder");
    EXPECT_FALSE(item(u"DEVICE_0")->Visible()) << "shown only at the refresh";
    hooks.DevicePanelRefresh(*form);
    EXPECT_TRUE(item(u"DEVICE_1")->Visible());
    EXPECT_EQ(hooks.DevicePanelDeviceCount(*form), 2);
    EXPECT_EQ(hooks.DevicePanelDeviceName(*form, 1), u"Camcorder");
    EXPECT_EQ(hooks.DevicePanelDeviceName(*form, 2), u"");
    TBitmap shot(panel->ClientWidth(), panel->ClientHeight());
    // Draws the panel into a bitmap without showing the window. The picture's rectangle is read
    // only after this drawing.
    panel->GetSnapShot(&shot);
    const Gdiplus::RectF& picture = item(u"DEVICE_1")->IconRect;
    const int x = int(picture.X + picture.Width / 2);
    const int y = int(picture.Y + picture.Height / 2);
    // The pointer is first brought over the tile, then the button goes down and up and the click
    // follows, in the order a real mouse click would bring them.
    panel->MouseMove(TShiftState(), x, y);
    panel->LeftButtonDown(x, y);
    panel->LeftButtonUp(x, y);
    panel->Click();
    EXPECT_EQ(chosen, std::vector<int32_t>{1});
    // The form goes while the hooks and the vector their handler refers to still exist.
    form.reset();
}

// ---- under a private X display ----

using CaptureTests::Env;
using CaptureTests::On;

// The window comes before the name here, while CaptureTests::Shoot takes the name second and the
// window third. All are strings, so exchanging one function for the other compiles with the
// arguments mixed up. A failed screenshot is passed over without failing the test.
void Shoot(const std::string& display, const std::string& window, const std::string& name)
{
    TestSupport::ScratchFolder scratch("device-panel-shot");
    const std::string png = scratch.File(name);
    if (TestSupport::RunTool({"import", "-window", window, png}, On(display)).Succeeded()) {
        TestSupport::KeepArtifact(png, name);
    }
}

TEST(DevicePanelTest, ChildOnDisplay)
{
    // In an ordinary run of all tests this one skips itself. Only the parent test sets the
    // variable, along with the report path read below.
    if (Env("DEVICE_PANEL_CHILD") != "run") {
        GTEST_SKIP() << "run by TheUserPagesThroughTheDevicesAndChoosesTheFourth";
    }
    const std::string display = Env("DISPLAY");
    std::ofstream report(Env("DEVICE_PANEL_REPORT"));
    if (!LanguageData) {
        Application->CreateForm(LanguageData);
    }
    TForm* form = nullptr;
    Application->CreateForm(form);
    form->SetCaption(u"Devices");
    form->SetClientWidth(640);
    form->SetClientHeight(480);
    // The form owns the panel, images and store, so at the end of the test this object frees only
    // its manager.
    DevicePanel p(form);
    p.panel->SetParent(form);
    form->Show();
    // The pointer positions below are given for a 640 x 480 panel, so the test waits until the
    // layout has reached that size.
    PumpUntil([&] { return p.panel->ClientWidth() == 640 && p.panel->ClientHeight() == 480; }, 10000);
    std::string window;
    PumpUntil(
        [&] {
            std::istringstream ids(
                TestSupport::RunTool({"xdotool", "search", "--onlyvisible", "--name", "^Devices$"},
                                     On(display))
                    .out);
            // xdotool prints one window id per line and the first is taken. The line stays empty
            // until the window is visible, which keeps the wait going.
            std::getline(ids, window);
            return !window.empty();
        },
        20000);
    report << "window " << !window.empty() << "\n";
    const auto move = [&](int x, int y) {
        TestSupport::RunTool(
            {"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y)}, On(display));
    };
    // Handles the waiting messages and then forces the pending paint, so that a screenshot shows
    // the current tiles.
    const auto repainted = [&] {
        Application->ProcessMessages();
        form->Update();
    };
    // Parks the pointer in a corner away from the items, so that no item is hot in the first three
    // pictures.
    move(5, 5);
    PumpUntil([&] { return p.panel->GetActiveControl() == nullptr; }, 30000);

    p.Devices({});
    repainted();
    Shoot(display, window, "capstow-devices-none.png");
    p.Devices({kFourDevices[3]});
    repainted();
    Shoot(display, window, "capstow-devices-one.png");
    p.Devices(kFourDevices);
    repainted();
    Shoot(display, window, "capstow-devices-four-page0.png");

    // "next page", then the fourth device's tile alone on page 1.
    move(461, 460);
    // The move reaches the program through the X server some time later. Waiting until the item is
    // the active control ensures the click lands on it; the wait's result goes into the report as
    // 1 or 0.
    report << "next hot "
           << PumpUntil([&] { return p.panel->GetActiveControl() == p.Item(u"BOTTOMBUTTON_2"); }, 20000)
           << "\n";
    TestSupport::RunTool({"xdotool", "click", "1"}, On(display));
    report << "page " << PumpUntil([&] { return p.manager->CurrentPage() == 1; }, 20000) << "\n";
    // Over the name the tile is hot and lit; on the empty part right of the name it is neither.
    TQivGraphicControl* tile = p.Item(u"DEVICE_0");
    PumpUntil([&] { return tile->TextBounds.Width > 0; }, 30000);
    const int nameY = int(tile->TextBounds.Y + tile->TextBounds.Height / 2);
    move(int(tile->TextBounds.X) + 4, nameY);
    report << "name lit " << PumpUntil([&] { return tile->IconImageIndex() == 3; }, 20000) << "\n";
    move(int(tile->TextBounds.X + tile->TextBounds.Width) + 30, nameY);
    // The wait comes before the picture index is read, so the report line gives the image after
    // the tile has cooled. If the wait runs out, the line says hot 1.
    const bool left = PumpUntil([&] { return (tile->Statuses & StatusBit(gcsHot)) == 0; }, 20000);
    report << "empty part hot " << !left << " image " << tile->IconImageIndex() << "\n";
    repainted();
    Shoot(display, window, "capstow-devices-four-page1-empty-part.png");
    // A click there chooses nothing: the next choice is the only one.
    TestSupport::RunTool({"xdotool", "click", "1"}, On(display));
    // Over the picture: lit, and the click chooses device index 3.
    move(157, 117);
    report << "picture lit " << PumpUntil([&] { return tile->IconImageIndex() == 3; }, 20000) << "\n";
    repainted();
    Shoot(display, window, "capstow-devices-four-page1-lit.png");
    TestSupport::RunTool({"xdotool", "click", "1"}, On(display));
    // Waits for the first choice only. Input arrives in order, so a choice from the earlier click
    // on the empty part would already be counted and the report would not read "choices 1, chose
    // 3".
    PumpUntil([&] { return !p.selected.empty(); }, 20000);
    report << "choices " << p.selected.size() << "\n";
    report << "chose " << (p.selected.empty() ? -1 : p.selected.back()) << "\n";
}

TEST(DevicePanelTest, TheUserPagesThroughTheDevicesAndChoosesTheFourth)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("import");
    TestSupport::ScratchFolder scratch("device-panel");
    const std::string report = scratch.File("report.txt");
    // Starts the test named here as a child process, so renaming ChildOnDisplay means changing
    // this string too. GoogleTest also ends with 0 when a test is skipped, so the report's text is
    // what proves the steps ran.
    ASSERT_EQ(TestSupport::RunChildOnXvfb("DevicePanelTest.ChildOnDisplay",
                                          {"DEVICE_PANEL_CHILD=run", "DEVICE_PANEL_REPORT=" + report}),
              0);
    std::ifstream in(report);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The whole text is compared, so a missing, extra or reordered line fails. Image 2 is the web
    // camera's plain picture, and the final 3 is the fourth device's index.
    EXPECT_EQ(text, "window 1\nnext hot 1\npage 1\nname lit 1\nempty part hot 0 image 2\npicture lit 1\n"
                    "choices 1\nchose 3\n");
}

} // namespace
