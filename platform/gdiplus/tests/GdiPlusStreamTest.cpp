#include "platform/com/Com.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/testing/HResultText.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

using namespace Gdiplus;

namespace {

using Com::ComPtr;

LARGE_INTEGER Offset(LONGLONG v)
{
    LARGE_INTEGER l;
    l.QuadPart = v;
    return l;
}

// The bytes a stream holds, from its start.
std::string Contents(IStream* stream)
{
    HGLOBAL block = nullptr;
    EXPECT_HRESULT(S_OK, GetHGlobalFromStream(stream, &block));
    STATSTG stat;
    EXPECT_HRESULT(S_OK, stream->Stat(&stat, STATFLAG_NONAME));
    const char* bytes = static_cast<const char*>(GlobalLock(block));
    std::string out(bytes, static_cast<size_t>(stat.cbSize.QuadPart));
    GlobalUnlock(block);
    return out;
}

// A picture with a red left half, white right half and a transparent corner.
std::unique_ptr<Bitmap> Picture()
{
    auto picture = std::make_unique<Bitmap>(32, 20, PixelFormat32bppARGB);
    Graphics g(picture.get());
    g.Clear(Color(255, 255, 255, 255));
    SolidBrush red(Color(255, 255, 0, 0));
    g.FillRectangle(&red, 0, 0, 16, 20);
    SolidBrush clear(Color(0, 0, 0, 0));
    g.SetCompositingMode(CompositingModeSourceCopy);
    g.FillRectangle(&clear, 28, 0, 4, 4);
    return picture;
}

TEST(GdiPlusStreamTest, PicturesRoundTripThroughAComStream)
{
    struct Case
    {
        const char16_t* mime;
        const char* file;
        std::vector<std::string> check; // the outside tool that must accept the bytes
        bool alpha;
    };
    const Case cases[] = {
        {u"image/png", "stream.png", {"pngcheck", "-q"}, true},
        {u"image/jpeg", "stream.jpg", {"djpeg", "-outfile", "/dev/null"}, false},
    };
    const TestSupport::ScratchFolder scratch("gdiplus-stream");
    std::unique_ptr<Bitmap> picture = Picture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CLSID clsid;
        ASSERT_GE(GetEncoderClsid(c.mime, &clsid), 0);
        ComPtr<IStream> stream;
        ASSERT_HRESULT(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, stream.Put()));
        // The picture goes after bytes already in the stream, at its position.
        ASSERT_HRESULT(S_OK, stream->Write("head", 4, nullptr));
        ASSERT_EQ(picture->Save(stream.Get(), &clsid), Ok);
        const std::string bytes = Contents(stream.Get()).substr(4);
        ASSERT_GT(bytes.size(), 16u);

        const std::string path = scratch.File(c.file);
        std::ofstream(path, std::ios::binary) << bytes;
        if (TestSupport::ToolInstalled(c.check[0])) {
            std::vector<std::string> command = c.check;
            command.push_back(path);
            const TestSupport::ToolResult r = TestSupport::RunTool(command);
            EXPECT_TRUE(r.Succeeded()) << r.Describe();
        }

        ASSERT_HRESULT(S_OK, stream->Seek(Offset(4), STREAM_SEEK_SET, nullptr));
        std::unique_ptr<Bitmap> back(Bitmap::FromStream(stream.Get()));
        ASSERT_NE(back, nullptr);
        // The stream may go: the bitmap needs nothing more from it.
        stream = nullptr;
        EXPECT_EQ(back->GetWidth(), 32u);
        EXPECT_EQ(back->GetHeight(), 20u);
        Color left, right, corner;
        back->GetPixel(4, 10, &left);
        back->GetPixel(22, 10, &right);
        back->GetPixel(30, 1, &corner);
        EXPECT_GT(left.GetR(), 200);
        EXPECT_LT(left.GetG(), 60);
        EXPECT_GT(right.GetB(), 200);
        EXPECT_EQ(corner.GetA(), c.alpha ? 0 : 255);
        GUID format;
        back->GetRawFormat(&format);
        EXPECT_EQ(format, c.alpha ? ImageFormatPNG : ImageFormatJPEG);
    }
}

TEST(GdiPlusStreamTest, StreamsThatFailGiveNoPictureAndNoSuccess)
{
    // Bytes that are no picture, and an empty stream.
    for (const std::string& bytes : {std::string("not a picture at all"), std::string()}) {
        ComPtr<IStream> stream;
        ASSERT_HRESULT(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, stream.Put()));
        stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr);
        stream->Seek(Offset(0), STREAM_SEEK_SET, nullptr);
        EXPECT_EQ(Bitmap::FromStream(stream.Get()), nullptr);
        Bitmap direct(stream.Get());
        EXPECT_EQ(direct.GetLastStatus(), UnknownImageFormat);
    }
    EXPECT_EQ(Bitmap::FromStream(nullptr), nullptr);
    EXPECT_EQ(Image::FromStream(nullptr), nullptr);

    // A stream that cannot take the whole picture: a fixed block of a few bytes.
    std::unique_ptr<Bitmap> picture = Picture();
    CLSID png;
    ASSERT_GE(GetEncoderClsid(u"image/png", &png), 0);
    ComPtr<IStream> small;
    ASSERT_HRESULT(S_OK, CreateStreamOnHGlobal(GlobalAlloc(GMEM_FIXED, 8), TRUE, small.Put()));
    EXPECT_EQ(picture->Save(small.Get(), &png), Win32Error);
    EXPECT_EQ(picture->Save(static_cast<IStream*>(nullptr), &png), InvalidParameter);
}

} // namespace
