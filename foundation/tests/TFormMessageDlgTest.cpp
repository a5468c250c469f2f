// The message box driven headless: a timer running inside the box's modal loop acts on the box
// once it shows (clicks, Escape, link notices), as a user would.

#include "foundation/TFormMessageDlg.h"

#include "platform/testing/EventPump.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/WinShell.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Action = std::function<void(TFormMessageDlg* box)>;

// Runs show (which shows a box and hands out its window handle) while a timer waits for the box
// and then runs act on it once. A box still open a second after act is closed with 999, so a
// fault never hangs the test.
int Drive(const std::function<int(HWND*)>& show, const Action& act)
{
    HWND handle = nullptr;
    bool acted = false;
    int ticksAfter = 0;
    TTimer timer(nullptr);
    timer.SetInterval(5);
    timer.SetOnTimer([&](TObject*) {
        auto* box = handle ? dynamic_cast<TFormMessageDlg*>(FindControl(handle)) : nullptr;
        if (!box || !box->Visible()) {
            return;
        }
        if (!acted) {
            acted = true;
            act(box);
        } else if (++ticksAfter > 200) {
            box->SetModalResult(999);
        }
    });
    const int result = show(&handle);
    EXPECT_TRUE(acted) << "the box never showed";
    return result;
}

void Click(TspSkinButton* button)
{
    button->OnClick(button);
}

std::vector<std::u16string> Captions(TFormMessageDlg* box)
{
    std::vector<std::u16string> captions;
    for (int i = 0; i < box->ButtonCount(); ++i) {
        captions.push_back(box->Buttons(i)->Caption().Std());
    }
    return captions;
}

std::vector<int> Results(TFormMessageDlg* box)
{
    std::vector<int> results;
    for (int i = 0; i < box->ButtonCount(); ++i) {
        results.push_back(static_cast<int>(box->Buttons(i)->Tag()));
        if (i > 0) {
            EXPECT_GT(box->Buttons(i)->Left(), box->Buttons(i - 1)->Left()) << "left to right";
        }
    }
    return results;
}

class TFormMessageDlgTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Application->Initialize(); }
};

constexpr uint32_t B(TQivMsgDlgButton b)
{
    return MsgDlgBit(b);
}

TEST_F(TFormMessageDlgTest, ButtonSetsGiveTheirButtonsInOrderWithTheirResults)
{
    struct Case
    {
        const char* what;
        bool extended;
        uint32_t set;
        bool english;
        std::vector<std::u16string> captions;
        std::vector<int> results;
    } cases[] = {
        {"yes no", false, B(qmbYes) | B(qmbNo), false, {u"Yes", u"No"}, {6, 7}},
        {"all standard",
         false,
         0x7FF,
         false,
         {u"OK", u"Yes", u"Yes to all", u"No", u"No to all", u"Cancel", u"Abort", u"Retry...", u"Ignore",
          u"Help", u"All"},
         {1, 6, 10, 7, 9, 2, 3, 4, 5, 11, 8}},
        {"all standard, English",
         false,
         0x7FF,
         true,
         {u"Ok", u"Yes", u"Yes to all", u"No", u"No to all", u"Cancel", u"Abort", u"Retry", u"Ignore",
          u"Help", u"All"},
         {1, 6, 10, 7, 9, 2, 3, 4, 5, 11, 8}},
        {"all extended",
         true,
         0x1FFFF,
         false,
         {u"OK", u"Yes", u"Yes to all", u"No", u"No to all", u"Save", u"Save all", u"Save as...", u"Not save",
          u"Open", u"Open folder", u"Abort", u"Retry", u"Ignore", u"Help", u"All", u"Cancel"},
         {1, 6, 10, 7, 9, 12, 13, 14, 15, 16, 17, 3, 4, 5, 11, 8, 2}},
        {"standard set ignores the extended bits", false, B(qmbOK) | B(qmbSave), false, {u"OK"}, {1}},
        {"none", true, 0, false, {}, {}},
    };
    for (const Case& c : cases) {
        TFormMessageDlg box(nullptr);
        if (c.extended) {
            box.AddExtendedButtons(c.set, nullptr, c.english, 0);
        } else {
            box.AddStandardButtons(static_cast<MsgDlgStdButtons>(c.set), c.english);
        }
        EXPECT_EQ(Captions(&box), c.captions) << c.what;
        EXPECT_EQ(Results(&box), c.results) << c.what;
        // Only Cancel is marked for Escape (OK is when it stands alone).
        for (int i = 0; i < box.ButtonCount(); ++i) {
            EXPECT_EQ(box.Buttons(i)->Cancel(), box.Buttons(i)->Tag() == 2) << c.what << " " << i;
        }
    }
}

TEST_F(TFormMessageDlgTest, SaveNotSaveCancelAndCustomCaptionsAreLaidOutInThatOrderAndClicked)
{
    for (int clicked = 0; clicked < 5; ++clicked) {
        tagTQivMsgDlgParams params;
        params.ButtonCaptions->Add(u"First custom");
        params.ButtonCaptions->Add(u"Second custom");
        std::vector<std::u16string> captions;
        const int result = Drive(
            [&](HWND* h) {
                return ShowMessageDlgEx(u"Save the project?", 3, B(qmbSave) | B(qmbNotSave) | B(qmbCancel),
                                        &params, h);
            },
            [&](TFormMessageDlg* box) {
                captions = Captions(box);
                EXPECT_EQ(Results(box), (std::vector<int>{12, 15, 2, 20, 21}));
                // The buttons are centred in the row, 7 pixels apart.
                int total = 7;
                for (int i = 0; i < box->ButtonCount(); ++i) {
                    total += box->Buttons(i)->Width() + 7;
                }
                EXPECT_EQ(box->Buttons(0)->Left(), (box->ClientWidth() - total) / 2 + 7);
                for (int i = 1; i < box->ButtonCount(); ++i) {
                    EXPECT_EQ(box->Buttons(i)->Left(),
                              box->Buttons(i - 1)->Left() + box->Buttons(i - 1)->Width() + 7);
                }
                Click(box->Buttons(clicked));
            });
        EXPECT_EQ(captions, (std::vector<std::u16string>{u"Save", u"Not save", u"Cancel", u"First custom",
                                                         u"Second custom"}));
        EXPECT_EQ(result, (std::vector<int>{12, 15, 2, 20, 21})[static_cast<size_t>(clicked)]);
    }
}

TEST_F(TFormMessageDlgTest, EscapeAnswersOnlyTheCancelMarkedButton)
{
    struct Case
    {
        const char* what;
        MsgDlgStdButtons set;
        int escapeResult; // 0: Escape leaves the box open
    } cases[] = {
        {"OK alone", static_cast<MsgDlgStdButtons>(B(qmbOK)), 1},
        {"OK and Cancel", static_cast<MsgDlgStdButtons>(B(qmbOK) | B(qmbCancel)), 2},
        {"Yes and No", static_cast<MsgDlgStdButtons>(B(qmbYes) | B(qmbNo)), 0},
        {"OK and Yes", static_cast<MsgDlgStdButtons>(B(qmbOK) | B(qmbYes)), 0},
    };
    for (const Case& c : cases) {
        bool stillOpen = false;
        const int result = Drive([&](HWND* h) { return ShowMessageDlg(u"Continue?", 3, c.set, h); },
                                 [&](TFormMessageDlg* box) {
                                     box->DialogKey(VK_ESCAPE, TShiftState());
                                     stillOpen = box->ModalResult() == mrNone;
                                     if (stillOpen) {
                                         Click(box->Buttons(box->ButtonCount() - 1));
                                     }
                                 });
        if (c.escapeResult) {
            EXPECT_FALSE(stillOpen) << c.what;
            EXPECT_EQ(result, c.escapeResult) << c.what;
        } else {
            EXPECT_TRUE(stillOpen) << c.what;
            EXPECT_EQ(result, static_cast<int>(c.set & B(qmbNo) ? 7 : 6)) << c.what;
        }
    }
}

// A custom caption wider than the set button width widens its button so it reads whole; one that
// fits keeps the set width, and so do the standard buttons.
TEST_F(TFormMessageDlgTest, ACustomCaptionThatNeedsMoreRoomWidensItsButton)
{
    tagTQivMsgDlgParams params;
    params.ButtonCaptions->Add(u"Open Folder...");
    params.ButtonCaptions->Add(u"Burn to Disc...");
    params.ButtonCaptions->Add(u"Close");
    params.ButtonCaptions->Add(u"A much longer answer than that");
    std::vector<int> widths, needed;
    Drive([&](HWND* h) { return ShowMessageDlgEx(u"Recut process is completed!", 2, B(qmbOK), &params, h); },
          [&](TFormMessageDlg* box) {
              for (int i = 0; i < box->ButtonCount(); ++i) {
                  widths.push_back(box->Buttons(i)->Width());
                  needed.push_back(box->Buttons(i)->CaptionWidth());
              }
              EXPECT_GE(box->ClientWidth(), box->Buttons(box->ButtonCount() - 1)->Left() + widths.back())
                  << "the row fits the box";
              Click(box->Buttons(0));
          });
    ASSERT_EQ(widths.size(), 5U);
    EXPECT_EQ(widths[0], 80) << "OK";
    for (size_t i = 1; i < widths.size(); ++i) {
        EXPECT_GE(widths[i], 80) << i;
        EXPECT_GE(widths[i], needed[i] + 16) << i << ": the caption does not fit";
    }
    EXPECT_EQ(widths[3], 80) << "Close fits the set width";
    EXPECT_GT(widths[4], 120);
}

// A custom button named to answer Escape answers it, also beside a standard Cancel; a box closed
// by a button did not time out.
TEST_F(TFormMessageDlgTest, EscapeAnswersTheNamedCustomButton)
{
    tagTQivMsgDlgParams params;
    params.ButtonCaptions->Add(u"Shut down now");
    params.ButtonCaptions->Add(u"Does not shut down");
    params.CancelButton = 1;
    const int result =
        Drive([&](HWND* h) { return ShowMessageDlgEx(u"Shut down?", 3, B(qmbCancel), &params, h); },
              [&](TFormMessageDlg* box) { box->DialogKey(VK_ESCAPE, TShiftState()); });
    EXPECT_EQ(21, result);
    EXPECT_FALSE(params.TimedOut);
}

TEST_F(TFormMessageDlgTest, KindsGiveTitleAndIcon)
{
    struct Case
    {
        int kind;
        bool english;
        std::u16string title;
        int visibleIcon; // index into warning, error, information, confirmation; -1 none
    } cases[] = {
        {0, false, u"Warning", 0},      {1, true, u"Error", 1}, {2, false, u"Information", 2},
        {3, false, u"Confirmation", 3}, {7, false, u"", -1},
    };
    for (const Case& c : cases) {
        TFormMessageDlg box(nullptr);
        box.SetKind(c.kind, c.english);
        const std::u16string expected = c.kind < 4 ? c.title : Application->Title().Std();
        EXPECT_EQ(box.Caption().Std(), expected);
        TImage* icons[] = {box.imgWarning, box.imgError, box.imgInformation, box.imgConfirmation};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(icons[i]->Visible(), i == c.visibleIcon) << c.kind;
        }
        if (c.visibleIcon < 0) {
            EXPECT_EQ(box.Kind(), 4);
            EXPECT_EQ(box.edMsg->Left(), 14);
            EXPECT_EQ(box.edMsg->Width(), box.pnlMain->Width() - 28);
        }
    }
}

TEST_F(TFormMessageDlgTest, CountdownTitlesTheBoxAndClosesItWithCancel)
{
    tagTQivMsgDlgParams params;
    params.AutoClose = true;
    params.AutoCloseSeconds = 10;
    std::vector<std::u16string> titles;
    const int result = Drive(
        [&](HWND* h) {
            return ShowMessageDlgEx(u"The disc is ready.", 0, B(qmbOK) | B(qmbCancel), &params, h);
        },
        [&](TFormMessageDlg* box) {
            titles.push_back(box->Caption().Std());
            EXPECT_TRUE(box->Timer->Enabled());
            // Ticks every 10 ms instead of every second; each tick is the box's own handler.
            box->Timer->OnTimer = [box, &titles](TObject* sender) {
                box->TimerTimer(sender);
                titles.push_back(box->Caption().Std());
            };
            box->Timer->SetInterval(10);
        });
    EXPECT_EQ(result, 2);
    EXPECT_TRUE(params.TimedOut) << "the countdown closed it";
    ASSERT_EQ(titles.size(), 11u);
    EXPECT_EQ(titles[0], u"Warning (10)");
    EXPECT_EQ(titles[1], u"Warning (9)");
    EXPECT_EQ(titles[9], u"Warning (1)");
    EXPECT_EQ(titles[10], u"Warning");
}

TEST_F(TFormMessageDlgTest, DefaultButtonTakesTheFocusWithinTheButtons)
{
    for (auto [index, focused] :
         std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 2}, {5, 0}, {3, 0}, {-1, 0}}) {
        TFormMessageDlg box(nullptr);
        box.AddExtendedButtons(B(qmbYes) | B(qmbNo) | B(qmbCancel), nullptr, false, index);
        EXPECT_EQ(box.ActiveControl(), box.Buttons(focused)) << index;
    }
    tagTQivMsgDlgParams params;
    params.DefaultButton = 1;
    TWinControl* active = nullptr;
    Drive([&](HWND* h) { return ShowMessageDlgEx(u"Replace?", 3, B(qmbYes) | B(qmbNo), &params, h); },
          [&](TFormMessageDlg* box) {
              active = box->ActiveControl();
              EXPECT_EQ(active, box->Buttons(1));
              Click(box->Buttons(0));
          });
}

// A click on the message puts the focus on the panel beneath it, off the text and off the buttons;
// Enter pressed then still answers with the button that had the focus.
TEST_F(TFormMessageDlgTest, EnterAfterAClickOnTheTextAnswersWithTheFocusedButton)
{
    struct Case
    {
        const char* what;
        int defaultButton;
        int result;
    } cases[] = {{"Yes focused", 0, 6}, {"No focused", 1, 7}};
    for (const Case& c : cases) {
        tagTQivMsgDlgParams params;
        params.DefaultButton = c.defaultButton;
        bool panelFocused = false;
        const int result = Drive(
            [&](HWND* h) {
                return ShowMessageDlgEx(u"Replace the file?", 3, B(qmbYes) | B(qmbNo), &params, h);
            },
            [&](TFormMessageDlg* box) {
                box->edMsg->SetFocus();
                // The window system hands the focus over in its own turn.
                panelFocused = TestSupport::PumpUntil([&] { return box->pnlMain->Focused(); }, 10000);
                box->pnlMain->Perform(CN_KEYDOWN, VK_RETURN, 0);
            });
        EXPECT_TRUE(panelFocused) << c.what;
        EXPECT_EQ(result, c.result) << c.what;
    }
}

TEST_F(TFormMessageDlgTest, CheckBoxShowsItsCaptionAndHandsBackTheChoice)
{
    struct Case
    {
        std::u16string caption;
        bool initially;
        bool toggle;
        std::u16string shown;
    } cases[] = {
        {u"", false, true, u"Don't show this message again"},
        {u"Remember my answer", true, true, u"Remember my answer"},
        {u"", true, false, u"Don't show this message again"},
    };
    for (const Case& c : cases) {
        tagTQivMsgDlgParams params;
        params.ShowCheckBox = true;
        params.CheckBoxCaption = c.caption;
        params.CheckBoxChecked = c.initially;
        Drive([&](HWND* h) { return ShowMessageDlgEx(u"Files were skipped.", 2, B(qmbOK), &params, h); },
              [&](TFormMessageDlg* box) {
                  EXPECT_TRUE(box->chbCheck->Visible());
                  EXPECT_EQ(box->chbCheck->Caption().Std(), c.shown);
                  EXPECT_EQ(box->chbCheck->Checked(), c.initially);
                  if (c.toggle) {
                      box->chbCheck->SetChecked(!c.initially);
                  }
                  Click(box->Buttons(0));
              });
        EXPECT_EQ(params.CheckBoxChecked, c.toggle ? !c.initially : c.initially);
    }
    // Without the option the check box stays hidden and the record is left alone.
    tagTQivMsgDlgParams params;
    params.CheckBoxChecked = true;
    Drive([&](HWND* h) { return ShowMessageDlgEx(u"Done.", 2, B(qmbOK), &params, h); },
          [&](TFormMessageDlg* box) {
              EXPECT_FALSE(box->chbCheck->Visible());
              Click(box->Buttons(0));
          });
    EXPECT_FALSE(params.CheckBoxChecked); // the hidden, unchecked box's state comes back
}

TEST_F(TFormMessageDlgTest, AOneLineMessageFitsTheBoxWithinItsLimits)
{
    TBitmap measure(1, 1);
    auto lineWidth = [&](TFormMessageDlg& box, const UnicodeString& text) {
        measure.Canvas()->SetFont(box.Font());
        return measure.Canvas()->TextWidth(text);
    };
    {
        // Narrower than the message area by little: width shrinks by the difference.
        TFormMessageDlg box(nullptr);
        const UnicodeString text = u"Please check the settings of the output.";
        const int w = lineWidth(box, text);
        ASSERT_LT(w + 7, box.edMsg->ClientWidth());
        const int delta = w + 7 - box.edMsg->ClientWidth();
        const int width = box.Width();
        const int height = box.Height();
        box.SetMessage(text);
        EXPECT_EQ(box.edMsg->LineCount(), 1);
        EXPECT_EQ(box.Width(), std::max(280, width + delta));
        EXPECT_EQ(box.Height(), std::max(140, static_cast<int>(height + delta / 1.96875)));
    }
    {
        // Much narrower: the limits 280 x 140 hold.
        TFormMessageDlg box(nullptr);
        box.SetMessage(u"Done.");
        EXPECT_EQ(box.Width(), 280);
        EXPECT_EQ(box.Height(), 140);
        // The message area stands centred in the main panel.
        EXPECT_EQ(box.edMsg->Top(), (box.pnlMain->Height() - box.edMsg->Height()) / 2);
    }
    {
        // Many lines grow the box in height (no fitting to a line).
        TFormMessageDlg box(nullptr);
        const int width = box.Width();
        const int height = box.Height();
        box.SetMessage(u"one\r\ntwo\r\nthree\r\nfour\r\nfive\r\nsix\r\nseven\r\neight\r\nnine\r\nten");
        EXPECT_EQ(box.edMsg->LineCount(), 10);
        EXPECT_GT(box.Height(), height);
        EXPECT_LE(box.Height(), 480);
        EXPECT_EQ(box.Width(), std::max(width, static_cast<int>(height * 1.96875)));
        EXPECT_GE(box.edMsg->Height(), 10 * 12);
    }
}

TEST_F(TFormMessageDlgTest, ALinkOpensThroughTheShellAndLeavesTheBoxOpen)
{
    std::vector<std::vector<std::u16string>> launched;
    Platform::ShellLauncher previous =
        Platform::SetShellLauncher([&](const std::vector<std::u16string>& argv, const std::u16string&) {
            launched.push_back(argv);
            return true;
        });
    const UnicodeString text = u"Read more at https://example.org/help before you go on.";
    bool openAfterLink = false;
    const int result =
        Drive([&](HWND* h) { return ShowMessageDlg(text, 2, static_cast<MsgDlgStdButtons>(B(qmbOK)), h); },
              [&](TFormMessageDlg* box) {
                  // The rich edit's notices of a click on the link: press, then release.
                  for (UINT mouse : {WM_LBUTTONDOWN, WM_LBUTTONUP}) {
                      ENLINK notice{};
                      notice.nmhdr.hwndFrom = box->edMsg->Handle();
                      notice.nmhdr.code = EN_LINK;
                      notice.msg = mouse;
                      notice.chrg.cpMin = 13;
                      notice.chrg.cpMax = 37;
                      box->Perform(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice));
                  }
                  openAfterLink = box->Visible() && box->ModalResult() == mrNone;
                  Click(box->Buttons(0));
              });
    Platform::SetShellLauncher(previous);
    EXPECT_TRUE(openAfterLink);
    EXPECT_EQ(result, 1);
    ASSERT_EQ(launched.size(), 1u);
    ASSERT_FALSE(launched[0].empty());
    EXPECT_EQ(launched[0].back(), u"https://example.org/help");
}

TEST_F(TFormMessageDlgTest, TextsComeFromTheStoreInTheActiveLanguageUnlessEnglishIsAsked)
{
    TFormMessageDlg box(nullptr);
    box.siLang1->SetActiveLanguage(3); // German
    EXPECT_EQ(box.chbCheck->Caption(), u"Diese Meldung nicht mehr anzeigen");
    box.AddStandardButtons(static_cast<MsgDlgStdButtons>(B(qmbYes) | B(qmbNo) | B(qmbRetry)), false);
    box.AddStandardButtons(static_cast<MsgDlgStdButtons>(B(qmbOK)), true);
    EXPECT_EQ(Captions(&box), (std::vector<std::u16string>{u"Ja", u"Nein", u"Wiederholen...", u"Ok"}));
    box.SetKind(1, false);
    EXPECT_EQ(box.Caption(), u"Fehler");
    box.SetKind(1, true);
    EXPECT_EQ(box.Caption(), u"Error");
}

} // namespace
