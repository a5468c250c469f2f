#include "EditsTestSkin.h"

#include "platform/skin/TspSkinEdit.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"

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

const std::string kEditEntry = "[edit]\npictureindex=0\nskinrect=0,0,9,9\nltpoint=3,3\nrtpoint=6,3\n"
                               "lbpoint=3,6\nrbpoint=6,6\nclrect=3,3,6,6\nstretcheffect=1\n"
                               "activeskinrect=3,0,12,9\nfontcolor=65535\nactivefontcolor=16777215\n";

class SkinEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LoadTestSkin(skin, "[SKINCONTROLS]\ncount=1\n0=edit:edit\n" + kEditEntry);
        form.SetBounds(0, 0, 300, 100);
        edit = new TspSkinEdit(&form);
        edit->SetParent(&form);
        edit->SetUseSkinSize(false);
        edit->SetBounds(10, 10, 120, 22);
        other = new TspSkinEdit(&form);
        other->SetParent(&form);
        other->SetUseSkinSize(false);
        other->SetBounds(10, 50, 120, 22);
    }
    QColor At(int x, int y) { return edit->Widget()->grab().toImage().pixelColor(x, y); }
    void ShowAndFocus(TWinControl* control)
    {
        form.Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.Widget()));
        control->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return control->Focused(); }));
    }

    TspSkinData skin{nullptr};
    TForm form{nullptr};
    TspSkinEdit* edit = nullptr;
    TspSkinEdit* other = nullptr;
};

TEST_F(SkinEditTest, PaintsItsFrameFromTheEntryAndTheActivePictureWhileFocused)
{
    edit->SetSkinData(&skin);
    ASSERT_TRUE(edit->Skinned());
    EXPECT_EQ(At(1, 1), kRed);     // a corner
    EXPECT_EQ(At(60, 1), kGreen);  // the top edge, stretched
    EXPECT_EQ(At(118, 20), kRed);  // the far corner keeps its place
    EXPECT_EQ(At(100, 11), kBlue); // the field behind the (empty) text

    ShowAndFocus(edit);
    EXPECT_EQ(At(1, 1), kGreen); // the active picture's corner
    other->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return other->Focused(); }));
    EXPECT_EQ(At(1, 1), kRed);
}

TEST_F(SkinEditTest, WithUseSkinSizeTheEditTakesThePicturesHeightWhileSkinned)
{
    other->SetSkinData(&skin);
    EXPECT_EQ(other->Height(), 22); // UseSkinSize is off
    other->SetUseSkinSize(true);
    EXPECT_EQ(other->Height(), 9);
    other->SetBounds(10, 50, 200, 30);
    EXPECT_EQ(other->Width(), 200);
    EXPECT_EQ(other->Height(), 9);
    other->SetSkinData(nullptr);
    other->SetBounds(10, 50, 200, 30);
    EXPECT_EQ(other->Height(), 30); // the plain edit takes any height
}

TEST_F(SkinEditTest, AMissingOrDamagedEntryGivesThePlainEdit)
{
    const struct
    {
        const char* name;
        std::string section;
    } cases[] = {
        {"no picture", "[edit]\npictureindex=4\nskinrect=0,0,9,9\n"},
        {"area outside the picture", "[edit]\npictureindex=0\nskinrect=0,0,40,9\n"},
        {"corners outside the area", "[edit]\npictureindex=0\nskinrect=0,0,9,9\nltpoint=3,3\nrtpoint=16,3\n"
                                     "lbpoint=3,6\nrbpoint=16,6\n"},
        {"empty area", "[edit]\npictureindex=0\nskinrect=5,0,5,9\n"},
        {"an entry of another kind", "[edit]\npictureindex=0\nskinrect=0,0,9,9\n"},
    };
    for (const auto& c : cases) {
        TspSkinData damaged(nullptr);
        const std::string kind = std::string(c.name) == "an entry of another kind" ? "panel" : "edit";
        LoadTestSkin(damaged, "[SKINCONTROLS]\ncount=1\n0=edit:" + kind + "\n" + c.section);
        edit->SetSkinData(&damaged);
        EXPECT_FALSE(edit->Skinned()) << c.name;
        EXPECT_TRUE(edit->BackgroundImage().isNull()) << c.name;
        const QColor corner = At(1, 1);
        EXPECT_NE(corner, kRed) << c.name;
        EXPECT_NE(corner, kGreen) << c.name;
        edit->SetSkinData(nullptr);
    }
    // Without a container the edit keeps the system's look too.
    EXPECT_FALSE(edit->Skinned());
    EXPECT_NE(At(60, 11), kBlue);
}

TEST_F(SkinEditTest, ASkinChangeAtRunTimeRepaintsTheEdit)
{
    edit->SetSkinData(&skin);
    EXPECT_EQ(At(1, 1), kRed);
    // The same entry moved onto the grey block and the blue centre.
    LoadTestSkin(skin, "[SKINCONTROLS]\ncount=1\n0=edit:edit\n[edit]\npictureindex=0\nskinrect=4,0,12,9\n"
                       "ltpoint=2,2\nrtpoint=6,2\nlbpoint=2,7\nrbpoint=6,7\n");
    EXPECT_TRUE(edit->Skinned());
    EXPECT_EQ(At(1, 1), kGreen);
    EXPECT_EQ(At(118, 1), kGrey);
    LoadTestSkin(skin, "[SKINCONTROLS]\ncount=0\n");
    EXPECT_FALSE(edit->Skinned());
    EXPECT_NE(At(118, 1), kGrey);
}

TEST_F(SkinEditTest, TheUserSelectsWithKeysAndCodeReadsTheSelection)
{
    edit->SetSkinData(&skin);
    ShowAndFocus(edit);
    QTest::keyClicks(edit->Widget(), "hello world");
    EXPECT_EQ(edit->Text(), u"hello world");
    QTest::keyClick(edit->Widget(), Qt::Key_Home);
    QTest::keyClick(edit->Widget(), Qt::Key_Right);
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(edit->Widget(), Qt::Key_Right, Qt::ShiftModifier);
    }
    EXPECT_EQ(edit->SelStart(), 1);
    EXPECT_EQ(edit->SelLength(), 4);
    EXPECT_EQ(edit->SelText(), u"ello");
    // Typing replaces the selection.
    QTest::keyClicks(edit->Widget(), "ipp");
    EXPECT_EQ(edit->Text(), u"hipp world");
    edit->SelectAll();
    EXPECT_EQ(edit->SelStart(), 0);
    EXPECT_EQ(edit->SelLength(), 10);
    edit->SetSelStart(5);
    edit->SetSelLength(5);
    EXPECT_EQ(edit->SelText(), u"world");
    QTest::keyClick(edit->Widget(), Qt::Key_Delete);
    EXPECT_EQ(edit->Text(), u"hipp ");
}

TEST_F(SkinEditTest, ASubclassedWindowProcedureSeesMessagesFirstAndPassesThemOn)
{
    edit->SetSkinData(&skin);
    TWndMethod saved = edit->WindowProc;
    std::vector<UINT> seen;
    bool focusedWhenKilled = false;
    edit->WindowProc = [&](TMessage& m) {
        if (m.Msg == WM_CHAR || m.Msg == WM_KILLFOCUS || m.Msg == WM_SETFOCUS) {
            seen.push_back(m.Msg);
        }
        if (m.Msg == WM_KILLFOCUS) {
            // The hook runs before the edit's own handling: it still paints as focused.
            focusedWhenKilled = edit->BackgroundImage().pixelColor(1, 1) == kGreen;
        }
        if (m.Msg == WM_CHAR && m.WParam == 'x') {
            m.WParam = 0; // swallowed: the edit never sees it
            return;
        }
        saved(m);
    };
    ShowAndFocus(edit);
    QTest::keyClicks(edit->Widget(), "axb");
    other->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return other->Focused(); }));

    EXPECT_EQ(edit->Text(), u"ab");
    EXPECT_EQ(seen, (std::vector<UINT>{WM_SETFOCUS, WM_CHAR, WM_CHAR, WM_CHAR, WM_KILLFOCUS}));
    EXPECT_TRUE(focusedWhenKilled);
    EXPECT_EQ(At(1, 1), kRed); // the edit's own procedure ran after the hook
}

TEST(SkinMaskEditTest, TheMaskLetsOnlyItsCharactersThrough)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 60);
    auto* edit = new TspSkinMaskEdit(&form);
    edit->SetParent(&form);
    edit->SetEditMask(u"00:00;1;_");
    EXPECT_EQ(edit->EditMask(), u"00:00;1;_");
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.Widget()));
    edit->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return edit->Focused(); }));
    QTest::keyClick(edit->Widget(), Qt::Key_Home);
    QTest::keyClicks(edit->Widget(), "1a2b34");
    EXPECT_EQ(edit->Text(), u"12:34");
    edit->SetEditMask(UnicodeString());
    edit->SetText(u"free text");
    EXPECT_EQ(edit->Text(), u"free text");
}

} // namespace
