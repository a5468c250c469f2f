// The drawing context: pushed states undo changes of the draw rectangle, the canvas font and the
// clipping, newest first; the partial-repaint info keeps its own region.

#include "widgets/itemview/Mubdrawdescriptor.h"

#include "platform/vcl/Graphics.h"

#include <gtest/gtest.h>

namespace {

class TestInvalidateInfo : public MubInvalidateInfo
{
public:
    using MubInvalidateInfo::MubInvalidateInfo;
    MubInvalidateInfo* Clone() override { return new TestInvalidateInfo(FRegion); }
};

TEST(MubDrawDescriptorTest, PopStateUndoesDrawRectAndFontChanges)
{
    TBitmap bitmap(20, 20);
    bitmap.Canvas()->Font()->SetName(u"Tahoma");
    bitmap.Canvas()->Font()->SetSize(8);
    MubDrawDescriptor descriptor(&bitmap, TRect(1, 2, 3, 4), nullptr);
    descriptor.PushState();
    descriptor.GetDrawRect() = TRect(5, 6, 7, 8);
    bitmap.Canvas()->Font()->SetName(u"Arial");
    bitmap.Canvas()->Font()->SetSize(20);
    descriptor.PushState();
    descriptor.GetDrawRect() = TRect(9, 9, 9, 9);
    bitmap.Canvas()->Font()->SetSize(30);

    descriptor.PopState();
    EXPECT_EQ(descriptor.GetDrawRect(), TRect(5, 6, 7, 8));
    EXPECT_EQ(bitmap.Canvas()->Font()->Size(), 20);
    descriptor.PopState();
    EXPECT_EQ(descriptor.GetDrawRect(), TRect(1, 2, 3, 4));
    EXPECT_EQ(bitmap.Canvas()->Font()->Name(), UnicodeString(u"Tahoma"));
    EXPECT_EQ(bitmap.Canvas()->Font()->Size(), 8);
    // Nothing left to pop: nothing changes.
    descriptor.GetDrawRect() = TRect(0, 0, 1, 1);
    descriptor.PopState();
    EXPECT_EQ(descriptor.GetDrawRect(), TRect(0, 0, 1, 1));
    EXPECT_EQ(descriptor.StateCount(), 0);
}

TEST(MubDrawDescriptorTest, PopStateRestoresTheClipping)
{
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(10, 10);
    bitmap.Canvas()->Brush()->SetColor(clBlack);
    bitmap.Canvas()->FillRect(TRect(0, 0, 10, 10));
    MubDrawDescriptor descriptor(&bitmap, TRect(0, 0, 10, 10), nullptr);
    descriptor.PushState();
    ExcludeClipRect(bitmap.Canvas()->Handle(), 0, 0, 5, 10);
    bitmap.Canvas()->Brush()->SetColor(clRed);
    bitmap.Canvas()->FillRect(TRect(0, 0, 10, 10));
    descriptor.PopState();
    // Read after the pop: inside an excluded area the DC answers no pixel at all.
    EXPECT_EQ(bitmap.Canvas()->Pixels(2, 2) & 0xFFFFFF, clBlack);
    EXPECT_EQ(bitmap.Canvas()->Pixels(7, 2) & 0xFFFFFF, clRed);
    bitmap.Canvas()->Brush()->SetColor(clBlue);
    bitmap.Canvas()->FillRect(TRect(0, 0, 10, 10));
    EXPECT_EQ(bitmap.Canvas()->Pixels(2, 2) & 0xFFFFFF, clBlue);
}

TEST(MubDrawDescriptorTest, DestructionRestoresEveryPushedStateNewestFirst)
{
    TBitmap bitmap(10, 10);
    bitmap.Canvas()->Font()->SetSize(8);
    {
        MubDrawDescriptor descriptor(&bitmap, TRect(0, 0, 10, 10), nullptr);
        descriptor.PushState();
        bitmap.Canvas()->Font()->SetSize(12);
        descriptor.PushState();
        bitmap.Canvas()->Font()->SetSize(16);
    }
    // Restored newest first, the first saved font is the one left.
    EXPECT_EQ(bitmap.Canvas()->Font()->Size(), 8);
}

TEST(MubDrawDescriptorTest, CopyTakesBitmapRectAndInfoButNoStates)
{
    TBitmap bitmap(10, 10);
    HRGN region = CreateRectRgn(0, 0, 4, 4);
    TestInvalidateInfo info(region);
    DeleteObject(region);
    // The info keeps a region of its own.
    EXPECT_TRUE(PtInRegion(info.FRegion, 1, 1));
    EXPECT_FALSE(PtInRegion(info.FRegion, 5, 5));

    MubDrawDescriptor original(&bitmap, TRect(1, 1, 5, 5), &info);
    original.PushState();
    MubDrawDescriptor copy(&original);
    EXPECT_EQ(copy.FBitmap, &bitmap);
    EXPECT_EQ(copy.GetDrawRect(), TRect(1, 1, 5, 5));
    EXPECT_TRUE(copy.GetPartialRepaint());
    EXPECT_EQ(copy.StateCount(), 0);

    MubDrawDescriptor empty(static_cast<const MubDrawDescriptor*>(nullptr));
    EXPECT_EQ(empty.FBitmap, nullptr);
    EXPECT_EQ(empty.GetDrawRect(), TRect());
    EXPECT_FALSE(empty.GetPartialRepaint());
    EXPECT_EQ(empty.StateCount(), 0);
    // Without a bitmap a state still keeps the draw rectangle.
    empty.PushState();
    empty.GetDrawRect() = TRect(1, 1, 2, 2);
    empty.PopState();
    EXPECT_EQ(empty.GetDrawRect(), TRect());

    std::unique_ptr<MubInvalidateInfo> clone(info.Clone());
    EXPECT_NE(clone->FRegion, info.FRegion);
    EXPECT_TRUE(PtInRegion(clone->FRegion, 1, 1));
}

} // namespace
