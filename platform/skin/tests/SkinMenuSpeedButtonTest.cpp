// The skinned menu speed button: a press opens its pop-up menu under it (only on the arrow part
// in TrackButtonMode, where the rest clicks), the menu going away is noticed, and the button
// paints with the suite's skins and without.

#include "platform/skin/TspCompressedStoredSkin.h"
#include "platform/skin/TspSkinMenuSpeedButton.h"
#include "platform/skin/TspSkinPopupMenu.h"
#include "platform/skin/tests/SkinTestFixtures.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <string>

namespace {

// Sends a press and then a release of the left button to the control's Qt widget, at a point
// relative to that widget. sendEvent delivers at once, so handlers have run when this returns. The
// release passes NoButton as the held buttons because Qt reports the state after the event.
void Press(TControl* control, int x, int y)
{
    QWidget* w = control->Widget();
    const QPointF p(x, y);
    QMouseEvent press(QEvent::MouseButtonPress, p, w->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
}

TEST(SkinMenuSpeedButtonTest, APressOpensTheMenuUnderTheButton)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 100);
    auto* button = new TspSkinMenuSpeedButton(&form);
    button->SetParent(&form);
    button->SetBounds(20, 30, 80, 24);
    auto* menu = new TspSkinPopupMenu(&form);
    auto* item = new TMenuItem(menu);
    item->SetCaption(u"Change Language");
    menu->Items()->Add(item);
    button->SetSkinPopupMenu(menu);
    int popups = 0, clicks = 0;
    // The timer is queued from inside OnPopup, so it fires in the event loop that runs while the
    // menu is open. Without it the press would wait for someone to close the menu.
    menu->OnPopup = [&](TObject*) {
        ++popups;
        QTimer::singleShot(0, [menu] { menu->CloseMenu(); });
    };
    button->OnClick = [&](TObject*) { ++clicks; };
    // The arrow takes the last 14 of the 80 pixels, 66 up to 80, so a press at x 70 is on it and
    // one at x 10 is not.
    EXPECT_EQ(button->ArrowRect(), TRect(66, 0, 80, 24));

    struct Case
    {
        bool track;
        int x;
        int popups, clicks;
    };
    // The fields are track mode, x, expected pop-ups and expected clicks. The one case that clicks
    // is track mode at x 10, outside the arrow.
    const Case cases[] = {{false, 10, 1, 0}, {false, 70, 1, 0}, {true, 10, 0, 1}, {true, 70, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.track) + " at " + std::to_string(c.x));
        popups = clicks = 0;
        button->SetTrackButtonMode(c.track);
        Press(button, c.x, 5);
        EXPECT_EQ(popups, c.popups);
        EXPECT_EQ(clicks, c.clicks);
    }
    // The button is 24 high, so (0, 24) is its lower left corner. The last press was at x 70,
    // which shows that the menu's place comes from the button and not from the mouse.
    const TPoint below = button->ClientToScreen(TPoint(0, 24));
    EXPECT_EQ(menu->PopupPoint(), below);
    EXPECT_EQ(menu->PopupComponent(), button);

    // The menu goes: a press is an ordinary click again.
    delete menu;
    EXPECT_EQ(button->SkinPopupMenu(), nullptr);
    // The last case left track mode on, where x 10 clicks even with a menu. With it off the click
    // can come only from the menu being gone.
    button->SetTrackButtonMode(false);
    clicks = 0;
    Press(button, 10, 5);
    EXPECT_EQ(clicks, 1);
}

TEST(SkinMenuSpeedButtonRenderTest, PaintsWithTheSuiteSkinsAndWithout)
{
    for (const char* name : {"none", "common", "win11"}) {
        SCOPED_TRACE(name);
        // Locals are destroyed in reverse order: the form with its buttons first, then skin, then
        // stored, which skin still uses.
        TspCompressedStoredSkin stored(nullptr);
        TspSkinData skin(nullptr);
        const bool skinned = std::string(name) != "none";
        if (skinned) {
            ASSERT_TRUE(SkinTest::LoadSuiteSkin(name, stored, skin));
        }
        TForm form(nullptr);
        form.SetBounds(0, 0, 200, 44);
        for (int i = 0; i < 2; ++i) {
            auto* b = new TspSkinMenuSpeedButton(&form);
            b->SetParent(&form);
            // The buttons start at 8 and 104 and the second ends at 192, inside the 200 wide form.
            b->SetBounds(8 + i * 96, 10, 88, 24);
            b->SetCaption(u"Export");
            b->SetTrackButtonMode(i == 1);
            b->SetSkinDataName(u"resizebutton");
            b->SetSkinData(skinned ? &skin : nullptr);
        }
        const QImage shot = form.Widget()->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        if (const char* artifacts = std::getenv("ORBELLE_TEST_ARTIFACTS")) {
            shot.save(
                QString::fromStdString(std::string(artifacts) + "/skin-menuspeedbutton-" + name + ".png"));
        }
    }
}

} // namespace
