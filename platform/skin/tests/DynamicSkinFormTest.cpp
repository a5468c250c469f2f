// The form skinner on real widgets (offscreen): the window state with its restore rectangle, the
// title bar outside or over the client area, the caption buttons and their event (the user button
// "traybutton" has no action of its own), the system menu's open event, and shortcuts reaching
// OnShortCut before the focused control.

#include "platform/skin/TspCompressedStoredSkin.h"
#include "platform/skin/TspDynamicSkinForm.h"
#include "platform/skin/TspSkinPopupMenu.h"
#include "platform/skin/tests/SkinTestFixtures.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/WinUser.h"

#include "platform/testing/EventPump.h"
#include "platform/testing/VclPrinters.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <string>
#include <vector>

namespace {

QPoint Centre(const TRect& R)
{
    return QPoint((R.left + R.right) / 2, (R.top + R.bottom) / 2);
}

class DynamicSkinFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SkinTest::LoadSuiteSkin("common", stored, skin));
        skin.SetSkinnableForm(true);
        form = new TForm(nullptr);
        form->SetCaption(u"Skinned");
        form->SetBounds(100, 80, 400, 300);
        skinner = new TspDynamicSkinForm(form);
    }
    void TearDown() override { delete form; }
    void Bind()
    {
        skinner->SetSkinData(&skin);
        form->Show();
        ASSERT_TRUE(TestSupport::PumpUntil([&] { return form->Widget()->isVisible(); }));
    }
    QWidget* Caption() const
    {
        return form->Widget()->findChild<QWidget*>(QStringLiteral("orbelleSkinCaption"));
    }
    void Click(const UnicodeString& id)
    {
        const TRect r = skinner->CaptionButtonRect(id);
        ASSERT_FALSE(r.IsEmpty()) << ::testing::PrintToString(id);
        QTest::mouseClick(Caption(), Qt::LeftButton, {}, Centre(r));
    }

    TspCompressedStoredSkin stored{nullptr};
    TspSkinData skin{nullptr};
    TForm* form = nullptr;
    TspDynamicSkinForm* skinner = nullptr;
};

TEST_F(DynamicSkinFormTest, MaximiseMinimiseAndRestoreKeepTheNormalBounds)
{
    Bind();
    ASSERT_TRUE(skinner->FrameShown());
    const TRect normal = form->BoundsRect();
    skinner->SetWindowState(wsMaximized);
    EXPECT_EQ(skinner->WindowState(), wsMaximized);
    EXPECT_EQ(skinner->RestoreRect(), normal);
    EXPECT_EQ(form->BoundsRect(), Screen->WorkAreaRect());
    skinner->SetWindowState(wsNormal);
    EXPECT_EQ(form->BoundsRect(), normal);

    // Maximised, minimised, then restored: back to the normal bounds; maximising again while
    // maximised keeps the first restore rectangle.
    skinner->SetWindowState(wsMaximized);
    skinner->SetWindowState(wsMaximized);
    skinner->SetWindowState(wsMinimized);
    EXPECT_EQ(skinner->WindowState(), wsMinimized);
    skinner->SetWindowState(wsNormal);
    EXPECT_EQ(skinner->RestoreRect(), normal);
    EXPECT_EQ(form->BoundsRect(), normal);

    // A restore rectangle given while maximised (as a stored state is loaded) is where restoring goes.
    skinner->SetWindowState(wsMaximized);
    skinner->SetRestoreRect(TRect(100, 50, 1000, 650));
    skinner->SetWindowState(wsNormal);
    EXPECT_EQ(form->BoundsRect(), TRect(100, 50, 1000, 650));
    // Normal to normal moves nothing.
    form->SetBounds(20, 30, 300, 200);
    skinner->SetWindowState(wsNormal);
    EXPECT_EQ(form->BoundsRect(), TRect(20, 30, 320, 230));
}

TEST_F(DynamicSkinFormTest, WithoutTheSkinnedFrameTheWindowStateStillKeepsTheRestoreRectangle)
{
    skin.SetSkinnableForm(false);
    Bind();
    EXPECT_FALSE(skinner->FrameShown());
    EXPECT_EQ(skinner->CaptionHeight(), 0);
    EXPECT_FALSE(form->Widget()->windowFlags().testFlag(Qt::FramelessWindowHint));
    const TRect normal = form->BoundsRect();
    skinner->SetWindowState(wsMaximized);
    EXPECT_EQ(form->WindowState(), wsMaximized);
    EXPECT_EQ(skinner->RestoreRect(), normal);
    skinner->SetWindowState(wsNormal);
    EXPECT_EQ(form->WindowState(), wsNormal);
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return form->BoundsRect() == normal; }));
}

TEST_F(DynamicSkinFormTest, TheTitleBarLiesOutsideTheClientWithSupportNCArea)
{
    form->SetClientWidth(300);
    form->SetClientHeight(200);
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 50, 20);
    Bind();
    const int caption = skinner->CaptionHeight();
    ASSERT_EQ(caption, 28); // the suite skin's "form" client starts 28 rows down
    EXPECT_TRUE(form->Widget()->windowFlags().testFlag(Qt::FramelessWindowHint));
    ASSERT_NE(Caption(), nullptr);
    EXPECT_TRUE(Caption()->isVisible());
    EXPECT_EQ(Caption()->geometry(), QRect(0, 0, form->Widget()->width(), caption));
    EXPECT_EQ(form->ClientHeight(), 200);
    EXPECT_EQ(form->Height(), 200 + caption);
    EXPECT_EQ(panel->Widget()->y(), caption);
    EXPECT_EQ(panel->Top(), 0);

    // Over the client: the window and the controls keep their places.
    skinner->SetSupportNCArea(false);
    EXPECT_EQ(form->Height(), 200);
    EXPECT_EQ(panel->Widget()->y(), 0);
    EXPECT_TRUE(Caption()->isVisible());
    skinner->SetSupportNCArea(true);
    EXPECT_EQ(form->ClientHeight(), 200);

    // The container stops skinning frames: the window manager's frame is back.
    skin.SetSkinnableForm(false);
    EXPECT_FALSE(skinner->FrameShown());
    EXPECT_FALSE(Caption()->isVisible());
    EXPECT_FALSE(form->Widget()->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(form->ClientHeight(), 200);
    EXPECT_EQ(panel->Widget()->y(), 0);
}

TEST_F(DynamicSkinFormTest, CaptionButtonsRunOnMouseUpEventAndTheirAction)
{
    struct Case
    {
        const char16_t* id;
        TWindowState state;
        bool visible;
    };
    const Case cases[] = {
        {u"traybutton", wsNormal, true}, // the user button: its event only
        {u"maxbutton", wsMaximized, true},
        {u"minbutton", wsMinimized, true},
        {u"closebutton", wsNormal, false},
    };
    skinner->SetShowTrayButton(true);
    Bind();
    const TRect normal = form->BoundsRect();
    // The buttons from the right: close, maximise, minimise, tray; each as wide as the skin says.
    const int width = form->Widget()->width();
    EXPECT_EQ(skinner->CaptionButtonRect(u"closebutton"), TRect(width - 28, 0, width, 28));
    EXPECT_EQ(skinner->CaptionButtonRect(u"traybutton"), TRect(width - 112, 0, width - 84, 28));
    EXPECT_EQ(skinner->CaptionButtonRect(u"menubutton"), TRect(0, 0, 28, 28));
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(UnicodeString(c.id)));
        std::vector<UnicodeString> ups;
        skinner->OnMouseUpEvent = [&](const UnicodeString& id, int, int, TObject* object,
                                      TMouseButton button) {
            EXPECT_EQ(object, skinner);
            EXPECT_EQ(button, mbLeft);
            ups.push_back(id);
        };
        Click(c.id);
        EXPECT_EQ(ups, std::vector<UnicodeString>{c.id});
        EXPECT_EQ(skinner->WindowState(), c.state);
        EXPECT_EQ(form->Visible(), c.visible);
        skinner->SetWindowState(wsNormal);
        form->Show();
        EXPECT_EQ(form->BoundsRect(), normal);
    }
    // Pressing a button and releasing it elsewhere clicks nothing.
    std::vector<UnicodeString> ups;
    skinner->OnMouseUpEvent = [&](const UnicodeString& id, int, int, TObject*, TMouseButton) {
        ups.push_back(id);
    };
    QTest::mousePress(Caption(), Qt::LeftButton, {}, Centre(skinner->CaptionButtonRect(u"maxbutton")));
    QTest::mouseRelease(Caption(), Qt::LeftButton, {}, QPoint(150, 10));
    EXPECT_TRUE(ups.empty());
    EXPECT_EQ(skinner->WindowState(), wsNormal);
    // Without MaximizeButton or Sizeable there is no maximise button; without ShowCaptionButtons none.
    skinner->Sizeable = false;
    EXPECT_TRUE(skinner->CaptionButtonRect(u"maxbutton").IsEmpty());
    skinner->ShowCaptionButtons = false;
    EXPECT_TRUE(skinner->CaptionButtonRect(u"closebutton").IsEmpty());
}

TEST_F(DynamicSkinFormTest, TheSystemMenuOpensAfterOnSkinMenuOpen)
{
    skinner->SetShowTrayButton(true);
    skinner->MinimizeButton = false;
    skinner->MaximizeButton = false;
    Bind();
    int opened = 0;
    bool firstClicked = false;
    std::vector<UnicodeString> captions;
    // As the recorder does: the first item's click is bound again each time the menu opens.
    skinner->OnSkinMenuOpen = [&](TObject* sender) {
        EXPECT_EQ(sender, skinner);
        ++opened;
        TMenuItem* items = skinner->SkinMenu()->Items();
        captions.clear();
        for (int i = 0; i < items->Count(); ++i) {
            captions.push_back(items->Items(i)->Caption());
        }
        items->Items(0)->OnClick = [&](TObject*) { firstClicked = true; };
    };
    QTimer::singleShot(0, [&] {
        QWidget* popup = nullptr;
        TestSupport::PumpUntil([&] {
            popup = QApplication::activePopupWidget();
            return popup != nullptr;
        });
        if (popup) {
            QTest::keyClick(popup, Qt::Key_Down);
            QTest::keyClick(popup, Qt::Key_Return);
        }
    });
    Click(u"menubutton");
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(captions, (std::vector<UnicodeString>{u"Minimize to &Tray", u"-", u"&Close"}));
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return firstClicked; }));
    EXPECT_TRUE(form->Visible());

    // Without ShowSystemMenu neither the button nor the menu.
    skinner->ShowSystemMenu = false;
    EXPECT_TRUE(skinner->CaptionButtonRect(u"menubutton").IsEmpty());
    skinner->PopupSystemMenu(0, 0);
    EXPECT_EQ(opened, 1);
}

TEST_F(DynamicSkinFormTest, KeysReachOnShortCutBeforeTheFocusedControl)
{
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    edit->SetBounds(10, 10, 120, 22);
    Bind();
    struct Seen
    {
        WORD key;
        bool alt;
    };
    std::vector<Seen> seen;
    skinner->OnShortCut = [&](TWMKey& message, bool& handled) {
        seen.push_back({message.CharCode, (message.KeyData & 0x20000000) != 0});
        handled = message.CharCode == 'A' || message.CharCode == VK_F1;
    };
    QWidget* w = edit->Widget();
    QTest::keyClick(w, Qt::Key_A);
    QTest::keyClick(w, Qt::Key_B);
    QTest::keyClick(w, Qt::Key_F1);
    QTest::keyClick(w, Qt::Key_X, Qt::AltModifier);
    // Each key once (not again for each parent it passes), handled ones kept from the edit.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].key, 'A');
    EXPECT_EQ(seen[1].key, 'B');
    EXPECT_EQ(seen[2].key, VK_F1);
    EXPECT_EQ(seen[3].key, 'X');
    EXPECT_FALSE(seen[0].alt);
    EXPECT_TRUE(seen[3].alt);
    EXPECT_EQ(edit->Text(), u"bx");
}

} // namespace
