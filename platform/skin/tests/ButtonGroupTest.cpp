// The skinned button's picture from an image list or its action, its layouts, and buttons of a
// group that stay down, raised by their neighbours.

#include "platform/skin/TspCompressedStoredSkin.h"
#include "platform/skin/TspSkinButton.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/GraphicsQt.h"
#include "platform/vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

void ClickOn(TControl* control)
{
    QWidget* w = control->Widget();
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QCoreApplication::sendEvent(w, &release);
}

void PressKey(TControl* control, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(control->Widget(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(control->Widget(), &release);
}

class SkinButtonExtrasTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 300, 120);
        images = new TImageList(form.get());
        images->SetSize(16, 16);
        QImage green(16, 16, QImage::Format_ARGB32);
        green.fill(QColor(0, 200, 0));
        TBitmap picture;
        AssignQImage(&picture, green);
        images->Add(&picture, nullptr);
        QImage magenta(16, 16, QImage::Format_ARGB32);
        magenta.fill(QColor(220, 0, 220));
        AssignQImage(&picture, magenta);
        images->Add(&picture, nullptr);
        form->Show();
    }

    TspSkinButton* NewButton(int x)
    {
        auto* b = new TspSkinButton(form.get());
        b->SetParent(form.get());
        b->SetBounds(x, 10, 80, 50);
        return b;
    }

    std::unique_ptr<TForm> form;
    TImageList* images = nullptr;
};

TEST_F(SkinButtonExtrasTest, PictureStandsBesideOrAboveTheCaption)
{
    TspSkinButton* b = NewButton(10);
    b->SetCaption(u"Open");
    b->SetImageList(images);
    b->SetImageIndex(0);
    struct Case
    {
        TspButtonLayout layout;
        bool glyphFirstAcross; // left of the text (rows) or above it (columns)
        bool stacked;
    };
    for (const Case& c : {Case{blGlyphLeft, true, false}, Case{blGlyphRight, false, false},
                          Case{blGlyphTop, true, true}, Case{blGlyphBottom, false, true}}) {
        b->SetLayout(c.layout);
        TRect glyph, text;
        b->GlyphAndTextRects(glyph, text);
        EXPECT_EQ(glyph.Width(), 16) << c.layout;
        if (c.stacked) {
            EXPECT_EQ(glyph.left, (80 - 16) / 2) << c.layout;
            EXPECT_EQ(c.glyphFirstAcross, glyph.bottom <= text.top) << c.layout;
            EXPECT_EQ(text.left, 0) << c.layout;
        } else {
            EXPECT_EQ(glyph.top, (50 - 16) / 2) << c.layout;
            EXPECT_EQ(c.glyphFirstAcross, glyph.right <= text.left) << c.layout;
        }
    }
    // Painted: the picture's green stands where the layout put it.
    b->SetLayout(blGlyphTop);
    TRect glyph, text;
    b->GlyphAndTextRects(glyph, text);
    const QImage shot = b->Widget()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(glyph.left + 8, glyph.top + 8), QColor(0, 200, 0));
    if (const char* artifacts = std::getenv("ORBELLE_TEST_ARTIFACTS")) {
        shot.save(QString::fromStdString(std::string(artifacts) + "/skin-button-glyphtop.png"));
    }

    // A bad index, and a list that is freed, leave the caption alone.
    b->SetImageIndex(5);
    b->GlyphAndTextRects(glyph, text);
    EXPECT_TRUE(glyph.IsEmpty());
    b->SetImageIndex(0);
    delete images;
    images = nullptr;
    EXPECT_EQ(b->ImageList(), nullptr);
    b->GlyphAndTextRects(glyph, text);
    EXPECT_TRUE(glyph.IsEmpty());
    b->Widget()->grab();
}

TEST_F(SkinButtonExtrasTest, TheActionGivesCaptionPictureAndTheClick)
{
    TspSkinButton* b = NewButton(10);
    b->SetImageList(images);
    auto* action = new TAction(form.get());
    action->SetCaption(u"Play");
    action->SetImageIndex(1);
    int runs = 0;
    action->OnExecute = [&](TObject*) { ++runs; };
    b->SetAction(action);
    EXPECT_EQ(b->Caption(), u"Play");
    EXPECT_EQ(b->ShownImageIndex(), 1);
    TRect glyph, text;
    b->GlyphAndTextRects(glyph, text);
    EXPECT_EQ(b->Widget()->grab().toImage().pixelColor(glyph.left + 8, glyph.top + 8), QColor(220, 0, 220));
    // The button's own index wins over the action's.
    b->SetImageIndex(0);
    EXPECT_EQ(b->ShownImageIndex(), 0);
    ClickOn(b);
    EXPECT_EQ(runs, 1);
    action->SetEnabled(false);
    EXPECT_FALSE(b->Enabled());
}

TEST_F(SkinButtonExtrasTest, AGroupKeepsOneButtonDown)
{
    TspSkinButton* a = NewButton(10);
    TspSkinButton* b = NewButton(100);
    TspSkinButton* other = NewButton(190);
    a->SetGroupIndex(1);
    b->SetGroupIndex(1);
    other->SetGroupIndex(2);
    other->SetDown(true);

    ClickOn(a);
    EXPECT_TRUE(a->Down());
    EXPECT_EQ(a->State(), 2);
    ClickOn(b);
    EXPECT_TRUE(b->Down());
    EXPECT_FALSE(a->Down());
    EXPECT_TRUE(other->Down()); // another group
    // Without AllowAllUp the down button stays down when clicked; with it, it comes up.
    ClickOn(b);
    EXPECT_TRUE(b->Down());
    b->SetAllowAllUp(true);
    EXPECT_TRUE(a->AllowAllUp());
    ClickOn(b);
    EXPECT_FALSE(b->Down());
    EXPECT_NE(b->State(), 2);

    // A button outside any group never stays down.
    TspSkinButton* plain = NewButton(10);
    plain->SetDown(true);
    EXPECT_FALSE(plain->Down());
    ClickOn(plain);
    EXPECT_FALSE(plain->Down());
}

TEST_F(SkinButtonExtrasTest, ADownButtonShowsTheSkinsPressedFace)
{
    TspCompressedStoredSkin stored(nullptr);
    TspSkinData skin(nullptr);
    ASSERT_TRUE(
        stored.LoadFromFile(UnicodeString(std::string(ORBELLE_BUILD_DIR) + "/resources/skins/common.skn")));
    ASSERT_TRUE(skin.SetCompressedStoredSkin(&stored));
    TspSkinButton* b = NewButton(10);
    b->SetSkinDataName(u"resizebutton");
    b->SetSkinData(&skin);
    b->SetGroupIndex(1);
    const QImage up = b->Widget()->grab().toImage();
    b->SetDown(true);
    const QImage down = b->Widget()->grab().toImage();
    EXPECT_NE(up.pixelColor(40, 25), down.pixelColor(40, 25));
}

// Enter and Escape on a dialog reach its skinned buttons as they reach the class library's: Enter
// the focused button, else the default one; Escape the cancel button; Space clicks the focused one.
TEST_F(SkinButtonExtrasTest, EnterEscapeAndSpaceReachTheDialogsButtons)
{
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(10, 70, 100, 21);
    TspSkinButton* start = NewButton(120);
    start->SetDefault(true);
    start->SetModalResult(1);
    TspSkinButton* cancel = NewButton(210);
    cancel->SetCancel(true);
    cancel->SetModalResult(2);
    // The focus moves between the form's controls only while the form is the active window.
    form->Widget()->activateWindow();
    QCoreApplication::processEvents();
    std::string clicked;
    start->OnClick = [&](TObject*) { clicked += "start "; };
    cancel->OnClick = [&](TObject*) { clicked += "cancel "; };
    struct Case
    {
        TWinControl* focused;
        int key;
        const char* text;
        const char* clicks;
        TModalResult result;
    };
    const Case cases[] = {
        {edit, Qt::Key_Return, "\r", "start ", 1},    {edit, Qt::Key_Escape, "\x1b", "cancel ", 2},
        {cancel, Qt::Key_Return, "\r", "cancel ", 2}, {start, Qt::Key_Escape, "\x1b", "cancel ", 2},
        {start, Qt::Key_Space, " ", "start ", 1},     {edit, Qt::Key_Space, " ", "", 0},
    };
    for (const Case& c : cases) {
        clicked.clear();
        form->SetModalResult(0);
        c.focused->SetFocus();
        ASSERT_TRUE(c.focused->Focused());
        PressKey(c.focused, c.key, QString::fromLatin1(c.text));
        EXPECT_EQ(c.clicks, clicked) << c.key;
        EXPECT_EQ(c.result, form->ModalResult()) << c.key;
    }
}

// Space clicks a skinned button once per press on it: a held key's repeats do not click again, and
// a release whose press went to another control does nothing.
TEST_F(SkinButtonExtrasTest, SpaceClicksOncePerPressOnTheButton)
{
    form->Widget()->activateWindow();
    QCoreApplication::processEvents();
    TspSkinButton* b = NewButton(10);
    int clicks = 0;
    b->OnClick = [&](TObject*) { ++clicks; };
    b->SetFocus();
    ASSERT_TRUE(b->Focused());
    const auto send = [&](QEvent::Type type, bool repeat) {
        QKeyEvent key(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), repeat);
        QCoreApplication::sendEvent(b->Widget(), &key);
    };
    send(QEvent::KeyPress, false);
    for (int i = 0; i < 3; ++i) {
        send(QEvent::KeyRelease, true);
        send(QEvent::KeyPress, true);
    }
    send(QEvent::KeyRelease, false);
    EXPECT_EQ(1, clicks) << "held and released once";
    send(QEvent::KeyRelease, false);
    EXPECT_EQ(1, clicks) << "a release without its press";
}

} // namespace
