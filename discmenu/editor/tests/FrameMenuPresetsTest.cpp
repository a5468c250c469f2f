// The presets gallery over preset folders on disk: items in the collection's order with their
// names, thumbnails and "preview only" flags; SelectPreset inside and outside the gallery; a
// preview-only preset asking to download the full pack (the shell's "open" seen through the
// platform's launcher, never a browser), a full one handed to the main window's handler; only web
// addresses opened; "Apply Menu Style" following the selection; the overlay icon in the corner.

#include "discmenu/editor/Framemenupresets.h"
#include "discmenu/editor/SimpleMenuFactory.h"

#include "widgets/itemview/Extendedlistitem.h"
#include "widgets/itemview/Extendedlistitemview.h"
#include "widgets/itemview/Mubdrawdescriptor.h"
#include "widgets/itemview/Mubselecteditems.h"
#include "widgets/itemview/Mubstandardlistcollection.h"
#include "widgets/itemview/Mubwrappedlineview.h"

#include "foundation/QivRegistry.h"
#include "foundation/SuiteConstants.h"
#include "foundation/TFormMessageDlg.h"

#include "platform/com/ComRuntime.h"
#include "platform/skin/TspSkinButton.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/VclPrinters.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/PngImage.h"
#include "platform/win/WinShell.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

UnicodeString Wide(const std::string& text)
{
    return UnicodeString(Platform::Utf8ToUtf16(text).c_str());
}

// Answers each message box that shows with the button of the next result, and keeps their texts.
class MessageAnswers
{
public:
    explicit MessageAnswers(std::vector<int> results) : results_(std::move(results))
    {
        timer_.SetInterval(5);
        timer_.SetOnTimer([this](TObject*) { Tick(); });
    }
    std::vector<std::u16string> texts;

private:
    void Tick()
    {
        for (int f = 0; f < Screen->FormCount(); ++f) {
            auto* box = dynamic_cast<TFormMessageDlg*>(Screen->Forms(f));
            // An answered box is marked: a new box may take the address of one that is gone.
            if (!box || !box->Visible() || box->Tag() == kAnswered) {
                continue;
            }
            box->SetTag(kAnswered);
            texts.push_back(box->edMsg->Text().Std());
            const int wanted = results_.empty() ? mrCancel : results_.front();
            if (!results_.empty()) {
                results_.erase(results_.begin());
            }
            for (int i = 0; i < box->ButtonCount(); ++i) {
                if (box->Buttons(i)->Tag() == wanted) {
                    box->Buttons(i)->OnClick(box->Buttons(i));
                    return;
                }
            }
            box->SetModalResult(wanted);
            return;
        }
    }
    static constexpr NativeInt kAnswered = 0x5EEA;
    std::vector<int> results_;
    TTimer timer_{nullptr};
};

class FrameMenuPresetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        previousLauncher_ = Platform::SetShellLauncher(
            [this](const std::vector<std::u16string>& argv, const std::u16string&) {
                launched_.push_back(argv);
                return true;
            });
        form_ = std::make_unique<TForm>(nullptr);
        form_->SetBounds(0, 0, 360, 260);
        gallery_ = new TFrameMenuPresets(form_.get());
        gallery_->SetParent(form_.get());
        gallery_->SetAlign(alClient);
        gallery_->OnPresetSelected = [this](TFrameMenuPresets*, const UnicodeString& path) {
            selected_.push_back(path);
        };
    }
    void TearDown() override
    {
        form_.reset();
        Platform::SetShellLauncher(previousLauncher_);
        CoUninitialize();
    }
    // A preset folder whose "Preset.xml" holds the text, with a 16 x 9 thumbnail when asked.
    std::string Preset(const std::string& folder, const std::string& xml, bool thumbnail)
    {
        const std::string path = scratch_.File(folder);
        std::filesystem::create_directories(path);
        std::ofstream(path + "/Preset.xml") << xml;
        if (thumbnail) {
            TBitmap picture;
            picture.SetSize(16, 9);
            picture.Canvas()->Brush()->SetColor(clRed);
            picture.Canvas()->FillRect(TRect(0, 0, 16, 9));
            TPngImage png;
            png.Assign(&picture);
            png.SaveToFile(Wide(path + "/thumb.png"));
        }
        return path;
    }
    // A full preset, a preview-only one and a full one without a thumbnail, in folder order.
    void FillGallery()
    {
        full_ = Preset(
            "a-full",
            "<Style preset_name=\"Blue Sky\" preset_thumbpath=\"$basepath$thumb.png\"><MenuTypes/></Style>",
            true);
        preview_ = Preset("b-preview",
                          "<Style preset_name=\"Autumn\" preset_thumbpath=\"$basepath$thumb.png\"/>", true);
        plain_ = Preset("c-plain", "<Style preset_name=\"Plain\"><MenuTypes/></Style>", false);
        ASSERT_TRUE(gallery_->Initialize());
        gallery_->GetCollection()->LoadFolder(Wide(scratch_.Path().string()));
        ASSERT_EQ(gallery_->colPresets->GetCount(), 3);
    }
    ExtendedListItem* Item(int index)
    {
        return dynamic_cast<ExtendedListItem*>(gallery_->colPresets->GetItem(index));
    }
    void Select(int index)
    {
        MubSelectedItems* selection = gallery_->wlvPresets->GetSelectedItems();
        selection->Clear();
        selection->Select(index);
    }
    void DoubleClick()
    {
        gallery_->wlvPresetsDblClick(gallery_->wlvPresets.get(), mbLeft, TShiftState(), 80, 50);
    }

    TestSupport::ScratchFolder scratch_{"presets"};
    std::unique_ptr<TForm> form_;
    TFrameMenuPresets* gallery_ = nullptr;
    std::vector<UnicodeString> selected_;
    std::vector<std::vector<std::u16string>> launched_;
    Platform::ShellLauncher previousLauncher_;
    std::string full_, preview_, plain_;
};

TEST_F(FrameMenuPresetsTest, ItemsFollowTheCollectionWithNamesThumbnailsAndPreviewFlags)
{
    // Before Initialize there is no collection and nothing to show.
    EXPECT_EQ(gallery_->GetCollection(), nullptr);
    FillGallery();
    struct Expect
    {
        const char16_t* caption;
        bool previewOnly;
        bool thumbnail;
    };
    const Expect expected[] = {{u"Blue Sky", false, true}, {u"Autumn", true, true}, {u"Plain", false, false}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(Item(i), nullptr);
        EXPECT_EQ(Item(i)->GetCaption(), UnicodeString(expected[i].caption));
        EXPECT_EQ(Item(i)->GetData() != nullptr, expected[i].previewOnly);
        EXPECT_EQ(Item(i)->GetGraphicContainer() != nullptr, expected[i].thumbnail);
    }
    // A second Initialize keeps the collection; Finalize drops it and the gallery stops following.
    SimpleMenu::MenuPresetCollection* collection = gallery_->GetCollection();
    EXPECT_TRUE(gallery_->Initialize());
    EXPECT_EQ(gallery_->GetCollection(), collection);
    EXPECT_TRUE(gallery_->Finalize());
    EXPECT_EQ(gallery_->GetCollection(), nullptr);
    EXPECT_FALSE(gallery_->IsInitialised());
    EXPECT_TRUE(gallery_->Finalize());

    struct Language
    {
        int number;
        const char16_t* code;
    };
    for (const Language& l : {Language{0, u"en"}, Language{1, u"en"}, Language{2, u"ru"}, Language{7, u"ja"},
                              Language{12, u"da"}, Language{13, u"cn"}, Language{14, u"en"}}) {
        EXPECT_EQ(TFrameMenuPresets::LanguageCode(l.number), UnicodeString(l.code)) << l.number;
    }
}

TEST_F(FrameMenuPresetsTest, SelectPresetOutsideTheGalleryDoesNothing)
{
    gallery_->SelectPreset(0);
    ASSERT_TRUE(gallery_->Initialize());
    gallery_->SelectPreset(0);
    EXPECT_TRUE(selected_.empty()) << "an empty gallery";
    gallery_->Finalize();
    FillGallery();
    for (int index : {-1, 3, 100}) {
        gallery_->SelectPreset(index);
        EXPECT_TRUE(selected_.empty()) << index;
        EXPECT_EQ(gallery_->wlvPresets->GetSelectedItems()->GetFirstSelectedItem(), nullptr) << index;
    }
    gallery_->SelectPreset(2);
    EXPECT_EQ(selected_, std::vector<UnicodeString>{Wide(plain_)});
    EXPECT_EQ(gallery_->wlvPresets->GetSelectedItems()->GetFirstSelectedItem(), Item(2));
    gallery_->SelectPreset(0);
    EXPECT_EQ(selected_.back(), Wide(full_));
    EXPECT_EQ(gallery_->wlvPresets->GetSelectedItems()->GetFirstSelectedItem(), Item(0));
}

TEST_F(FrameMenuPresetsTest, APreviewOnlyPresetAsksToDownloadAndAFullOneIsApplied)
{
    FillGallery();
    QivRegistry(HKEY_LOCAL_MACHINE, CutlaneRegistryKey)
        .WriteString(u"IPresetPack", u"https://styles.example.org/pack");

    // No: nothing opens and the preview is not applied.
    Select(1);
    {
        MessageAnswers answers({mrNo});
        DoubleClick();
        ASSERT_EQ(answers.texts.size(), 1u);
        EXPECT_EQ(answers.texts[0],
                  u"This is a preview only. Would you like to download the full pack of disc menu styles?");
    }
    EXPECT_TRUE(launched_.empty());
    EXPECT_TRUE(selected_.empty());

    // Yes: the installer's address is opened by the shell with an argument vector.
    {
        MessageAnswers answers({mrYes});
        DoubleClick();
        EXPECT_EQ(answers.texts.size(), 1u);
    }
    ASSERT_EQ(launched_.size(), 1u);
    EXPECT_EQ(launched_[0], (std::vector<std::u16string>{u"xdg-open", u"https://styles.example.org/pack"}));
    EXPECT_TRUE(selected_.empty());

    // A full preset is handed to the handler, through the menu command too; unset, nothing.
    Select(0);
    DoubleClick();
    EXPECT_EQ(selected_, std::vector<UnicodeString>{Wide(full_)});
    gallery_->Apply1->OnClick(gallery_->Apply1);
    EXPECT_EQ(selected_.size(), 2u);
    gallery_->OnPresetSelected = nullptr;
    DoubleClick();
    EXPECT_EQ(selected_.size(), 2u);
    // Nothing selected: a double click does nothing.
    gallery_->wlvPresets->GetSelectedItems()->Clear();
    MessageAnswers none({});
    DoubleClick();
    EXPECT_TRUE(none.texts.empty());
}

TEST_F(FrameMenuPresetsTest, OnlyWebAddressesAreHandedToTheShell)
{
    struct Case
    {
        const char16_t* address;
        bool web;
    };
    for (const Case& c :
         {Case{u"https://www.orbelle.com/download/menu-preset-pack/", true},
          Case{u"HTTP://Styles.Example.org", true}, Case{u"http://host", true}, Case{u"https://", false},
          Case{u"http:///etc/passwd", false}, Case{u"file:///etc/passwd", false},
          Case{u"/usr/bin/xterm", false}, Case{u"--help https://a.org", false},
          Case{u"javascript:alert(1)", false}, Case{u"ftp://files.example.org/pack", false},
          Case{u"https://a.org/x y", false}, Case{u"https://a.org/\nx", false}, Case{u"", false}}) {
        EXPECT_EQ(TFrameMenuPresets::IsWebAddress(c.address), c.web) << Platform::Utf16ToUtf8(c.address);
    }
    // The built-in address stands when the installer gave none.
    EXPECT_EQ(TFrameMenuPresets::DownloadAddress(), UnicodeString(MenuPresetPackLink));

    // Any other value is refused with a message naming it, and nothing is started.
    FillGallery();
    QivRegistry(HKEY_LOCAL_MACHINE, CutlaneRegistryKey).WriteString(u"IPresetPack", u"/usr/bin/xcalc");
    Select(1);
    MessageAnswers answers({mrYes, mrOk});
    DoubleClick();
    ASSERT_EQ(answers.texts.size(), 2u);
    EXPECT_NE(answers.texts[1].find(u"\"/usr/bin/xcalc\""), std::u16string::npos);
    EXPECT_TRUE(launched_.empty());
}

TEST_F(FrameMenuPresetsTest, ApplyMenuStyleFollowsTheSelection)
{
    FillGallery();
    EXPECT_FALSE(gallery_->Apply1->Enabled());
    Select(1);
    EXPECT_TRUE(gallery_->Apply1->Enabled());
    // Deselecting an item or clearing the selection disables the command again.
    gallery_->wlvPresets->GetSelectedItems()->Clear();
    EXPECT_FALSE(gallery_->Apply1->Enabled());
    Select(2);
    EXPECT_TRUE(gallery_->Apply1->Enabled());
    // Other change descriptions leave it as it is.
    MubEventDescription other;
    gallery_->wlvPresetsSelectionChange(gallery_->wlvPresets.get(), &other);
    EXPECT_TRUE(gallery_->Apply1->Enabled());
}

TEST_F(FrameMenuPresetsTest, TheOverlayIconSitsInTheTopRightCornerOfPreviewItemsOnly)
{
    FillGallery();
    auto draw = [&](int index) {
        auto bitmap = std::make_unique<TBitmap>();
        bitmap->SetSize(200, 140);
        bitmap->Canvas()->Brush()->SetColor(clWhite);
        bitmap->Canvas()->FillRect(TRect(0, 0, 200, 140));
        MubDrawDescriptor descriptor(bitmap.get(), TRect(20, 10, 182, 124), nullptr);
        gallery_->ivPresetsDrawOverlayIcon(gallery_->ivPresets.get(), Item(index), &descriptor);
        return bitmap;
    };
    auto isBadge = [](TColor c) { return (c & 0xFF) < 0x60 && ((c >> 16) & 0xFF) > 0xA0; };
    std::unique_ptr<TBitmap> preview = draw(1);
    // The badge's middle lies 18 pixels in from the cell's top-right corner; its left edge
    // starts at right - 36.
    EXPECT_TRUE(isBadge(preview->Canvas()->Pixels(182 - 30, 10 + 18)));
    EXPECT_EQ(preview->Canvas()->Pixels(182 - 40, 10 + 18), clWhite);
    EXPECT_EQ(preview->Canvas()->Pixels(182 - 18, 10 + 40), clWhite);
    std::unique_ptr<TBitmap> full = draw(0);
    EXPECT_EQ(full->Canvas()->Pixels(182 - 30, 10 + 18), clWhite);
    // Without thumbnails and text the icon is not drawn.
    gallery_->ivPresets->SetLayout(lText);
    std::unique_ptr<TBitmap> textOnly = draw(1);
    EXPECT_EQ(textOnly->Canvas()->Pixels(182 - 30, 10 + 18), clWhite);
}

TEST(FrameMenuPresetsPreviewOnly, AnEmptyStyleRootIsAPreview)
{
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    TestSupport::ScratchFolder scratch("preview-only");
    struct Case
    {
        const char* xml;
        bool preview;
    };
    int n = 0;
    for (const Case& c :
         {Case{"<Style preset_name=\"A\"/>", true}, Case{"<Style preset_name=\"A\">\n  </Style>", true},
          Case{"<Style preset_name=\"A\"><MenuTypes/></Style>", false},
          Case{"<Style preset_name=\"A\"><!-- pack --></Style>", false},
          Case{"<Other preset_name=\"A\"/>", false}, Case{"<Style preset_name=\"A\">", false}}) {
        SCOPED_TRACE(c.xml);
        const std::string folder = scratch.File("p" + std::to_string(n++));
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/Preset.xml") << c.xml;
        SimpleMenu::MenuPreset preset;
        preset.Load(Wide(folder));
        EXPECT_EQ(TFrameMenuPresets::IsPreviewOnly(&preset), c.preview);
    }
    EXPECT_FALSE(TFrameMenuPresets::IsPreviewOnly(nullptr));
    CoUninitialize();
}

} // namespace
