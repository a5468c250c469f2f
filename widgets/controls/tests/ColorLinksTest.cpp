// The colour scheme list without a screen: the schemes in the registry (first use, the order of
// the names, saving, deleting), a damaged scheme applied whole or not at all, a colour changed
// through the colour dialog, the swatches and the sample waveform painted in the current colours.

#include "widgets/controls/Jexcolorlinks.h"

#include "widgets/controls/tests/ColorHost.h"

#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace {

const UnicodeString kPath = u"Software\\Orbelle\\Test\\Colors";

// A registry of the test's own, so the hive file can be read back.
class ColorLinksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch_.Path().empty());
        ::setenv("ORBELLE_REGISTRY_DIR", scratch_.Path().c_str(), 1);
        form_ = std::make_unique<TForm>(nullptr);
        form_->SetBounds(0, 0, 480, 300);
    }
    void TearDown() override
    {
        form_.reset();
        ::unsetenv("ORBELLE_REGISTRY_DIR");
    }

    std::string Hive() const
    {
        std::ifstream in(scratch_.File("HKEY_CURRENT_USER.reg"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // A control on the form with its window made, reading kPath.
    TJEXColorLinks* Make()
    {
        auto* links = new TJEXColorLinks(form_.get());
        links->SetParent(form_.get());
        links->SetRegistryPath(kPath);
        links->HandleNeeded();
        return links;
    }

    static void WriteScheme(const UnicodeString& name, int base, bool complete = true)
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kPath + u"\\" + name, true));
        const char16_t* names[] = {u"DigWaveform", u"AnalogWaveform", u"EnvWaveform", u"EnvBorder",
                                   u"Background",  u"CenterLine",     u"Select",      u"Grid",
                                   u"Cursor",      u"PlayCursor",     u"Boundary",    u"Marker",
                                   u"RangeMarker", u"MarkerBorder"};
        for (int i = 0; i < TJEXColorLinks::ElementCount; ++i) {
            if (complete || i != 9) {
                reg.WriteInteger(names[i], base + i);
            }
        }
    }

    static std::vector<UnicodeString> Items(TJEXColorLinks* links)
    {
        std::vector<UnicodeString> out;
        for (int i = 0; i < links->SchemeBox()->Items()->Count(); ++i) {
            out.push_back(links->SchemeBox()->Items()->Strings(i));
        }
        return out;
    }

    TestSupport::ScratchFolder scratch_;
    std::unique_ptr<TForm> form_;
};

// Runs Action once Form shows (a modal form runs its own loop, so the test answers from a timer).
class WhenShown
{
public:
    WhenShown(TForm* form, std::function<void()> action) : timer_(std::make_unique<TTimer>(nullptr))
    {
        timer_->SetInterval(10);
        timer_->OnTimer = [this, form, action](TObject*) {
            if (form->Visible()) {
                timer_->SetEnabled(false);
                ++runs;
                action();
            }
        };
        timer_->SetEnabled(true);
    }
    int runs = 0;

private:
    std::unique_ptr<TTimer> timer_;
};

} // namespace

// The border style is the main panel's: set on the control, the panel draws it.
TEST_F(ColorLinksTest, BorderStyleGoesToTheMainPanel)
{
    TJEXColorLinks* links = Make();
    for (TspSkinBorderStyle style : {sbsLowered, sbsFrame, sbsRaised, sbsNone}) {
        links->SetBorderStyle(style);
        EXPECT_EQ(links->BorderStyle(), style);
        EXPECT_EQ(links->MainPanel()->BorderStyle(), style);
    }
}

TEST_F(ColorLinksTest, FirstUseCreatesTheDefaultSchemeWithTheFourteenDefaults)
{
    TJEXColorLinks* links = Make();
    EXPECT_EQ(links->Width(), 437);
    EXPECT_EQ(links->Height(), 257);
    EXPECT_EQ(Items(links), std::vector<UnicodeString>{u"Default Color Scheme"});
    EXPECT_EQ(links->SchemeBox()->ItemIndex(), 0);

    const std::string hive = Hive();
    const std::string key = "[HKEY_CURRENT_USER\\Software\\Orbelle\\Test\\Colors\\Default Color Scheme]\n";
    ASSERT_NE(hive.find(key), std::string::npos) << hive;
    // The values as the registry editor shows them: TColor is 0x00BBGGRR.
    const std::pair<const char*, const char*> values[] = {
        {"DigWaveform", "00abf01c"}, {"AnalogWaveform", "00567e00"}, {"EnvWaveform", "00a00000"},
        {"EnvBorder", "00ffff80"},   {"Background", "00000000"},     {"CenterLine", "002626a4"},
        {"Select", "00ffffff"},      {"Grid", "004f2c04"},           {"Cursor", "0000ffff"},
        {"PlayCursor", "00ffffff"},  {"Boundary", "009f876f"},       {"Marker", "00ffffff"},
        {"RangeMarker", "00414141"}, {"MarkerBorder", "00ffbc24"},
    };
    for (const auto& [name, value] : values) {
        EXPECT_NE(hive.find("\"" + std::string(name) + "\"=dword:" + value + "\n"), std::string::npos)
            << name;
    }
    // 14 list rows with their swatches.
    ASSERT_EQ(links->ElementList()->Items()->Count(), TJEXColorLinks::ElementCount);
    EXPECT_EQ(links->ElementList()->Items()->Item(9)->Caption(), u"Play Cursor");
    EXPECT_EQ(links->Swatches()->Count(), TJEXColorLinks::ElementCount);
    TBitmap swatch;
    ASSERT_TRUE(links->Swatches()->GetBitmap(0, &swatch));
    EXPECT_EQ(swatch.Canvas()->Pixels(1, 1), clBlack);
    EXPECT_EQ(swatch.Canvas()->Pixels(7, 7), links->ElementColor(0));
    EXPECT_EQ(swatch.Canvas()->Pixels(14, 14), clWhite);

    // A second control on the same path finds the scheme and writes nothing new.
    const std::string before = Hive();
    TJEXColorLinks* again = Make();
    EXPECT_EQ(Items(again), std::vector<UnicodeString>{u"Default Color Scheme"});
    EXPECT_EQ(Hive(), before);
}

TEST_F(ColorLinksTest, TheDefaultSchemeIsListedFirst)
{
    // The registry lists keys in the order they were made.
    WriteScheme(u"A", 10);
    WriteScheme(u"Default Color Scheme", 0);
    WriteScheme(u"Z", 100);
    TJEXColorLinks* links = Make();
    EXPECT_EQ(Items(links), (std::vector<UnicodeString>{u"Default Color Scheme", u"A", u"Z"}));

    // Choosing Z reads its values in list order.
    links->SchemeBox()->SetItemIndex(2);
    links->SchemeChange();
    for (int i = 0; i < TJEXColorLinks::ElementCount; ++i) {
        EXPECT_EQ(links->ElementColor(i), static_cast<TColor>(100 + i));
    }
    TBitmap swatch;
    ASSERT_TRUE(links->Swatches()->GetBitmap(4, &swatch));
    EXPECT_EQ(swatch.Canvas()->Pixels(7, 7), static_cast<TColor>(104));
}

TEST_F(ColorLinksTest, ADamagedSchemeLeavesTheColoursAsTheyWere)
{
    WriteScheme(u"Broken", 50, false);
    {
        // A value of another type.
        WriteScheme(u"Typed", 70);
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kPath + u"\\Typed", false));
        reg.WriteString(u"Grid", u"blue");
    }
    TJEXColorLinks* links = Make();
    for (const UnicodeString& name : {UnicodeString(u"Broken"), UnicodeString(u"Typed")}) {
        SCOPED_TRACE(name.ToUtf8());
        links->SchemeBox()->SetItemIndex(links->SchemeBox()->Items()->IndexOf(name));
        EXPECT_THROW(links->SchemeChange(), ERegistryException);
        EXPECT_EQ(links->ElementColor(0), static_cast<TColor>(0x00ABF01C));
        EXPECT_EQ(links->ElementColor(8), static_cast<TColor>(0x0000FFFF));
    }
}

TEST_F(ColorLinksTest, SavingAndDeletingSchemes)
{
    TJEXColorLinks* links = Make();
    // Surrounding blanks are part of the name.
    links->SaveScheme(u"  Warm  ");
    EXPECT_EQ(Items(links), (std::vector<UnicodeString>{u"Default Color Scheme", u"  Warm  "}));
    EXPECT_EQ(links->SchemeBox()->ItemIndex(), 1);
    EXPECT_NE(Hive().find("\\Colors\\  Warm  ]\n"), std::string::npos);

    // Saving under a listed name writes the values again and adds nothing.
    links->SaveScheme(u"  Warm  ");
    EXPECT_EQ(links->SchemeBox()->Items()->Count(), 2);

    // Deleting the selected scheme removes its key; entry 0 is chosen.
    links->DeleteClick();
    EXPECT_EQ(Items(links), std::vector<UnicodeString>{u"Default Color Scheme"});
    EXPECT_EQ(links->SchemeNames()->Count(), 1);
    EXPECT_EQ(links->SchemeBox()->ItemIndex(), 0);
    EXPECT_EQ(Hive().find("Warm"), std::string::npos);

    // The default scheme is refused with its message; the registry stays as it was.
    const std::string before = Hive();
    WhenShown answer(links->MessageDialog(), [&] {
        EXPECT_EQ(links->MessageLabel()->Caption(), u"The default color scheme can not be deleted.");
        links->MessageDialog()->Close();
    });
    links->DeleteClick();
    EXPECT_EQ(answer.runs, 1);
    EXPECT_EQ(Hive(), before);
    EXPECT_EQ(Items(links), std::vector<UnicodeString>{u"Default Color Scheme"});
}

TEST_F(ColorLinksTest, TheSaveDialogRefusesBadNames)
{
    TJEXColorLinks* links = Make();
    struct Case
    {
        const char16_t* name;
        const char16_t* message;
    };
    const Case cases[] = {
        {u"", u"Preset name can't be empty"},
        {u"   ", u"Preset name can't be empty"},
        {u"Default Color Scheme", u"The Default Preset cannot be overwritten."},
    };
    const std::string before = Hive();
    for (const Case& c : cases) {
        links->NameEdit()->SetText(c.name);
        UnicodeString shown;
        WhenShown answer(links->MessageDialog(), [&] {
            shown = links->MessageLabel()->Caption();
            links->MessageDialog()->Close();
        });
        links->SaveOkClick();
        EXPECT_EQ(shown, c.message);
    }
    EXPECT_EQ(Hive(), before);
}

TEST_F(ColorLinksTest, ChangingAColourGoesThroughTheColourDialog)
{
    TJEXColorLinks* links = Make();
    ColorHost host;
    host.answer = 0x00336699;
    // Without a selected element the dialog does not open.
    links->ElementList()->SetSelected(nullptr);
    links->ChangeColorClick();
    EXPECT_TRUE(host.asked.empty());

    // The background: the dialog opens with its colour; the swatch, the preview and the list
    // follow, the row stays selected; the registry is not written.
    const std::string before = Hive();
    links->ElementList()->SetItemIndex(4);
    links->ChangeColorClick();
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.asked[0], clBlack);
    EXPECT_EQ(links->ElementColor(4), static_cast<TColor>(0x00336699));
    TBitmap swatch;
    ASSERT_TRUE(links->Swatches()->GetBitmap(4, &swatch));
    EXPECT_EQ(swatch.Canvas()->Pixels(7, 7), static_cast<TColor>(0x00336699));
    EXPECT_EQ(links->Preview()->Picture()->Bitmap()->Canvas()->Pixels(3, 150),
              static_cast<TColor>(0x00336699));
    EXPECT_EQ(links->ElementList()->ItemIndex(), 4);
    EXPECT_EQ(Hive(), before);

    // Cancelled: nothing changes.
    host.answer = -1;
    links->ChangeColorClick();
    EXPECT_EQ(host.asked.size(), 2u);
    EXPECT_EQ(links->ElementColor(4), static_cast<TColor>(0x00336699));
}

TEST_F(ColorLinksTest, ThePreviewShowsTheCurrentColours)
{
    TJEXColorLinks* links = Make();
    TBitmap* preview = links->Preview()->Picture()->Bitmap();
    ASSERT_EQ(preview->Width(), 241);
    ASSERT_EQ(preview->Height(), 185);
    TCanvas* c = preview->Canvas();
    // The centre line at H / 2 left of the waveform's crossing, the boundary at H / 16, the play
    // cursor at W * 0.5 / 8, the background in a quiet corner.
    EXPECT_EQ(c->Pixels(230, 92), static_cast<TColor>(0x002626A4));
    EXPECT_EQ(c->Pixels(20, 11), static_cast<TColor>(0x009F876F));
    EXPECT_EQ(c->Pixels(15, 40), static_cast<TColor>(0x00FFFFFF));
    EXPECT_EQ(c->Pixels(3, 150), clBlack);
    // The range marker area blends grey into black with alpha 245: 65 * 245 / 255 = 62.
    EXPECT_EQ(c->Pixels(70, 150), static_cast<TColor>(0x003E3E3E));
    // The selection blends white with alpha 100 into the background: 255 * 100 / 255 = 100.
    EXPECT_EQ(c->Pixels(125, 150), static_cast<TColor>(0x00646464));

    const std::string file = TestSupport::ArtifactFolder() + "/colorlinks-preview.bmp";
    preview->SaveToFile(UnicodeString(file.c_str()));
}
