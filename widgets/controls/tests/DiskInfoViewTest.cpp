// The disk space view's pictures: the plain bar at whole percents, the skinned pie revealing the
// used picture clockwise from the left end of the horizontal axis, clamping of the value and the
// rebuild on resize.

#include "widgets/controls/Jexdiskinfoview.h"

#include "platform/skin/TspSkinData.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace {

const QColor kGreen(0, 128, 0), kRed(255, 0, 0);
const QColor kFree(0, 0, 200), kUsed(240, 220, 0);

// A skin picture of two 40 x 40 squares, as a bitmap file: the free picture on the left, the used
// one on the right.
std::string PiePicture()
{
    TBitmap bitmap;
    bitmap.SetSize(80, 40);
    bitmap.Canvas()->Brush()->SetColor(0xC80000); // kFree
    bitmap.Canvas()->FillRect(TRect(0, 0, 40, 40));
    bitmap.Canvas()->Brush()->SetColor(0x00DCF0); // kUsed
    bitmap.Canvas()->FillRect(TRect(40, 0, 80, 40));
    TMemoryStream stream;
    bitmap.SaveToStream(&stream);
    return std::string(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

class DiskInfoView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 300, 200);
        view = new TJEXDiskInfoView(form.get());
        view->SetParent(form.get());
        view->SetBounds(0, 0, 100, 20);
    }

    // A skin with the view's entry: "FreeRect" the left square, "UsedRect" the right one.
    void Skin()
    {
        skin = std::make_unique<TspSkinData>(nullptr);
        ASSERT_TRUE(skin->LoadFromFiles("[PICTURES]\ncount=1\n0=p.bmp\n[SKINCONTROLS]\ncount=0\n",
                                        {{"p.bmp", PiePicture()}}));
        auto* entry = new TJEXDiskInfoViewSkinData(u"JEXDiskInfoView");
        entry->PictureIndex = 0;
        entry->FreeRect = TRect(0, 0, 40, 40);
        entry->UsedRect = TRect(40, 0, 80, 40);
        skin->AddObject(entry);
        view->SetSkinData(skin.get());
    }

    std::unique_ptr<TForm> form;
    TJEXDiskInfoView* view = nullptr;
    std::unique_ptr<TspSkinData> skin;
};

} // namespace

TEST_F(DiskInfoView, PlainBarShowsWholePercentsGreenOnTheLeft)
{
    struct Case
    {
        double value;
        int lastGreen; // the last column inside the green part, -1 for none
    };
    for (const Case& c : {Case{0, -1}, Case{100, 98}, Case{50.9, 48}}) {
        view->SetValue(c.value);
        const QImage image = view->ControlImage();
        for (int x = 1; x < 99; ++x) {
            // The frames of the two parts are black; the columns beside the split are frames.
            if (x == c.lastGreen + 1 || x == c.lastGreen + 2) {
                continue;
            }
            EXPECT_EQ(image.pixelColor(x, 10), x <= c.lastGreen ? kGreen : kRed)
                << "value " << c.value << " x " << x;
        }
        EXPECT_EQ(image.pixelColor(0, 0), QColor(0, 0, 0));
    }
    // The bar follows a resize.
    view->SetValue(50);
    view->SetBounds(0, 0, 200, 20);
    const QImage wide = view->ControlImage();
    EXPECT_EQ(wide.pixelColor(90, 10), kGreen);
    EXPECT_EQ(wide.pixelColor(110, 10), kRed);
}

TEST_F(DiskInfoView, ValuesAreClampedIntoPercent)
{
    struct Case
    {
        double set, stored;
    };
    for (const Case& c :
         {Case{-1, 0}, Case{150, 100}, Case{42.5, 42.5}, Case{std::numeric_limits<double>::quiet_NaN(), 0}}) {
        view->SetValue(50);
        view->SetValue(c.set);
        EXPECT_EQ(view->Value(), c.stored) << c.set;
    }
}

TEST_F(DiskInfoView, SkinnedPieRevealsTheUsedPictureClockwiseFromTheLeft)
{
    Skin();
    view->SetBounds(0, 0, 120, 60);
    view->SetValue(25);
    const QImage image = view->ControlImage();
    image.save(QString::fromStdString(TestSupport::ArtifactFolder() + "/diskinfoview-pie-25.png"), "PNG");
    // The picture keeps the size of "FreeRect" at the top-left corner.
    ASSERT_NE(view->Image(), nullptr);
    EXPECT_EQ(view->Image()->Width(), 40);
    EXPECT_EQ(view->Image()->Height(), 40);
    // The quarter from the left axis to the top is used; the other three are free.
    EXPECT_EQ(image.pixelColor(10, 12), kUsed);
    EXPECT_EQ(image.pixelColor(14, 8), kUsed);
    EXPECT_EQ(image.pixelColor(30, 10), kFree);
    EXPECT_EQ(image.pixelColor(10, 30), kFree);
    EXPECT_EQ(image.pixelColor(30, 30), kFree);

    // Everything used: the used picture inside the circle, the free one in the corners.
    view->SetValue(100);
    const QImage whole = view->ControlImage();
    for (const QPoint p : {QPoint(10, 12), QPoint(30, 10), QPoint(10, 30), QPoint(30, 30), QPoint(20, 20)}) {
        EXPECT_EQ(whole.pixelColor(p), kUsed) << p.x() << "," << p.y();
    }
    EXPECT_EQ(whole.pixelColor(1, 1), kFree);
    // A resize keeps the picture's size.
    view->SetBounds(0, 0, 200, 100);
    EXPECT_EQ(view->Image()->Width(), 40);
}
