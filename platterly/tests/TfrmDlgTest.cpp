// The information dialog headless: each button set shown through ShowMessageBox, a timer inside
// the modal loop acting on the dialog once it shows, as a user would; the pictures of the icon
// kinds; the growth with a long text; and pictures of the dialog in both of the suite's skins,
// taken through the window's DC and kept as artefacts.

#include "platterly/TfrmDlg.h"
#include "foundation/TLanguageData.h"
#include "foundation/TSkinData.h"

#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/VclPrinters.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/PngImage.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/gdi/WinGdi.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

TfrmDlg* ShownDialog()
{
    for (int i = 0; i < Application->ComponentCount(); ++i) {
        auto* dialog = dynamic_cast<TfrmDlg*>(Application->Components(i));
        if (dialog && dialog->Visible()) {
            return dialog;
        }
    }
    return nullptr;
}

// Runs show (a call of ShowMessageBox) while a timer waits for the dialog and runs act on it
// once; a dialog still open ten seconds after act is closed with 999, so a fault never hangs the
// test.
int DriveCall(const std::function<int()>& show, const std::function<void(TfrmDlg*)>& act)
{
    bool acted = false;
    int ticksAfter = 0;
    TTimer timer(nullptr);
    timer.SetInterval(5);
    timer.SetOnTimer([&](TObject*) {
        TfrmDlg* dialog = ShownDialog();
        if (!dialog) {
            return;
        }
        if (!acted) {
            acted = true;
            act(dialog);
        } else if (++ticksAfter > 2000) {
            dialog->SetModalResult(999);
        }
    });
    const int result = show();
    EXPECT_TRUE(acted) << "the dialog never showed";
    return result;
}

int Drive(int icon, int set, const UnicodeString& text, const std::function<void(TfrmDlg*)>& act)
{
    return DriveCall([&] { return ShowMessageBox(u"Platterly", text, icon, set); }, act);
}

void PressEscape(TfrmDlg* dialog)
{
    TWMKey key{};
    key.CharCode = VK_ESCAPE;
    bool handled = false;
    dialog->spDynamicSkinForm1->OnShortCut(key, handled);
    EXPECT_TRUE(handled);
}

class TfrmDlgTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Application->Initialize(); }
    void SetUp() override
    {
        language_ = std::make_unique<TLanguageData>(nullptr, u"/nonexistent/Platterly");
        LanguageData = language_.get();
        skin_ = std::make_unique<TSkinData>(nullptr);
        SkinData = skin_.get();
    }
    void TearDown() override
    {
        SkinData = nullptr;
        skin_.reset();
        LanguageData = nullptr;
        language_.reset();
    }
    std::unique_ptr<TLanguageData> language_;
    std::unique_ptr<TSkinData> skin_;
};

struct SetCase
{
    int set;
    std::vector<std::u16string> captions; // of the visible buttons, left to right
    std::vector<int> lefts;
    std::vector<int> results; // of pressing each visible button
};

TEST_F(TfrmDlgTest, ButtonSetsGiveTheirCaptionsPlacesAndResults)
{
    // Client width 353: one button centred at 126; two 6 pixels apart around 176.
    const SetCase cases[] = {
        {1, {u"OK", u"Cancel"}, {73, 179}, {1, 2}},
        {2, {u"Yes", u"No"}, {73, 179}, {6, 7}},
        {3, {u"Yes", u"No", u"Cancel"}, {20, 127, 235}, {6, 7, 2}},
        {4, {u"OK"}, {126}, {1}},
        {5, {u"Continue"}, {126}, {2}},
        {6, {u"Retry", u"Cancel"}, {73, 179}, {1, 2}},
        {7, {u"Skip", u"Skip all", u"Cancel"}, {20, 127, 235}, {6, 10, 2}},
        {8, {u"Continue", u"Cancel"}, {73, 179}, {1, 2}},
        {9, {u"OK", u"Help"}, {73, 179}, {1, 4}},
        {0, {u"OK"}, {126}, {1}},
    };
    for (const SetCase& c : cases) {
        for (size_t press = 0; press < c.results.size(); ++press) {
            const int result = Drive(DlgIconInformation, c.set, u"Text", [&](TfrmDlg* dialog) {
                std::vector<TspSkinButton*> visible;
                for (TspSkinButton* b : {dialog->MyButton1, dialog->MyButton2, dialog->MyButton3}) {
                    if (b->Visible()) {
                        visible.push_back(b);
                    }
                }
                std::vector<std::u16string> captions;
                std::vector<int> lefts;
                for (TspSkinButton* b : visible) {
                    captions.push_back(b->Caption().Std());
                    lefts.push_back(b->Left());
                    EXPECT_EQ(b->Top(), dialog->ClientHeight() - 34) << "set " << c.set;
                }
                EXPECT_EQ(captions, c.captions) << "set " << c.set;
                EXPECT_EQ(lefts, c.lefts) << "set " << c.set;
                EXPECT_FALSE(dialog->chInFuture->Visible());
                EXPECT_FALSE(dialog->bRequeried->Visible());
                if (press < visible.size()) {
                    visible[press]->OnClick(visible[press]);
                }
            });
            EXPECT_EQ(result, c.results[press]) << "set " << c.set << ", button " << press + 1;
        }
        EXPECT_EQ(Drive(DlgIconInformation, c.set, u"Text", PressEscape), 2) << "Esc in set " << c.set;
    }
}

TEST_F(TfrmDlgTest, CaptionAndTextAsGiven)
{
    Drive(DlgIconError, 4, u"Disc surface damaged.", [](TfrmDlg* dialog) {
        EXPECT_EQ(dialog->Caption(), u"Platterly");
        EXPECT_EQ(dialog->BaseCaption, u"Platterly");
        EXPECT_EQ(dialog->Label1->Caption(), u"Disc surface damaged.");
        EXPECT_EQ(dialog->ClientWidth(), 353);
        EXPECT_EQ(dialog->ClientHeight(), 121);
        EXPECT_EQ(dialog->pnlTop->Height(), 76);
        EXPECT_EQ(dialog->imgIcon->Top(), 10);
        EXPECT_FALSE(dialog->tmSkip->Enabled());
        dialog->SetModalResult(1);
    });
}

// The "show in future" box: shown with its caption and the line under it when a value is given,
// ticked unless the value is 1; what the user leaves in it comes back as 2 (ticked) or 1.
TEST_F(TfrmDlgTest, ShowInFutureBoxTakesAndGivesBackTheChoice)
{
    struct Case
    {
        int given;
        bool toggle; // the user clicks the box
        bool tickedAtShow;
        int after;
    };
    for (const Case c : {Case{1, false, false, 1}, Case{1, true, false, 2}, Case{2, false, true, 2},
                         Case{3, true, true, 1}}) {
        SCOPED_TRACE(c.given * 10 + c.toggle);
        int value = c.given;
        const int result = DriveCall(
            [&] {
                return ShowMessageBox(u"Platterly", u"Insert the next disc.", DlgIconInformation, 2, value,
                                      u"Ask me each time");
            },
            [&](TfrmDlg* dialog) {
                EXPECT_TRUE(dialog->chInFuture->Visible());
                EXPECT_TRUE(dialog->bRequeried->Visible());
                EXPECT_EQ(dialog->chInFuture->Caption(), u"Ask me each time");
                EXPECT_EQ(dialog->chInFuture->Checked(), c.tickedAtShow);
                // The box and its line sit between the text and the buttons.
                EXPECT_EQ(dialog->chInFuture->Top(), dialog->pnlTop->Height() + 4);
                EXPECT_GE(dialog->MyButton1->Top(), dialog->bRequeried->Top() + dialog->bRequeried->Height());
                EXPECT_EQ(dialog->ClientHeight(), dialog->bRequeried->Top() + dialog->bRequeried->Height() +
                                                      dialog->MyButton1->Height() + 20);
                if (c.toggle) {
                    dialog->chInFuture->SetChecked(!dialog->chInFuture->Checked());
                }
                dialog->MyButton2->OnClick(dialog->MyButton2);
            });
        EXPECT_EQ(result, 7);
        EXPECT_EQ(value, c.after);
    }
    // Without a value the box stays hidden and the value untouched.
    int none = 0;
    DriveCall([&] { return ShowMessageBox(u"Platterly", u"Done.", DlgIconInformation, 4, none, u"Ask"); },
              [](TfrmDlg* dialog) {
                  EXPECT_FALSE(dialog->chInFuture->Visible());
                  EXPECT_FALSE(dialog->bRequeried->Visible());
                  dialog->MyButton1->OnClick(dialog->MyButton1);
              });
    EXPECT_EQ(none, 0);
}

// The countdown shows the seconds left after the caption, one a second, and at 0 ends the dialog
// with the result of button 1; a set without button 1 ends as its Continue button does.
TEST_F(TfrmDlgTest, CountdownEndsTheDialogWithButtonOnesResult)
{
    TfrmDlg dialog(nullptr);
    dialog.LoadButtonTexts();
    dialog.BaseCaption = u"Platterly";
    dialog.SetButtonSet(2);
    dialog.Countdown = true;
    dialog.CountdownSeconds = 3;
    dialog.FormShow(&dialog);
    EXPECT_EQ(dialog.Caption(), u"Platterly (3)");
    EXPECT_TRUE(dialog.tmSkip->Enabled());
    EXPECT_EQ(dialog.tmSkip->Interval(), 1000u);
    const std::u16string captions[] = {u"Platterly (2)", u"Platterly (1)", u"Platterly (0)"};
    for (const std::u16string& caption : captions) {
        EXPECT_EQ(dialog.ModalResult(), 0) << "ended before the countdown ran out";
        dialog.tmSkip->OnTimer(dialog.tmSkip);
        EXPECT_EQ(dialog.Caption(), caption);
    }
    EXPECT_EQ(dialog.ModalResult(), 6);
    EXPECT_FALSE(dialog.tmSkip->Enabled());

    // Through the full call, on the dialog's own timer: after a second, Continue's result.
    int none = 0;
    bool acted = false;
    const int result = DriveCall(
        [&] { return ShowMessageBox(u"Platterly", u"Going on.", DlgIconInformation, 5, none, u"", 1); },
        [&](TfrmDlg* shown) {
            acted = true;
            EXPECT_EQ(shown->Caption(), u"Platterly (1)");
        });
    EXPECT_TRUE(acted);
    EXPECT_EQ(result, mrCancel);
}

TEST_F(TfrmDlgTest, LongTextMakesTheDialogGrowWithThePictureCentred)
{
    UnicodeString text;
    for (int i = 0; i < 12; ++i) {
        text += u"The size of the files to be recorded exceeds the capacity of the inserted disc. ";
    }
    Drive(DlgIconWarning, 4, text, [](TfrmDlg* dialog) {
        const int h = dialog->Label1->Height();
        EXPECT_GT(h, 100);
        EXPECT_EQ(dialog->Label1->Width(), 275);
        EXPECT_EQ(dialog->pnlTop->Height(), 10 + h + 18);
        EXPECT_EQ(dialog->ClientHeight(), dialog->pnlTop->Height() + 25 + 20);
        EXPECT_EQ(dialog->imgIcon->Top(), 10 + (h - 48) / 2);
        EXPECT_EQ(dialog->MyButton1->Top(), dialog->ClientHeight() - 34);
        dialog->SetModalResult(1);
    });
}

// Every pixel of the dialog's picture against the list's picture of that index.
bool SamePicture(TBitmap* a, TBitmap* b)
{
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            if (a->Canvas()->Pixels(x, y) != b->Canvas()->Pixels(x, y)) {
                return false;
            }
        }
    }
    return true;
}

TEST_F(TfrmDlgTest, IconKindsChooseTheirPictures)
{
    const struct
    {
        int kind;
        int picture;
        TColor fill;
    } cases[] = {
        {2, 0, 0x1C1CD8}, {3, 1, 0xC86E1E}, {4, 5, 0x10C8F8},  {5, 4, 0x10C8F8},
        {6, 3, 0xC86E1E}, {0, 2, 0xC86E1E}, {99, 2, 0xC86E1E}, {1, 2, 0xC86E1E},
    };
    TfrmDlg dialog(nullptr);
    TBitmap expected(48, 48);
    for (const auto& c : cases) {
        dialog.SetDialogIcon(c.kind);
        TBitmap* shown = dialog.imgIcon->Picture()->Bitmap();
        ASSERT_TRUE(dialog.ilIcons->GetBitmap(c.picture, &expected));
        EXPECT_TRUE(SamePicture(shown, &expected)) << "kind " << c.kind;
        EXPECT_EQ(shown->Canvas()->Pixels(14, 38), c.fill) << "kind " << c.kind;
    }
    // The question and the information pictures differ in their sign.
    TBitmap question(48, 48);
    ASSERT_TRUE(dialog.ilIcons->GetBitmap(1, &question));
    ASSERT_TRUE(dialog.ilIcons->GetBitmap(2, &expected));
    EXPECT_FALSE(SamePicture(&question, &expected));
}

// The dialog as set 2 with the question picture shows it, drawn through its window DC into a bitmap.
std::unique_ptr<TBitmap> Picture(TfrmDlg& dialog)
{
    dialog.LoadButtonTexts();
    dialog.SetCaption(u"Platterly");
    dialog.Label1->SetCaption(u"Disc is not empty. ERASE the disc?");
    dialog.SetDialogIcon(DlgIconQuestion);
    dialog.SetButtonSet(2);
    dialog.Show();
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return dialog.Visible(); }, 30000));
    Application->ProcessMessages();
    auto picture = std::make_unique<TBitmap>(dialog.ClientWidth(), dialog.ClientHeight());
    HDC dc = GetDC(dialog.Handle());
    EXPECT_NE(dc, nullptr);
    BitBlt(picture->Canvas()->Handle(), 0, 0, dialog.ClientWidth(), dialog.ClientHeight(), dc, 0, 0, SRCCOPY);
    ReleaseDC(dialog.Handle(), dc);
    dialog.Hide();
    return picture;
}

void Keep(TBitmap* picture, const std::string& name)
{
    TestSupport::ScratchFolder scratch("dlgshot");
    const std::string file = (scratch.Path() / name).string();
    TPngImage png;
    png.Assign(picture);
    png.SaveToFile(UnicodeString(file));
    TestSupport::KeepArtifact(file, name);
}

TEST_F(TfrmDlgTest, RendersOffscreenInBothSkins)
{
    TspCompressedStoredSkin* skins[] = {SkinData->GlobalStoredSkin, SkinData->GlobalStoredSkin11};
    const char* names[] = {"info-dialog-common-skin.png", "info-dialog-windows11-skin.png"};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(SkinData->GlobalSkinData->SetCompressedStoredSkin(skins[i]));
        TfrmDlg dialog(nullptr);
        EXPECT_EQ(dialog.spDynamicSkinForm1->SkinData()->CompressedStoredSkin(), skins[i]);
        std::unique_ptr<TBitmap> picture = Picture(dialog);
        TCanvas* c = picture->Canvas();
        // The white strip, the blue question picture on it, and the buttons below.
        EXPECT_EQ(c->Pixels(5, 40), clWhite) << names[i];
        EXPECT_EQ(c->Pixels(340, 65), clWhite) << names[i];
        EXPECT_EQ(c->Pixels(10 + 14, 10 + 38), TColor(0xC86E1E)) << names[i];
        const int buttonTop = dialog.MyButton1->Top();
        EXPECT_NE(c->Pixels(75, buttonTop + 2), clWhite) << names[i];
        // The message in dark letters on the strip.
        int dark = 0;
        for (int y = 10; y < 58; ++y) {
            for (int x = 68; x < 343; ++x) {
                const TColor p = c->Pixels(x, y);
                dark += (p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF) < 3 * 96 ? 1 : 0;
            }
        }
        EXPECT_GT(dark, 60) << names[i] << ": the text is not readable";
        // No third button: the right-hand corner below the strip is the form's ground.
        EXPECT_EQ(c->Pixels(300, buttonTop + 12), c->Pixels(5, buttonTop + 12)) << names[i];
        Keep(picture.get(), names[i]);
    }
}

} // namespace
