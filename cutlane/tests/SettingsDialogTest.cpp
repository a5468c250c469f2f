// The settings dialog: the restart notices against the values of the first loading, the
// hardware decoder boxes with and without the adapters, Restore Defaults then Cancel, the
// Graphics Settings button by Windows version and section, OK round-tripping every value through
// the registry, the typed temporary folder, and a screenshot under a private X display.

#include "cutlane/TFormSettings.h"

#include "cutlane/Settings.h"
#include "cutlane/tests/PictureInk.h"
#include "foundation/QivRegistry.h"
#include "foundation/SuiteConstants.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/WinFile.h"
#include "shell/TPCConfigData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

const UnicodeString kVideo = u"SYSTEM\\CurrentControlSet\\Control\\Video\\";

// An adapter of the vendor as the detection finds it in the registry.
void Adapter(const char16_t* id, const char16_t* provider)
{
    QivRegistry(HKEY_LOCAL_MACHINE, kVideo + id + u"\\0000").WriteString(u"ProviderName", provider);
    QivRegistry(HKEY_LOCAL_MACHINE, kVideo + id + u"\\Video").WriteString(u"DeviceDesc", provider);
}

class SettingsDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TFormSettings::ResetStartValues();
        UseWindows("10.0.19045");
    }
    void TearDown() override
    {
        dialog.reset();
        PCConfigData = nullptr;
        unsetenv("ORBELLE_WINVER");
    }

    void UseWindows(const char* version)
    {
        setenv("ORBELLE_WINVER", version, 1);
        config = std::make_unique<TPCConfigData>(nullptr);
        PCConfigData = config.get();
    }

    // A new dialog over the settings, as the main window opens it.
    TFormSettings* Open(bool filesLoaded, int section = -1)
    {
        dialog = std::make_unique<TFormSettings>(nullptr);
        EXPECT_TRUE(dialog->SetSettings(&settings, section, !filesLoaded));
        return dialog.get();
    }

    void ChooseRendering(int number)
    {
        TRadioGroup* group = dialog->rgVideoRendering;
        group->SetItemIndex(
            group->Items()->IndexOfObject(reinterpret_cast<TObject*>(static_cast<intptr_t>(number))));
        dialog->CheckNeedRestartLbl(group);
    }
    void ChooseIntel(int index)
    {
        dialog->cmbIntelMediaType->SetItemIndex(index);
        dialog->cmbIntelMediaTypeChange(dialog->cmbIntelMediaType);
    }

    std::unique_ptr<TPCConfigData> config;
    Settings settings;
    std::unique_ptr<TFormSettings> dialog;
};

TEST_F(SettingsDialogTest, WithoutSettingsNothingLoads)
{
    TFormSettings form(nullptr);
    EXPECT_FALSE(form.SetSettings(nullptr, 0, false));
    EXPECT_EQ(form.Section(), -1);
    form.aOKExecute(&form);
    EXPECT_EQ(form.ModalResult(), mrCancel);
}

TEST_F(SettingsDialogTest, RestartNoticeTable)
{
    struct Case
    {
        const char* windows;
        bool filesLoaded;
        int stored;
        int chosen;
        bool notice;
    };
    const Case cases[] = {
        {"10.0.19045", true, 1, 0, true},   // video buffer to overlay
        {"10.0.19045", true, 1, 1, false},  // and back
        {"10.0.19045", true, 0, 1, false},  // overlay to video buffer never
        {"10.0.19045", false, 1, 0, false}, // no file loaded: never
        {"6.3.9600", true, 1, 0, true},     // Windows 8.1
        {"6.1.7601", true, 1, 0, false},    // Windows 7
    };
    for (const Case& c : cases) {
        TFormSettings::ResetStartValues();
        UseWindows(c.windows);
        settings.SetVideoOutputMethod(c.stored);
        Open(c.filesLoaded, 2);
        EXPECT_FALSE(dialog->lblNeedRestart->Visible()) << c.windows << " on opening";
        ChooseRendering(c.chosen);
        EXPECT_EQ(dialog->lblNeedRestart->Visible(), c.notice)
            << c.windows << " " << c.stored << " to " << c.chosen;
    }

    // Switching there and back in one opening.
    TFormSettings::ResetStartValues();
    UseWindows("10.0.19045");
    settings.SetVideoOutputMethod(1);
    Open(true, 2);
    ChooseRendering(0);
    EXPECT_TRUE(dialog->lblNeedRestart->Visible());
    ChooseRendering(1);
    EXPECT_FALSE(dialog->lblNeedRestart->Visible());
    // A change made in an earlier opening keeps its notice: the start value is the run's.
    ChooseRendering(0);
    dialog->aOKExecute(dialog.get());
    EXPECT_EQ(settings.GetVideoOutputMethod(), 0);
    Open(true, 2);
    EXPECT_TRUE(dialog->lblNeedRestart->Visible());
}

TEST_F(SettingsDialogTest, AccelerationNoticeFollowsEveryDecoderControl)
{
    Adapter(u"{N}", u"NVIDIA");
    Open(true, 3);
    EXPECT_FALSE(dialog->lblAccelerationNeedRestart->Visible());
    ChooseIntel(2);
    EXPECT_TRUE(dialog->lblAccelerationNeedRestart->Visible());
    ChooseIntel(0);
    EXPECT_FALSE(dialog->lblAccelerationNeedRestart->Visible());
    ASSERT_TRUE(dialog->crbUseNvidiaCuda->Enabled());
    dialog->crbUseNvidiaCuda->SetChecked(true);
    EXPECT_TRUE(dialog->lblAccelerationNeedRestart->Visible());
    dialog->crbUseNvidiaCuda->SetChecked(false);
    EXPECT_FALSE(dialog->lblAccelerationNeedRestart->Visible());

    // No file loaded: never.
    Open(false, 3);
    ChooseIntel(3);
    EXPECT_FALSE(dialog->lblAccelerationNeedRestart->Visible());
}

TEST_F(SettingsDialogTest, HardwareBoxesFollowTheAdapters)
{
    struct Case
    {
        bool adapter;
        int stored;
        bool ticked;
        int saved;
    };
    // Stored NvidiaCodec, whether the box is ticked on opening, what OK stores.
    const Case cases[] = {
        {false, 2, false, 1}, // no adapter: disabled, unticked, stored as off explicitly
        {false, 0, false, 0}, // 0 left unticked stays 0
        {true, 2, true, 2},   {true, 1, false, 1}, {true, 0, false, 0},
    };
    for (const Case& c : cases) {
        QivRegistry(HKEY_LOCAL_MACHINE, kVideo).DeleteKey(u"{N}");
        QivRegistry(HKEY_LOCAL_MACHINE, kVideo).DeleteKey(u"{A}");
        if (c.adapter) {
            Adapter(u"{N}", u"NVIDIA");
            Adapter(u"{A}", u"Advanced Micro Devices, Inc.");
        }
        settings.SetNvidiaCodec(c.stored);
        settings.SetAmdCodec(c.stored);
        Open(true, 3);
        for (TCheckBox* box : {dialog->crbUseNvidiaCuda, dialog->crbUseAmdAmf}) {
            EXPECT_EQ(box->Enabled(), c.adapter) << box->Name();
            EXPECT_EQ(box->Checked(), c.ticked) << box->Name() << " stored " << c.stored;
        }
        EXPECT_EQ(dialog->lblNvidiaCodecs->Enabled(), c.adapter);
        dialog->aOKExecute(dialog.get());
        EXPECT_EQ(settings.GetNvidiaCodec(), c.saved) << "adapter " << c.adapter << " stored " << c.stored;
        EXPECT_EQ(settings.GetAmdCodec(), c.saved);
        EXPECT_EQ(QivRegistry(HKEY_CURRENT_USER, CommonRegistryKey).ReadInteger(u"NvidiaCodec", -1), c.saved);
    }
    EXPECT_EQ(dialog->lblAmdAmf->Caption(), u"AMD\u00AE AMF decoder (experimental)");
    EXPECT_EQ(dialog->lblAmdCodecs->Caption(), u"*   For video codecs: H.264/AVC, H.265/HEVC (8-bit).");
}

TEST_F(SettingsDialogTest, RestoreDefaultsThenCancelKeepsTheOldValues)
{
    Adapter(u"{N}", u"NVIDIA");
    Adapter(u"{A}", u"Advanced Micro Devices, Inc.");
    settings.SetIntelMedia(2);
    settings.SetNvidiaCodec(2);
    settings.SetAmdCodec(2);
    settings.KeepSoundQuality = false;
    Open(true, 3);
    EXPECT_EQ(dialog->cmbIntelMediaType->ItemIndex(), 2);
    EXPECT_TRUE(dialog->crbUseNvidiaCuda->Checked());
    EXPECT_EQ(dialog->btnRestore->Hint(), u"Acceleration - restore defaults");
    dialog->aRestoreExecute(dialog.get());
    EXPECT_EQ(dialog->cmbIntelMediaType->ItemIndex(), 0);
    EXPECT_FALSE(dialog->crbUseNvidiaCuda->Checked());
    EXPECT_FALSE(dialog->crbUseAmdAmf->Checked());
    // Only the current section is restored.
    EXPECT_FALSE(dialog->chbKeepSoundQuality->Checked());
    dialog->aCancelExecute(dialog.get());
    EXPECT_EQ(dialog->ModalResult(), mrCancel);
    EXPECT_EQ(settings.GetIntelMedia(), 2);
    EXPECT_EQ(settings.GetNvidiaCodec(), 2);
    EXPECT_EQ(settings.GetAmdCodec(), 2);
    QivRegistry common(HKEY_CURRENT_USER, CommonRegistryKey);
    EXPECT_EQ(common.ReadInteger(u"IntelMedia", -1), 2);
    EXPECT_EQ(common.ReadInteger(u"NvidiaCodec", -1), 2);
}

// The decoder pictures are drawn by the build: every one holds a 48-pixel picture with ink, no two
// alike, so a decoder that is not available shows a picture of its own.
TEST_F(SettingsDialogTest, DecoderPicturesAreDrawnEachItsOwn)
{
    Open(true, 3);
    std::vector<std::vector<TColor>> seen;
    for (TImage* image : {dialog->imgIntelAuto, dialog->imgIntelSoftware, dialog->imgIntelHardware,
                          dialog->imgIntelHardwareDisabled, dialog->imgIntelDisabled, dialog->imgNvidia,
                          dialog->imgNvidiaDisabled, dialog->imgAmdAmf, dialog->imgAmdAmfDisabled}) {
        SCOPED_TRACE(image->Name().ToUtf8());
        EXPECT_EQ(image->Picture()->Width(), 48);
        EXPECT_EQ(image->Picture()->Height(), 48);
        const std::vector<TColor> pixels = PictureInk::Pixels(image->Picture());
        EXPECT_GT(PictureInk::Inked(pixels), 48 * 48 / 3);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), pixels), 0) << "the same picture as another one";
        seen.push_back(pixels);
    }
}

TEST_F(SettingsDialogTest, GraphicsSettingsButtonOnlyOnAccelerationOfWindows10)
{
    struct Case
    {
        const char* windows;
        int section;
        bool shown;
    };
    const Case cases[] = {
        {"10.0.19045", 3, true}, {"10.0.19045", 0, false}, {"10.0.19045", 4, false},
        {"6.3.9600", 3, false},  {"6.1.7601", 3, false},
    };
    for (const Case& c : cases) {
        UseWindows(c.windows);
        Open(true, c.section);
        EXPECT_EQ(dialog->btnGraphicsSettings->Visible(), c.shown) << c.windows << " section " << c.section;
        // The system's page has no counterpart here.
        EXPECT_FALSE(dialog->btnGraphicsSettings->Enabled());
    }
    // The user guides belong to the suite's own edition (no "Publisher" written).
    Open(true, 3);
    EXPECT_TRUE(dialog->OwnBrand());
    EXPECT_TRUE(dialog->btnGuides->Visible());
    QivRegistry(HKEY_LOCAL_MACHINE, SuiteRegistryKey).WriteString(u"Publisher", u"Partner");
    QivRegistry(HKEY_LOCAL_MACHINE, CutlaneRegistryKey).WriteString(u"ISupport", u"https://partner.example/");
    Open(true, 3);
    EXPECT_FALSE(dialog->OwnBrand());
    EXPECT_FALSE(dialog->btnGuides->Visible());
    EXPECT_EQ(dialog->btnGraphicsSettings->Left(), dialog->btnGuides->Left());
}

TEST_F(SettingsDialogTest, OkRoundTripsEveryValueThroughTheRegistry)
{
    TestSupport::ScratchFolder scratch("settings-temp");
    Adapter(u"{N}", u"NVIDIA");
    Adapter(u"{A}", u"Advanced Micro Devices, Inc.");
    settings.Load();
    Open(true);
    EXPECT_EQ(dialog->Section(), 0);
    dialog->chbIgnoreExtraDataDifferences->SetChecked(!settings.IgnoreExtraDataDifferences);
    dialog->chbKeepSoundQuality->SetChecked(!settings.KeepSoundQuality);
    ChooseRendering(0);
    ChooseIntel(3);
    dialog->crbUseNvidiaCuda->SetChecked(true);
    dialog->crbUseAmdAmf->SetChecked(true);
    // Typed without the trailing delimiter.
    const std::string folder = (scratch.Path() / "work").string();
    dialog->deTempDirectory->SetText(UnicodeString(folder));
    const bool ignore = dialog->chbIgnoreExtraDataDifferences->Checked();
    const bool keep = dialog->chbKeepSoundQuality->Checked();
    dialog->aOKExecute(dialog.get());
    EXPECT_EQ(dialog->ModalResult(), mrOk);
    settings.Save();

    Settings again;
    again.Load();
    EXPECT_EQ(again.IgnoreExtraDataDifferences, ignore);
    EXPECT_EQ(again.KeepSoundQuality, keep);
    EXPECT_EQ(again.GetVideoOutputMethod(), 0);
    EXPECT_EQ(again.GetIntelMedia(), 3);
    EXPECT_EQ(again.GetNvidiaCodec(), 2);
    EXPECT_EQ(again.GetAmdCodec(), 2);
    EXPECT_EQ(again.GetTempDirectory(), UnicodeString(folder + "/"));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // The overlay on Windows 8 or later writes the compatibility value for the program.
    WCHAR path[4096] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, 4096);
    EXPECT_EQ(QivRegistry(HKEY_CURRENT_USER, u"Software\\Microsoft\\Direct3D\\Shims\\EnableOverlays")
                  .ReadInteger(UnicodeString(std::u16string(path, length)), 0),
              1);
    // Opening again shows what was stored.
    Open(true, 4);
    EXPECT_EQ(dialog->deTempDirectory->Text(), UnicodeString(folder + "/"));
    EXPECT_EQ(dialog->cmbIntelMediaType->ItemIndex(), 3);
    EXPECT_EQ(dialog->lblIntelProcessors->Caption(), u"** Use common software decoder.");
    EXPECT_EQ(dialog->btnRestore->Hint(), u"Environment - restore defaults");
}

TEST_F(SettingsDialogTest, CodecLabelsAndTextsOfTheItems)
{
    Open(true, 3);
    // Windows 10 without Intel graphics or runtime, on Auto.
    EXPECT_EQ(dialog->lblIntelCodecs->Caption(), u"*   For video codecs: H.264/AVC, VC-1, MPEG-2.");
    EXPECT_FALSE(dialog->lblIntelCodecs->Enabled());
    ChooseIntel(2);
    EXPECT_EQ(dialog->lblIntelCodecs->Caption(),
              u"*   For video codecs: H.264/AVC, VC-1, MPEG-2, H.265/HEVC, VP8.");
    ChooseIntel(3);
    EXPECT_TRUE(dialog->lblIntelCodecs->Enabled());
    EXPECT_EQ(dialog->lblNvidiaCodecs->Caption(),
              u"*   For video codecs: H.264/AVC, VC-1, MPEG-2, H.265/HEVC, VP8.");
    // Windows 8 or later recommends the video buffer.
    EXPECT_EQ(dialog->rgVideoRendering->Items()->Strings(1), u"Use video buffer (recommended)");
    UseWindows("6.1.7601");
    Open(true, 2);
    EXPECT_EQ(dialog->rgVideoRendering->Items()->Strings(0), u"Allow video overlay (recommended)");
    // Before Windows 7 the labels name fewer codecs.
    UseWindows("6.0.6002");
    Open(true, 3);
    EXPECT_EQ(dialog->lblAmdCodecs->Caption(), u"*   For video codecs:");
    EXPECT_EQ(dialog->lblNvidiaCodecs->Caption(), u"*   For video codecs: H.264/AVC, VC-1, MPEG-2.");
}

TEST_F(SettingsDialogTest, TreeKeysActAsTheButtonsAndTheFreeSpaceFollowsTheTypedFolder)
{
    Open(true, 4);
    WORD key = VK_ESCAPE;
    dialog->tvSettingsKeyDown(dialog->tvSettings, key, TShiftState());
    EXPECT_EQ(dialog->ModalResult(), mrCancel);
    Open(true, 4);
    key = VK_RETURN;
    dialog->tvSettingsKeyDown(dialog->tvSettings, key, TShiftState());
    EXPECT_EQ(dialog->ModalResult(), mrOk);
    // Nodes never collapse.
    bool allow = true;
    dialog->tvSettings->OnCollapsing(dialog->tvSettings, dialog->tvSettings->Items()->Item(0), allow);
    EXPECT_FALSE(allow);

    TestSupport::ScratchFolder scratch("settings-free");
    dialog->lblFreeSpaceValue->SetCaption(UnicodeString());
    dialog->deTempDirectory->SetText(UnicodeString(scratch.Path().string()));
    EXPECT_FALSE(dialog->lblFreeSpaceValue->Caption().IsEmpty());
    EXPECT_EQ(dialog->deTempDirectory->Hint(), UnicodeString(scratch.Path().string()));
    EXPECT_NE(TFormSettings::GetFreeSpaceText(UnicodeString(scratch.Path().string())), u"0 Mb");
    // A relative text has no drive part: the label stays.
    dialog->lblFreeSpaceValue->SetCaption(u"kept");
    dialog->deTempDirectory->SetText(u"relative/folder");
    EXPECT_EQ(dialog->lblFreeSpaceValue->Caption(), u"kept");
}

TEST(SettingsTempFolderTest, TheSetterAppendsTheDelimiter)
{
    Settings settings;
    settings.SetTempDirectory(u"/tmp/typed");
    EXPECT_EQ(settings.GetTempDirectory(), u"/tmp/typed/");
    settings.SetTempDirectory(u"/tmp/typed/");
    EXPECT_EQ(settings.GetTempDirectory(), u"/tmp/typed/");
    EXPECT_EQ(TFormSettings::GetFreeSpaceText(UnicodeString()), u"0 Mb");
}

TEST(ChildProcess, SettingsDialogOnScreen)
{
    const char* out = std::getenv("ORBELLE_SETTINGS_SHOT");
    if (!out) {
        GTEST_SKIP() << "runs only as the child of SettingsDialogXvfbTest.Screenshot";
    }
    setenv("ORBELLE_WINVER", "10.0.19045", 1);
    TPCConfigData config(nullptr);
    PCConfigData = &config;
    Settings settings;
    auto dialog = std::make_unique<TFormSettings>(nullptr);
    ASSERT_TRUE(dialog->SetSettings(&settings, 3, false));
    dialog->Show();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return TestSupport::Exposed(dialog->Widget()); }, 20000));
    TestSupport::ToolResult shot = TestSupport::RunTool({"import", "-window", "root", out});
    ASSERT_TRUE(shot.Succeeded()) << shot.Describe();
    dialog.reset();
    PCConfigData = nullptr;
}

TEST(SettingsDialogXvfbTest, Screenshot)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("import");
    TestSupport::ScratchFolder scratch("settings-xvfb");
    const std::string png = (scratch.Path() / "cutlane-settings.png").string();
    EXPECT_EQ(TestSupport::RunChildOnXvfb("ChildProcess.SettingsDialogOnScreen",
                                          {"ORBELLE_SETTINGS_SHOT=" + png}, "800x600x24"),
              0);
    ASSERT_TRUE(std::filesystem::exists(png));
    TestSupport::KeepArtifact(png, "cutlane-settings.png");
}

} // namespace
