// The image transform through its class identifier, called by method-table position as its
// callers call it.

#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"
#include "suite/QivPictureWarp3/QivPictureWarp3.h"

#include "platform/com/Com.h"

#include <gtest/gtest.h>

using Com::ComPtr;

namespace {

// Each test gets a transform of its own, so none of them sees a source picture left behind by
// another.
class ImageTransform3Test : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }

    void SetUp() override
    {
        // A fatal assertion here keeps the test body from running, so the bodies use transform_
        // without a null check.
        ASSERT_EQ(CoCreateInstance(CLSID_ImageTransform3, nullptr, CLSCTX_ALL, __uuidof(IImageTransform3),
                                   transform_.PutVoid()),
                  S_OK);
    }

    // Builds an input picture whose pixels are never filled in; the tests look only at size,
    // colour space, time stamp and result codes. Size and colour space are set before the strides,
    // and the strides before the buffer is allocated.
    static ComPtr<IQivUncompressedVideoFrame> Picture(LONG width, LONG height, LONG space)
    {
        ComPtr<IQivUncompressedVideoFrame> frame;
        EXPECT_EQ(CoCreateInstance(CLSID_CQivUncompressedVideoFrame, nullptr, CLSCTX_ALL,
                                   __uuidof(IQivUncompressedVideoFrame), frame.PutVoid()),
                  S_OK);
        frame->put_Width(width);
        frame->put_Height(height);
        frame->put_AspectRatioX(width);
        frame->put_AspectRatioY(height);
        frame->put_ColorSpace(space);
        frame->SetDefaultStrides();
        frame->AllocateBuffer(-1);
        // The scaling test expects this stamp back on the output.
        frame->put_TimeStamp(480.0);
        return frame;
    }

    ComPtr<IImageTransform3> transform_;
};

using SetSourceEntry = HRESULT(STDMETHODCALLTYPE*)(IImageTransform3*, IUnknown*, IUnknown**);
using ResizeEntry = HRESULT(STDMETHODCALLTYPE*)(IImageTransform3*, LONG, LONG, IUnknown**, LONG, LONG);

TEST_F(ImageTransform3Test, EntriesTwelveAndSixtyTwoScaleAPicture)
{
    // Entry n (counting the IUnknown methods first, from 1) is slot n - 1 of the table.
    void** table = *reinterpret_cast<void***>(transform_.Get());
    // Seven entries come from IUnknown and IDispatch and four are reserved, which puts
    // SetSourceFrame at index 11. Adding or removing a slot ahead of it would make this cast call
    // another method.
    auto setSource = reinterpret_cast<SetSourceEntry>(table[11]);
    auto resize = reinterpret_cast<ResizeEntry>(table[61]);

    for (LONG space :
         {LONG(QivColorSpaceYUV420), LONG(QivColorSpaceBGRA), QivColorSpaceBGRA | QivColorSpaceBottomUp}) {
        SCOPED_TRACE(space);
        ComPtr<IQivUncompressedVideoFrame> input = Picture(64, 48, space);
        ComPtr<IUnknown> held;
        ASSERT_EQ(setSource(transform_.Get(), input.Get(), held.Put()), S_OK);
        // The same object comes back, not a copy of it.
        EXPECT_EQ(held.Get(), static_cast<IUnknown*>(input.Get()));
        // Gives back the caller's reference; the transform must go on with its own.
        held.Reset();

        ComPtr<IUnknown> output;
        // 257 is 0x101, smooth scaling (0x001) plus a new frame (0x100).
        ASSERT_EQ(resize(transform_.Get(), 170, 128, output.Put(), 0, 257), S_OK);
        ComPtr<IQivUncompressedVideoFrame> frame;
        ASSERT_EQ(output.As(&frame), S_OK);
        LONG width = 0;
        LONG height = 0;
        LONG colorSpace = 0;
        double stamp = 0;
        frame->get_Width(&width);
        frame->get_Height(&height);
        frame->get_ColorSpace(&colorSpace);
        frame->get_TimeStamp(&stamp);
        EXPECT_EQ(width, 170);
        EXPECT_EQ(height, 128);
        // The output is bottom-up BGRA whichever of the three input layouts went in.
        EXPECT_EQ(colorSpace, QivColorSpaceBGRA | QivColorSpaceBottomUp);
        EXPECT_DOUBLE_EQ(stamp, 480.0);
    }
}

TEST_F(ImageTransform3Test, RefusesWhatItCannotDo)
{
    ComPtr<IUnknown> output;
    EXPECT_EQ(transform_->ResizeFrame(10, 10, output.Put(), 0, 257), E_UNEXPECTED);

    ComPtr<IUnknown> format;
    ASSERT_EQ(CoCreateInstance(CLSID_CQivVideoFormat, nullptr, CLSCTX_ALL, IID_IUnknown, format.PutVoid()),
              S_OK);
    ComPtr<IUnknown> held;
    EXPECT_EQ(transform_->SetSourceFrame(format.Get(), held.Put()), E_INVALIDARG);
    EXPECT_FALSE(held);

    ComPtr<IQivUncompressedVideoFrame> input = Picture(8, 8, QivColorSpaceBGRA);
    // With a valid source held, the refusals that follow can only come from the arguments.
    ASSERT_EQ(transform_->SetSourceFrame(input.Get(), held.Put()), S_OK);
    EXPECT_EQ(transform_->ResizeFrame(0, 10, output.Put(), 0, 257), E_INVALIDARG);
    // 0x200 lies outside the two accepted flag bits.
    EXPECT_EQ(transform_->ResizeFrame(10, 10, output.Put(), 0, 0x200), E_INVALIDARG);
    EXPECT_FALSE(output);
    EXPECT_EQ(transform_->Reserved13(), E_NOTIMPL);
}

} // namespace
