#include "EditsTestSkin.h"

#include "platform/skin/TspSkinSpinEdit.h"
#include "platform/skin/TspSkinUpDown.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinUser.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include <chrono>
#include <functional>
#include <thread>

using namespace EditsTest;

namespace {

bool PumpUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        Application->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(SkinUpDownTest, EachButtonIsOneHalfOfTheControl)
{
    const struct
    {
        TUDOrientation orientation;
        int w, h;
        TRect next, prev;
    } cases[] = {
        {udVertical, 15, 22, TRect(0, 0, 15, 11), TRect(0, 11, 15, 22)},
        {udVertical, 15, 21, TRect(0, 0, 15, 10), TRect(0, 10, 15, 21)}, // the odd row goes below
        {udHorizontal, 30, 12, TRect(15, 0, 30, 12), TRect(0, 0, 15, 12)},
        {udHorizontal, 31, 12, TRect(15, 0, 31, 12), TRect(0, 0, 15, 12)},
        {udVertical, 15, 1, TRect(0, 0, 15, 0), TRect(0, 0, 15, 1)},
    };
    for (const auto& c : cases) {
        TspSkinUpDown updown(nullptr);
        updown.SetOrientation(c.orientation);
        updown.SetBounds(0, 0, c.w, c.h);
        EXPECT_EQ(updown.ButtonRect(btNext), c.next) << c.w << "x" << c.h;
        EXPECT_EQ(updown.ButtonRect(btPrev), c.prev) << c.w << "x" << c.h;
    }
}

TEST(SkinUpDownTest, PressesStepWithinTheRangeOrWrap)
{
    TspSkinUpDown updown(nullptr);
    updown.SetBounds(0, 0, 15, 22);
    updown.SetMin(0);
    updown.SetMax(10);
    updown.SetIncrement(4);
    std::vector<int> changes;
    std::vector<TUDBtnType> clicks;
    updown.OnChange = [&](TObject*) { changes.push_back(updown.Position()); };
    updown.OnClick = [&](TObject*, TUDBtnType b) { clicks.push_back(b); };
    // Real clicks on the halves.
    QTest::mouseClick(updown.Widget(), Qt::LeftButton, {}, QPoint(7, 3));
    QTest::mouseClick(updown.Widget(), Qt::LeftButton, {}, QPoint(7, 3));
    QTest::mouseClick(updown.Widget(), Qt::LeftButton, {}, QPoint(7, 3));
    QTest::mouseClick(updown.Widget(), Qt::LeftButton, {}, QPoint(7, 3)); // stays at the top
    QTest::mouseClick(updown.Widget(), Qt::LeftButton, {}, QPoint(7, 18));
    EXPECT_EQ(changes, (std::vector<int>{4, 8, 10, 6}));
    EXPECT_EQ(clicks, (std::vector<TUDBtnType>{btNext, btNext, btNext, btNext, btPrev}));
    updown.SetWrap(true);
    updown.SetPosition(10);
    updown.Press(btNext);
    EXPECT_EQ(updown.Position(), 0);
    updown.Press(btPrev);
    EXPECT_EQ(updown.Position(), 10);
    updown.SetMax(-5); // Min follows, Position is clamped
    EXPECT_EQ(updown.Min(), -5);
    EXPECT_EQ(updown.Position(), -5);
}

TEST(SkinUpDownTest, PaintsItsHalvesFromTheButtonEntryOrPlain)
{
    TspSkinData skin(nullptr);
    LoadTestSkin(skin,
                 "[SKINCONTROLS]\ncount=1\n0=resizebutton:button\n[resizebutton]\npictureindex=0\n"
                 "skinrect=0,0,9,9\nltpoint=3,3\nrtpoint=6,3\nlbpoint=3,6\nrbpoint=6,6\nstretcheffect=1\n"
                 "downskinrect=9,0,12,9\nfontcolor=0\n");
    TspSkinUpDown updown(nullptr);
    updown.SetBounds(0, 0, 16, 30);
    updown.SetSkinData(&skin);
    QImage shot = updown.Widget()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(0, 0), kRed);   // the upper face's corner
    EXPECT_EQ(shot.pixelColor(0, 16), kRed);  // the lower face starts at the half
    EXPECT_EQ(shot.pixelColor(15, 14), kRed); // the upper face's far corner
    QTest::mousePress(updown.Widget(), Qt::LeftButton, {}, QPoint(8, 22));
    shot = updown.Widget()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(0, 16), kGrey); // the pressed face
    EXPECT_EQ(shot.pixelColor(0, 0), kRed);
    QTest::mouseRelease(updown.Widget(), Qt::LeftButton, {}, QPoint(8, 22));

    updown.SetSkinButtonName(u"missing");
    shot = updown.Widget()->grab().toImage();
    EXPECT_NE(shot.pixelColor(0, 0), kRed);
    EXPECT_NE(shot.pixelColor(3, 3), kGreen);
}

class SkinSpinEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form.SetBounds(0, 0, 200, 80);
        spin = new TspSkinSpinEdit(&form);
        spin->SetParent(&form);
        spin->SetBounds(10, 10, 100, 22);
        spin->SetMinValue(0);
        spin->SetMaxValue(10);
        spin->SetIncrement(3);
        spin->OnChange = [this](TObject*) { changes.push_back(spin->Value()); };
        form.Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.Widget()));
        spin->Edit()->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return spin->Edit()->Focused(); }));
    }

    TForm form{nullptr};
    TspSkinSpinEdit* spin = nullptr;
    std::vector<double> changes;
};

TEST_F(SkinSpinEditTest, KeysAndButtonsStepAndClampAtTheBounds)
{
    QWidget* edit = spin->Edit()->Widget();
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(edit, Qt::Key_Up);
    }
    EXPECT_EQ(spin->Value(), 10);
    EXPECT_EQ(spin->Edit()->Text(), u"10");
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(spin->Value(), 7);
    // The up-down at the right end: its lower half steps down, to the bound and no further.
    EXPECT_EQ(spin->Buttons()->Left(), 85);
    for (int i = 0; i < 4; ++i) {
        QTest::mouseClick(spin->Buttons()->Widget(), Qt::LeftButton, {}, QPoint(7, 18));
    }
    EXPECT_EQ(spin->Value(), 0);
    EXPECT_EQ(changes, (std::vector<double>{3, 6, 9, 10, 7, 4, 1, 0}));
}

TEST_F(SkinSpinEditTest, TypedTextIsTakenOverClampedOnEnterAndGarbageIsUndone)
{
    QWidget* edit = spin->Edit()->Widget();
    const struct
    {
        const char* typed;
        double value;
        const char16_t* shown;
    } cases[] = {
        {"7", 7, u"7"}, {"25", 10, u"10"}, {"-4", 0, u"0"}, {"abc", 0, u"0"}, {"", 0, u"0"}, {"5x", 0, u"0"},
    };
    for (const auto& c : cases) {
        spin->Edit()->SelectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, c.typed);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(spin->Value(), c.value) << c.typed;
        EXPECT_EQ(spin->Edit()->Text(), c.shown) << c.typed;
    }
    // Decimals, and no bounds when both are 0.
    spin->SetMaxValue(0);
    spin->SetDecimal(2);
    spin->SetIncrement(0.25);
    spin->SetValue(-3);
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(spin->Edit()->Text(), u"-2.75");
}

// The owner hears of the buttons before the value steps, of the keys before the spin edit takes
// them (a key it clears is not taken), and of leaving after the typed text was taken over.
TEST_F(SkinSpinEditTest, TheOwnerHearsOfButtonsKeysAndFocusFirst)
{
    std::vector<std::string> heard;
    spin->OnUpButtonClick = [&](TObject*) { heard.push_back("up at " + std::to_string(int(spin->Value()))); };
    spin->OnDownButtonClick = [&](TObject*) {
        heard.push_back("down at " + std::to_string(int(spin->Value())));
    };
    spin->OnEditKeyDown = [&](TObject*, WORD& Key, TShiftState) {
        heard.push_back("key " + std::to_string(Key));
        if (Key == VK_DOWN) {
            Key = 0;
        }
    };
    spin->OnEditExit = [&](TObject*) { heard.push_back("exit at " + std::to_string(int(spin->Value()))); };
    spin->SetValue(4);
    spin->Buttons()->Press(btNext);
    spin->Buttons()->Press(btPrev);
    QWidget* edit = spin->Edit()->Widget();
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(spin->Value(), 4) << "the owner kept the key";
    spin->Edit()->SelectAll();
    QTest::keyClicks(edit, "9");
    spin->Edit()->OnExit(spin->Edit());
    EXPECT_EQ(heard, (std::vector<std::string>{"up at 4", "down at 7", "key 40", "key 57", "exit at 9"}));
}

} // namespace

#include "platform/skin/TspSkinTimeEdit.h"

namespace {

TEST(SkinTimeEditTest, TypedPartsAreClampedAndArrowsStepThePartUnderTheCaret)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 60);
    auto* time = new TspSkinTimeEdit(&form);
    time->SetParent(&form);
    EXPECT_EQ(time->Text(), u"00:00:00");
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.Widget()));
    time->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return time->Focused(); }));
    QTest::keyClick(time->Widget(), Qt::Key_Home);
    QTest::keyClicks(time->Widget(), "297561");
    QTest::keyClick(time->Widget(), Qt::Key_Return);
    EXPECT_EQ(time->Text(), u"23:59:59"); // 29 h, 75 min and 61 s clamp to their ranges
    EXPECT_EQ(time->TimeValue(), 23 * 3600 + 59 * 60 + 59);
    time->SetSelStart(4);
    QTest::keyClick(time->Widget(), Qt::Key_Up); // the minutes wrap
    EXPECT_EQ(time->Text(), u"23:00:59");
    time->SetSelStart(0);
    QTest::keyClick(time->Widget(), Qt::Key_Down);
    EXPECT_EQ(time->Hour(), 22);
    time->SetShowSeconds(false);
    EXPECT_EQ(time->Text(), u"22:00");
    time->SetTime(-4, 99, 30);
    EXPECT_EQ(time->Text(), u"00:59");
}

} // namespace
