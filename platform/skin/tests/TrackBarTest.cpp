// The skinned track bar: where its thumb stands, how the mouse and keys move it, and how it paints
// from the suite's skins, from the trim bar's surface entry and without a skin.

#include "platform/skin/TspCompressedStoredSkin.h"
#include "platform/skin/TspSkinTrackBar.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinUser.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

std::string SkinPath(const char* name)
{
    return std::string(ORBELLE_BUILD_DIR) + "/resources/skins/" + name + ".skn";
}

void SaveArtifact(const QImage& image, const std::string& name)
{
    if (const char* artifacts = std::getenv("ORBELLE_TEST_ARTIFACTS")) {
        image.save(QString::fromStdString(std::string(artifacts) + "/" + name + ".png"));
    }
}

void Mouse(QWidget* w, QEvent::Type type, int x, int y)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), Qt::LeftButton, buttons,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// A loaded suite skin with its container.
struct LoadedSkin
{
    explicit LoadedSkin(const char* name) : stored(nullptr), skin(nullptr)
    {
        ok = stored.LoadFromFile(UnicodeString(SkinPath(name))) && skin.SetCompressedStoredSkin(&stored);
    }
    TspCompressedStoredSkin stored;
    TspSkinData skin;
    bool ok = false;
};

class SkinTrackBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 400, 200);
        bar = new TspSkinTrackBar(form.get());
        bar->SetParent(form.get());
    }
    std::unique_ptr<TForm> form;
    TspSkinTrackBar* bar = nullptr;
};

TEST_F(SkinTrackBarTest, ThumbStandsAtTheEndsAndMiddleOfItsTravel)
{
    LoadedSkin common("common");
    ASSERT_TRUE(common.ok);
    struct Case
    {
        bool vertical, skinned;
        int w, h, value;
        TRect thumb;
    };
    // Range 0 ... 1000. The plain thumb is 10 long; the skin's thumb picture is 14 x 14. A
    // vertical bar has its minimum at the bottom.
    const Case cases[] = {
        {false, false, 512, 24, 0, TRect(0, 2, 10, 22)},
        {false, false, 512, 24, 500, TRect(251, 2, 261, 22)},
        {false, false, 512, 24, 1000, TRect(502, 2, 512, 22)},
        {true, false, 20, 72, 0, TRect(0, 62, 20, 72)},
        {true, false, 20, 72, 500, TRect(0, 31, 20, 41)},
        {true, false, 20, 72, 1000, TRect(0, 0, 20, 10)},
        {false, true, 512, 24, 0, TRect(0, 5, 14, 19)},
        {false, true, 512, 24, 500, TRect(249, 5, 263, 19)},
        {false, true, 512, 24, 1000, TRect(498, 5, 512, 19)},
        {true, true, 20, 72, 0, TRect(3, 58, 17, 72)},
        {true, true, 20, 72, 500, TRect(3, 29, 17, 43)},
        {true, true, 20, 72, 1000, TRect(3, 0, 17, 14)},
    };
    for (const Case& c : cases) {
        bar->SetSkinData(c.skinned ? &common.skin : nullptr);
        bar->SetVertical(c.vertical);
        bar->SetMaxValue(1000);
        bar->SetBounds(0, 0, c.w, c.h);
        bar->SetValue(c.value);
        const TRect t = bar->ThumbRect();
        EXPECT_EQ(t, c.thumb) << c.vertical << c.skinned << " " << c.value << ": " << t.left << "," << t.top
                              << "," << t.right << "," << t.bottom;
        // The value under the thumb's centre is the thumb's own value.
        EXPECT_EQ(bar->ValueAt((t.left + t.right) / 2, (t.top + t.bottom) / 2), c.value);
    }
}

TEST_F(SkinTrackBarTest, ValueClampsAndTellsOnlyRealChanges)
{
    int changes = 0;
    bar->OnChange = [&](TObject*) { ++changes; };
    bar->SetMaxValue(100);
    bar->SetValue(250);
    EXPECT_EQ(bar->Value(), 100);
    bar->SetValue(100);
    bar->SetValue(-5);
    EXPECT_EQ(bar->Value(), 0);
    EXPECT_EQ(changes, 2);
    // A range narrowed below the value pulls it in; an empty range keeps the thumb at its start.
    bar->SetValue(80);
    bar->SetMaxValue(50);
    EXPECT_EQ(bar->Value(), 50);
    bar->SetMinValue(70);
    EXPECT_EQ(bar->MaxValue(), 70);
    EXPECT_EQ(bar->Value(), 70);
    EXPECT_EQ(bar->ValueAt(100, 10), 70);
}

TEST_F(SkinTrackBarTest, ClicksJumpOrPageAndDragsFollowThePointer)
{
    bar->SetBounds(0, 0, 210, 24); // 200 pixels of travel for 0 ... 1000
    bar->SetMaxValue(1000);
    bar->SetPageSize(100);
    form->Show();
    QWidget* w = bar->Widget();

    // Without JumpWhenClick a click beside the thumb pages towards it.
    Mouse(w, QEvent::MouseButtonPress, 150, 12);
    Mouse(w, QEvent::MouseButtonRelease, 150, 12);
    EXPECT_EQ(bar->Value(), 100);
    EXPECT_FALSE(bar->ThumbPressed());

    // With it the thumb jumps under the pointer and follows the drag until the release.
    bar->SetJumpWhenClick(true);
    Mouse(w, QEvent::MouseButtonPress, 105, 12);
    EXPECT_EQ(bar->Value(), 500);
    EXPECT_TRUE(bar->ThumbPressed());
    Mouse(w, QEvent::MouseMove, 145, 12);
    EXPECT_EQ(bar->Value(), 700);
    Mouse(w, QEvent::MouseMove, 400, 12);
    EXPECT_EQ(bar->Value(), 1000);
    Mouse(w, QEvent::MouseButtonRelease, 400, 12);
    Mouse(w, QEvent::MouseMove, 5, 12);
    EXPECT_EQ(bar->Value(), 1000);

    // A grab off the thumb's centre keeps that offset while dragging.
    bar->SetValue(500); // thumb 100 ... 110
    Mouse(w, QEvent::MouseButtonPress, 108, 12);
    Mouse(w, QEvent::MouseMove, 128, 12);
    Mouse(w, QEvent::MouseButtonRelease, 128, 12);
    EXPECT_EQ(bar->Value(), 600);

    // A vertical bar: up is towards the maximum.
    bar->SetJumpWhenClick(false);
    bar->SetVertical(true);
    bar->SetBounds(0, 0, 20, 210);
    bar->SetValue(500);
    Mouse(w, QEvent::MouseButtonPress, 10, 10);
    Mouse(w, QEvent::MouseButtonRelease, 10, 10);
    EXPECT_EQ(bar->Value(), 600);
    bar->SetJumpWhenClick(true);
    Mouse(w, QEvent::MouseButtonPress, 10, 45);
    Mouse(w, QEvent::MouseButtonRelease, 10, 45);
    EXPECT_EQ(bar->Value(), 800);
}

TEST_F(SkinTrackBarTest, ArrowAndPageKeysStepTheValue)
{
    bar->SetMaxValue(100);
    bar->SetPageSize(10);
    bar->SetValue(50);
    form->Show();
    const struct
    {
        int key;
        int value;
    } steps[] = {{Qt::Key_Right, 51},  {Qt::Key_Up, 52},       {Qt::Key_Left, 51}, {Qt::Key_Down, 50},
                 {Qt::Key_PageUp, 60}, {Qt::Key_PageDown, 50}, {Qt::Key_End, 100}, {Qt::Key_Home, 0}};
    for (const auto& s : steps) {
        QKeyEvent press(QEvent::KeyPress, s.key, Qt::NoModifier);
        QCoreApplication::sendEvent(bar->Widget(), &press);
        EXPECT_EQ(bar->Value(), s.value) << s.key;
    }
}

// The trim bar's surface entry, as the programs declare it: a kind derived from the track bar's.
class TrimBarEntry : public TspDataSkinTrackBarControl
{
public:
    using TspDataSkinTrackBarControl::TspDataSkinTrackBarControl;
};

TEST_F(SkinTrackBarTest, PaintsFromEachSkinTheTrimBarSurfaceAndPlainly)
{
    const auto words = TspSkinData::RegisteredControlWords();
    TspSkinData::RegisterControlWord(spMakeSkinControlWord<TrimBarEntry>(u"multytrim"));
    LoadedSkin common("common"), win11("win11");
    TspSkinData::SetControlWords(words);
    ASSERT_TRUE(common.ok);
    ASSERT_TRUE(win11.ok);

    bar->SetMaxValue(1000);
    bar->SetValue(300);
    bar->SetBounds(0, 0, 300, 24);
    form->Show();
    const auto render = [&](TspSkinData* skin, const UnicodeString& entry, bool vertical,
                            const std::string& name) {
        bar->SetSkinDataName(entry);
        bar->SetSkinData(skin);
        bar->SetVertical(vertical);
        bar->SetBounds(0, 0, vertical ? 24 : 300, vertical ? 120 : 24);
        const QImage image = bar->ControlImage();
        SaveArtifact(image, "skin-trackbar-" + name);
        return image;
    };
    const QImage plain = render(nullptr, u"trackbar", false, "none");
    const QImage plainV = render(nullptr, u"trackbar", true, "none-vertical");
    EXPECT_FALSE(bar->Skinned());
    for (LoadedSkin* s : {&common, &win11}) {
        const std::string n = s == &common ? "common" : "win11";
        const QImage h = render(&s->skin, u"trackbar", false, n);
        EXPECT_TRUE(bar->Skinned()) << n;
        const TRect t = bar->ThumbRect();
        EXPECT_EQ(t.Width(), 14) << n; // the skin's thumb picture
        EXPECT_NE(h, plain) << n;
        const QImage v = render(&s->skin, u"trackbar", true, n + "-vertical");
        EXPECT_NE(v, plainV) << n;
        // The vertical groove runs down the middle: its centre differs from the margin beside it.
        EXPECT_NE(v.pixelColor(12, 20), v.pixelColor(1, 20)) << n;

        // The trim bar's look: its surface fills the bar, the thumb is the skin's trim thumb.
        const QImage trim = render(&s->skin, u"JEXMultyTrim", false, n + "-jexmultytrim");
        EXPECT_TRUE(bar->Skinned()) << n;
        EXPECT_EQ(bar->ThumbRect().Width(), 12) << n;
        EXPECT_NE(trim, h) << n;
    }

    // A change of skin at run time repaints from the new one: the container emptied gives the
    // plain look, the skin loaded again its own picture.
    bar->SetSkinDataName(u"trackbar");
    bar->SetSkinData(&common.skin);
    const QImage fromCommon = bar->ControlImage();
    ASSERT_TRUE(bar->Skinned());
    ASSERT_TRUE(common.skin.LoadFromFiles("[SKINCONTROLS]\ncount=0\n", {}));
    EXPECT_FALSE(bar->Skinned());
    EXPECT_EQ(bar->ThumbRect().Width(), 10);
    EXPECT_NE(bar->ControlImage(), fromCommon);
    ASSERT_TRUE(common.skin.SetCompressedStoredSkin(&common.stored));
    EXPECT_TRUE(bar->Skinned());
    EXPECT_EQ(bar->ControlImage(), fromCommon);
    bar->SetSkinDataName(u"nosuchentry");
    EXPECT_FALSE(bar->Skinned());
}

TEST_F(SkinTrackBarTest, DamagedEntriesGiveThePlainPartsNeverACrash)
{
    QImage picture(40, 20, QImage::Format_ARGB32);
    picture.fill(QColor(0, 0, 200));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    struct Case
    {
        const char* section;
        bool skinned, skinThumb;
    };
    const Case cases[] = {
        {"pictureindex=0\nskinrect=0,0,30,8\nbuttonrect=28,0,40,20\n", true, true},
        {"pictureindex=3\nskinrect=0,0,30,8\nbuttonrect=28,0,40,20\n", false, false},
        {"pictureindex=0\nskinrect=0,0,90,8\nbuttonrect=28,0,40,20\n", false, false},
        {"pictureindex=0\nskinrect=0,0,30,8\nbuttonrect=28,0,50,20\n", true, false},
        {"pictureindex=0\nskinrect=0,0,30,8\ntrackarea=-5,0,900,8\nbuttonrect=28,0,40,20\n", true, true},
    };
    for (const Case& c : cases) {
        TspSkinData skin(nullptr);
        const std::string ini = std::string("[PICTURES]\ncount=1\n0=p.png\n[SKINCONTROLS]\ncount=1\n"
                                            "0=trackbar:trackbar\n[trackbar]\n") +
                                c.section;
        ASSERT_TRUE(skin.LoadFromFiles(ini, {{"p.png", png.toStdString()}})) << c.section;
        bar->SetSkinData(&skin);
        bar->SetBounds(0, 0, 200, 24);
        EXPECT_EQ(bar->Skinned(), c.skinned) << c.section;
        EXPECT_EQ(bar->ThumbRect().Width(), c.skinThumb ? 12 : 10) << c.section;
        EXPECT_EQ(bar->ControlImage().size(), QSize(200, 24)) << c.section;
        bar->SetSkinData(nullptr);
    }
}

} // namespace
